/*
 * Selects contracts that need attention, counts them and shows them, on request and at start-up.
 * The selection steps read the thresholds, work through the current selection object and leave the
 * running total in the session's QuantidadeAlertas, which decides whether the dashboard opens. At
 * start-up a worker makes the selection in the background; its result is taken over into the
 * module's lists when it finishes, or earlier if the user asks for alerts meanwhile. The same
 * steps run in place when there are no thresholds or the worker could not complete. Two dialogs go
 * with this: one steps through the renewal notices, the other lists incomplete contracts and
 * stores the one picked in the session.
 */
#include "AlertCommands.h"
#include "readonly/ReadOnlyLook.h"

#include "cursor/WaitCursor.h"
#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/DatasetModel.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"
#include "values/Clock.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

AlertCommands::AlertCommands(Session& session, QWidget* owner)
    : m_session(session)
    , m_owner(owner)
    , m_qRegistro(std::make_unique<QueryDataset>())
{
    m_qRegistro->setObjectName(QStringLiteral("qRegistro"));
    m_qRegistro->setConnectionName(session.DM()->connectionName());
}

AlertCommands::~AlertCommands()
{
    stopStartupAlerts();
}

// Empty when the settings table is missing or gives no thresholds; callers then select nothing.
// The table is opened on first use, quietly, so a failure to open it shows up here only as a
// missing result.
std::optional<AlertThresholds> AlertCommands::thresholds()
{
    Dataset* cfg = m_session.DM2()->dataset(QStringLiteral("TblConfigura"));
    if (cfg && !cfg->isOpen())
        cfg->open(Dataset::ErrorPolicy::Quiet);
    std::optional<AlertThresholds> t = cfg ? readAlertThresholds(*cfg) : std::nullopt;
    if (!t)
        return t;
    // The program's copy of the settings decides these two (14 days when the column is empty).
    t->mantemAviso = m_session.state.ConfigMantemAviso;
    t->geraApostilamento = m_session.state.ConfigGeraApostilamento == QLatin1String("S");
    return t;
}

// Starts the count afresh: the new selection is not given the old total, so the assignment at the
// end replaces it. Without thresholds it returns early and m_selection keeps its earlier value,
// which may be null.
void AlertCommands::mostravencido()
{
    SharedState& s = m_session.state;
    const std::optional<AlertThresholds> t = thresholds();
    if (!t) {
        if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Configure exibição."));
        return;
    }
    makeSelection();
    WaitCursor busy;
    m_selection->mostravencido(*t, Clock::today());
    s.QuantidadeAlertas = m_selection->count();
}

// Replaces any earlier selection. The options are handed over at construction, so the limit to one
// user's units is decided here, for the steps later made with this object.
void AlertCommands::makeSelection()
{
    AlertSelectionOptions options;
    if (restrictsUnits(m_session.state))
        options.restrictToUser = m_session.state.UsuarioNome;
    m_selection = std::make_unique<AlertSelection>(
        contractModuleLists(*m_session.DM(), *m_session.DM2(), m_qRegistro.get()), m_session.DM()->connectionName(),
        options);
}

bool AlertCommands::openRenewals()
{
    const std::optional<AlertThresholds> t = thresholds();
    if (!t)
        return false;
    if (!m_selection)
        makeSelection();
    // The selection counts on from the session's total and the sum goes back below: with 7 in the
    // session and one added, 8 is stored. Leaving out either half would lose the earlier steps'
    // alerts or this step's.
    m_selection->setCount(m_session.state.QuantidadeAlertas);
    const bool opened = m_selection->openRenewals(*t, Clock::today());
    m_session.state.QuantidadeAlertas = m_selection->count();
    return opened;
}

// With selectionFresh the lists made just before are kept, but a missing selection is still made.
// The order counts: mostravencido sets the total, and the payment days and renewals add to it
// before showAlerts reads it.
void AlertCommands::Verificarlembretes1Click(bool selectionFresh)
{
    awaitStartupAlerts();
    auto* wait = new WaitWindow(m_owner);
    wait->show();
    wait->MostraMensagem(QStringLiteral("Verificando contratos vencidos para alertas..."));
    if (!selectionFresh || !m_selection)
        mostravencido();
    if (m_selection) {
        if (const std::optional<AlertThresholds> t = thresholds()) {
            m_selection->setCount(m_session.state.QuantidadeAlertas);
            m_selection->GeraAlertaPagamento(*t, Clock::today());
            m_session.state.QuantidadeAlertas = m_selection->count();
        }
    }
    wait->MostraMensagem(QStringLiteral("Verificando renovações..."));
    openRenewals();
    wait->close();
    showAlerts();
}

void AlertCommands::showAlerts()
{
    if (m_session.state.QuantidadeAlertas <= 0) {
        if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Nenhum alerta para mostrar"));
    } else if (openDashboard) {
        openDashboard();
    }
    // Runs whether or not there were alerts. Both callbacks are optional and do nothing until the
    // owner sets them.
    if (showEditPage)
        showEditPage();
}

const QString AlertCommands::kNoRenewals = QStringLiteral("Não há lembretes programados.");

void AlertCommands::Lembretesprogramados1Click(bool quietWhenNone)
{
    awaitStartupAlerts();
    auto* wait = new WaitWindow(m_owner);
    wait->show();
    wait->MostraMensagem(QStringLiteral("Verificando renovações..."));
    const bool opened = openRenewals();
    wait->close();
    QueryDataset* renewals = m_session.DM()->qMostraRenova;
    // A selection that could not be opened stays silent even from the menu; only one that opened
    // and came back empty gives the message, and only when quietWhenNone is false.
    if (!opened || !renewals || renewals->isEmpty()) {
        // Asked from the menu, an empty answer is an answer too.
        if (opened && !quietWhenNone)
            if (Prompter* p = m_session.prompter())
                p->information(kNoRenewals);
        return;
    }
    RenewalNoticeWindow notice(*renewals, m_owner);
    notice.exec();
}

void AlertCommands::runAtStartup()
{
    const SharedState& s = m_session.state;
    const bool alerts = s.ConfigLembreteInicio == QLatin1String("S");
    const bool notice = s.ConfigVerAvisoInicio == QLatin1String("S");
    if (!alerts && !notice)
        return;
    const std::optional<AlertThresholds> t = thresholds();
    if (!t) {
        // Nothing to select: what the steps say about the missing settings is said at once.
        runStartupInPlace();
        return;
    }
    AlertSelectionWorker::Request request;
    request.location = s.CaminhoBase;
    request.credentials = m_session.credentials();
    if (restrictsUnits(s))
        request.options.restrictToUser = s.UsuarioNome;
    request.options.proceed = startupSelectionHook;
    request.thresholds = *t;
    request.today = Clock::today();
    // The contract lists and payment days serve the alerts alone, but the renewals serve both the
    // notice and the alerts, so they are asked for in either case.
    request.lists = alerts;
    request.paymentDays = alerts;
    request.renewals = true;
    if (auto* aux = qobject_cast<MemoryTable*>(m_session.DM()->TblIndicaAux)) {
        request.anniversaryFields = aux->definition();
        request.anniversaryIndex = aux->indexFields();
    }
    if (auto* days = qobject_cast<MemoryTable*>(m_session.DM2()->dataset(QStringLiteral("TblAlertaPagto")))) {
        request.paymentDayFields = days->definition();
        request.paymentDayIndex = days->indexFields();
    }
    m_startupRun = std::make_unique<AlertSelectionWorker>();
    AlertSelectionWorker* run = m_startupRun.get();
    // The worker is also the receiver in this connection, so that awaitStartupAlerts can cut it
    // with run->disconnect(run) and take the result without windows.
    QObject::connect(run, &AlertSelectionWorker::finished, run, [this] { startupSelectionDone(true); });
    run->start(std::move(request));
}

void AlertCommands::runStartupInPlace()
{
    const SharedState& s = m_session.state;
    if (s.ConfigLembreteInicio == QLatin1String("S")) {
        auto* wait = new WaitWindow(m_owner);
        wait->show();
        wait->MostraMensagem(QStringLiteral("Consulta contratos..."));
        mostravencido();
        wait->close();
    }
    if (s.ConfigVerAvisoInicio == QLatin1String("S"))
        Lembretesprogramados1Click(true);
    // The lists selected a moment ago are what a second selection would give (the notice only
    // reads), so on a large database the start-up does not pay for the selection twice.
    if (s.ConfigLembreteInicio == QLatin1String("S")) {
        Verificarlembretes1Click(true);
        if (afterStartupAlerts)
            afterStartupAlerts();
    }
}

// showWindows is true when the worker's signal calls this, and false when a menu command has
// waited for the run and will show its own windows.
void AlertCommands::startupSelectionDone(bool showWindows)
{
    // Whoever comes first takes the run; a later call finds the pointer empty and does nothing, so
    // the result is not counted twice.
    if (!m_startupRun || !m_startupRun->isDone())
        return;
    // Released after this signal has been delivered: the worker is the sender.
    AlertSelectionWorker* run = m_startupRun.release();
    // m_startupRun is empty from here on, so the steps run in place below do not wait for this run
    // again. deleteLater leaves the worker and its counts readable until this method is done.
    run->deleteLater();
    if (!run->completed()) {
        // The worker could not read (its connection failed): the lists are selected here instead.
        if (showWindows)
            runStartupInPlace();
        else if (m_session.state.ConfigLembreteInicio == QLatin1String("S"))
            mostravencido();
        return;
    }
    makeSelection();
    run->adoptInto(contractModuleLists(*m_session.DM(), *m_session.DM2(), m_qRegistro.get()));
    // Counted as the steps count one after the other: the lists, the renewals of the notice, then
    // the payment days and the renewals of "Verificar alertas".
    SharedState& s = m_session.state;
    const AlertSelectionWorker::Counts& c = run->counts();
    const bool alerts = s.ConfigLembreteInicio == QLatin1String("S");
    const bool notice = s.ConfigVerAvisoInicio == QLatin1String("S");
    // With 5 in the lists, 2 payment days, renewals opened and both settings on, the total is 5,
    // then 6, then 9. The lists assign and must come first, since the others add.
    if (alerts)
        s.QuantidadeAlertas = c.lists;
    if (notice)
        s.QuantidadeAlertas += c.renewalsOpened ? 1 : 0;
    if (alerts)
        s.QuantidadeAlertas += c.paymentDays + (c.renewalsOpened ? 1 : 0);
    if (showWindows)
        showStartupWindows(c.renewalsOpened);
}

void AlertCommands::showStartupWindows(bool renewalsOpened)
{
    const SharedState& s = m_session.state;
    QueryDataset* renewals = m_session.DM()->qMostraRenova;
    if (s.ConfigVerAvisoInicio == QLatin1String("S") && renewalsOpened && renewals && !renewals->isEmpty()) {
        RenewalNoticeWindow notice(*renewals, m_owner);
        notice.exec();
    }
    if (s.ConfigLembreteInicio == QLatin1String("S")) {
        showAlerts();
        if (afterStartupAlerts)
            afterStartupAlerts();
    }
}

// Commands that select again call this first, so they do not work on the lists while the start-up
// result is still to come. Without a run it returns at once.
void AlertCommands::awaitStartupAlerts()
{
    if (!m_startupRun)
        return;
    AlertSelectionWorker* run = m_startupRun.get();
    if (!run->isDone()) {
        auto* wait = new WaitWindow(m_owner);
        wait->show();
        wait->MostraMensagem(QStringLiteral("Consulta contratos..."));
        // The lists are taken here, once the loop has ended, without the start-up's windows.
        run->disconnect(run);
        QEventLoop loop;
        QObject::connect(run, &AlertSelectionWorker::finished, &loop, &QEventLoop::quit);
        // Lets stopStartupAlerts end this loop from inside; it must be cleared before the loop
        // goes out of scope.
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
        wait->close();
    }
    // If the run was stopped during the wait, m_startupRun is null and this does nothing.
    startupSelectionDone(false);
}

// The result is dropped: no lists are adopted and no windows follow. A waiting loop is only told
// to quit here; awaitStartupAlerts goes on later and then finds no run.
void AlertCommands::stopStartupAlerts()
{
    if (m_waiting)
        m_waiting->quit();
    if (!m_startupRun)
        return;
    m_startupRun->stop();
    m_startupRun.reset();
}

// ---- "Atenção" --------------------------------------------------------------------------------

RenewalNoticeWindow::RenewalNoticeWindow(Dataset& renewals, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_rows(renewals)
{
    setObjectName(QStringLiteral("TForm156"));
    setWindowTitle(QStringLiteral("Atenção"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(
        "RenewalNoticeWindow { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff6d5, stop:1 #ffd27f);"
        " border: 2px solid #a05a00; }"
        "QLabel#titulo { color: #a00000; font-size: 20pt; font-weight: bold; }"
        "QLabel[role=\"value\"] { background: white; border: 1px solid #c8a060; padding: 2px; }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("ATENÇÃO"), this);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    // The column name does three jobs: it is the label's object name, its key in m_values and the
    // field showRow reads. Adding a pair here is enough to show another column.
    const std::pair<const char*, const char*> shown[] = {
        {"Dt aviso", "DTAVISO"},       {"Contrato", "CONTRATO"},
        {"Dias antes", "DIASANTES"},   {"Dt Início", "DTINICIO"},
        {"Dt Final", "DTFINAL"},       {"Entidade contratual", "ENTIDADE"},
        {"Unidade contratuall", "UNIDADENEGOCIO"},
    };
    for (const auto& [caption, column] : shown) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(column));
        value->setProperty("role", QStringLiteral("value"));
        value->setMinimumWidth(320);
        form->addRow(QString::fromUtf8(caption), value);
        m_values.insert(QLatin1String(column), value);
    }
    m_descricao = new QPlainTextEdit(this);
    m_descricao->setObjectName(QStringLiteral("DESCRICAO"));
    ReadOnlyLook::apply(m_descricao);
    m_descricao->setFixedHeight(90);
    form->addRow(QStringLiteral("Descrição"), m_descricao);
    layout->addLayout(form);

    auto* nav = new QHBoxLayout;
    nav->addStretch();
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"|<", [this] { m_rows.first(); }},
        {"<", [this] { m_rows.prior(); }},
        {">", [this] { m_rows.next(); }},
        {">|", [this] { m_rows.last(); }},
    };
    const char* names[] = {"first", "prior", "next", "last"};
    int i = 0;
    for (const auto& [caption, move] : moves) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(caption));
        b->setObjectName(QLatin1String(names[i++]));
        b->setFixedWidth(36);
        // The function is copied into the slot, because the moves array is gone once the
        // constructor returns.
        connect(b, &QToolButton::clicked, this, [this, move = move] {
            move();
            showRow();
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    layout->addLayout(nav);
    auto* hint = new QLabel(QStringLiteral("Tecle ESC ou ENTER para sair"), this);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    // Filled before adjustSize, so the size and the centring that follows take the first row's
    // texts into account.
    showRow();
    adjustSize();
    // On an available area of 1920 by 1080 starting at 0,0, a dialog of 500 by 400 goes to
    // 710,340: the centre 959,539 less its own 249,199.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Must be called after each move, since the labels are not bound to the dataset. An empty dataset
// blanks the fields rather than reading a row that is not there.
void RenewalNoticeWindow::showRow()
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        it.value()->setText(m_rows.isEmpty() ? QString() : m_rows.displayText(it.key()));
    m_descricao->setPlainText(m_rows.isEmpty() ? QString() : m_rows.asString(QStringLiteral("DESCRICAO")));
}

void RenewalNoticeWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- "Contratos com informações incompletas" ------------------------------------------------------

IncompleteContractsWindow::IncompleteContractsWindow(Session& session, std::function<void()> locate, QWidget* owner)
    : QDialog(owner)
    , m_session(session)
    , m_locate(std::move(locate))
    , m_rows(std::make_unique<QueryDataset>(incompleteContractsSql()))
{
    setObjectName(QStringLiteral("TForm44"));
    setWindowTitle(QStringLiteral("Contratos com informações incompletas"));
    m_rows->setObjectName(QStringLiteral("qIncompletos"));
    m_rows->setConnectionName(session.DM()->connectionName());
    m_rows->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("CONTRATOS COM INFORMAÇÕES INCOMPLETAS"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it and close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(900, 480);

    // An open error leaves the list empty, as the user can do nothing about it here.
    if (m_rows->open(Dataset::ErrorPolicy::Quiet)) {
        const std::pair<const char*, const char*> titles[] = {
            {"ANO", "Ano"},           {"CONTRATO", "Contrato"}, {"UNIDADENEGOCIO", "Unidade Negócio"},
            {"ENTIDADE", "Entidade"}, {"DTINICIO", "Dt Início"}, {"DTFINAL", "Dt Final"},
            {"TIPO", "Tipo"},
        };
        for (const auto& [column, caption] : titles)
            m_rows->setFieldLabel(QLatin1String(column), QString::fromUtf8(caption));
    }
    DatasetModel* model = m_rows->model();
    m_grid->setModel(model);
    const char* order[] = {"ANO", "CONTRATO", "UNIDADENEGOCIO", "ENTIDADE", "DTINICIO", "DTFINAL", "TIPO"};
    // Places the columns from left to right. moveSection wants on-screen positions, so the model's
    // column number is converted first. With all seven present, each move shifts only sections at
    // or to the right of the target, so those already placed stay put. A negative column number is
    // skipped.
    for (int visual = 0; visual < 7; ++visual) {
        const int logical = model->column(QLatin1String(order[visual]));
        if (logical >= 0)
            m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(logical), visual);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->resizeColumnsToContents();
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { pick(index.row()); });
}

IncompleteContractsWindow::~IncompleteContractsWindow() = default;

void IncompleteContractsWindow::pick(int row)
{
    if (row < 0 || row >= m_rows->recordCount())
        return;
    m_rows->moveTo(row);
    SharedState& s = m_session.state;
    s.AnoAtual = int(m_rows->asInteger(QStringLiteral("ANO")));
    s.ContratoAtual = m_rows->asString(QStringLiteral("CONTRATO"));
    s.EntidadeAtual = m_rows->asString(QStringLiteral("ENTIDADE"));
    // Called after the three session fields are set, so the callback can go by them; the window
    // closes only when it returns.
    if (m_locate)
        m_locate();
    accept();
}
