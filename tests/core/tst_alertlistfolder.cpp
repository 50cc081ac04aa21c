/*
 * Tries the lock that keeps two programs out of the reminder folder at the same time, and the call
 * that creates or empties that folder. Each test builds an Installation first, since the paths of
 * folder and lock file follow from it. Two tests hold one lock and time a second: it gives up in
 * one, and gets the lock from a releasing thread in the other.
 */
#include "Installation.h"
#include "alerts/AlertListFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <thread>

class TestAlertListFolder : public QObject {
    Q_OBJECT
private slots:
    void secondHolderWaitsThenGivesUp();
    void secondHolderGetsTheLockWhenTheFirstLetsGo();
    void preparingEmptiesAndCreatesTheFolder();
};

void TestAlertListFolder::secondHolderWaitsThenGivesUp()
{
    Installation home({});
    AlertListFolderLock first(0);
    QVERIFY(first.isLocked());
    QVERIFY(first.errorText().isEmpty());

    QElapsedTimer clock;
    clock.start();
    AlertListFolderLock second(400);
    const qint64 waited = clock.elapsed();
    QVERIFY(!second.isLocked());
    QCOMPARE(second.errorText(),
             QStringLiteral("A pasta de lembretes está em uso por outro programa. Tente novamente em instantes."));
    // The lower bound sits a little under the 400 ms asked for, to allow for timer granularity;
    // the upper one catches a wait that ignores its limit.
    QVERIFY2(waited >= 350, qPrintable(QString::number(waited)));
    QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
    // The lock sits beside the folder, so emptying the folder leaves it alone.
    QVERIFY(QFile::exists(AlertListFolder::lockFilePath()));
    QCOMPARE(QFileInfo(AlertListFolder::lockFilePath()).absolutePath(), QFileInfo(AlertListFolder::path()).absolutePath());
}

void TestAlertListFolder::secondHolderGetsTheLockWhenTheFirstLetsGo()
{
    Installation home({});
    auto first = std::make_unique<AlertListFolderLock>(0);
    QVERIFY(first->isLocked());
    std::thread release([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    QElapsedTimer clock;
    clock.start();
    AlertListFolderLock second(10000);
    // Joined before any check, since a failing QVERIFY returns at once and destroying a thread
    // that is still joinable ends the program.
    release.join();
    QVERIFY(second.isLocked());
    QVERIFY(clock.elapsed() < 10000);
}

void TestAlertListFolder::preparingEmptiesAndCreatesTheFolder()
{
    Installation home({});
    const QString folder = AlertListFolder::path();
    QCOMPARE(folder, QDir(home.dir.path()).absolutePath() + QStringLiteral("/lembretes"));
    QVERIFY(!QDir(folder).exists());

    // Filled beforehand to show that a successful call clears the text.
    QString error = QStringLiteral("stale");
    QVERIFY(AlertListFolder::PreparaPastaLembretes(&error));
    QVERIFY(error.isEmpty());
    QVERIFY(QDir(folder).exists());

    for (const char* name : {"Contratos_Vencidos.txt", "Contratos_Vencidos.pdf", ".oculto"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Neither a read-only file nor the hidden one above may survive the emptying.
    QFile::setPermissions(folder + QStringLiteral("/Contratos_Vencidos.pdf"), QFileDevice::ReadOwner);
    AlertListFolderLock lock;
    QVERIFY(lock.isLocked());
    QVERIFY(AlertListFolder::PreparaPastaLembretes(&error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QDir(folder).exists());
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(QFile::exists(AlertListFolder::lockFilePath()));
}

QTEST_GUILESS_MAIN(TestAlertListFolder)
#include "tst_alertlistfolder.moc"
