// Saving a file the user names over an earlier one: whole or not at all, and the reason told in
// Portuguese whatever went wrong.
#include "FullDisk.h"
#include "files/SafeSave.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// A file that is missing or can't be opened reads as empty bytes. kEarlier is not empty, so a lost
// file still fails a comparison with it.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole array was accepted. The file is closed on return, before the code under
// test looks at it.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every entry under `folder` with the bytes of the files: what a failed save must leave alone.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    // Hidden entries are listed too, so a temporary file left behind under a dotted name shows up
    // as a difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder has no bytes of its own. The marker gives it an entry, so a folder that
        // vanishes, appears or turns into an empty file changes the map.
        out.insert(path, it.fileInfo().isDir() ? QByteArray("<pasta>") : read(path));
    }
    return out;
}

const QByteArray kEarlier("BM earlier chart, whole");

} // namespace

// Each test saves through SafeSave::write() and then looks at the disk itself, not just at the
// returned flag. causes() alone touches no file and checks the translation of system texts.
class TestSafeSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesTheEarlierFile();
    void failureKeepsEverything_data();
    void failureKeepsEverything();
    void fullDiskKeepsTheEarlierFile();
    void causes_data();
    void causes();
};

void TestSafeSave::replacesTheEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafico.bmp"));
    QVERIFY(put(path, kEarlier));
    const QByteArray next(100000, 'n');
    QString cause;
    QVERIFY2(SafeSave::write(path, next, &cause), qPrintable(cause));
    QCOMPARE(read(path), next);
    // The exact listing proves that nothing used during the save stays beside the finished file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("grafico.bmp")});
}

// Failures that hold for any user, root included.
void TestSafeSave::failureKeepsEverything_data()
{
    QTest::addColumn<QString>("target");   // under the temporary folder, which holds "anterior.bmp" and "pasta/"
    QTest::addColumn<QString>("cause");
    QTest::newRow("folder under a regular file") << "anterior.bmp/grafico.bmp" << "uma parte do caminho não é uma pasta";
    // 300 letters and ".bmp" make 304 characters, above the 255 that common file systems allow for
    // one name.
    QTest::newRow("name too long") << QString(300, QLatin1Char('g')) + QStringLiteral(".bmp") << "o nome do arquivo é longo demais";
    QTest::newRow("a folder of that name") << "pasta" << "já existe uma pasta com esse nome";
    QTest::newRow("missing folder") << "sumiu/grafico.bmp" << "a pasta não existe";
}

void TestSafeSave::failureKeepsEverything()
{
    QFETCH(QString, target);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(put(dir.filePath(QStringLiteral("anterior.bmp")), kEarlier));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    QString got;
    QVERIFY(!SafeSave::write(dir.filePath(target), QByteArray(5000, 'x'), &got));
    QCOMPARE(got, cause);
    // The whole tree is compared, so a failed save may neither alter "anterior.bmp" nor leave a
    // new entry anywhere under the folder.
    QCOMPARE(snapshot(dir.path()), before);
}

void TestSafeSave::fullDiskKeepsTheEarlierFile()
{
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("grafico.bmp"));
    // The 23 bytes of kEarlier must be on the disk before fill() takes the room away.
    QVERIFY(SafeSave::write(path, kEarlier));
    disk.fill();
    QString cause;
    const bool saved = SafeSave::write(path, QByteArray(200000, 'n'), &cause);
    // The room is given back before the checks, because a failed check returns from the test at
    // once.
    disk.release();
    QVERIFY2(!saved, disk.isTmpfs() ? "tmpfs" : "file-size limit");
    // A limit on the file size stands in for the full disk where no disk can be mounted.
    QCOMPARE(cause, disk.isTmpfs() ? QStringLiteral("não há espaço livre no disco")
                                   : QStringLiteral("o arquivo ultrapassa o tamanho máximo permitido"));
    QCOMPARE(read(path), kEarlier);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("grafico.bmp")});
}

void TestSafeSave::causes_data()
{
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<QString>("cause");
    // The text comes from the running system, not from a literal, so the row holds whatever
    // language the system's messages are in.
    QTest::newRow("no room") << qt_error_string(ENOSPC) << "não há espaço livre no disco";
    QTest::newRow("quota") << qt_error_string(EDQUOT) << "a cota de disco do usuário está esgotada";
    QTest::newRow("no permission") << qt_error_string(EACCES) << "sem permissão para gravar na pasta";
    QTest::newRow("read-only disk") << qt_error_string(EROFS) << "o disco é somente para leitura";
    QTest::newRow("disk fault") << qt_error_string(EIO) << "erro de leitura ou gravação no disco";
    // A text that matches no known cause is kept in parentheses, so the detail isn't lost.
    QTest::newRow("unknown") << "Unknown error" << "falha do sistema de arquivos (Unknown error)";
}

void TestSafeSave::causes()
{
    QFETCH(QString, systemText);
    QFETCH(QString, cause);
    QCOMPARE(SafeSave::causeText(systemText), cause);
}

QTEST_MAIN(TestSafeSave)
#include "tst_safesave.moc"
