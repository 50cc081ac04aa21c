#include "ini/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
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
    void utf16SettingsAreWalkedAndKept();
    void undecodableSettingsAreRefused();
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

// A Pele.ini saved as UTF-16 by a Windows editor: the listed database is the one walked, and the
// interval the program writes keeps the file in UTF-16 with its entries.
void TestBrevaltoProcess::utf16SettingsAreWalkedAndKept()
{
    QTemporaryDir home;
    const QString listed = QStringLiteral("[Base Dados]\r\nCaminho00=nao-existe/LISTADA.FDB\r\nNome00=Matriz São Paulo\r\n");
    {
        QFile ini(home.filePath(QStringLiteral("Pele.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QStringEncoder utf16(QStringConverter::Utf16LE);
        ini.write(QByteArray("\xFF\xFE") + QByteArray(utf16.encode(listed)));
    }
    QProcess program;
    startProgram(program, home);
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return startedWalking(home); }, 120000));
    QTest::qWait(1000);
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(120000), "still running after the signal");
    QCOMPARE(program.exitCode(), 0);

    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QCOMPARE(ini.readAll(), QByteArray("\xFF\xFE")
                                + QByteArray(utf16.encode(listed + QStringLiteral("[TempoAlerta]\r\nTempo=120\r\n"))));
    QFile log(home.filePath(QStringLiteral("logerros.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    QVERIFY2(written.contains("nao-existe/LISTADA.FDB"), written.constData());
    QVERIFY2(!written.contains("VELMORA.FDB"), written.constData());
}

// A file that cannot be decoded: the program says which and ends, and the file stays as it was.
void TestBrevaltoProcess::undecodableSettingsAreRefused()
{
    QTemporaryDir home;
    const QByteArray broken("\xEF\xBB\xBF[Base Dados]\r\nCaminho00=C:\\A\xE7\xE3o.FDB\r\n");
    const QString path = home.filePath(QStringLiteral("Pele.ini"));
    {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(broken);
    }
    QProcess program;
    startProgram(program, home);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    const QString told = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(told.contains(QStringLiteral("O arquivo de configuração %1 não pôde ser lido").arg(path)), qPrintable(told));
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), broken);
    QVERIFY(!QFile::exists(IniFile::lockPath(path)));
}

QTEST_GUILESS_MAIN(TestBrevaltoProcess)
#include "tst_brevalto_process.moc"
