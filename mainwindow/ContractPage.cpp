#include "ContractPage.h"
#include "readonly/ReadOnlyLook.h"
#include "AdjustmentsWindow.h"
#include "AmendmentsWindow.h"
#include "ApostilleWindows.h"
#include "ContractPhasesWindow.h"
#include "EvaluationFineWindows.h"
#include "EventsWindow.h"
#include "PaymentEntryWindow.h"
#include "ProgrammingWindow.h"
#include "ResourcesWindow.h"
#include "ShipmentsWindow.h"
#include "contractdocs/ContractDocuments.h"
#include "contractdocs/GuaranteesAndBanks.h"
#include "pairlists/AssignmentWindows.h"

#include "CompositionReport.h"
#include "ContractEditing.h"
#include "binders/FieldBinding.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "Prompter.h"
#include "data/ContractFields.h"
#include "data/DM.h"
#include "db/DatasetModel.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "display/CompositionRules.h"
#include "numedit/DBNumEdit.h"
#include "numedit/CalculatorDialog.h"
#include "numedit/NumEdit.h"
#include "richedit/RichTextEdit.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"
#include "startup/Utilities.h"
#include "statement/ContractStatement.h"
#include "trafficlight/StopLightSensor.h"
#include "ui_ContractShowPage.h"

#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString rgbSheet(const Rgb& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b);
}

void paint(QWidget* w, const Rgb& c)
{
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(rgbSheet(c)));
}

// A read-only value box of the summary page.
QLabel* valueBox(Dataset* d, const QString& field, const QString& name = {})
{
    auto* l = new QLabel;
    l->setObjectName(name.isEmpty() ? QStringLiteral("lbl") + field : name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(22);
    // A long value is cut rather than widening the page past the screen.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    l->setMinimumWidth(60);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 1px 4px; }"));
    FieldBinding::label(l, d, field);
    return l;
}

QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TXDBNumEdit* numEdit(Dataset* d, const QString& field, const QString& name)
{
    auto* e = new TXDBNumEdit;
    e->setObjectName(name);
    e->setDataSource(d);
    e->setDataField(field);
    e->setDataReadOnly(true);
    e->setMinimumWidth(110);
    return e;
}

TXDBDateEdit* dateEdit(Dataset* d, const QString& field, const QString& name)
{
    auto* e = new TXDBDateEdit;
    e->setObjectName(name);
    e->setDataSource(d);
    e->setDataField(field);
    e->setDataReadOnly(true);
    e->setMinimumWidth(100);
    return e;
}

QLineEdit* lineEdit(Dataset* d, const QString& field, const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // Locked: the page's contract is edited only once it is unlocked.
    (new LineEditBinder(e, d, field))->setReadOnly(true);
    return e;
}

// A read-only grid; with `columns`, those fields under those titles, else every field but the
// contract key under the dataset's labels.
QTableView* grid(Dataset* d, const QString& name, const QList<GridColumn>& columns = {})
{
    auto* v = new QTableView;
    v->setObjectName(name);
    v->setModel(d->model());
    v->setItemDelegate(new DatasetItemDelegate(v));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    if (!columns.isEmpty()) {
        DatasetGridBinding::bind(v, d, columns);
        return v;
    }
    // The contract key is the same on every row of a contract's records.
    const int n = d->model()->columnCount();
    for (int c = 0; c < n; ++c) {
        const QString h = d->fields().value(c).name.toUpper();
        if (h == QLatin1String("ANO") || h == QLatin1String("CONTRATO") || h == QLatin1String("ENTIDADE"))
            v->hideColumn(c);
    }
    QObject::connect(d, &Dataset::rowsReset, v, [v, d] {
        for (int c = 0; c < d->model()->columnCount(); ++c) {
            const QString h = d->fields().value(c).name.toUpper();
            v->setColumnHidden(c, h == QLatin1String("ANO") || h == QLatin1String("CONTRATO") || h == QLatin1String("ENTIDADE"));
        }
    });
    return v;
}

QWidget* scrolled(QWidget* page, QWidget* content)
{
    auto* area = new QScrollArea(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area);
    return content;
}

// A pop-up panel of the page: in front of it, at its place, hidden until its command.
QFrame* panel(QWidget* page, const QString& name, const QString& title, const QRect& geometry)
{
    auto* f = new QFrame(page);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setLineWidth(2);
    f->setAutoFillBackground(true);
    f->setGeometry(geometry);
    auto* l = new QVBoxLayout(f);
    auto* t = new QLabel(title, f);
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("QLabel { background: rgb(0, 64, 128); color: white; font-weight: bold; padding: 3px; }"));
    l->addWidget(t);
    f->hide();
    return f;
}

// Runs a handler when a control receives the focus (the page's "enter" events).
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* control, std::function<void()> handler)
        : QObject(control)
        , m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

void onEnter(QWidget* control, std::function<void()> handler)
{
    new EnterFilter(control, std::move(handler));
}

// The small button beside a field that shows a panel of the page.
template <typename Handler>
QToolButton* describeButton(const QString& name, const QString& hint, ContractPages* pages, Handler handler,
                            const QString& text = QStringLiteral("D"))
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    QObject::connect(b, &QToolButton::clicked, pages, handler);
    return b;
}

} // namespace

ContractPages::ContractPages(QStackedWidget* notebook, Session& session, ContractDisplay& display, QObject* parent)
    : QObject(parent)
    , m_notebook(notebook)
    , m_session(session)
    , m_display(display)
{
    buildShowPage(notebook->widget(0));
    buildEditPage(notebook->widget(1));
    buildListPage(notebook->widget(2));
    installCompletion();
    connect(&display, &ContractDisplay::statusChanged, this, &ContractPages::applyStatus);
    connect(&display, &ContractDisplay::notesChanged, this, &ContractPages::applyNotes);
    m_editing = new ContractEditing(notebook, session, display, this);
    m_editing->attach();
    // Each pop-up panel closes as its own button closes it.
    m_panelClosers = {{m_compositionPanel, [this] { sButton3Click(); }}, {m_remindersPanel, [this] { SpeedButton3Click(); }},
                      {m_statementPanel, [this] { sButton6Click(); }},   {m_balancePanel, [this] { SpeedButton2Click(); }},
                      {m_panel1, [this] { SpeedButton22Click(); }},       {m_panel2, [this] { SpeedButton13Click(); }},
                      {m_panel4, [this] { Button1Click(); }}};
    notebook->installEventFilter(this);
}

void ContractPages::openPanel(QFrame* panel)
{
    // One panel at a time: the one in front closes as its own button would close it.
    for (const auto& [other, close] : std::as_const(m_panelClosers))
        if (other != panel && other->isVisible())
            close();
    panel->show();
    panel->raise();
}

bool ContractPages::closeOpenPanel()
{
    for (const auto& [panel, close] : std::as_const(m_panelClosers))
        if (panel->isVisible()) {
            close();
            return true;
        }
    return false;
}

bool ContractPages::eventFilter(QObject* watched, QEvent* event)
{
    // Esc closes the panel in front, wherever on the page the focus is.
    if (watched == m_notebook && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && closeOpenPanel())
        return true;
    return QObject::eventFilter(watched, event);
}

Dataset* ContractPages::contract() const
{
    return m_session.DM()->tblRegistros;
}

QPushButton* ContractPages::commandButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    connectCommand(b);
    return b;
}

// The summary's layout is the form ContractShowPage.ui; here its boxes are bound and its buttons wired.
QWidget* ContractPages::buildShowPage(QWidget* page)
{
    TDM* dm = m_session.DM();
    Dataset* r = dm->tblRegistros;
    auto* content = scrolled(page, new QWidget);
    Ui::ContractShowPage ui;
    ui.setupUi(content);
    connectViewButtons({ui.SpeedButton15, ui.SpeedButton12, ui.SpeedButton16}, 0);
    m_activeCounters << ui.Label97;
    m_closedCounters << ui.Label98;
    m_light = ui.StopLightSensor1;
    connect(ui.sBitBtn37, &QPushButton::clicked, this, [this] {
        if (runCommand)
            runCommand(QStringLiteral("sBitBtn37Click"));
        else if (onEditar)
            onEditar();
    });
    connect(ui.sBitBtn4, &QPushButton::clicked, this, &ContractPages::sBitBtn4Click);
    for (QAbstractButton* b : {ui.sBitBtn29, ui.sBitBtn33, ui.sBitBtn51, ui.sBitBtn36})
        connectCommand(b);
    connect(ui.sBitBtn21, &QPushButton::clicked, this, [this] {
        if (onEncerrar)
            onEncerrar();
    });

    // Each value box is named after its field: "lbl" and the field.
    bindValueBoxes(content, r,
                   {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("FASE"), QStringLiteral("ENTIDADE"),
                    QStringLiteral("TIPOE"), QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("LOCAL"), QStringLiteral("DTINICIO"),
                    QStringLiteral("DTFINAL"), QStringLiteral("DATACELEBRA"), QStringLiteral("TEMPO"), QStringLiteral("RESTA"),
                    QStringLiteral("MOEDA"), QStringLiteral("VLCONTINICIAL"), QStringLiteral("TOTALCT"), QStringLiteral("TIPO"),
                    QStringLiteral("VLINICIAL"), QStringLiteral("MULTARESC"), QStringLiteral("NATUREZADESP"),
                    QStringLiteral("VALORU"), QStringLiteral("VALORI"), QStringLiteral("FORMAREM"), QStringLiteral("PROCESSO2"),
                    QStringLiteral("MODALIDADELICITA"), QStringLiteral("NUMEROLICITA"), QStringLiteral("EDITAL"),
                    QStringLiteral("PUB_NUMERO"), QStringLiteral("PUB_DATA"), QStringLiteral("LEI"), QStringLiteral("DIABASEPAGTO")});
    // The payment totals of the contract, by share.
    QStringList totals{QStringLiteral("Programados"), QStringLiteral("Empenhados"), QStringLiteral("Contratual"),
                       QStringLiteral("Utilizado"), QStringLiteral("Disponivel")};
    for (const QString& share : {QStringLiteral("Agendados"), QStringLiteral("Pagos"), QStringLiteral("Registrados")})
        for (const QChar part : {u'U', u'E', u'T'})
            totals << share + part;
    bindValueBoxes(content, dm->TblDisponiveis, totals);
    ui.lblDisponivel->setStyleSheet(
        QStringLiteral("QLabel { background: %1; padding: 1px 4px; font-weight: bold; }").arg(rgbSheet(kTotalHighlight)));
    m_combo3 = ui.ComboBox3;
    m_combo2 = ui.ComboBox2;

    // Object, remarks, additional data and tenders.
    (new MemoBinder(ui.DBRichEdit1, r, QStringLiteral("OBJETO")))->setReadOnly(true);
    (new MemoBinder(ui.DBRichEdit2, r, QStringLiteral("OBSERVACAO")))->setReadOnly(true);
    m_pageControl2 = ui.PageControl2;
    m_tabObjeto = ui.TabSheet7;
    m_tabAdicionais = ui.TabSheet15;
    m_tabLicitacoes = ui.TabSheet18;
    buildTendersTab(m_tabLicitacoes);
    return content;
}

void ContractPages::bindValueBoxes(QWidget* form, Dataset* d, const QStringList& fields)
{
    for (const QString& field : fields) {
        auto* box = form->findChild<QLabel*>(QStringLiteral("lbl") + field);
        Q_ASSERT_X(box, "bindValueBoxes", qPrintable(field));
        FieldBinding::label(box, d, field);
    }
}

void ContractPages::connectCommand(QAbstractButton* button)
{
    const QString handler = button->objectName() + QStringLiteral("Click");
    connect(button, &QAbstractButton::clicked, this, [this, handler] { command(handler); });
}

QWidget* ContractPages::buildEditPage(QWidget* page)
{
    TDM* dm = m_session.DM();
    Dataset* r = dm->tblRegistros;
    auto* content = scrolled(page, new QWidget);
    auto* root = new QVBoxLayout(content);
    root->addLayout(pageHeader(1));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Ano")));
    QLineEdit* ano = lineEdit(r, QStringLiteral("ANO"), QStringLiteral("DBEdit2"));
    // The year and the number are read whole, whatever else the row must give up.
    const int digit = ano->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    ano->setMinimumWidth(digit * 4 + 16);
    ano->setMaximumWidth(60);
    top->addWidget(ano);
    top->addWidget(new QLabel(QStringLiteral("Número")));
    QLineEdit* numero = lineEdit(r, QStringLiteral("CONTRATO"), QStringLiteral("DBEdit1"));
    numero->setMinimumWidth(digit * 10 + 16);
    numero->setMaximumWidth(170);
    top->addWidget(numero);
    top->addWidget(new QLabel(QStringLiteral("Entidade - ")));
    QWidget* entidade = withLookup(lineEdit(r, QStringLiteral("ENTIDADE"), QStringLiteral("DBEdit10")), QStringLiteral("SpeedButton6"),
                                   QStringLiteral("Consulta entidades contratuais"), QStringLiteral("I"));
    // An entity's name is long: it keeps room to be read.
    entidade->setMinimumWidth(180);
    top->addWidget(entidade, 2);
    top->addWidget(describeButton(QStringLiteral("SpeedButton33"), QStringLiteral("Dados da entidade"), this,
                                  &ContractPages::SpeedButton33Click, QStringLiteral("E")));
    top->addWidget(new QLabel(QStringLiteral("Unidade de Negócio -")));
    QLineEdit* unidade = lineEdit(r, QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("DBEdit11"));
    unidade->setMinimumWidth(130);
    top->addWidget(withLookup(unidade, QStringLiteral("SpeedButton7"), QStringLiteral("Consulta unidades de negócio"),
                              QStringLiteral("I")), 1);
    m_phasePanel = new QLabel;
    m_phasePanel->setObjectName(QStringLiteral("sPanel17"));
    m_phasePanel->setAlignment(Qt::AlignCenter);
    m_phasePanel->setMinimumWidth(140);
    m_phasePanel->setFrameShape(QFrame::Panel);
    m_phasePanel->setFrameShadow(QFrame::Raised);
    m_phasePanel->setAutoFillBackground(true);
    paint(m_phasePanel, phaseColour(std::nullopt));
    top->addWidget(m_phasePanel);
    auto* destrava = new QPushButton(QStringLiteral("Destrava"));
    destrava->setObjectName(QStringLiteral("sBitBtn2"));
    connect(destrava, &QPushButton::clicked, this, &ContractPages::sBitBtn2Click);
    auto* trava = new QPushButton(QStringLiteral("Trava"));
    trava->setObjectName(QStringLiteral("sBitBtn3"));
    trava->hide();
    connect(trava, &QPushButton::clicked, this, &ContractPages::sBitBtn3Click);
    auto* exclui = new QPushButton(QStringLiteral("Exclui"));
    exclui->setObjectName(QStringLiteral("sBitBtn7"));
    connect(exclui, &QPushButton::clicked, this, &ContractPages::sBitBtn7Click);
    top->addWidget(destrava);
    top->addWidget(trava);
    top->addWidget(newContractButton());
    top->addWidget(exclui);
    root->addLayout(top);

    auto* counters = new QHBoxLayout;
    addCounters(counters, QStringLiteral("Label70"), QStringLiteral("Label85"));
    counters->addSpacing(20);
    counters->addWidget(new QLabel(QStringLiteral("Documentos")));
    m_combo1 = new QComboBox;
    m_combo1->setObjectName(QStringLiteral("ComboBox1"));
    m_combo1->setEditable(true);
    m_combo1->setMinimumWidth(200);
    counters->addWidget(m_combo1);
    counters->addWidget(commandButton(QStringLiteral("Ver "), QStringLiteral("sBitBtn28")));
    counters->addStretch();
    auto* composition = new QPushButton(QStringLiteral("_"));
    composition->setObjectName(QStringLiteral("sBitBtn35"));
    composition->setToolTip(QStringLiteral("Cadastramento da composição do valor contratual"));
    connect(composition, &QPushButton::clicked, this, &ContractPages::sBitBtn35Click);
    counters->addWidget(composition);
    auto* reminders = new QToolButton;
    reminders->setObjectName(QStringLiteral("SpeedButton8"));
    reminders->setText(QStringLiteral("Avisos"));
    reminders->setToolTip(QStringLiteral("Registra informações de renovação do contrato, lembrete para pagamento, etc"));
    connect(reminders, &QToolButton::clicked, this, &ContractPages::SpeedButton8Click);
    counters->addWidget(reminders);
    auto* calc = new QPushButton(QStringLiteral("Cálculos Disponíveis"));
    calc->setObjectName(QStringLiteral("sBitBtn47"));
    connect(calc, &QPushButton::clicked, this, &ContractPages::M30);
    counters->addWidget(calc);
    auto* statement = new QPushButton(QStringLiteral("Extrato"));
    statement->setObjectName(QStringLiteral("sBitBtn42"));
    connect(statement, &QPushButton::clicked, this, &ContractPages::sBitBtn42Click);
    counters->addWidget(statement);
    m_importButton = commandButton(QStringLiteral("Importação"), QStringLiteral("sBitBtn5"));
    m_apostilleButton = commandButton(QStringLiteral("Apostilamento"), QStringLiteral("sBitBtn23"));
    m_noteButton = commandButton(QStringLiteral("Nota de Empenho"), QStringLiteral("sBitBtn19"));
    counters->addWidget(m_importButton);
    counters->addWidget(m_apostilleButton);
    counters->addWidget(m_noteButton);
    root->addLayout(counters);
    root->addWidget(buildCommandPanel());

    auto* middle = new QHBoxLayout;
    auto* form = new QGroupBox(QStringLiteral("Contrato"));
    auto* g = new QGridLayout(form);
    g->setVerticalSpacing(4);
    int row = 0;
    auto pair = [&](int col, const QString& text, QWidget* w, int span = 1) {
        g->addWidget(caption(text), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    // Type and expense nature: picked from their registers or typed (an unregistered name
    // becomes the placeholder when the field is left).
    auto registerCombo = [&](const QString& field, const QString& name) {
        auto* combo = new QComboBox;
        combo->setObjectName(name);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumWidth(120);
        (new LineEditBinder(combo->lineEdit(), r, field))->setReadOnly(true);
        return combo;
    };
    pair(0, QStringLiteral("Tipo de contrato"), withLookup(registerCombo(QStringLiteral("TIPO"), QStringLiteral("RxDBLookupCombo1")),
                                                           QStringLiteral("SpeedButton1"), QStringLiteral("Consulta tipos de contrato")));
    pair(2, QStringLiteral("Local"), withLookup(lineEdit(r, QStringLiteral("LOCAL"), QStringLiteral("DBEdit3")),
                                                QStringLiteral("SpeedButton9"), QStringLiteral("Consulta localidades")));
    ++row;
    pair(0, QStringLiteral("Início"), dateEdit(r, QStringLiteral("DTINICIO"), QStringLiteral("DBDateEdit2")));
    pair(2, QStringLiteral("Término"), dateEdit(r, QStringLiteral("DTFINAL"), QStringLiteral("DBDateEdit3")));
    ++row;
    TXDBDateEdit* celebra = dateEdit(r, QStringLiteral("DATACELEBRA"), QStringLiteral("DBDateEdit1"));
    onEnter(celebra, [this] { DBDateEdit1Enter(); });
    pair(0, QStringLiteral("Dt da Celebração"), celebra);
    {
        auto* process = new QHBoxLayout;
        process->addWidget(lineEdit(r, QStringLiteral("PROCESSO2"), QStringLiteral("DBEdit7")), 1);
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("SpeedButton11"));
        clear->setText(QStringLiteral("X"));
        clear->setEnabled(false);
        connect(clear, &QToolButton::clicked, this, &ContractPages::SpeedButton11Click);
        process->addWidget(clear);
        g->addWidget(caption(QStringLiteral("Processo nº")), row, 2);
        g->addLayout(process, row, 3);
    }
    ++row;
    pair(0, QStringLiteral("Moeda"), lineEdit(r, QStringLiteral("MOEDA"), QStringLiteral("DBEdit5")));
    pair(2, QStringLiteral("Natureza da despesa"),
         withLookup(registerCombo(QStringLiteral("NATUREZADESP"), QStringLiteral("RxDBLookupCombo3")), QStringLiteral("SpeedButton5"),
                    QStringLiteral("Consulta naturezas da despesa")));
    ++row;
    pair(0, QStringLiteral("Vl original"), numEdit(r, QStringLiteral("VLCONTINICIAL"), QStringLiteral("XDBNumEdit5")));
    pair(2, QStringLiteral("Valor contratual"), numEdit(r, QStringLiteral("TOTALCT"), QStringLiteral("XDBNumEdit4")));
    ++row;
    pair(0, QStringLiteral("Vl Prev pg mensal"), numEdit(r, QStringLiteral("VLINICIAL"), QStringLiteral("XDBNumEdit1")));
    {
        auto* fine = new QHBoxLayout;
        fine->addWidget(numEdit(r, QStringLiteral("MULTARESC"), QStringLiteral("XDBNumEdit2")), 1);
        fine->addWidget(describeButton(QStringLiteral("SpeedButton20"), QStringLiteral("Descrição da multa rescisória"),
                                       this, &ContractPages::SpeedButton20Click));
        g->addWidget(caption(QStringLiteral("Multa Rescisória")), row, 2);
        g->addLayout(fine, row, 3);
    }
    ++row;
    pair(0, QStringLiteral("Parcela Unidade Negócio"), numEdit(r, QStringLiteral("VALORU"), QStringLiteral("XDBNumEdit16")));
    pair(2, QStringLiteral("Parcela Entidade Contratual"), numEdit(r, QStringLiteral("VALORI"), QStringLiteral("XDBNumEdit17")));
    ++row;
    {
        auto* form = new QHBoxLayout;
        form->addWidget(lineEdit(r, QStringLiteral("FORMAREM"), QStringLiteral("DBEdit8")), 1);
        form->addWidget(describeButton(QStringLiteral("SpeedButton25"), QStringLiteral("Descrição da forma de pagamento"),
                                       this, &ContractPages::SpeedButton25Click));
        g->addWidget(caption(QStringLiteral("Forma pagamento")), row, 0);
        g->addLayout(form, row, 1);
    }
    pair(2, QStringLiteral("IRF %"), numEdit(r, QStringLiteral("IRF"), QStringLiteral("XDBNumEdit14")));
    ++row;
    pair(0, QStringLiteral("Modalidade licitação"),
         withLookup(lineEdit(r, QStringLiteral("MODALIDADELICITA"), QStringLiteral("DBEdit4")), QStringLiteral("SpeedButton10"),
                    QStringLiteral("Consulta modalidades de licitação")));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    middle->addWidget(form, 3);

    // The contract's texts: Enter breaks the line in all of them but the rescission clause.
    auto* texts = new QTabWidget;
    texts->setObjectName(QStringLiteral("PageControlTextos"));
    const QList<std::tuple<const char*, const char*, const char*, bool>> textFields{
        {"Objeto", "OBJETO", "DBRichEdit3", true},
        {"Qualificação", "QUALIFICA", "DBRichEdit4", true},
        {"Critérios", "CRITERIOS", "DBRichEdit5", true},
        {"Renovação", "CRIT_RENOVA", "DBRichEdit6", true},
        {"Observações", "OBSERVACAO", "DBRichEdit7", true},
        {"Forma pagto", "DESCRFORMA", "DBMemo1", false},
        {"Arquivamento", "ARQUIVAMENTO", "DBMemo2", false},
        {"Multa", "MULTARESCI", "DBMemo4", false},
    };
    for (const auto& [title, field, name, rich] : textFields) {
        QWidget* editor;
        if (rich) {
            auto* e = new RichTextEdit;
            (new RichTextBinder(e, r, QLatin1String(field)))->setReadOnly(true);
            editor = e;
        } else {
            auto* e = new QPlainTextEdit;
            (new MemoBinder(e, r, QLatin1String(field)))->setReadOnly(true);
            editor = e;
        }
        editor->setObjectName(QLatin1String(name));
        texts->addTab(editor, QString::fromUtf8(title));
    }
    middle->addWidget(texts, 2);

    auto* right = new QVBoxLayout;
    m_totalsBevel = new QGroupBox(QStringLiteral("TOTAIS AGENDADOS"));
    m_totalsBevel->setObjectName(QStringLiteral("SMBevel2"));
    auto* tg = new QGridLayout(m_totalsBevel);
    tg->setVerticalSpacing(3);
    const QList<std::tuple<QString, QString, QString>> totals{
        {QStringLiteral("Agendados"), QStringLiteral("TOTAGENDADOS"), TotalEdits::Agendados},
        {QStringLiteral("Programados"), QStringLiteral("TOTPROG"), TotalEdits::Programados},
        {QStringLiteral("Pagos"), QStringLiteral("TOTPAGO"), TotalEdits::Pagos},
        {QStringLiteral("Registrados"), QStringLiteral("TOTREGISTRADOS"), TotalEdits::Registrados},
    };
    int tr = 0;
    for (const auto& [text, field, name] : totals) {
        tg->addWidget(caption(text), tr, 0);
        TXDBNumEdit* e = numEdit(r, field, name);
        m_totalEdits << e;
        tg->addWidget(e, tr++, 1);
    }
    tg->addWidget(caption(QStringLiteral("Disponível")), tr, 0);
    m_available = numEdit(r, QStringLiteral("VALOR"), TotalEdits::Disponivel);
    tg->addWidget(m_available, tr++, 1);
    right->addWidget(m_totalsBevel);

    m_importPanel = new QFrame;
    m_importPanel->setObjectName(QStringLiteral("Panel9"));
    m_importPanel->setFrameShape(QFrame::StyledPanel);
    {
        auto* l = new QGridLayout(m_importPanel);
        auto* t = new QLabel(QStringLiteral("IMPORTAÇÃO"));
        t->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        l->addWidget(t, 0, 0, 1, 2);
        l->addWidget(caption(QStringLiteral("Embarques")), 1, 0);
        TXDBNumEdit* e10 = numEdit(r, QStringLiteral("TOTEMBARQUE"), TotalEdits::Embarques);
        TXDBNumEdit* e11 = numEdit(r, QStringLiteral("TOTEMBARQUEP"), TotalEdits::EmbarquesPagos);
        m_totalEdits << e10 << e11;
        l->addWidget(e10, 1, 1);
        l->addWidget(caption(QStringLiteral("Embarques pagos")), 2, 0);
        l->addWidget(e11, 2, 1);
        l->addWidget(caption(QStringLiteral("Prev. Últ. Emb")), 3, 0);
        TXDBDateEdit* prev = dateEdit(r, QStringLiteral("PREVULTEMBARQ"), QStringLiteral("XDBDateEdit7"));
        onEnter(prev, [this] { XDBDateEdit7Enter(); });
        l->addWidget(prev, 3, 1);
    }
    m_importPanel->hide();
    right->addWidget(m_importPanel);

    m_notesPanel = new QFrame;
    m_notesPanel->setObjectName(QStringLiteral("Panel12"));
    m_notesPanel->setFrameShape(QFrame::StyledPanel);
    {
        auto* l = new QGridLayout(m_notesPanel);
        auto* t = new QLabel(QStringLiteral("NOTAS DE EMPENHO"));
        t->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        l->addWidget(t, 0, 0, 1, 2);
        l->addWidget(caption(QStringLiteral("Empenhado")), 1, 0);
        TXDBNumEdit* e23 = numEdit(r, QStringLiteral("TOTALEMPENHADO"), TotalEdits::Empenhados);
        m_totalEdits << e23;
        l->addWidget(e23, 1, 1);
        l->addWidget(caption(QStringLiteral("Para empenhar")), 2, 0);
        l->addWidget(numEdit(r, QStringLiteral("TOTALPARAEMPENHAR"), QStringLiteral("XDBNumEdit24")), 2, 1);
        l->addWidget(caption(QStringLiteral("Saldo à pagar")), 3, 0);
        m_saldo = new TXNumEdit;
        m_saldo->setObjectName(QStringLiteral("XNumEdit1"));
        ReadOnlyLook::apply(m_saldo);
        l->addWidget(m_saldo, 3, 1);
    }
    m_notesPanel->hide();
    right->addWidget(m_notesPanel);
    right->addStretch();
    middle->addLayout(right, 1);
    root->addLayout(middle);

    // The contract's records.
    m_pageControl1 = new QTabWidget;
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each grid lists its rows under the captions of the window that edits them; the notes and
    // products under their fields' labels.
    using Columns = QList<GridColumn>;
    auto productLineColumns = [] {
        Columns columns;
        for (const QString& field : ContractFields::productLineListFields())
            columns.append({field, QString()});
        return columns;
    };
    const QList<std::tuple<const char*, Dataset*, const char*, Columns>> records{
        {"Aditivos", dm->tblAditivos, "DBGrid2", recordColumns(amendmentsDeclaration())},
        {"Eventos", dm->TblEventos, "DBGrid6", recordColumns(eventsDeclaration())},
        {"Reajustes", dm->TblReajustes, "DBGrid3", recordColumns(adjustmentsDeclaration())},
        {"Recursos", dm->tblRecursos, "DBGrid4", recordColumns(resourcesDeclaration())},
        {"Pagamentos", dm->TblPagamentos, "DBGrid8", paymentListColumns()},
        {"Multas", dm->TblMultas, "DBGrid1", recordColumns(finesDeclaration())},
        {"Avaliação", dm->TblAnalise, "DBGrid9", recordColumns(evaluationsDeclaration())},
        {"Soluções", dm->TblRegistraSolucao, "DBGrid12", recordColumns(solutionsDeclaration())},
        {"Garantias", dm->tblGarantias, "DBGrid10", recordColumns(guaranteesDeclaration())},
        {"Apostilamento", dm->TblApostilamento, "DBGrid11", recordColumns(apostillesDeclaration())},
        {"Fases", dm->TblAcoFases, "DBGrid13", contractPhaseColumns()},
        {"Programação", dm->TblProgramaPG, "grdProgramaPG", recordColumns(programmingDeclaration())},
        {"Notas de empenho", m_display.TblNotas(), "grdNotas", Columns()},
        {"Gestores/Fiscais", dm->tblGestorContrato, "DBGrid7", linkedColumns(contractManagersDeclaration())},
        {"Contatos", dm->TblContatoReg, "DBGrid5", linkedColumns(contractContactsDeclaration())},
        {"Documentos", dm->TblDocContrato, "grdDocumentos", linkedColumns(contractDocumentsDeclaration())},
        {"Embarques", dm->TblEmbarque, "grdEmbarques", recordColumns(shipmentsDeclaration())},
        {"Produtos", dm->TblProdContrato, "grdProdutos", productLineColumns()},
    };
    for (const auto& [text, dataset, name, columns] : records) {
        QTableView* tab = grid(dataset, QLatin1String(name), columns);
        m_pageControl1->addTab(tab, QString::fromUtf8(text));
        if (qstrcmp(text, "Apostilamento") == 0)
            m_tabApostilamento = tab;
        // A double click opens the records' editor on the contract in hand, even on an empty grid.
        const QString command = recordsCommand(QLatin1String(name));
        if (!command.isEmpty())
            connect(tab, &QAbstractItemView::doubleClicked, this, [this, command] {
                if (runCommand)
                    runCommand(command);
            });
    }
    m_pageControl1->setMinimumHeight(180);
    // The records panel folds away to its strip of buttons and opens again from it.
    m_recordsPanel = new QFrame;
    m_recordsPanel->setObjectName(QStringLiteral("sPanel1"));
    auto* recordsLayout = new QVBoxLayout(m_recordsPanel);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    recordsLayout->setSpacing(2);
    auto* strip = new QHBoxLayout;
    m_expandRecords = new QToolButton;
    m_expandRecords->setObjectName(QStringLiteral("SpeedButton31"));
    m_expandRecords->setText(QStringLiteral("Registros do contrato ▾"));
    m_expandRecords->setToolTip(QStringLiteral("Mostra os registros do contrato"));
    connect(m_expandRecords, &QToolButton::clicked, this, &ContractPages::SpeedButton31Click);
    m_collapseRecords = new QToolButton;
    m_collapseRecords->setObjectName(QStringLiteral("SpeedButton32"));
    m_collapseRecords->setText(QStringLiteral("Registros do contrato ▴"));
    m_collapseRecords->setToolTip(QStringLiteral("Recolhe os registros do contrato"));
    connect(m_collapseRecords, &QToolButton::clicked, this, &ContractPages::SpeedButton32Click);
    strip->addWidget(m_expandRecords);
    strip->addWidget(m_collapseRecords);
    strip->addStretch();
    recordsLayout->addLayout(strip);
    recordsLayout->addWidget(m_pageControl1, 1);
    m_expandRecords->hide();
    root->addWidget(m_recordsPanel, 1);

    m_compositionPanel = buildCompositionPanel(page);
    m_remindersPanel = buildRemindersPanel(page);
    m_balancePanel = buildBalancePanel(page);
    m_statementPanel = buildStatementPanel(page);
    m_panel1 = buildDescriptionPanel(page, QStringLiteral("Panel1"), QStringLiteral("DESCRIÇÃO DA MULTA RESCISÓRIA"),
                                     QStringLiteral("MULTARESCI"), QStringLiteral("SpeedButton22"), QRect(376, 104, 345, 201));
    m_panel2 = buildDescriptionPanel(page, QStringLiteral("Panel2"), QStringLiteral("DESCRIÇÃO DA FORMA DE PAGAMENTO"),
                                     QStringLiteral("DESCRFORMA"), QStringLiteral("SpeedButton13"), QRect(311, 143, 344, 200));
    m_panel4 = buildEntityPanel(page);
    return content;
}

QFrame* ContractPages::buildCompositionPanel(QWidget* page)
{
    Dataset* c = m_session.DM()->tblComposicao;
    QFrame* f = panel(page, QStringLiteral("Panel14"), QStringLiteral("COMPOSIÇÃO DO VALOR CONTRATUAL"), {88, 112, 913, 393});
    auto* l = static_cast<QVBoxLayout*>(f->layout());
    const QList<QPair<QString, QString>> columns{
        {QStringLiteral("CODIGOUNIDADE"), QStringLiteral("Código UGR")},
        {QStringLiteral("UNIDADEGESTORA"), QStringLiteral("Unidade Gestora Referência")},
        {QStringLiteral("ITEM"), QStringLiteral("Item")},
        {QStringLiteral("VALORI"), QStringLiteral("Valor original")},
        {QStringLiteral("VALORA"), QStringLiteral("Valor contratual")},
    };
    for (const auto& [field, label] : columns)
        c->setFieldLabel(field, label);
    QTableView* g = grid(c, QStringLiteral("SMDBGrid5"));
    auto arrange = [g, c, columns] {
        auto* model = c->model();
        for (int i = 0; i < columns.size(); ++i) {
            const int col = model->column(columns[i].first);
            if (col >= 0)
                g->horizontalHeader()->moveSection(g->horizontalHeader()->visualIndex(col), i);
        }
        if (const int unit = model->column(QStringLiteral("UNIDADEGESTORA")); unit >= 0)
            g->setColumnWidth(unit, 260);
    };
    arrange();
    connect(c, &Dataset::rowsReset, g, arrange);
    l->addWidget(g, 1);
    auto* form = new QGridLayout;
    form->addWidget(caption(QStringLiteral("Item")), 0, 0);
    form->addWidget(lineEdit(c, QStringLiteral("ITEM"), QStringLiteral("DBEdit40")), 0, 1);
    form->addWidget(caption(QStringLiteral("Vl Original")), 0, 2);
    TXDBNumEdit* vi = numEdit(c, QStringLiteral("VALORI"), QStringLiteral("XDBNumEdit30"));
    form->addWidget(vi, 0, 3);
    form->addWidget(caption(QStringLiteral("Vl contratual")), 0, 4);
    TXDBNumEdit* va = numEdit(c, QStringLiteral("VALORA"), QStringLiteral("XDBNumEdit31"));
    form->addWidget(va, 0, 5);
    m_compositionValues = {vi, va};
    form->addWidget(caption(QStringLiteral("Unidade de Negócio de Referência")), 1, 0);
    auto* unit = new QHBoxLayout;
    unit->addWidget(lineEdit(c, QStringLiteral("UNIDADEGESTORA"), QStringLiteral("DBEdit41")), 1);
    auto* pick = new QToolButton;
    m_compositionPick = pick;
    pick->setObjectName(QStringLiteral("SpeedButton34"));
    pick->setText(QStringLiteral("I"));
    connect(pick, &QToolButton::clicked, this, [this] {
        if (runCommand)
            runCommand(QStringLiteral("SpeedButton34Click"));
    });
    unit->addWidget(pick);
    form->addLayout(unit, 1, 1, 1, 5);
    l->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_compositionNew = new QPushButton(QStringLiteral("Nova"));
    m_compositionNew->setObjectName(QStringLiteral("sButton1"));
    m_compositionDelete = new QPushButton(QStringLiteral("Exclui"));
    m_compositionDelete->setObjectName(QStringLiteral("sButton2"));
    auto* close = new QPushButton(QStringLiteral("Fecha"));
    close->setObjectName(QStringLiteral("sButton3"));
    auto* print = new QPushButton(QStringLiteral("Imprime"));
    print->setObjectName(QStringLiteral("sButton4"));
    connect(print, &QPushButton::clicked, this, &ContractPages::sButton4Click);
    connect(m_compositionNew, &QPushButton::clicked, this, &ContractPages::sButton1Click);
    connect(m_compositionDelete, &QPushButton::clicked, this, &ContractPages::sButton2Click);
    connect(close, &QPushButton::clicked, this, &ContractPages::sButton3Click);
    buttons->addWidget(m_compositionNew);
    buttons->addWidget(m_compositionDelete);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    l->addLayout(buttons);
    return f;
}

QFrame* ContractPages::buildRemindersPanel(QWidget* page)
{
    Dataset* r = contract();
    QFrame* f = panel(page, QStringLiteral("Panel7"), QStringLiteral("AVISOS E LEMBRETES"), {119, 119, 346, 274});
    auto* l = static_cast<QVBoxLayout*>(f->layout());
    auto* g = new QGridLayout;
    g->addWidget(caption(QStringLiteral("Dt aviso ou lembrete")), 0, 0);
    g->addWidget(dateEdit(r, QStringLiteral("DTAVISO"), QStringLiteral("XDBDateEdit5")), 0, 1);
    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("Avisar ")));
    TXDBNumEdit* n = numEdit(r, QStringLiteral("DIASANTES"), QStringLiteral("XDBNumEdit15"));
    n->setMinimumWidth(60);
    days->addWidget(n);
    days->addWidget(new QLabel(QStringLiteral("dias antes")));
    days->addStretch();
    g->addLayout(days, 1, 0, 1, 2);
    l->addLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Mensagem")));
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("DBMemo3"));
    memo->setToolTip(QStringLiteral("Informe, neste campo, informações pertinentes quanto a renovação do contrato."));
    (new MemoBinder(memo, r, QStringLiteral("DESCRICAO")))->setReadOnly(true);
    l->addWidget(memo, 1);
    auto* close = new QPushButton(QStringLiteral("Fecha"));
    close->setObjectName(QStringLiteral("SpeedButton3"));
    connect(close, &QPushButton::clicked, this, &ContractPages::SpeedButton3Click);
    l->addWidget(close, 0, Qt::AlignRight);
    return f;
}

QFrame* ContractPages::buildStatementPanel(QWidget* page)
{
    QFrame* f = panel(page, QStringLiteral("Panel11"), QStringLiteral("EXTRATO"), {312, 136, 281, 177});
    auto* l = static_cast<QVBoxLayout*>(f->layout());
    auto* action = new QGroupBox(QStringLiteral("Ação"));
    action->setObjectName(QStringLiteral("RadioGroup1"));
    auto* al = new QVBoxLayout(action);
    auto* toFile = new QRadioButton(QStringLiteral("Extrato para arquivo"));
    toFile->setObjectName(QStringLiteral("extratoArquivo"));
    toFile->setChecked(true);
    auto* toMail = new QRadioButton(QStringLiteral("Mensagem e extrato para e-mail"));
    toMail->setObjectName(QStringLiteral("extratoEmail"));
    al->addWidget(toFile);
    al->addWidget(toMail);
    l->addWidget(action);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* run = new QPushButton(QStringLiteral("Ação"));
    run->setObjectName(QStringLiteral("sButton7"));
    connect(run, &QPushButton::clicked, this, &ContractPages::sButton7Click);
    auto* close = new QPushButton(QStringLiteral("Fecha"));
    close->setObjectName(QStringLiteral("sButton6"));
    connect(close, &QPushButton::clicked, this, &ContractPages::sButton6Click);
    buttons->addWidget(run);
    buttons->addWidget(close);
    l->addLayout(buttons);
    return f;
}

QFrame* ContractPages::buildBalancePanel(QWidget* page)
{
    Dataset* r = contract();
    QFrame* f = panel(page, QStringLiteral("Panel10"), QStringLiteral("CONFIGURAÇÃO DO CÁLC. VL DISPONÍVEL"), {264, 192, 345, 246});
    auto* l = static_cast<QVBoxLayout*>(f->layout());
    auto* options = new QGroupBox(QStringLiteral("Qual opção p/ cálculo do valor disponível do contrato?"));
    options->setObjectName(QStringLiteral("DBRadioGroup1"));
    auto* ol = new QVBoxLayout(options);
    ol->setSpacing(0);
    auto* group = new QButtonGroup(options);
    const QStringList agpg{QStringLiteral("Pagamentos agendados"), QStringLiteral("Pagamentos realizados"),
                           QStringLiteral("Pagamentos programados"), QStringLiteral("Pagamentos programados e pagos"),
                           QStringLiteral("Pagamentos registrados"), QStringLiteral("Pagamentos empenhados")};
    for (int i = 0; i < agpg.size(); ++i) {
        auto* b = new QRadioButton(agpg[i]);
        group->addButton(b, i);
        ol->addWidget(b);
    }
    new RadioGroupBinder(group, r, QStringLiteral("CONSIDERAAGPG"), {0, 1, 2, 3, 4, 5});
    l->addWidget(options);
    auto* ship = new QGroupBox(QStringLiteral("Opção em caso de importação?"));
    ship->setObjectName(QStringLiteral("DBRadioGroup2"));
    auto* sl = new QVBoxLayout(ship);
    sl->setSpacing(0);
    auto* shipGroup = new QButtonGroup(ship);
    const QStringList embarq{QStringLiteral("Conforme acima indicada"), QStringLiteral("Embarques programados"),
                             QStringLiteral("Embarques programados e pagos")};
    for (int i = 0; i < embarq.size(); ++i) {
        auto* b = new QRadioButton(embarq[i]);
        shipGroup->addButton(b, i);
        sl->addWidget(b);
    }
    new RadioGroupBinder(shipGroup, r, QStringLiteral("CONSIDERAEMBARQ"), {0, 1, 2});
    l->addWidget(ship);
    m_grossBox = new QCheckBox(QStringLiteral("Considerar valor bruto (pagamento)"));
    m_grossBox->setObjectName(QStringLiteral("DBCheckBox1"));
    m_grossBox->setEnabled(false);
    new CheckBoxBinder(m_grossBox, r, QStringLiteral("CONSIDERABRUTO"), QStringLiteral("S"), QStringLiteral("N"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_grossBox);
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("Fecha"));
    close->setObjectName(QStringLiteral("SpeedButton2"));
    connect(close, &QPushButton::clicked, this, &ContractPages::SpeedButton2Click);
    bottom->addWidget(close);
    l->addLayout(bottom);
    f->resize(f->sizeHint().expandedTo(QSize(345, 246)));
    return f;
}

void ContractPages::setComboItems(QComboBox* combo, const QStringList& items, const QString& text)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    combo->setEditText(text);
}

void ContractPages::clearDocumentCombos()
{
    setComboItems(m_combo1, {}, {});
    setComboItems(m_combo3, {}, {});
}

void ContractPages::applyStatus(const DisplayStatus& s)
{
    for (QLabel* l : m_activeCounters)
        l->setText(s.ativos);
    for (QLabel* l : m_closedCounters)
        l->setText(s.encerrados);
    for (TXDBNumEdit* e : m_totalEdits)
        paint(e, s.highlighted.contains(e->objectName()) ? kTotalHighlight : kTotalPlain);
    paint(m_available, kTotalHighlight);
    m_light->setState(static_cast<StopLightSensor::TStopLights>(int(s.light)));
    m_importButton->setVisible(s.embarque);
    m_apostilleButton->setVisible(s.apostilamento);
    m_pageControl1->setTabVisible(m_pageControl1->indexOf(m_tabApostilamento), s.apostilamento);
    m_noteButton->setVisible(s.notaEmpenho);
    m_notesPanel->setVisible(s.notaEmpenho);
    m_pageControl2->setTabVisible(m_pageControl2->indexOf(m_tabAdicionais), s.infAdicionais);
    m_pageControl2->setCurrentWidget(s.infAdicionais ? m_tabAdicionais : m_tabObjeto);
    m_pageControl2->setTabVisible(m_pageControl2->indexOf(m_tabLicitacoes), s.licitacao);
    if (s.balanceCaption)
        m_totalsBevel->setTitle(*s.balanceCaption);
    paint(m_phasePanel, s.phaseBackground);
    if (s.phaseCaption)
        m_phasePanel->setText(*s.phaseCaption);
    m_importPanel->setVisible(s.contractShown && s.importPanel);
    if (s.contractShown) {
        const QString first = s.documentPaths.value(0);
        setComboItems(m_combo1, s.documentPaths, first);
        setComboItems(m_combo3, s.documentPaths, first);
    }
    setComboItems(m_combo2, s.noteLines, s.noteText);
}

void ContractPages::applyNotes(const NoteBalance& notes)
{
    m_saldo->setMoneyValue(notes.saldo());
}

// ---- panels ---------------------------------------------------------------------------------

void ContractPages::sBitBtn35Click()
{
    const bool writable = !m_locked && m_session.state.UsuarioTipo != QLatin1String("C");
    m_compositionNew->setEnabled(writable);
    m_compositionDelete->setEnabled(writable);
    m_compositionPick->setEnabled(writable);
    for (TXDBNumEdit* e : m_compositionValues)
        e->setDataReadOnly(!writable);
    openPanel(m_compositionPanel);
}

void ContractPages::sButton1Click()
{
    Dataset* r = contract();
    CompositionContract c{r->value(QStringLiteral("ANO")), r->asString(QStringLiteral("CONTRATO")),
                          r->asString(QStringLiteral("ENTIDADE")), r->asString(QStringLiteral("UNIDADENEGOCIO"))};
    if (newCompositionRow(*m_session.DM()->tblComposicao, c))
        if (QWidget* item = m_compositionPanel->findChild<QWidget*>(QStringLiteral("DBEdit40")))
            item->setFocus();
}

void ContractPages::sButton2Click()
{
    Dataset* comp = m_session.DM()->tblComposicao;
    Prompter* p = Prompter::instance();
    if (!comp->isOpen() || comp->isEmpty()) {
        if (p)
            p->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (p && p->confirm(QStringLiteral("Vai excluir este item ?"), QStringLiteral("Confirmação")))
        comp->remove();
}

void ContractPages::sButton3Click()
{
    Dataset* r = contract();
    CompositionContract c{r->value(QStringLiteral("ANO")), r->asString(QStringLiteral("CONTRATO")),
                          r->asString(QStringLiteral("ENTIDADE")), r->asString(QStringLiteral("UNIDADENEGOCIO"))};
    closeComposition(*m_session.DM()->tblComposicao, c, m_locked);
    m_compositionPanel->hide();
}

void ContractPages::SpeedButton8Click()
{
    Dataset* r = contract();
    // The settings' notice days fill an empty field, but never on behalf of a consultation user.
    if (r->isOpen() && !r->isEmpty() && r->isNull(QStringLiteral("DIASANTES"))
        && m_session.state.UsuarioTipo != QLatin1String("C") && (r->isEditing() || r->edit()))
        r->setValue(QStringLiteral("DIASANTES"), m_session.state.ConfigAntecedeNF);
    openPanel(m_remindersPanel);
}

void ContractPages::sBitBtn42Click()
{
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return;
    openPanel(m_statementPanel);
}

void ContractPages::sButton4Click()
{
    // The composition as stored, grouped by managing unit; a pending row is stored first.
    Dataset* c = m_session.DM()->tblComposicao;
    if (c && c->isEditing() && !c->post())
        return;
    Dataset* r = contract();
    QString error;
    if (!CompositionReport::preview(m_session.DM()->connectionName(), r->value(QStringLiteral("ANO")),
                                    r->asString(QStringLiteral("CONTRATO")), r->asString(QStringLiteral("ENTIDADE")),
                                    m_notebook->window(), &error)
        && !error.isEmpty()) {
        if (Prompter* p = Prompter::instance())
            p->warning(translateError(error));
    }
}

void ContractPages::sButton6Click()
{
    m_statementPanel->hide();
}

void ContractPages::sButton7Click()
{
    m_statementPanel->hide();
    const auto* toFile = m_statementPanel->findChild<QRadioButton*>(QStringLiteral("extratoArquivo"));
    if (toFile && toFile->isChecked())
        M15();
    else
        M16();
}

void ContractPages::M15()
{
    Dataset* r = contract();
    // The contract as on screen, edits not saved yet included. A statement that cannot be written
    // is told and nothing is opened: the file there is the previous one, of another contract maybe.
    const QVariantMap inHand = ContractStatement::columnsInHand(*r);
    QString error;
    if (!ContractStatement::GeraExtrato(m_session.state, m_session.DM()->database(), int(r->asInteger(QStringLiteral("ANO"))),
                                        r->asString(QStringLiteral("CONTRATO")), r->asString(QStringLiteral("ENTIDADE")),
                                        &error, {}, &inHand)) {
        if (Prompter* p = Prompter::instance())
            p->warning(QStringLiteral("Não foi possível gerar o extrato do contrato.\n") + error);
        return;
    }
    const QString file = ContractStatement::fileToSend(m_session.state);
    if (!file.isEmpty())
        ExecFile(file, openRunner);
}

void ContractPages::M16()
{
    SharedState& s = m_session.state;
    if (s.UsuarioTipo == QLatin1String("C")) {
        if (Prompter* p = Prompter::instance())
            p->information(QStringLiteral("Sem permissão para acessar este módulo"));
        return;
    }
    Dataset* r = contract();
    const QVariantMap inHand = ContractStatement::columnsInHand(*r);
    ContractStatement::GeraExtrato(s, m_session.DM()->database(), int(r->asInteger(QStringLiteral("ANO"))),
                                   r->asString(QStringLiteral("CONTRATO")), r->asString(QStringLiteral("ENTIDADE")), nullptr,
                                   {}, &inHand);
    s.AnoAtual = int(r->asInteger(QStringLiteral("ANO")));
    s.ContratoAtual = r->asString(QStringLiteral("CONTRATO"));
    s.EntidadeAtual = r->asString(QStringLiteral("ENTIDADE"));
    if (openStatementMail)
        openStatementMail();
}

void ContractPages::SpeedButton3Click()
{
    m_remindersPanel->hide();
}

void ContractPages::M30()
{
    if (m_session.state.UsuarioTipo == QLatin1String("C")) {
        if (Prompter* p = Prompter::instance())
            p->information(QStringLiteral("Sem permissão para acessar este módulo"));
        return;
    }
    m_grossBox->setEnabled(true);
    if (auto* binder = m_grossBox->findChild<FieldBinder*>())
        binder->setReadOnly(false);
    openPanel(m_balancePanel);
}

void ContractPages::SpeedButton2Click()
{
    m_balancePanel->hide();
    m_display.senaforo();
}

void ContractPages::DBDateEdit1Enter()
{
    Dataset* r = contract();
    if (m_locked || !r->isOpen() || r->isEmpty() || !r->isNull(QStringLiteral("DATACELEBRA")))
        return;
    if (r->isEditing() || r->edit())
        r->setValue(QStringLiteral("DATACELEBRA"), r->value(QStringLiteral("DTINICIO")));
}

void ContractPages::XDBDateEdit7Enter()
{
    Dataset* r = contract();
    if (m_locked || !r->isEditing() || !r->isNull(QStringLiteral("PREVULTEMBARQ")) || r->isNull(QStringLiteral("DTFINAL")))
        return;
    r->setValue(QStringLiteral("PREVULTEMBARQ"), r->asDate(QStringLiteral("DTFINAL")).addDays(-25));
}

void ContractPages::SpeedButton11Click()
{
    Dataset* r = contract();
    if (m_locked || !r->isOpen() || r->isEmpty())
        return;
    if (r->isEditing() || r->edit())
        r->clearValue(QStringLiteral("PROCESSO2"));
}

QPushButton* ContractPages::newContractButton()
{
    auto* b = new QPushButton(QStringLiteral("Novo (Ins)"));
    b->setObjectName(QStringLiteral("sBitBtn4"));
    connect(b, &QPushButton::clicked, this, &ContractPages::sBitBtn4Click);
    return b;
}

void ContractPages::SomenteLeitura()
{
    m_editing->SomenteLeitura();
    m_locked = m_editing->locked();
}

void ContractPages::PermiteGravar()
{
    m_editing->PermiteGravar();
    m_locked = m_editing->locked();
}

bool ContractPages::GravaRegistro()
{
    return m_editing->GravaRegistro();
}

void ContractPages::sBitBtn4Click()
{
    m_editing->sBitBtn4Click();
    m_locked = m_editing->locked();
}

void ContractPages::sBitBtn7Click()
{
    m_editing->ExcluiContrato();
    m_locked = m_editing->locked();
}

void ContractPages::sBitBtn2Click()
{
    PermiteGravar();
}

void ContractPages::sBitBtn3Click()
{
    SomenteLeitura();
}

QString ContractPages::recordsCommand(const QString& grid)
{
    static const QHash<QString, QString> commands{
        {QStringLiteral("DBGrid2"), QStringLiteral("sBitBtn8Click")},   {QStringLiteral("DBGrid11"), QStringLiteral("sBitBtn8Click")},
        {QStringLiteral("DBGrid13"), QStringLiteral("sBitBtn8Click")},  {QStringLiteral("DBGrid5"), QStringLiteral("sBitBtn17Click")},
        {QStringLiteral("DBGrid4"), QStringLiteral("sBitBtn11Click")},  {QStringLiteral("DBGrid3"), QStringLiteral("sBitBtn10Click")},
        {QStringLiteral("DBGrid6"), QStringLiteral("sBitBtn9Click")},   {QStringLiteral("DBGrid7"), QStringLiteral("sBitBtn30Click")},
        {QStringLiteral("DBGrid10"), QStringLiteral("sBitBtn15Click")}, {QStringLiteral("DBGrid1"), QStringLiteral("sBitBtn13Click")},
        {QStringLiteral("DBGrid8"), QStringLiteral("sBitBtn12Click")},  {QStringLiteral("DBGrid9"), QStringLiteral("sBitBtn14Click")},
        {QStringLiteral("DBGrid12"), QStringLiteral("sBitBtn14Click")},
    };
    return commands.value(grid);
}

QFrame* ContractPages::buildCommandPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel13"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(3);
    auto row = [&](std::initializer_list<std::pair<const char*, const char*>> buttons) {
        auto* h = new QHBoxLayout;
        h->setSpacing(3);
        for (const auto& [text, name] : buttons)
            h->addWidget(commandButton(QString::fromUtf8(text), QString::fromLatin1(name)));
        h->addStretch();
        l->addLayout(h);
        return h;
    };
    row({{"Aditivos (F3)", "sBitBtn8"}, {"Eventos (F4)", "sBitBtn9"}, {"Reajustes (F5)", "sBitBtn10"},
         {"Recursos (F6)", "sBitBtn11"}, {"Pagamentos (F7)", "sBitBtn12"}, {"Multas (F8)", "sBitBtn13"},
         {"Avaliação (F9)", "sBitBtn14"}, {"Garantias (F10)", "sBitBtn15"}, {"Imprime (F11)", "sBitBtn16"}});
    QHBoxLayout* second = row({{"Programação", "sBitBtn22"}, {"Rejustes", "sBitBtn43"}, {"Bancos", "sBitBtn38"},
                               {"CheckList", "sBitBtn39"}, {"Dctos e Ações", "sBitBtn34"}, {"Soluções", "sBitBtn40"},
                               {"Contatos", "sBitBtn17"}, {"Gestores Fiscais", "sBitBtn30"}, {"Parametrização", "sBitBtn48"},
                               {"Tributos", "sBitBtn49"}, {"Produtos", "sBitBtn53"}, {"Protocolo", "sBitBtn51"}});
    auto* calculator = new QPushButton(QStringLiteral("Calculadora"));
    calculator->setObjectName(QStringLiteral("sBitBtn1"));
    connect(calculator, &QPushButton::clicked, this, &ContractPages::sBitBtn1Click);
    second->insertWidget(second->count() - 1, calculator);
    // The registers the contract's fields come from, and the contract's own tools.
    auto* third = new QHBoxLayout;
    third->setSpacing(3);
    third->addWidget(new QLabel(QStringLiteral("Cadastros:")));
    for (const auto& [text, name, hint] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"Entidades", "SpeedButton24", "Cadastramento de Entidades Contratuais"},
             {"Unidades", "SpeedButton23", "Cadastramento de Unidades de Negócio"},
             {"Localidades", "SpeedButton26", "Cadastramento de Localidades de ação do contrato"},
             {"Naturezas", "SpeedButton27", "Cadastramento de Naturezas da Despesa"},
             {"Tipos", "SpeedButton28", "Cadastramento de Tipo de Contrato"},
             {"Fase", "SpeedButton29", "Alteração da fase do contrato"},
             {"Documentos digitais", "SpeedButton30", "caminho de documentos do contrato"}}) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        const QString command = QLatin1String(name) + QStringLiteral("Click");
        connect(b, &QToolButton::clicked, this, [this, command] {
            if (runCommand)
                runCommand(command);
        });
        third->addWidget(b);
    }
    third->addStretch();
    l->addLayout(third);
    return panel;
}

QFrame* ContractPages::buildDescriptionPanel(QWidget* page, const QString& name, const QString& title, const QString& field,
                                             const QString& closeName, const QRect& geometry)
{
    QFrame* f = panel(page, name, title, geometry);
    auto* memo = new QPlainTextEdit(f);
    memo->setObjectName(name + QStringLiteral("Memo"));
    (new MemoBinder(memo, contract(), field))->setReadOnly(true);
    f->layout()->addWidget(memo);
    auto* close = new QPushButton(QStringLiteral("Fecha"), f);
    close->setObjectName(closeName);
    connect(close, &QPushButton::clicked, f, &QWidget::hide);
    f->layout()->addWidget(close);
    return f;
}

QFrame* ContractPages::buildEntityPanel(QWidget* page)
{
    m_qDadosEntidade = new QueryDataset(QStringLiteral("select * from DADOSENTIDADE where (ENTIDADE= :ENTIDADE) "), this);
    m_qDadosEntidade->setObjectName(QStringLiteral("qDadosEntidade"));
    m_qDadosEntidade->setConnectionName(m_session.DM()->connectionName());
    QFrame* f = panel(page, QStringLiteral("Panel4"), QStringLiteral("DADOS DA ENTIDADE"), QRect(135, 8, 514, 409));
    auto* g = new QGridLayout;
    int row = 0;
    for (const auto& [text, field] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Entidade", "ENTIDADE"}, {"Nome fantasia", "NOMEFANTASIA"}, {"Endereço", "ENDERECO"},
             {"Endereço de cobrança", "ENDERECOCOBRA"}, {"CNPJ/CPF", "CNPJCPF"}, {"Código", "CODIGO"},
             {"Telefone", "TELEFONE"}, {"Fax", "FAX"}, {"Tipo", "TIPODOC"}}) {
        g->addWidget(caption(QString::fromUtf8(text)), row, 0);
        g->addWidget(valueBox(m_qDadosEntidade, QLatin1String(field)), row++, 1);
    }
    g->addWidget(caption(QStringLiteral("Observações")), row, 0, Qt::AlignTop);
    auto* remarks = new QPlainTextEdit;
    remarks->setObjectName(QStringLiteral("Panel4Observacoes"));
    (new MemoBinder(remarks, m_qDadosEntidade, QStringLiteral("OBSERVACOES")))->setReadOnly(true);
    g->addWidget(remarks, row++, 1);
    g->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(f->layout())->addLayout(g, 1);
    auto* close = new QPushButton(QStringLiteral("X"), f);
    close->setObjectName(QStringLiteral("Button1"));
    connect(close, &QPushButton::clicked, this, &ContractPages::Button1Click);
    f->layout()->addWidget(close);
    return f;
}

void ContractPages::SpeedButton20Click()
{
    openPanel(m_panel1);
}

void ContractPages::SpeedButton22Click()
{
    m_panel1->hide();
}

void ContractPages::SpeedButton25Click()
{
    openPanel(m_panel2);
}

void ContractPages::SpeedButton13Click()
{
    m_panel2->hide();
}

void ContractPages::SpeedButton33Click()
{
    Dataset* r = contract();
    if (!r || !r->isOpen() || r->isEmpty())
        return;
    m_session.state.EntidadeAtual = r->asString(QStringLiteral("ENTIDADE"));
    m_qDadosEntidade->close();
    m_qDadosEntidade->setParam(QStringLiteral("ENTIDADE"), m_session.state.EntidadeAtual);
    m_qDadosEntidade->open(Dataset::ErrorPolicy::Quiet);
    if (!m_qDadosEntidade->isOpen() || m_qDadosEntidade->isEmpty()) {
        if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Dados da entidade não cadastrados"));
        return;
    }
    openPanel(m_panel4);
}

void ContractPages::Button1Click()
{
    m_panel4->hide();
    m_qDadosEntidade->close();
}

void ContractPages::sBitBtn1Click()
{
    showCalculatorDialog(m_notebook->window());
}

void ContractPages::SpeedButton31Click()
{
    m_pageControl1->show();
    m_expandRecords->hide();
    m_collapseRecords->show();
}

void ContractPages::SpeedButton32Click()
{
    m_pageControl1->hide();
    m_collapseRecords->hide();
    m_expandRecords->show();
}

bool ContractPages::recordsExpanded() const
{
    return !m_pageControl1->isHidden();
}

QWidget* ContractPages::withLookup(QWidget* field, const QString& button, const QString& hint, const QString& text)
{
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(field, 1);
    auto* b = new QToolButton;
    b->setObjectName(button);
    b->setText(text);
    b->setToolTip(hint);
    // Like the fields, the button waits for the page to be unlocked.
    b->setEnabled(false);
    const QString handler = button + QStringLiteral("Click");
    connect(b, &QToolButton::clicked, this, [this, handler] { command(handler); });
    l->addWidget(b);
    return box;
}

void ContractPages::addCounters(QHBoxLayout* row, const QString& activeName, const QString& closedName)
{
    auto* ativos = new QLabel(QStringLiteral("0"));
    ativos->setObjectName(activeName);
    auto* encerrados = new QLabel(QStringLiteral("0"));
    encerrados->setObjectName(closedName);
    m_activeCounters << ativos;
    m_closedCounters << encerrados;
    row->addWidget(new QLabel(QStringLiteral("Ativos:")));
    row->addWidget(ativos);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Encerrados:")));
    row->addWidget(encerrados);
}
