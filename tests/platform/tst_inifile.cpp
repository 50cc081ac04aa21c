#include "FullDisk.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void rewriteKeepsFileByteForByte();
    void backslashesAndCase();
    void windows1252File();
    void garbageDoesNotCrash();
    void missingFileIsCreated();
    void removeAndAppend();
    void fullDiskKeepsTheOldFile();
    void dataFolderResolution_data();
    void dataFolderResolution();

private:
    QString write(const QByteArray& bytes)
    {
        const QString p = m_dir.path() + QStringLiteral("/Pele.ini");
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir m_dir;
};

void TestIniFile::rewriteKeepsFileByteForByte()
{
    const QByteArray original = "; comment\r\n[Skin]\r\nSkin=Azul\r\n\r\n[Base Dados]\r\nCaminho00=C:\\x\\y.FDB\r\n"
                                "Nome00=Base Principal\r\nchave estranha\r\n[TempoAlerta]\r\nTempo=120\r\n";
    const QString p = write(original);
    IniFile ini(p);
    ini.setValue(QStringLiteral("skin"), QStringLiteral("SKIN"), QStringLiteral("Azul"));  // same value
    QVERIFY(ini.save());
    QCOMPARE(read(p), original);
    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Verde")));
    QByteArray expected = original;
    expected.replace("Skin=Azul", "Skin=Verde");
    QCOMPARE(read(p), expected);
    QVERIFY(read(p).contains("[Base Dados]"));
}

void TestIniFile::backslashesAndCase()
{
    const QString p = write("[Base Dados]\nCaminho00=C:\\x\\y.FDB\nNome00 = Base Principal \n");
    IniFile ini(p);
    QCOMPARE(ini.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho00")), QStringLiteral("C:\\x\\y.FDB"));
    QCOMPARE(ini.value(QStringLiteral("BASE DADOS"), QStringLiteral("CAMINHO00")), QStringLiteral("C:\\x\\y.FDB"));
    QCOMPARE(ini.value(QStringLiteral("base dados"), QStringLiteral("nome00")), QStringLiteral("Base Principal"));
    QVERIFY(!ini.contains(QStringLiteral("Base Dados"), QStringLiteral("Caminho01")));
    QCOMPARE(ini.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho01"), QStringLiteral("d")), QStringLiteral("d"));
    // A new key in an existing section keeps the file's line endings and the section's spelling.
    ini.setValue(QStringLiteral("BASE DADOS"), QStringLiteral("Caminho01"), QStringLiteral("D:\\z.fdb"));
    QVERIFY(ini.save());
    QCOMPARE(read(p), QByteArray("[Base Dados]\nCaminho00=C:\\x\\y.FDB\nNome00 = Base Principal \nCaminho01=D:\\z.fdb\n"));
    QCOMPARE(IniFile(p).keys(QStringLiteral("base dados")).size(), 3);
}

void TestIniFile::windows1252File()
{
    const QString p = write("[Skin]\r\nTravasaida=n\xE3o\r\n");
    IniFile ini(p);
    QCOMPARE(ini.value(QStringLiteral("Skin"), QStringLiteral("Travasaida")), QStringLiteral("não"));
    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Padrão")));
    QCOMPARE(IniFile(p).value(QStringLiteral("Skin"), QStringLiteral("Travasaida")), QStringLiteral("não"));
    QVERIFY(read(p).contains("Padr\xC3\xA3o"));  // written as UTF-8
}

void TestIniFile::garbageDoesNotCrash()
{
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) % 256));
    garbage.append("\n[ok]\nk=v\n=novalue\n[broken\n");
    const QString p = write(garbage);
    IniFile ini(p);
    QCOMPARE(ini.value(QStringLiteral("ok"), QStringLiteral("k")), QStringLiteral("v"));
    ini.setValue(QStringLiteral("ok"), QStringLiteral("k"), QStringLiteral("w"));
    QVERIFY(ini.save());
    QCOMPARE(IniFile(p).value(QStringLiteral("ok"), QStringLiteral("k")), QStringLiteral("w"));
}

void TestIniFile::missingFileIsCreated()
{
    const QString p = m_dir.path() + QStringLiteral("/novo/Pele.ini");
    IniFile ini(p);
    QVERIFY(ini.sections().isEmpty());
    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Travasaida"), QStringLiteral("não")));
    QCOMPARE(IniFile(p).value(QStringLiteral("skin"), QStringLiteral("travasaida")), QStringLiteral("não"));
}

void TestIniFile::removeAndAppend()
{
    const QString p = write("[Base Dados]\r\nCaminho=X\r\nCaminho00=Y\r\n");
    IniFile ini(p);
    ini.remove(QStringLiteral("Base Dados"), QStringLiteral("caminho"));
    ini.setValue(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), QStringLiteral("sim"));
    QVERIFY(ini.save());
    QCOMPARE(read(p), QByteArray("[Base Dados]\r\nCaminho00=Y\r\n[Atualizado]\r\nAcessaFTP=sim\r\n"));
}

void TestIniFile::fullDiskKeepsTheOldFile()
{
    FullDisk disk;
    const QString p = disk.filePath(QStringLiteral("Pele.ini"));
    const QByteArray original = "[Base Dados]\r\nCaminho00=/dados/contratos.fdb\r\nNome00=Principal\r\n[Atualizado]\r\nAcessaFTP=sim\r\n";
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(original), original.size());
    }
    IniFile ini(p);
    disk.fill();
    QString error;
    const bool saved = ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Verde"), &error);
    disk.release();
    QVERIFY2(!saved, disk.isTmpfs() ? "tmpfs" : "file-size limit");
    QVERIFY(!error.isEmpty());
    QCOMPARE(read(p), original);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pele.ini")});
    // With room again the same change is stored.
    QVERIFY(ini.save());
    QVERIFY(read(p).contains("Skin=Verde"));
    QVERIFY(read(p).startsWith(original));
}

void TestIniFile::dataFolderResolution_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");  // "@" stands for the data folder
    QTest::newRow("relative backslashes") << "Dados\\VELMORA.FDB" << "@/Dados/VELMORA.FDB";
    QTest::newRow("relative slashes") << "Dados/VELMORA.FDB" << "@/Dados/VELMORA.FDB";
    QTest::newRow("absolute") << "/srv/bases/a.fdb" << "/srv/bases/a.fdb";
    QTest::newRow("server") << "servidor:/srv/a.fdb" << "servidor:/srv/a.fdb";
    QTest::newRow("server with port") << "servidor/3051:C:\\bases\\a.fdb" << "servidor/3051:C:\\bases\\a.fdb";
    QTest::newRow("empty") << "" << "";
    // Paths of a Windows machine name no file here: kept as written, for the message.
    QTest::newRow("windows drive") << "C:\\Dados\\X.FDB" << "C:\\Dados\\X.FDB";
    QTest::newRow("windows drive, slashes") << "d:/bases/a.fdb" << "d:/bases/a.fdb";
    QTest::newRow("windows drive-relative") << "C:X.FDB" << "C:X.FDB";
    QTest::newRow("windows share") << "\\\\servidor\\dados\\x.fdb" << "\\\\servidor\\dados\\x.fdb";
}

void TestIniFile::dataFolderResolution()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    qputenv("VELMORA_HOME", m_dir.path().toUtf8());
    QCOMPARE(DataFolder::path(), m_dir.path());
    expected.replace(QLatin1Char('@'), m_dir.path());
    QCOMPARE(DataFolder::resolve(value), expected);
    qunsetenv("VELMORA_HOME");
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
