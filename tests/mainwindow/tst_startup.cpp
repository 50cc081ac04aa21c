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

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>


class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
    }
    void cleanup() { Prompter::setInstance(nullptr); }
    void wholeSequenceLogsInAndFillsState();
    void restrictedUserSeesOnlyGrantedUnits();
    void brokenTableIsToldOnTheWaitWindow();
    void threeFailuresEndTheProgram();
    void lockedLoginCannotBeClosed();
    void unopenableEntryLeavesLoginOpen();
    void updateQuestionAskedOnce();

private:
    ScriptedPrompter m_prompter;
};

void TestStartup::wholeSequenceLogsInAndFillsState()
{
    TestDatabase db;
    addUser(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"), QStringLiteral("A"));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, ATIVO) VALUES (2025, '7/2025', 'Alfa', 'U1', 0)")));
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = 'Prefeitura Modelo', BRINDE = 'N', STATUSENCERRA = 'N'")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(), QStringLiteral("Nome00=Base de Teste"),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    QString company;
    w.runLogin = [&](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        login.show();
        QVERIFY(login.databaseList()->isHidden());  // one entry: no list
        company = login.companyLabel()->text();
        typeLogin(login, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        QCOMPARE(login.result(), int(QDialog::Accepted));
    };
    bool ended = false;
    w.EncerraProcesso = [&] { ended = true; };
    w.startUp();
    QVERIFY(!ended);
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
    QCOMPARE(s.ConfigMantemAviso, 14);
    QVERIFY(w.startupMessages().contains(QStringLiteral("Abrindo tabela TblEntidades")));
    QVERIFY(w.startupMessages().contains(QStringLiteral("Verificando restrições...")));
    QVERIFY(!w.startupMessages().join(QLatin1Char('\n')).contains(QStringLiteral("Erro na tabela")));
    QVERIFY(w.menu(QStringLiteral("Configurações"))->menuAction()->isVisible());
    QVERIFY(!w.menu(QStringLiteral("Brindes"))->menuAction()->isVisible());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestStartup::restrictedUserSeesOnlyGrantedUnits()
{
    TestDatabase db;
    addUser(db, QStringLiteral("oper"), QStringLiteral("x"), QStringLiteral("O"));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM RESTRITO")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('oper', 'Minha')")));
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
    QVERIFY2(broken > 0, qPrintable(said.join(QLatin1Char('\n'))));
    QCOMPARE(said[broken - 1], QStringLiteral("Abrindo tabela TblMoedas"));
    QVERIFY(said.size() > broken + 1);  // start-up went on with the next tables
    QVERIFY(m_prompter.texts().isEmpty());  // told on the wait window only, no error box
    QCOMPARE(w.state().UsuarioNome, QStringLiteral("gestor"));
}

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
        login.show();
        typeLogin(login, QStringLiteral("ana"), QStringLiteral("errada"));
        QVERIFY(login.userEdit()->text().isEmpty());
        typeLogin(login, QStringLiteral("Ana"), QStringLiteral("certa"));
        typeLogin(login, QStringLiteral("ana"), QStringLiteral("certa"));
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(session.state.UsuarioNome, QStringLiteral("ana"));
    }
    m_prompter.clear();
    MainWindow w(session, ini);
    int ended = 0;
    w.EncerraProcesso = [&] { ++ended; };
    w.runLogin = [&](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        login.show();
        for (int i = 0; i < 3; ++i)
            typeLogin(login, QStringLiteral("ana"), QStringLiteral("certa "));
        QVERIFY(!login.isVisible());
    };
    w.startUp();
    QCOMPARE(ended, 1);
    QVERIFY(session.state.EncerrarAplicacao);
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Usuário ou senha inválidos."), QStringLiteral("Usuário ou senha inválidos."),
                                              QStringLiteral("Usuário ou senha inválidos."), QStringLiteral("Sistema será fechado após 3 tentativas!")}));
}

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
    QTest::keyClick(&login, Qt::Key_Escape);
    QVERIFY(login.isVisible());
    QVERIFY(!login.close());
    QVERIFY(login.isVisible());
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));

    // Without the lock, "Encerra aplicação" gives up and ends the program.
    Installation free({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path()});
    IniFile ini2(free.ini);
    LoginWindow open(session, ini2);
    open.show();
    QVERIFY(open.quitButton()->isVisible());
    QCOMPARE(IniFile(free.ini).value(QStringLiteral("Skin"), QStringLiteral("Travasaida")), QStringLiteral("não"));
    QTest::mouseClick(open.quitButton(), Qt::LeftButton);
    QVERIFY(session.state.EncerrarAplicacao);
    QVERIFY(!open.isVisible());
}

void TestStartup::unopenableEntryLeavesLoginOpen()
{
    TestDatabase db;
    addUser(db, QStringLiteral("ana"), QStringLiteral("s"), QStringLiteral("A"));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=/nao/existe/x.fdb"), QStringLiteral("Nome00=Quebrada"),
                       QStringLiteral("Caminho42=") + db.path(), QStringLiteral("Nome42=Boa")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    LoginWindow login(session, ini);
    login.show();
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Base de dados geral não pode ser aberta!"),
                                              QStringLiteral("Base de dados cadastramentos não pode ser aberta!"),
                                              QStringLiteral("Base de dados licitações não pode ser aberta!")}));
    QVERIFY(login.isVisible());
    QVERIFY(login.databaseList()->isVisible());
    login.databaseList()->setCurrentIndex(1);
    Q_EMIT login.databaseList()->activated(1);
    QCOMPARE(login.connectedEntry(), 42);
    typeLogin(login, QStringLiteral("ana"), QStringLiteral("s"));
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(session.state.NomeBase, QStringLiteral("Boa"));

    // With a single entry that cannot be opened there is nothing to choose: the program ends.
    Installation only({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=/nao/existe/x.fdb")});
    IniFile ini2(only.ini);
    Session other(DatabaseCredentials::fromSettings(&ini2));
    LoginWindow single(other, ini2);
    single.show();
    QVERIFY(!single.isVisible());
    QVERIFY(other.state.EncerrarAplicacao);
}

void TestStartup::updateQuestionAskedOnce()
{
    TestDatabase db;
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
    IniFile again(inst.ini);
    MainWindow w2(session, again);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(w2.state().OpcaoAcessaFTP, QStringLiteral("sim"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
