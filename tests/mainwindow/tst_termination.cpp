#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "signals/TerminationSignals.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <pthread.h>

// A program asked to end by a signal closes as its user would close the main window: the
// databases are closed, the event loop ends and the process leaves normally. Run on the
// program's own main window and login with a real embedded database open, in a process of its
// own (the embedded engine puts handlers of its own on these signals).
class TestTermination : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closesOnSignal_data();
    void closesOnSignal();
    void childProgramsMayStillBeEnded();
    void firstRunQuestionDoesNotHoldAKill();
    void fieldNotLeftIsSavedOnSignal();
    void editorsNewRowIsSavedOnSignal();
};

void TestTermination::closesOnSignal_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("user");
    const struct {
        const char* name;
        int number;
    } signalsSent[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const QString& phase : {QStringLiteral("login"), QStringLiteral("work")}) {
        const QString user = phase == QLatin1String("work") ? QStringLiteral("ana") : QString();
        for (const auto& s : signalsSent)
            QTest::newRow((phase + QLatin1Char(' ') + QLatin1String(s.name)).toLatin1().constData()) << phase << s.number << user;
    }
}

void TestTermination::closesOnSignal()
{
    QFETCH(QString, phase);
    QFETCH(int, signalNumber);
    QFETCH(QString, user);
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("ana"), QStringLiteral("s")));
    }
    // The program is then the database's only user, as on a desk: its close is the last detach.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    QTemporaryDir home;
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Base Dados]\nCaminho00=%1\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
    ini.close();

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    peer.start(QStringLiteral(VELMORA_TERMPEER), {phase});
    QVERIFY(peer.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && peer.state() == QProcess::Running && peer.waitForReadyRead(120000))
        out += peer.readAllStandardOutput();
    QVERIFY2(out.contains("ready\n"), out.constData());
    // The database engine is loaded and connected by now; the signals are still blocked, so
    // that none of its handlers can take them.
    QVERIFY2(out.contains("signals blocked\n"), out.constData());

    QCOMPARE(::kill(pid_t(peer.processId()), signalNumber), 0);
    QVERIFY2(peer.waitForFinished(120000), "still running after the signal");
    out += peer.readAllStandardOutput();
    const QByteArray err = peer.readAllStandardError();
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QVERIFY2(peer.exitCode() == 0, err.constData());
    // The request reached the program while its database still worked (not after the engine
    // had shut itself down), so that closing could still save what was pending.
    QVERIFY2(out.contains("database answers\n"), (out + err).constData());
    // Its event loop ended, the main window closed and the databases with it; no message was
    // left for a user who is not there.
    const QByteArray expected = "closed rc=0 window=closed user=" + user.toUtf8() + " connected=no prompts=0";
    QVERIFY2(out.contains(expected), (out + err).constData());
}

void TestTermination::fieldNotLeftIsSavedOnSignal()
{
    // What "Encerrar" would save is saved on a signal too: here the text typed into a field of
    // the contract that the focus has not left yet.
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("ana"), QStringLiteral("s")));
    }
    QVERIFY(db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QStringLiteral("Obras")}}));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM RESTRITO")));
    QVERIFY(db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("ana")},
                                                   {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Obras")}}));
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                   {QStringLiteral("ENTIDADE"), QStringLiteral("ACME")}, {QStringLiteral("ATIVO"), 0},
                                                   {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Obras")},
                                                   {QStringLiteral("MOEDA"), QStringLiteral("Real")}}));
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    QTemporaryDir home;
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Base Dados]\nCaminho00=%1\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
    ini.close();

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(VELMORA_TERMPEER), {QStringLiteral("field")});
    QVERIFY(peer.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && peer.state() == QProcess::Running && peer.waitForReadyRead(120000))
        out += peer.readAllStandardOutput();
    QVERIFY2(out.contains("typed, focused\n"), out.constData());
    QCOMPARE(::kill(pid_t(peer.processId()), SIGTERM), 0);
    QVERIFY2(peer.waitForFinished(120000), "still running after the signal");
    out += peer.readAllStandardOutput();
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    QVERIFY2(out.contains("closed rc=0 window=closed"), out.constData());
    QCOMPARE(db.scalar(QStringLiteral("SELECT MOEDA FROM REGISTRO WHERE ANO = 2026")).toString(), QStringLiteral("Dólar do sinal"));
}

void TestTermination::childProgramsMayStillBeEnded()
{
    // The programs block the signals in all their threads; a program they start (the mail
    // client, a viewer) must not inherit that, or it would ignore being asked to end.
    auto blockedInChild = [](bool unblock) {
        QProcess child;
        if (unblock)
            child.setChildProcessModifier(&TerminationSignals::unblockInChild);
        child.start(QStringLiteral("grep"), {QStringLiteral("SigBlk"), QStringLiteral("/proc/self/status")});
        child.waitForFinished();
        const QByteArray line = child.readAllStandardOutput();
        const quint64 mask = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
        return mask & ((1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1)));
    };
    sigset_t previous;
    pthread_sigmask(SIG_SETMASK, nullptr, &previous);
    TerminationSignals::blockInAllThreads();
    QVERIFY(TerminationSignals::signalsBlocked());
    const quint64 inherited = blockedInChild(false);
    const quint64 unblocked = blockedInChild(true);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    QVERIFY(inherited != 0);   // what happens without it
    QCOMPARE(unblocked, 0ull);
}

// On a first run the main window asks about updates before anything else; a kill sent then ends
// the real program at once and answers nothing on the user's behalf.
void TestTermination::firstRunQuestionDoesNotHoldAKill()
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // Whether the question is up yet or not, the request is read once the program can read it.
    QTest::qWait(1500);
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(60000), "still running after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("AcessaFTP"));
}


void TestTermination::editorsNewRowIsSavedOnSignal()
{
    // An open editor's new row, begun with "Novo" and typed into, is stored on a signal as its
    // "Fecha" would store it, without a question to a user who is not there.
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("ana"), QStringLiteral("s")));
    }
    QVERIFY(db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QStringLiteral("Obras")}}));
    QVERIFY(db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("ana")},
                                                   {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Obras")}}));
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("8/2026")},
                                                   {QStringLiteral("ENTIDADE"), QStringLiteral("ACME")}, {QStringLiteral("ATIVO"), 0},
                                                   {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Obras")}}));
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    QTemporaryDir home;
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Base Dados]\nCaminho00=%1\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
    ini.close();

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(VELMORA_TERMPEER), {QStringLiteral("editor")});
    QVERIFY(peer.waitForStarted());
    QByteArray out;
    while (!out.contains("ready\n") && peer.state() == QProcess::Running && peer.waitForReadyRead(120000))
        out += peer.readAllStandardOutput();
    QVERIFY2(out.contains("editor typed, shown\n"), out.constData());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOS")).toInt(), 0);
    QCOMPARE(::kill(pid_t(peer.processId()), SIGTERM), 0);
    QVERIFY2(peer.waitForFinished(120000), "still running after the signal");
    out += peer.readAllStandardOutput();
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    QVERIFY2(out.contains("closed rc=0 window=closed"), out.constData());
    QVERIFY2(out.contains("prompts=0"), out.constData());
    QCOMPARE(db.scalar(QStringLiteral("SELECT ASSUNTO FROM EVENTOS WHERE ANO = 2026 AND CONTRATO = '8/2026'")).toString(),
             QStringLiteral("Vistoria final"));
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
