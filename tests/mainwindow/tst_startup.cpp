/*
 * Runs the way from the login window to the filled main window and checks what the user is told
 * when a database is absent, foreign, outdated or silent. A typical test writes a settings file
 * through Installation, reads it with IniFile, builds a Session on it, then runs a LoginWindow
 * alone, the start-up of a MainWindow, or ConectaBases directly. What the user did and got is read
 * back from the session's state and from one shared scripted prompter, which records the messages
 * in order. That prompter outlives the single test, so it has to be installed and emptied before
 * each one and taken out afterwards.
 */
#include "Screenshot.h"
#include "FirebirdPeer.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTimer>
#include <functional>


class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test function and each data row. One TestStartup object serves
    // them all, so without clear() the texts of one test would turn up in the comparisons of the
    // next.
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
    }
    // Runs after a failed test too, so the global prompter does not keep pointing at m_prompter
    // once the test object is gone.
    void cleanup() { Prompter::setInstance(nullptr); }
    void wholeSequenceLogsInAndFillsState();
    void restrictedUserSeesOnlyGrantedUnits();
    void enterAfterThePasswordLogsIn();
    void brokenTableIsToldOnTheWaitWindow();
    void threeFailuresEndTheProgram();
    void lockedLoginCannotBeClosed();
    void unopenableEntryLeavesLoginOpen();
    void unopenableDatabaseSaysWhy_data();
    void unopenableDatabaseSaysWhy();
    void serverThatDoesNotAnswerIsToldWhileLoginAnswers_data();
    void serverThatDoesNotAnswerIsToldWhileLoginAnswers();
    void leavingWhileConnectingEndsTheWait();
    void olderSchemaIsToldAtLogin_data();
    void olderSchemaIsToldAtLogin();
    void olderDatabaseGetsIndexesAndSequencesAtLogin();
    void singleUnopenableEntryEndsTheProgram_data();
    void singleUnopenableEntryEndsTheProgram();
    void waitWindowShowsAtItsSize();
    void updateQuestionAskedOnce();
    void unreachableUpdateServerLetsStartUpGoOn();

private:
    // Runs onShow at every message, to look at the screen at that moment.
    struct WatchingPrompter : ScriptedPrompter {
        // Empty by default, so messages are only recorded. A test that sets it to a lambda over
        // its own locals must empty it again before those locals go.
        std::function<void()> onShow;
        // The base class records the text first and the hook runs second, so onShow already finds
        // the current message in texts(). Only warnings and errors call the hook.
        void warning(const QString& text, const QString& caption = {}) override
        {
            ScriptedPrompter::warning(text, caption);
            if (onShow)
                onShow();
        }
        void error(const QString& text, const QString& caption = {}) override
        {
            ScriptedPrompter::error(text, caption);
            if (onShow)
                onShow();
        }
    };
    WatchingPrompter m_prompter;
};

// Goes through startUp() with a login supplied by the test, then compares the session state and
// the main window with the rows stored beforehand.
void TestStartup::wholeSequenceLogsInAndFillsState()
{
    TestDatabase db;
    // The administrator holds every unit, as the users window grants them.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO UNIDADENEGOCIO (UNIDADE) VALUES ('U1')")));
    addUser(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"), QStringLiteral("A"));
    // The only contract inserted here: start-up has to arrive at year 2025, contract 7/2025 and
    // entity Alfa, which are compared at the end.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, ATIVO) VALUES (2025, '7/2025', 'Alfa', 'U1', 0)")));
    // RAZAO is the company name expected on the login window, and BRINDE 'N' goes with the hidden
    // Brindes menu checked last.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = 'Prefeitura Modelo', BRINDE = 'N', STATUSENCERRA = 'N'")));
    // The AcessaFTP line answers the question about automatic updates in advance. Without it the
    // constructor of MainWindow would ask, and the check for no messages at the end would fail.
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("Nome00=Base de Teste"),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    QString company;
    // startUp() calls this hook for its login. A QVERIFY or QCOMPARE that fails inside a lambda
    // returns from that lambda only: the test is marked as failed, but the code after startUp()
    // still runs.
    w.runLogin = [&](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        const int result = execLogin(login, [&] {
            // isHidden() tells that the list itself was hidden, whereas !isVisible() would also
            // hold if merely its parent were not on the screen.
            QVERIFY(login.databaseList()->isHidden());  // one entry: no list
            company = login.companyLabel()->text();
            typeLogin(login, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        });
        QCOMPARE(result, int(QDialog::Accepted));
    };
    bool ended = false;
    // Replaces the ending of the program with a flag, so the test can check that a successful
    // login does not ask for it.
    w.EncerraProcesso = [&] { ended = true; };
    w.startUp();
    QVERIFY(!ended);
    // The main window fills the desktop with its title bar and borders on it.
    const QRect desktop = w.screen()->availableGeometry();
    // geometry() leaves out the frame, so 4 pixels at the sides and bottom and 30 at the top are
    // added for it. On a 1280x720 desktop, a window at 4,30 of 1272x686 grows to 0,0 1280x720 and
    // just fits.
    const QRect framed = w.geometry().marginsAdded(QMargins(4, 30, 4, 4));
    QVERIFY2(desktop.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y())
                                                      .arg(framed.width()).arg(framed.height())));
    QCOMPARE(company, QStringLiteral("Prefeitura Modelo"));
    const SharedState& s = w.state();
    QCOMPARE(s.UsuarioNome, QStringLiteral("gestor"));
    QCOMPARE(s.UsuarioTipo, QStringLiteral("A"));
    QCOMPARE(s.PermissaoAPA, QStringLiteral("S"));
    QCOMPARE(s.CaminhoBase, db.path());
    QCOMPARE(s.AnoAtual, 2025);
    QCOMPARE(s.ContratoAtual, QStringLiteral("7/2025"));
    QCOMPARE(s.EntidadeAtual, QStringLiteral("Alfa"));
    QCOMPARE(w.Label47()->text(), QStringLiteral("USUÁRIO: gestor"));
    QCOMPARE(w.Label20()->text(), QStringLiteral("Base de Teste"));
    // No statement above sets this value, so 14 is what start-up arrives at without one from the
    // test.
    QCOMPARE(s.ConfigMantemAviso, 14);
    QVERIFY(w.startupMessages().contains(QStringLiteral("Abrindo tabela TblEntidades")));
    QVERIFY(w.startupMessages().contains(QStringLiteral("Verificando restrições...")));
    // contains() on the list compares whole entries. Joining them first makes this a substring
    // search, which finds the error text whatever table name follows it.
    QVERIFY(!w.startupMessages().join(QLatin1Char('\n')).contains(QStringLiteral("Erro na tabela")));
    // A QMenu is itself visible only while it is popped up; whether the menu bar offers it is told
    // by its menuAction().
    QVERIFY(w.menu(QStringLiteral("Configurações"))->menuAction()->isVisible());
    QVERIFY(!w.menu(QStringLiteral("Brindes"))->menuAction()->isVisible());
    QVERIFY(m_prompter.texts().isEmpty());
}

// Enter in the user field moves on to the password; Enter after the password logs in.
void TestStartup::enterAfterThePasswordLogsIn()
{
    TestDatabase db;
    addUser(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"), QStringLiteral("A"));
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET BRINDE = 'N', STATUSENCERRA = 'N'")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    // The login window is run directly, without startUp(), so only what login itself puts into the
    // session can be checked here.
    LoginWindow login(session, ini, &w);
    const int result = execLogin(login, [&] {
        login.userEdit()->setFocus();
        QTest::keyClicks(login.userEdit(), QStringLiteral("gestor"));
        QTest::keyClick(login.userEdit(), Qt::Key_Return);
        // Focus may need a turn of the event loop to move, hence the retrying check. The key
        // clicks go straight to the named widget and would not show by themselves that focus had
        // moved.
        QTRY_VERIFY(login.passwordEdit()->hasFocus());
        QTest::keyClicks(login.passwordEdit(), QStringLiteral("Senha 1"));
        QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(session.state.UsuarioNome, QStringLiteral("gestor"));
    QVERIFY(m_prompter.texts().isEmpty());
}

// Two contracts lie in different units and the user is granted one of them: contract 1 in 'Minha'
// may become the current one, contract 2 in 'Outra' may not.
void TestStartup::restrictedUserSeesOnlyGrantedUnits()
{
    TestDatabase db;
    addUser(db, QStringLiteral("oper"), QStringLiteral("x"), QStringLiteral("O"));
    // Removes whatever grants exist after addUser, so that the row for 'Minha' is the only one.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM RESTRITO")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('oper', 'Minha')")));
    // There is no WHERE, so both permissions are withdrawn from every user in the table. The
    // hidden menu and the hidden Produtos action are checked on this user.
    QVERIFY(db.exec(QStringLiteral("UPDATE USUARIOS SET APA = 'N', CPR = 'N'")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO) VALUES (2026, '1', 'E', 'Minha')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO) VALUES (2026, '2', 'E', 'Outra')")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=sim")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("oper"), QStringLiteral("x"));
    QCOMPARE(w.state().ContratoAtual, QStringLiteral("1"));
    QVERIFY(!w.menu(QStringLiteral("Configurações"))->menuAction()->isVisible());
    QVERIFY(!w.action(QStringLiteral("Produtos"))->isVisible());
}

// Drops one of the tables start-up opens and checks the order of its messages: the attempt, the
// error right after it, then further tables.
void TestStartup::brokenTableIsToldOnTheWaitWindow()
{
    TestDatabase db;
    addUser(db, QStringLiteral("gestor"), QStringLiteral("s"), QStringLiteral("A"));
    QVERIFY(db.exec(QStringLiteral("DROP TABLE MOEDA")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    const QStringList said = w.startupMessages();
    const qsizetype broken = said.indexOf(QStringLiteral("Erro na tabela TblMoedas"));
    // indexOf gives -1 when the text is absent. Asking for more than 0 rather than 0 or more also
    // keeps said[broken - 1] below within the list.
    QVERIFY2(broken > 0, qPrintable(said.join(QLatin1Char('\n'))));
    QCOMPARE(said[broken - 1], QStringLiteral("Abrindo tabela TblMoedas"));
    QVERIFY(said.size() > broken + 1);  // start-up went on with the next tables
    // The table's own error on the wait window only; the missing table was told once, at login.
    QCOMPARE(m_prompter.texts(), QStringList{olderSchemaText(db.path(), {QStringLiteral("MOEDA")})});
    QCOMPARE(w.state().UsuarioNome, QStringLiteral("gestor"));
}

// The same session goes through two logins: one that succeeds at the third attempt, and one that
// fails three times and must end the program.
void TestStartup::threeFailuresEndTheProgram()
{
    TestDatabase db;
    addUser(db, QStringLiteral("ana"), QStringLiteral("certa"), QStringLiteral("O"));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    {
        // Two failures and then the right password log in.
        LoginWindow login(session, ini);
        const int result = execLogin(login, [&] {
            typeLogin(login, QStringLiteral("ana"), QStringLiteral("errada"));
            QVERIFY(login.userEdit()->text().isEmpty());
            // The password is right but the name has a capital A, so this is the second failure:
            // user names are compared with regard to case.
            typeLogin(login, QStringLiteral("Ana"), QStringLiteral("certa"));
            // Third attempt, after two failures. It must be accepted, so the limit counts failed
            // attempts and not attempts as such.
            typeLogin(login, QStringLiteral("ana"), QStringLiteral("certa"));
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(session.state.UsuarioNome, QStringLiteral("ana"));
    }
    // The two failures above left their messages in the prompter; the exact list compared below
    // must hold only those of the second login.
    m_prompter.clear();
    MainWindow w(session, ini);
    int ended = 0;
    w.EncerraProcesso = [&] { ++ended; };
    w.runLogin = [&](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        execLogin(login, [&] {
            // The trailing space makes the password wrong: login must compare it as typed, without
            // trimming.
            for (int i = 0; i < 3; ++i)
                typeLogin(login, QStringLiteral("ana"), QStringLiteral("certa "));
        });
        QVERIFY(!login.isVisible());
    };
    w.startUp();
    // A counter rather than a flag, so that ending the program twice would fail as well.
    QCOMPARE(ended, 1);
    QVERIFY(session.state.EncerrarAplicacao);
    // Each failure has its own message, the third included, and the closing notice comes after it:
    // four texts for three attempts.
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Usuário ou senha inválidos."), QStringLiteral("Usuário ou senha inválidos."),
                                              QStringLiteral("Usuário ou senha inválidos."), QStringLiteral("Sistema será fechado após 3 tentativas!")}));
}

// Checks the ways out of the login window with Travasaida=sim (button, Escape, close() and the
// title bar's close button), then the same window without the lock.
void TestStartup::lockedLoginCannotBeClosed()
{
    TestDatabase db;
    Installation inst({QStringLiteral("[Skin]"), QStringLiteral("Travasaida=sim"), QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path()});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    LoginWindow login(session, ini);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QVERIFY(login.quitButton()->isHidden());
    // QDialog rejects itself on Escape by default, so the locked window has to stop this key as
    // well as the closing of the window.
    QTest::keyClick(&login, Qt::Key_Escape);
    QVERIFY(login.isVisible());
    // QWidget::close() returns false when the close event was refused and the window stays open.
    QVERIFY(!login.close());
    QVERIFY(login.isVisible());
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));

    // Without the lock, "Encerra aplicação" gives up and ends the program.
    Installation free({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path()});
    IniFile ini2(free.ini);
    LoginWindow open(session, ini2);
    open.show();
    QVERIFY(open.quitButton()->isVisible());
    // Read through a new IniFile on the same file. The lines given to Installation have no [Skin]
    // section, yet the setting now reads "não".
    QCOMPARE(IniFile(free.ini).value(QStringLiteral("Skin"), QStringLiteral("Travasaida")), QStringLiteral("não"));
    QTest::mouseClick(open.quitButton(), Qt::LeftButton);
    QVERIFY(session.state.EncerrarAplicacao);
    QVERIFY(!open.isVisible());
}

// Entry 0 points at a file that does not exist and entry 42 at a working one. Login must stay open
// after the first, refuse credentials without counting them, and succeed after the switch.
void TestStartup::unopenableEntryLeavesLoginOpen()
{
    TestDatabase db;
    addUser(db, QStringLiteral("ana"), QStringLiteral("s"), QStringLiteral("A"));
    // The entry numbers have a gap on purpose of the check below: 42 is the number in the key,
    // while its place in the list is 1.
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=/nao/existe/x.fdb"), QStringLiteral("Nome00=Quebrada"),
                       QStringLiteral("Caminho42=") + db.path(), QStringLiteral("Nome42=Boa")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    LoginWindow login(session, ini);
    const QString notOpen = QStringLiteral("A base de dados escolhida não está aberta. Escolha outra base de dados na lista.");
    const int result = execLogin(login, [&] {
        const QString why = QStringLiteral("\nO arquivo /nao/existe/x.fdb não existe.");
        // One failed connection gives three messages, one for each group of data, all with the
        // same reason on the second line.
        QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Base de dados geral não pode ser aberta!") + why,
                                                  QStringLiteral("Base de dados cadastramentos não pode ser aberta!") + why,
                                                  QStringLiteral("Base de dados licitações não pode ser aberta!") + why}));
        QVERIFY(login.isVisible());
        QVERIFY(login.databaseList()->isVisible());
        QVERIFY(!session.state.EncerrarAplicacao);
        saveScreenshot(login, QStringLiteral("TForm6.png"));
        // The right user and password on the entry that did not open: told so, and not counted,
        // however often.
        m_prompter.clear();
        // Three is the number of failures that ends the program in threeFailuresEndTheProgram, so
        // a wrongly counted attempt would close the window here.
        for (int i = 0; i < 3; ++i)
            typeLogin(login, QStringLiteral("ana"), QStringLiteral("s"));
        QCOMPARE(m_prompter.texts(), (QStringList{notOpen, notOpen, notOpen}));
        QCOMPARE(login.failedAttempts(), 0);
        QVERIFY(login.isVisible());
        login.databaseList()->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which QComboBox reserves for a choice by
        // the user, so the test emits it to set off the connection.
        Q_EMIT login.databaseList()->activated(1);
        QCOMPARE(login.connectedEntry(), 42);
        typeLogin(login, QStringLiteral("ana"), QStringLiteral("s"));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(session.state.NomeBase, QStringLiteral("Boa"));
    QVERIFY(!session.state.EncerrarAplicacao);
}

void TestStartup::unopenableDatabaseSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: no file at all
    QTest::addColumn<QString>("reason");
    // The column is a QString although plain literals are streamed in: QtTest converts a const
    // char* from UTF-8, which keeps the accents intact.
    QTest::newRow("missing") << QByteArray() << "O arquivo %1 não existe.";
    QTest::newRow("not a database") << QByteArray("planilha de contratos\n") << "O arquivo %1 não é uma base de dados.";
}

void TestStartup::unopenableDatabaseSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CONTRATOS.FDB"));
    // An empty content leaves the path without a file, which is the "missing" row. Otherwise the
    // 22-byte line is written 500 times, 11000 bytes, and the file is closed at the end of this
    // block, before the session tries to open it.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.repeated(500));
    }
    Session session(DatabaseCredentials::fromSettings(nullptr));
    // Setting the path in the state does by hand what choosing an entry does at login, so
    // ConectaBases can be tested without a window.
    session.state.CaminhoBase = path;
    QVERIFY(!session.ConectaBases());
    QVERIFY(!m_prompter.texts().isEmpty());
    // Only the first message is compared; its second line must carry the reason with the path put
    // in for %1.
    QCOMPARE(m_prompter.texts().first(), QStringLiteral("Base de dados geral não pode ser aberta!\n") + reason.arg(path));
}

void TestStartup::serverThatDoesNotAnswerIsToldWhileLoginAnswers_data()
{
    QTest::addColumn<FirebirdPeer::Answer>("answer");
    QTest::addColumn<bool>("probed"); // false: the server answers the probe and stalls in the attach
    QTest::newRow("silent") << FirebirdPeer::Answer::Silent << true;
    QTest::newRow("one byte, then nothing") << FirebirdPeer::Answer::OneByte << true;
    // A byte every 2 s arrives within the 2500 ms deadline used below. A wait that started afresh
    // at each byte would go on as long as the bytes came, so this row needs a deadline over the
    // whole wait.
    QTest::newRow("a byte every 2 s") << FirebirdPeer::Answer::Drip << true;
    // With false, the test leaves out the checks of the status text and of the disabled controls,
    // but still checks the messages and the time taken.
    QTest::newRow("accept, then nothing") << FirebirdPeer::Answer::AcceptThenStall << false;
}

// A server that does not answer, whatever it sends, is told within the server deadline; while the
// login window waits on the server it goes on answering and says what it waits on, and another
// database of the list can then be chosen.
void TestStartup::serverThatDoesNotAnswerIsToldWhileLoginAnswers()
{
    QFETCH(FirebirdPeer::Answer, answer);
    QFETCH(bool, probed);
    TestDatabase db;
    addUser(db, QStringLiteral("ana"), QStringLiteral("s"), QStringLiteral("A"));
    FirebirdPeer peer(answer);
    QVERIFY(peer.port() > 0);
    // Shortens the deadline for this test; the object has to live until the login is over, so it
    // is a named local and not a temporary.
    const ShortServerDeadline deadline(2500);
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + peer.location(),
                       QStringLiteral("Nome00=Servidor"), QStringLiteral("Caminho42=") + db.path(), QStringLiteral("Nome42=Boa")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    LoginWindow login(session, ini);

    // Looked at a moment after it was shown: this timer runs only if the window's events do.
    QString said;
    // Both start as true, the opposite of what is expected, so a timer that did not run cannot
    // pass for disabled controls.
    bool listEnabled = true, loginEnabled = true;
    QTimer look;
    look.setSingleShot(true);
    connect(&look, &QTimer::timeout, &login, [&] {
        said = login.statusLabel()->text();
        listEnabled = login.databaseList()->isEnabled();
        loginEnabled = login.loginButton()->isEnabled();
        saveScreenshot(login, QStringLiteral("TForm6_conectando.png"));
    });
    // Half a second lies well inside the 2500 ms deadline, so the look falls in the middle of the
    // wait. The timer is started before execLogin because that call blocks until the login ends.
    look.start(500);
    QElapsedTimer clock;
    clock.start();
    qint64 toldAfter = -1;
    const int result = execLogin(login, [&] {
        toldAfter = clock.elapsed();
        const QString why = QStringLiteral("\no servidor 127.0.0.1:%1 não respondeu").arg(peer.port());
        QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Base de dados geral não pode ser aberta!") + why,
                                                  QStringLiteral("Base de dados cadastramentos não pode ser aberta!") + why,
                                                  QStringLiteral("Base de dados licitações não pode ser aberta!") + why}));
        // No entry is connected after the failure, and the cleared status text and enabled list
        // below show that the window can be used again.
        QCOMPARE(login.connectedEntry(), -1);
        QVERIFY(login.statusLabel()->text().isEmpty());
        QVERIFY(login.databaseList()->isEnabled());
        login.databaseList()->setCurrentIndex(1);
        Q_EMIT login.databaseList()->activated(1);
        QCOMPARE(login.connectedEntry(), 42);
        typeLogin(login, QStringLiteral("ana"), QStringLiteral("s"));
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(session.state.NomeBase, QStringLiteral("Boa"));
    // Stays at -1 if the callback did not run. With a deadline of 2500 ms the limit is 7500, so
    // three full waits in a row, one for each message, would already be too long.
    QVERIFY2(toldAfter >= 0 && toldAfter < deadline.ms() + 5000, qPrintable(QString::number(toldAfter)));
    if (probed) {
        QCOMPARE(said, QStringLiteral("Conectando ao servidor 127.0.0.1:%1...").arg(peer.port()));
        QVERIFY(!listEnabled);
        QVERIFY(!loginEnabled);
    }
}

// Leaving the login window while it waits on a server ends the wait at once.
void TestStartup::leavingWhileConnectingEndsTheWait()
{
    FirebirdPeer peer(FirebirdPeer::Answer::Silent);
    QVERIFY(peer.port() > 0);
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + peer.location()});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    LoginWindow login(session, ini);
    // Fires while execLogin is blocking on the silent server, so it runs only if the window
    // handles events during the wait. The non-empty status text proves that the wait is still on
    // when the button is clicked.
    QTimer::singleShot(300, &login, [&] {
        QVERIFY(!login.statusLabel()->text().isEmpty());
        QTest::mouseClick(login.quitButton(), Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(execLogin(login), int(QDialog::Rejected));
    // The server deadline stays the program's 30 s: the window did not wait for it.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(session.state.EncerrarAplicacao);
    // A wait ended by the user is not a failed connection: none of the "não pode ser aberta"
    // messages may follow.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestStartup::olderSchemaIsToldAtLogin_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");   // %1: the database's path; empty: nothing told
    // The control row: nothing is dropped, so an undamaged database must bring no message.
    QTest::newRow("whole") << QStringList() << QString();
    QTest::newRow("a column") << QStringList{QStringLiteral("ALTER TABLE REGISTRO DROP OBSERVACAO")}
                              << "A base de dados %1 é de uma versão anterior deste programa: falta a coluna OBSERVACAO da "
                                 "tabela REGISTRO. Atualize a base de dados; até lá, totais e campos que dependem delas ficarão "
                                 "em branco e as gravações que as usam falharão.";
    // With two things missing the sentence turns to the plural, "faltam" instead of "falta", and
    // joins them with "e", the table before the column.
    QTest::newRow("a table and a column")
        << QStringList{QStringLiteral("DROP TABLE MOEDA"), QStringLiteral("ALTER TABLE PAGAMENTOS DROP MULTAS")}
        << "A base de dados %1 é de uma versão anterior deste programa: faltam a tabela MOEDA e a coluna MULTAS da "
           "tabela PAGAMENTOS. Atualize a base de dados; até lá, totais e campos que dependem delas ficarão em branco "
           "e as gravações que as usam falharão.";
}

// A database made by an older version (a table or a column missing) still opens, and login
// says what it lacks instead of leaving the user with blank totals.
void TestStartup::olderSchemaIsToldAtLogin()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    TestDatabase db;
    for (const QString& sql : statements)
        QVERIFY2(db.exec(sql), qPrintable(sql));
    // Closes the connections the process still holds after the schema was changed. Passing false
    // fetches each one as it is; the default would open a closed connection first.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    Session session(DatabaseCredentials::fromSettings(nullptr));
    session.state.CaminhoBase = db.path();
    // ConectaBases must return true even when something is missing: the lack is reported but does
    // not keep the user out.
    QVERIFY(session.ConectaBases());
    QCOMPARE(m_prompter.texts(), told.isEmpty() ? QStringList() : QStringList{told.arg(db.path())});
}

// A database made before an index or a sequence was added gets it at login, without a word:
// nothing it holds changes, only how fast the lists read it.
void TestStartup::olderDatabaseGetsIndexesAndSequencesAtLogin()
{
    TestDatabase db;
    // Takes away one index and one sequence to imitate the older database; the two counts below
    // look for exactly these names.
    QVERIFY(db.exec(QStringLiteral("DROP INDEX IX_PAGAMENTOS_ALERTA")));
    QVERIFY(db.exec(QStringLiteral("DROP SEQUENCE NUMERO_DA_LINHA")));
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    Session session(DatabaseCredentials::fromSettings(nullptr));
    session.state.CaminhoBase = db.path();
    QVERIFY(session.ConectaBases());
    QCOMPARE(m_prompter.texts(), QStringList());
    // Firebird lists indexes in RDB$INDICES and sequences in RDB$GENERATORS. A count of 1 shows
    // that the dropped object is back.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IX_PAGAMENTOS_ALERTA'")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'NUMERO_DA_LINHA'")).toInt(), 1);
    // A second login finds nothing to add.
    session.FechaBases();
    // Connects again after FechaBases. An attempt to create the same index or sequence a second
    // time would show up as a failure or a message.
    QVERIFY(session.ConectaBases());
    QCOMPARE(m_prompter.texts(), QStringList());
}

// Each row holds a path and the first lines of the messages it must cause: three for a file that
// is not there, a single one for a path in Windows form.
void TestStartup::singleUnopenableEntryEndsTheProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("texts");
    const QStringList modules{QStringLiteral("Base de dados geral não pode ser aberta!"),
                              QStringLiteral("Base de dados cadastramentos não pode ser aberta!"),
                              QStringLiteral("Base de dados licitações não pode ser aberta!")};
    auto windows = [](const QString& path) {
        return QStringList{QStringLiteral("O caminho da base de dados \"%1\" é de uma instalação Windows e não é "
                                          "válido neste computador. Corrija-o no arquivo Pele.ini.").arg(path)};
    };
    QTest::newRow("missing file") << "/nao/existe/x.fdb" << modules;
    QTest::newRow("fresh install") << "" << modules;   // the default Dados\VELMORA.FDB, not there
    // The doubled backslashes are C++ escapes; the path is C:\Dados\X.FDB, and the message must
    // repeat it in that form.
    QTest::newRow("windows drive") << "C:\\Dados\\X.FDB" << windows(QStringLiteral("C:\\Dados\\X.FDB"));
    QTest::newRow("windows share") << "\\\\servidor\\dados\\x.fdb" << windows(QStringLiteral("\\\\servidor\\dados\\x.fdb"));
}

void TestStartup::singleUnopenableEntryEndsTheProgram()
{
    // The main window's own login (exec), as the program runs it: the login window must end,
    // and with it the program, while the main window is still blocked by it.
    QFETCH(QString, path);
    QFETCH(QStringList, texts);
    QStringList lines{QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")};
    // The empty path of the "fresh install" row writes no [Base Dados] section at all, rather than
    // an entry with an empty value.
    if (!path.isEmpty())
        lines << QStringLiteral("[Base Dados]") << QStringLiteral("Caminho00=") + path;
    Installation inst(lines);
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);

    // What was on the screen when each message came: the login window, modal, at its size.
    struct Seen {
        QString modal;
        bool visible = false;
        bool fullSize = false;
    };
    QList<Seen> seen;
    // Runs inside the call that reports the message, so it sees the windows as they are at that
    // moment. Later checks could not tell, because the login window is closed by then.
    m_prompter.onShow = [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal window the defaults stay: an empty name and false flags, which the
        // comparisons at the end reject.
        Seen s;
        if (modal) {
            s.modal = modal->objectName();
            s.visible = modal->isVisible();
            const QSize hint = modal->minimumSizeHint();
            s.fullSize = modal->width() >= hint.width() && modal->height() >= hint.height();
        }
        seen << s;
    };
    int ended = 0;
    w.EncerraProcesso = [&] { ++ended; };
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A login window that did not end would hold its nested event loop open inside the QTRY below,
    // whose own timeout could then not take effect. This timer still fires in the nested loop and
    // rejects the dialog, so the test fails with a message instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, &w, [&] {
        hung = true;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    watchdog.start(120000);
    // Shown as the program shows it: the start-up follows the first showing.
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(ended > 0 || hung, 120000);
    // The hook refers to the local list seen, while m_prompter lives on after this function.
    m_prompter.onShow = {};
    QVERIFY2(!hung, "the login window's exec() did not return");
    QCOMPARE(ended, 1);
    QVERIFY(session.state.EncerrarAplicacao);
    QVERIFY(session.state.UsuarioNome.isEmpty());
    QVERIFY(w.startupMessages().isEmpty());   // nothing of the start-up ran
    // The first line of each message (the reason follows on the next).
    QStringList firstLines;
    // Section 0 up to the first line break. "Base de dados geral não pode ser aberta!\nO arquivo
    // ..." is cut to its first line; the Windows message has no break and stays whole.
    for (const QString& t : m_prompter.texts())
        firstLines << t.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(firstLines, texts);
    // One record for each message, so the loop below has looked at all of them and does not pass
    // on an empty list.
    QCOMPARE(seen.size(), texts.size());
    for (const Seen& s : seen) {
        QCOMPARE(s.modal, QStringLiteral("TForm6"));
        QVERIFY(s.visible);
        QVERIFY(s.fullSize);
    }
    QVERIFY(!QApplication::activeModalWidget());
}

// The question comes up while MainWindow is constructed: neither window here is shown or started.
void TestStartup::updateQuestionAskedOnce()
{
    TestDatabase db;
    // No [Atualizado] section is given, so the choice is still open and the first window has to
    // ask.
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path()});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    m_prompter.answer(true);
    {
        MainWindow w(session, ini);
        QCOMPARE(w.state().OpcaoAcessaFTP, QStringLiteral("sim"));
    }
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Deseja receber atualizações automaticamente?")});
    m_prompter.clear();
    // Reads the file from disk again, so the second window can only know the answer if the first
    // one stored it there.
    IniFile again(inst.ini);
    MainWindow w2(session, again);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(w2.state().OpcaoAcessaFTP, QStringLiteral("sim"));
}

void TestStartup::unreachableUpdateServerLetsStartUpGoOn()
{
    // A local port that nobody listens on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind() lets the system pick a free one; getsockname()
    // then tells which. The socket does not listen and is closed again, so a connection to that
    // port is refused at once instead of running into a timeout.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
    QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0);
    ::close(fd);

    TestDatabase db;
    addUser(db, QStringLiteral("gestor"), QStringLiteral("s"), QStringLiteral("A"));
    // sin_port is in network byte order and needs ntohs() before it is written as a decimal
    // number.
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("[Atualizado]"),
                       QStringLiteral("AcessaFTP=sim"), QStringLiteral("Servidor=127.0.0.1"),
                       QStringLiteral("Porta=") + QString::number(ntohs(a.sin_port)), QStringLiteral("Usuario=pub"),
                       QStringLiteral("Senha=segredo-ftp")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    const QString status = w.statusBar()->currentMessage();
    // The failure belongs in the status bar, as a fixed opening followed by a reason that may
    // vary, so only the opening is compared.
    QVERIFY2(status.startsWith(QStringLiteral("Erro ao acessar o servidor de atualização: ")), qPrintable(status));
    // The reason comes from the failed access, so this checks that the password from the settings
    // is not carried along into the text on the screen.
    QVERIFY(!status.contains(QStringLiteral("segredo-ftp")));
    // The rest of the start-up ran, and no box stopped it.
    QCOMPARE(w.Label47()->text(), QStringLiteral("USUÁRIO: gestor"));
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label65"))->text(), QStringLiteral("Versão ") + QStringLiteral(VELMORA_VERSION));
}

// No event loop is run between show() and the checks, because the callers of this window go
// straight on with blocking work.
void TestStartup::waitWindowShowsAtItsSize()
{
    QWidget owner;
    auto* wait = new WaitWindow(&owner);
    // A QPointer turns null when its object is destroyed, so it can tell about the deletion where
    // the plain pointer would dangle.
    QPointer<WaitWindow> guard(wait);
    wait->show();
    // Shown and laid out before the caller's long work begins.
    QVERIFY(wait->isVisible());
    QVERIFY(wait->width() >= wait->minimumSizeHint().width());
    QVERIFY(wait->height() >= wait->minimumSizeHint().height());
    QCOMPARE(wait->Label1()->text(), QStringLiteral("Verificando..."));
    // The label must hold the new text as soon as the call returns.
    wait->MostraMensagem(QStringLiteral("Abrindo tabela X"));
    QCOMPARE(wait->Label1()->text(), QStringLiteral("Abrindo tabela X"));
    saveScreenshot(*wait, QStringLiteral("TfrmAtualizando.png"));
    wait->close();
    // The window may be deleted only in a later turn of the event loop, so the check is repeated
    // for a while; wait must not be used after close().
    QTRY_VERIFY(guard.isNull());   // frees itself
}

// Supplies a main() that creates the QApplication and runs the slots of the class. The .moc file
// is included below because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
