/*
 * Issues numbered receipt protocols for contracts. The user takes a number, then types contracts
 * one after another; leaving the contract field or pressing Enter in it adds the contract to a
 * list that the grid shows and the report prints. Printing needs a number and a valid time,
 * previews the receipts and then records the list under that number. An event filter over the
 * child controls drives both the adding and the keyboard shortcuts. The list and the protocol
 * table are prepared when the window is shown, and cleared and closed when the dialog finishes.
 */
#include "ReceiptProtocolWindow.h"

#include "banner/TitlePanel.h"
#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/SqlExec.h"
#include "protocol/ReceiptProtocol.h"
#include "startup/Session.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Keeps Enter from pressing a button through QDialog's auto-default handling; handleKey gives
    // that key its own meaning.
    b->setAutoDefault(false);
    return b;
}

// Reads the first row of CONFIGURA. A failed query and an empty table both give an empty string,
// so the report header then shows the label with nothing after it.
QString companyCnpj(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (Database::exec(q, QStringLiteral("select CNPJ from CONFIGURA")) && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace

// Builds one group per CONTRATO, with the contract's data in the group header and the fields to
// sign in its footer. There is no state involved, so each print gets a fresh layout.
ReportLayout ReceiptProtocolWindow::receiptLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("PROTOCOLO DE RECEBIMENTO DE CONTRATO");
    ReportGroup contract;
    contract.field = QStringLiteral("CONTRATO");
    contract.keepTogether = true;
    contract.header.pointSize = 9;
    contract.header.ruleAbove = 0.3;
    // The two numbers in each item are its position and width. On the first line each column
    // starts 2 after the previous one ends (0+30, then 32; 32+14, then 48), and the last ends at
    // 152+45 = 197, the width of the full lines below. Widening a column means shifting those to
    // its right.
    contract.header.lines = {
        ReportLine{{ReportItem::value(QStringLiteral("CONTRATO"), 0, 30, QStringLiteral("Nº DO CONTRATO")).bolded(),
                    ReportItem::value(QStringLiteral("ANO"), 32, 14, QStringLiteral("ANO")),
                    ReportItem::value(QStringLiteral("TIPO"), 48, 45, QStringLiteral("TIPO")).growing(),
                    ReportItem::value(QStringLiteral("ENTIDADE"), 95, 55, QStringLiteral("ENTIDADE CONTRATUAL")).growing(),
                    ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 152, 45, QStringLiteral("UNIDADE DE NEGÓCIO")).growing()},
                   {}},
        ReportLine{{ReportItem::value(QStringLiteral("OBJETO"), 0, 197, QStringLiteral("OBJETO")).rich()}, {}},
        ReportLine{{ReportItem::value(QStringLiteral("OBSERVACOES"), 0, 197,
                                      QStringLiteral("TIPO DE DOCUMENTO - OUTRAS INFORMAÇÕES")).rich()},
                   {}},
    };
    contract.footer.pointSize = 9;
    contract.footer.padding = 3;
    ReportItem notes = ReportItem::label(QString(), 0, 197);
    notes.caption = QStringLiteral("OBSERVAÇÕES");
    contract.footer.lines = {
        ReportLine{{ReportItem::dateLine(QStringLiteral("Recebido em,"), 0, 90),
                    ReportItem::signature(QStringLiteral("ASSINATURA DO RECEBEDOR"), 100, 97)},
                   {}},
        ReportLine{{notes}, {}},
    };
    contract.footer.ruleBelow = 0.3;
    r.groups = {contract};
    return r;
}

ReceiptProtocolWindow::ReceiptProtocolWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_list(ReceiptProtocol::makeList())
{
    setObjectName(QStringLiteral("TForm119"));
    setWindowTitle(QStringLiteral("Emissão de protocolo de recebimento de contrato"));

    QLabel* title = titlePanel(QStringLiteral("EMISSÃO DE PROTOCOLO"), this);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Protocolo"), this), 0, 0);
    m_numeroLabel = new QLabel(this);
    m_numeroLabel->setObjectName(QStringLiteral("Label4"));
    QFont number = m_numeroLabel->font();
    number.setBold(true);
    number.setPointSizeF(number.pointSizeF() * 1.4);
    m_numeroLabel->setFont(number);
    m_numeroLabel->setMinimumWidth(80);
    form->addWidget(m_numeroLabel, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Número do protocolo é requerido."), this), 0, 2, 1, 3);

    form->addWidget(new QLabel(QStringLiteral("Contrato"), this), 1, 0);
    m_contrato = new QLineEdit(this);
    m_contrato->setObjectName(QStringLiteral("Edit1"));
    m_contrato->setMaxLength(18);
    form->addWidget(m_contrato, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 2);
    m_data = new TXDateEdit(this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    form->addWidget(m_data, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Hora"), this), 1, 4);
    m_hora = new QLineEdit(this);
    m_hora->setObjectName(QStringLiteral("MaskEdit1"));
    // The mask only demands digits, so 25:70 can be typed, and an untouched field reads as ":"
    // rather than as empty text. That is why the time is parsed before printing instead of being
    // tested for emptiness.
    m_hora->setInputMask(QStringLiteral("99:99; "));
    m_hora->setMaximumWidth(70);
    form->addWidget(m_hora, 1, 5);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    m_notas = new QPlainTextEdit(this);
    m_notas->setObjectName(QStringLiteral("Memo1"));
    m_notas->setMaximumHeight(80);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_list->model());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grid columns follow the list's field order, so the same index serves the field, its
    // visibility and its heading.
    for (int c = 0; c < m_list->fields().size(); ++c) {
        m_grid->setColumnHidden(c, !m_list->fields()[c].visible);
        m_grid->model()->setHeaderData(c, Qt::Horizontal, m_list->fields()[c].label);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(m_list->fieldIndex(QStringLiteral("ENTIDADE")), 260);
    // Keeps the list's current record on the row selected in the grid; removal by button or by the
    // Delete key acts on that record. The index is invalid when there is no current row, as after
    // the list is emptied, and is then ignored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_list->moveTo(current.row());
            });

    auto* novo = button(QStringLiteral("Novo Protocolo"), QStringLiteral("sButton8"), this);
    auto* imprimir = button(QStringLiteral("Imprimir Protocolo"), QStringLiteral("sButton4"), this);
    auto* remove = button(QStringLiteral("Remove selecionado"), QStringLiteral("sButton2"), this);
    auto* limpa = button(QStringLiteral("Limpa todos"), QStringLiteral("sButton1"), this);
    auto* busca = button(QStringLiteral("Busca Protocolo"), QStringLiteral("sButton6"), this);
    auto* fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton3"), this);
    connect(novo, &QPushButton::clicked, this, &ReceiptProtocolWindow::NovoProtocolo);
    connect(imprimir, &QPushButton::clicked, this, &ReceiptProtocolWindow::ImprimirProtocolo);
    connect(remove, &QPushButton::clicked, this, &ReceiptProtocolWindow::RemoveSelecionado);
    connect(limpa, &QPushButton::clicked, this, &ReceiptProtocolWindow::LimpaTodos);
    connect(busca, &QPushButton::clicked, this, &ReceiptProtocolWindow::BuscaProtocolo);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(remove);
    listButtons->addWidget(limpa);
    listButtons->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(novo);
    buttons->addWidget(busca);
    buttons->addStretch();
    buttons->addWidget(imprimir);
    buttons->addWidget(fecha);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Tipo de documento - outras informações"), this));
    layout->addWidget(m_notas);
    layout->addWidget(m_grid, 1);
    layout->addLayout(listButtons);
    layout->addLayout(buttons);
    resize(860, 560);

    // The window sees the keys first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Installing the same filter again moves it to the front of the object's filters instead of
    // doubling it, so each event of this field still arrives once.
    m_contrato->installEventFilter(this);
}

ReceiptProtocolWindow::~ReceiptProtocolWindow()
{
    // The controls outlive the list while the dialog goes: they no longer report to it.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void ReceiptProtocolWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event; going on would empty a list the user
    // is still filling.
    if (event->spontaneous())
        return;
    // Every protocol row, so that a contract's row is found by its key.
    if (TableDataset* t = m_session.DM()->TblProtocolo) {
        // The table is closed first so that the cleared filter and the new order take effect in
        // the query made by open.
        t->close();
        t->setFilter(QString());
        t->setOrderBy(QStringLiteral("PROTOCOLO,CONTRATO"));
        t->open(Dataset::ErrorPolicy::Quiet);
    }
    setNow();
    emptyList();
}

// Accepting and rejecting a QDialog both end here, so the Fecha button and Escape get the same
// clean-up. The base call comes last because it hides the dialog and ends exec().
void ReceiptProtocolWindow::done(int result)
{
    m_list->clear();
    if (TableDataset* t = m_session.DM()->TblProtocolo)
        t->close();
    QDialog::done(result);
}

// Puts the current moment in both fields, from a single reading of the clock so that date and time
// cannot fall on either side of midnight. Five past nine is written as 09:05, filling all four
// digit positions of the mask.
void ReceiptProtocolWindow::setNow()
{
    const QDateTime now = Clock::now();
    m_data->setDateValue(now.date());
    m_hora->setText(now.time().toString(QStringLiteral("HH:mm")));
}

// Opens the list on first use and then removes its rows. It stays open afterwards, so contracts
// can be added straight away.
void ReceiptProtocolWindow::emptyList()
{
    if (!m_list->isOpen())
        m_list->open(Dataset::ErrorPolicy::Quiet);
    m_list->clear();
}

// Starts over with an empty list, blank fields and the current time, then takes the next number.
// Contracts listed but not yet printed are dropped without a question.
void ReceiptProtocolWindow::NovoProtocolo()
{
    emptyList();
    m_contrato->clear();
    m_notas->clear();
    setNow();
    m_numero = 0;
    m_numero = ReceiptProtocol::takeNumber(m_session.DM()->database());
    // A positive m_numero is what marks a protocol as started. Any other result leaves the label
    // blank, and ImprimirProtocolo will refuse to print.
    m_numeroLabel->setText(m_numero > 0 ? QString::number(m_numero) : QString());
    m_contrato->setFocus();
}

// Adds the typed contract with the text of the notes field as it stands at that moment. It is
// reached both from Enter and from the field losing the focus, so it has to tolerate being called
// twice for one entry.
void ReceiptProtocolWindow::AdicionaContrato()
{
    const QString typed = m_contrato->text();
    // Empty text covers the second call: Enter adds and clears the contract, and the focus then
    // moving away finds nothing to add. m_adding covers a call arriving while the first is still
    // running, for instance when a message takes the focus before the text is cleared.
    if (typed.isEmpty() || m_adding)
        return;
    m_adding = true;
    const ReceiptProtocol::User user{m_session.state.UsuarioNome, m_session.state.UsuarioTipo};
    const ReceiptProtocol::AddResult result =
        ReceiptProtocol::addContract(m_session.DM()->database(), *m_list, typed, m_notas->toPlainText(), user);
    // Only these two outcomes are announced; any other result passes silently. The field is
    // cleared in every case, so a rejected contract must be typed again.
    if (Prompter* p = m_session.prompter()) {
        if (result == ReceiptProtocol::AddResult::Duplicate)
            p->information(QStringLiteral("Contrato já foi adicionado!"));
        else if (result == ReceiptProtocol::AddResult::QueryError)
            p->information(QStringLiteral("Contrato não encontrado!"));
    }
    m_contrato->clear();
    m_adding = false;
    // The focus comes back once the edit has been left.
    QTimer::singleShot(0, m_contrato, [edit = m_contrato] { edit->setFocus(); });
}

// Returns false only when the number or the time is refused; once both pass it returns true,
// whatever the preview returned.
bool ReceiptProtocolWindow::ImprimirProtocolo()
{
    Prompter* p = m_session.prompter();
    if (m_numero <= 0) {
        if (p)
            p->information(QStringLiteral("Antes de imprimir gere um número de protocolo"));
        return false;
    }
    // The parsed value is what gets recorded, while the header prints the text as typed.
    const std::optional<QTime> hora = ReceiptProtocol::parseTime(m_hora->text());
    if (!hora) {
        if (p)
            p->error(QStringLiteral("Hora inválida, proceda a correção."));
        m_hora->setFocus();
        return false;
    }
    const QSqlDatabase db = m_session.DM()->database();
    ReportHeader header = companyReportHeader(db);
    header.labels = {QStringLiteral("CNPJ: ") + companyCnpj(db),
                     QStringLiteral("Nº Protocolo: ") + QString::number(m_numero),
                     QStringLiteral("Data/Hora: ") + Formats::date(m_data->dateValue()) + QLatin1Char(' ') + m_hora->text()};
    // Remembers the current row, since the preview and the recording both work on this same list
    // and may leave it elsewhere. A negative position is not restored.
    const int at = m_list->recNo();
    previewReport(receiptLayout(), *m_list, header, this);
    // Recording follows the preview and does not depend on its result.
    ReceiptProtocol::recordList(db, *m_list, m_numero, m_data->dateValue(), *hora);
    if (at >= 0)
        m_list->moveTo(at);
    // Rereads the open protocol table so that it reflects the rows just recorded.
    if (TableDataset* t = m_session.DM()->TblProtocolo; t && t->isOpen())
        t->refresh();
    return true;
}

void ReceiptProtocolWindow::RemoveSelecionado()
{
    if (m_list->isEmpty())
        return;
    Prompter* p = m_session.prompter();
    const QString contrato = m_list->asString(QStringLiteral("CONTRATO"));
    // Without a prompter nobody can confirm, so nothing is removed. LimpaTodos keeps the same
    // rule.
    if (!p || !p->confirm(QStringLiteral("Exclui o contrato ") + contrato + QStringLiteral(" deste protocolo ?")))
        return;
    // Unlike the Delete key in the grid, this passes the database and the protocol number along
    // with the list.
    ReceiptProtocol::removeCurrent(m_session.DM()->database(), *m_list, m_numero);
}

void ReceiptProtocolWindow::LimpaTodos()
{
    if (m_list->isEmpty())
        return;
    Prompter* p = m_session.prompter();
    if (!p || !p->confirm(QStringLiteral("Exclui todos os contratos deste protocolo ?")))
        return;
    // Works on the whole list for the current number, and likewise goes through the database.
    ReceiptProtocol::removeAll(m_session.DM()->database(), *m_list, m_numero);
}

void ReceiptProtocolWindow::BuscaProtocolo()
{
    emptyList();
    m_contrato->clear();
    m_notas->clear();
    m_data->setDateValue(QDate());
    m_hora->clear();
}

// Watches the contract field for focus changes and offers each key press to handleKey. Returning
// true consumes the key before the control sees it; everything else continues to QDialog.
bool ReceiptProtocolWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_contrato) {
        // Coming back to a field that holds text while no number has been taken brings a reminder.
        // It does not block adding; the number is enforced on printing.
        if (event->type() == QEvent::FocusIn && !m_contrato->text().isEmpty() && m_numero <= 0) {
            if (Prompter* p = m_session.prompter())
                p->information(QStringLiteral("Gere um novo protocolo"));
        } else if (event->type() == QEvent::FocusOut) {
            AdicionaContrato();
        }
    }
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key has been dealt with, and false to let the control handle it in its
// usual way.
bool ReceiptProtocolWindow::handleKey(QObject* watched, QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Delete:
        // Takes the contract off the list only; its recorded row stays.
        if (watched != m_grid || m_list->isEmpty())
            return false;
        m_list->remove(Dataset::ErrorPolicy::Quiet);
        return true;
    case Qt::Key_F2:
        m_contrato->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter has to keep adding line breaks in the notes, and on a button it is left to the
        // button.
        if (watched == m_notas || qobject_cast<QPushButton*>(watched))
            return false;
        if (watched == m_contrato)
            AdicionaContrato();
        // After a contract is added this moves the focus on only for a moment, because the timer
        // set by AdicionaContrato brings it back for the next one. With the contract field empty,
        // the focus really moves on.
        focusNextChild();
        return true;
    default:
        return false;
    }
}

void openReceiptProtocol(Session& session, QWidget* owner)
{
    // The dialog lives on the stack and exec() blocks until it finishes, so it is destroyed here,
    // before its owner could delete it as a child.
    ReceiptProtocolWindow w(session, owner);
    w.exec();
}
