/*
 * Shows the contract counts, a search that runs as the user types, and one full-window page per
 * list, all in a stacked widget whose page 0 is the main page. The constructor creates the
 * datasets first, because the page builders bind grids and detail fields to them. Showing the
 * window or pressing "Nova busca" reloads phase names, counts and search; a list is queried when
 * it is opened, and its PDF is made from those loaded rows. Double-clicking a contract writes its
 * key to the shared state and accepts the dialog, while double-clicking an entity sets only the
 * entity and leaves the window open.
 */
#include "ContractsOverviewWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "cursor/WaitCursor.h"
#include "FramedGridPdf.h"
#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "cornerbutton/ConerBtn.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "paths/DataFolder.h"
#include "richedit/RichTextEdit.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace ContractsOverview;

namespace {

// The grid's column order, which differs from the order in the select: the type comes before the
// two dates. The labels and widths in labelListFields() pair with it by position.
const QStringList kListFields{QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("ANO"), QStringLiteral("CONTRATO"),
                              QStringLiteral("ENTIDADE"), QStringLiteral("TIPO"), QStringLiteral("DTINICIO"),
                              QStringLiteral("DTFINAL")};

void labelListFields(Dataset* d, List list)
{
    if (list == List::Entidades) {
        d->setFieldLabel(QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"));
        d->setFieldLabel(QStringLiteral("TIPO"), QStringLiteral("Tipo"));
        d->setDisplayWidth(QStringLiteral("ENTIDADE"), 60);
        return;
    }
    // Labels, widths and kListFields must keep equal length and order; index 2, for example, joins
    // CONTRATO, "Contrato" and a width of 12.
    const QStringList labels{QStringLiteral("Unidade Negócio"), QStringLiteral("Ano"),       QStringLiteral("Contrato"),
                             QStringLiteral("Entidade"),        QStringLiteral("Tipo"),      QStringLiteral("Dt Início"),
                             QStringLiteral("Dt Término")};
    const int widths[] = {18, 5, 12, 34, 18, 10, 10};
    for (int i = 0; i < kListFields.size(); ++i) {
        d->setFieldLabel(kListFields[i], labels[i]);
        d->setDisplayWidth(kListFields[i], widths[i]);
    }
    d->setDisplayFields(kListFields);
}

QTableView* makeGrid(QWidget* parent, const QString& name, Dataset* rows)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // With editing off, a double click does not open a cell editor and can serve to choose the
    // row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    DatasetGridBinding::bind(grid, rows);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Nothing is returned and the open is quiet, so code that reads the rows afterwards has to test
// isOpen() itself.
void runStatement(QueryDataset* d, const Statement& s)
{
    d->close();
    d->setSql(s.sql);
    for (auto it = s.params.begin(); it != s.params.end(); ++it)
        d->setParam(it.key(), it.value());
    d->open(Dataset::ErrorPolicy::Quiet);
}

QString dateText(const Dataset& d, const QString& field)
{
    const QDate date = d.asDate(field);
    // An invalid date becomes an empty text; 5 March 2024 becomes "05/03/2024". Capital MM is the
    // month in Qt formats, mm would be minutes.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

ContractsOverviewWindow::ContractsOverviewWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Verificações"));
    resize(1180, 680);

    const QString connection = session.DM()->connectionName();
    // Runs before any page is built because buildListPanel() binds its grid to the dataset stored
    // here. The datasets are children of the window, which deletes them, and are named QLista1 to
    // QLista6 from the enum value plus one.
    for (const ListInfo& l : lists()) {
        auto* d = new QueryDataset(QString(), this);
        d->setObjectName(QStringLiteral("QLista%1").arg(int(l.list) + 1));
        d->setConnectionName(connection);
        labelListFields(d, l.list);
        m_lists[size_t(l.list)] = d;
    }
    // Created before buildMainPage(), which binds the search grid, the detail fields and the phase
    // label to it. The first search below passes an empty text directly because the search edit
    // does not exist yet.
    m_searchRows = new QueryDataset(QString(), this);
    m_searchRows->setObjectName(QStringLiteral("QBusca"));
    m_searchRows->setConnectionName(connection);
    m_searchRows->setFieldLabel(QStringLiteral("ANO"), QStringLiteral("Ano"));
    m_searchRows->setFieldLabel(QStringLiteral("CONTRATO"), QStringLiteral("Contrato"));
    m_searchRows->setFieldLabel(QStringLiteral("PROCESSO2"), QStringLiteral("Processo"));
    m_searchRows->setFieldLabel(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de Negócio"));
    m_searchRows->setFieldLabel(QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"));
    m_searchRows->setDisplayFields({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("PROCESSO2"),
                                    QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("ENTIDADE")});
    m_searchRows->setDisplayWidth(QStringLiteral("ANO"), 5);
    m_searchRows->setDisplayWidth(QStringLiteral("CONTRATO"), 11);
    m_searchRows->setDisplayWidth(QStringLiteral("PROCESSO2"), 11);
    m_searchRows->setDisplayWidth(QStringLiteral("UNIDADENEGOCIO"), 17);
    m_searchRows->setDisplayWidth(QStringLiteral("ENTIDADE"), 24);
    // The details need the statement's fields before the first search.
    runStatement(m_searchRows, searchStatement(QString(), session.state));

    auto* banner = new QLabel(QStringLiteral("QUORVANE - VERIFICAÇÕES"), this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("QLabel { background: #1f3a5f; color: white; font-size: 16pt; "
                                         "font-weight: bold; padding: 6px; }"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    // Must be added first: sButton1Click() and closeList() return to the main page by index 0.
    QWidget* mainPage = buildMainPage();
    m_pages->addWidget(mainPage);
    for (const ListInfo& l : lists()) {
        QWidget* panel = buildListPanel(l.list);
        m_listPanels[size_t(l.list)] = panel;
        m_pages->addWidget(panel);
    }

    // A list fills the whole window, these buttons included: its own "Fecha" brings them back.
    auto* novaBusca = new QPushButton(QStringLiteral("Nova busca"), mainPage);
    novaBusca->setObjectName(QStringLiteral("sButton1"));
    auto* relatorios = new QPushButton(QStringLiteral("Relatórios"), mainPage);
    relatorios->setObjectName(QStringLiteral("sButton2"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), mainPage);
    fecha->setObjectName(QStringLiteral("sButton3"));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press the focused one. Switched off, the key reaches keyPressEvent(), which moves the focus
    // on.
    for (QPushButton* b : {novaBusca, relatorios, fecha})
        b->setAutoDefault(false);
    connect(novaBusca, &QPushButton::clicked, this, &ContractsOverviewWindow::sButton1Click);
    // The callback is looked up at the click, not now, so it may be assigned after the window is
    // constructed. Without it the user gets a message, and without a prompter the click does
    // nothing.
    connect(relatorios, &QPushButton::clicked, this, [this] {
        if (openReports)
            openReports(this);
        else if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."),
                           QStringLiteral("Relatórios de contratos"));
    });
    // Leaves with Rejected, whereas chooseContract() ends with Accepted; the dialog result thus
    // tells the two endings apart.
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(novaBusca);
    buttons->addWidget(relatorios);
    buttons->addStretch(1);
    buttons->addWidget(fecha);

    // The cast is unchecked, so buildMainPage() has to keep a QVBoxLayout as the page's top
    // layout.
    static_cast<QVBoxLayout*>(mainPage->layout())->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(m_pages, 1);
}

ContractsOverviewWindow::~ContractsOverviewWindow() = default;

QWidget* ContractsOverviewWindow::buildMainPage()
{
    auto* page = new QWidget(this);

    auto* countsBox = new QGroupBox(QStringLiteral("DADOS INFORMATIVOS"), page);
    countsBox->setObjectName(QStringLiteral("sPanel1"));
    auto* grid = new QGridLayout(countsBox);
    // These captions, buttonList and the values array in Inicia() are parallel: row i shows
    // caption i, count i and the button for list i. A change of order in one must be made in all
    // three.
    const QStringList captions{QStringLiteral("Nº de contratos"),     QStringLiteral("Contratos ativos"),
                               QStringLiteral("Contratos vencidos"),  QStringLiteral("Contratos encerrados"),
                               QStringLiteral("Contratos suspensos"), QStringLiteral("Entidades")};
    // The counts in the order of the captions; the lists in the order of their buttons.
    const List buttonList[] = {List::Geral, List::Ativos, List::Vencidos, List::Encerrados, List::Suspensos,
                               List::Entidades};
    for (int i = 0; i < captions.size(); ++i) {
        auto* caption = new QLabel(captions[i] + QStringLiteral(" ") + QString(40, QLatin1Char('.')), countsBox);
        caption->setMinimumWidth(150);
        auto* value = new QLabel(QStringLiteral("0"), countsBox);
        value->setObjectName(QStringLiteral("Count%1").arg(i + 1));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(60);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        // Kept so that Inicia() can replace the "0" on each refresh.
        m_countLabels[size_t(i)] = value;
        auto* open = new ConerBtn(countsBox);
        open->setObjectName(QStringLiteral("ConerBtn%1").arg(i + 1));
        open->setText(info(buttonList[i]).caption);
        open->setPlaceConer(ConerBtn::pcTopRight);
        open->setMinimumWidth(200);
        // A local copy for the lambda to capture by value; the array itself is gone once this
        // method returns, long before a click.
        const List list = buttonList[i];
        connect(open, &QPushButton::clicked, this, [this, list] { openList(list); });
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        grid->addWidget(open, i, 2);
    }
    // The empty row below the last caption takes the spare height, which keeps the six rows
    // together at the top.
    grid->setRowStretch(captions.size(), 1);

    auto* searchBox = new QGroupBox(QStringLiteral("BUSCA AVANÇADA"), page);
    searchBox->setObjectName(QStringLiteral("sPanel2"));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("Edit1"));
    // Every change of the text runs the search again, including the clear() made by
    // sButton1Click(), which relies on this connection.
    connect(m_search, &QLineEdit::textChanged, this, &ContractsOverviewWindow::Edit1Change);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Encontre o termo"), searchBox));
    findRow->addWidget(m_search, 1);

    auto* resultCaption = new QLabel(QStringLiteral("RESULTADO DA BUSCA"), searchBox);
    m_searchGrid = makeGrid(searchBox, QStringLiteral("DBGrid8"), m_searchRows);
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this] { chooseContract(m_searchRows); });

    // Makes an edit that looks read-only and shows one field of the search dataset. It captures
    // locals by reference, which is fine only because it is called within this method and not
    // stored.
    auto readOnlyEdit = [&](const QString& name, const QString& field) {
        auto* e = new QLineEdit(searchBox);
        e->setObjectName(name);
        ReadOnlyLook::apply(e);
        Bind::edit(e, m_searchRows, field);
        return e;
    };
    auto* objeto = new RichTextEdit(searchBox);
    objeto->setObjectName(QStringLiteral("DBRichEdit1"));
    ReadOnlyLook::apply(objeto);
    Bind::richText(objeto, m_searchRows, QStringLiteral("OBJETO"));
    auto* observacoes = new RichTextEdit(searchBox);
    observacoes->setObjectName(QStringLiteral("DBRichEdit2"));
    ReadOnlyLook::apply(observacoes);
    Bind::richText(observacoes, m_searchRows, QStringLiteral("OBSERVACAO"));
    m_phaseName = new QLabel(searchBox);
    m_phaseName->setObjectName(QStringLiteral("FaseContrato"));
    m_phaseName->setFrameShape(QFrame::StyledPanel);
    // Both signals are needed: one for a move to another row, the other for a reload of the rows,
    // so that the label keeps to the contract in the details.
    connect(m_searchRows, &Dataset::currentChanged, this, &ContractsOverviewWindow::showPhaseName);
    connect(m_searchRows, &Dataset::rowsReset, this, &ContractsOverviewWindow::showPhaseName);

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("OBJETO"), searchBox), 0, 0);
    texts->addWidget(new QLabel(QStringLiteral("OBSERVAÇÕES"), searchBox), 0, 1);
    texts->addWidget(objeto, 1, 0);
    texts->addWidget(observacoes, 1, 1);
    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Local"), readOnlyEdit(QStringLiteral("DBEdit1"), QStringLiteral("LOCAL")));
    details->addRow(QStringLiteral("Fase do contrato"), m_phaseName);
    details->addRow(QStringLiteral("Natureza da despesa"), readOnlyEdit(QStringLiteral("DBEdit2"), QStringLiteral("NATUREZADESP")));
    details->addRow(QStringLiteral("Tipo"), readOnlyEdit(QStringLiteral("DBEdit3"), QStringLiteral("TIPO")));
    auto* dates = new QHBoxLayout;
    dates->addWidget(readOnlyEdit(QStringLiteral("DBEdit4"), QStringLiteral("DTINICIO")));
    dates->addWidget(new QLabel(QStringLiteral("Data Término"), searchBox));
    dates->addWidget(readOnlyEdit(QStringLiteral("DBEdit5"), QStringLiteral("DTFINAL")));
    details->addRow(QStringLiteral("Data Início"), dates);

    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->addLayout(findRow);
    searchLayout->addWidget(resultCaption);
    searchLayout->addWidget(m_searchGrid, 3);
    searchLayout->addLayout(texts, 2);
    searchLayout->addLayout(details);

    auto* panels = new QHBoxLayout;
    panels->addWidget(countsBox, 2);
    panels->addWidget(searchBox, 3);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(panels, 1);
    return page;
}

QWidget* ContractsOverviewWindow::buildListPanel(List list)
{
    // Object names count from 1 while the enum counts from 0: Ativos, with value 1, gets
    // PanelLista2 and DBGrid2. The search grid is DBGrid8, outside the range 1 to 6 used here.
    const int n = int(list) + 1;
    auto* panel = new QGroupBox(info(list).caption, this);
    panel->setObjectName(QStringLiteral("PanelLista%1").arg(n));
    QTableView* grid = makeGrid(panel, QStringLiteral("DBGrid%1").arg(n), m_lists[size_t(list)]);
    m_listGrids[size_t(list)] = grid;
    // The entity rows have no ANO or CONTRATO, so they cannot go through chooseContract().
    if (list == List::Entidades)
        connect(grid, &QTableView::doubleClicked, this, &ContractsOverviewWindow::chooseEntity);
    else
        connect(grid, &QTableView::doubleClicked, this, [this, list] { chooseContract(m_lists[size_t(list)]); });

    auto* fecha = new QPushButton(QStringLiteral("Fecha"), panel);
    fecha->setObjectName(QStringLiteral("sBitBtn%1").arg(n));
    auto* pdf = new QPushButton(QStringLiteral("Cria PDF"), panel);
    // Close buttons take the numbers 1 to 6 and PDF buttons 7 to 12, so for Ativos they are
    // sBitBtn2 and sBitBtn8. The offset has to be at least the number of lists to keep the names
    // unique.
    pdf->setObjectName(QStringLiteral("sBitBtn%1").arg(n + 6));
    for (QPushButton* b : {fecha, pdf})
        b->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, [this, list] { closeList(list); });
    connect(pdf, &QPushButton::clicked, this, [this, list] { criaPdf(list); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pdf);
    buttons->addWidget(fecha);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    return panel;
}

void ContractsOverviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the user's search and open page; a show made by the program
    // starts afresh.
    if (!event->spontaneous())
        sButton1Click();
}

void ContractsOverviewWindow::sButton1Click()
{
    // The names are loaded before the search below because showPhaseName() reads them for the
    // first row found. If the query fails the map stays empty and the phase label is blank.
    m_phaseNames.clear();
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select * from FASES order By Fase")))
        while (q.next())
            m_phaseNames.insert(q.value(QStringLiteral("NUMERO")).toLongLong(), q.value(QStringLiteral("FASE")).toString());
    m_pages->setCurrentIndex(0);
    Inicia();
    // clear() on an empty edit emits no textChanged, so the search has to be started by hand in
    // that case. Otherwise the signal starts it, and calling both would run the query twice.
    if (m_search->text().isEmpty())
        Edit1Change();
    else
        m_search->clear();
    m_search->setFocus();
}

void ContractsOverviewWindow::Inicia()
{
    WaitCursor wait;
    // The qualified name is needed: a plain Inicia here would mean this method and not the
    // function that runs the counts.
    m_counts = ContractsOverview::Inicia(m_session.DM()->database(), m_session.state, QDate::currentDate());
    // Same order as the captions in buildMainPage(), since value i goes to label i.
    const qint64 values[] = {m_counts.contratos, m_counts.ativos, m_counts.vencidos, m_counts.encerrados,
                             m_counts.suspensos, m_counts.entidades};
    for (int i = 0; i < 6; ++i)
        m_countLabels[size_t(i)]->setText(QString::number(values[i]));
}

void ContractsOverviewWindow::Edit1Change()
{
    // An empty text becomes the pattern "%%", which matches any column that is not null, so a
    // cleared edit brings back the contracts the user may see.
    runStatement(m_searchRows, searchStatement(m_search->text(), m_session.state));
    showPhaseName();
}

void ContractsOverviewWindow::showPhaseName()
{
    // Covers a search that failed to open as well as one without hits, so no name from an earlier
    // row stays on screen.
    if (!m_searchRows->isOpen() || m_searchRows->isEmpty()) {
        m_phaseName->clear();
        return;
    }
    // ATIVO doubles as the key into FASES: a contract with 999 shows the FASE of the row whose
    // NUMERO is 999. A number without a row gives an empty text.
    m_phaseName->setText(m_phaseNames.value(m_searchRows->asInteger(QStringLiteral("ATIVO"))));
}

void ContractsOverviewWindow::openList(List list)
{
    // Queried at each opening, so the list can differ from the count beside its button, which
    // dates from the last run of Inicia(). The rows are loaded before the page is switched.
    runStatement(m_lists[size_t(list)], listStatement(list, m_session.state, QDate::currentDate()));
    m_pages->setCurrentWidget(m_listPanels[size_t(list)]);
}

void ContractsOverviewWindow::closeList(List list)
{
    // Does nothing when another page is in front. The dataset is not closed, so its rows remain
    // until the list is opened again.
    if (m_pages->currentWidget() == m_listPanels[size_t(list)])
        m_pages->setCurrentIndex(0);
}

QString ContractsOverviewWindow::companyName() const
{
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    // The conditional applies to the whole "exec and next" test, so a failed query and an empty
    // table both give an empty name. Only the first row is read.
    return Database::exec(q, QStringLiteral("select RAZAO from CONFIGURA")) && q.next() ? q.value(0).toString() : QString();
}

// Returns the path of the written file, or an empty string when writing failed. The list is not
// queried here: openList() must have loaded it, and a closed dataset gives a document without
// rows.
QString ContractsOverviewWindow::criaPdf(List list)
{
    const ListInfo& l = info(list);
    // The name is fixed for each list, so a second run writes to the same path.
    const QString path = QDir(DataFolder::path()).filePath(l.fileName);
    QString error;
    bool written = false;
    {
        // The inner block ends the wait cursor's lifetime before a message is shown or the file is
        // opened.
        WaitCursor wait;
        FramedGridDocument doc;
        doc.title = l.pdfTitle;
        doc.company = companyName();
        doc.creator = QStringLiteral("Sistema de Quorvane");
        doc.captions = pdfCaptions(list);
        doc.widths = pdfWidths(list);
        doc.rowsPerPage = 30;
        // The rows on screen, so that the file lists what the user sees.
        QVector<QStringList> rows;
        Dataset* d = m_lists[size_t(list)];
        if (d->isOpen()) {
            // Reading the rows moves the dataset's current row, which the grid shares, so the
            // position is remembered here and put back after the loop.
            const int at = d->recNo();
            for (int r = 0; r < d->recordCount(); ++r) {
                d->moveTo(r);
                // The order of the values must follow pdfCaptions() and pdfWidths(): two for
                // entities, seven for contracts, with the unit after the entity, unlike on the
                // grid.
                if (list == List::Entidades)
                    rows.append({d->asString(QStringLiteral("ENTIDADE")), d->asString(QStringLiteral("TIPO"))});
                else
                    rows.append({d->asString(QStringLiteral("ENTIDADE")), d->asString(QStringLiteral("UNIDADENEGOCIO")),
                                 d->asString(QStringLiteral("ANO")), d->asString(QStringLiteral("CONTRATO")),
                                 dateText(*d, QStringLiteral("DTINICIO")), dateText(*d, QStringLiteral("DTFINAL")),
                                 d->asString(QStringLiteral("TIPO"))});
            }
            // A negative position means there was no current row to go back to.
            if (at >= 0)
                d->moveTo(at);
        }
        written = writeFramedGridPdf(path, doc, rows, &error);
    }
    Prompter* p = m_session.prompter();
    // Without a prompter, the empty return value is the only sign of the failure.
    if (!written) {
        if (p)
            p->error(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") + error);
        return {};
    }
    if (p)
        p->information(QStringLiteral("Arquivo salvo em ") + path, QStringLiteral("Arquivo salvo"));
    ExecFile(path, openRunner);
    return path;
}

void ContractsOverviewWindow::chooseContract(Dataset* rows)
{
    // A double click can arrive while the list is empty or failed to open; the shared state then
    // keeps its earlier contract.
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    // Year, contract and entity form the contract key and are written together, before accept()
    // ends the dialog, so that the caller finds them complete. Both the contract lists and the
    // search supply these three fields.
    SharedState& s = m_session.state;
    s.AnoAtual = int(rows->asInteger(QStringLiteral("ANO")));
    s.ContratoAtual = rows->asString(QStringLiteral("CONTRATO"));
    s.EntidadeAtual = rows->asString(QStringLiteral("ENTIDADE"));
    s.ContratoEscolhido = true;
    accept();
}

void ContractsOverviewWindow::chooseEntity()
{
    Dataset* rows = m_lists[size_t(List::Entidades)];
    if (!rows->isOpen() || rows->isEmpty())
        return;
    // Set before the register is opened, which can then start from this entity. AnoAtual,
    // ContratoAtual and ContratoEscolhido are left alone and the dialog is not accepted, since no
    // contract was chosen.
    m_session.state.EntidadeAtual = rows->asString(QStringLiteral("ENTIDADE"));
    if (openEntityRegister)
        openEntityRegister(this);
    else if (Prompter* p = m_session.prompter())
        p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."),
                       QStringLiteral("Cadastramento de Entidades Contratuais"));
}

Dataset* ContractsOverviewWindow::listRows(List list) const
{
    // The window keeps ownership. The dataset exists from construction on but gets its rows only
    // through openList().
    return m_lists[size_t(list)];
}

Dataset* ContractsOverviewWindow::searchRows() const
{
    return m_searchRows;
}

QTableView* ContractsOverviewWindow::listGrid(List list) const
{
    return m_listGrids[size_t(list)];
}

QWidget* ContractsOverviewWindow::listPanel(List list) const
{
    return m_listPanels[size_t(list)];
}

void ContractsOverviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad's Enter move to the next field, and the event stops here because
    // QDialog would press a default button. Other keys pass on, so Escape still rejects the
    // dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
