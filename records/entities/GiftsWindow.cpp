/*
 * Runs two dialogs: one edits the gifts of the entity in hand, the other asks for a period and
 * previews the report. GiftsWindow works directly on the data module's TblBrindes dataset,
 * reopened for the current entity, and its fields write into the current row. A pending row is
 * posted before a new one is begun, before the report is opened and when the window closes.
 * GiftsReportWindow does not use that dataset; it passes its two date texts to GiftsReport and
 * runs a query of its own, so it sees only what has been posted.
 */
#include "GiftsWindow.h"

#include "GiftsReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "EntityRegister.h"
#include "binders/FieldBinders.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"
#include "startup/SharedState.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kContato = QStringLiteral("CONTATO");

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    return title;
}

// Returns the first column of each row. The values fill the ? marks of the statement in order, and
// a statement that fails to prepare or run gives an empty list, so a combo filled from it is
// merely without choices.
QStringList names(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return out;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (Database::exec(q))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// An editable list whose line is bound to a field; a value picked from the list is written too.
QComboBox* boundCombo(QWidget* parent, Dataset* data, const QString& field, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Enter in the line must not add the typed text to the offered items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (data) {
        Bind::edit(combo->lineEdit(), data, field);
        // Limits typing to what the field can hold; a size of 0 sets no limit.
        if (const Field* f = data->field(field); f && f->size > 0)
            combo->lineEdit()->setMaxLength(f->size);
        // activated comes only from a choice by the user, so refilling the items in code does not
        // write to the row through this handler.
        QObject::connect(combo, &QComboBox::activated, combo, [combo, data, field](int index) {
            // An empty dataset is left alone. A row that is only being browsed is put into edit
            // first, and if that is refused the picked value is not written.
            if (index >= 0 && !data->isEmpty() && (data->isEditing() || data->edit()))
                data->setValue(field, combo->itemText(index));
        });
    }
    return combo;
}

void setItemsKeepingText(QComboBox* combo, const QStringList& items)
{
    // The text has to be saved first: clear() empties the line, and adding items to an empty combo
    // selects the first one. A typed name that is not in the list would otherwise be replaced by
    // the first name offered.
    const QString text = combo->lineEdit()->text();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->lineEdit()->setText(text);
}

} // namespace

GiftsWindow::GiftsWindow(DataModule* registers, SharedState& state, QWidget* parent)
    : QDialog(parent)
    , m_module(registers)
    , m_state(state)
{
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Brindes para contatos"));
    setModal(true);
    // Without a data module there is no dataset; the window is still built, and the code below
    // tests m_gifts before using it.
    m_gifts = registers ? registers->dataset(QStringLiteral("TblBrindes")) : nullptr;
    m_filter = std::make_unique<SharedEntityFilter>(m_gifts);
    if (m_gifts) {
        // The dataset is closed and reopened so that its query runs with the new ENTIDADE value.
        m_gifts->close();
        m_gifts->setParam(kEntidade, state.EntidadeAtual);
        m_gifts->open(Dataset::ErrorPolicy::Quiet);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(QStringLiteral("CADASTRAMENTO DE BRINDES DO CONTRATO"), this));

    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // If the quiet open above failed, the grid stays unbound and empty.
    if (m_gifts && m_gifts->isOpen()) {
        m_gifts->setFieldLabel(kContato, QStringLiteral("Contato"));
        m_gifts->setFieldLabel(QStringLiteral("DATA"), QStringLiteral("Data"));
        m_gifts->setFieldLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
        m_gifts->setDisplayFields({kContato, QStringLiteral("DATA"), QStringLiteral("DESCRICAO")});
        m_gifts->setDisplayWidth(kContato, 36);
        DatasetGridBinding::bind(grid, m_gifts);
    }
    layout->addWidget(grid, 1);

    const QSqlDatabase db = registers ? registers->database() : QSqlDatabase();
    auto* form = new QFormLayout;
    m_entity = boundCombo(this, m_gifts, kEntidade, QStringLiteral("ENTIDADE"));
    setItemsKeepingText(m_entity, names(db, QStringLiteral("select ENTIDADE from ENTIDADE order by ENTIDADE")));
    form->addRow(QStringLiteral("Entidade"), m_entity);
    m_contact = boundCombo(this, m_gifts, kContato, QStringLiteral("CONTATO"));
    form->addRow(QStringLiteral("Contato"), m_contact);
    auto* date = new TXDBDateEdit(this);
    date->setObjectName(QStringLiteral("DATA"));
    if (m_gifts) {
        date->setDataSource(m_gifts);
        date->setDataField(QStringLiteral("DATA"));
    }
    form->addRow(QStringLiteral("Data"), date);
    auto* description = new QLineEdit(this);
    description->setObjectName(QStringLiteral("DESCRICAO"));
    description->setMaxLength(50);
    if (m_gifts)
        Bind::edit(description, m_gifts, QStringLiteral("DESCRICAO"));
    form->addRow(QStringLiteral("Descrição"), description);
    layout->addLayout(form);
    // The contacts offered are those of the entity the gift is for.
    connect(m_entity->lineEdit(), &QLineEdit::textChanged, this, &GiftsWindow::fillContacts);
    // The connection reacts only to later changes, so the contacts of the entity already shown are
    // loaded here. fillContacts() changes only the contact combo and therefore does not trigger
    // itself.
    fillContacts();

    auto* bottom = new QHBoxLayout;
    auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // A button that is not autoDefault ignores Enter, which keyPressEvent() uses to move to
        // the next field.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Novo"), QStringLiteral("Novo")), &QPushButton::clicked, this, &GiftsWindow::newGift);
    connect(button(QStringLiteral("Exclui"), QStringLiteral("Exclui")), &QPushButton::clicked, this, &GiftsWindow::deleteGift);
    connect(button(QStringLiteral("Relação de brindes"), QStringLiteral("Relacao")), &QPushButton::clicked, this, [this] {
        // The report reads the table with its own query, so an unposted row would be absent from
        // it. If the post fails, the report is not opened and the user stays on the row.
        if (m_gifts && m_gifts->isEditing() && !m_gifts->post())
            return;
        // A caller that sets openReport replaces the built-in report window completely.
        if (openReport) {
            openReport(this);
            return;
        }
        GiftsReportWindow w(m_module ? m_module->connectionName() : QString(), this);
        w.exec();
    });
    bottom->addStretch(1);
    connect(button(QStringLiteral("Fecha"), QStringLiteral("Fecha")), &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(bottom);
    resize(760, 560);
}

// Defined here because the header only declares SharedEntityFilter, and unique_ptr needs the
// complete type to delete it.
GiftsWindow::~GiftsWindow() = default;

Prompter* GiftsWindow::prompter() const
{
    // Falls back to the global prompter when there is no module or the module has none.
    Prompter* p = m_module ? m_module->prompter() : nullptr;
    return p ? p : Prompter::instance();
}

// Runs on each change of the entity text. The name is compared exactly, so a half-typed entity
// offers only contacts stored under precisely that text. The contact already typed is kept, even
// when it is not among the new items.
void GiftsWindow::fillContacts()
{
    if (!m_module)
        return;
    setItemsKeepingText(m_contact, names(m_module->database(),
                                         QStringLiteral("select NOME from CONTATOS where ENTIDADE = ? order by NOME"),
                                         {m_entity->lineEdit()->text()}));
}

void GiftsWindow::newGift()
{
    if (!m_gifts || !m_gifts->isOpen())
        return;
    // The pending row is saved before another is appended; if it cannot be posted, the user stays
    // on it and no new row is begun.
    if (m_gifts->isEditing() && !m_gifts->post())
        return;
    if (m_gifts->append())
        m_entity->setFocus();
}

void GiftsWindow::deleteGift()
{
    if (!m_gifts || m_gifts->isEmpty()) {
        prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!prompter()->confirm(QStringLiteral("Vai excluir este brinde")))
        return;
    // A row still being inserted is not in the table yet, so cancelling drops it. A row that is
    // already stored has to be removed.
    if (m_gifts->state() == Dataset::State::Insert)
        m_gifts->cancel();
    else
        m_gifts->remove();
}

void GiftsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter and keypad Enter walk through the fields. The event is not passed on, since QDialog
    // would use it to press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GiftsWindow::done(int result)
{
    // accept(), reject() and the title bar's close button all end here. A row that cannot be
    // posted is cancelled, so closing is never blocked and the module's dataset is not left in
    // edit. The flag lets a second call made during the post go straight to QDialog.
    if (!m_closing) {
        m_closing = true;
        if (m_gifts && m_gifts->isEditing() && !m_gifts->post())
            m_gifts->cancel();
    }
    QDialog::done(result);
}

GiftsReportWindow::GiftsReportWindow(const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Relação de brindes"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(QStringLiteral("RELAÇÃO DE BRINDES"), this));
    auto* row = new QHBoxLayout;
    m_first = new TXDateEdit(this);
    m_first->setObjectName(QStringLiteral("DateEdit1"));
    m_second = new TXDateEdit(this);
    m_second->setObjectName(QStringLiteral("DateEdit2"));
    // Lets eventFilter() see when the second date loses the focus, the moment at which the period
    // is corrected.
    m_second->installEventFilter(this);
    row->addWidget(new QLabel(QStringLiteral("Período"), this));
    row->addWidget(m_first);
    row->addWidget(new QLabel(QStringLiteral("a"), this));
    row->addWidget(m_second);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("Imprime"), this);
    print->setObjectName(QStringLiteral("Imprime"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {print, close}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    // The local button hides the method of the same name, hence this->print(); the lambda also
    // drops its bool result.
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, 170);
}

void GiftsReportWindow::fixSecondDate()
{
    const QString fixed = GiftsReport::fixPeriodEnd(m_first->dateText(), m_second->dateText());
    // The text is set only when it differs, so a period already in order is not rewritten.
    if (fixed != m_second->dateText())
        m_second->setDateText(fixed);
}

bool GiftsReportWindow::print()
{
    QDate first, second;
    QString message;
    Prompter* p = Prompter::instance();
    // Nothing is queried until both dates are readable.
    if (!GiftsReport::readPeriod(m_first->dateText(), m_second->dateText(), &first, &second, &message)) {
        p->warning(message);
        return false;
    }
    QString error;
    std::unique_ptr<QueryDataset> rows = GiftsReport::query(m_connection, first, second, &error);
    if (!rows) {
        p->error(translateError(error));
        return false;
    }
    ReportHeader header;
    // The heading shows the texts as typed, while the query uses the parsed dates.
    header.labels << GiftsReport::periodLine(m_first->dateText(), m_second->dateText());
    // The preview reads the rows by reference; they stay open until it returns, because this
    // function owns them.
    return previewReport(GiftsReport::layout(), *rows, header, this);
}

void GiftsReportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_first->setFocus();
}

void GiftsReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool GiftsReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: it returns the base result, so the date edit still receives its own
    // FocusOut. Filters run before the widget, so the correction is made before the date edit
    // handles the event.
    const bool result = QDialog::eventFilter(watched, event);
    if (watched == m_second && event->type() == QEvent::FocusOut)
        fixSecondDate();
    return result;
}
