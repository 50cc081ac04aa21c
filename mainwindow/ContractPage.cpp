/*
 * Fills the first three pages of the notebook with a contract's summary, its edit form and the
 * list, and ties their controls to the datasets of the data module, so a change of row reaches the
 * screen through the binders. What is calculated rather than stored arrives by two signals of the
 * contract display, handled in applyStatus and applyNotes. Button clicks either run a method here
 * or go out as a command name made from the button's own name. Locking, saving, creating and
 * deleting are passed to the ContractEditing object, and the lock flag is copied back afterwards.
 * The order in the constructor matters: pages and pop-up panels must exist before ContractEditing
 * looks controls up by name and before the panel closers are listed.
 */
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
#include "ui_ContractEditPage.h"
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

// The colour in the form style sheets accept: r 0, g 64 and b 128 give "rgb(0, 64, 128)".
QString rgbSheet(const Rgb& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b);
}

void paint(QWidget* w, const Rgb& c)
{
    // This replaces whatever style sheet the widget had. With no selector in it, the rule also
    // reaches the widget's children.
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(rgbSheet(c)));
}

// A read-only value box of the summary page.
QLabel* valueBox(Dataset* d, const QString& field, const QString& name = {})
{
    auto* l = new QLabel;
    // Without a name of its own the box is called after its field, so ENTIDADE gives
    // "lblENTIDADE". The summary page and the entity panel both have a box of that name, so a
    // search must start from the right form, not from the notebook.
    l->setObjectName(name.isEmpty() ? QStringLiteral("lbl") + field : name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(22);
    // A long value is cut rather than widening the page past the screen.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The size policy ignores the text's own width, so this minimum is what stops the box from
    // shrinking to nothing in a narrow layout.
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

// A number field bound to a column and created read-only; whoever may edit it has to open it
// afterwards, as sBitBtn35Click does for the two composition values.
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

// Shows a dataset in a read-only grid: with `columns`, those fields under those titles, else
// every field but the contract key under the dataset's labels.
void bindGrid(QTableView* v, Dataset* d, const QList<GridColumn>& columns = {})
{
    // The model belongs to the dataset and is shared by whatever shows it; hiding or moving
    // columns is therefore done on the view and leaves other views alone.
    v->setModel(d->model());
    v->setItemDelegate(new DatasetItemDelegate(v));
    if (!columns.isEmpty()) {
        DatasetGridBinding::bind(v, d, columns);
        return;
    }
    // The contract key is the same on every row of a contract's records.
    const int n = d->model()->columnCount();
    // This pass covers the columns the dataset has now. Names are compared in capitals, so the
    // case in which the database reports them does not matter.
    for (int c = 0; c < n; ++c) {
        const QString h = d->fields().value(c).name.toUpper();
        if (h == QLatin1String("ANO") || h == QLatin1String("CONTRATO") || h == QLatin1String("ENTIDADE"))
            v->hideColumn(c);
    }
    // Reopening a dataset can bring its columns for the first time or in another order, so the key
    // columns are looked up again after each reset. Setting the flag both ways also shows a column
    // again when a key column used to stand at its place. The view is the context object, so the
    // connection ends with it.
    QObject::connect(d, &Dataset::rowsReset, v, [v, d] {
        for (int c = 0; c < d->model()->columnCount(); ++c) {
            const QString h = d->fields().value(c).name.toUpper();
            v->setColumnHidden(c, h == QLatin1String("ANO") || h == QLatin1String("CONTRATO") || h == QLatin1String("ENTIDADE"));
        }
    });
}

QTableView* grid(Dataset* d, const QString& name, const QList<GridColumn>& columns = {})
{
    auto* v = new QTableView;
    v->setObjectName(name);
    // Cells are never edited in place here; rows change through bound fields or through the editor
    // windows.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    bindGrid(v, d, columns);
    return v;
}

// Puts the content in a scroll area that fills the page and returns it for the caller to build on.
// The scroll area takes ownership of the content. The page must not have a layout yet, because Qt
// does not install a second one.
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
    // The frame is a child of the page but stands in no layout of it, so the geometry given here
    // holds and the page's scrolling does not move the panel.
    auto* f = new QFrame(page);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setLineWidth(2);
    // Without a filled background the fields under the panel would show through it.
    f->setAutoFillBackground(true);
    f->setGeometry(geometry);
    // The functions that build the panels cast the frame's layout back to this type to add their
    // own rows, so it has to stay a vertical box layout.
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
    // The control is the filter's parent, so the filter and the handler it holds last exactly as
    // long as the control.
    EnterFilter(QWidget* control, std::function<void()> handler)
        : QObject(control)
        , m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Focus also comes back when the window is activated again or a dialog closes, so a
        // handler can run many times for one visit. The handlers used here fill a field only while
        // it is null, which makes the repeats harmless.
        if (event->type() == QEvent::FocusIn)
            m_handler();
        // The event is watched, not consumed; the control still has to receive its focus.
        return false;
    }

private:
    std::function<void()> m_handler;
};

void onEnter(QWidget* control, std::function<void()> handler)
{
    new EnterFilter(control, std::move(handler));
}

} // namespace

// The notebook must already hold its pages at indexes 0, 1 and 2, since they are fetched by
// position and built on straight away.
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
    // The display does not know these pages. It announces new results and the two slots put them
    // on the controls, so the connections follow the building of what the slots touch.
    connect(&display, &ContractDisplay::statusChanged, this, &ContractPages::applyStatus);
    connect(&display, &ContractDisplay::notesChanged, this, &ContractPages::applyNotes);
    // ContractEditing finds its controls by object name, so it is created and attached once the
    // pages carry them. Renaming a control on the form breaks that link without a compile error.
    m_editing = new ContractEditing(notebook, session, display, this);
    m_editing->attach();
    // Each pop-up panel closes as its own button closes it.
    m_panelClosers = {{m_compositionPanel, [this] { sButton3Click(); }}, {m_remindersPanel, [this] { SpeedButton3Click(); }},
                      {m_statementPanel, [this] { sButton6Click(); }},   {m_balancePanel, [this] { SpeedButton2Click(); }},
                      {m_panel1, [this] { SpeedButton22Click(); }},       {m_panel2, [this] { SpeedButton13Click(); }},
                      {m_panel4, [this] { Button1Click(); }}};
    // A key that the focused control does not use travels up through its parents to the notebook,
    // which is how one filter here sees Esc from the controls of the pages. A control that
    // consumes Esc keeps it.
    notebook->installEventFilter(this);
}

// Closing through the listed handlers matters because some do more than hide. With the balance
// panel in front, opening the statement panel first runs SpeedButton2Click, which refreshes the
// display, and the entity panel closes its query in the same way.
void ContractPages::openPanel(QFrame* panel)
{
    // One panel at a time: the one in front closes as its own button would close it.
    for (const auto& [other, close] : std::as_const(m_panelClosers))
        if (other != panel && other->isVisible())
            close();
    panel->show();
    // The panels overlap one another and the scroll area, and siblings are stacked in order of
    // creation, so showing one is not enough to bring it to the front.
    panel->raise();
}

bool ContractPages::closeOpenPanel()
{
    // The result tells the event filter whether Esc did something. With no panel visible it is
    // false and the key goes on to its usual handling. A panel on a page that is not in front does
    // not count as visible.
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

// The summary and the edit page are both bound to this one dataset, so they show the same row and
// an edit on one appears on the other.
Dataset* ContractPages::contract() const
{
    return m_session.DM()->tblRegistros;
}

QPushButton* ContractPages::commandButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // The name must be set before this call, since the command is derived from it when the button
    // is connected.
    connectCommand(b);
    return b;
}

// The summary's layout is the form ContractShowPage.ui; here its boxes are bound and its buttons wired.
QWidget* ContractPages::buildShowPage(QWidget* page)
{
    TDM* dm = m_session.DM();
    Dataset* r = dm->tblRegistros;
    auto* content = scrolled(page, new QWidget);
    // The form object holds nothing but pointers and ends with this function. The widgets belong
    // to the content, so those needed later are copied into members below.
    Ui::ContractShowPage ui;
    ui.setupUi(content);
    connectViewButtons({ui.SpeedButton15, ui.SpeedButton12, ui.SpeedButton16}, 0);
    m_activeCounters << ui.Label97;
    m_closedCounters << ui.Label98;
    m_light = ui.StopLightSensor1;
    // The callbacks are tested at the click, not here, so they may be assigned after the pages are
    // built. The named command goes first, and onEditar is the fallback when no command runner is
    // set.
    connect(ui.sBitBtn37, &QPushButton::clicked, this, [this] {
        if (runCommand)
            runCommand(QStringLiteral("sBitBtn37Click"));
        else if (onEditar)
            onEditar();
    });
    connect(ui.sBitBtn4, &QPushButton::clicked, this, &ContractPages::sBitBtn4Click);
    // Here the button sBitBtn29, for example, sends "sBitBtn29Click".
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
    // Three shares by three parts give nine names, from AgendadosU, AgendadosE and AgendadosT to
    // RegistradosT. With the five above, the form needs fourteen labels, such as lblAgendadosU.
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
    // The tabs are remembered as widgets and not as numbers, because applyStatus asks for their
    // position each time it shows or hides one.
    m_pageControl2 = ui.PageControl2;
    m_tabObjeto = ui.TabSheet7;
    m_tabAdicionais = ui.TabSheet15;
    m_tabLicitacoes = ui.TabSheet18;
    buildTendersTab(m_tabLicitacoes);
    return content;
}

// Every field in the list needs a label called "lbl" plus the field on the given form. Where
// assertions are enabled, a name without its label stops at once and tells the field, so the lists
// and the form have to change together.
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
    // The name is read once, at connection, and kept by value; renaming the button later does not
    // change the command. A button without a name would send just "Click".
    const QString handler = button->objectName() + QStringLiteral("Click");
    connect(button, &QAbstractButton::clicked, this, [this, handler] { command(handler); });
}

// The page's layout is the form ContractEditPage.ui; here its fields are bound and its buttons wired.
QWidget* ContractPages::buildEditPage(QWidget* page)
{
    auto* content = scrolled(page, new QWidget);
    Ui::ContractEditPage ui;
    ui.setupUi(content);
    connectViewButtons({ui.SpeedButton15, ui.SpeedButton12, ui.SpeedButton16}, 1);
    // The year and the number are read whole, whatever else the row must give up.
    const int digit = ui.DBEdit2->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Room for four digits and for ten, plus 16 pixels for frame and margins. With digits 7 pixels
    // wide the year gets at least 44 pixels and the number at least 86.
    ui.DBEdit2->setMinimumWidth(digit * 4 + 16);
    ui.DBEdit1->setMinimumWidth(digit * 10 + 16);
    m_phasePanel = ui.sPanel17;
    // Until the first status arrives the panel shows the colour for no phase at all.
    paint(m_phasePanel, phaseColour(std::nullopt));
    // This button locks the page, and editing begins locked, so at the start it has nothing to do.
    ui.sBitBtn3->hide();
    m_activeCounters << ui.Label70;
    m_closedCounters << ui.Label85;
    m_combo1 = ui.ComboBox1;
    m_importButton = ui.sBitBtn5;
    m_apostilleButton = ui.sBitBtn23;
    m_noteButton = ui.sBitBtn19;
    // These buttons run methods of this class directly. A button listed here must stay out of the
    // command groups below, or one click would do two things.
    const QList<std::pair<QAbstractButton*, void (ContractPages::*)()>> own{
        {ui.sBitBtn2, &ContractPages::sBitBtn2Click},     {ui.sBitBtn3, &ContractPages::sBitBtn3Click},
        {ui.sBitBtn4, &ContractPages::sBitBtn4Click},     {ui.sBitBtn7, &ContractPages::sBitBtn7Click},
        {ui.SpeedButton33, &ContractPages::SpeedButton33Click}, {ui.sBitBtn35, &ContractPages::sBitBtn35Click},
        {ui.SpeedButton8, &ContractPages::SpeedButton8Click},   {ui.sBitBtn47, &ContractPages::M30},
        {ui.sBitBtn42, &ContractPages::sBitBtn42Click},   {ui.SpeedButton11, &ContractPages::SpeedButton11Click},
        {ui.SpeedButton20, &ContractPages::SpeedButton20Click}, {ui.SpeedButton25, &ContractPages::SpeedButton25Click},
        {ui.sBitBtn1, &ContractPages::sBitBtn1Click},     {ui.SpeedButton31, &ContractPages::SpeedButton31Click},
        {ui.SpeedButton32, &ContractPages::SpeedButton32Click}};
    for (const auto& [button, handler] : own)
        connect(button, &QAbstractButton::clicked, this, handler);
    // The lookup buttons beside the fields and the command panel run the main window's commands.
    for (QAbstractButton* b : {ui.sBitBtn6, ui.sBitBtn26, ui.sBitBtn28, ui.sBitBtn5, ui.sBitBtn23, ui.sBitBtn19})
        connectCommand(b);
    for (QAbstractButton* b : {ui.SpeedButton6, ui.SpeedButton7, ui.SpeedButton1, ui.SpeedButton9, ui.SpeedButton5, ui.SpeedButton10})
        connectCommand(b);
    // The search takes in every button of the panel, at whatever depth, so a new one becomes a
    // command just by being placed there with a name. The calculator button is left out because it
    // already has its own handler above.
    for (QAbstractButton* b : ui.Panel13->findChildren<QAbstractButton*>())
        if (b != ui.sBitBtn1)
            connectCommand(b);

    bindEditFields(ui);
    m_totalsBevel = ui.SMBevel2;
    m_importPanel = ui.Panel9;
    // The import panel and the notes panel stay hidden until applyStatus learns from the contract
    // whether they apply.
    m_importPanel->hide();
    m_notesPanel = ui.Panel12;
    m_notesPanel->hide();
    // This balance is bound to no column. It is calculated, and applyNotes writes it when the
    // display reports new notes, so the look is made read-only instead of a binder.
    m_saldo = ui.XNumEdit1;
    ReadOnlyLook::apply(m_saldo);
    // Entering either of these dates offers a value taken from another date of the contract,
    // provided the field is still empty.
    onEnter(ui.DBDateEdit1, [this] { DBDateEdit1Enter(); });
    onEnter(ui.XDBDateEdit7, [this] { XDBDateEdit7Enter(); });
    bindRecords(ui);
    // The records panel folds away to its strip of buttons and opens again from it.
    m_recordsPanel = ui.sPanel1;
    m_expandRecords = ui.SpeedButton31;
    m_collapseRecords = ui.SpeedButton32;
    // The records start open, so the button that opens them is hidden; from here on the two
    // buttons take turns.
    m_expandRecords->hide();

    // The panels are given the page, not the scrolled content, as their parent. They stay at their
    // place while the form scrolls, and because they come after the scroll area they can lie on
    // top of it.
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

// The form is passed by reference and is gone after building, so nothing connected or kept here
// may refer to it, only to the widgets it names.
void ContractPages::bindEditFields(const Ui::ContractEditPage& ui)
{
    Dataset* r = contract();
    // Locked: the page's contract is edited only once it is unlocked. Type and expense nature are
    // picked from their registers or typed (an unregistered name becomes the placeholder when the
    // field is left).
    const QList<std::pair<QLineEdit*, const char*>> edits{
        {ui.DBEdit2, "ANO"},       {ui.DBEdit1, "CONTRATO"},  {ui.DBEdit10, "ENTIDADE"},
        {ui.DBEdit11, "UNIDADENEGOCIO"}, {ui.RxDBLookupCombo1->lineEdit(), "TIPO"}, {ui.DBEdit3, "LOCAL"},
        {ui.DBEdit7, "PROCESSO2"}, {ui.DBEdit5, "MOEDA"},     {ui.RxDBLookupCombo3->lineEdit(), "NATUREZADESP"},
        {ui.DBEdit8, "FORMAREM"},  {ui.DBEdit4, "MODALIDADELICITA"}};
    // For type and expense nature the binder works on the text field inside the combo box. A combo
    // box has such a field only while it is editable, so the form must keep both editable.
    for (const auto& [edit, field] : edits)
        (new LineEditBinder(edit, r, QLatin1String(field)))->setReadOnly(true);
    const QList<std::pair<TXDBDateEdit*, const char*>> dates{
        {ui.DBDateEdit2, "DTINICIO"}, {ui.DBDateEdit3, "DTFINAL"}, {ui.DBDateEdit1, "DATACELEBRA"}, {ui.XDBDateEdit7, "PREVULTEMBARQ"}};
    for (const auto& [edit, field] : dates) {
        edit->setDataSource(r);
        edit->setDataField(QLatin1String(field));
        edit->setDataReadOnly(true);
    }
    const QList<std::pair<TXDBNumEdit*, const char*>> numbers{
        {ui.XDBNumEdit5, "VLCONTINICIAL"}, {ui.XDBNumEdit4, "TOTALCT"},    {ui.XDBNumEdit1, "VLINICIAL"},
        {ui.XDBNumEdit2, "MULTARESC"},     {ui.XDBNumEdit16, "VALORU"},    {ui.XDBNumEdit17, "VALORI"},
        {ui.XDBNumEdit14, "IRF"},          {ui.XDBNumEdit6, "TOTAGENDADOS"}, {ui.XDBNumEdit9, "TOTPROG"},
        {ui.XDBNumEdit7, "TOTPAGO"},       {ui.XDBNumEdit12, "TOTREGISTRADOS"}, {ui.XDBNumEdit8, "VALOR"},
        {ui.XDBNumEdit10, "TOTEMBARQUE"},  {ui.XDBNumEdit11, "TOTEMBARQUEP"}, {ui.XDBNumEdit23, "TOTALEMPENHADO"},
        {ui.XDBNumEdit24, "TOTALPARAEMPENHAR"}};
    for (const auto& [edit, field] : numbers) {
        edit->setDataSource(r);
        edit->setDataField(QLatin1String(field));
        edit->setDataReadOnly(true);
    }
    // applyStatus colours these by object name according to the totals that count for the balance.
    // XDBNumEdit8, the available value, is kept apart because it is highlighted whatever the
    // status says.
    m_totalEdits = {ui.XDBNumEdit6, ui.XDBNumEdit9, ui.XDBNumEdit7, ui.XDBNumEdit12, ui.XDBNumEdit10, ui.XDBNumEdit11, ui.XDBNumEdit23};
    m_available = ui.XDBNumEdit8;

    // The contract's texts: Enter breaks the line in all of them but the rescission clause.
    const QList<std::pair<RichTextEdit*, const char*>> rich{
        {ui.DBRichEdit3, "OBJETO"}, {ui.DBRichEdit4, "QUALIFICA"}, {ui.DBRichEdit5, "CRITERIOS"},
        {ui.DBRichEdit6, "CRIT_RENOVA"}, {ui.DBRichEdit7, "OBSERVACAO"}};
    for (const auto& [edit, field] : rich)
        (new RichTextBinder(edit, r, QLatin1String(field)))->setReadOnly(true);
    for (const auto& [edit, field] : {std::pair{ui.DBMemo1, "DESCRFORMA"}, std::pair{ui.DBMemo2, "ARQUIVAMENTO"},
                                      std::pair{ui.DBMemo4, "MULTARESCI"}})
        (new MemoBinder(edit, r, QLatin1String(field)))->setReadOnly(true);
}

void ContractPages::bindRecords(const Ui::ContractEditPage& ui)
{
    TDM* dm = m_session.DM();
    m_pageControl1 = ui.PageControl1;
    // The tab of this grid is shown or hidden with the status, so the widget is kept for finding
    // its position.
    m_tabApostilamento = ui.DBGrid11;
    // Each grid lists its rows under the captions of the window that edits them; the notes and
    // products under their fields' labels.
    using Columns = QList<GridColumn>;
    Columns productLines;
    for (const QString& field : ContractFields::productLineListFields())
        productLines.append({field, QString()});
    // One row per grid: the view, its dataset and its columns. The notes come from the display
    // instead of the data module, and their empty column list makes bindGrid show every field but
    // the contract key. An entry needs both a view on the form and a dataset that outlives it.
    const QList<std::tuple<QTableView*, Dataset*, Columns>> records{
        {ui.DBGrid2, dm->tblAditivos, recordColumns(amendmentsDeclaration())},
        {ui.DBGrid6, dm->TblEventos, recordColumns(eventsDeclaration())},
        {ui.DBGrid3, dm->TblReajustes, recordColumns(adjustmentsDeclaration())},
        {ui.DBGrid4, dm->tblRecursos, recordColumns(resourcesDeclaration())},
        {ui.DBGrid8, dm->TblPagamentos, paymentListColumns()},
        {ui.DBGrid1, dm->TblMultas, recordColumns(finesDeclaration())},
        {ui.DBGrid9, dm->TblAnalise, recordColumns(evaluationsDeclaration())},
        {ui.DBGrid12, dm->TblRegistraSolucao, recordColumns(solutionsDeclaration())},
        {ui.DBGrid10, dm->tblGarantias, recordColumns(guaranteesDeclaration())},
        {ui.DBGrid11, dm->TblApostilamento, recordColumns(apostillesDeclaration())},
        {ui.DBGrid13, dm->TblAcoFases, contractPhaseColumns()},
        {ui.grdProgramaPG, dm->TblProgramaPG, recordColumns(programmingDeclaration())},
        {ui.grdNotas, m_display.TblNotas(), Columns()},
        {ui.DBGrid7, dm->tblGestorContrato, linkedColumns(contractManagersDeclaration())},
        {ui.DBGrid5, dm->TblContatoReg, linkedColumns(contractContactsDeclaration())},
        {ui.grdDocumentos, dm->TblDocContrato, linkedColumns(contractDocumentsDeclaration())},
        {ui.grdEmbarques, dm->TblEmbarque, recordColumns(shipmentsDeclaration())},
        {ui.grdProdutos, dm->TblProdContrato, productLines},
    };
    for (const auto& [view, dataset, columns] : records) {
        bindGrid(view, dataset, columns);
        // A double click opens the records' editor on the contract in hand, even on an empty grid.
        const QString command = recordsCommand(view->objectName());
        // Thirteen of the grids have a command. Programming, notes, documents, shipments and
        // products have none, and a double click there opens nothing.
        if (!command.isEmpty())
            connect(view, &QAbstractItemView::doubleClicked, this, [this, command] {
                if (runCommand)
                    runCommand(command);
            });
    }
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
    // The labels go to the dataset, not to the view, so they hold wherever its columns are shown
    // under their own labels.
    for (const auto& [field, label] : columns)
        c->setFieldLabel(field, label);
    QTableView* g = grid(c, QStringLiteral("SMDBGrid5"));
    // Puts the five columns first, in the order listed. The visual position is asked again for
    // every move because earlier moves shift it: with UNIDADEGESTORA fourth and CODIGOUNIDADE
    // fifth, moving the latter to the front pushes UNIDADEGESTORA to fifth, and from there it goes
    // to second. A field the dataset does not have gives -1 and is passed over.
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
    // A reset can undo the arrangement or bring the columns for the first time. Doing it again on
    // columns already in order changes nothing.
    connect(c, &Dataset::rowsReset, g, arrange);
    l->addWidget(g, 1);
    auto* form = new QGridLayout;
    form->addWidget(caption(QStringLiteral("Item")), 0, 0);
    // sButton1Click looks this field up by its name to put the cursor in it after adding a row.
    form->addWidget(lineEdit(c, QStringLiteral("ITEM"), QStringLiteral("DBEdit40")), 0, 1);
    form->addWidget(caption(QStringLiteral("Vl Original")), 0, 2);
    TXDBNumEdit* vi = numEdit(c, QStringLiteral("VALORI"), QStringLiteral("XDBNumEdit30"));
    form->addWidget(vi, 0, 3);
    form->addWidget(caption(QStringLiteral("Vl contratual")), 0, 4);
    TXDBNumEdit* va = numEdit(c, QStringLiteral("VALORA"), QStringLiteral("XDBNumEdit31"));
    form->addWidget(va, 0, 5);
    // These two are remembered because sBitBtn35Click opens or closes them for writing whenever
    // the panel is shown.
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
    // A reminder has no table of its own: its date, days and message are columns of the contract
    // row, so they are edited and saved with the contract.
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
    // sButton7Click finds this choice by name. The two options exclude each other because they
    // share the group box as parent, and the file is preselected so one is chosen from the start.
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
    // The position of an option is also its button number and pairs with the number kept in the
    // column: the third option, programmed payments, is 2. Changing the order of the texts would
    // give stored contracts another meaning, so new options belong at the end, with their number
    // added to the binder's list.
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
    // The same pairing with 0, 1 and 2, in a separate button group so that choosing here leaves
    // the payment option alone.
    new RadioGroupBinder(shipGroup, r, QStringLiteral("CONSIDERAEMBARQ"), {0, 1, 2});
    l->addWidget(ship);
    m_grossBox = new QCheckBox(QStringLiteral("Considerar valor bruto (pagamento)"));
    m_grossBox->setObjectName(QStringLiteral("DBCheckBox1"));
    // The box stays disabled until M30 has checked the user and opens the panel.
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
    // Larger fonts can need more room than the fixed size. Width and height are compared
    // separately, so a wanted size of 380 by 230 gives 380 by 246 and the panel never becomes
    // smaller than planned.
    f->resize(f->sizeHint().expandedTo(QSize(345, 246)));
    return f;
}

void ContractPages::setComboItems(QComboBox* combo, const QStringList& items, const QString& text)
{
    // Refilling is not a choice made by the user, so signals stay off until the function returns
    // and handlers of the combo box are not run.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // Choosing an index writes that item's text into the field, so the text is set after it. This
    // lets the field show something that is not in the list, or nothing. An empty list takes -1,
    // Qt's value for no selection.
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    combo->setEditText(text);
}

void ContractPages::clearDocumentCombos()
{
    // Clears the document lists of the edit page and of the summary; the third list holds notes
    // and is left alone.
    setComboItems(m_combo1, {}, {});
    setComboItems(m_combo3, {}, {});
}

// Puts one complete status on both pages. Fields that may be absent, such as the captions, leave
// the former text standing, and the document lists are refilled only when a contract is shown.
void ContractPages::applyStatus(const DisplayStatus& s)
{
    for (QLabel* l : m_activeCounters)
        l->setText(s.ativos);
    for (QLabel* l : m_closedCounters)
        l->setText(s.encerrados);
    // The status names the totals to highlight by object name, for example "XDBNumEdit6". The
    // others are painted plain each time, so no highlight is left over from the previous contract.
    for (TXDBNumEdit* e : m_totalEdits)
        paint(e, s.highlighted.contains(e->objectName()) ? kTotalHighlight : kTotalPlain);
    paint(m_available, kTotalHighlight);
    // The number is carried over unchanged from one enumeration to the other, so both must keep
    // the same values for the same lights.
    m_light->setState(static_cast<StopLightSensor::TStopLights>(int(s.light)));
    m_importButton->setVisible(s.embarque);
    m_apostilleButton->setVisible(s.apostilamento);
    m_pageControl1->setTabVisible(m_pageControl1->indexOf(m_tabApostilamento), s.apostilamento);
    m_noteButton->setVisible(s.notaEmpenho);
    m_notesPanel->setVisible(s.notaEmpenho);
    m_pageControl2->setTabVisible(m_pageControl2->indexOf(m_tabAdicionais), s.infAdicionais);
    // The tab chosen here is one that can be seen: the additional data when the contract has them,
    // otherwise the object. A status therefore also takes the user away from another tab of this
    // group.
    m_pageControl2->setCurrentWidget(s.infAdicionais ? m_tabAdicionais : m_tabObjeto);
    m_pageControl2->setTabVisible(m_pageControl2->indexOf(m_tabLicitacoes), s.licitacao);
    if (s.balanceCaption)
        m_totalsBevel->setTitle(*s.balanceCaption);
    paint(m_phasePanel, s.phaseBackground);
    if (s.phaseCaption)
        m_phasePanel->setText(*s.phaseCaption);
    // Both conditions are needed, so a status without a contract hides the panel whatever its
    // import flag says.
    m_importPanel->setVisible(s.contractShown && s.importPanel);
    if (s.contractShown) {
        // With no documents this gives an empty string, which then clears the text of both lists.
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
    // The right to write is worked out at every opening, because the page may have been locked or
    // unlocked since the last one. A consultation user can look at the composition but not change
    // it, even on an unlocked page.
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
    // The new row needs the contract's key and business unit, which are taken from the row on
    // screen at this moment.
    CompositionContract c{r->value(QStringLiteral("ANO")), r->asString(QStringLiteral("CONTRATO")),
                          r->asString(QStringLiteral("ENTIDADE")), r->asString(QStringLiteral("UNIDADENEGOCIO"))};
    // The cursor moves only when the row was really started; a refusal leaves the focus where it
    // was.
    if (newCompositionRow(*m_session.DM()->tblComposicao, c))
        if (QWidget* item = m_compositionPanel->findChild<QWidget*>(QStringLiteral("DBEdit40")))
            item->setFocus();
}

void ContractPages::sButton2Click()
{
    Dataset* comp = m_session.DM()->tblComposicao;
    Prompter* p = Prompter::instance();
    // Checked before asking, so the user is not made to confirm the deletion of nothing.
    if (!comp->isOpen() || comp->isEmpty()) {
        if (p)
            p->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    // A row is removed only on a yes. With no prompter to ask, nothing is deleted.
    if (p && p->confirm(QStringLiteral("Vai excluir este item ?"), QStringLiteral("Confirmação")))
        comp->remove();
}

// The close button, Esc and the opening of another panel all come through here, so anything that
// must happen at closing belongs in this method.
void ContractPages::sButton3Click()
{
    Dataset* r = contract();
    CompositionContract c{r->value(QStringLiteral("ANO")), r->asString(QStringLiteral("CONTRATO")),
                          r->asString(QStringLiteral("ENTIDADE")), r->asString(QStringLiteral("UNIDADENEGOCIO"))};
    // The lock state goes along with the contract's key, so the closing step knows whether the
    // page was open for writing.
    closeComposition(*m_session.DM()->tblComposicao, c, m_locked);
    m_compositionPanel->hide();
}

void ContractPages::SpeedButton8Click()
{
    // Only a null counts as empty: with 30 days in the settings a contract without a value gets
    // 30, while a stored 0 stays 0. A row not yet in edit state is put into it first, and if that
    // is refused the value is left alone and the panel opens all the same.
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
    // Without a contract there is nothing to make a statement of, so the panel does not open.
    if (!r->isOpen() || r->isEmpty())
        return;
    openPanel(m_statementPanel);
}

void ContractPages::sButton4Click()
{
    // The composition as stored, grouped by managing unit; a pending row is stored first.
    Dataset* c = m_session.DM()->tblComposicao;
    // The report reads from the database by connection name and would not see a row still being
    // edited. If that row cannot be stored, the preview is given up instead of showing figures
    // that differ from the screen.
    if (c && c->isEditing() && !c->post())
        return;
    Dataset* r = contract();
    QString error;
    // A preview that returns false without a text ends quietly; the user is warned only when there
    // is a reason to show.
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
    // Hiding the panel does not change its options, so the choice can still be read on the next
    // line.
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
    // An empty name means there is no file to hand over, and then no program is started.
    const QString file = ContractStatement::fileToSend(m_session.state);
    if (!file.isEmpty())
        ExecFile(file, openRunner);
}

void ContractPages::M16()
{
    SharedState& s = m_session.state;
    // Checked before anything is written, so a consultation user leaves no statement file and no
    // change in the shared key.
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
    // The mail callback takes no arguments; the shared state is how it learns which contract is
    // meant, so the key has to be set before the call.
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
    // Enabling the box is not enough, because its binder holds a read-only state of its own and
    // would still refuse the change. The binder is found as a child of the box.
    if (auto* binder = m_grossBox->findChild<FieldBinder*>())
        binder->setReadOnly(false);
    openPanel(m_balancePanel);
}

void ContractPages::SpeedButton2Click()
{
    m_balancePanel->hide();
    // The options decide what is deducted to reach the available value, so the display is worked
    // out again once the panel closes. Leaving it by Esc or for another panel comes here too.
    m_display.senaforo();
}

void ContractPages::DBDateEdit1Enter()
{
    Dataset* r = contract();
    // Only an empty date on an unlocked page is filled, so a date already entered is never
    // overwritten by passing through the field.
    if (m_locked || !r->isOpen() || r->isEmpty() || !r->isNull(QStringLiteral("DATACELEBRA")))
        return;
    // The start date is the proposal for the signing date. The row is put into edit state if it is
    // not there yet, and nothing is written when that is refused.
    if (r->isEditing() || r->edit())
        r->setValue(QStringLiteral("DATACELEBRA"), r->value(QStringLiteral("DTINICIO")));
}

void ContractPages::XDBDateEdit7Enter()
{
    Dataset* r = contract();
    // Unlike the signing date, this one does not start an edit by itself: the row must already be
    // in edit state. Without a final date there is nothing to count back from.
    if (m_locked || !r->isEditing() || !r->isNull(QStringLiteral("PREVULTEMBARQ")) || r->isNull(QStringLiteral("DTFINAL")))
        return;
    // Twenty-five days before the end: a contract ending on 31 December gets 6 December, and one
    // ending on 10 March 2023 gets 13 February.
    r->setValue(QStringLiteral("PREVULTEMBARQ"), r->asDate(QStringLiteral("DTFINAL")).addDays(-25));
}

void ContractPages::SpeedButton11Click()
{
    Dataset* r = contract();
    if (m_locked || !r->isOpen() || r->isEmpty())
        return;
    // The process is emptied in the row being edited; it reaches the database when that row is
    // saved.
    if (r->isEditing() || r->edit())
        r->clearValue(QStringLiteral("PROCESSO2"));
}

QPushButton* ContractPages::newContractButton()
{
    // The button has no parent yet, so the caller owns it until it is put into a layout or given a
    // parent. It shares its name and its handler with the buttons on the forms.
    auto* b = new QPushButton(QStringLiteral("Novo (Ins)"));
    b->setObjectName(QStringLiteral("sBitBtn4"));
    connect(b, &QPushButton::clicked, this, &ContractPages::sBitBtn4Click);
    return b;
}

void ContractPages::SomenteLeitura()
{
    m_editing->SomenteLeitura();
    // The state is read back instead of being assumed, since ContractEditing decides it. The other
    // methods here test this copy, so every call that can change the lock must be followed by this
    // line.
    m_locked = m_editing->locked();
}

void ContractPages::PermiteGravar()
{
    m_editing->PermiteGravar();
    m_locked = m_editing->locked();
}

bool ContractPages::GravaRegistro()
{
    // The result must reach the caller: the search and the filter of contracts stop on false, so
    // that an edit that could not be stored is not replaced by another contract.
    return m_editing->GravaRegistro();
}

void ContractPages::sBitBtn4Click()
{
    m_editing->sBitBtn4Click();
    // Starting a contract can change the lock, so the copy is refreshed here and in the same way
    // after a deletion.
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
    // Several grids can lead to one editor: amendments, apostilles and phases share a command, and
    // so do evaluations and solutions. The table is built at the first call and kept.
    static const QHash<QString, QString> commands{
        {QStringLiteral("DBGrid2"), QStringLiteral("sBitBtn8Click")},   {QStringLiteral("DBGrid11"), QStringLiteral("sBitBtn8Click")},
        {QStringLiteral("DBGrid13"), QStringLiteral("sBitBtn8Click")},  {QStringLiteral("DBGrid5"), QStringLiteral("sBitBtn17Click")},
        {QStringLiteral("DBGrid4"), QStringLiteral("sBitBtn11Click")},  {QStringLiteral("DBGrid3"), QStringLiteral("sBitBtn10Click")},
        {QStringLiteral("DBGrid6"), QStringLiteral("sBitBtn9Click")},   {QStringLiteral("DBGrid7"), QStringLiteral("sBitBtn30Click")},
        {QStringLiteral("DBGrid10"), QStringLiteral("sBitBtn15Click")}, {QStringLiteral("DBGrid1"), QStringLiteral("sBitBtn13Click")},
        {QStringLiteral("DBGrid8"), QStringLiteral("sBitBtn12Click")},  {QStringLiteral("DBGrid9"), QStringLiteral("sBitBtn14Click")},
        {QStringLiteral("DBGrid12"), QStringLiteral("sBitBtn14Click")},
    };
    // A grid that is not listed gives an empty string, which bindRecords takes as no double click.
    return commands.value(grid);
}

QFrame* ContractPages::buildDescriptionPanel(QWidget* page, const QString& name, const QString& title, const QString& field,
                                             const QString& closeName, const QRect& geometry)
{
    QFrame* f = panel(page, name, title, geometry);
    auto* memo = new QPlainTextEdit(f);
    // The memo is named after its panel, so Panel1 holds Panel1Memo.
    memo->setObjectName(name + QStringLiteral("Memo"));
    (new MemoBinder(memo, contract(), field))->setReadOnly(true);
    f->layout()->addWidget(memo);
    auto* close = new QPushButton(QStringLiteral("Fecha"), f);
    close->setObjectName(closeName);
    // The button hides the panel directly, while Esc and another panel use SpeedButton22Click or
    // SpeedButton13Click. Both ways just hide it today; a closing step added to those methods
    // would have to be connected here as well.
    connect(close, &QPushButton::clicked, f, &QWidget::hide);
    f->layout()->addWidget(close);
    return f;
}

QFrame* ContractPages::buildEntityPanel(QWidget* page)
{
    // The query is only prepared here. SpeedButton33Click gives it the entity and opens it, so
    // building the page reads nothing from this table.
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
        // The row number advances after the box is placed, so a caption and its value share a row
        // and the next pair starts below.
        g->addWidget(valueBox(m_qDadosEntidade, QLatin1String(field)), row++, 1);
    }
    g->addWidget(caption(QStringLiteral("Observações")), row, 0, Qt::AlignTop);
    auto* remarks = new QPlainTextEdit;
    remarks->setObjectName(QStringLiteral("Panel4Observacoes"));
    (new MemoBinder(remarks, m_qDadosEntidade, QStringLiteral("OBSERVACOES")))->setReadOnly(true);
    g->addWidget(remarks, row++, 1);
    // The value boxes do not ask for width themselves, so the second column is told to take what
    // is left.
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
    // The entity also becomes the current one in the shared state, which outlasts the panel and is
    // read by other parts of the program.
    m_session.state.EntidadeAtual = r->asString(QStringLiteral("ENTIDADE"));
    // The query may still be open on an earlier entity, so it is closed before the parameter
    // changes and then opened with the new one.
    m_qDadosEntidade->close();
    m_qDadosEntidade->setParam(QStringLiteral("ENTIDADE"), m_session.state.EntidadeAtual);
    m_qDadosEntidade->open(Dataset::ErrorPolicy::Quiet);
    // The query opens without reporting errors, so a failure and an entity with no record end
    // alike: the message is shown and the panel stays closed.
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
    // The entity's data are released with the panel, and the next opening reads them afresh.
    m_qDadosEntidade->close();
}

void ContractPages::sBitBtn1Click()
{
    showCalculatorDialog(m_notebook->window());
}

void ContractPages::SpeedButton31Click()
{
    // Showing the records and swapping the two buttons belong together; SpeedButton32Click is the
    // exact reverse, so one of the buttons is on offer at any time.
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
    // This asks whether the records were folded away, not whether they can be seen. While another
    // page of the notebook is in front they are not visible, yet they still count as expanded.
    return !m_pageControl1->isHidden();
}

void ContractPages::addCounters(QHBoxLayout* row, const QString& activeName, const QString& closedName)
{
    auto* ativos = new QLabel(QStringLiteral("0"));
    ativos->setObjectName(activeName);
    auto* encerrados = new QLabel(QStringLiteral("0"));
    encerrados->setObjectName(closedName);
    // Once in these lists the new labels follow every status together with those of the forms. The
    // names are given by the caller because several pages show the same two counts.
    m_activeCounters << ativos;
    m_closedCounters << encerrados;
    row->addWidget(new QLabel(QStringLiteral("Ativos:")));
    row->addWidget(ativos);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Encerrados:")));
    row->addWidget(encerrados);
}
