/*
 * Shows the alert lists in tabbed grids and lets the user jump to a contract, mail about it, view,
 * print or export lists, or start the mail run. Two tables drive it: dashboardGrids() lays out the
 * tabs and dashboardReportItems() the printed sections. Both find their rows by dataset name in
 * m_byName, which the constructor fills before it builds the pages. FormShow then applies the
 * user's type and the settings row. A chosen row's key goes into SharedState, and work outside the
 * window goes through the hooks.
 */
#include "AlertDashboardWindow.h"

#include "Prompter.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertListWriter.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "excelexport/ExcelExport.h"
#include "ReportRenderer.h"
#include "startup/Session.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using K = AlertListKind;

// The columns shared by several grids.
const QVector<QPair<const char*, const char*>> kEventColumns{
    {"Dt Limite", "DTLIMITE"}, {"Tempo", "TEMPO"}, {"Evento", "ASSUNTO"}, {"Un. negócio", "UNIDADENEGOCIO"},
    {"Número", "CONTRATO"},    {"Ano", "ANO"},     {"Entidade", "ENTIDADE"}, {"Tipo", "TIPO"}};
const QVector<QPair<const char*, const char*>> kGuaranteeColumns{
    {"Dt Início", "DTINICIO"}, {"Vencto", "DTVENCTO"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
    {"Ano", "ANO"},            {"Contrato", "CONTRATO"}, {"Dt Realização", "REALIZADO"}, {"Tipo", "TIPO"}};
const QVector<QPair<const char*, const char*>> kClosedColumns{
    {"Dt Final", "DTFINAL"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
    {"Ano", "ANO"},          {"Contrato", "CONTRATO"},         {"Tipo", "TIPOCONTRATO"}};

// A caption's position is the page number used in dashboardGrids(), so moving one means
// renumbering that table and kApostillePage. Page 0 must stay the reminders, since the tab change
// handler and FormShow treat it as such.
const QStringList kPageCaptions{
    QStringLiteral("Lembretes"),        QStringLiteral("À vencer"),   QStringLiteral("Vencidos"),
    QStringLiteral("Documentação /ação"), QStringLiteral("Garantias"), QStringLiteral("Recursos"),
    QStringLiteral("Pagamentos"),       QStringLiteral("Apostilamentos"), QStringLiteral("Contratos encerrados"),
    QStringLiteral("Contratos suspensos")};
constexpr int kApostillePage = 7;

// The mail panel's boxes, CheckBox2 to CheckBox17, kinds 1 to 16.
const char* const kMailBoxCaptions[] = {
    "Lembretes programados", "Lembretes de pagamentos", "Contratos à vencer", "Eventos à vencer",
    "Reajustes à vencer", "Contratos vencidos", "Eventos vencidos", "Documento não entregues",
    "Grantias à vencer", "Garantias vencidas", "Recursos pendentes", "Pagamentos em aberto/agendados",
    "Pagamentos programados", "Contratos suspensos", "Apostilamentos", "Recursos com vencimento de dfata de inspeção"};
// Names start at 2 and kinds at 1, so the box at index 14 stands for kind 15.
constexpr int kApostilleBox = 14;   // CheckBox16

const QString kYellowLegend =
    QStringLiteral("Solução com validade detectada para este contrato (solução no período não será enviado e-mail)");

// Writes a grid's rows in yellow when their own list says a solution covers them.
class SolvedRowDelegate : public DatasetItemDelegate {
public:
    // The list is held weakly: if it is destroyed before the grid, the pointer turns null and the
    // rows fall back to the normal colour.
    SolvedRowDelegate(Dataset* rows, QObject* parent)
        : DatasetItemDelegate(parent)
        , m_rows(rows)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call comes first because it fills the option; a colour set before it could be
        // overwritten. Changing the Text role leaves selected rows alone, as those are drawn with
        // HighlightedText.
        DatasetItemDelegate::initStyleOption(option, index);
        if (dashboardRowSolved(m_rows, index.row()))
            option->palette.setColor(QPalette::Text, Qt::yellow);
    }

private:
    QPointer<Dataset> m_rows;
};

// Captions in the tables are UTF-8 literals with accents, which QLatin1String would garble. Field
// and object names are plain ASCII and go through QLatin1String instead.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

QFont bolder(QFont f, double scale = 1.0)
{
    f.setBold(true);
    if (scale != 1.0)
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

} // namespace

// Reads the asked row directly, without moving the list's current row, because it runs while the
// grid is painting. A null or closed list, a row outside 0 to recordCount - 1, and a list without
// a SOLUCIONADO column count as not solved.
bool dashboardRowSolved(const Dataset* rows, int row)
{
    if (!rows || !rows->isOpen() || row < 0 || row >= rows->recordCount())
        return false;
    const int at = rows->fieldIndex(QStringLiteral("SOLUCIONADO"));
    return at >= 0 && rows->value(row, at).toString() == QLatin1String("S");
}

// Grids on the same page are stacked in table order. Dataset names must match the constructor's
// names letter for letter, including the mixed qMostra and QMostra spellings. An empty button name
// means no button, and an entry with a view button must also give a list kind, because buildPage
// dereferences it. The last flag turns on yellow rows.
const QVector<DashboardGrid>& dashboardGrids()
{
    static const QVector<DashboardGrid> grids{
        {0, "AVISOS E LEMBRETES PROGRAMADOS", "DBGrid5", "qMostraRenova",
         {{"Dt Aviso", "DTAVISO"}, {"Tempo", "TEMPO"}, {"Entidade", "ENTIDADE"}, {"Un Negócio", "UNIDADENEGOCIO"},
          {"Dt Início", "DTINICIO"}, {"Dt Final", "DTFINAL"}, {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPO"}},
         "SpeedButton7", K::LembretesProgramados, "SpeedButton19", true},
        {0, "LEMBRETE DE PAGAMENTO DE CONTRATO", "DBGrid16", "TblAlertaPagto",
         {{"Data", "DATA"}, {"Entidade", "ENTIDADE"}, {"Ano", "ANO"}, {"Contrato", "CONTRATO"},
          {"Unidade de negócio", "UNIDADENEGOCIO"}, {"Valor", "VALOR"}},
         "", std::nullopt, "", true},
        {1, "CONTRATOS À VENCER", "DBGrid3", "qMostraCA",
         {{"Dt Final", "DTFINAL"}, {"Tempo", "TEMPO"}, {"Un negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPOCONTRATO"}},
         "SpeedButton6", K::ContratosParaVencer, "SpeedButton13", true},
        {1, "EVENTOS À VENCER", "DBGrid4", "qMostraEA", kEventColumns, "SpeedButton1", K::EventosParaVencer,
         "SpeedButton14", true},
        {1, "REAJUSTES À VENCER (após vencimento mostra por mais 7 dias)", "DBGrid9", "TblIndicaAux",
         {{"Dia/Mês", "MESANO"}, {"tempo", "TEMPO"}, {"Un. Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPO"}},
         "SpeedButton2", K::ReajustesParaVencer, "SpeedButton15", false},
        {2, "CONTRATOS VENCIDOS", "DBGrid1", "qMostraCV",
         {{"Dt Final", "DTFINAL"}, {"Tempo", "TEMPO"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPOCONTRATO"}},
         "SpeedButton3", K::ContratosVencidos, "SpeedButton16", true},
        {2, "EVENTOS VENCIDOS", "DBGrid2", "QMostraEV", kEventColumns, "SpeedButton4", K::EventosVencidos,
         "SpeedButton17", true},
        {3, "DOCUMENTAÇÃO NÃO ENTREGUE OU OUTRAS PENDÊNCIAS", "DBGrid8", "qDocNao",
         {{"Documento ou ação", "DOCUMENTO"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPO"}},
         "SpeedButton5", K::DocumentosPendentes, "SpeedButton18", true},
        {4, "GARANTIAS À VENCER", "DBGrid7", "QMostraVG", kGuaranteeColumns, "SpeedButton8", K::GarantiasParaVencer,
         "SpeedButton20", true},
        {4, "GARANTIAS VENCIDAS", "DBGrid10", "QMostraVGV", kGuaranteeColumns, "SpeedButton9", K::GarantiasVencidas,
         "SpeedButton21", true},
        {5, "RECURSOS PENDENTES DE ENTREGA", "DBGrid11", "qMostraRecurso",
         {{"Recurso", "RECURSO"}, {"Dt Prazo", "PRAZO"}, {"Tempo", "TEMPO"}, {"Un. Negócio", "UNIDADENEGOCIO"},
          {"Contrato", "CONTRATO"}, {"Ano", "ANO"}, {"Entidade", "ENTIDADE"}, {"Tipo", "TIPO"}},
         "SpeedButton10", K::RecursosPendentes, "SpeedButton22", true},
        {5, "RECURSOS COM VENCIMENTO DA DATA DE INSPEÇÃO", "DBGrid17", "qMostraRecursoI",
         {{"Recurso", "RECURSO"}, {"Ano", "ANO"}, {"Un. Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Contrato", "CONTRATO"}, {"Dt Prazo", "DTINSPECAO"}, {"Próx Inspeção", "PROXINSPECAO"}, {"Tempo", "TEMPO"},
          {"Tipo", "TIPO"}},
         "SpeedButton31", K::RecursosInspecao, "SpeedButton32", true},
        {6, "PAGAMENTOS EM ABERTO/AGENDADOS", "DBGrid12", "qMostraPG",
         {{"Emissão NF", "DATA"}, {"Entrega", "DATAENTREGA"}, {"Dt Agendado", "AGENDADO"}, {"Vencto", "PRAZO"},
          {"Valor", "VALOR"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"}, {"Ano", "ANO"},
          {"Contrato", "CONTRATO"}, {"Tipo", "TIPO"}},
         "SpeedButton11", K::PagamentosAgendados, "SpeedButton23", true},
        {6, "PAGAMENTOS PROGRAMADOS", "DBGrid13", "qPrograma",
         {{"Dt Prevista", "DATA"}, {"Valor", "VALOR"}, {"Un Negócio", "UNIDADENEGOCIO"}, {"Entidade", "ENTIDADE"},
          {"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Tipo", "TIPO"}},
         "SpeedButton12", K::PagamentosProgramados, "SpeedButton24", true},
        {7, "APOSTILAMENTOS PENDENTES (não cadastrados)", "DBGrid15", "qRegistro",
         {{"Ano", "ANO"}, {"Contrato", "CONTRATO"}, {"Entidade", "ENTIDADE"}, {"Dt Início", "DTINICIO"},
          {"Dt Final", "DTFINAL"}},
         "SpeedButton29", K::ApostilamentosPendentes, "SpeedButton30", false},
        {8, "CONTRATOS ENCERRADOS", "DBGrid6", "qMostraCI", kClosedColumns, "SpeedButton27", K::ContratosEncerrados,
         "SpeedButton25", false},
        {9, "CONTRATOS SUSPENSOS", "DBGrid14", "qMostraCS", kClosedColumns, "SpeedButton28", K::ContratosSuspensos,
         "SpeedButton26", false},
    };
    return grids;
}

// The position here is also the row in the check list, so tickedItems() and setTicked() speak in
// these positions. The section number picks the columns in sectionColumns(): position 0 is section
// 1 and position 16 is section 17.
const QVector<DashboardReportItem>& dashboardReportItems()
{
    static const QVector<DashboardReportItem> items{
        {"Contratos para renovação", "qMostraRenova", 1, "CONTRATOS PARA RENOVAÇÃO"},
        {"Alertas de pagamento", "TblAlertaPagto", 2, "ALERTA DE PAGAMENTOS"},
        {"Contratos à vencer", "qMostraCA", 3, "CONTRATOS À VENCER"},
        {"Eventos à vencer", "qMostraEA", 4, "EVENTOS À VENCER"},
        {"Reajustes à vencer", "TblIndicaAux", 5, "REAJUSTES À VENCER"},
        {"Contratos vencidos", "qMostraCV", 6, "CONTRATOS VENCIDOS"},
        {"Eventos vencidos", "QMostraEV", 7, "EVENTOS VENCIDOS"},
        {"Documento não entregues", "qDocNao", 8, "DOCUMENTAÇÃO NÃO ENTREGUE"},
        {"Garantias à vencer", "QMostraVG", 9, "GARANTIAS À VENCER"},
        {"Garantias vencidas", "QMostraVGV", 10, "GARANTIAS VENCIDAS"},
        {"Recursos pendentes", "qMostraRecurso", 11, "RECURSOS PENDENTES"},
        {"Pagamentos em aberto/agendados", "qMostraPG", 12, "PAGAMENTOS AGENDADOS"},
        {"Pagamentos programados", "qPrograma", 13, "PAGAMENTOS PROGRAMADOS"},
        {"Apostilamentos pendentes", "qRegistro", 14, "APOSTILAMENTOS PENDENTES"},
        {"Contratos encerrados", "qMostraCI", 15, "CONTRATOS ENCERRADOS"},
        {"Contratos suspensos", "qMostraCS", 16, "CONTRATOS SUSPENSOS"},
        {"Recursos com vencimento de data de inspeção", "qMostraRecursoI", 17, "RECURSOS  PELA DATA DA INSPEÇÃO"},
    };
    return items;
}

// Builds the reminder's lines: the date if valid, a rule of 113 dashes, then the description. For
// 5 March 2024 and a description of A, CRLF, B the result has four lines: Data aviso: 05/03/2024,
// the dashes, A and B.
QString dashboardReminderText(const QVariant& dtAviso, const QString& descricao)
{
    QStringList lines;
    if (!dtAviso.isNull() && dtAviso.toDate().isValid())
        lines << QStringLiteral("Data aviso: ") + dtAviso.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    lines << QString(113, QLatin1Char('-'));
    // The two-character break is tried first in the pattern, so a Windows line end gives one new
    // line, not a blank line in between.
    if (!descricao.isEmpty())
        lines << descricao.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return lines.join(QLatin1Char('\n'));
}

// The order matters: m_byName has to be filled before buildPage looks the lists up. What depends
// on the user's type and the mail settings is not applied here but in FormShow, at the first show.
AlertDashboardWindow::AlertDashboardWindow(Session& session, const AlertDatasets& lists, Hooks hooks, QWidget* owner)
    : QDialog(owner)
    , m_session(session)
    , m_lists(lists)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TForm26"));
    setWindowTitle(QStringLiteral("Mostra contratos e eventos vencidos e à vencer"));
    const std::pair<const char*, Dataset*> named[] = {
        {"qMostraRenova", lists.qMostraRenova}, {"TblAlertaPagto", lists.TblAlertaPagto},
        {"qMostraCA", lists.qMostraCA},         {"qMostraEA", lists.qMostraEA},
        {"TblIndicaAux", lists.TblIndicaAux},   {"qMostraCV", lists.qMostraCV},
        {"QMostraEV", lists.QMostraEV},         {"qDocNao", lists.qDocNao},
        {"QMostraVG", lists.QMostraVG},         {"QMostraVGV", lists.QMostraVGV},
        {"qMostraRecurso", lists.qMostraRecurso}, {"qMostraRecursoI", lists.qMostraRecursoI},
        {"qMostraPG", lists.qMostraPG},         {"qPrograma", lists.qPrograma},
        {"qRegistro", lists.qRegistro},         {"qMostraCI", lists.qMostraCI},
        {"qMostraCS", lists.qMostraCS}};
    // A list the caller left null gets no entry, so later lookups return null and its grid stays
    // empty while the rest of the window still works.
    for (const auto& [name, set] : named)
        if (set)
            m_byName.insert(QLatin1String(name), set);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QWidget(this);
    buildHeader(top);
    layout->addWidget(top);

    auto* bar = new QLabel(QStringLiteral("ALERTAS DE VENCIMENTO E PENDÊNCIAS"), this);
    bar->setObjectName(QStringLiteral("barra"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setFont(bolder(bar->font(), 1.2));
    bar->setStyleSheet(QStringLiteral("background: #1f3f6f; color: white; padding: 3px;"));
    layout->addWidget(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (int page = 0; page < kPageCaptions.size(); ++page)
        m_pages->addTab(buildPage(page), kPageCaptions[page]);
    m_apostillePage = m_pages->widget(kApostillePage);
    // Leaving the reminders hides the reminder's text.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != 0 && m_sidePanel)
            m_sidePanel->hide();
    });
    layout->addWidget(m_pages, 1);

    auto* legend = new QHBoxLayout;
    auto* square = new QLabel(this);
    square->setObjectName(QStringLiteral("Shape1"));
    square->setFixedSize(16, 16);
    square->setStyleSheet(QStringLiteral("background: yellow; border: 1px solid gray;"));
    legend->addWidget(square);
    legend->addWidget(new QLabel(kYellowLegend, this));
    legend->addStretch();
    layout->addLayout(legend);
    auto* note = new QLabel(QStringLiteral("Para envios de e-mails automáticos pelo sistema utilize o Brevalto."), this);
    note->setFont(bolder(note->font()));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption, void (AlertDashboardWindow::*slot)()) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(QLatin1String(name));
        // Without this the dialog could make the button its default, and Enter in a grid would
        // press it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    m_settingsButton = addButton("sButton3", "Configurações email", &AlertDashboardWindow::sButton3Click);
    m_settingsButton->setEnabled(false);
    buttons->addStretch();
    addButton("sButton2", "Fecha e Envia E-mail", &AlertDashboardWindow::sButton2Click);
    addButton("sButton1", "Relação", &AlertDashboardWindow::sButton1Click);
    addButton("sButton4", "Fecha sem enviar email", &AlertDashboardWindow::reject);
    layout->addLayout(buttons);

    // These three panels are children of the window but not of its layout, so they float over the
    // tabs at the places their code sets.
    buildMailPanel();
    buildReportPanel();
    buildSidePanel();
    resize(1180, 680);
}

AlertDashboardWindow::~AlertDashboardWindow() = default;

void AlertDashboardWindow::buildHeader(QWidget* top)
{
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(top);
    m_logo->setObjectName(QStringLiteral("LOGO"));
    m_logo->setFixedSize(64, 48);
    m_logo->setScaledContents(false);
    row->addWidget(m_logo);
    m_company = new QLabel(top);
    m_company->setObjectName(QStringLiteral("RAZAO"));
    m_company->setFont(bolder(m_company->font(), 1.3));
    row->addWidget(m_company, 1);
    auto* product = new QLabel(QStringLiteral("Quorvane"), top);
    product->setObjectName(QStringLiteral("produto"));
    product->setFont(bolder(product->font(), 1.6));
    product->setStyleSheet(QStringLiteral("color: #1f3f6f;"));
    row->addWidget(product);
    const ReportHeader h = companyHeader();
    m_company->setText(h.company);
    // The label's fixed size is already in force, so height() is 48 before any layout has run. The
    // width follows the image: 120 by 120 pixels become 48 by 48.
    if (!h.logo.isNull())
        m_logo->setPixmap(QPixmap::fromImage(h.logo.scaledToHeight(m_logo->height(), Qt::SmoothTransformation)));
}

// Builds one tab from the entries of dashboardGrids() with this page number: a heading row with
// its buttons, then the grid. Buttons and grid are made even when the list is missing; binding,
// yellow rows and double-click are then left out.
QWidget* AlertDashboardWindow::buildPage(int page)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    auto* column = new QVBoxLayout(sheet);
    if (page == 1) {
        auto* note = new QLabel(
            QStringLiteral("Configure para listar aqui os contratos ativos e os eventos que irão vencer ."), sheet);
        column->addWidget(note);
    }
    for (const DashboardGrid& g : dashboardGrids()) {
        if (g.page != page)
            continue;
        auto* head = new QHBoxLayout;
        auto* heading = new QLabel(text(g.heading), sheet);
        heading->setFont(bolder(heading->font()));
        head->addWidget(heading);
        head->addStretch();
        const QString gridName = QLatin1String(g.grid);
        // Tests the first character, so an empty name skips the button. DBGrid16 has no view
        // button and gets a print button in its place.
        if (*g.viewButton) {
            auto* view = new QToolButton(sheet);
            view->setObjectName(QLatin1String(g.viewButton));
            view->setText(QStringLiteral("Visualiza"));
            view->setToolTip(g.list == K::ContratosEncerrados ? QStringLiteral("Visuliza arquivo")
                                                              : QStringLiteral("Visualiza arquivo"));
            const AlertListKind kind = *g.list;
            connect(view, &QToolButton::clicked, this, [this, kind] { viewList(kind); });
            head->addWidget(view);
        } else if (gridName == QLatin1String("DBGrid16")) {
            auto* print = new QToolButton(sheet);
            print->setObjectName(QStringLiteral("sBitBtn1"));
            print->setText(QStringLiteral("Imprimir"));
            connect(print, &QToolButton::clicked, this, &AlertDashboardWindow::sBitBtn1Click);
            head->addWidget(print);
        }
        if (*g.sendButton) {
            auto* send = new QToolButton(sheet);
            send->setObjectName(QLatin1String(g.sendButton));
            send->setText(QStringLiteral("E-mail"));
            send->setToolTip(QStringLiteral("Envia email referente ao contrato selecionado"));
            // The grid's name is captured, not a row: sendAbout uses the list's current row at the
            // time of the click.
            connect(send, &QToolButton::clicked, this, [this, gridName] { sendAbout(gridName); });
            head->addWidget(send);
            m_sendButtons << send;
        }
        column->addLayout(head);

        auto* grid = new QTableView(sheet);
        grid->setObjectName(gridName);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->setStyleSheet(QStringLiteral("QTableView { background: silver; }"));
        grid->horizontalHeader()->setStretchLastSection(true);
        m_grids.insert(gridName, grid);
        column->addWidget(grid, 1);
        Dataset* rows = m_byName.value(QLatin1String(g.dataset));
        if (!rows)
            continue;
        QList<GridColumn> columns;
        for (const auto& [caption, field] : g.columns)
            columns.append(GridColumn{QLatin1String(field), text(caption), 0});
        DatasetGridBinding::bind(grid, rows, columns);
        // The view does not own its delegate; making the grid the parent frees both together.
        if (g.yellowWhenSolved)
            grid->setItemDelegate(new SolvedRowDelegate(rows, grid));
        // The clicked row's number is passed on, so the jump does not depend on the list already
        // standing on that row.
        connect(grid, &QTableView::doubleClicked, this,
                [this, gridName](const QModelIndex& index) { jumpToRow(gridName, index.row()); });
        // Keys reach the table view itself but mouse events reach its viewport, so the reminder
        // text needs the filter on both.
        if (gridName == QLatin1String("DBGrid5")) {
            grid->installEventFilter(this);
            grid->viewport()->installEventFilter(this);
        }
    }
    return sheet;
}

// Builds the hidden panel of kinds to mail. sButton2Click places and shows it; sButton5Click reads
// the boxes and sButton6Click closes panel and dashboard.
void AlertDashboardWindow::buildMailPanel()
{
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::Box);
    m_panel1->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_panel1);
    auto* title = new QLabel(QStringLiteral("ENVIAR E-MAIL DOS ALERTAS ASSINALADOS ABAIXO"), m_panel1);
    title->setFont(bolder(title->font()));
    title->setWordWrap(true);
    column->addWidget(title);
    // Order ties boxes to kinds: box i is called CheckBox followed by i + 2 and means kind i + 1,
    // so i = 0 is CheckBox2 and kind 1. The loop bound must match kMailBoxCaptions.
    for (int i = 0; i < 16; ++i) {
        auto* box = new QCheckBox(text(kMailBoxCaptions[i]), m_panel1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 2));
        column->addWidget(box);
        m_mailBoxes << box;
    }
    column->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* send = new QPushButton(QStringLiteral("Enviar E-mail"), m_panel1);
    send->setObjectName(QStringLiteral("sButton5"));
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &AlertDashboardWindow::sButton5Click);
    auto* close = new QPushButton(QStringLiteral("Fecha"), m_panel1);
    close->setObjectName(QStringLiteral("sButton6"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &AlertDashboardWindow::sButton6Click);
    buttons->addWidget(send);
    buttons->addWidget(close);
    column->addLayout(buttons);
    m_panel1->hide();
}

void AlertDashboardWindow::buildReportPanel()
{
    m_panel2 = new QFrame(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFrameShape(QFrame::Box);
    m_panel2->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_panel2);
    auto* title = new QLabel(QStringLiteral("NA RELAÇÃO MOSTRAR OS ALERTAS ABAIXO"), m_panel2);
    title->setFont(bolder(title->font()));
    column->addWidget(title);
    m_checkList = new QListWidget(m_panel2);
    m_checkList->setObjectName(QStringLiteral("CheckListBox1"));
    // Rows are added in the order of dashboardReportItems(), which lets a row number serve as an
    // index into that table.
    for (const DashboardReportItem& item : dashboardReportItems()) {
        auto* it = new QListWidgetItem(text(item.caption), m_checkList);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    column->addWidget(m_checkList, 1);
    auto* buttons = new QHBoxLayout;
    const std::tuple<const char*, const char*, void (AlertDashboardWindow::*)()> defs[] = {
        {"sButton7", "Imprimir", &AlertDashboardWindow::sButton7Click},
        {"sButton9", "Exporta para Excel", &AlertDashboardWindow::sButton9Click},
        {"sButton8", "Fecha", &AlertDashboardWindow::sButton8Click}};
    for (const auto& [name, caption, slot] : defs) {
        auto* b = new QPushButton(text(caption), m_panel2);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    m_panel2->setGeometry(300, 110, 420, 470);
    m_panel2->hide();
}

void AlertDashboardWindow::buildSidePanel()
{
    m_sidePanel = new QFrame(this);
    m_sidePanel->setObjectName(QStringLiteral("SMFramePanel1"));
    m_sidePanel->setFrameShape(QFrame::Box);
    m_sidePanel->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(m_sidePanel);
    m_listBox1 = new QListWidget(m_sidePanel);
    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
    column->addWidget(m_listBox1);
    m_sidePanel->hide();
}

QTableView* AlertDashboardWindow::grid(const QString& name) const
{
    return m_grids.value(name);
}

Dataset* AlertDashboardWindow::list(const QString& dataset) const
{
    return m_byName.value(dataset);
}

// Reads row 0 by index and so leaves the table's current row alone. A missing or closed table, no
// rows or a missing column leave the matching parts of the header at their defaults.
ReportHeader AlertDashboardWindow::companyHeader() const
{
    ReportHeader h;
    Dataset* cfg = m_session.DM2() ? m_session.DM2()->dataset(QStringLiteral("TblConfigura")) : nullptr;
    if (!cfg || !cfg->isOpen() || cfg->isEmpty())
        return h;
    // The first settings row speaks for the company, however many rows the table holds.
    const int razao = cfg->fieldIndex(QStringLiteral("RAZAO"));
    const int logo = cfg->fieldIndex(QStringLiteral("LOGO"));
    if (razao >= 0)
        h.company = cfg->value(0, razao).toString();
    if (logo >= 0) {
        const QByteArray bytes = cfg->value(0, logo).toByteArray();
        if (!bytes.isEmpty())
            h.logo = QImage::fromData(bytes);
    }
    return h;
}

void AlertDashboardWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt can send a show event again, for example when a minimised window is restored. The flag
    // keeps FormShow to the first one, so the chosen tab and the copied settings are not reset.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Applies what depends on the user and the settings. Type A may open the mail settings; type C may
// not send from the grids. Without an open settings row the apostille tab and box are hidden and
// m_copies keeps its former values.
void AlertDashboardWindow::FormShow()
{
    const SharedState& s = m_session.state;
    m_settingsButton->setEnabled(s.UsuarioTipo == QLatin1String("A"));
    for (QToolButton* send : m_sendButtons)
        send->setEnabled(s.UsuarioTipo != QLatin1String("C"));

    bool apostilles = false;
    Dataset* cfg = m_session.DM2() ? m_session.DM2()->dataset(QStringLiteral("TblConfigura")) : nullptr;
    if (cfg && cfg->isOpen() && !cfg->isEmpty()) {
        cfg->first();
        apostilles = cfg->asString(QStringLiteral("GERAAPOSTILAMENTO")) == QLatin1String("S");
        // These copies go to the mail run when the user presses Enviar E-mail. They are read once,
        // so later edits to the settings do not change them.
        m_copies.frequenciaEmail = int(cfg->asInteger(QStringLiteral("FREQUENCIAEMAIL")));
        m_copies.frequenciaAdmin = int(cfg->asInteger(QStringLiteral("FREQUENCIAADMIN")));
        m_copies.frequenciaGerente = int(cfg->asInteger(QStringLiteral("FREQUENCIAGERENTE")));
        m_copies.emailAdmi = cfg->asString(QStringLiteral("EMAILADMI"));
    }
    // Hiding a tab keeps its index, so page 8 is still page 8 with the apostilles out of sight.
    // The hidden box likewise keeps its place in m_mailBoxes and, being unticked, is sent as 0.
    m_pages->setTabVisible(kApostillePage, apostilles);
    m_mailBoxes[kApostilleBox]->setVisible(apostilles);
    m_pages->setCurrentIndex(0);
}

// Installed on DBGrid5 and its viewport, so the watched object needs no test. The event is passed
// on to the base class, and the timer is tied to this window, so a call still waiting is dropped
// if the window is destroyed.
bool AlertDashboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // After the grid has moved to the row the key or click chose.
        QTimer::singleShot(0, this, &AlertDashboardWindow::MostraLembrete);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the text of the reminder the list currently stands on, not of a grid row passed in. The
// panel is hidden and cleared first, so an empty or closed list leaves no old text on view.
void AlertDashboardWindow::MostraLembrete()
{
    m_sidePanel->hide();
    m_listBox1->clear();
    Dataset* reminders = m_lists.qMostraRenova;
    if (!reminders || !reminders->isOpen() || reminders->isEmpty())
        return;
    m_listBox1->addItems(dashboardReminderText(reminders->value(QStringLiteral("DTAVISO")),
                                               reminders->asString(QStringLiteral("DESCRICAO")))
                             .split(QLatin1Char('\n')));
    // The panel shares the tabs' parent, so their geometry can be used directly. It takes half the
    // tab width up to 520: tabs 900 wide give 450, tabs 1168 wide give 520. The height is half the
    // tabs' height but at least 160.
    const QRect pages = m_pages->geometry();
    const int width = qMin(520, pages.width() / 2);
    m_sidePanel->setGeometry(pages.right() - width - 8, pages.top() + 70, width, qMax(160, pages.height() / 2));
    m_sidePanel->show();
    m_sidePanel->raise();
}

// Publishes the row's year, contract and entity in the shared state, where the hooks find the
// contract in hand. A negative row keeps the current one; the list must be open and not empty,
// which the callers check.
void AlertDashboardWindow::takeRowKey(Dataset& rows, int row)
{
    if (row >= 0 && row != rows.recNo())
        rows.moveTo(row);
    SharedState& s = m_session.state;
    s.AnoAtual = int(rows.asInteger(QStringLiteral("ANO")));
    s.ContratoAtual = rows.asString(QStringLiteral("CONTRATO"));
    s.EntidadeAtual = rows.asString(QStringLiteral("ENTIDADE"));
}

// Finds the table entry for a grid's object name. The pointer leads into the static table, so it
// stays valid; an unknown name gives null.
static const DashboardGrid* gridDecl(const QString& name)
{
    for (const DashboardGrid& g : dashboardGrids())
        if (name == QLatin1String(g.grid))
            return &g;
    return nullptr;
}

void AlertDashboardWindow::jumpToRow(const QString& gridName, int row)
{
    const DashboardGrid* g = gridDecl(gridName);
    Dataset* rows = g ? m_byName.value(QLatin1String(g->dataset)) : nullptr;
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    // The hook takes no arguments, so the key has to be in the shared state before the call.
    // accept() then ends the modal dialog, leaving the user with the main window.
    takeRowKey(*rows, row);
    if (m_hooks.showContract)
        m_hooks.showContract();
    accept();
}

// Same lookup as jumpToRow, but for the list's current row, and the dashboard stays open. The
// contract is shown before the statement is sent.
void AlertDashboardWindow::sendAbout(const QString& gridName)
{
    const DashboardGrid* g = gridDecl(gridName);
    Dataset* rows = g ? m_byName.value(QLatin1String(g->dataset)) : nullptr;
    if (!rows || !rows->isOpen() || rows->isEmpty())
        return;
    takeRowKey(*rows, -1);
    if (m_hooks.showContract)
        m_hooks.showContract();
    if (m_hooks.sendStatement)
        m_hooks.sendStatement();
}

// Writes the list to its file and opens that file. The lock is held until the method returns, so
// the hand-off in ExecFile also happens under it. If it cannot be had, nothing is written or
// opened.
void AlertDashboardWindow::viewList(AlertListKind kind)
{
    Prompter* p = Prompter::instance();
    AlertListFolderLock lock;
    if (!lock.isLocked()) {
        if (p)
            p->warning(lock.errorText());
        return;
    }
    SharedState& s = m_session.state;
    QString error;
    // A folder that cannot be prepared is reported, but the method goes on, and a failed export is
    // then reported on its own.
    if (!AlertListFolder::PreparaPastaLembretes(&error) && p)
        p->warning(error);
    // T asks for the text file, anything else for the PDF, and the writer is told the opposite
    // flag. This local hides the text() helper inside the method.
    const bool text = s.ConfigTipoArqEnvia == QLatin1String("T");
    const AlertListWriter writer(AlertListFolder::path(), !text);
    s.CaminhoArquivo = writer.textPath(kind);
    s.CaminhoArquivoPDF = writer.pdfPath(kind);
    if (const Dataset* rows = alertListDataset(m_lists, kind); rows && rows->isOpen()) {
        AlertListFilter all;   // every unit
        const AlertListResult result = writer.exportKind(kind, *rows, all);
        if (!result.ok() && p)
            p->warning(result.error);
    }
    // A list with no row left no file: the hand-off says the file was not found.
    ExecFile(text ? s.CaminhoArquivo : s.CaminhoArquivoPDF, m_hooks.openRunner);
}

void AlertDashboardWindow::sButton1Click()
{
    m_panel2->show();
    m_panel2->raise();
}

void AlertDashboardWindow::sButton8Click()
{
    m_panel2->hide();
}

// Opens the mail panel and leaves the dashboard open; sending and closing follow from that panel's
// buttons. restoreOverrideCursor does nothing when no override cursor is set.
void AlertDashboardWindow::sButton2Click()
{
    m_panel1->setGeometry(240, 152, 417, 457);
    m_panel1->show();
    m_panel1->raise();
    QApplication::restoreOverrideCursor();
}

void AlertDashboardWindow::sButton6Click()
{
    m_panel1->hide();
    reject();
}

// The dashboard stays open, and its copies from FormShow are not refreshed afterwards.
void AlertDashboardWindow::sButton3Click()
{
    if (m_hooks.openMailSettings)
        m_hooks.openMailSettings();
}

// Turns the boxes into one 0 or 1 per kind, in box order: ticking CheckBox2 and CheckBox4 gives 1,
// 0, 1 and thirteen zeros. Without a mail hook the user gets a message. The window closes when the
// hook returns true and otherwise stays open with the ticks kept.
void AlertDashboardWindow::sButton5Click()
{
    QVector<int> assinalados;
    for (QCheckBox* box : m_mailBoxes)
        assinalados << (box->isChecked() ? 1 : 0);
    if (!m_hooks.mailRun) {
        if (Prompter* p = Prompter::instance())
            p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."));
        return;
    }
    if (m_hooks.mailRun(assinalados, m_copies))
        accept();
}

// Returns positions in dashboardReportItems(), counted from 0 and rising. Ticking the first and
// last rows gives 0 and 16; no ticks give an empty result.
QVector<int> AlertDashboardWindow::tickedItems() const
{
    QVector<int> items;
    for (int i = 0; i < m_checkList->count(); ++i)
        if (m_checkList->item(i)->checkState() == Qt::Checked)
            items << i;
    return items;
}

void AlertDashboardWindow::setTicked(int item, bool ticked)
{
    if (QListWidgetItem* it = m_checkList->item(item))
        it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

namespace {

// Describes one printed column. The width covers the column with its gap, and money turns on right
// alignment and the two-decimal format. The pointers are kept as they are, so they have to point
// to literals.
struct ReportColumn {
    const char* heading;
    const char* field;
    double width;
    bool money = false;
};

// The columns of each report section, by section number.
QVector<ReportColumn> sectionColumns(int section)
{
    const ReportColumn ano{"ANO", "ANO", 12}, contrato{"CONTRATO", "CONTRATO", 26}, entidade{"ENTIDADE", "ENTIDADE", 62};
    const ReportColumn unidade{"UNIDADE NEGÓCIO", "UNIDADENEGOCIO", 46};
    const ReportColumn unidadeDe{"UNIDADE DE NEGÓCIO", "UNIDADENEGOCIO", 46};
    const ReportColumn tempo{"TEMPO", "TEMPO", 16};
    const ReportColumn data{"DATA", "DATA", 22};
    const ReportColumn valor{"VALOR", "VALOR", 28, true};
    // The cases are the section numbers from dashboardReportItems(). Pairs such as 3 and 6, or 9
    // and 10, print the same columns for the coming and the past list. A number without a case
    // gives no columns, and so an empty layout.
    switch (section) {
    case 1:
        return {ano, contrato, entidade, {"DT INÍCIO", "DTINICIO", 22}, {"DT TÉRMINO", "DTFINAL", 22}, unidade,
                {"TIPO", "TIPO", 40}};
    case 2:
        return {ano, contrato, entidade, data, unidade, valor};
    case 3:
    case 6:
        return {ano, contrato, entidade, {"DT TÉRMINO", "DTFINAL", 22}, tempo, unidade, {"TIPO CONTRATO", "TIPOCONTRATO", 40}};
    case 4:
    case 7:
        return {ano, contrato, entidade, data, tempo, unidade, {"EVENTO", "ASSUNTO", 40}, {"DT LIMITE", "DTLIMITE", 22}};
    case 5:
        return {ano, contrato, entidade, {"MÊS/ANO", "MESANO", 18}, tempo, unidade, {"TIPO", "TIPO", 34},
                {"INDICADOR", "INDICADOR", 30}};
    case 8:
        return {ano, contrato, entidade, {"TIPO", "TIPO", 34}, unidade, {"EVENTO", "DOCUMENTO", 60}};
    case 9:
    case 10:
        return {ano, contrato, entidade, {"DT INÍCIO", "DTINICIO", 22}, {"MODALIDADE", "MODALIDADE", 30}, unidade,
                {"DT VENCTO", "DTVENCTO", 22}, valor};
    case 11:
        return {ano, contrato, entidade, data, tempo, unidade, {"RECURSO", "RECURSO", 36}, {"PRAZO", "PRAZO", 22}};
    case 12:
        return {ano, contrato, entidade, data, unidadeDe, {"PRAZO", "PRAZO", 22}, valor, {"NOTA FISCAL", "NOTAFISCAL", 24},
                {"SEQ", "SEQ", 10}};
    case 13:
        return {ano, contrato, entidade, data, unidadeDe, {"Nº ORDEM", "NUMORDEM", 20}, {"TIPO", "TIPO", 34}, valor};
    case 14:
        return {ano, contrato, entidade, {"DT INÍCIO", "DTINICIO", 22}, {"DT TÉRMINO", "DTFINAL", 22}, unidade,
                {"TIPO CONTRATO", "TIPO", 40}};
    case 15:
    case 16:
        return {ano, contrato, entidade, {"DT TÉRMINO", "DTFINAL", 22}, unidade, {"TIPO CONTRATO", "TIPOCONTRATO", 40}};
    case 17:
        return {ano, contrato, entidade, {"DT inspeção", "DTINSPECAO", 22}, tempo, unidade, {"RECURSO", "RECURSO", 36},
                {"PRÓX INSP", "PROXINSPECAO", 22}};
    default:
        return {};
    }
}

} // namespace

// Gives the field names a section prints, left to right, so a caller can compare them with a
// list's fields without knowing the layout. An unknown section gives an empty list.
QStringList dashboardSectionFields(int section)
{
    QStringList fields;
    for (const ReportColumn& c : sectionColumns(section))
        fields << QLatin1String(c.field);
    return fields;
}

namespace {

// Turns a section's columns into a landscape layout with one heading line and one detail line. The
// running left edge places them: in section 1 ANO starts at 0, CONTRATO at 12 and ENTIDADE at 38.
// Heading and value share the same left and width, which keeps them aligned.
ReportLayout sectionLayout(const DashboardReportItem& item)
{
    ReportLayout l;
    l.title = text(item.title);
    l.orientation = QPageLayout::Landscape;
    ReportLine headings, detail;
    double left = 0;
    for (const ReportColumn& c : sectionColumns(item.section)) {
        // One unit less than the column leaves a gap before the next: CONTRATO is 26 wide and
        // prints in 25.
        ReportItem h = ReportItem::label(text(c.heading), left, c.width - 1);
        h.bold = true;
        ReportItem v = ReportItem::value(QLatin1String(c.field), left, c.width - 1);
        // Money is tested first; dates are then known by field name, either the DT prefix or one
        // of three names. MESANO and TEMPO match neither and print as they come.
        if (c.money) {
            h.align = Qt::AlignRight;
            v.align = Qt::AlignRight;
            v.format = QStringLiteral("#,###,###,##0.00");
        } else if (QByteArray(c.field).startsWith("DT") || QByteArray(c.field) == "DATA" || QByteArray(c.field) == "PRAZO"
                   || QByteArray(c.field) == "PROXINSPECAO") {
            v.format = QStringLiteral("dd/mm/yyyy");
        }
        headings.items << h;
        detail.items << v;
        left += c.width;
    }
    l.headings.lines << headings;
    l.headings.ruleBelow = 0.3;
    l.detail.lines << detail;
    // Sections 12 and 13 end with a total, while 2, 9 and 10 carry a money column without one. The
    // widths before VALOR are summed to put the total under it: 190 in section 12 and 222 in
    // section 13. The total's width of 27 is the column's 28 less the gap.
    if (item.section == 12 || item.section == 13) {
        double valueLeft = 0;
        for (const ReportColumn& c : sectionColumns(item.section)) {
            if (c.money)
                break;
            valueLeft += c.width;
        }
        l.summary = ReportBand::of({ReportItem::label(QStringLiteral("Total................................."), 0, 80).bolded(),
                                    ReportItem::sum({}, QStringLiteral("VALOR"), valueLeft, 27).bolded()});
        l.summary.ruleAbove = 0.3;
    }
    return l;
}

} // namespace

ReportDocument AlertDashboardWindow::lembretesDocument(const QVector<int>& items) const
{
    ReportDocument doc;
    doc.title = QStringLiteral("Lembretes");
    QVector<int> order = items;
    // Sections 1 to 11, then 17, then 12 to 16.
    auto rank = [](int item) {
        const int section = dashboardReportItems().at(item).section;
        // Eleven and a half puts section 17 between 11 and 12: sections 12, 17 and 3 come out as
        // 3, 17, 12.
        return section == 17 ? 11.5 : double(section);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (int item : order) {
        if (item < 0 || item >= dashboardReportItems().size())
            continue;
        const DashboardReportItem& it = dashboardReportItems().at(item);
        const Dataset* rows = m_byName.value(QLatin1String(it.dataset));
        if (!rows)
            continue;
        // The section points at the live list, not at a copy of its rows, so the list must outlive
        // the document.
        ReportSection section;
        section.layout = sectionLayout(it);
        section.data = rows;
        doc.sections << section;
    }
    return doc;
}

void AlertDashboardWindow::sButton7Click()
{
    // The header comes from the first settings row; the settings table is left as it is.
    previewDocument(lembretesDocument(tickedItems()), companyHeader(), this);
}

// Prints the payment reminders alone, from the print button beside DBGrid16. It has its own
// columns rather than those of section 2, without the value but with today's date in the header.
void AlertDashboardWindow::sBitBtn1Click()
{
    Dataset* alerts = m_lists.TblAlertaPagto;
    if (!alerts)
        return;
    ReportLayout l;
    l.title = QStringLiteral("ALERTA DE PAGAMENTO");
    l.orientation = QPageLayout::Landscape;
    // A fresh header on each call, so the date label is added once however often the user prints.
    ReportHeader header = companyHeader();
    header.labels << QStringLiteral("Data referência: ") + Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    const std::tuple<const char*, const char*, double> columns[] = {
        {"DATA", "DATA", 24}, {"CONTRATO", "CONTRATO", 30}, {"ANO", "ANO", 14}, {"ENTIDADE", "ENTIDADE", 90},
        {"UNIDADE DE NEGÓCIO", "UNIDADENEGOCIO", 70}};
    ReportLine headings, detail;
    double left = 0;
    for (const auto& [heading, field, width] : columns) {
        ReportItem h = ReportItem::label(text(heading), left, width - 1);
        h.bold = true;
        ReportItem v = ReportItem::value(QLatin1String(field), left, width - 1);
        if (QLatin1String(field) == QLatin1String("DATA"))
            v.format = QStringLiteral("dd/mm/yyyy");
        headings.items << h;
        detail.items << v;
        left += width;
    }
    l.headings.lines << headings;
    l.headings.ruleBelow = 0.3;
    l.detail.lines << detail;
    previewReport(l, *alerts, header, this);
}

// Exports the ticked lists in check list order, so the inspection list comes last here while the
// report prints it before section 12. Missing or closed lists are passed over.
void AlertDashboardWindow::sButton9Click()
{
    for (int item : tickedItems()) {
        Dataset* rows = m_byName.value(QLatin1String(dashboardReportItems().at(item).dataset));
        if (!rows || !rows->isOpen())
            continue;
        // One workbook per list; a list that cannot be written is told by the exporter and the
        // next one is still tried.
        ExcelExport excel;
        excel.setDataset(rows);
        excel.setWorksheetName(QLatin1String(dashboardReportItems().at(item).dataset));
        if (m_hooks.sheetOpener)
            excel.setOpener(m_hooks.sheetOpener);
        excel.Execute();
    }
}

// The override cursor is restored before the base handler, which turns a title bar close into
// reject().
void AlertDashboardWindow::closeEvent(QCloseEvent* event)
{
    QApplication::restoreOverrideCursor();
    QDialog::closeEvent(event);
}
