/*
 * Opens contract tool windows through the main window's registry and deletes contracts while a
 * main window is running. Each test builds its own TwoContracts, which seeds a temporary database,
 * writes an ini file pointing at it, and starts a session and a main window as the administrator.
 * The tests then act through the registry or ContractKeyService and read the outcome from the
 * contract dataset and the session state. The fixture installs a process-wide prompter and an
 * environment variable, so one instance must be gone before the next is built.
 */
#include "LoginFixture.h"

#include "ContractToolWindows.h"
#include "ScriptedPrompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "keys/ContractKeyService.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

// A main window of an administrator on a database with two contracts of his unit.
struct TwoContracts {
    TestDatabase db;
    QTemporaryDir home;
    ScriptedPrompter prompter;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;

    TwoContracts()
    {
        // Set before the session and the window exist, so that a lookup of the home directory
        // during their start meets the temporary one.
        qputenv("VELMORA_HOME", home.path().toUtf8());
        Prompter::setInstance(&prompter);
        QSqlDatabase c = db.connect();
        DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        db.insert(QStringLiteral("RESTRITO"), {{"USUARIO", "gestor"}, {"UNIDADENEGOCIO", "SEDE"}});
        // The two contracts share year, entity and unit and differ in number alone, so the number
        // is enough to tell which one is on screen.
        for (const char* contrato : {"1/2026", "2/2026"})
            db.insert(QStringLiteral("REGISTRO"), {{"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", "ACME LTDA"},
                                                   {"UNIDADENEGOCIO", "SEDE"}, {"ATIVO", 0}});
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Base Dados]\nCaminho00=%1\nNome00=Teste\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
        f.close();
        ini = std::make_unique<IniFile>(f.fileName());
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        session->setPrompter(&prompter);
        window = std::make_unique<MainWindow>(*session, *ini);
        startAs(*window, *ini, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
    }
    ~TwoContracts()
    {
        // The window was built on references to the session and the ini file, so it goes first.
        // The prompter is uninstalled before the member it points to is destroyed.
        window.reset();
        session.reset();
        Prompter::setInstance(nullptr);
        qunsetenv("VELMORA_HOME");
    }
    QString shown() const { return session->DM()->tblRegistros->asString(QStringLiteral("CONTRATO")); }
};

} // namespace

class TestContractToolWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowOpensFromTheRunningProgram();
    void deletedContractOnScreenGivesWayToAnother();
};

void TestContractToolWindows::everyWindowOpensFromTheRunningProgram()
{
    TwoContracts run;
    QVERIFY(run.window->startedUp());
    for (const char* id : {"TForm62", "TForm28", "TForm104", "TForm132"}) {
        const WindowEntry* e = run.window->registry().window(QLatin1String(id));
        QVERIFY2(e && e->open, id);
        QString opened;
        // Queued before open() is called, because open() blocks in the dialog's own event loop and
        // the timer fires there. Rejecting the dialog lets open() return; with no modal dialog up,
        // `opened` stays empty and the comparison fails.
        QTimer::singleShot(0, [&opened] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = d->objectName();
                d->reject();
            }
        });
        WindowContext c{*run.session, run.window.get()};
        e->open(c);
        QCOMPARE(opened, QLatin1String(id));
    }
}

void TestContractToolWindows::deletedContractOnScreenGivesWayToAnother()
{
    TwoContracts run;
    const QString first = run.shown();
    QVERIFY(!first.isEmpty());
    // Which contract comes up first is not assumed: if it is 1/2026, the other is 2/2026, and the
    // reverse.
    const QString other = first == QLatin1String("1/2026") ? QStringLiteral("2/2026") : QStringLiteral("1/2026");

    // Another contract deleted: the one on screen stays.
    ContractKeyService keys(run.session->DM()->database());
    QVERIFY(keys.deleteContract({2026, other, QStringLiteral("ACME LTDA")}).ok);
    refreshAfterContractDeletion(*run.window);
    QCOMPARE(run.shown(), first);

    // The one on screen deleted: the main window has nothing left of it to show.
    QVERIFY(run.db.insert(QStringLiteral("REGISTRO"), {{"ANO", 2026}, {"CONTRATO", other}, {"ENTIDADE", "ACME LTDA"},
                                                       {"UNIDADENEGOCIO", "SEDE"}, {"ATIVO", 0}}));
    // The other contract was put back just before, so exactly one remains to move to once this one
    // is deleted.
    QVERIFY(keys.deleteContract({2026, first, QStringLiteral("ACME LTDA")}).ok);
    refreshAfterContractDeletion(*run.window);
    QCOMPARE(run.shown(), other);
    QCOMPARE(run.session->state.ContratoAtual, other);
}

QTEST_MAIN(TestContractToolWindows)
#include "tst_contracttool_windows.moc"
