#include "ini/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The real program on a data folder of its own, offscreen.
void startProgram(QProcess& program, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(BREVALTO_PROGRAM), {});
}

// The program has read Pele.ini (and written the interval it found missing) before its first walk.
bool startedWalking(const QTemporaryDir& home)
{
    IniFile ini(home.filePath(QStringLiteral("Pele.ini")));
    return ini.value(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo")) == QLatin1String("120");
}

} // namespace

// The program as a process: one copy per data folder, and a kill that ends it the way closing its
// window does, log file included.
class TestBrevaltoProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyIsRefusedAndSigtermWritesTheLog();
};

void TestBrevaltoProcess::secondCopyIsRefusedAndSigtermWritesTheLog()
{
    QTemporaryDir home;
    {
        QFile ini(home.filePath(QStringLiteral("Pele.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Base Dados]\nCaminho00=nao-existe/BASE.FDB\n");
        QFile older(home.filePath(QStringLiteral("logerros.txt")));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("linha de uma execução anterior\r\n");
    }
    QProcess first;
    startProgram(first, home);
    QVERIFY(first.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return startedWalking(home); }, 120000));

    QProcess second;
    startProgram(second, home);
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("O sistema de alertas já está em execução.")));
    QCOMPARE(first.state(), QProcess::Running);

    // The first walk opens its one database 30 ms after start-up; whatever is in hand when the
    // signal comes is finished before the log is written.
    QTest::qWait(1000);
    QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
    QVERIFY2(first.waitForFinished(120000), "still running after the signal");
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QFile log(home.filePath(QStringLiteral("logerros.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    QVERIFY2(written.endsWith(" Abertura de base de dados nao-existe/BASE.FDB: arquivo n\xe3o encontrado\r\n"),
             written.constData());
    QVERIFY(!written.contains("anterior"));

    // The lock went with the program: a new copy starts.
    QProcess third;
    startProgram(third, home);
    QVERIFY(third.waitForStarted());
    QVERIFY(!third.waitForFinished(3000));
    ::kill(pid_t(third.processId()), SIGTERM);
    QVERIFY(third.waitForFinished(120000));
}

QTEST_GUILESS_MAIN(TestBrevaltoProcess)
#include "tst_brevalto_process.moc"
