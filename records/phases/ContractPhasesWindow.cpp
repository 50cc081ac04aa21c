/*
 * Lets the user edit the phase history of the session's current contract and, on closing, puts the
 * resulting phase in the contract's ATIVO field. The grid, date, phase and description widgets
 * share one history dataset, so they work on the same current row. The first showing seeds the
 * history if it is empty and opens it; entering the date starts an edit, and leaving the phase
 * tests the row for duplicates and precedence. Closing goes through done, which stores the pending
 * row, tests the history again and can keep the window open.
 */
#include "ContractPhasesWindow.h"

#include "Prompter.h"
#include "binders/RichTextBinder.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "lookupcombo/XDBLookUp.h"
#include "richedit/RichTextEdit.h"
#include "startup/Session.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace ContractPhaseRules;

namespace {
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kNumero = QStringLiteral("NUMERO");
const QString kData = QStringLiteral("DATA");
}

QList<GridColumn> contractPhaseColumns()
{
    return {{kNumero, QStringLiteral("Número")}, {kData, QStringLiteral("Data")},
            {QStringLiteral("FASE"), QStringLiteral("Descrição da fase")}};
}

ContractPhasesWindow::ContractPhasesWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_history(session.DM()->TblAcoFases)
    , m_contract(session.DM()->tblRegistros)
{
    setObjectName(QStringLiteral("TForm115"));
    setWindowTitle(QStringLiteral("Registra fases para o contrato"));
    resize(760, 560);

    Dataset* phases = session.DM2()->table(QStringLiteral("TblFases"));
    if (phases && !phases->isOpen())
        phases->open(Dataset::ErrorPolicy::Quiet);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Header"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setWordWrap(true);

    auto* panel = new QGroupBox(QStringLiteral("ENTRADA DE FASES DO CONTRATO"), this);
    panel->setObjectName(QStringLiteral("sPanel1"));
    auto* note = new QLabel(QStringLiteral("Ao fechar o sistema assume a fase correspondente a última data informada."), panel);
    note->setWordWrap(true);

    m_grid = new QTableView(panel);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_binding = DatasetGridBinding::bind(m_grid, m_history, contractPhaseColumns());
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_date = new TXDBDateEdit(panel);
    m_date->setObjectName(QStringLiteral("DBEdit1"));
    m_date->setDataSource(m_history);
    m_date->setDataField(kData);
    // The filter turns focus events of the date and the phase into DBEdit1Enter and
    // RxDBLookupCombo1Exit; without it no rule would be tested before closing.
    m_date->installEventFilter(this);

    m_phase = new XDBLookUp(panel);
    m_phase->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    m_phase->setListSource(phases);
    m_phase->setKeyField(kNumero);
    m_phase->setListField(QStringLiteral("FASE"));
    m_phase->setDataSource(m_history);
    m_phase->setDataField(kNumero);
    m_phase->setDropDownRows(8);
    m_phase->installEventFilter(this);

    m_description = new RichTextEdit(panel);
    m_description->setObjectName(QStringLiteral("RxDBRichEdit1"));
    Bind::richText(m_description, m_history, QStringLiteral("DESCRICAO"));

    auto* novo = new QPushButton(QStringLiteral("Novo"), this);
    novo->setObjectName(QStringLiteral("sButton1"));
    auto* exclui = new QPushButton(QStringLiteral("Exclui"), this);
    exclui->setObjectName(QStringLiteral("sButton2"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("sButton3"));
    // Push buttons in a dialog are auto-default, and Enter on a focused one would click it; with
    // that off the key reaches keyPressEvent and moves the focus.
    for (QPushButton* b : {novo, exclui, fecha})
        b->setAutoDefault(false);
    connect(novo, &QPushButton::clicked, this, &ContractPhasesWindow::sButton1Click);
    connect(exclui, &QPushButton::clicked, this, &ContractPhasesWindow::sButton2Click);
    connect(fecha, &QPushButton::clicked, this, &QDialog::close);

    auto* entry = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Data"), panel);
    dateLabel->setBuddy(m_date);
    auto* phaseLabel = new QLabel(QStringLiteral("Fase"), panel);
    phaseLabel->setBuddy(m_phase);
    entry->addWidget(dateLabel);
    entry->addWidget(m_date);
    entry->addSpacing(12);
    entry->addWidget(phaseLabel);
    entry->addWidget(m_phase, 1);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(note);
    panelLayout->addWidget(m_grid, 3);
    panelLayout->addLayout(entry);
    panelLayout->addWidget(new QLabel(QStringLiteral("Descrição"), panel));
    panelLayout->addWidget(m_description, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(novo);
    buttons->addWidget(exclui);
    buttons->addStretch(1);
    buttons->addWidget(fecha);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    // The phase comes after the date because the test made on leaving the phase reads both values.
    setTabOrder(m_date, m_phase);
    setTabOrder(m_phase, m_description);
}

ContractPhasesWindow::~ContractPhasesWindow() = default;

Contract ContractPhasesWindow::contract() const
{
    const SharedState& s = m_session.state;
    return {s.AnoAtual, s.ContratoAtual, s.EntidadeAtual};
}

// Gives the key under which the row in hand stands in ACOFASES, so that the tests can leave it
// out. Old values are read because an edit may have changed them: a stored (2, 10/05) edited to
// (3, 12/05) is still (2, 10/05) in the table.
std::optional<Entry> ContractPhasesWindow::storedKey() const
{
    if (m_history->state() == Dataset::State::Insert || m_history->isEmpty())
        return std::nullopt;
    return Entry{m_history->oldValue(kNumero).toLongLong(), m_history->oldValue(kData).toDate()};
}

void ContractPhasesWindow::showHeader()
{
    auto text = [this](const QString& f) { return m_contract->isOpen() ? m_contract->displayText(f) : QString(); };
    m_header->setText(QStringLiteral("Ano: %1     Contrato: %2     Entidade: %3     Período: %4 a %5")
                          .arg(text(kAno), text(kContrato), text(kEntidade), text(QStringLiteral("DTINICIO")),
                               text(QStringLiteral("DTFINAL"))));
}

void ContractPhasesWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, and a second verifica would cancel
    // an edit in progress.
    if (m_shown)
        return;
    m_shown = true;
    showHeader();
    verifica();
    m_history->last();
}

// Seeds the initial rows if the table has none, then reopens the dataset for the current contract.
// It also runs after a deletion, so removing the last row brings the initial rows back.
void ContractPhasesWindow::verifica()
{
    const Contract c = contract();
    const bool hasRow = m_contract->isOpen() && !m_contract->isEmpty();
    // These inserts bypass the dataset, so they must come before the open below to appear in the
    // grid. Without a contract row, the invalid dates and ATIVO 0 give a single phase 0 dated
    // today.
    ensureInitialEntries(m_session.DM()->database(), c,
                         hasRow ? m_contract->asDate(QStringLiteral("DTINICIO")) : QDate(),
                         hasRow ? m_contract->asDate(QStringLiteral("DTFINAL")) : QDate(),
                         hasRow ? m_contract->asInteger(QStringLiteral("ATIVO")) : 0, Clock::today());
    if (m_history->isEditing())
        m_history->cancel();
    m_history->close();
    m_history->setParam(kAno, c.ano);
    m_history->setParam(kContrato, c.contrato);
    m_history->setParam(kEntidade, c.entidade);
    m_history->open();
}

// Tests the phase against the date now in the row and keeps the predecessor's name for the
// caller's message. The rule is called with its namespace because inside the class the plain name
// finds this method.
bool ContractPhasesWindow::verificaprecedente(qint64 phase)
{
    const Precedence p = ContractPhaseRules::verificaprecedente(
        m_session.DM()->database(), m_session.state.ConfigVerFasePrecede == QLatin1String("S"), contract(), phase,
        m_history->asDate(kData), storedKey());
    if (!p.predecessor.isEmpty() || p.breaks)
        m_predecessor = p.predecessor;
    return p.breaks;
}

void ContractPhasesWindow::sButton1Click()
{
    const SharedState& s = m_session.state;
    if (!m_history->isOpen() || !m_history->append())
        return;
    m_history->setValue(kAno, s.AnoAtual);
    m_history->setValue(kEntidade, s.EntidadeAtual);
    m_history->setValue(kContrato, s.ContratoAtual);
    m_history->setValue(kData, Clock::today());
    m_date->setFocus();
}

// Entering the date is what puts the current row in edit mode. The key fields are written again so
// that the row belongs to the session's contract.
void ContractPhasesWindow::DBEdit1Enter()
{
    if (!m_history->isOpen())
        return;
    if (!m_history->isEditing() && !m_history->edit())
        return;
    const SharedState& s = m_session.state;
    m_history->setValue(kAno, s.AnoAtual);
    m_history->setValue(kEntidade, s.EntidadeAtual);
    m_history->setValue(kContrato, s.ContratoAtual);
}

void ContractPhasesWindow::RxDBLookupCombo1Exit()
{
    // An unchanged row was accepted when it was stored; only a change is tested here.
    if (!m_history->isEditing() || m_history->isNull(kNumero))
        return;
    // Copied before the cancel, which discards the values that locate needs afterwards.
    const Entry entry{m_history->asInteger(kNumero), m_history->asDate(kData)};
    // A repeat gets no warning: the change is dropped and the cursor goes to the row that already
    // has this phase and date.
    if (duplicateEntry(m_session.DM()->database(), contract(), entry, storedKey())) {
        m_history->cancel();
        m_history->locate({kData, kNumero}, {entry.data, entry.numero});
        return;
    }
    if (verificaprecedente(entry.numero)) {
        if (Prompter* p = m_session.prompter())
            p->warning(precedenceMessage(m_predecessor));
        // The change is dropped: a new row goes, a stored row keeps what it held.
        m_history->cancel();
    }
}

void ContractPhasesWindow::sButton2Click()
{
    Prompter* p = m_session.prompter();
    if (m_history->isOpen() && !m_history->isEmpty() && p
        && p->confirm(QStringLiteral("Realmente deseja excluir esta fase ?"), QStringLiteral("Confirmação"))) {
        // A row still being inserted is not in the table yet, so it is cancelled rather than
        // deleted.
        if (m_history->state() == Dataset::State::Insert)
            m_history->cancel();
        else
            m_history->remove();
    }
    verifica();
}

// Settles the history before the window may close; false keeps it open. Precedence is tested again
// row by row because a later change to another row, or to a date alone, can break an order
// accepted earlier.
bool ContractPhasesWindow::closeHistory()
{
    if (!m_history->isOpen())
        return true;
    // A row that cannot be stored stays on screen with its error, to be completed or removed.
    if (m_history->isEditing() && !m_history->post())
        return false;

    Prompter* p = m_session.prompter();
    const bool enabled = m_session.state.ConfigVerFasePrecede == QLatin1String("S");
    QVector<Entry> accepted;
    const int numero = m_history->fieldIndex(kNumero);
    const int data = m_history->fieldIndex(kData);
    const int fase = m_history->fieldIndex(QStringLiteral("FASE"));
    int row = 0;
    while (row < m_history->recordCount()) {
        const Entry e{m_history->value(row, numero).toLongLong(), m_history->value(row, data).toDate()};
        // The rule reads ACOFASES, not the dataset, which is why the pending row had to be posted
        // first.
        const Precedence check = ContractPhaseRules::verificaprecedente(m_session.DM()->database(), enabled, contract(),
                                                                        e.numero, e.data, e);
        if (!check.breaks) {
            accepted.append(e);
            ++row;
            continue;
        }
        m_predecessor = check.predecessor;
        // Moving before the question makes the refused row current, both for remove after a Yes
        // and for correction after a No.
        m_history->moveTo(row);
        const QString question = QStringLiteral("A fase \"%1\" de %2 não pode ficar no histórico.\r")
                                     .arg(m_history->value(row, fase).toString(), e.data.toString(QStringLiteral("dd/MM/yyyy")))
            + precedenceMessage(check.predecessor)
            + QStringLiteral("\r\rExcluir esta fase? (Não: a janela continua aberta para corrigi-la)");
        if (!p || !p->confirm(question, QStringLiteral("Confirmação")))
            return false;
        // The index is not advanced after a removal: of rows 0, 1 and 2, removing 1 brings the old
        // row 2 to index 1, which the next pass tests.
        if (!m_history->remove())
            return false;
    }

    const qint64 phase = closingPhase(accepted);
    // The value is set in the contract's dataset but not posted here. An empty history gives phase
    // 0.
    if (m_contract->isOpen() && !m_contract->isEmpty() && (m_contract->isEditing() || m_contract->edit()))
        m_contract->setValue(QStringLiteral("ATIVO"), phase);
    return true;
}

// The Fecha button, Escape and the title bar's close all reach done through reject, so this
// override covers them together. Returning without the base call leaves the dialog open.
void ContractPhasesWindow::done(int result)
{
    if (!closeHistory())
        return;
    QDialog::done(result);
}

void ContractPhasesWindow::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter steps through the fields like Tab; the description is excepted so that the key stays
    // available for its text.
    if (enter && focusWidget() != m_description) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ContractPhasesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_date && event->type() == QEvent::FocusIn)
        DBEdit1Enter();
    if (watched == m_phase && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down list or switching windows also takes the focus away; testing then
        // could cancel the row while the user is still choosing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            RxDBLookupCombo1Exit();
    }
    return QDialog::eventFilter(watched, event);
}
