#include "LoginDriver.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The main window of an administrator, started on a fresh database.
struct AdminRun {
    TestDatabase db;
    QTemporaryDir home;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;

    AdminRun()
    {
        qputenv("VELMORA_HOME", home.path().toUtf8());
        QSqlDatabase c = db.connect();
        DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Base Dados]\nCaminho00=%1\nNome00=Teste\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
        f.close();
        ini = std::make_unique<IniFile>(f.fileName());
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        window = std::make_unique<MainWindow>(*session, *ini);
        window->runLogin = [this](MainWindow& mw) {
            LoginWindow login(mw.session(), *ini, &mw);
            loginAs(login, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        };
        window->EncerraProcesso = [] { QFAIL("must not end"); };
        window->startUp();
    }
    ~AdminRun()
    {
        window.reset();
        session.reset();
        qunsetenv("VELMORA_HOME");
    }
};

} // namespace

class TestRegisterMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup() { Prompter::setInstance(nullptr); }

    // Every register of the "Tabelas" menu opens its own window, which its "Fecha" closes.
    void everyRegisterOpensFromTheMenu()
    {
        AdminRun run;
        for (const ReferenceRegister& r : ReferenceRegisters::all()) {
            QAction* action = run.window->action(r.menuCaption);
            QVERIFY2(action && action->isEnabled(), qPrintable(r.menuCaption));
            QString seen;
            QTimer::singleShot(0, [&seen] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = d->objectName();
                    if (auto* close = d->findChild<QPushButton*>(QStringLiteral("Fecha")))
                        close->click();
                    else
                        d->reject();
                }
            });
            action->trigger();
            QCOMPARE(seen, r.declaration.formName);
        }
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    }

private:
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestRegisterMenu)
#include "tst_register_menu.moc"
