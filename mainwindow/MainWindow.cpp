/*
 * Builds the main window and carries it from login to shutdown. The constructor fills the
 * WindowRegistry, then builds the menus, the alert commands and the contract pages; menu items run
 * registry commands by handler name. The first show queues startUp, which logs in, opens the
 * tables, reads the settings, finds the last contract and applies the user's restrictions, in that
 * order. The key of the contract in hand is kept in the shared state as AnoAtual, ContratoAtual
 * and EntidadeAtual. closeEvent settles the pending contract row before the databases are closed.
 */
#include "MainWindow.h"
#include "settings/SettingWrite.h"
#include "navigation/ContractSearch.h"

#include "AlertCommands.h"
#include "ContractEditing.h"
#include "ContractPage.h"
#include "navigation/ContractSummaries.h"
#include "ContractPhasesReport.h"
#include "WindowRegistry.h"
#include "Prompter.h"
#include "data/DM.h"
#include "db/Database.h"
#include "excelexport/ExcelExport.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "screenfit/ScreenFit.h"
#include "startup/AboutBox.h"
#include "startup/ErrorTranslation.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"
#include "update/ProgramVersion.h"
#include "settings/SettingsWindow.h"
#include "users/PasswordWindow.h"
#include "values/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>


MainWindow::MainWindow(Session& session, IniFile& ini, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_ini(ini)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Quorvane"));
    m_notebook = new QStackedWidget(this);
    m_notebook->setObjectName(QStringLiteral("Notebook1"));
    // The order fixes the page indexes used throughout: 0 is "Mostra", 1 is "Edita", 2 is "Lista".
    for (const char* page : {"Mostra", "Edita", "Lista"}) {
        auto* w = new QWidget(m_notebook);
        w->setObjectName(QLatin1String(page));
        m_notebook->addWidget(w);
    }
    setCentralWidget(m_notebook);
    m_label20 = new QLabel(this);
    m_label20->setObjectName(QStringLiteral("Label20"));
    m_label47 = new QLabel(this);
    m_label47->setObjectName(QStringLiteral("Label47"));
    statusBar()->addWidget(m_label20, 1);
    statusBar()->addWidget(m_label47, 1);
    auto* version = new QLabel(QStringLiteral("Versão ") + ProgramVersion::VerificaVersaoArquivo(QStringLiteral("FileVersion")), this);
    version->setObjectName(QStringLiteral("Label65"));
    statusBar()->addPermanentWidget(version);
    // The registry comes before the menus and pages that run its commands. wireAlertCommands in
    // turn needs buildMenus to have run, because setCommand finds a handler's name through the
    // menu action.
    m_registry = std::make_unique<WindowRegistry>();
    addMainCommands(*m_registry);
    installWindows(*m_registry);
    installOwnWindows();
    buildMenus();
    wireAlertCommands();
    m_display = new ContractDisplay(session, this);
    m_pages = new ContractPages(m_notebook, session, *m_display, this);
    m_pages->onEditar = [this] {
        m_notebook->setCurrentIndex(1);
        m_display->senaforo();
        m_display->CalculaTotaisEmpenho();
    };
    m_pages->onEncerrar = [this] { Encerrar1Click(); };
    // The pages' buttons run the registry's commands; one not registered yet says so.
    m_pages->runCommand = [this](const QString& handler) {
        if (m_registry->command(handler))
            runCommand(handler);
        else if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."));
    };
    installFunctionKeys();
    m_pages->editing()->onLocalizaContrato = [this] { LocalizaContrato(); };
    m_pages->editing()->onMostraUltimoContrato = [this] { MostraUltimoContrato(); };
    // A key picked from the lookup runs the key field's own rules (snapshot, cascade, numbering).
    beforeKeyLookup = [this] { m_pages->editing()->keyFieldEnter(); };
    // lookupInto calls this for two fields, ENTIDADE and UNIDADENEGOCIO, so the other branch
    // stands for UNIDADENEGOCIO. A new key field there needs its own branch here.
    afterKeyLookup = [this](const QString& field) {
        if (field == QLatin1String("ENTIDADE"))
            m_pages->editing()->DBEdit10Exit();
        else
            m_pages->editing()->DBEdit11Exit();
    };
    m_pages->openStatementMail = [this] { openWindow(QStringLiteral("TForm92")); };
    connect(m_display, &ContractDisplay::statusChanged, this, &MainWindow::applyDisplayMenus);

    // Kept as a replaceable function. Its contract with startUp is the EncerrarAplicacao flag: set
    // means stop, untouched means a user is logged in.
    runLogin = [](MainWindow& w) {
        LoginWindow login(w.session(), w.m_ini, &w);
        // Whatever ended the login without a user (the window, a database, a signal), the
        // program does not go on.
        if (login.exec() != QDialog::Accepted)
            w.state().EncerrarAplicacao = true;
    };
    EncerraProcesso = [this] {
        m_session.FechaBases();
        QCoreApplication::exit(0);
    };
    // Errors no window handled reach the user in Portuguese, never with a password in them.
    Dataset::setErrorSink([this](const DatasetError& e) {
        if (Prompter* p = m_session.prompter())
            p->error(translateError(e));
    });
    // Back on the database after a loss: the contract in hand and its pages are read again, once
    // the action that reconnected has ended.
    Database::setReconnectedHandler([this](const QString& connection) {
        // The handler hears of reconnections by connection name; those of other connections do not
        // concern the contract pages.
        if (connection != m_session.DM()->connectionName())
            return;
        // The zero timer runs once control is back in the event loop. With this window as its
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (state().ContratoAtual.isEmpty())
                return;
            reopenDetails();
            refreshDisplay();
        });
    });
    ExcelExport::setErrorSink([this](const QString& text) {
        if (Prompter* p = m_session.prompter())
            p->warning(text);
    });
    // Reads the skin and may ask about automatic updates, so a question can appear while the
    // window is still being constructed.
    MudaPele();
}

MainWindow::~MainWindow()
{
    // The unattended prompter belongs to this window, so the session and the global instance must
    // let go of it before it is freed. A prompter that someone else has installed globally in the
    // meantime is left in place.
    if (m_unattended) {
        m_session.setPrompter(nullptr);
        if (Prompter::instance() == m_unattended.get())
            Prompter::setInstance(nullptr);
    }
    // The sinks and the reconnect handler are global and capture this window; left set, they would
    // call into a destroyed object.
    m_alerts.reset();
    Dataset::setErrorSink({});
    ExcelExport::setErrorSink({});
    Database::setReconnectedHandler({});
}

SharedState& MainWindow::state() const
{
    return m_session.state;
}

// Gives a menu item its action, found by caption. "Verificar alertas" has the object name
// "Verificarlembretes1", so its command is "Verificarlembretes1Click". A caption that is not in
// the menus is ignored without a message, so the text must match buildMenus exactly.
void MainWindow::setCommand(const QString& caption, std::function<void()> handler)
{
    QAction* a = m_actions.value(caption);
    if (!a)
        return;
    const QString name = a->objectName() + QStringLiteral("Click");
    auto run = [handler = std::move(handler)](MainWindow&) { handler(); };
    // A command already registered keeps its other data, such as its window; just its action is
    // replaced.
    if (Command* c = m_registry->command(name)) {
        c->run = std::move(run);
        return;
    }
    Command c;
    c.handler = name;
    c.run = std::move(run);
    m_registry->addCommand(c);
}

void MainWindow::wireAlertCommands()
{
    // The alert object reaches the window through these callbacks, which are set before any alert
    // command can run. Alerts at start-up end on page 0, and showing the edit page means index 1.
    m_alerts = std::make_unique<AlertCommands>(m_session, this);
    m_alerts->openDashboard = [this] { openWindow(QStringLiteral("TForm26")); };
    m_alerts->showEditPage = [this] { m_notebook->setCurrentIndex(1); };
    m_alerts->afterStartupAlerts = [this] { m_notebook->setCurrentIndex(0); };
    setCommand(QStringLiteral("Verificar alertas"), [this] { m_alerts->Verificarlembretes1Click(); });
    setCommand(QStringLiteral("Lembretes programados"), [this] { m_alerts->Lembretesprogramados1Click(); });
    setCommand(QStringLiteral("Contratos com informações incompletas"), [this] {
        // The picked contract's number comes up in the contract search.
        IncompleteContractsWindow window(m_session, [this] { LocalizaContrato(); }, this);
        window.exec();
    });
}

// Adds a menu item whose object name is the handler without "Click"; the command is looked up when
// the item is triggered, so it may be registered or replaced later. m_actions is keyed by caption,
// and a later item with the same caption takes over the entry.
QAction* MainWindow::addItem(QMenu* menu, const QString& caption, const QString& handler, bool available)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(handler);
    m_actions.insert(caption, a);
    // Every item runs its command; a window not built yet says so under its own caption.
    connect(a, &QAction::triggered, this, [this, handler] { runCommand(handler + QStringLiteral("Click")); });
    if (!available)
        a->setEnabled(false);
    return a;
}

// Builds the menu bar and fills m_menus and m_actions, both keyed by caption. These captions are
// also lookup keys: VerConfiguracao, startUp, applyDisplayMenus, setAccess and setCommand search
// by the same text, some without testing the result for null. Changing a caption means changing it
// there as well.
void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto top = [&](const QString& caption, const QString& name) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        m->setToolTipsVisible(true);
        m_menus.insert(caption, m);
        return m;
    };
    auto sub = [&](QMenu* parent, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setToolTipsVisible(true);
        m_menus.insert(caption, m);
        return m;
    };
    using Item = std::pair<const char*, const char*>;
    // The captions are narrow literals with accented letters, so they are read as UTF-8; a Latin-1
    // conversion would garble them.
    auto items = [&](QMenu* m, std::initializer_list<Item> list) {
        for (const auto& [caption, handler] : list)
            addItem(m, QString::fromUtf8(caption), QString::fromUtf8(handler));
    };

    QMenu* tabelas = top(QStringLiteral("Tabelas"), QStringLiteral("Tabelas1"));
    items(tabelas, {{"Documentação e ações", "Documeentao1"}, {"Eventos padrão", "Eventospadro1"},
                    {"Fases do contrato", "Fasesdocontrato1"}, {"Formas de pagamento", "Tipoderemunerao1"},
                    {"Gestores/Fiscais de Contratos", "GestoresdeContratos1"}, {"Indicadores", "Indicadores1"},
                    {"Itens para check-list do contrato", "Itensparachecklistdocontrato1"},
                    {"Localidades", "Localidades1"}});
    // Menus grow in call order, which is why one menu's items are split over several calls:
    // "Modalidade" must land between "Localidades" and "Moedas".
    QMenu* modalidade = sub(tabelas, QStringLiteral("Modalidade"));
    items(modalidade, {{"Garantias", "Modalidadesdegarantias1"}, {"Licitação", "Processolicitatriomodalidades1"}});
    items(tabelas, {{"Moedas", "Moedas1"}, {"Natureza da despesa", "naturezadadespesa1"},
                    {"Plano de contas", "Planodecontas1"}, {"Produtos", "Produtos1"},
                    {"Ordem fornecimento/serviço", "Ordemfornecimentoservio1"}});
    QMenu* tipo = sub(tabelas, QStringLiteral("Tipo"));
    items(tipo, {{"Entidade", "Tipodeentidade1"}, {"Contrato", "TiposdeContrato1"}, {"Gestor/fiscal", "Tipogestorfiscal1"}});
    items(tabelas, {{"Tributos", "Tributos1"}});

    QMenu* contrapartes = top(QStringLiteral("Contrapartes"), QStringLiteral("Contrapartes1"));
    items(contrapartes, {{"Entidades Contratuais", "EntidadesContratuais1"}, {"Unidades de Negócio", "UnidadesdeNegcio1"}});
    QMenu* licitacao = top(QStringLiteral("Licitação"), QStringLiteral("Licitao1"));
    items(licitacao, {{"Registra licitação", "Registralicitao1"}, {"Relação de licitações", "relaodelicitaes1"}});
    QMenu* brindes = top(QStringLiteral("Brindes"), QStringLiteral("Brindes1"));
    items(brindes, {{"Brindes", "Brindes1Item"}});
    QMenu* verificador = top(QStringLiteral("Verificador"), QStringLiteral("Verificador1"));
    items(verificador, {{"Verificador", "Verificador1Item"}});

    QMenu* rel = top(QStringLiteral("Relatórios"), QStringLiteral("Relatrios1"));
    items(rel, {{"Aditivos ativos e inativos", "Aditivosvencidosavencereinativos1"}, {"Apostilamentos", "Apostilamentos1"},
                {"Contatos", "Contatos1"}});
    QMenu* contratos = sub(rel, QStringLiteral("Contratos"));
    items(contratos, {{"Contratos selecionados", "Contratosselecionados1"}});
    QMenu* celebrados = sub(contratos, QStringLiteral("Relação de contratos celebrados"));
    items(celebrados, {{"Relação de contratos celebrados no período", "Relaodecontratoscelebradosnoperodo1"},
                       {"Relação de contratos da entidade/unidade de negócio", "Relaodecontratosdofornecedor1"}});
    items(contratos, {{"Relação de Contratos com opções de filtro", "ContratosAditivosvencidosavencerativos1"},
                      {"Relação de contratos Fiscais / Gestores", "RelaodecontratosFiscaisGestores1"},
                      {"Relação de contratos com designação de gestor/fiscal", "Relaodecontratoscomdesignaodegestorfiscal1"},
                      {"Relação de contratos das Unidades de Negócios", "RelaodecontratosdasUnidadesdeNegcios1"},
                      {"Relação de contratos x fases", "Relaodecontratosxfases1"},
                      {"Relação de contratos x local de arquivamento", "re4laodecontratosxlocaldearquivamento1"},
                      {"Relação de informações de contratos de importação", "Relaodeimportaes1"},
                      {"Gerador de relatório", "Geradorderelatrio1"}});
    items(rel, {{"Entidades contratuais", "Entidadescontratuais2"}, {"Eventos contratuais", "Eventoscontratuais1"},
                {"Garantias contratuais", "garantiascontratuais1"}, {"Multas contratuais", "Multascontratuais1"}});
    QMenu* notas = sub(rel, QStringLiteral("Notas de Empenho"));
    items(notas, {{"Relação de notas de empenho por período", "Relaodenotasdeempenhoporperodo1"},
                  {"Relação de contratos ativos x notas de empenho", "Relaodecontratosativosxnotasdeempenho1"}});
    QMenu* pagamentos = sub(rel, QStringLiteral("Pagamentos"));
    items(pagamentos, {{"Relação consolidada de pagamentos", "relaoconsolidadadepagamentos1"},
                       {"Relação de notas fiscais entregues, agendadas e pagas", "Relaodenotasfiscaisentreguesagendadasepagas1"},
                       {"Relação de pagamentos pela natureza da despesa", "relaodepagamentospornaturezadadespesa1"},
                       {"Relação de pagamentos (Plano de Contas)", "RelaodepagamentosPlanodeContas1"},
                       {"Relação de pagamentos por data da nota fiscal", "Relaodepagamentospordatadanotafiscal1"},
                       {"Relação de pagamentos programados", "Relaodecpagamentosprogramados1"}});
    // The item is added under a longer caption and renamed afterwards. Added as "Produtos", it
    // would replace the entry of the "Tabelas" item in m_actions, and the restriction on
    // "Produtos" would act on the report instead.
    addItem(rel, QStringLiteral("Produtos (relatório)"), QStringLiteral("Produtos2"))->setText(QStringLiteral("Produtos"));
    QMenu* ordens = sub(rel, QStringLiteral("Ordens de fornecimento/serviço"));
    items(ordens, {{"Relação consolidada de ordens de fornecimento", "Relaoconsolidadadeordensdefornecimento1"},
                   {"Relação de ordens de fornecimento/serviço", "Relaodeordensdefornecimentoservio2"}});
    items(rel, {{"Recursos alocados no contrato", "Recursosalocadosnocontrato1"}});
    QMenu* gerenciais = sub(rel, QStringLiteral("Relatórios/consultas gerenciais"));
    items(gerenciais, {{"Índice de contratos sem termo de encerramento", "ndicedecontratossemtermodeencerramento1"},
                       {"Curva ABC", "CurvaABC1"}, {"Reajustes aos contratos", "Reajustesaoscontratos1"},
                       {"Relação de contratos por data de pagamento", "Relaodecontratospordatadepagamento1"},
                       {"Relação de contratos - dia base de pagamento", "Relaodecontratosdiabasedepagamento1"},
                       {"Relação de contratos - vigência", "relaodecontratosvigncia1"},
                       {"Relação sintética de contratos (Valor utilizado e disponível)", "relaosintticadecontratos1"},
                       {"Relatório de previsão orçamentária", "Relatriodeprevisooramentria1"},
                       {"Resultado de avaliações", "Resultadeavaliaes1"}});
    items(rel, {{"Unidades de Negócio", "UnidadesdeNegcio2"}});

    // wireAlertCommands binds three of these items by caption; the e-mail query keeps whatever
    // command the registry holds for it.
    QMenu* alertas = top(QStringLiteral("Alertas"), QStringLiteral("Alertas1"));
    items(alertas, {{"Verificar alertas", "Verificarlembretes1"}, {"Lembretes programados", "Lembretesprogramados1"},
                    {"Consulta emails enviados para gestores e contatos", "Consultaemailsenviadosparagestoresecontatos1"},
                    {"Contratos com informações incompletas", "Contratoscominformaesincompletas1"}});
    QMenu* minutas = top(QStringLiteral("Minutas"), QStringLiteral("Minutas1"));
    items(minutas, {{"Minutas", "Minutas1Item"}});
    QMenu* config = top(QStringLiteral("Configurações"), QStringLiteral("Configuraes1"));
    items(config, {{"Configurações de senha", "Configuraesdesenha1"},
                   {"Configurações de administração", "Configuraesdeadministrao1"},
                   {"Substituição de Gestores de Contratos", "SubstituiodeGestoresdeContratos1"},
                   {"Exclusão de contratos em lote", "Exclusodecontratosemlote1"}});
    QMenu* sobre = top(QStringLiteral("Sobre"), QStringLiteral("Sobre1"));
    addItem(sobre, QStringLiteral("Sobre..."), QStringLiteral("Sobre2"));
    // The item is disabled, so its tool tip is what explains why. It shows because top() turns
    // tool tips on for the menu.
    QAction* site = addItem(sobre, QStringLiteral("Acesso ao site do desenvolvedor"), QStringLiteral("Acessoaositedodesenvolvedor1"), false);
    site->setToolTip(QStringLiteral("O endereço do desenvolvedor não está configurado."));
    QMenu* encerrar = top(QStringLiteral("Encerrar"), QStringLiteral("Encerrar1"));
    addItem(encerrar, QStringLiteral("Encerrar"), QStringLiteral("Encerrar1Item"));
    // Opening the reports menu keeps the contract's pending changes.
    connect(rel, &QMenu::aboutToShow, this, &MainWindow::SomenteLeitura);
}

// Registers the windows and commands the main window supplies itself. The openers run their
// windows modally on the stack; the commands act on the MainWindow passed to them and capture
// nothing.
void MainWindow::installOwnWindows()
{
    WindowRegistry& r = *m_registry;
    r.setOpener(QStringLiteral("TForm95"), [](WindowContext& c) {
        PasswordWindow w(c.session, c.owner);
        w.exec();
    });
    r.setOpener(QStringLiteral("TForm88"), [](WindowContext& c) {
        AboutBox box(c.owner);
        box.exec();
    });
    r.setOpener(QStringLiteral("TForm116"), [](WindowContext& c) {
        ContractPhasesReport window(c.state(), c.session.DM()->connectionName(), c.owner);
        window.exec();
    });
    Command settings;
    settings.handler = QStringLiteral("Configuraesdeadministrao1Click");
    settings.window = QStringLiteral("TForm13");
    settings.run = [](MainWindow& w) {
        // The skin name is noted before the dialog, since the dialog works on the same session and
        // the comparison below needs the earlier value.
        const QString skin = w.state().NomePele;
        // When open returns false, nothing is reloaded. The callback lets the settings window open
        // other windows through the registry.
        if (!SettingsWindow::open(w.m_session, w.m_ini, &w, [&w](const QString& id) { w.openWindow(id); }))
            return;
        if (w.state().NomePele != skin)
            w.MudaPele();
        // Reading the settings again may also run EncerraVencidos on the database, so the contract
        // row is refreshed after it and not before. A row being edited is left alone.
        w.VerConfiguracao();
        if (Dataset* contracts = w.m_session.DM()->dataset(QStringLiteral("tblRegistros")))
            if (contracts->isOpen() && !contracts->isEmpty() && !contracts->isEditing())
                contracts->refresh();
        // The switches that show a menu or a page ("Licitação", the commitment notes) take effect
        // at once, not at the next start.
        w.refreshDisplay();
    };
    r.addCommand(settings);
    Command newContract;
    newContract.handler = QStringLiteral("sBitBtn4Click");
    newContract.run = [](MainWindow& w) { w.contractPages()->sBitBtn4Click(); };
    r.addCommand(newContract);
    // The menu item "Encerrar1Item" and the page button share one action, so both ask the same
    // question before closing.
    for (const char* handler : {"Encerrar1ItemClick", "sBitBtn21Click"}) {
        Command quit;
        quit.handler = QLatin1String(handler);
        quit.run = [](MainWindow& w) { w.Encerrar1Click(); };
        r.addCommand(quit);
    }
}

// Loads the skin name and the update choice from the ini file into the shared state, then applies
// the skin. It runs at construction and again when the settings change the skin.
void MainWindow::MudaPele()
{
    SharedState& s = state();
    s.NomePele = m_ini.value(QStringLiteral("Skin"), QStringLiteral("Skin"));
    s.OpcaoAcessaFTP = m_ini.value(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"));
    // The question is asked while no answer is stored. Without a prompter the answer counts as
    // "não", which is stored too and so ends the asking. The value is read back so that the state
    // holds what the file holds.
    if (s.OpcaoAcessaFTP.isEmpty()) {
        Prompter* p = m_session.prompter();
        const bool yes = p && p->confirm(QStringLiteral("Deseja receber atualizações automaticamente?"));
        writeSetting(m_ini, QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), yes ? QStringLiteral("sim") : QStringLiteral("não"));
        s.OpcaoAcessaFTP = m_ini.value(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"));
    }
    loadSkin();
}

void MainWindow::loadSkin()
{
    // A skin is a Qt style sheet under Skins/; a missing or unreadable one leaves the program unskinned.
    const QString name = state().NomePele;
    // The sheet stays empty when no file can be read, and setting an empty sheet removes the skin
    // applied before.
    QString sheet;
    if (!name.isEmpty()) {
        QFile f(DataFolder::path() + QStringLiteral("/Skins/") + name + QStringLiteral(".qss"));
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events also come when a hidden window returns, so the flag limits the start-up to the
    // first one. The timer lets the show finish before the modal login opens.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &MainWindow::startUp);
    }
}

// Messages are kept in m_startupMessages even when there is no wait window to show them.
void MainWindow::say(WaitWindow* wait, const QString& text)
{
    m_startupMessages << text;
    if (wait)
        wait->MostraMensagem(text);
}

// Runs the start-up steps, whose order matters: the login fills in the user, on whom the contract
// scope and the restrictions depend, and the settings come before the contract is shown. It ends
// early when the login asks to stop or when VerificaAtualizacao returns true.
void MainWindow::startUp()
{
    m_started = true;
    SharedState& s = state();
    // The whole desktop, its title bar included.
    setGeometry(ScreenFit::contentsArea(*this));
    m_pages->clearDocumentCombos();

    runLogin(*this);
    // Read after the login, because UsuarioTipo belongs to the user who has just logged in.
    const bool admin = s.UsuarioTipo == QLatin1String("A");
    m_menus.value(QStringLiteral("Configurações"))->menuAction()->setVisible(admin);
    // Leaves before any table is opened; EncerraProcesso closes the databases and ends the event
    // loop.
    if (s.EncerrarAplicacao) {
        EncerraProcesso();
        return;
    }

    auto* wait = new WaitWindow(this);
    wait->show();
    openTables(wait);
    say(wait, QStringLiteral("Verificando configurações..."));
    VerConfiguracao();
    openContractList();
    // The contract on screen; the commitment-note totals are those the page's lock recomputes.
    m_display->senaforo();
    m_display->CalculaTotaisEmpenho();
    say(wait, QStringLiteral("Verificando restrições..."));
    // Follows VerConfiguracao, which shows or hides menus by the settings. setAccess can hide but
    // not show, so in this order a right that hides "Brindes" wins over a setting that shows it.
    applyRestrictions();
    wait->close();
    // The wait window is closed first, so it does not stay in front of anything
    // VerificaAtualizacao shows. On true the rest is skipped: no user in the status bar, no alerts
    // and no switch to page 0.
    if (VerificaAtualizacao())
        return;

    m_actions.value(QStringLiteral("Configurações de administração"))->setVisible(admin);
    m_label20->setText(s.NomeBase);
    m_label47->setText(QStringLiteral("USUÁRIO: ") + s.UsuarioNome);
    m_alerts->runAtStartup();
    m_notebook->setCurrentIndex(0);
}

// Opens the table datasets of DM2 and DM3 one by one, naming each on the wait window. The contract
// dataset of DM is not among them; openContractList opens it once the key is known.
void MainWindow::openTables(WaitWindow* wait)
{
    for (DataModule* module : {static_cast<DataModule*>(m_session.DM2()), static_cast<DataModule*>(m_session.DM3())}) {
        for (Dataset* d : module->datasets()) {
            if (!qobject_cast<TableDataset*>(d))
                continue;
            say(wait, QStringLiteral("Abrindo tabela ") + d->objectName());
            // Closing first makes a table that is already open read its rows anew.
            d->close();
            // A table that fails is reported on the wait window and start-up goes on.
            if (!d->open(Dataset::ErrorPolicy::Quiet))
                say(wait, QStringLiteral("Erro na tabela ") + d->objectName());
        }
    }
}

// Copies the settings row into the shared state and applies the switches that affect menus. It is
// called at start-up and after the settings window, so it must bear being run more than once.
void MainWindow::VerConfiguracao()
{
    Dataset* cfg = m_session.DM2()->dataset(QStringLiteral("TblConfigura"));
    // Without the settings table the state keeps its present values and no menu changes.
    if (!cfg || (!cfg->isOpen() && !cfg->open()))
        return;
    cfg->first();
    copySettings(*cfg, state());
    // Runs after copySettings, as the switch it tests has just been read. It changes contracts in
    // the database, so rows read earlier may be out of date.
    if (state().ConfigStatusEncerra == QLatin1String("S"))
        EncerraVencidos(m_session.DM()->database(), Clock::today());
    m_menus.value(QStringLiteral("Brindes"))->menuAction()->setVisible(state().ConfigBrinde == QLatin1String("S"));
    if (QAction* a = m_actions.value(QStringLiteral("Relação de informações de contratos de importação")))
        a->setVisible(state().ConfigUtilizaEmbarque == QLatin1String("S"));
}

// Puts the last contract within the user's scope in hand and opens the contract dataset on it. The
// key goes from the query to the shared state, from there to the dataset's parameters, and back
// from the row that was read.
void MainWindow::openContractList()
{
    SharedState& s = state();
    QString error;
    const std::optional<FoundContract> last = lastContract(m_session.DM()->database(), ContractScope::of(s), &error);
    // On an error the state and the dataset stay untouched; an empty result is not an error and
    // goes on below.
    if (!error.isEmpty()) {
        if (Prompter* p = m_session.prompter())
            p->error(translateError(error));
        return;
    }
    // With no contract the key becomes 0 and two empty strings, so nothing left from earlier stays
    // in hand.
    s.AnoAtual = last ? last->ano : 0;
    s.ContratoAtual = last ? last->contrato : QString();
    s.EntidadeAtual = last ? last->entidade : QString();
    if (Dataset* contracts = m_session.DM()->dataset(QStringLiteral("tblRegistros"))) {
        contracts->close();
        contracts->setParam(QStringLiteral("ANO"), s.AnoAtual);
        contracts->setParam(QStringLiteral("CONTRATO"), s.ContratoAtual);
        contracts->setParam(QStringLiteral("ENTIDADE"), s.EntidadeAtual);
        // The row's own values replace the ones searched for, so the state agrees with what the
        // dataset holds. Without a row the state keeps the key from the search.
        if (contracts->open() && !contracts->isEmpty()) {
            s.AnoAtual = int(contracts->asInteger(QStringLiteral("ANO")));
            s.ContratoAtual = contracts->asString(QStringLiteral("CONTRATO"));
            s.EntidadeAtual = contracts->asString(QStringLiteral("ENTIDADE"));
        }
    }
}

// Shows the contract in hand on the edit page, locked for reading. The lock comes after the
// display has loaded the contract and before the page is brought to the front. On failure the
// reason is told, the current page stays and false is returned.
bool MainWindow::MostraContrato()
{
    // Leaving the summary page: its queries are computed again when it is shown next.
    m_pages->summaries()->close();
    QString error;
    if (!m_display->MostraContrato(&error)) {
        if (Prompter* p = m_session.prompter())
            p->error(translateError(error));
        return false;
    }
    m_pages->SomenteLeitura();
    m_notebook->setCurrentIndex(1);
    return true;
}

// Unlike MostraContrato, this does not switch pages: the contract changes under whatever page is
// in front. The lock is applied just when the display reports success.
void MainWindow::MostraUltimoContrato()
{
    if (m_display->MostraUltimoContrato())
        m_pages->SomenteLeitura();
}

// Runs on each statusChanged of the display and sets visibility both ways, so menus hidden for one
// state come back in another. The menu captions must exist in buildMenus, because the two menu
// lookups are not tested for null.
void MainWindow::applyDisplayMenus(const DisplayStatus& s)
{
    if (QAction* a = m_actions.value(QStringLiteral("Relação de informações de contratos de importação")))
        a->setVisible(s.embarque);
    m_menus.value(QStringLiteral("Licitação"))->menuAction()->setVisible(s.licitacao);
    m_menus.value(QStringLiteral("Notas de Empenho"))->menuAction()->setVisible(s.notaEmpenho);
}

// Applies one right to whatever bears the caption, trying menus first, then menu items, then page
// buttons, and stopping at the first kind that matches. "Licitação" names both a menu and an item
// under "Modalidade", so the right goes to the menu. A caption that matches nothing has no effect.
void MainWindow::setAccess(const QString& caption, const ControlAccess& access)
{
    // Only the rights that hide something change visibility; the others leave what the settings
    // decided (e.g. "Brindes") alone.
    const auto deny = [this, &access](const QObject* o) {
        // Notes the command's handler name as denied: item "Indicadores1" gives
        // "Indicadores1Click". Objects without a name, such as the actions that open submenus,
        // have no command and are passed over.
        if (!access.enabled && !o->objectName().isEmpty())
            m_deniedCommands.insert(o->objectName() + QStringLiteral("Click"));
    };
    if (QMenu* m = m_menus.value(caption)) {
        // The search goes down through submenus, so denying "Relatórios" denies the items nested
        // under it too.
        for (const QAction* a : m->findChildren<QAction*>())
            deny(a);
        m->menuAction()->setEnabled(access.enabled);
        if (!access.visible)
            m->menuAction()->setVisible(false);
        return;
    }
    if (QAction* a = m_actions.value(caption)) {
        deny(a);
        a->setEnabled(access.enabled);
        if (!access.visible)
            a->setVisible(false);
        return;
    }
    // The page buttons, by their caption, their name or (the small ones) their hint.
    for (QAbstractButton* b : m_notebook->findChildren<QAbstractButton*>()) {
        if (b->text() != caption && b->objectName() != caption && b->toolTip() != caption)
            continue;
        deny(b);
        b->setEnabled(access.enabled);
        if (!access.visible)
            b->setVisible(false);
    }
}

void MainWindow::applyRestrictions()
{
    const auto access = VerificaRestricoes(state());
    // Cleared first, so that a second run does not keep denials from the earlier rights.
    m_deniedCommands.clear();
    for (auto it = access.begin(); it != access.end(); ++it) {
        // This one takes its visibility both ways, shown as well as hidden, while setAccess would
        // just hide.
        if (it.key() == QLatin1String("Produtos")) {
            if (QAction* a = m_actions.value(QStringLiteral("Produtos")))
                a->setVisible(it->visible);
            continue;
        }
        setAccess(it.key(), it.value());
    }
}

namespace {

// Nobody is there to answer: every text is written to the error log of the data folder, and
// every question is answered No (which never drops or deletes anything).
class UnattendedPrompter : public Prompter {
public:
    void information(const QString& text, const QString&) override { log(text); }
    void warning(const QString& text, const QString&) override { log(text); }
    void error(const QString& text, const QString&) override { log(text); }
    bool confirm(const QString& text, const QString&) override
    {
        // The log holds the question together with the answer given, so a reader can tell what was
        // declined.
        log(text + QStringLiteral(" (Não)"));
        return false;
    }
    // An empty name is what Qt's file dialogs return on cancel, so callers see a cancelled choice.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }

    // Static, so that terminate and closeEvent can write to the log without going through a
    // prompter.
    static void log(const QString& text)
    {
        QFile f(QDir(DataFolder::path()).filePath(QStringLiteral("logerros.txt")));
        // The file is opened for each message and closed again on return, so a line is written out
        // even if the program ends soon after. Line breaks become spaces to keep one message per
        // line: "A", break, "B" is logged as "A B". The text also goes to qWarning, which covers a
        // file that cannot be opened.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                     + QStringLiteral("\n"))
                        .toUtf8());
        qWarning("%s", qPrintable(text));
    }
};

} // namespace

// Closes the program with nobody at the screen. The prompter is swapped first, because every later
// step may raise a message or a question that would otherwise wait for an answer. Then the focused
// field, the modal windows and the main window are closed, from the innermost outwards, so that
// each can still store its data.
void MainWindow::terminate()
{
    // A second call keeps the prompter already installed; m_unattended also tells closeEvent to
    // log instead of asking.
    if (!m_unattended) {
        m_unattended = std::make_unique<UnattendedPrompter>();
        Prompter::setInstance(m_unattended.get());
        m_session.setPrompter(m_unattended.get());
    }
    // Before the start-up is through (the login) nothing is pending.
    if (!m_started) {
        close();
        return;
    }
    // The focused field writes its text and runs its exit rules, as when the user leaves it.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // Open windows close as their "Fecha" closes them, storing their rows; one that will not
    // (a row it cannot store) is logged and left.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this)
            break;
        // A dialog is rejected, which runs its own closing rules; other modal windows get a plain
        // close.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // The same window still being active means it refused to close. Leaving the loop here
        // keeps it from trying that window for ever.
        if (QApplication::activeModalWidget() == modal) {
            UnattendedPrompter::log(QStringLiteral("A janela \"%1\" não pôde ser fechada; o que nela não foi gravado se perdeu.")
                                        .arg(modal->windowTitle()));
            break;
        }
    }
    // Goes through closeEvent, which saves or drops the pending contract row and closes the
    // databases.
    close();
}

// Without a prompter the question cannot be put and the window stays open. A yes is not final
// either: closeEvent can still refuse over an unsaved contract.
void MainWindow::Encerrar1Click()
{
    Prompter* p = m_session.prompter();
    if (p && p->confirm(QStringLiteral("Tem certeza que deseja encerrar o sistema ?")))
        close();
}

// The last gate before the program ends: pending contract row first, then start-up alerts, then
// the databases. Ignoring the event leaves all three as they were, so the user can go on working.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // Every change was committed when it was made; a contract row still edited (the page's
    // panels write into it) is saved first. One that cannot be saved (the reason was told) is
    // dropped only when the user says so.
    if (Dataset* contract = m_session.DM()->dataset(QStringLiteral("tblRegistros")); contract && contract->isModified()
        && !contract->post()) {
        Prompter* p = m_session.prompter();
        // Three ways on from a row that cannot be stored: unattended, the loss is logged and
        // closing goes on; a user who answers no keeps the window and the edit; a yes, or no
        // prompter at all, drops the edit.
        if (m_unattended) {
            UnattendedPrompter::log(QStringLiteral("As alterações do contrato %1 não foram gravadas.")
                                        .arg(contract->asString(QStringLiteral("CONTRATO"))));
        } else if (p && !p->confirm(QStringLiteral("As alterações do contrato não foram gravadas e serão perdidas. "
                                             "Deseja encerrar assim mesmo ?"))) {
            event->ignore();
            return;
        }
        // The edit is dropped while the connection is still open, so no modified row is left when
        // the databases close.
        contract->cancel();
    }
    // A start-up selection still reading ends here, before the connections it would hand to.
    m_alerts->stopStartupAlerts();
    m_session.FechaBases();
    QMainWindow::closeEvent(event);
}
