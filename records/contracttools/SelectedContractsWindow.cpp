/*
 * Runs the dialog in which the list of contracts to print is built, over a dataset taken from the
 * session rather than owned here. The first show puts a filter for the user's business units on
 * that dataset and then reads it; closing or destroying the window takes the filter off again.
 * Grid, navigator, insertion and report all work on this same dataset, so a row stored by one is
 * there for the others.
 */
#include "SelectedContractsWindow.h"

#include "ContractPicker.h"
#include "DatasetNavigator.h"
#include "SelectedContractsReport.h"

#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These names pair by position with the values of the key list in Inserir, so both must change
// together.
const QStringList kKey{QStringLiteral("ENTIDADE"), QStringLiteral("ANO"), QStringLiteral("CONTRATO")};

QLabel* titlePanel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(36);
    return title;
}

} // namespace

// Builds the controls and binds them, but reads no rows: that waits for the first showEvent, when
// the filter is in place.
SelectedContractsWindow::SelectedContractsWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_selected(session.DM2()->table(QStringLiteral("tblSelecionados")))
{
    setObjectName(QStringLiteral("TForm28"));
    setWindowTitle(QStringLiteral("Relação de contratos selecionados"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titlePanel(QStringLiteral("RELAÇÃO DE CONTRATOS SELECIONADOS"), this));

    m_picker = new ContractPicker(session.state, session.DM()->connectionName(), this);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(m_picker, 1);
    m_insert = new QPushButton(QStringLiteral("Inserir"), this);
    m_insert->setObjectName(QStringLiteral("sButton1"));
    m_insert->setToolTip(QStringLiteral("Inseri contrato na lista para impressão"));
    // With autoDefault on, Enter on a focused button would click it; off, the key goes on to
    // keyPressEvent, which moves the focus.
    m_insert->setAutoDefault(false);
    pickRow->addWidget(m_insert, 0, Qt::AlignBottom);
    layout->addLayout(pickRow);

    layout->addWidget(new QLabel(QStringLiteral("Contratos selecionados para impressão"), this));
    // Captions and visible columns are set on the dataset itself, not on the grid.
    m_selected->setFieldLabel(QStringLiteral("ANO"), QStringLiteral("Ano"));
    m_selected->setFieldLabel(QStringLiteral("CONTRATO"), QStringLiteral("Contrato"));
    m_selected->setFieldLabel(QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"));
    m_selected->setFieldLabel(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de Negócio"));
    m_selected->setDisplayFields({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                                  QStringLiteral("UNIDADENEGOCIO")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    DatasetGridBinding::bind(m_grid, m_selected);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    m_navigator = new DatasetNavigator(m_selected, this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigator->setToolTip(QStringLiteral("Exclusão de contratos da lista para impressão."));
    bottom->addWidget(m_navigator);
    bottom->addStretch();
    m_print = new QPushButton(QStringLiteral("Imprimir"), this);
    m_print->setObjectName(QStringLiteral("sButton2"));
    m_print->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    close->setAutoDefault(false);
    bottom->addWidget(m_print);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_insert, &QPushButton::clicked, this, &SelectedContractsWindow::Inserir);
    connect(m_print, &QPushButton::clicked, this, &SelectedContractsWindow::Imprimir);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);
}

SelectedContractsWindow::~SelectedContractsWindow()
{
    // done() does not run when the dialog is destroyed without being closed, so the shared dataset
    // is freed of the filter here too.
    if (m_selected)
        m_selected->setRowFilter({});
}

void SelectedContractsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events also come when a minimized window is restored; the flag keeps the work below to
    // the first one.
    if (m_shown)
        return;
    m_shown = true;
    // The filter goes on before the rows are read, so rows of other units don't appear in between.
    restrictToUserUnits();
    // Other windows (the batch deletion) may have changed the list since it was read.
    if (m_selected->isOpen())
        m_selected->refresh();
    else
        m_selected->open();
    m_picker->fillEntities();
}

void SelectedContractsWindow::restrictToUserUnits()
{
    // The list is the installation's, but a user who sees only some business units sees (and
    // prints) only their contracts.
    if (!restrictsUnits(m_session.state)) {
        // An unrestricted user gets no filter at all, whatever was set on the dataset before.
        m_selected->setRowFilter({});
        return;
    }
    // If the query fails the set stays empty, and the filter then lets no row through: the user
    // sees an empty list, not the full one.
    QSet<QString> units;
    QSqlQuery q(m_session.DM()->database());
    q.prepare(QStringLiteral("SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = ?"));
    q.addBindValue(m_session.state.UsuarioNome);
    if (Database::exec(q))
        while (q.next())
            units.insert(q.value(0).toString());
    // The set is captured by value because the filter lives on after this method. The match is
    // exact, case included: with "Norte" in the set, a row of "NORTE" is hidden.
    m_selected->setRowFilter([units](const Dataset& d) { return units.contains(d.asString(QStringLiteral("UNIDADENEGOCIO"))); });
}

bool SelectedContractsWindow::Inserir()
{
    // Gives true when a new row was stored. Without a chosen contract it ends before the dataset
    // is touched.
    const std::optional<PickedContract> c = m_picker->chosenContract();
    if (!c)
        return false;
    if (!m_selected->isOpen() && !m_selected->open())
        return false;
    const QVariantList key{c->entidade, c->ano, c->contrato};
    if (!m_selected->append())
        return false;
    m_selected->setValue(QStringLiteral("ENTIDADE"), c->entidade);
    m_selected->setValue(QStringLiteral("ANO"), c->ano);
    m_selected->setValue(QStringLiteral("CONTRATO"), c->contrato);
    m_selected->setValue(QStringLiteral("PROCESSO2"), c->processo2);
    m_selected->setValue(QStringLiteral("UNIDADENEGOCIO"), c->unidadeNegocio);
    // Posted quietly, so that the error can be judged below and a duplicate passes without a
    // message.
    if (m_selected->post(Dataset::ErrorPolicy::Quiet))
        return true;
    // Copied now, because the calls that follow work on the same dataset and may change its last
    // error.
    const DatasetError error = m_selected->lastError();
    // The refused row has to go before the cursor can move. If the contract is not among the rows
    // read so far, for instance because it was inserted elsewhere since, a refresh brings it in
    // and the second locate finds it.
    m_selected->cancel();
    // Already in the list: the list shows it, without a message.
    if (!m_selected->locate(kKey, key) && m_selected->refresh())
        m_selected->locate(kKey, key);
    // Other errors are told after the row was dropped. Without a prompter the false result is the
    // sole sign of failure.
    if (error.kind != DatasetError::Kind::DuplicateKey) {
        if (Prompter* p = m_session.prompter())
            p->error(translateError(error));
    }
    return false;
}

bool SelectedContractsWindow::Imprimir()
{
    // A row still being edited is posted first, so that its changes can be part of the print.
    if (m_selected->isEditing())
        m_selected->post();
    // The layout's functions point back into this object, which lives until preview() has
    // returned.
    SelectedContractsReport report(m_session.DM2()->connectionName(), this);
    return report.preview(*m_selected, this);
}

void SelectedContractsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter walks through the controls instead of triggering a default button. Other keys, such as
    // Escape, keep the dialog's usual meaning.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SelectedContractsWindow::done(int result)
{
    // The close button, Escape and the title bar all pass through done(), so the filter is dropped
    // here on each of these ways out.
    if (m_selected)
        m_selected->setRowFilter({});
    QDialog::done(result);
}
