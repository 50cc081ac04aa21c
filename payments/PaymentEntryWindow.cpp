/*
 * Runs the modal dialog in which a contract's payments are entered, browsed, searched, deleted and
 * handed to print. The fields write straight into the current row of the data module's payments
 * dataset, and CarregaPagamento then refreshes what surrounds that row: charges, note balance,
 * order box, programmed value and locks. Commands that leave the row or need it in the database go
 * through store(), which moves a changed invoice key first and posts afterwards. m_busy keeps the
 * list from reloading while code moves the cursor; m_opened and m_finished mark the start and end
 * of the visit. Changes made in SQL happen behind the dataset, so the row has to be refreshed and
 * located again after them.
 */
#include "PaymentEntryWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "binders/FieldBinding.h"
#include "binders/RichTextBinder.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "data/PendingRow.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/FieldDataLink.h"
#include "display/CommitmentNotes.h"
#include "lookupcombo/XDBLookUp.h"
#include "numedit/CalculatorDialog.h"
#include "numedit/DBNumEdit.h"
#include "payments/PaymentRules.h"
#include "richedit/RichTextEdit.h"
#include "startup/Session.h"
#include "values/Clock.h"
#include "values/Formats.h"
#include "ui_PaymentEntryPage.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PaymentRules;

namespace {

// These names do double duty: they are columns of the payment and also object names of fields in
// the form. bindField, fieldEntered and fieldLeft match on them, so a rename has to be made in the
// form as well.
const QString kNotaFiscal = QStringLiteral("NOTAFISCAL");
const QString kSeq = QStringLiteral("SEQ");
const QString kData = QStringLiteral("DATA");
const QString kPagto = QStringLiteral("PAGTO");
const QString kPrazo = QStringLiteral("PRAZO");
const QString kAgendado = QStringLiteral("AGENDADO");
const QString kEntrega = QStringLiteral("DATAENTREGA");
const QString kPrograma = QStringLiteral("DATAPROGRAMA");
const QString kNumOrdem = QStringLiteral("NUMORDEM");
const QString kValor = QStringLiteral("VALOR");
const QString kNotYet = QStringLiteral("Esta função ainda não está disponível nesta versão do programa.");

// The amount edits whose lock follows the payment's state.
const QStringList kLockedWhenPaid{QStringLiteral("VALOR"), QStringLiteral("ACRESCE1V"), QStringLiteral("ACRESCE2V"),
                                  QStringLiteral("DEDUZ1V")};

QPushButton* commandButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // A push button in a dialog is auto-default otherwise, and Enter would press one; here Enter
    // moves to the next field.
    b->setAutoDefault(false);
    return b;
}

QToolButton* smallButton(const QString& text, const char* name, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QTableView* grid(const char* name, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    // The grids are for looking and choosing a whole row. Changes go through the entry page, where
    // the paid lock and the other field rules apply.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QString amountText(const std::optional<Money>& m)
{
    // A missing amount gives a blank text, which keeps it apart from a real zero.
    return m ? Formats::amount(*m) : QString();
}

// What the locked amounts and the line beside the value say while the payment is paid.
const QString kLockedWhy = QStringLiteral("Pagamento com data de pagamento: o valor fica travado");

// The number typed replaces what the edit holds (the default "-", or another payment's number).
// The selection waits until the press that brought the focus is handled: a line edit places its
// cursor on that press and would drop a selection made before it.
void selectWhenEntered(QLineEdit* edit, Qt::FocusReason reason)
{
    // Coming back from another window or from a popup is not a new entry into the field, so the
    // caret and selection stay as the user left them.
    if (!edit || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // The edit is the timer's context object, so the call is dropped if the edit is destroyed
    // before it runs.
    QTimer::singleShot(0, edit, [edit] {
        // Focus may have moved on before the timer fires, and a selection left in an edit without
        // focus would serve nothing.
        if (edit->hasFocus())
            edit->selectAll();
    });
}

// "-" stands for no number: while the edit holds it as the window put it there, the first
// character typed takes its place wherever the caret was clicked.
void typeOverDefault(QLineEdit* edit, const QKeyEvent& key)
{
    // Typing 7 over the untouched "-" gives "7", because the key still reaches the edit and
    // replaces the selection. Once the user has changed the text isModified() is true and a "-"
    // typed on purpose stays. Keys without printable text, such as the arrows or Backspace, leave
    // the selection alone.
    if (edit && !edit->isModified() && edit->text() == QLatin1String("-") && !key.text().isEmpty()
        && key.text().front().isPrint())
        edit->selectAll();
}

} // namespace

PaymentEntryWindow* createPaymentEntryWindow(Session& session, PaymentEntryHooks hooks, QWidget* parent)
{
    // With a parent, Qt deletes the window along with it; without one, the caller owns it.
    return new PaymentEntryWindow(session, std::move(hooks), parent);
}

QList<GridColumn> paymentListColumns()
{
    // Each entry pairs a payment field with its heading. Two headings read "Acréscimo", for
    // ACRESCE1V and ACRESCE2V, so a column is identified by its field and not by its caption.
    return {{QStringLiteral("PLANOPAG"), QStringLiteral("Plano Contas")},
            {QStringLiteral("MODOUE"), QStringLiteral("Pago por U/E")},
            {kData, QStringLiteral("Dt Emissão")},
            {kNotaFiscal, QStringLiteral("NF/Dctº")},
            {kSeq, QStringLiteral("Seq")},
            {kEntrega, QStringLiteral("Dt Entrega")},
            {kPrograma, QStringLiteral("Dt Progr")},
            {kAgendado, QStringLiteral("Dt Agendada")},
            {kPrazo, QStringLiteral("Dt Vencto")},
            {kPagto, QStringLiteral("Pagto")},
            {kValor, QStringLiteral("Valor")},
            {QStringLiteral("ACRESCE1V"), QStringLiteral("Acréscimo")},
            {QStringLiteral("ACRESCE2V"), QStringLiteral("Acréscimo")},
            {QStringLiteral("MULTAS"), QStringLiteral("Multa")},
            {QStringLiteral("DEDUZ1V"), QStringLiteral("Deduções")},
            {QStringLiteral("DEDUZ2V"), QStringLiteral("Tributos")},
            {QStringLiteral("TOTAL"), QStringLiteral("Vl Total")},
            {QStringLiteral("NUMERORECIBO"), QStringLiteral("Nº Recibo")}};
}

PaymentEntryWindow::PaymentEntryWindow(Session& session, PaymentEntryHooks hooks, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_hooks(std::move(hooks))
    , m_p(session.DM()->TblPagamentos)
{
    setObjectName(QStringLiteral("TForm32"));
    setWindowTitle(QStringLiteral("Entrada de pagamentos"));
    setModal(true);
    // Both queries run on the data module's own connection, the one the payments dataset belongs
    // to. They are created here without being opened; CarregaPagamento supplies their values.
    const QString connection = session.DM()->connectionName();
    m_charges = new QueryDataset(invoiceChargesStatement(), this);
    m_charges->setObjectName(QStringLiteral("qPagEmpenho"));
    m_charges->setConnectionName(connection);
    m_same = new QueryDataset(sameInvoiceStatement(false), this);
    m_same->setObjectName(QStringLiteral("qMesmaNota"));
    m_same->setConnectionName(connection);
    // The three datasets must exist before build(), because the grids are bound to them there.
    m_notas = createTblNotas(this);
    build();
    resize(1200, 660);
}

PaymentEntryWindow::~PaymentEntryWindow()
{
    // Covers a window destroyed without having been closed. After a normal close this call returns
    // at once. The session and its datasets are still used here, so they must outlive the window.
    finish();
}

// ---- layout ------------------------------------------------------------------------------------

void PaymentEntryWindow::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addWidget(buildHeader());

    auto* middle = new QHBoxLayout;
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The entry page must stay at index 0 and the list at index 1: other methods switch to page 0
    // by number, and the reload on cursor movement tests for page 1.
    m_pages->addTab(buildEntryPage(), QStringLiteral("Entrada de pagamentos"));
    auto* list = grid("DBGrid1", m_pages);
    DatasetGridBinding::bind(list, m_p, paymentListColumns());
    connect(list, &QTableView::doubleClicked, this, [this] {
        // Once page 0 is in front, the cursor handler below no longer reacts, so the payment is
        // loaded explicitly.
        m_pages->setCurrentIndex(0);
        CarregaPagamento();
    });
    m_pages->addTab(list, QStringLiteral("Relação de pagamentos"));
    middle->addWidget(m_pages, 1);
    middle->addWidget(buildTotals());
    root->addLayout(middle, 1);
    root->addWidget(buildButtons());
    // The panels are created after the pages because showPanel places them by the geometry of
    // m_pages.
    buildPanels();

    // Moving in the list loads the row it lands on.
    connect(m_p, &Dataset::currentChanged, this, [this] {
        // On the entry page the commands load the row themselves once they are done. m_busy holds
        // back the steps in between, such as a refresh followed by a locate, which would otherwise
        // each run the queries.
        if (!m_busy && m_opened && !m_finished && m_pages->currentIndex() == 1)
            CarregaPagamento();
    });
    connect(m_p, &Dataset::fieldChanged, this, [this](const QString& f) {
        // Reacting to the field and not to its edit keeps the lock right when code sets or clears
        // PAGTO, as ApagaPagto does.
        if (f.compare(kPagto, Qt::CaseInsensitive) == 0)
            applyPaidLock();
    });
}

QWidget* PaymentEntryWindow::buildHeader()
{
    auto* head = new QFrame(this);
    head->setObjectName(QStringLiteral("Panel1"));
    head->setFrameShape(QFrame::StyledPanel);
    auto* l = new QHBoxLayout(head);
    l->setContentsMargins(6, 3, 6, 3);
    Dataset* c = m_session.DM()->tblRegistros;
    auto add = [&](const QString& caption, const QString& field, int stretch) {
        l->addWidget(new QLabel(caption, head));
        auto* e = new QLabel(head);
        // The name, for example CabCONTRATO, lets shown() find the label later.
        e->setObjectName(QStringLiteral("Cab") + field);
        e->setFrameShape(QFrame::StyledPanel);
        FieldBinding::label(e, c, field);
        l->addWidget(e, stretch);
        // The label is returned so that the caller can cap its width, as the year and the two
        // dates do.
        return e;
    };
    add(QStringLiteral("Ano"), QStringLiteral("ANO"), 0)->setMaximumWidth(60);
    add(QStringLiteral("Contrato"), QStringLiteral("CONTRATO"), 1);
    add(QStringLiteral("Entidade"), QStringLiteral("ENTIDADE"), 3);
    add(QStringLiteral("Período"), QStringLiteral("DTINICIO"), 0)->setMaximumWidth(90);
    add(QStringLiteral("a"), QStringLiteral("DTFINAL"), 0)->setMaximumWidth(90);
    return head;
}

// Binds a field of the form to the payment's column of the field's name, and watches it.
void PaymentEntryWindow::bindField(QWidget* w)
{
    // The widget's object name is the column name, so renaming a field in the form binds it to
    // another column.
    const QString name = w->objectName();
    if (auto* e = qobject_cast<TXDBDateEdit*>(w)) {
        e->setDataSource(m_p);
        e->setDataField(name);
    } else if (auto* e = qobject_cast<TXDBNumEdit*>(w)) {
        e->setDataSource(m_p);
        e->setDataField(name);
    } else if (auto* combo = qobject_cast<XDBLookUp*>(w)) {
        Dataset* programme = m_session.DM()->TblProgramaPG;
        combo->setListSource(programme);
        // Both lists come from the payment programme. The date list offers the programme's DATA
        // and stores it in the payment's DATAPROGRAMA, while the order list uses NUMORDEM on both
        // sides. Any lookup other than the date one is treated as the order list, which is why
        // PLANOPAG is bound by hand in buildEntryPage.
        combo->setKeyField(name == kPrograma ? kData : kNumOrdem);
        combo->setListField(name == kPrograma ? kData : kNumOrdem);
        combo->setDataSource(m_p);
        combo->setDataField(name);
        // "S/N" (no order) is never a programmed payment's order, yet it is the payment's value.
        combo->setShowsUnlistedKey(name == kNumOrdem);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A plain line edit is tried last, so a data-aware control gets its own kind of binding
        // first.
        Bind::edit(e, m_p, name);
    }
    watch(w, name);
}

void PaymentEntryWindow::watch(QWidget* w, const QString& name)
{
    // One map finds the widget for a column, for locking and focus; the other finds the column for
    // a widget, for the event filter. Both must be filled together.
    m_fields.insert(name, w);
    m_watched.insert(w, name);
    w->installEventFilter(this);
}

// The page's layout is the form PaymentEntryPage.ui; here its fields are bound to the payment
// and its buttons wired.
QWidget* PaymentEntryWindow::buildEntryPage()
{
    auto* page = new QWidget(this);
    // The ui object lives only during this call. The widgets belong to the page, so those needed
    // later are copied into members.
    Ui::PaymentEntryPage ui;
    ui.setupUi(page);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.NOTAFISCAL, ui.SEQ, ui.DATA, ui.DATAENTREGA, ui.DATAPROGRAMA,
                                                     ui.NUMORDEM, ui.AGENDADO, ui.PRAZO, ui.PAGTO, ui.MEDICAO,
                                                     ui.PERIODODE, ui.PERIODOATE})
        bindField(w);
    m_sameButton = ui.SpeedButton3;
    connect(m_sameButton, &QAbstractButton::clicked, this, &PaymentEntryWindow::MesmaNota);
    connect(ui.SpeedButton5, &QAbstractButton::clicked, this, &PaymentEntryWindow::ApagaOrdem);
    connect(ui.SpeedButton6, &QAbstractButton::clicked, this, &PaymentEntryWindow::VerOrdem);
    connect(ui.SpeedButton4, &QAbstractButton::clicked, this, &PaymentEntryWindow::ApagaPagto);
    m_programmedCaption = ui.LabelProgramado;
    m_programmedValue = ui.ValorProgramado;
    m_lockedWhy = ui.AvisoTravado;
    m_lockedWhy->setText(kLockedWhy);
    // Hidden until applyPaidLock knows whether the payment in hand is paid.
    m_lockedWhy->hide();

    // Who pays: the business unit ("U") or the contracted entity ("E").
    auto* group = new QButtonGroup(ui.RadioGroup1);
    // The buttons are added in the order of the letters passed to the binder, U and then E. Keep
    // both orders alike, or the stored letter would name the other payer.
    group->addButton(ui.modoUnidade);
    group->addButton(ui.modoEntidade);
    Bind::radio(group, m_p, QStringLiteral("MODOUE"), {QStringLiteral("U"), QStringLiteral("E")});
    XDBLookUp* plano = ui.PLANOPAG;
    if (Dataset* accounts = m_session.DM2()->dataset(QStringLiteral("TblPlanoContas"))) {
        plano->setListSource(accounts);
        plano->setKeyField(QStringLiteral("IDENTIFICA"));
        plano->setListField(QStringLiteral("DESCRICAO"));
    }
    // The payment side is bound even when the list of accounts is missing, so the field stays
    // connected to its column.
    plano->setDataSource(m_p);
    plano->setDataField(QStringLiteral("PLANOPAG"));
    // PLANOPAG has no rule on entry or leaving; watching it gives it the Enter key behaviour of
    // the other fields.
    watch(plano, QStringLiteral("PLANOPAG"));

    bindCalculation(ui);
    // The order's balance and the balance to pay are shown, never typed.
    m_orderData = ui.OrdemData;
    m_orderValor = ui.OrdemValor;
    m_orderDisponivel = ui.OrdemDisponivel;
    m_saldoPagar = ui.SaldoPagar;
    for (QLineEdit* e : {m_orderData, m_orderValor, m_orderDisponivel, m_saldoPagar})
        ReadOnlyLook::apply(e);
    DatasetGridBinding::bind(ui.DBGrid2, m_charges,
                             {{QStringLiteral("EMPENHO"), QStringLiteral("Nº Empenho")},
                              {kData, QStringLiteral("Data")},
                              {kValor, QStringLiteral("Valor")}});
    connect(ui.BitBtnEmpenho, &QPushButton::clicked, this, &PaymentEntryWindow::RegistraEmpenho);
    Bind::richText(ui.OBSERVA, m_p, QStringLiteral("OBSERVA"));
    // The note is in smaller print than the page.
    QFont small = ui.LabelObs->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    ui.LabelObs->setFont(small);
    return page;
}

void PaymentEntryWindow::bindCalculation(const Ui::PaymentEntryPage& ui)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui.VALOR, ui.ACRESCE1A, ui.ACRESCE1V, ui.ACRESCE2A, ui.ACRESCE2V,
                                                     ui.DEDUZ2V, ui.MULTAS, ui.DEDUZ1A, ui.DEDUZ1V, ui.DESC_OUTRA,
                                                     ui.OUTRADEDUCAO})
        bindField(w);
    // TOTAL is left out of bindField and so is not watched: it is shown and has no rule to run
    // when entered or left.
    ui.TOTAL->setDataSource(m_p);
    ui.TOTAL->setDataField(QStringLiteral("TOTAL"));
    ui.TOTAL->setDataReadOnly(true);
    // Each amount beside the contract's currency symbol.
    const QString simbolo = m_session.DM()->tblRegistros->asString(QStringLiteral("SIMBOLO"));
    for (QLabel* symbol : {ui.SimboloVALOR, ui.SimboloACRESCE1V, ui.SimboloACRESCE2V, ui.SimboloDEDUZ2V, ui.SimboloMULTAS,
                           ui.SimboloDEDUZ1V, ui.SimboloOUTRADEDUCAO, ui.SimboloTOTAL})
        symbol->setText(simbolo);
    connect(ui.SpeedButton7, &QAbstractButton::clicked, this, &PaymentEntryWindow::ValorContratual);
    connect(ui.SpeedButton8, &QAbstractButton::clicked, this, &PaymentEntryWindow::Tributos);
    connect(ui.SpeedButton9, &QAbstractButton::clicked, this, &PaymentEntryWindow::TransfereMultas);
    connect(ui.BitBtnMultas, &QPushButton::clicked, this, &PaymentEntryWindow::Multas);
    // Taxes and fines change only through their buttons.
    ui.DEDUZ2V->setDataReadOnly(true);
    // The lock is on the controls, not on the row: SomaTributos still writes DEDUZ2V into the
    // dataset, and the edit shows the new value.
    ui.MULTAS->setDataReadOnly(true);
}

QWidget* PaymentEntryWindow::buildTotals()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelTotais"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(250);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    Dataset* d = m_session.DM()->TblDisponiveis;
    int row = 0;
    // The shared row counter advances with each call, so the order of the calls below is the order
    // of the lines on the panel.
    auto value = [&](const QString& caption, const QString& f, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(caption, panel), row, 0);
        auto* e = new QLabel(panel);
        e->setObjectName(QStringLiteral("Disp") + f);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFrameShape(QFrame::StyledPanel);
        FieldBinding::label(e, d, f);
        g->addWidget(e, row, 1);
        if (extra)
            g->addWidget(extra, row, 2);
        ++row;
    };
    auto title = [&](const QString& text) {
        auto* l = new QLabel(text, panel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        g->addWidget(l, row++, 0, 1, 3);
    };
    value(QStringLiteral("Contratual"), QStringLiteral("Contratual"));
    title(QStringLiteral("Pagamentos"));
    value(QStringLiteral("Programados"), QStringLiteral("Programados"));
    // Each prefix gives three fields: "Pagos", for example, reads PagosU for the unit, PagosE for
    // the entity and PagosT on a line without caption. The dataset must carry all nine names.
    for (const auto& [caption, prefix] : {std::pair{"Agendados", "Agendados"}, std::pair{"Registrados", "Registrados"},
                                          std::pair{"Pagos", "Pagos"}}) {
        title(QString::fromUtf8(caption));
        value(QStringLiteral("Unidade"), QLatin1String(prefix) + QLatin1Char('U'));
        value(QStringLiteral("Entidade"), QLatin1String(prefix) + QLatin1Char('E'));
        value(QString(), QLatin1String(prefix) + QLatin1Char('T'));
    }
    auto* notes = smallButton(QStringLiteral("I"), "SpeedButton10",
                              QStringLiteral("Visualiza notas de empenho criadas para este contrato."), panel);
    connect(notes, &QAbstractButton::clicked, this, &PaymentEntryWindow::NotasEmpenho);
    value(QStringLiteral("Empenhados"), QStringLiteral("Empenhados"), notes);
    title(QStringLiteral("Totais"));
    value(QStringLiteral("Utilizado"), QStringLiteral("Utilizado"));
    // The percentage line reads the field named IRF.
    value(QStringLiteral("%"), QStringLiteral("IRF"));
    value(QStringLiteral("Disponível"), QStringLiteral("Disponivel"));
    // The spare height goes to the empty row after the last line, which keeps the figures together
    // at the top.
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    return panel;
}

QWidget* PaymentEntryWindow::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    // The slot is a template parameter because the commands differ in type: Atualiza returns bool,
    // the others nothing.
    auto add = [&](const QString& text, const char* name, auto slot) {
        auto* b = commandButton(text, name, bar);
        connect(b, &QPushButton::clicked, this, slot);
        h->addWidget(b);
        return b;
    };
    add(QStringLiteral("Novo"), "BitBtn1", &PaymentEntryWindow::Novo);
    add(QStringLiteral("<"), "NavAnterior", &PaymentEntryWindow::Anterior)->setToolTip(QStringLiteral("Anterior"));
    add(QStringLiteral(">"), "NavProximo", &PaymentEntryWindow::Proximo)->setToolTip(QStringLiteral("Próximo"));
    add(QStringLiteral("Localizar"), "BitBtn2", &PaymentEntryWindow::Localizar);
    add(QStringLiteral("Exclui"), "BitBtn3", &PaymentEntryWindow::Exclui);
    add(QStringLiteral("Atualiza"), "BitBtn4", &PaymentEntryWindow::Atualiza);
    h->addSpacing(12);
    for (const auto& [text, name] : {std::pair{"Recibo", "BitBtnRecibo"}, std::pair{"Espelho", "BitBtnEspelho"},
                                     std::pair{"Relação de pagamentos", "BitBtnRelacao"}}) {
        // The caption is also the key handed to the print hook, so changing a button's text
        // changes what the hook receives. The string is built here and captured by value, since
        // the click comes long after the loop has ended.
        const QString printOut = QString::fromUtf8(text);
        auto* b = commandButton(printOut, name, bar);
        connect(b, &QPushButton::clicked, this, [this, printOut] { Imprime(printOut); });
        h->addWidget(b);
    }
    auto* calc = commandButton(QStringLiteral("Calculadora"), "BitBtnCalc", bar);
    calc->setToolTip(QStringLiteral("Calculadora"));
    connect(calc, &QPushButton::clicked, this, [this] { showCalculatorDialog(this); });
    h->addWidget(calc);
    h->addStretch(1);
    add(QStringLiteral("Fecha"), "BitBtn5", &PaymentEntryWindow::Fecha);
    return bar;
}

void PaymentEntryWindow::buildPanels()
{
    // Both panels float over the pages; a click on the same-invoice panel hides it.
    QVBoxLayout* sv = nullptr;
    m_samePanel = floatingPanel(QStringLiteral("PanelMesmaNota"), QStringLiteral("PAGAMENTOS COM MESMO NÚMERO DE NOTA FISCAL"), &sv);
    auto* sameGrid = grid("DBGrid3", m_samePanel);
    DatasetGridBinding::bind(sameGrid, m_same,
                             {{kNotaFiscal, QStringLiteral("Nota Fiscal")},
                              {kSeq, QStringLiteral("Seq")},
                              {kData, QStringLiteral("Dt Emissão")},
                              {kEntrega, QStringLiteral("Dt Entrega")},
                              {kPrazo, QStringLiteral("Vencto")},
                              {kPagto, QStringLiteral("Dt Pagto")},
                              {kNumOrdem, QStringLiteral("Nº OF")},
                              {QStringLiteral("ANO"), QStringLiteral("Ano")},
                              {QStringLiteral("CONTRATO"), QStringLiteral("Contrato")},
                              {kValor, QStringLiteral("Valor")}});
    sv->addWidget(sameGrid);
    // The panel and the grid's viewport are filtered separately because a table view receives its
    // mouse events on the viewport, not on itself.
    m_samePanel->installEventFilter(this);
    sameGrid->viewport()->installEventFilter(this);
    m_samePanel->hide();

    QVBoxLayout* nv = nullptr;
    m_notesPanel = floatingPanel(QStringLiteral("PanelNotas"), QStringLiteral("NOTAS DE EMPENHO DO CONTRATO"), &nv);
    auto* notesGrid = grid("DBGrid4", m_notesPanel);
    DatasetGridBinding::bind(notesGrid, m_notas,
                             {{QStringLiteral("Evento"), QStringLiteral("Evento")},
                              {QStringLiteral("Data"), QStringLiteral("Data")},
                              {QStringLiteral("Numero"), QStringLiteral("Número")},
                              {QStringLiteral("Valor"), QStringLiteral("Valor")},
                              {QStringLiteral("Tipo"), QStringLiteral("Tipo")}});
    nv->addWidget(notesGrid, 1);
    // These three labels are filled by showNoteTotals whether or not the panel is open; the grid
    // above them is filled only while it is visible.
    m_credit = new QLabel(m_notesPanel);
    m_credit->setObjectName(QStringLiteral("LabelCriadas"));
    m_debit = new QLabel(m_notesPanel);
    m_debit->setObjectName(QStringLiteral("LabelPagas"));
    m_balance = new QLabel(m_notesPanel);
    m_balance->setObjectName(QStringLiteral("LabelSaldo"));
    for (QLabel* l : {m_credit, m_debit, m_balance})
        nv->addWidget(l);
    auto* close = commandButton(QStringLiteral("Fecha"), "BitBtnFechaNotas", m_notesPanel);
    connect(close, &QPushButton::clicked, m_notesPanel, &QWidget::hide);
    nv->addWidget(close, 0, Qt::AlignRight);
    m_notesPanel->hide();
}

// A framed panel over the pages with its centred title; the caller fills its layout.
QFrame* PaymentEntryWindow::floatingPanel(const QString& objectName, const QString& title, QVBoxLayout** layout)
{
    // The panel is a child of the window but in no layout, so showPanel has to give it its
    // geometry.
    auto* panel = new QFrame(this);
    panel->setObjectName(objectName);
    panel->setFrameShape(QFrame::Box);
    // Without a filled background the page underneath would show through.
    panel->setAutoFillBackground(true);
    *layout = new QVBoxLayout(panel);
    auto* caption = new QLabel(title, panel);
    caption->setAlignment(Qt::AlignCenter);
    (*layout)->addWidget(caption);
    return panel;
}

void PaymentEntryWindow::showPanel(QFrame* panel)
{
    const QRect area = m_pages->geometry();
    // An eighth of the width is left free at each side and a sixth of the height above and below.
    // Over pages of 1200 by 600 the margins are 150 and 100, and the panel measures 900 by 400.
    // This is worked out at every show, so it fits the present window size.
    panel->setGeometry(area.adjusted(area.width() / 8, area.height() / 6, -area.width() / 8, -area.height() / 6));
    panel->show();
    // Both panels take the same place, so the one just asked for has to come in front of the
    // other.
    panel->raise();
}

QString PaymentEntryWindow::shown(const QString& objectName) const
{
    // Looks through all descendants, labels before line edits, and answers an empty text when
    // neither kind has that name. It can read CabANO, LabelSaldo or the order boxes alike.
    if (auto* l = findChild<QLabel*>(objectName))
        return l->text();
    if (auto* e = findChild<QLineEdit*>(objectName))
        return e->text();
    return {};
}

// ---- the row in hand -----------------------------------------------------------------------------

namespace {

PaymentKey contractOf(Session& s)
{
    Dataset* c = s.DM()->tblRegistros;
    // The open contract record wins; the session's current contract stands in when that dataset is
    // closed or empty. Invoice, sequence and date stay blank, so this key names a contract and
    // never one payment.
    if (c->isOpen() && !c->isEmpty())
        return {int(c->asInteger(QStringLiteral("ANO"))), c->asString(QStringLiteral("CONTRATO")),
                c->asString(QStringLiteral("ENTIDADE")), {}, 0, {}};
    return {s.state.AnoAtual, s.state.ContratoAtual, s.state.EntidadeAtual, {}, 0, {}};
}

} // namespace

bool PaymentEntryWindow::hasRows() const
{
    // A contract's first payment counts while it is still being inserted, although the dataset has
    // no stored row yet.
    return m_p->isOpen() && (!m_p->isEmpty() || m_p->state() == Dataset::State::Insert);
}

bool PaymentEntryWindow::isPaid() const
{
    // The date in the row decides, stored or still pending, so the lock changes before anything is
    // saved.
    return hasRows() && !m_p->isNull(kPagto);
}

void PaymentEntryWindow::editRow()
{
    // Does nothing when the row is already being edited or inserted, so pending changes survive
    // repeated calls. An empty dataset is left alone as well; fieldEntered starts the first
    // payment.
    if (m_p->isOpen() && !m_p->isEmpty() && !m_p->isEditing())
        m_p->edit();
}

void PaymentEntryWindow::inform(const QString& text)
{
    if (Prompter* p = m_session.prompter())
        p->information(text);
}

bool PaymentEntryWindow::storeKeyChange(bool closing)
{
    // A stored payment that gets another invoice number or sequence takes its taxes along; the
    // row is then read again under its new key and its other changes are put back.
    if (m_p->state() != Dataset::State::Edit)
        return true;
    // The stored key is the one the database still knows; the current key includes what the user
    // has typed since.
    const PaymentKey from = PaymentKey::storedOf(*m_p);
    const PaymentKey to = PaymentKey::currentOf(*m_p);
    // Only invoice number and sequence count as a key change here. A changed DATA stays an
    // ordinary pending value and is saved by the post.
    if (from.notaFiscal == to.notaFiscal && from.seq == to.seq)
        return true;
    // A close does not tell again the change a save was just refused.
    const QString change = QStringList{from.notaFiscal, QString::number(from.seq), to.notaFiscal,
                                       QString::number(to.seq)}.join(QLatin1Char('\n'));
    // The pending values are collected before the row is cancelled, which discards them.
    // Calculated and lookup fields are not the row's own data, and the two key fields come back
    // with the new key.
    QList<std::pair<QString, QVariant>> pending;
    for (const Field& f : m_p->fields())
        if (!f.calculated && !f.lookup && f.name != kNotaFiscal && f.name != kSeq)
            pending.append({f.name, m_p->value(f.name)});
    // This writes to the database directly, ahead of the dataset. On refusal the row stays in edit
    // with the typed key, so the user can correct it.
    const KeyChangeResult r = changePaymentKey(m_session.DM()->database(), from, to);
    if (!r.ok) {
        Prompter* p = m_session.prompter();
        if (p && !(closing && change == m_refusedKeyChange))
            p->error(r.message);
        // Remembered as old and new number and sequence together, so trying a different number
        // afterwards is reported again, even during a close.
        m_refusedKeyChange = change;
        return false;
    }
    m_refusedKeyChange.clear();
    m_busy = true;
    // The edit buffer still belongs to the old key, which is gone from the database by now. It has
    // to be dropped before the refresh brings in the row under its new key.
    m_p->cancel();
    m_p->refresh();
    // The date comes from the stored key: a newly typed date is still waiting in the pending list
    // and the database row does not have it yet.
    m_p->locate({kNotaFiscal, kSeq, kData}, {to.notaFiscal, to.seq, from.data});
    m_p->edit();
    // Writing just the values that differ leaves the other columns unmodified, so the later post
    // carries the user's real changes.
    for (const auto& [name, value] : pending)
        if (!sameValue(m_p->value(name), value))
            m_p->setValue(name, value);
    m_busy = false;
    return true;
}

bool PaymentEntryWindow::store()
{
    // Nothing being edited counts as success, so callers can go on.
    if (!m_p->isOpen() || !m_p->isEditing())
        return true;
    // The key must move before the post. A post with the new number would leave the taxes under
    // the old one.
    if (!storeKeyChange())
        return false;
    // A refusal is shown by the data module (its duplicate-key answer or the translated error).
    return m_p->post();
}

void PaymentEntryWindow::totals()
{
    if (m_hooks.totalizaPagamentos)
        m_hooks.totalizaPagamentos();
}

void PaymentEntryWindow::applyPaidLock()
{
    const bool paid = isPaid();
    for (const QString& f : kLockedWhenPaid)
        if (auto* e = qobject_cast<TXDBNumEdit*>(m_fields.value(f))) {
            // The rule is asked field by field, so being in the list does not by itself lock an
            // amount.
            const bool locked = !amountEditable(f, paid);
            e->setDataReadOnly(locked);
            e->setToolTip(locked ? kLockedWhy : QString());
        }
    // Said where the greyed value is, not only when the pointer rests on it.
    m_lockedWhy->setVisible(paid);
}

// ---- loading a payment ---------------------------------------------------------------------------

void PaymentEntryWindow::CarregaPagamento()
{
    const PaymentKey c = contractOf(m_session);
    // The query is closed before its values are set and then opened again, since an open query
    // would keep showing the charges of the previous invoice.
    m_charges->close();
    m_charges->setParam(QStringLiteral("ANO"), c.ano);
    m_charges->setParam(QStringLiteral("CONTRATO"), c.contrato);
    m_charges->setParam(QStringLiteral("ENTIDADE"), c.entidade);
    m_charges->setParam(QStringLiteral("NOTAFISCAL"), hasRows() ? m_p->asString(kNotaFiscal) : QString());
    m_charges->open(Dataset::ErrorPolicy::Quiet);
    showNoteTotals();
    // Disabled first, so that a search that fails or finds nothing leaves the button off.
    m_sameButton->setEnabled(false);
    if (hasRows()
        && BuscaMesmaNota(*m_same, m_p->asString(kNotaFiscal), c.entidade, restrictsUnits(m_session.state),
                          m_session.state.UsuarioNome))
        m_sameButton->setEnabled(!m_same->isEmpty());
    showOrderBox();
    // This step can write VALOR, so loading a payment may leave its row modified.
    showProgrammed();
    applyPaidLock();
}

void PaymentEntryWindow::showNoteTotals()
{
    const PaymentKey c = contractOf(m_session);
    // Read even while the panel is hidden, because the balance to pay on the entry page comes from
    // the same result.
    const CommitmentNotesResult notes =
        readCommitmentNotes(m_session.DM()->database(), ContractKey::make(c.ano, c.contrato, c.entidade));
    const QString simbolo = m_session.DM()->tblRegistros->asString(QStringLiteral("SIMBOLO"));
    m_credit->setText(QStringLiteral("Criadas e reforço....... ") + simbolo + QLatin1Char(' ') + Formats::amount(notes.balance.credit));
    m_debit->setText(QStringLiteral("Pagas e anuladas...... ") + simbolo + QLatin1Char(' ') + Formats::amount(notes.balance.debit));
    m_balance->setText(QStringLiteral("Saldo....................... ") + simbolo + QLatin1Char(' ')
                       + Formats::amount(notes.balance.saldo()));
    m_saldoPagar->setText(Formats::amount(notes.balance.saldo()));
    // The movements are put in the table only when they can be seen, so the panel has to be shown
    // before this method is called for it.
    if (m_notesPanel->isVisible())
        fillTblNotas(*m_notas, notes.movements);
}

void PaymentEntryWindow::showOrderBox()
{
    // Cleared first, so that a payment without a known order does not keep the figures of the one
    // shown before.
    m_orderData->clear();
    m_orderValor->clear();
    m_orderDisponivel->clear();
    if (!hasRows())
        return;
    if (const auto box = readOrderBox(m_session.DM()->database(), m_p->asString(kNumOrdem))) {
        m_orderData->setText(Formats::date(box->data));
        m_orderValor->setText(amountText(box->valor));
        m_orderDisponivel->setText(Formats::amount(box->disponivel));
    }
}

void PaymentEntryWindow::showProgrammed()
{
    // Both stay hidden unless a programme entry is found for this contract, date and order number.
    m_programmedCaption->hide();
    m_programmedValue->hide();
    if (!hasRows())
        return;
    const auto programmed = findProgrammed(m_session.DM()->database(), contractOf(m_session), m_p->asDate(kPrograma),
                                           m_p->asString(kNumOrdem));
    if (!programmed)
        return;
    // The rule looks at the present VALOR and decides whether the programmed amount may take its
    // place; otherwise that amount is merely shown beside it. A programme entry without an amount
    // leaves VALOR null.
    if (takesProgrammedValue(m_p->value(kValor))) {
        editRow();
        m_p->setValue(kValor, programmed->valor ? QVariant::fromValue(*programmed->valor) : QVariant());
    }
    m_programmedValue->setText(amountText(programmed->valor));
    m_programmedCaption->show();
    m_programmedValue->show();
}

// ---- commands ---------------------------------------------------------------------------------------

void PaymentEntryWindow::Novo()
{
    // When the current payment is refused, the user stays on it and no new row is begun.
    if (!store())
        return;
    m_busy = true;
    const bool begun = m_p->append();
    m_busy = false;
    if (!begun)
        return;
    // The defaults come before CarregaPagamento, which reads the invoice and order number from the
    // row.
    setNewPaymentDefaults(*m_p, contractOf(m_session), Clock::today());
    // The session's chosen order is reset too, so that the order of the previous payment is not
    // carried into the new one.
    m_session.state.OrdemEscolhida = QLatin1String(kSemOrdem);
    m_pages->setCurrentIndex(0);
    CarregaPagamento();
    if (QWidget* nota = m_fields.value(kNotaFiscal))
        nota->setFocus();
}

bool PaymentEntryWindow::Atualiza()
{
    // A refusal is shown and the rest goes on, as the button always did; callers that need the
    // row stored check the answer.
    const bool stored = store();
    // The totals are renewed after the save so that they include it, and the row then goes back
    // into edit because a post ends it.
    totals();
    editRow();
    return stored;
}

void PaymentEntryWindow::Anterior()
{
    // Passed as a member pointer so that both directions share the save, the move and the reload
    // in step().
    step(&Dataset::prior);
}

void PaymentEntryWindow::Proximo()
{
    step(&Dataset::next);
}

// The navigator moves only from a stored row, then shows the one it reached.
void PaymentEntryWindow::step(void (Dataset::*move)())
{
    if (!store())
        return;
    m_busy = true;
    (m_p->*move)();
    m_busy = false;
    // The row just reached has no changes to save, so here this renews the totals and puts the new
    // row into edit.
    Atualiza();
    CarregaPagamento();
}

void PaymentEntryWindow::Localizar()
{
    // Saving has to succeed first, because the cancel further down would throw away unsaved
    // changes.
    if (!Atualiza())
        return;
    Prompter* p = m_session.prompter();
    QString nota;
    if (!p || !p->inputText(QStringLiteral("Localizar nota fiscal"), QStringLiteral("Nº Nota Fiscal"), nota))
        return;
    // Atualiza left the row in edit without changes; that edit is ended before the cursor walks
    // through the rows.
    m_p->cancel();
    m_busy = true;
    // Exact: blanks and letter case count.
    bool found = false;
    // Stops at the first match in dataset order, so of several sequences of one invoice the
    // earliest listed is shown. The cursor already stands on the match when the loop ends.
    for (int row = 0; row < m_p->recordCount() && !found; ++row) {
        m_p->moveTo(row);
        found = m_p->asString(kNotaFiscal) == nota;
    }
    m_busy = false;
    if (!found) {
        // A failed search ends on the last payment, not on the one shown before.
        m_p->last();
        inform(QStringLiteral("Nota Fiscal não encontrada!"));
    }
    editRow();
    CarregaPagamento();
}

void PaymentEntryWindow::Exclui()
{
    SharedState& s = m_session.state;
    if (!hasRows())
        return;
    s.OrdemEscolhida = m_p->asString(kNumOrdem);
    // The stored key is used throughout, so a number typed but not saved cannot direct the
    // deletion to another payment.
    const PaymentKey stored = PaymentKey::storedOf(*m_p);
    s.AnoAtual = stored.ano;
    s.ContratoAtual = stored.contrato;
    s.EntidadeAtual = stored.entidade;
    Prompter* p = m_session.prompter();
    if (!p || !p->confirm(QStringLiteral("Realmente deseja excluir este pagamento ?"), QStringLiteral("Confirmação")))
        return;
    // A payment never saved has no database row; dropping the insert is all that is needed.
    if (m_p->state() == Dataset::State::Insert) {
        m_p->cancel();
    } else {
        // On failure the method returns before the dataset is touched, so the row and its pending
        // changes stay as they were.
        const KeyChangeResult r = deletePayment(m_session.DM()->database(), stored, m_p->asDate(kPrograma),
                                                m_p->asString(kNumOrdem));
        if (!r.ok) {
            p->error(r.message);
            return;
        }
        m_busy = true;
        // The position is taken before the refresh, which loses it. With five rows and position 4
        // deleted, four remain and the cursor goes to 3; with position 2 deleted it stays at 2,
        // now the payment that followed.
        const int at = m_p->recNo();
        m_p->cancel();
        m_p->refresh();
        if (m_p->recordCount() > 0)
            m_p->moveTo(qMin(at, m_p->recordCount() - 1));
        m_busy = false;
    }
    totals();
    editRow();
    CarregaPagamento();
}

void PaymentEntryWindow::Fecha()
{
    close();
}

void PaymentEntryWindow::ValorContratual()
{
    if (!hasRows())
        return;
    // The locked edit stops typing, but this button writes to the row itself and must ask the rule
    // on its own.
    if (const QString refusal = paidRefusal(PaidAction::Value, isPaid()); !refusal.isEmpty()) {
        inform(refusal);
        return;
    }
    editRow();
    // Editing may not have begun, so the value is written only when the row can take it.
    if (m_p->isEditing())
        m_p->setValue(kValor, m_session.state.ValorContratualAtual);
}

void PaymentEntryWindow::SomaTributos()
{
    if (!hasRows())
        return;
    SharedState& s = m_session.state;
    // The current key is used, so taxes are looked up under the number and sequence now in the
    // fields, saved or not.
    const PaymentKey key = PaymentKey::currentOf(*m_p);
    s.AnoAtual = key.ano;
    s.ContratoAtual = key.contrato;
    s.EntidadeAtual = key.entidade;
    s.NotaFiscalPagamento = key.notaFiscal;
    s.SeqPagamento = key.seq;
    s.ValorPagamento = m_p->asFloat(kValor);
    // The qualified name is needed: inside the class, the plain name would mean this method. No
    // result leaves both deduction fields as they are.
    const std::optional<Money> sum = PaymentRules::SomaTributos(m_session.DM()->database(), key);
    if (!sum)
        return;
    editRow();
    if (!m_p->isEditing())
        return;
    m_p->setValue(QStringLiteral("DEDUZ2A"), QStringLiteral("Tributos"));
    // Description and amount are set together, the amount rounded to whole cents.
    m_p->setValue(QStringLiteral("DEDUZ2V"), QVariant::fromValue(sum->roundedToCents()));
}

void PaymentEntryWindow::Tributos()
{
    if (!hasRows())
        return;
    if (const QString refusal = paidRefusal(PaidAction::Taxes, isPaid()); !refusal.isEmpty()) {
        inform(refusal);
        return;
    }
    SharedState& s = m_session.state;
    // The tax window receives no key as an argument, just its name and parent; the payment in hand
    // is passed to it through the session state.
    const PaymentKey key = PaymentKey::currentOf(*m_p);
    s.AnoAtual = key.ano;
    s.ContratoAtual = key.contrato;
    s.EntidadeAtual = key.entidade;
    s.NotaFiscalPagamento = key.notaFiscal;
    s.SeqPagamento = key.seq;
    s.ValorPagamento = m_p->asFloat(kValor);
    if (m_hooks.openWindow)
        m_hooks.openWindow(QStringLiteral("TForm40"), this);
    // Summed after the hook returns, so taxes changed in that window reach the payment. Without a
    // hook the sum is still brought up to date.
    SomaTributos();
}

void PaymentEntryWindow::TransfereMultas()
{
    if (!hasRows())
        return;
    // The due date and the payment date together decide whether fines may be moved onto this
    // payment.
    if (const QString refusal = finesRefusal(m_p->asDate(kPrazo), m_p->asDate(kPagto)); !refusal.isEmpty()) {
        inform(refusal);
        return;
    }
    // The payment is stored first, so that the fines never close on a payment that is not there.
    if (!store())
        return;
    // After the save the stored key is the one the database knows, including a number changed a
    // moment ago.
    const PaymentKey key = PaymentKey::storedOf(*m_p);
    const FinesTransfer t = transferFines(m_session.DM()->database(), key, m_p->asDate(kPrazo));
    if (!t.result.ok) {
        if (Prompter* p = m_session.prompter())
            p->error(t.result.message);
        // The save ended the edit, so the row is opened again for typing even though the transfer
        // failed.
        editRow();
        return;
    }
    m_busy = true;
    // The transfer wrote to the database, not to the dataset. The row must be read again and found
    // by its key before editing resumes, or the form would go on showing the old fines.
    m_p->refresh();
    m_p->locate({kNotaFiscal, kSeq, kData}, {key.notaFiscal, key.seq, key.data});
    m_busy = false;
    editRow();
    inform(QStringLiteral("As multas em aberto serão transferidas\npara este pagamento. Caso não\n"
                          "sejam pagas remova a data de pagto\nna tela de cadastramento de multas."));
    totals();
}

void PaymentEntryWindow::Multas()
{
    SharedState& s = m_session.state;
    // Users of type C are turned away before any shared state or dataset is touched.
    if (s.UsuarioTipo == QLatin1String("C")) {
        inform(QStringLiteral("Sem permissão para acessar este módulo"));
        return;
    }
    Dataset* c = m_session.DM()->tblRegistros;
    const PaymentKey key = contractOf(m_session);
    s.ValorContratualAtual = c->asFloat(QStringLiteral("TOTALCT"));
    s.AnoAtual = key.ano;
    s.ContratoAtual = key.contrato;
    s.EntidadeAtual = key.entidade;
    Dataset* fines = m_session.DM()->TblMultas;
    // The fines dataset is closed, pointed at this contract and opened again before the window
    // that works on it is called. No payment needs to exist for this.
    fines->close();
    fines->setParam(QStringLiteral("ANO"), key.ano);
    fines->setParam(QStringLiteral("CONTRATO"), key.contrato);
    fines->setParam(QStringLiteral("ENTIDADE"), key.entidade);
    fines->open();
    if (m_hooks.openWindow)
        m_hooks.openWindow(QStringLiteral("TForm31"), this);
}

void PaymentEntryWindow::carryPagto()
{
    if (!hasRows())
        return;
    // Copies the payment date to the programme entry with this contract, date and order number. It
    // is written at once, before the payment itself is saved, and an emptied PAGTO is passed on in
    // the same way.
    const KeyChangeResult r = setProgrammePagto(m_session.DM()->database(), contractOf(m_session), m_p->asDate(kPrograma),
                                                m_p->asString(kNumOrdem), m_p->asDate(kPagto));
    if (!r.ok) {
        if (Prompter* p = m_session.prompter())
            p->error(r.message);
    }
    // Runs even after an error, since the lock follows the payment's own date and not the
    // programme.
    applyPaidLock();
}

void PaymentEntryWindow::ApagaPagto()
{
    if (!hasRows())
        return;
    m_session.state.OrdemEscolhida = m_p->asString(kNumOrdem);
    editRow();
    if (m_p->isEditing())
        m_p->clearValue(kPagto);
    // Clearing PAGTO in code does not pass through fieldLeft, so the programme has to be told
    // here.
    carryPagto();
}

void PaymentEntryWindow::ApagaOrdem()
{
    if (!hasRows())
        return;
    editRow();
    if (!m_p->isEditing())
        return;
    // Programme date and order number together point to the programme entry, so both are reset;
    // the number becomes the mark for no order. The reload then empties the order box, and the
    // change is saved with the row.
    m_p->clearValue(kPrograma);
    m_p->setValue(kNumOrdem, QLatin1String(kSemOrdem));
    CarregaPagamento();
}

void PaymentEntryWindow::VerOrdem()
{
    if (!hasRows() || m_p->asString(kNumOrdem).isEmpty())
        return;
    m_session.state.OrdemEscolhida = m_p->asString(kNumOrdem);
    if (m_hooks.openWindow)
        m_hooks.openWindow(QStringLiteral("TForm69"), this);
}

void PaymentEntryWindow::MesmaNota()
{
    // Shows the rows the last CarregaPagamento found; its button is enabled only when there are
    // some.
    showPanel(m_samePanel);
}

void PaymentEntryWindow::NotasEmpenho()
{
    // Shown first on purpose: showNoteTotals fills the grid only while the panel is visible.
    showPanel(m_notesPanel);
    showNoteTotals();
}

void PaymentEntryWindow::RegistraEmpenho()
{
    // Stricter than hasRows(): a first payment still being inserted does not count as registered.
    if (!m_p->isOpen() || m_p->isEmpty()) {
        inform(QStringLiteral("Registre primeiro a nota fiscal!"));
        return;
    }
    if (!store())
        return;
    // Charges are tied to paid invoices. The save above ended the edit, so it is resumed before
    // the message.
    if (m_p->isNull(kPagto)) {
        editRow();
        inform(QStringLiteral("A nota fiscal deve estar com status de paga para a identificação do empenhol!"));
        return;
    }
    if (m_hooks.openWindow)
        m_hooks.openWindow(QStringLiteral("TForm122"), this);
    editRow();
    // The window just closed may have added charges, and they appear once the query is run again.
    CarregaPagamento();
}

void PaymentEntryWindow::Imprime(const QString& printOut)
{
    // A print-out works from stored data, so a refused save stops it.
    if (!Atualiza())
        return;
    if (m_hooks.print)
        m_hooks.print(printOut, this);
    else
        inform(kNotYet);
    editRow();
}

// ---- fields entered and left -------------------------------------------------------------------

void PaymentEntryWindow::fieldEntered(const QString& f)
{
    if (f == kNotaFiscal) {
        editRow();
        if (!m_p->isEditing() && m_p->isOpen())
            m_p->edit();   // a contract without payments starts its first one here
        // Fills the gaps of both an old row and one begun just now; values already present are
        // kept.
        if (m_p->isEditing())
            fillEmptyDefaults(*m_p, contractOf(m_session), Clock::today());
    } else if (f == kEntrega && hasRows() && m_p->isNull(kEntrega) && !m_p->isNull(kData)) {
        // Proposes the issue date as delivery date: with DATA 10 March and no delivery date,
        // entering the field puts 10 March there. A date already given is never replaced.
        editRow();
        m_p->setValue(kEntrega, m_p->value(kData));
    } else if (f == kPrazo && hasRows() && m_p->isNull(kPrazo) && !m_p->isNull(kAgendado)) {
        // In the same way the due date starts from the scheduled date, if there is one.
        editRow();
        m_p->setValue(kPrazo, m_p->value(kAgendado));
    }
}

void PaymentEntryWindow::fieldLeft(const QString& f)
{
    // This call arrives through a timer, so the window may have finished in the meantime; writing
    // to the row then would reopen an edit that is already settled.
    if (!hasRows() || m_finished)
        return;
    auto setIfEmpty = [this](const QString& field, const QVariant& value) {
        // Blank text counts as empty too, and a value that is present stays untouched without
        // putting the row into edit.
        if (m_p->isNull(field) || m_p->asString(field).isEmpty()) {
            editRow();
            m_p->setValue(field, value);
        }
    };
    if (f == kNotaFiscal)
        setIfEmpty(kNotaFiscal, QStringLiteral("-"));
    else if (f == kSeq)
        setIfEmpty(kSeq, 0);
    else if (f == kData)
        setIfEmpty(kData, Clock::today());
    else if (f == kNumOrdem)
        setIfEmpty(kNumOrdem, QLatin1String(kSemOrdem));
    else if (f == kPrograma)
        CarregaPagamento();
    else if (f == kPagto)
        carryPagto();
    else if (f == kValor)
        SomaTributos();
}

bool PaymentEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Fields get this filter while the pages are being built, before the panel exists, hence the
    // tests for null. The panel, its children and their children all count as the panel.
    if (watched == m_samePanel || (m_samePanel && m_samePanel->isAncestorOf(qobject_cast<QWidget*>(watched)))
        || (m_samePanel && watched->parent() && m_samePanel->isAncestorOf(qobject_cast<QWidget*>(watched->parent())))) {
        // The event still goes on to its target after the panel is hidden.
        if (event->type() == QEvent::MouseButtonRelease)
            m_samePanel->hide();
        return QDialog::eventFilter(watched, event);
    }
    const auto found = m_watched.constFind(watched);
    if (found == m_watched.cend())
        return QDialog::eventFilter(watched, event);
    const QString f = *found;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Runs before the edit handles the key, so the selection is in place when the character
        // arrives.
        if (f == kNotaFiscal)
            typeOverDefault(qobject_cast<QLineEdit*>(watched), *key);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        // While a lookup's list is open, Enter belongs to the list and picks the entry.
        if (auto* lookup = qobject_cast<XDBLookUp*>(watched); lookup && lookup->ListVisible())
            break;
        focusNextChild();
        // The key is consumed, so neither the control nor the dialog acts on the same Enter.
        return true;
    }
    case QEvent::FocusIn:
        // Defaults are filled in first; the selection that follows is deferred and therefore
        // covers them.
        fieldEntered(f);
        if (f == kNotaFiscal)
            selectWhenEntered(qobject_cast<QLineEdit*>(watched), static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        // After the control has written its text into the row.
        QTimer::singleShot(0, this, [this, f] { fieldLeft(f); });
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- opening and closing ---------------------------------------------------------------------------

void PaymentEntryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for example after being hidden. The rest belongs to
    // the first time and would otherwise throw the user back to the last payment.
    if (m_opened)
        return;
    m_opened = true;
    m_session.state.ConsideraBrutoAtual = m_session.DM()->tblRegistros->asString(QStringLiteral("CONSIDERABRUTO"));
    if (Dataset* accounts = m_session.DM2()->dataset(QStringLiteral("TblPlanoContas")); accounts && !accounts->isOpen())
        accounts->open(Dataset::ErrorPolicy::Quiet);
    m_notas->close();
    m_notas->open();
    m_busy = true;
    // The visit starts on the last payment, put into edit so that typing can begin at once.
    m_p->last();
    m_busy = false;
    editRow();
    m_pages->setCurrentIndex(0);
    CarregaPagamento();
}

void PaymentEntryWindow::finish()
{
    if (m_finished)
        return;
    // Set before any work, because the steps below can show messages and trigger events that lead
    // back here.
    m_finished = true;
    m_charges->close();
    m_same->close();
    m_notas->close();
    if (!m_p->isOpen())
        return;
    // A payment this visit left as it was read has nothing to save: ending its edit writes the same
    // nothing a post would, without recalculating the row. The edits first hand over what they hold.
    if (m_p->state() == Dataset::State::Edit && FieldDataLink::UpdateRecord(m_p) && !m_p->isModified())
        m_p->cancel();
    // A row the database refuses is not kept half-done: it is dropped, its refusal told once
    // (a repeated key in the data module's words only).
    if (m_p->isEditing() && storeKeyChange(true))
        PendingRow::postOnClose(*m_p, m_session.prompter());
    // Whatever is still in edit here was refused, either at the key change or at the post.
    if (m_p->isEditing())
        m_p->cancel();
    // Runs once the row is saved or dropped, so the programme is updated from what the database
    // really holds.
    const KeyChangeResult r = AtualizaProgramacao(m_session.DM()->database(), contractOf(m_session));
    if (!r.ok) {
        if (Prompter* p = m_session.prompter())
            p->error(r.message);
    }
}

void PaymentEntryWindow::closeEvent(QCloseEvent* event)
{
    // The dialog's own close handling calls reject(), which calls finish() again; the flag turns
    // that second call into nothing.
    finish();
    QDialog::closeEvent(event);
}

void PaymentEntryWindow::reject()
{
    // Escape arrives here without a close event, so the row has to be settled on this path as
    // well.
    finish();
    QDialog::reject();
}
