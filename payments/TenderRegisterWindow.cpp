/*
 * Runs a modal register of tenders, their lots and products, and their participants and bids, on
 * three pages over six datasets taken from DM3. Moving a row starts a loading chain: tenders
 * reload lots, then products, participants and bids, each step taking its parameters from the rows
 * above it. m_loading silences the row handlers while the chain itself moves rows. Commands that
 * change data through TenderRules ask guardRefuses(), settle the pending edit and then re-enter
 * the chain at the step the change reaches. done() stores what is still typed and leaves the
 * datasets reopened.
 */
#include "TenderRegisterWindow.h"

#include "LotProductsEditor.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "TenderReports.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DM3.h"
#include "data/PendingRow.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "lookup/LookupDialog.h"
#include "numedit/DBNumEdit.h"
#include "richedit/RichTextEdit.h"
#include "startup/Session.h"
#include "startup/SharedState.h"
#include "tenders/TenderRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

using TenderRules::Command;

namespace {

// The field names also serve as parameter names for the filters and, through boundEdit(), as
// object names that newTender() and newLot() search for.
const QString kNumero = QStringLiteral("NUMERO");
const QString kLote = QStringLiteral("LOTE");
// What the user types into a lot.
const QString kLotEntries[] = {QStringLiteral("LOTE"), QStringLiteral("DATA"), QStringLiteral("HORA"),
                               QStringLiteral("OBSERVACAO")};
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kVinculo = QStringLiteral("VINCULO");
const QString kProduto = QStringLiteral("PRODUTO");
const QString kYellow = QStringLiteral("background-color: #ffff99;");

QLabel* title(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(30);
    return l;
}

// The object name is the field's name. newTender() finds the number field by it, so any further
// edit on NUMERO has to be renamed, as boundLabel() does.
QLineEdit* boundEdit(Dataset* d, const QString& field, QWidget* parent, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(field);
    LineEditBinder* b = Bind::edit(e, d, field);
    if (readOnly) {
        b->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

TXDBDateEdit* boundDate(Dataset* d, const QString& field, QWidget* parent)
{
    auto* e = new TXDBDateEdit(parent);
    e->setObjectName(field);
    e->setDataSource(d);
    e->setDataField(field);
    e->setMaximumWidth(130);
    return e;
}

RichTextEdit* boundRich(Dataset* d, const QString& field, QWidget* parent)
{
    auto* e = new RichTextEdit(parent);
    e->setObjectName(field);
    Bind::richText(e, d, field);
    e->setMinimumHeight(50);
    return e;
}

// Read-only takes three steps: the editor stops writing to the dataset, its button is disabled,
// and NoFocus keeps Tab and Enter from stopping on it.
TXDBNumEdit* boundNumber(Dataset* d, const QString& field, const QString& name, QWidget* parent, bool readOnly = false)
{
    auto* e = new TXDBNumEdit(parent);
    e->setObjectName(name);
    e->setDataSource(d);
    e->setDataField(field);
    if (readOnly) {
        e->setDataReadOnly(true);
        e->setEnabledBtn(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Adding the control to the layout makes it a child of box, so the parent it was created with is
// only temporary.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(new QLabel(label, box));
    l->addWidget(control);
    return box;
}

// A frameless read-only edit stands in for a label, so the text follows the dataset through the
// same binder as the other edits. Renaming it keeps NUMERO and LOTE as object names of the fields
// the user types into.
QWidget* boundLabel(Dataset* d, const QString& field, const QString& name, QWidget* parent)
{
    QLineEdit* e = boundEdit(d, field, parent, true);
    e->setObjectName(name);
    e->setFrame(false);
    return e;
}

} // namespace

// The dataset pointers are fetched through m_dm, and members are initialised in the order of their
// declaration, so the class has to declare m_dm ahead of them.
TenderRegisterWindow::TenderRegisterWindow(Session& session, SharedState& state, TenderWindowHooks hooks, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_dm(session.DM3())
    , m_tenders(m_dm->dataset(QStringLiteral("TblLicitacoes")))
    , m_lots(m_dm->dataset(QStringLiteral("TblDataLicita")))
    , m_products(m_dm->dataset(QStringLiteral("TblLotesLicita")))
    , m_participants(m_dm->dataset(QStringLiteral("TblEntidadeLicita")))
    , m_bids(m_dm->dataset(QStringLiteral("TblLotesEntida")))
    , m_tieBreak(m_dm->dataset(QStringLiteral("TblLotesEntidade2")))
{
    setObjectName(QStringLiteral("TForm98"));
    setWindowTitle(QStringLiteral("Registro de licitações"));
    setModal(true);

    // The statements of this window: the module's datasets read the rows in hand.
    m_tenders->close();
    m_lots->close();
    m_products->close();
    m_participants->close();
    m_bids->close();
    m_tieBreak->close();
    // The casts are used without a null test, so each of these datasets has to be a TableDataset.
    qobject_cast<TableDataset*>(m_tenders)->setFilter(QString());
    qobject_cast<TableDataset*>(m_tenders)->setOrderBy(kNumero);
    // The filter columns are the parameter names that reopen() is given later: lots and
    // participants hang on the tender alone, products on tender and lot, and bids on tender, lot
    // and entity. A column added here needs its value in the matching Abre method.
    qobject_cast<TableDataset*>(m_lots)->setFilterColumns({kNumero});
    qobject_cast<TableDataset*>(m_lots)->setOrderBy(QStringLiteral("NUMERO, LOTE, DATA"));
    qobject_cast<TableDataset*>(m_products)->setFilterColumns({kNumero, kLote});
    qobject_cast<TableDataset*>(m_products)->setOrderBy(QStringLiteral("NUMERO, LOTE, PRODUTO"));
    qobject_cast<TableDataset*>(m_participants)->setFilterColumns({kNumero});
    qobject_cast<TableDataset*>(m_participants)->setOrderBy(QStringLiteral("NUMERO, VINCULO, ENTIDADE"));
    qobject_cast<TableDataset*>(m_bids)->setFilterColumns({kNumero, kLote, kEntidade});
    qobject_cast<TableDataset*>(m_bids)->setOrderBy(QStringLiteral("NUMERO, ENTIDADE, VINCULO, LOTE, PRODUTO"));
    // The tie-break list: every bid of one product, in the order the award meets them.
    qobject_cast<TableDataset*>(m_tieBreak)->setFilterColumns({kNumero, kLote, kProduto});
    qobject_cast<TableDataset*>(m_tieBreak)->setOrderBy(QStringLiteral("VINCULO, ENTIDADE"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(title(QStringLiteral("REGISTRO DE LICITAÇÕES"), this));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildTenderPage(), QStringLiteral("Cadastramento de Licitações"));
    m_pages->addTab(buildLotPage(), QStringLiteral("Cadastramento de lotes"));
    m_pages->addTab(buildParticipantPage(), QStringLiteral("Cadastramento de empresas participantes"));
    root->addWidget(m_pages, 1);
    buildTieBreakPanel();

    // A row moved from a grid or a navigator enters the chain through these three handlers. While
    // reopen() or AbreLicitacoes() holds m_loading they do nothing, because the chain calls its
    // next step itself; without the flag, later steps would run on rows only half read.
    connect(m_tenders, &Dataset::currentChanged, this, [this] {
        if (!m_loading)
            AbreLotes();
    });
    connect(m_lots, &Dataset::currentChanged, this, [this] {
        if (!m_loading)
            AbreProdutosLote();
    });
    // The bids are the only rows that depend on the participant, so this handler starts at the
    // last step.
    connect(m_participants, &Dataset::currentChanged, this, [this] {
        if (!m_loading)
            AbrePropostas();
    });

    resize(1180, 660);
    AbreLicitacoes();
    m_pages->setCurrentIndex(0);
}

TenderRegisterWindow::~TenderRegisterWindow() = default;

// ---- the loading chain ---------------------------------------------------------------------------

void TenderRegisterWindow::reopen(Dataset& rows, const QList<QPair<QString, QVariant>>& params)
{
    // A lot typed and not stored is never read away: it is stored first, or it stays as typed
    // (the reason told) and the lots are not read again.
    if (&rows == m_lots && !storeLot())
        return;
    // The reopening moves the rows, whose handlers would otherwise start the next step halfway.
    m_loading = true;
    rows.close();
    for (const auto& [name, value] : params)
        rows.setParam(name, value);
    // A failed open is not told here. If the rows are not open afterwards, numero() or lote()
    // gives an empty string and the rest of the chain goes on with that as its key.
    rows.open(Dataset::ErrorPolicy::Quiet);
    // The flag is a plain bool, not a counter. Calling reopen() inside a stretch that holds
    // m_loading would end the silence early, which is why AbreLicitacoes() clears it before going
    // on to AbreLotes().
    m_loading = false;
}

// Reads the tenders again from the top and ends on the first one. The flag covers first() as well,
// so the chain runs once, through the call at the end, and not once more for each row change on
// the way.
void TenderRegisterWindow::AbreLicitacoes()
{
    m_loading = true;
    m_tenders->close();
    m_tenders->open(Dataset::ErrorPolicy::Quiet);
    m_tenders->first();
    m_loading = false;
    AbreLotes();
}

// With tender 10, its lot 1 and participant X current, the chain from here opens the lots with
// NUMERO 10, the products with 10 and 1, the participants with 10, and the bids with 10, 1 and X.
// Each step reads its keys only after the step before has settled the current row.
void TenderRegisterWindow::AbreLotes()
{
    reopen(*m_lots, {{kNumero, numero()}});
    AbreProdutosLote();
}

void TenderRegisterWindow::AbreProdutosLote()
{
    reopen(*m_products, {{kNumero, numero()}, {kLote, lote()}});
    AbreParticipantes();
}

// The participants depend on the tender alone, yet a change of lot passes through here on its way
// to the bids, whose key includes the lot.
void TenderRegisterWindow::AbreParticipantes()
{
    reopen(*m_participants, {{kNumero, numero()}});
    AbrePropostas();
}

// Last step of the chain. The entity comes from the participant row in hand, so the methods that
// pick another entity call this to let the bid list follow before the participant is stored.
void TenderRegisterWindow::AbrePropostas()
{
    reopen(*m_bids, {{kNumero, numero()},
                     {kLote, lote()},
                     {kEntidade, m_participants->isOpen() ? m_participants->asString(kEntidade) : QString()}});
}

// Gives the number of the row in hand, which may be typed and not yet stored. Code that needs a
// stored tender has to settle the row first, as deleteTender() does with a new one.
QString TenderRegisterWindow::numero() const
{
    return m_tenders->isOpen() ? m_tenders->asString(kNumero) : QString();
}

QString TenderRegisterWindow::lote() const
{
    return m_lots->isOpen() ? m_lots->asString(kLote) : QString();
}

// ---- building --------------------------------------------------------------------------------------

QPushButton* TenderRegisterWindow::button(const QString& text, const QString& name, void (TenderRegisterWindow::*slot)())
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // A button with autoDefault would take Enter as a click; without it the key goes to
    // keyPressEvent() and moves the focus on.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

// The step in after runs on each click, also at either end of the rows where the current one does
// not change. Passing nullptr leaves the reaction to the currentChanged handlers. The lambdas keep
// the dataset pointer, so the dataset has to outlive the box.
QWidget* TenderRegisterWindow::navigator(Dataset* dataset, const QString& name, void (TenderRegisterWindow::*after)())
{
    auto* box = new QWidget(this);
    box->setObjectName(name);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* prior = new QPushButton(QStringLiteral("◀"), box);
    prior->setObjectName(name + QStringLiteral("Prior"));
    auto* next = new QPushButton(QStringLiteral("▶"), box);
    next->setObjectName(name + QStringLiteral("Next"));
    for (QPushButton* b : {prior, next}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        l->addWidget(b);
    }
    l->addStretch(1);
    connect(prior, &QPushButton::clicked, this, [this, dataset, after] {
        dataset->prior();
        if (after)
            (this->*after)();
    });
    connect(next, &QPushButton::clicked, this, [this, dataset, after] {
        dataset->next();
        if (after)
            (this->*after)();
    });
    return box;
}

// Leaves the edit triggers at Qt's default; each caller turns editing off itself, since rows are
// edited in the bound fields and not in the cells. A new grid has to do the same.
QTableView* TenderRegisterWindow::grid(Dataset* dataset, const QString& name, const QList<GridColumn>& columns)
{
    auto* view = new QTableView(this);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    DatasetGridBinding::bind(view, dataset, columns);
    return view;
}

// Every field here is bound to the current row of m_tenders, so moving in the list or with the
// navigator refills the whole page. The object name NUMERO of the first edit is what newTender()
// looks for.
QWidget* TenderRegisterWindow::buildTenderPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    top->addWidget(labelled(QStringLiteral("Número"), boundEdit(m_tenders, kNumero, page), page), 2);
    top->addWidget(labelled(QStringLiteral("Data"), boundDate(m_tenders, QStringLiteral("DATA"), page), page), 1);
    auto* pathRow = new QWidget(page);
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->addWidget(boundEdit(m_tenders, QStringLiteral("CAMINHOEDITAL"), pathRow));
    auto* file = button(QStringLiteral("..."), QStringLiteral("btnEdital"), &TenderRegisterWindow::chooseNotice);
    file->setMaximumWidth(30);
    pathLayout->addWidget(file);
    top->addWidget(labelled(QStringLiteral("Caminho do edital"), pathRow, page), 5);
    auto* closeRow = new QWidget(page);
    auto* closeLayout = new QHBoxLayout(closeRow);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->addWidget(boundDate(m_tenders, QStringLiteral("DTFINALIZA"), closeRow));
    closeLayout->addWidget(button(QStringLiteral("Limpa"), QStringLiteral("Limpa"), &TenderRegisterWindow::reopenTender));
    top->addWidget(labelled(QStringLiteral("Data encerramento"), closeRow, page), 2);
    layout->addLayout(top);

    auto* texts = new QGridLayout;
    texts->addWidget(labelled(QStringLiteral("Participação"), boundRich(m_tenders, QStringLiteral("PARTICIPACAO"), page), page), 0, 0);
    texts->addWidget(labelled(QStringLiteral("Objeto"), boundRich(m_tenders, QStringLiteral("OBJETO"), page), page), 0, 1);
    texts->addWidget(labelled(QStringLiteral("Local de divulgação"), boundRich(m_tenders, QStringLiteral("LOCALDIVULGACAO"), page), page), 1, 0);
    texts->addWidget(labelled(QStringLiteral("Local de realização"), boundRich(m_tenders, QStringLiteral("LOCALREALIZA"), page), page), 1, 1);
    layout->addLayout(texts, 2);

    layout->addWidget(new QLabel(QStringLiteral("Licitações cadastradas"), page));
    QTableView* list = grid(m_tenders, QStringLiteral("gridLicitacoes"),
                            {{kNumero, QStringLiteral("Número")}, {QStringLiteral("DATA"), QStringLiteral("Data")},
                             {QStringLiteral("DTFINALIZA"), QStringLiteral("DT Encerra")},
                             {QStringLiteral("CAMINHOEDITAL"), QStringLiteral("Caminho"), 50}});
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(list, 1);
    layout->addWidget(navigator(m_tenders, QStringLiteral("navLicitacoes"), nullptr));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("Nova Licitação"), QStringLiteral("btnNovaLicitacao"), &TenderRegisterWindow::newTender));
    buttons->addWidget(button(QStringLiteral("Registra"), QStringLiteral("btnRegistraLicitacao"), &TenderRegisterWindow::saveTender));
    buttons->addWidget(button(QStringLiteral("Exclui licitação"), QStringLiteral("btnExcluiLicitacao"), &TenderRegisterWindow::deleteTender));
    buttons->addStretch(1);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), page);
    fecha->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(fecha);
    layout->addLayout(buttons);
    return page;
}

// The lot fields and the lot list share m_lots, and the product list follows its current row
// through the chain. The tender number is shown read-only, as tenders are edited on the first
// page; the navigator beside it can still change the tender.
QWidget* TenderRegisterWindow::buildLotPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Licitação nº"), page));
    head->addWidget(boundLabel(m_tenders, kNumero, QStringLiteral("lotNumero"), page), 1);
    head->addWidget(navigator(m_tenders, QStringLiteral("navLicitacoesLote"), &TenderRegisterWindow::AbreLotes));
    layout->addLayout(head);

    auto* middle = new QHBoxLayout;
    auto* lotForm = new QVBoxLayout;
    auto* lotRow = new QHBoxLayout;
    QLineEdit* loteEdit = boundEdit(m_lots, kLote, page);
    lotRow->addWidget(labelled(QStringLiteral("Nº lote"), loteEdit, page));
    lotRow->addWidget(labelled(QStringLiteral("Data abertura "), boundDate(m_lots, QStringLiteral("DATA"), page), page));
    QLineEdit* hora = boundEdit(m_lots, QStringLiteral("HORA"), page);
    hora->setMaximumWidth(70);
    lotRow->addWidget(labelled(QStringLiteral("Hora"), hora, page));
    lotForm->addLayout(lotRow);
    lotForm->addWidget(labelled(QStringLiteral("Observações"), boundRich(m_lots, QStringLiteral("OBSERVACAO"), page), page), 1);
    lotForm->addWidget(button(QStringLiteral("Registra"), QStringLiteral("btnRegistraLote"), &TenderRegisterWindow::saveLot));
    middle->addLayout(lotForm, 3);
    auto* lotList = new QVBoxLayout;
    lotList->addWidget(new QLabel(QStringLiteral("Relação de lotesxdatas"), page));
    QTableView* lotsGrid = grid(m_lots, QStringLiteral("gridLotes"),
                                {{kLote, QStringLiteral("Lote")}, {QStringLiteral("DATA"), QStringLiteral("Data")},
                                 {QStringLiteral("HORA"), QStringLiteral("Hora")}});
    lotsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lotList->addWidget(lotsGrid, 1);
    lotList->addWidget(navigator(m_lots, QStringLiteral("navLotes"), nullptr));
    middle->addLayout(lotList, 2);
    layout->addLayout(middle, 2);

    layout->addWidget(new QLabel(QStringLiteral("Relação de produtos do lote"), page));
    QTableView* productsGrid = grid(m_products, QStringLiteral("gridProdutosLote"),
                                    {{kProduto, QStringLiteral("Produto"), 40}, {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtdade")},
                                     {QStringLiteral("UNIDADE"), QStringLiteral("Unid")}, {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                                     {QStringLiteral("TOTAL"), QStringLiteral("TOTAL")}, {kEntidade, QStringLiteral("Entidade"), 30}});
    productsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(productsGrid, 2);

    // The report choice floats over the lot page until "Imprimir".
    m_reportPanel = new QFrame(page);
    // The panel is in no layout: it is sized once by adjustSize(), keeps the place given by move()
    // and does not follow a resize of the page. Being a sibling of the grids, it has to be raised
    // each time it is shown.
    m_reportPanel->setObjectName(QStringLiteral("PanelRelatorio"));
    m_reportPanel->setFrameShape(QFrame::Box);
    m_reportPanel->setAutoFillBackground(true);
    auto* rp = new QVBoxLayout(m_reportPanel);
    m_allEntities = new QCheckBox(QStringLiteral("Todas as entidades"), m_reportPanel);
    m_allEntities->setObjectName(QStringLiteral("TodasEntidades"));
    m_allEntities->setChecked(true);
    m_entityChoice = new QComboBox(m_reportPanel);
    m_entityChoice->setObjectName(QStringLiteral("EntidadeParticipantes"));
    // Matches the ticked m_allEntities. That box was checked before its handler is connected, so
    // the initial state has to be set by hand.
    m_entityChoice->setEnabled(false);
    m_entityChoice->setMinimumWidth(320);
    connect(m_allEntities, &QCheckBox::toggled, m_entityChoice, [this](bool all) { m_entityChoice->setEnabled(!all); });
    rp->addWidget(m_allEntities);
    rp->addWidget(new QLabel(QStringLiteral("Entidade participantes"), m_reportPanel));
    rp->addWidget(m_entityChoice);
    rp->addWidget(button(QStringLiteral("Imprimir"), QStringLiteral("btnImprimirParticipantes"), &TenderRegisterWindow::printParticipants));
    m_reportPanel->adjustSize();
    m_reportPanel->move(420, 200);
    // An explicit hide() keeps the panel hidden when the page is shown; otherwise a child appears
    // together with its parent.
    m_reportPanel->hide();

    auto* buttons = new QGridLayout;
    buttons->addWidget(button(QStringLiteral("Cadastra lotes da licitação"), QStringLiteral("btnNovoLote"), &TenderRegisterWindow::newLot), 0, 0);
    buttons->addWidget(button(QStringLiteral("Excluir lote de licitação"), QStringLiteral("btnExcluiLote"), &TenderRegisterWindow::deleteLot), 0, 1);
    buttons->addWidget(button(QStringLiteral("Cadastra produtos do lote"), QStringLiteral("btnProdutosLote"), &TenderRegisterWindow::lotProducts), 0, 2);
    buttons->addWidget(button(QStringLiteral("Relação Lotes/Produtos da Licitação"), QStringLiteral("btnRelacaoLotes"), &TenderRegisterWindow::printLots), 1, 0);
    buttons->addWidget(button(QStringLiteral("Relação Licitação x Participantes"), QStringLiteral("btnRelacaoParticipantes"), &TenderRegisterWindow::chooseParticipantsReport), 1, 1);
    buttons->addWidget(button(QStringLiteral("Gera consulta de melhores preços"), QStringLiteral("btnMelhoresPrecos"), &TenderRegisterWindow::award), 1, 2);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), page);
    fecha->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(fecha, 1, 3);
    layout->addLayout(buttons);
    return page;
}

// Two datasets meet here: the participant fields and list work on m_participants, the lower half
// on m_bids for the current lot and participant. The lot navigator is offered again because the
// bids shown depend on the lot too.
QWidget* TenderRegisterWindow::buildParticipantPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Licitação nº"), page));
    head->addWidget(boundLabel(m_tenders, kNumero, QStringLiteral("partNumero"), page), 1);
    head->addWidget(navigator(m_tenders, QStringLiteral("navLicitacoesPart"), &TenderRegisterWindow::AbreLotes));
    head->addWidget(new QLabel(QStringLiteral("Lote"), page));
    head->addWidget(boundLabel(m_lots, kLote, QStringLiteral("partLote"), page), 1);
    head->addWidget(navigator(m_lots, QStringLiteral("navLotesPart"), &TenderRegisterWindow::AbreProdutosLote));
    layout->addLayout(head);

    auto* upper = new QHBoxLayout;
    auto* form = new QVBoxLayout;
    auto* pickRow = new QWidget(page);
    auto* pick = new QHBoxLayout(pickRow);
    pick->setContentsMargins(0, 0, 0, 0);
    // The entity is picked, not typed: the edit is read-only and the two buttons beside it write
    // the field. Its new object name is the one newParticipant() searches for.
    QLineEdit* participante = boundEdit(m_participants, kEntidade, pickRow, true);
    participante->setObjectName(QStringLiteral("Participante"));
    pick->addWidget(participante, 1);
    QPushButton* lookup = button(QStringLiteral("I"), QStringLiteral("btnConsultaEntidade"), &TenderRegisterWindow::pickEntityFromLookup);
    QPushButton* registerButton = button(QStringLiteral("..."), QStringLiteral("btnCadastroEntidade"), &TenderRegisterWindow::pickEntityFromRegister);
    registerButton->setToolTip(QStringLiteral("Cadastro de entidades"));
    for (QPushButton* b : {lookup, registerButton}) {
        b->setMaximumWidth(30);
        pick->addWidget(b);
    }
    form->addWidget(labelled(QStringLiteral("Participante"), pickRow, page));
    form->addWidget(labelled(QStringLiteral("Observações"), boundRich(m_participants, QStringLiteral("OBSERVACAO"), page), page), 1);
    auto* partButtons = new QHBoxLayout;
    partButtons->addWidget(button(QStringLiteral("Cadastra  novo participante"), QStringLiteral("btnNovoParticipante"), &TenderRegisterWindow::newParticipant));
    partButtons->addWidget(button(QStringLiteral("Registra"), QStringLiteral("btnRegistraParticipante"), &TenderRegisterWindow::saveParticipant));
    partButtons->addWidget(button(QStringLiteral("Excluir este participante"), QStringLiteral("btnExcluiParticipante"), &TenderRegisterWindow::deleteParticipant));
    form->addLayout(partButtons);
    upper->addLayout(form, 3);
    auto* partList = new QVBoxLayout;
    partList->addWidget(new QLabel(QStringLiteral("Relação de participantes da licitação"), page));
    QTableView* partGrid = grid(m_participants, QStringLiteral("gridParticipantes"),
                                {{kVinculo, QStringLiteral("Nº"), 6}, {kEntidade, QStringLiteral("Entidade"), 34}});
    partGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    partList->addWidget(partGrid, 1);
    partList->addWidget(navigator(m_participants, QStringLiteral("navParticipantes"), nullptr));
    upper->addLayout(partList, 2);
    layout->addLayout(upper, 2);

    auto* lower = new QHBoxLayout;
    auto* bidList = new QVBoxLayout;
    bidList->addWidget(new QLabel(QStringLiteral("Relação de produtos para fornecimento pelo participante"), page));
    QTableView* bidGrid = grid(m_bids, QStringLiteral("gridPropostas"),
                               {{kLote, QStringLiteral("Lote"), 6}, {kProduto, QStringLiteral("Produto"), 18},
                                {QStringLiteral("UNIDADE"), QStringLiteral("Unid"), 5}, {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtd Edital")},
                                {QStringLiteral("VALOR"), QStringLiteral("Valor")}, {QStringLiteral("Total"), QStringLiteral("Total")}});
    bidGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(bidGrid, &QTableView::doubleClicked, this, [this] { showTieBreak(); });
    bidList->addWidget(bidGrid, 1);
    bidList->addWidget(new QLabel(QStringLiteral("Duplo clique para consultar o preço de todos os participantes para o produto."), page));
    lower->addLayout(bidList, 3);

    auto* bidBox = new QFrame(page);
    bidBox->setFrameShape(QFrame::StyledPanel);
    auto* bidForm = new QVBoxLayout(bidBox);
    bidForm->addWidget(boundLabel(m_bids, kEntidade, QStringLiteral("bidEntidade"), bidBox));
    bidForm->addWidget(boundLabel(m_bids, kProduto, QStringLiteral("bidProduto"), bidBox));
    auto* figures = new QHBoxLayout;
    figures->addWidget(labelled(QStringLiteral("Quantidade"),
                                boundNumber(m_bids, QStringLiteral("QUANTIDADE"), QStringLiteral("bidQuantidade"), bidBox, true), bidBox));
    figures->addWidget(labelled(QStringLiteral("Valor"), boundNumber(m_bids, QStringLiteral("VALOR"), QStringLiteral("bidValor"), bidBox), bidBox));
    TXDBNumEdit* total = boundNumber(m_bids, QStringLiteral("Total"), QStringLiteral("bidTotal"), bidBox, true);
    total->setStyleSheet(kYellow);
    figures->addWidget(labelled(QStringLiteral("Total "), total, bidBox));
    bidForm->addLayout(figures);
    bidForm->addWidget(labelled(QStringLiteral("Observações"), boundRich(m_bids, QStringLiteral("DESCRICAO"), bidBox), bidBox), 1);
    auto* bidButtons = new QHBoxLayout;
    bidButtons->addWidget(navigator(m_bids, QStringLiteral("navPropostas"), nullptr));
    bidButtons->addWidget(button(QStringLiteral("Zerar"), QStringLiteral("btnZerar"), &TenderRegisterWindow::zeroBid));
    bidButtons->addWidget(button(QStringLiteral("Registra"), QStringLiteral("btnRegistraProposta"), &TenderRegisterWindow::saveBid));
    bidForm->addLayout(bidButtons);
    lower->addWidget(bidBox, 2);
    layout->addLayout(lower, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("Gera produtos para participante"), QStringLiteral("btnGeraProdutos"), &TenderRegisterWindow::generateBids));
    QPushButton* report = new QPushButton(QStringLiteral("Relação Licitação x Participantes"), page);
    report->setObjectName(QStringLiteral("btnRelacaoParticipantes2"));
    report->setAutoDefault(false);
    connect(report, &QPushButton::clicked, this, &TenderRegisterWindow::chooseParticipantsReport);
    buttons->addWidget(report);
    QPushButton* best = new QPushButton(QStringLiteral("Gera consulta de melhores preços"), page);
    best->setObjectName(QStringLiteral("btnMelhoresPrecos2"));
    best->setAutoDefault(false);
    // The page is switched before award(), which may switch it again: to the tender page when the
    // tender is refused, or to the participants when there are none. Otherwise the lot page stays
    // in front, with the products award() has read again.
    connect(best, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(1);
        award();
    });
    buttons->addWidget(best);
    buttons->addStretch(1);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), page);
    fecha->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(fecha);
    layout->addLayout(buttons);
    return page;
}

// The panel is a child of the window and not of a page, so it lies over whichever page is in
// front. It has a fixed size and place and stays hidden until showTieBreak() has loaded its rows.
void TenderRegisterWindow::buildTieBreakPanel()
{
    m_tiePanel = new QFrame(this);
    m_tiePanel->setObjectName(QStringLiteral("PanelDesempate"));
    m_tiePanel->setFrameShape(QFrame::Box);
    m_tiePanel->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(m_tiePanel);
    m_tieProduct = new QLabel(m_tiePanel);
    m_tieProduct->setObjectName(QStringLiteral("DesempateProduto"));
    l->addWidget(m_tieProduct);
    m_tieGrid = grid(m_tieBreak, QStringLiteral("gridDesempate"),
                     {{kEntidade, QStringLiteral("Entidade"), 30}, {QStringLiteral("VALOR"), QStringLiteral("Valor"), 12},
                      {QStringLiteral("INDICE"), QStringLiteral("Índice")}});
    m_tieGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(m_tieGrid, 1);
    auto* note = new QLabel(QStringLiteral("No caso de empate será considerada a entidade com índice de desempate maior"), m_tiePanel);
    note->setWordWrap(true);
    l->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Índice"), m_tiePanel));
    QLineEdit* indice = boundEdit(m_tieBreak, QStringLiteral("INDICE"), m_tiePanel);
    indice->setObjectName(QStringLiteral("DesempateIndice"));
    indice->setMaximumWidth(80);
    row->addWidget(indice);
    row->addStretch(1);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), m_tiePanel);
    fecha->setObjectName(QStringLiteral("btnFechaDesempate"));
    fecha->setAutoDefault(false);
    // The index typed last is posted before the panel goes. If the post is refused, the row stays
    // in edit behind the hidden panel, and Desempate() or done() tries it once more.
    connect(fecha, &QPushButton::clicked, this, [this] {
        postQuietly(m_tieBreak);
        m_tiePanel->hide();
    });
    row->addWidget(fecha);
    l->addLayout(row);
    m_tiePanel->resize(640, 320);
    m_tiePanel->move(330, 200);
    m_tiePanel->hide();
}

// ---- guards -----------------------------------------------------------------------------------------

bool TenderRegisterWindow::tenderChecked()
{
    // An empty string means the tender can be used. Otherwise the reason is shown and the first
    // page comes up, where a tender can be chosen or stored.
    const QString refusal = TenderRules::tenderCheck(numero());
    if (refusal.isEmpty())
        return true;
    m_session.prompter()->information(refusal);
    m_pages->setCurrentIndex(0);
    return false;
}

// There are three outcomes. A text from closedGuard() is shown and the command is refused; no text
// but the quiet flag refuses it without a word; neither lets it go on. The caller therefore stops
// on true and shows no message of its own. With the tenders closed an invalid date is passed.
bool TenderRegisterWindow::guardRefuses(int command, bool* silent)
{
    const QDate closed = m_tenders->isOpen() ? m_tenders->asDate(QStringLiteral("DTFINALIZA")) : QDate();
    bool quiet = false;
    const QString refusal = TenderRules::closedGuard(static_cast<Command>(command), closed, &quiet);
    if (silent)
        *silent = quiet;
    if (!refusal.isEmpty()) {
        m_session.prompter()->information(refusal);
        return true;
    }
    return quiet;
}

// The text promises that nothing was altered, so it fits only operations that undo all their
// changes when they fail.
void TenderRegisterWindow::showFailure(const QString& error)
{
    m_session.prompter()->error(QStringLiteral("A operação não pôde ser concluída; nada foi alterado.\n") + error);
}

// Does nothing for a null dataset or one that is not being edited. The result is not returned; a
// caller that needs it looks at isEditing() afterwards, as done() does.
void TenderRegisterWindow::postQuietly(Dataset* dataset)
{
    // A refused row stays in edit, as typed.
    if (dataset && dataset->isEditing())
        dataset->post(Dataset::ErrorPolicy::Quiet);
}

// ---- tenders ------------------------------------------------------------------------------------------

void TenderRegisterWindow::newTender()
{
    m_pages->setCurrentIndex(0);
    // The search by field name finds the edit on the tender page, because the NUMERO displays on
    // the other pages carry other object names. If append() fails, the focus stays where it was.
    if (m_tenders->append())
        if (QWidget* w = findChild<QLineEdit*>(kNumero))
            w->setFocus();
}

void TenderRegisterWindow::saveTender()
{
    postQuietly(m_tenders);
}

void TenderRegisterWindow::chooseNotice()
{
    const QString path = m_session.prompter()->openFileName(QStringLiteral("Edital"), QString(), QString());
    if (path.isEmpty())
        return;
    // An edit already begun is carried on; otherwise one is started, and if that fails the path is
    // not set. The value stays pending until the row is posted. The same test guards the other
    // methods that write into a row from code.
    if (m_tenders->isEditing() || m_tenders->edit())
        m_tenders->setValue(QStringLiteral("CAMINHOEDITAL"), path);
}

// Clears the closing date in the row being edited without posting it. guardRefuses() reads the
// date from this same row.
void TenderRegisterWindow::reopenTender()
{
    if (m_tenders->isEditing() || m_tenders->edit())
        m_tenders->clearValue(QStringLiteral("DTFINALIZA"));
}

void TenderRegisterWindow::deleteTender()
{
    if (guardRefuses(int(Command::DeleteTender)))
        return;
    // A new row is dropped first, so that numero() below names a stored tender and the question is
    // about a row that exists. With no stored row left the number is empty, and the message
    // follows.
    if (m_tenders->state() == Dataset::State::Insert)
        m_tenders->cancel();
    const QString n = numero();
    if (n.isEmpty()) {
        m_session.prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!m_session.prompter()->confirm(QStringLiteral("Deseja excluir esta licitação e os lotes cadastrados ?")))
        return;
    // Changes typed into the tender are dropped only after a yes; a no leaves them in edit.
    if (m_tenders->isEditing())
        m_tenders->cancel();
    QString error;
    if (!TenderRules::deleteTender(m_dm->database(), n, &error))
        showFailure(error);
    // Reads everything again after a failure too, so the window shows what the database holds. The
    // current row becomes the first tender.
    AbreLicitacoes();
}

// ---- lots ---------------------------------------------------------------------------------------------

void TenderRegisterWindow::newLot()
{
    if (!tenderChecked() || guardRefuses(int(Command::NewLot)))
        return;
    // Storing the tender can make the lots be read again, so it has to come before append(); the
    // other way round, the reading would meet the new lot while it is still blank.
    postQuietly(m_tenders);
    m_pages->setCurrentIndex(1);
    // A lot still in edit is settled before another is begun. If it cannot be stored, storeLot()
    // has told the reason and no new row is started.
    if (!storeLot())
        return;
    if (m_lots->append()) {
        // The page shows the tender number from m_tenders and has no field for the lot's own
        // NUMERO, so the link to the tender is made here.
        m_lots->setValue(kNumero, numero());
        if (QWidget* w = m_pages->widget(1)->findChild<QLineEdit*>(kLote))
            w->setFocus();
    }
}

void TenderRegisterWindow::saveLot()
{
    storeLot();
}

// True means that no unsaved lot stands in the way: nothing was being edited, an untouched new row
// was dropped, or the row was stored. Callers that would move or close the lots stop on false.
// With closing set, any outcome of postOnClose() but a refusal counts as true.
bool TenderRegisterWindow::storeLot(bool closing)
{
    if (!m_lots->isEditing())
        return true;
    // A new lot with nothing typed in it is not a lot the user entered.
    if (m_lots->state() == Dataset::State::Insert
        && std::all_of(std::begin(kLotEntries), std::end(kLotEntries),
                       [this](const QString& f) { return m_lots->asString(f).trimmed().isEmpty(); })) {
        m_lots->cancel();
        return true;
    }
    // Empty for a new lot. That tells lotNumberRefusal() there is no earlier number, and tells the
    // code below that there is none to go back to.
    const QString stored = m_lots->state() == Dataset::State::Edit ? m_lots->oldValue(kLote).toString() : QString();
    const QString refusal =
        TenderRules::lotNumberRefusal(m_dm->database(), m_lots->asString(kNumero), stored, m_lots->asString(kLote));
    // If lot 2 is renumbered to 3 and 3 is refused, the user is told, LOTE goes back to 2 and the
    // other changes are still posted. A new lot typed as 3 has no stored number, so it stays in
    // edit and false is returned.
    if (!refusal.isEmpty()) {
        m_session.prompter()->information(refusal);
        // A renumbered lot gets its number back, with its products; an empty number is typed anew.
        if (stored.isEmpty() || !m_lots->setValue(kLote, stored))
            return false;
    }
    if (closing)
        return PendingRow::postOnClose(*m_lots, m_session.prompter()) != PendingRow::Outcome::Refused;
    return PendingRow::post(*m_lots, m_session.prompter()) == PendingRow::Outcome::Stored;
}

void TenderRegisterWindow::deleteLot()
{
    if (guardRefuses(int(Command::DeleteLot)))
        return;
    // Without this, a new row would be the current one and the question below would be about a lot
    // that was never stored.
    if (m_lots->state() == Dataset::State::Insert)
        m_lots->cancel();
    if (m_lots->isEmpty() || lote().isEmpty()) {
        m_session.prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!m_session.prompter()->confirm(QStringLiteral("Deseja excluir este lote e os produtos relacionados ?")))
        return;
    if (m_lots->isEditing())
        m_lots->cancel();
    QString error;
    if (!TenderRules::deleteLot(m_dm->database(), numero(), lote(), &error))
        showFailure(error);
    // Starts at the lots, so the current tender is kept. No lot is in edit by now, so the
    // storeLot() call inside reopen() passes straight through.
    AbreLotes();
}

void TenderRegisterWindow::lotProducts()
{
    if (!tenderChecked() || guardRefuses(int(Command::LotProducts)))
        return;
    // The products hang on the lot's number, so the lot is stored before its products are edited.
    // An untouched new lot is dropped here, which can leave no lot at all; the next test catches
    // that.
    if (!storeLot())
        return;
    if (lote().isEmpty()) {
        m_session.prompter()->information(QStringLiteral("Cadastre primeiro o lote relacionado ao produto"));
        return;
    }
    // The hook takes the place of the built-in editor. Either one has to be finished when it
    // returns, because the products are read again right after it.
    if (m_hooks.editLotProducts)
        m_hooks.editLotProducts(this);
    else
        editLotProducts(m_session, this);
    AbreProdutosLote();
}

// ---- participants --------------------------------------------------------------------------------------

void TenderRegisterWindow::newParticipant()
{
    if (!tenderChecked() || guardRefuses(int(Command::NewParticipant)))
        return;
    postQuietly(m_participants);
    m_pages->setCurrentIndex(2);
    // This number is only a proposal. Another user may take it before the row is stored, so
    // saveParticipant() checks it again.
    const qint64 vinculo = TenderRules::nextVinculo(m_dm->database());
    if (!m_participants->append())
        return;
    // Neither the tender number nor VINCULO has an entry field for participants on the page, so
    // both are filled in here; the user chooses the entity only.
    m_participants->setValue(kNumero, numero());
    m_participants->setValue(kVinculo, vinculo);
    if (QWidget* w = findChild<QLineEdit*>(QStringLiteral("Participante")))
        w->setFocus();
}

void TenderRegisterWindow::saveParticipant()
{
    if (!m_participants->isEditing())
        return;
    // A number taken by another user since the row was begun gives way to the next free one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Only a new row may change its number. Suppose 12 was proposed and is taken just before
        // the post: the post is refused, the row is still new, and the next round asks
        // freeVinculo() again starting from 12. After three refusals the row stays in edit.
        if (m_participants->state() == Dataset::State::Insert) {
            const qint64 wanted = m_participants->asInteger(kVinculo);
            m_participants->setValue(kVinculo, TenderRules::freeVinculo(m_dm->database(), wanted));
        }
        if (m_participants->post(Dataset::ErrorPolicy::Quiet))
            break;
        // A stored participant keeps its number, so trying again would meet the same refusal.
        if (m_participants->state() != Dataset::State::Insert)
            break;
    }
    AbrePropostas();
}

void TenderRegisterWindow::pickEntityFromLookup()
{
    if (!tenderChecked())
        return;
    // With no participant in hand, or a row that has no number yet, the pick begins a new one.
    // newParticipant() may be refused by the guard or fail to append; the row is then not in edit
    // and the pick ends before the dialog opens.
    if (m_participants->isEmpty() || m_participants->isNull(kVinculo)) {
        newParticipant();
        if (!m_participants->isEditing())
            return;
    }
    const QString current = m_participants->asString(kEntidade);
    // The result is written as it comes, even when empty, so a pickEntity hook has to return the
    // current entity to leave the row unchanged.
    const QString chosen = m_hooks.pickEntity
                               ? m_hooks.pickEntity(this, current)
                               : pickLookupValue(this, m_state, m_dm->connectionName(), 1, current);
    if (m_participants->isEditing() || m_participants->edit())
        m_participants->setValue(kEntidade, chosen);
    AbrePropostas();
}

void TenderRegisterWindow::pickEntityFromRegister()
{
    if (!tenderChecked())
        return;
    if (m_participants->isEmpty() || m_participants->isNull(kVinculo)) {
        newParticipant();
        if (!m_participants->isEditing())
            return;
    }
    // The register follows its row in EntidadeAtual; the contract in hand gets its own back.
    const QString before = m_state.EntidadeAtual;
    // The hook has to return only once the register is closed, since the choice is read from
    // EntidadeAtual on the next line.
    if (m_hooks.openWindow)
        m_hooks.openWindow(QStringLiteral("TForm4"), this);
    const QString chosen = m_state.EntidadeAtual;
    m_state.EntidadeAtual = before;
    // An empty choice leaves the participant's entity alone, unlike in pickEntityFromLookup().
    if (!chosen.isEmpty() && (m_participants->isEditing() || m_participants->edit()))
        m_participants->setValue(kEntidade, chosen);
    AbrePropostas();
}

void TenderRegisterWindow::deleteParticipant()
{
    if (guardRefuses(int(Command::DeleteParticipant)))
        return;
    if (m_participants->state() == Dataset::State::Insert)
        m_participants->cancel();
    if (m_participants->isEmpty()) {
        m_session.prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (m_session.prompter()->confirm(QStringLiteral("Deseja excluir este participante e os produtos relacionados ?"))) {
        // Cancelling first makes ENTIDADE below the stored entity; one picked but not yet posted
        // would name another participant.
        if (m_participants->isEditing())
            m_participants->cancel();
        QString error;
        if (!TenderRules::deleteParticipant(m_dm->database(), numero(), lote(), m_participants->asString(kEntidade), &error))
            showFailure(error);
        // Starts at the products and not at the participants, so the lot's products, which carry
        // an entity, are read again as well.
        AbreProdutosLote();
        return;
    }
    // Dropping a new row above may have changed the current participant, so the bids are read
    // again even after a no.
    AbrePropostas();
}

// ---- bids ------------------------------------------------------------------------------------------------

void TenderRegisterWindow::generateBids()
{
    bool silent = false;
    if (guardRefuses(int(Command::GenerateBids), &silent) || silent)
        return;
    // Bids need both a participant and a lot; without either the command ends with no message.
    if (m_participants->isEmpty() || lote().isEmpty())
        return;
    postQuietly(m_participants);
    // Desempate() reads the tender and the lot from the same members. showTieBreak() sets them
    // afresh before calling it, so the values left here do not reach the tie-break list.
    m_vinculoParticipante = m_participants->asInteger(kVinculo);
    m_numeroLicitacao = m_participants->asString(kNumero);
    m_loteLicitacao = lote();
    QString error;
    // Only a negative result is a failure; zero passes as a normal outcome.
    if (TenderRules::generateBids(m_dm->database(),
                                  {m_vinculoParticipante, m_participants->asString(kEntidade), m_numeroLicitacao},
                                  m_loteLicitacao, &error) < 0)
        showFailure(error);
    AbrePropostas();
}

void TenderRegisterWindow::saveBid()
{
    if (guardRefuses(int(Command::SaveBid)))
        return;
    postQuietly(m_bids);
}

void TenderRegisterWindow::zeroBid()
{
    if (guardRefuses(int(Command::ZeroBid)))
        return;
    if (m_bids->isEmpty())
        return;
    if (!m_session.prompter()->confirm(QStringLiteral("Deseja excluir este produto do participante ?")))
        return;
    // Changes still typed are dropped before the key is built, so the key holds the stored values
    // of the bid.
    if (m_bids->isEditing())
        m_bids->cancel();
    // The key is filled by position: VINCULO, entity, tender, lot, product. Entity, tender, lot
    // and product are all text, so a swap among them would compile without complaint.
    const TenderRules::BidKey key{m_bids->asInteger(kVinculo), m_bids->asString(kEntidade), m_bids->asString(kNumero),
                                  m_bids->asString(kLote), m_bids->asString(kProduto)};
    QString error;
    if (!TenderRules::zeroBid(m_dm->database(), key, &error))
        showFailure(error);
    // Goes back to the products step, which also rereads the participants and the bids.
    AbreProdutosLote();
}

void TenderRegisterWindow::showTieBreak()
{
    if (m_bids->isEmpty())
        return;
    // A price typed but not yet posted is stored first, so that the comparison list can include
    // it.
    postQuietly(m_bids);
    // The keys come from the bid row that was double-clicked. They are copied into members because
    // Desempate() takes no arguments.
    m_numeroLicitacao = m_bids->asString(kNumero);
    m_loteLicitacao = m_bids->asString(kLote);
    m_produtoLicitacao = m_bids->asString(kProduto);
    Desempate();
    m_tieBreak->first();
    m_tieProduct->setText(QStringLiteral("Produto: ") + m_produtoLicitacao);
    m_tiePanel->raise();
    m_tiePanel->show();
}

// Posts a pending index before closing the rows it belongs to. The entity is not among the
// filters: for tender 10, lot 1 and product P, the list holds the bid of each participant on P.
void TenderRegisterWindow::Desempate()
{
    postQuietly(m_tieBreak);
    m_tieBreak->close();
    m_tieBreak->setParam(kNumero, m_numeroLicitacao);
    m_tieBreak->setParam(kLote, m_loteLicitacao);
    m_tieBreak->setParam(kProduto, m_produtoLicitacao);
    m_tieBreak->open(Dataset::ErrorPolicy::Quiet);
}

// ---- the award ---------------------------------------------------------------------------------------------

void TenderRegisterWindow::award()
{
    if (!tenderChecked())
        return;
    postQuietly(m_products);
    // Reads the participants of the current tender again, so the test for emptiness below does not
    // rest on rows read earlier.
    AbreParticipantes();
    if (m_participants->isEmpty()) {
        m_session.prompter()->information(QStringLiteral("Primeiro cadastre participantes da licitação!"));
        m_pages->setCurrentIndex(2);
        return;
    }
    // The guard comes after the test for participants, so a tender without any gets that message
    // first, whatever its closing date.
    if (guardRefuses(int(Command::Award)))
        return;
    postQuietly(m_bids);
    QString error;
    // As with the generated bids, only a negative result is a failure.
    if (TenderRules::runAward(m_dm->database(), numero(), lote(), &error) < 0)
        showFailure(error);
    // The product grid has a column for the entity, so the products are read again to show what
    // the award wrote.
    AbreProdutosLote();
}

// ---- reports -----------------------------------------------------------------------------------------------

void TenderRegisterWindow::printLots()
{
    // The rows cover the whole tender, so no lot is passed. The unique_ptr keeps them alive until
    // previewReport() returns.
    const std::unique_ptr<QueryDataset> rows = TenderReports::lotsRows(m_dm->connectionName(), numero());
    previewReport(TenderReports::lotsLayout(), *rows,
                  TenderReports::header(m_dm->connectionName(), {QStringLiteral("Licitação nº ") + numero()}), this);
}

void TenderRegisterWindow::chooseParticipantsReport()
{
    // The panel belongs to the lot page, and this command can also be given from the participants
    // page, so the page is switched before the panel is shown.
    m_pages->setCurrentIndex(1);
    // The entities depend on the tender and the lot, so the list is filled anew each time; without
    // clear() the names would pile up from one call to the next.
    m_entityChoice->clear();
    m_entityChoice->addItems(TenderReports::awardedEntities(m_dm->connectionName(), numero(), lote()));
    m_reportPanel->raise();
    m_reportPanel->show();
}

void TenderRegisterWindow::printParticipants()
{
    // An empty string asks for all the entities. A combo with no entries gives the same empty
    // text, so the report then covers all of them even with the box unticked.
    const QString entity = m_allEntities->isChecked() ? QString() : m_entityChoice->currentText();
    // The keys come from the current product row when there is one, and from the tender and lot
    // rows otherwise.
    const QString n = m_products->isEmpty() ? numero() : m_products->asString(kNumero);
    const QString l = m_products->isEmpty() ? lote() : m_products->asString(kLote);
    const std::unique_ptr<QueryDataset> rows = TenderReports::participantsRows(m_dm->connectionName(), n, l, entity);
    previewReport(TenderReports::participantsLayout(), *rows,
                  TenderReports::header(m_dm->connectionName(),
                                        {QStringLiteral("Licitação nº ") + n, QStringLiteral("Lote nº ") + l}),
                  this);
    m_reportPanel->hide();
}

// ---- keys and close ------------------------------------------------------------------------------------------

void TenderRegisterWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on; the rich-text boxes keep it for their new lines.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QTextEdit*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TenderRegisterWindow::done(int result)
{
    // What is still typed is stored. Storing the tender must not read its lots again (that would
    // drop a lot not yet stored); a lot that cannot be stored keeps the window open, its reason
    // told, unless that was another lot's number, already told: that lot is dropped. Other
    // refused rows are dropped, as before.
    m_loading = true;
    postQuietly(m_tenders);
    postQuietly(m_products);
    const bool lotStored = storeLot(true);
    m_loading = false;
    if (!lotStored) {
        m_pages->setCurrentIndex(1);
        // Returning without QDialog::done() is what keeps the window open, whichever way it was
        // asked to close. The lot page is in front, so the refused row can be seen.
        return;
    }
    // The bids come before the participants for a reason: saveParticipant() ends by reading the
    // bids again, so a price still typed has to be posted by then.
    for (Dataset* d : {m_tenders, m_products, m_lots, m_bids, m_participants, m_tieBreak}) {
        // A participant goes through saveParticipant() to get another number if its own has been
        // taken. The lines below then treat it like the others: one more quiet post, and a row
        // still refused is dropped.
        if (d == m_participants && d->isEditing())
            saveParticipant();
        postQuietly(d);
        if (d->isEditing())
            d->cancel();
    }
    // The datasets come from DM3 and outlast this window, so they are left open, parents before
    // details. They keep the filters and the order the constructor set. The tie-break list is left
    // closed.
    for (Dataset* d : {m_tenders, m_lots, m_products, m_participants, m_bids}) {
        d->close();
        d->open(Dataset::ErrorPolicy::Quiet);
    }
    m_tieBreak->close();
    QDialog::done(result);
}

// The parent owns the window returned; with a null parent the caller has to delete it. The hooks
// are moved in, so the window holds its own copy of them.
TenderRegisterWindow* createTenderRegisterWindow(Session& session, SharedState& state, TenderWindowHooks hooks, QWidget* parent)
{
    return new TenderRegisterWindow(session, state, std::move(hooks), parent);
}
