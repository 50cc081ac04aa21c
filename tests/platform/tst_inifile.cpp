#include "FullDisk.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A second program holding the write lock until it is let go.
struct LockHolder {
    QProcess peer;
    bool hold(const QString& ini)
    {
        peer.start(QStringLiteral(VELMORA_INIPEER), {ini, QStringLiteral("hold")});
        return peer.waitForStarted() && peer.waitForReadyRead(30000) && peer.readLine().trimmed() == "preso";
    }
    bool release()
    {
        peer.closeWriteChannel();
        return peer.waitForFinished(30000) && peer.exitCode() == 0;
    }
    ~LockHolder()
    {
        if (peer.state() != QProcess::NotRunning)
            release();
    }
};

// The text every encoding case stores, and what it says once rewritten.
const QString kEncoded = QStringLiteral("; configuração\r\n[Skin]\r\nTravasaida=não\r\n[Base Dados]\r\n"
                                        "Caminho00=C:\\Dados\\Ação.FDB\r\nNome00=Base Principal\r\n");

// The bytes of a literal that holds NULs, without its terminator: the length is the literal's own,
// never a count kept beside it.
template <std::size_t N>
QByteArray bytesOf(const char (&literal)[N])
{
    return QByteArray(literal, qsizetype(N - 1));
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void rewriteKeepsFileByteForByte();
    void backslashesAndCase();
    void windows1252File();
    void encodings_data();
    void encodings();
    void undecodableIsRefusedAndKept_data();
    void undecodableIsRefusedAndKept();
    void characterTheEncodingCannotHold();
    void garbageDoesNotCrash();
    void interleavedCopiesKeepEachOthersChanges();
    void writesFromOtherProcessesSurvive();
    void lockHeldElsewhereRefusesTheWrite();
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
    // Written back in the file's own encoding, the other lines byte for byte.
    QCOMPARE(read(p), QByteArray("[Skin]\r\nTravasaida=n\xE3o\r\nSkin=Padr\xE3o\r\n"));
    QCOMPARE(ini.encoding(), IniFile::Encoding::Windows1252);
}

void TestIniFile::encodings_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << "UTF-16LE" << int(IniFile::Encoding::Utf16LE);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << "UTF-16BE" << int(IniFile::Encoding::Utf16BE);
    QTest::newRow("UTF-8 com BOM") << QByteArray("\xEF\xBB\xBF") << "UTF-8" << int(IniFile::Encoding::Utf8Bom);
    QTest::newRow("UTF-8") << QByteArray() << "UTF-8" << int(IniFile::Encoding::Utf8);
    QTest::newRow("Windows-1252") << QByteArray() << "windows-1252" << int(IniFile::Encoding::Windows1252);
}

// Each encoding the file may come in reads right and is written back in it, mark and all.
void TestIniFile::encodings()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, codec);
    QFETCH(int, encoding);
    auto encoded = [&](const QString& text) {
        QStringEncoder e(codec.toLatin1().constData());
        return mark + QByteArray(e.encode(text));
    };
    const QString p = write(encoded(kEncoded));
    IniFile ini(p);
    QVERIFY(ini.unreadable().isEmpty());
    QCOMPARE(int(ini.encoding()), encoding);
    QCOMPARE(ini.value(QStringLiteral("Skin"), QStringLiteral("Travasaida")), QStringLiteral("não"));
    QCOMPARE(ini.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho00")), QStringLiteral("C:\\Dados\\Ação.FDB"));
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Skin"), QStringLiteral("Base Dados")}));

    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Padrão")));
    QVERIFY(ini.write(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), QStringLiteral("não")));
    QString expected = kEncoded;
    expected.replace(QStringLiteral("Travasaida=não\r\n"), QStringLiteral("Travasaida=não\r\nSkin=Padrão\r\n"));
    expected += QStringLiteral("[Atualizado]\r\nAcessaFTP=não\r\n");
    QCOMPARE(read(p), encoded(expected));
    QCOMPARE(IniFile(p).value(QStringLiteral("skin"), QStringLiteral("skin")), QStringLiteral("Padrão"));
}

void TestIniFile::undecodableIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8 com BOM, bytes que não são UTF-8")
        << QByteArray("\xEF\xBB\xBF[Base Dados]\r\nCaminho00=C:\\A\xE7\xE3o.FDB\r\n");
    QTest::newRow("UTF-16 LE, caractere cortado") << bytesOf("\xFF\xFE[\0B\0]\0\r\0\n\0C");
    QTest::newRow("UTF-16 LE, surrogate sem par") << bytesOf("\xFF\xFE[\0x\0]\0\x00\xD8=\0");
    QTest::newRow("UTF-16 BE, surrogate sem par") << bytesOf("\xFE\xFF\0[\0x\0]\xDC\x00");
}

// A file that cannot be decoded gives no setting, is told by its name, and no write touches it
// (the programs would otherwise put their few keys in place of the whole list).
void TestIniFile::undecodableIsRefusedAndKept()
{
    QFETCH(QByteArray, bytes);
    const QString p = write(bytes);
    IniFile ini(p);
    QVERIFY(!ini.reload());
    QVERIFY(!ini.unreadable().isEmpty());
    QVERIFY(ini.sections().isEmpty());
    QVERIFY2(ini.refusalText().startsWith(QStringLiteral("O arquivo de configuração %1 não pôde ser lido: ").arg(p)),
             qPrintable(ini.refusalText()));
    QString error;
    QVERIFY(!ini.write(QStringLiteral("Base Dados"), QStringLiteral("Caminho00"), QStringLiteral("Dados\\VELMORA.FDB"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("o arquivo não pôde ser lido: ")), qPrintable(error));
    QCOMPARE(read(p), bytes);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pele.ini")});
    // Once the file is mended, the same change goes over what it holds then.
    const QString p2 = write("[Base Dados]\r\nNome00=Principal\r\n");
    QCOMPARE(p2, p);
    QVERIFY(ini.save(&error));
    QCOMPARE(read(p), QByteArray("[Base Dados]\r\nNome00=Principal\r\nCaminho00=Dados\\VELMORA.FDB\r\n"));
    QVERIFY(ini.unreadable().isEmpty());
}

void TestIniFile::characterTheEncodingCannotHold()
{
    const QByteArray original("[Skin]\r\nTravasaida=n\xE3o\r\n");
    const QString p = write(original);
    IniFile ini(p);
    QString error;
    QVERIFY(!ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Verde ✓"), &error));
    QCOMPARE(error, QStringLiteral("um valor tem caracteres que a codificação do arquivo (Windows-1252) não representa"));
    QCOMPARE(read(p), original);
    // "€" is one of Windows-1252's own.
    ini.remove(QStringLiteral("Skin"), QStringLiteral("Skin"));
    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Moeda"), QStringLiteral("€")));
    QCOMPARE(read(p), QByteArray("[Skin]\r\nTravasaida=n\xE3o\r\nMoeda=\x80\r\n"));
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

// Two programs holding copies read at the same moment: each save keeps what the other saved,
// and changes only its own keys. The last write of one key wins.
void TestIniFile::interleavedCopiesKeepEachOthersChanges()
{
    const QByteArray original("; mantido\r\n[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\nNome00=Base Principal\r\n"
                              "Caminho=antigo\r\n[TempoAlerta]\r\nTempo=120\r\n");
    const QString p = write(original);
    IniFile alerts(p);  // the alerts program, read at its start
    IniFile main(p);    // the main program on another workstation
    QVERIFY(main.write(QStringLiteral("Base Dados"), QStringLiteral("Caminho01"), QStringLiteral("servidor:/bases/filial.fdb")));
    QVERIFY(main.write(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), QStringLiteral("sim")));
    main.remove(QStringLiteral("Base Dados"), QStringLiteral("Caminho"));
    QVERIFY(main.save());
    // The alerts program still holds its start-up copy when the interval box is left.
    QVERIFY(!alerts.contains(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP")));
    QVERIFY(alerts.write(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo"), QStringLiteral("45")));
    QCOMPARE(read(p), QByteArray("; mantido\r\n[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\nNome00=Base Principal\r\n"
                                 "Caminho01=servidor:/bases/filial.fdb\r\n[TempoAlerta]\r\nTempo=45\r\n"
                                 "[Atualizado]\r\nAcessaFTP=sim\r\n"));
    // The save brought the other program's keys into this copy too.
    QCOMPARE(alerts.value(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP")), QStringLiteral("sim"));
    QVERIFY(!alerts.contains(QStringLiteral("Base Dados"), QStringLiteral("Caminho")));

    // One key written by both: the later write holds, even when its copy already had that value.
    QVERIFY(main.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Azul")));
    QVERIFY(alerts.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Verde")));
    QVERIFY(main.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Azul")));
    QCOMPARE(IniFile(p).value(QStringLiteral("Skin"), QStringLiteral("Skin")), QStringLiteral("Azul"));
    QCOMPARE(IniFile(p).value(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo")), QStringLiteral("45"));
    // A copy that saves with nothing of its own changed leaves the file as it is.
    const QByteArray now = read(p);
    QVERIFY(IniFile(p).save());
    QCOMPARE(read(p), now);
}

// Several programs writing at once, each through its own copy: every key of every one is kept.
void TestIniFile::writesFromOtherProcessesSurvive()
{
    const QString p = write("[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\n");
    const QStringList sections{QStringLiteral("Velmora1"), QStringLiteral("Velmora2"), QStringLiteral("Brevalto")};
    constexpr int kKeys = 25;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const QString& section : sections) {
        auto peer = std::make_unique<QProcess>();
        peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer->start(QStringLiteral(VELMORA_INIPEER), {p, QStringLiteral("write"), section, QString::number(kKeys)});
        QVERIFY(peer->waitForStarted());
        peers.push_back(std::move(peer));
    }
    // This process writes beside them.
    IniFile own(p);
    own.setLockWait(120000);
    for (int i = 0; i < kKeys; ++i)
        QVERIFY(own.write(QStringLiteral("Teste"), QStringLiteral("K%1").arg(i), QString::number(i)));
    for (auto& peer : peers) {
        QVERIFY(peer->waitForFinished(120000));
        QCOMPARE(peer->exitCode(), 0);
    }
    const IniFile result(p);
    QCOMPARE(result.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho00")), QStringLiteral("Dados\\VELMORA.FDB"));
    for (int i = 0; i < kKeys; ++i) {
        QCOMPARE(result.value(QStringLiteral("Teste"), QStringLiteral("K%1").arg(i)), QString::number(i));
        for (const QString& section : sections)
            QCOMPARE(result.value(section, QStringLiteral("K%1").arg(i)), QStringLiteral("%1-%2").arg(section).arg(i));
    }
    QCOMPARE(result.keys(QStringLiteral("Velmora2")).size(), kKeys);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pele.ini")});
}

// Another program in the middle of its write: this one waits a bounded time, then gives up with
// the reason, the file whole; the change is kept for the next save.
void TestIniFile::lockHeldElsewhereRefusesTheWrite()
{
    const QByteArray original("[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\n");
    const QString p = write(original);
    IniFile ini(p);
    ini.setLockWait(300);
    {
        LockHolder other;
        QVERIFY(other.hold(p));
        QString error;
        QVERIFY(!ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Verde"), &error));
        QCOMPARE(error, QStringLiteral("o arquivo está sendo gravado por outro programa (%1); tente novamente")
                            .arg(IniFile::lockPath(p)));
        QCOMPARE(read(p), original);
        QVERIFY(ini.hasUnsavedChanges());
        QCOMPARE(ini.value(QStringLiteral("Skin"), QStringLiteral("Skin")), QStringLiteral("Verde"));
        QVERIFY(other.release());
    }
    QVERIFY(ini.save());
    QCOMPARE(read(p), original + "[Skin]\r\nSkin=Verde\r\n");
    QVERIFY(!ini.hasUnsavedChanges());
    // A lock left by a program that died does not stop the writes.
    {
        QFile dead(IniFile::lockPath(p));
        QVERIFY(dead.open(QIODevice::WriteOnly));
        dead.write("999999\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    QVERIFY(ini.write(QStringLiteral("Skin"), QStringLiteral("Skin"), QStringLiteral("Azul")));
    QVERIFY(read(p).contains("Skin=Azul"));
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
