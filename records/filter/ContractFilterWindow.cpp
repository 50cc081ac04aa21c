/*
 * Runs a dialog that turns its controls into one SQL statement and shows the matching contracts in
 * a coloured grid. Edits, dates, combos and order buttons all lead to Gera(), which passes
 * criteria() to contractFilterStatement() and reopens m_list; onCalcFields then works out the
 * calculated columns, and the delegate asks rowColour() for the colours. The constructor has to
 * build the controls, fill the lists and restore the saved texts in that order, with m_loading
 * holding Gera() back meanwhile. The shared state supplies the user name, keeps the criteria
 * between openings and receives the picked contract's key.
 */
#include "ContractFilterWindow.h"

#include "Prompter.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/SqlExec.h"
#include "startup/SharedState.h"
#include "values/Clock.h"
#include "ui_ContractFilterForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

namespace {

// Rows and legend both take their colours from here, so a change shows in both. paintLegend()
// recognises the suspended colour by its literal yellow, which has to change together with this
// one.
QColor background(FilterRowColour c)
{
    switch (c) {
    case FilterRowColour::Closed: return QColor(255, 0, 0);
    case FilterRowColour::Suspended: return QColor(255, 255, 0);
    case FilterRowColour::Expired: return QColor(255, 0, 255);
    case FilterRowColour::Due: return QColor(128, 128, 0);
    default: return QColor(255, 255, 255);
    }
}

// Black text goes with the two light backgrounds, white and yellow; the other three take white.
QColor foreground(FilterRowColour c)
{
    return c == FilterRowColour::Default || c == FilterRowColour::Suspended ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

// Each cell in the colours of its row.
class RowColourDelegate : public DatasetItemDelegate {
public:
    RowColourDelegate(ContractFilterWindow* window, QObject* parent)
        : DatasetItemDelegate(parent)
        , m_window(window)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option first; the row's colours go in afterwards so that they
        // have the last word.
        DatasetItemDelegate::initStyleOption(option, index);
        const FilterRowColour c = m_window->rowColour(index.row());
        option->backgroundBrush = background(c);
        option->palette.setColor(QPalette::Text, foreground(c));
    }

private:
    // Not owned. The delegate is a child of the grid, which sits inside this window, so the
    // pointer holds while the delegate paints.
    ContractFilterWindow* m_window;
};

void paintLegend(QLabel* l, const QColor& colour)
{
    const QColor fg = colour == QColor(255, 255, 0) ? QColor(0, 0, 0) : QColor(255, 255, 255);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px 6px; }").arg(colour.name(), fg.name()));
}

// The texts that mean "no restriction", in the order of m_edits: entry 0, "9999", belongs to the
// year. buildControls() and LimpaCampos() index both lists together, so an edit added or moved
// needs the same change here.
const QStringList kAll{QStringLiteral("9999"), QStringLiteral("Todos"), QStringLiteral("Todas"), QStringLiteral("Todas"),
                       QStringLiteral("Todos"), QStringLiteral("Todos"), QStringLiteral("Todos"), QStringLiteral("Todos"),
                       QStringLiteral("Todos"), QStringLiteral("Todos"), QStringLiteral("Todos")};

} // namespace

ContractFilterWindow::ContractFilterWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(QStringLiteral("Filtrar e localizar de contratos"));
    // The dataset starts without SQL, since Gera() sets a new statement at each reading. The four
    // calculated fields do not come from the database; onCalcFields below sets them.
    m_list = new QueryDataset(QString(), this);
    m_list->setObjectName(QStringLiteral("qFiltro"));
    m_list->setConnectionName(connectionName);
    m_list->addCalculatedField(Field::calc(QStringLiteral("COD"), FieldType::Integer));
    m_list->addCalculatedField(Field::calc(QStringLiteral("SATIVO"), FieldType::String, 30));
    m_list->addCalculatedField(Field::calc(QStringLiteral("TEMPO"), FieldType::Integer));
    m_list->addCalculatedField(Field::calc(QStringLiteral("RESTA"), FieldType::Integer));
    const QList<QPair<QString, QString>> columns{
        {QStringLiteral("COD"), QStringLiteral("Seq")},
        {QStringLiteral("ANO"), QStringLiteral("Ano")},
        {QStringLiteral("CONTRATO"), QStringLiteral("Nº Contrato")},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de Negócio")},
        {QStringLiteral("U_CNPJCPF"), QStringLiteral("CNPJ/CPF (Un Neg)")},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade")},
        {QStringLiteral("E_CNPJCPF"), QStringLiteral("CNP/JCPF (Un Ent)")},
        {QStringLiteral("PROCESSO2"), QStringLiteral("Nº Processo")},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
        {QStringLiteral("DTINICIO"), QStringLiteral("Início")},
        {QStringLiteral("DTFINAL"), QStringLiteral("Término")},
        {QStringLiteral("TEMPO"), QStringLiteral("Tempo")},
        {QStringLiteral("RESTA"), QStringLiteral("Resta")},
        {QStringLiteral("SATIVO"), QStringLiteral("Fase")},
        {QStringLiteral("LOCAL"), QStringLiteral("Local")},
    };
    // ATIVO is missing from the columns on purpose of display alone: the statement still has to
    // return it, because the phase text and the row colours are worked out from it.
    QStringList shown;
    for (const auto& [field, label] : columns) {
        m_list->setFieldLabel(field, label);
        shown << field;
    }
    m_list->setDisplayFields(shown);
    m_list->setDisplayWidth(QStringLiteral("COD"), 5);
    m_list->setDisplayWidth(QStringLiteral("ANO"), 5);
    m_list->setDisplayWidth(QStringLiteral("ENTIDADE"), 30);
    m_list->setDisplayWidth(QStringLiteral("UNIDADENEGOCIO"), 22);
    m_list->setDisplayWidth(QStringLiteral("TEMPO"), 6);
    m_list->setDisplayWidth(QStringLiteral("RESTA"), 6);
    // Rows are numbered in the order the database returns them, here rather than by a database
    // generator that every user's list would share.
    m_list->onCalcFields = [this](Dataset& d) {
        // Gera() puts the counter back to 0 before it opens the list, so the first row calculated
        // gets 1.
        d.setCalculated(QStringLiteral("COD"), ++m_numbered);
        const QVariant ativo = d.value(QStringLiteral("ATIVO"));
        // A row without a phase gets an empty SATIVO, and so does a number missing from
        // m_phaseNames, because value() returns an empty string for an unknown key.
        const std::optional<qint64> phase = ativo.isValid() ? std::optional<qint64>(ativo.toLongLong()) : std::nullopt;
        d.setCalculated(QStringLiteral("SATIVO"), phase ? m_phaseNames.value(*phase) : QString());
        // The day Gera() fixed for this reading, so that a reading running past midnight still
        // measures its rows against one date.
        const QDate& today = m_today;
        const QDate inicio = d.asDate(QStringLiteral("DTINICIO"));
        const QDate final = d.asDate(QStringLiteral("DTFINAL"));
        const auto tempo = filterTempo(inicio, final, today);
        d.setCalculated(QStringLiteral("TEMPO"), tempo ? QVariant(*tempo) : QVariant());
        const auto resta = filterResta(phase, final, today);
        d.setCalculated(QStringLiteral("RESTA"), resta ? QVariant(*resta) : QVariant());
    };

    // fillLists() needs the combos made by buildControls() and would overwrite texts already
    // restored, so restore() comes third. The first Gera() needs the phase names loaded by
    // fillLists(), and it does nothing until m_loading is false.
    buildControls();
    fillLists();
    restore();
    m_loading = false;
    Gera();
    // AVISO2 takes part in the row colours, not in the statement, so it can be read after the
    // list. If the query fails or finds no row, m_aviso2 stays 0.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (Database::exec(q, QStringLiteral("select AVISO2 from CONFIGURA")) && q.next())
        m_aviso2 = q.value(0).toInt();
    m_edits.first()->setFocus();
}

ContractFilterWindow::~ContractFilterWindow()
{
    // The dataset is a child object, deleted by the base class destructors after this class's own
    // members are gone. Closing it here ends its use while the members onCalcFields works with
    // still exist.
    m_list->close();
}

// The window's layout is the form ContractFilterForm.ui; here the criteria are wired to the list.
void ContractFilterWindow::buildControls()
{
    Ui::ContractFilterForm ui;
    ui.setupUi(this);
    m_edits = {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11};
    for (int i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setText(kAll[i]);
        // setText() emits textChanged just as typing does, so the flag keeps restore() and
        // LimpaCampos() from reading the list once per edit. For the user, typing four digits
        // means four readings.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                Gera();
        });
    }
    m_edits[0]->installEventFilter(this);
    m_dates = {ui.DateEdit1, ui.DateEdit2, ui.DateEdit3, ui.DateEdit4};
    // The queued connection runs the reading after the edit has finished handling the event that
    // ended the input. The flag is therefore tested on delivery, not when the signal is sent.
    for (TXDateEdit* d : std::as_const(m_dates))
        connect(d, &QLineEdit::editingFinished, this, [this] {
            if (!m_loading)
                Gera();
        }, Qt::QueuedConnection);

    m_fase = ui.ComboBox1;
    m_tipo = ui.ComboBox2;
    m_natureza = ui.ComboBox3;
    // The lists are chosen from, not typed in.
    for (QComboBox* c : {m_fase, m_tipo, m_natureza})
        c->lineEdit()->setReadOnly(true);
    // activated comes from a choice by the user, not from a text set in code, so restoring or
    // clearing the combos does not start a reading through these connections.
    connect(m_fase, &QComboBox::activated, this, [this] { faseChosen(); });
    connect(m_tipo, &QComboBox::activated, this, [this] { Gera(); });
    connect(m_natureza, &QComboBox::activated, this, [this] { Gera(); });

    // The order buttons' ids are the choices sortClause() knows.
    m_sort = new QButtonGroup(this);
    const QList<QRadioButton*> order{ui.ordem0, ui.ordem1, ui.ordem2, ui.ordem3, ui.ordem4, ui.ordem5, ui.ordem6};
    for (int i = 0; i < order.size(); ++i)
        m_sort->addButton(order[i], i);
    connect(m_sort, &QButtonGroup::idClicked, this, [this] { Gera(); });
    connect(ui.sBitBtn1, &QPushButton::clicked, this, &ContractFilterWindow::LimpaCampos);
    connect(ui.sBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    m_count = ui.Label18;

    m_grid = ui.SMDBGrid1;
    DatasetGridBinding::bind(m_grid, m_list);
    // setItemDelegate() does not take ownership; the grid is passed as parent so that it deletes
    // the delegate.
    m_grid->setItemDelegate(new RowColourDelegate(this, m_grid));
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick(index.row());
    });
    // The legend in the rows' own colours.
    paintLegend(ui.legendVencidos, background(FilterRowColour::Expired));
    paintLegend(ui.legendAVencer, background(FilterRowColour::Due));
    paintLegend(ui.legendSuspensos, background(FilterRowColour::Suspended));
    paintLegend(ui.legendEncerrados, background(FilterRowColour::Closed));
}

void ContractFilterWindow::fillLists()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The "all" entry goes in before the query runs, so it stays available as the first item even
    // when the statement fails or the table is empty.
    auto fill = [&](QComboBox* combo, const QString& first, const QString& sql, int column) {
        combo->clear();
        combo->addItem(first);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (Database::exec(q, sql))
            while (q.next())
                combo->addItem(q.value(column).toString());
    };
    fill(m_fase, QStringLiteral("Todas as fases"), QStringLiteral("select Fase from Fases Order By Fase"), 0);
    fill(m_tipo, QStringLiteral("Todos os tipo de contrato"), QStringLiteral("select Tipo From Tipo order By Tipo"), 0);
    fill(m_natureza, QStringLiteral("Todas as naturezas de despesa"),
         QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp"), 0);
    m_tipo->setEditText(QStringLiteral("Todos os tipos de contrato"));
    m_natureza->setEditText(QStringLiteral("Todas as naturezas de despesa"));
    // Maps the phase number stored in a contract to its name, so onCalcFields can fill SATIVO
    // without a query per row.
    m_phaseNames.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select NUMERO, FASE from FASES")))
        while (q.next())
            m_phaseNames.insert(q.value(0).toLongLong(), q.value(1).toString());
}

void ContractFilterWindow::restore()
{
    const ContractFilterCriteria c = ContractFilterCriteria::restored(m_state.FiltroContratos);
    const QStringList texts{c.ano, c.contrato, c.entidade, c.unidade, c.gestor, c.cnpjEntidade, c.cnpjUnidade,
                            c.processo, c.local, c.evento, c.recurso};
    // The order of texts has to match m_edits and the indexes used in criteria(); otherwise a
    // saved value would come back in another field.
    for (int i = 0; i < 11; ++i)
        m_edits[i]->setText(texts[i]);
    m_tipo->setEditText(c.tipo);
    m_fase->setEditText(c.fase);
    m_natureza->setEditText(c.natureza);
    const QStringList dates{c.inicioDe, c.inicioAte, c.fimDe, c.fimAte};
    // A text that does not convert to a date gives a null QDate, which leaves that date unset.
    for (int i = 0; i < 4; ++i)
        m_dates[i]->setDateValue(filterDate(dates[i]).value_or(QDate()));
    // The restored phase is the one listed: its number is looked up now, not only when the user
    // picks a phase again.
    m_faseNumero = 0;
    lookUpPhase();
}

ContractFilterCriteria ContractFilterWindow::criteria() const
{
    ContractFilterCriteria c;
    c.ano = m_edits[0]->text();
    c.contrato = m_edits[1]->text();
    c.entidade = m_edits[2]->text();
    c.unidade = m_edits[3]->text();
    c.gestor = m_edits[4]->text();
    c.cnpjEntidade = m_edits[5]->text();
    c.cnpjUnidade = m_edits[6]->text();
    c.processo = m_edits[7]->text();
    c.local = m_edits[8]->text();
    c.evento = m_edits[9]->text();
    c.recurso = m_edits[10]->text();
    c.tipo = m_tipo->currentText();
    c.fase = m_fase->currentText();
    c.natureza = m_natureza->currentText();
    // An unset date becomes an empty text. A set one is written with the day first, 5 March 2024
    // as "05/03/2024", the form in which the criteria hold dates.
    auto date = [](TXDateEdit* d) { return d->dateValue().isValid() ? d->dateValue().toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    c.inicioDe = date(m_dates[0]);
    c.inicioAte = date(m_dates[1]);
    c.fimDe = date(m_dates[2]);
    c.fimAte = date(m_dates[3]);
    c.faseNumero = m_faseNumero;
    // checkedId() is -1 while no order button is checked; max() turns that into choice 0.
    c.ordem = std::max(0, m_sort->checkedId());
    return c;
}

void ContractFilterWindow::Gera()
{
    if (m_loading)
        return;
    const ContractFilterStatement s = contractFilterStatement(criteria(), m_state.UsuarioNome);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list is closed before its SQL is replaced, and the parameters follow the SQL they belong
    // to.
    m_list->close();
    m_list->setSql(s.sql);
    for (auto it = s.params.begin(); it != s.params.end(); ++it)
        m_list->setParam(it.key(), it.value());
    // Both values have to be set before open(), because the calculated fields use them for the
    // rows being read.
    m_numbered = 0;
    m_today = Clock::today();
    // A statement that fails leaves the list empty and the count blank, without a message.
    const bool ok = m_list->open(Dataset::ErrorPolicy::Quiet);
    QApplication::restoreOverrideCursor();
    m_count->setText(ok ? QString::number(m_list->recordCount()) : QString());
    if (ok)
        m_list->first();
}

QString ContractFilterWindow::countText() const
{
    return m_count->text();
}

FilterRowColour ContractFilterWindow::rowColour(int row) const
{
    if (row < 0 || row >= m_list->recordCount())
        return FilterRowColour::Default;
    // Reads the given row directly instead of moving the dataset to it. The colour is worked out
    // at each call, so it follows the current day and the m_aviso2 loaded by the constructor.
    const QVariant ativo = m_list->value(row, m_list->fieldIndex(QStringLiteral("ATIVO")));
    const QVariant final = m_list->value(row, m_list->fieldIndex(QStringLiteral("DTFINAL")));
    return filterRowColour(ativo.isValid() ? std::optional<qint64>(ativo.toLongLong()) : std::nullopt, final.toDate(),
                           Clock::today(), m_aviso2);
}

void ContractFilterWindow::lookUpPhase()
{
    // Leaves m_faseNumero alone for an "all" text, a failed query or an unknown name. The caller
    // therefore sets the fallback first: restore() uses 0, faseChosen() 999.
    const QString text = m_fase->currentText();
    if (text.startsWith(QLatin1String("Todas")))
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select NUMERO From Fases where Fase = :vFase "));
    q.bindValue(QStringLiteral(":vFase"), text);
    if (Database::exec(q) && q.next())
        m_faseNumero = q.value(0).toInt();
}

void ContractFilterWindow::faseChosen()
{
    m_faseNumero = 999;
    lookUpPhase();
    Gera();
}

void ContractFilterWindow::anoLeft()
{
    const QString text = m_edits[0]->text();
    bool isNumber = false;
    // Blanks around the number are accepted: " 2024 " converts, while "20x4" does not and is
    // cleared after the warning.
    text.trimmed().toInt(&isNumber);
    // An empty year matches every year and needs no warning.
    if (!text.isEmpty() && text != QLatin1String("9999") && !isNumber) {
        if (Prompter* p = Prompter::instance())
            p->warning(QStringLiteral("Valor numérico apenas"));
        // Without the blocker, clear() would start a reading through textChanged, and the Gera()
        // below would then repeat it.
        const QSignalBlocker block(m_edits[0]);
        m_edits[0]->clear();
    }
    Gera();
}

void ContractFilterWindow::LimpaCampos()
{
    // Setting eleven edits would otherwise start a reading for each changed text; the flag leaves
    // the single one at the end.
    m_loading = true;
    for (int i = 0; i < 11; ++i)
        m_edits[i]->setText(kAll[i]);
    m_fase->setEditText(QStringLiteral("Todas as fases"));
    m_tipo->setEditText(QStringLiteral("Todos os tipos de contrato"));
    m_natureza->setEditText(QStringLiteral("Todas as naturezas de despesa"));
    for (TXDateEdit* d : m_dates)
        d->setDateValue(QDate());
    m_state.FiltroContratos.fill(QString());
    m_loading = false;
    Gera();
}

void ContractFilterWindow::pick(int row)
{
    if (row < 0 || row >= m_list->recordCount())
        return;
    // The key has to be copied before accept(), because accept() goes through done(), which closes
    // the list.
    m_list->moveTo(row);
    m_state.AnoAtual = int(m_list->asInteger(QStringLiteral("ANO")));
    m_state.ContratoAtual = m_list->asString(QStringLiteral("CONTRATO"));
    m_state.EntidadeAtual = m_list->asString(QStringLiteral("ENTIDADE"));
    accept();
}

void ContractFilterWindow::done(int result)
{
    // accept() and reject() both end here, so the criteria are kept however the user leaves the
    // dialog. The order choice is not among the saved texts and does not come back at the next
    // opening.
    m_state.FiltroContratos = criteria().saved();
    m_list->close();
    QDialog::done(result);
}

void ContractFilterWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control, as everywhere in the program.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base class call also keeps QDialog from pressing its default
        // button on Enter.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ContractFilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The check waits for the event loop so that the focus change is complete before a warning can
    // open. By then the window may have been closed, hence the isVisible() test; with this as
    // context, a destroyed window drops the call.
    if (watched == m_edits.value(0) && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                anoLeft();
        });
    return QDialog::eventFilter(watched, event);
}
