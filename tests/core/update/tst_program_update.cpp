/*
 * Runs ProgramUpdate against a local FTP server process and judges each run by its outcome, its
 * message, the server's log and what is left in the program folder. The server, the two key pairs
 * and the temporary root last for the whole run, while the program folder, the release folder and
 * the log are reset before each test row. A test publishes a signed zip, alters the release, the
 * settings or the folder to suit its case, takes a snapshot, calls run() and compares. The
 * snapshot has to follow the last deliberate change to the program folder, or that change would be
 * taken for the updater's work.
 */
#include "update/ProgramUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("publicador");
const QString kPassword = QStringLiteral("s3nh@-ftp");
const QString kCurrent = QStringLiteral("3.0.0.6");
const QByteArray kOldProgram = "old program";
const QByteArray kNewProgram = "new program";
// The field-adding program of the tests: leaves a mark beside itself.
const QByteArray kFieldProgram = "#!/bin/sh\necho ok > \"$(dirname \"$0\")/ferunda.ok\"\n";

// One member of a test archive. The name is written exactly as given, which lets a test put in
// paths such as "../evil"; a trailing slash, as in "Skins/", makes a folder entry.
struct Entry {
    QString name;
    QByteArray data;
    // Carries the file type as well as the permissions: 0100644 is a regular file, 040755 a
    // folder, and 0120777 a symbolic link whose data is the link's target.
    quint32 unixMode = 0100644;  // 0: an archive made without Unix attributes
    // Keeps the bytes uncompressed, so that a test can find known text inside the finished archive
    // or count on the archive's size.
    bool stored = false;
};

bool writeZip(const QString& path, const QList<Entry>& entries)
{
    QFile::remove(path);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    // The buffers stay with `entries` until zip_close() has written them.
    for (const Entry& e : entries) {
        // The last argument, 0, tells libzip not to free the buffer, which belongs to the entry's
        // QByteArray.
        zip_source_t* src = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        // On success the archive takes over the source. On failure it still belongs to this
        // function, so the error path frees it before discarding the archive.
        const zip_int64_t index = src ? zip_file_add(zip, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        // The Unix mode sits in the upper 16 bits of the external attributes: 0100755 is 0x81ED
        // and is stored as 0x81ED0000. Mode 0 stores no attributes and marks the entry as DOS, so
        // a reader finds no Unix permissions in it.
        const zip_uint8_t opsys = e.unixMode ? ZIP_OPSYS_UNIX : ZIP_OPSYS_DOS;
        if (zip_set_file_compression(zip, zip_uint64_t(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, opsys, e.unixMode << 16) != 0) {
            zip_discard(zip);
            return false;
        }
    }
    // The archive is written to disk here. When zip_close() fails the handle stays open, so it
    // still has to be discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

// Returns a marker instead of an empty array when the file can't be opened, so a comparison can
// tell a missing file from an empty one. log() tests for the same marker.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, so callers can name a path in a folder that doesn't exist yet.
bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Every file and folder under `dir` (hidden ones too) with a hash of its contents.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    // Links to folders are listed but not entered, because the iterator isn't told to follow them.
    // Whatever lies behind such a link needs a check of its own.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        // A run may leave this file behind, so it can't count as a change. Tests that need it
        // absent check for it separately.
        if (rel == QLatin1String("VersaoFTP.ini"))
            continue;  // the downloaded copy of the server's version file
        const QFileInfo fi(path);
        // The permissions are joined to the hash, so a file restored with the right bytes but
        // without its executable bit still counts as changed.
        out.insert(rel, fi.isDir() ? QByteArray("<dir>")
                                   : QCryptographicHash::hash(read(path), QCryptographicHash::Sha256).toHex()
                                         + QByteArray::number(int(fi.permissions()), 16));
    }
    return out;
}

// A port that was free a moment ago and has nobody behind it.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which asks the kernel to pick a free one, and getsockname() reads
    // that choice back into the same structure. If either call fails the result stays 0, so the
    // caller must check for it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, and init() runs again before each row of that table.
class TestProgramUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noConnectionWhenNotAllowed_data();
    void noConnectionWhenNotAllowed();
    void serverVersionNotAbove_data();
    void serverVersionNotAbove();
    void serverProblemsLetStartUpGoOn_data();
    void serverProblemsLetStartUpGoOn();
    void newerVersionInstallsAndStartsFieldProgram();
    void refusedReleaseLeavesFolderUnchanged_data();
    void refusedReleaseLeavesFolderUnchanged();
    void unpackingFailureRestoresProgram_data();
    void unpackingFailureRestoresProgram();

private:
    // Publishes `entries` as the release: archive, signed manifest and VersaoFTP.ini.
    void publish(const QList<Entry>& entries, const QString& version, const QString& key = {});
    // Rewrites only the announced version. The signed manifest keeps its own, so the two can be
    // made to disagree.
    void setNumero(const QString& numero);
    ProgramUpdate::Settings settings() const;
    QStringList log() const;
    QStringList retrieved() const;
    QString serverFolder() const { return m_root.path() + QStringLiteral("/server/quorvane"); }
    QString programFolder() const { return m_root.path() + QStringLiteral("/program"); }
    QString keyFolder() const { return m_root.path() + QStringLiteral("/keys"); }

    // Declared before m_server and therefore destroyed after it: the server process is gone by the
    // time the folder it serves is deleted.
    QTemporaryDir m_root;
    QProcess m_server;
    // Holds 0 until initTestCase() has read the port from the server's first line of output, so
    // settings() is of use only after that.
    int m_port = 0;
    QString m_log;
};

void TestProgramUpdate::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(serverFolder()));
    QVERIFY(QDir().mkpath(keyFolder()));
    // The publisher's key and another one, both thrown away with the test.
    for (const char* name : {"publisher", "other"}) {
        const QString base = keyFolder() + QLatin1Char('/') + QLatin1String(name);
        // Runs the signing script in its key-making mode and waits for it. A result other than 0,
        // which includes failing to start, stops the whole test run here.
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral(VELMORA_SIGN_RELEASE), QStringLiteral("--new-key"),
                                                          base + QStringLiteral(".pem"), base + QStringLiteral(".pub")}),
                 0);
    }
    m_log = m_root.path() + QStringLiteral("/ftp.log");
    // Only the error output is passed through to the test's own. Standard output stays readable,
    // because the port number arrives there.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral(VELMORA_PYTHON), {QStringLiteral(VELMORA_FTP_SERVER), m_root.path() + QStringLiteral("/server"),
                                                    kUser, kPassword, m_log});
    QVERIFY(m_server.waitForStarted());
    QVERIFY(m_server.waitForReadyRead(30000));
    // Text that isn't a number turns into 0, which the next check rejects.
    m_port = m_server.readLine().trimmed().toInt();
    QVERIFY(m_port > 0);
}

void TestProgramUpdate::cleanupTestCase()
{
    // Closes the server's standard input and gives it ten seconds to end by itself before it is
    // killed.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
}

void TestProgramUpdate::init()
{
    // Both folders are emptied first so that nothing carries over from the previous row. A
    // signature left on the server could hide a missing one, and QFile::copy() below refuses to
    // overwrite an existing key.
    QDir(programFolder()).removeRecursively();
    QDir(serverFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(serverFolder()));
    QVERIFY(write(programFolder() + QStringLiteral("/velmora"), kOldProgram));
    // Qt's permission digits stand for owner, user, group and others, so this is the usual
    // rwxr-xr-x. The install test later expects the backup made from this file to be executable
    // too.
    QFile::setPermissions(programFolder() + QStringLiteral("/velmora"), QFile::Permissions(0x7755));
    // The backup and the field program get texts of their own, so a test can tell a file that was
    // left alone from one that was replaced or newly made.
    QVERIFY(write(programFolder() + QStringLiteral("/velmora_Backup"), "older backup"));
    QVERIFY(write(programFolder() + QStringLiteral("/ferunda"), "older field program"));
    QVERIFY(write(programFolder() + QStringLiteral("/Pele.ini"), "[Atualizado]\r\nAcessaFTP=sim\r\n"));
    QVERIFY(QFile::copy(keyFolder() + QStringLiteral("/publisher.pub"), programFolder() + QStringLiteral("/velmora-update.pub")));
    // The server keeps the log open: empty it rather than remove it.
    QFile log(m_log);
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
}

void TestProgramUpdate::cleanup()
{
}

// Builds the archive first and signs it afterwards, since the signature has to match the final
// bytes. An empty key name selects the publisher's key. A check that fails in here records the
// failure but returns only from this helper, not from the test that called it.
void TestProgramUpdate::publish(const QList<Entry>& entries, const QString& version, const QString& key)
{
    const QString archive = serverFolder() + QStringLiteral("/Quorvane.zip");
    QVERIFY(writeZip(archive, entries));
    const QString pem = keyFolder() + QLatin1Char('/') + (key.isEmpty() ? QStringLiteral("publisher") : key) + QStringLiteral(".pem");
    // The script also writes VersaoFTP.ini with the given version, so a test that wants another
    // number there must call setNumero() after this.
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral(VELMORA_SIGN_RELEASE), pem, version, archive}), 0);
}

// Must come after publish(), which writes the same file.
void TestProgramUpdate::setNumero(const QString& numero)
{
    QVERIFY(write(serverFolder() + QStringLiteral("/VersaoFTP.ini"), "[VersaoFTP]\r\nNumero=" + numero.toUtf8() + "\r\n"));
}

// Describes a set-up in which an update is allowed and can succeed; each test then spoils the one
// value it is about. The remote folder keeps its default, except in the case that points it at a
// folder that doesn't exist.
ProgramUpdate::Settings TestProgramUpdate::settings() const
{
    ProgramUpdate::Settings s;
    s.acessaFTP = QStringLiteral("sim");
    s.server.host = QStringLiteral("127.0.0.1");
    s.server.port = m_port;
    s.server.user = kUser;
    s.server.password = kPassword;
    s.currentVersion = kCurrent;
    s.targets.folder = programFolder();
    s.targets.programName = QStringLiteral("velmora");
    s.targets.backupName = QStringLiteral("velmora_Backup");
    s.targets.fieldProgramName = QStringLiteral("ferunda");
    s.publicKeyPath = programFolder() + QStringLiteral("/velmora-update.pub");
    return s;
}

// Reads the file anew on each call, so the result is current only at that moment. A missing log
// and an empty one both give an empty list.
QStringList TestProgramUpdate::log() const
{
    const QString text = QString::fromUtf8(read(m_log));
    return text == QLatin1String("<missing>") ? QStringList() : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestProgramUpdate::retrieved() const
{
    QStringList out;
    // Keeps the order and any repeats, so comparing the list also catches a file fetched twice or
    // too early. "RETR " is five characters long, and fileName() drops the folder, so "RETR
    // quorvane/VersaoFTP.ini" becomes "VersaoFTP.ini".
    for (const QString& line : log())
        if (line.startsWith(QLatin1String("RETR ")))
            out << QFileInfo(line.mid(5)).fileName();
    return out;
}

void TestProgramUpdate::noConnectionWhenNotAllowed_data()
{
    QTest::addColumn<QString>("acessaFTP");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("message");
    // Each row closes a different gate: the setting, the host or the network. A refusal by
    // setting, or an empty one, gives no message, while the other two give a reason.
    QTest::newRow("não") << "não" << "127.0.0.1" << true << "";
    QTest::newRow("empty answer") << "" << "127.0.0.1" << true << "";
    QTest::newRow("no server set") << "sim" << "" << true << "Atualização automática: o servidor de atualização não está configurado.";
    QTest::newRow("offline") << "sim" << "127.0.0.1" << false << "Atualização automática: sem conexão com a rede.";
}

void TestProgramUpdate::noConnectionWhenNotAllowed()
{
    QFETCH(QString, acessaFTP);
    QFETCH(QString, host);
    QFETCH(bool, online);
    // A newer release is waiting on the server, so a run that got past the gate would have
    // something to install and the test would notice.
    publish({{QStringLiteral("velmora"), kNewProgram}}, QStringLiteral("3.0.0.7"));
    const auto before = snapshot(programFolder());
    ProgramUpdate::Settings s = settings();
    s.acessaFTP = acessaFTP;
    s.server.host = host;
    ProgramUpdate update(s);
    // Replaces the network check with the row's fixed answer, which keeps the result independent
    // of the machine's own connection.
    update.online = [online](const QString&) { return online; };
    const auto r = update.run();
    QCOMPARE(r.outcome, ProgramUpdate::Outcome::Skipped);
    // QTEST compares with the named column of the current row, so the expected text needs no
    // QFETCH.
    QTEST(r.message, "message");
    QVERIFY(!r.tellUser);
    // The server logs connections as well as commands, so an empty log shows that nobody
    // connected, not merely that nothing was downloaded.
    QVERIFY2(log().isEmpty(), qPrintable(log().join(QLatin1Char('|'))));
    QCOMPARE(snapshot(programFolder()), before);
    QVERIFY(!QFile::exists(programFolder() + QStringLiteral("/VersaoFTP.ini")));
}

void TestProgramUpdate::serverVersionNotAbove_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("valid");
    QTest::newRow("same") << kCurrent << true;
    QTest::newRow("older") << "3.0.0.5" << true;
    // A missing part counts as zero, so 3.0.0.6.0 equals 3.0.0.6.
    QTest::newRow("same, fewer parts") << "3.0.0.6.0" << true;
    // Part by part, 06 is 6 and nothing is newer. With the dots dropped it would be 30006 against
    // 3006, and the same number would wrongly pass for an update.
    QTest::newRow("older by parts, bigger without dots") << "3.0.0.06" << true;
    QTest::newRow("not a number") << "3.0.0.7b" << false;
    QTest::newRow("empty") << "" << false;
}

void TestProgramUpdate::serverVersionNotAbove()
{
    QFETCH(QString, numero);
    QFETCH(bool, valid);
    publish({{QStringLiteral("velmora"), kNewProgram}}, QStringLiteral("3.0.0.7"));
    setNumero(numero);
    const auto before = snapshot(programFolder());
    bool updating = false;
    ProgramUpdate update(settings());
    update.onUpdating = [&](const QString&) { updating = true; };
    const auto r = update.run();
    QCOMPARE(r.outcome, valid ? ProgramUpdate::Outcome::UpToDate : ProgramUpdate::Outcome::Failed);
    QVERIFY(!r.tellUser);
    if (!valid)
        QVERIFY2(r.message.startsWith(QStringLiteral("A versão informada pelo servidor de atualização não é válida")), qPrintable(r.message));
    QVERIFY(!updating);
    // The text is reported as the server sent it, even when it was rejected as invalid.
    QCOMPARE(update.serverVersion(), numero);
    // Only the version file came down, and nothing asked about the archive.
    QCOMPARE(retrieved(), QStringList{QStringLiteral("VersaoFTP.ini")});
    for (const QString& line : log())
        QVERIFY2(!line.contains(QLatin1String("Quorvane")), qPrintable(line));
    // The copy of the version file stays in the program folder byte for byte, in the rejected
    // cases too.
    QCOMPARE(read(programFolder() + QStringLiteral("/VersaoFTP.ini")), read(serverFolder() + QStringLiteral("/VersaoFTP.ini")));
    QCOMPARE(snapshot(programFolder()), before);
}

void TestProgramUpdate::serverProblemsLetStartUpGoOn_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<ProgramUpdate::Outcome>("outcome");
    QTest::addColumn<QString>("message");
    // The first three problems arise before the version file can be reached and count as Skipped.
    // In the last row the server and the folder answer but the file is missing, which counts as
    // Failed.
    QTest::newRow("nobody listening") << "port" << ProgramUpdate::Outcome::Skipped
                                      << "Erro ao acessar o servidor de atualização: não foi possível conectar ao servidor 127.0.0.1";
    QTest::newRow("wrong password") << "password" << ProgramUpdate::Outcome::Skipped
                                    << "Erro ao acessar o servidor de atualização: usuário ou senha recusados pelo servidor";
    QTest::newRow("no update folder") << "folder" << ProgramUpdate::Outcome::Skipped
                                      << "Erro ao acessar o servidor de atualização: ";
    QTest::newRow("no VersaoFTP.ini") << "version file" << ProgramUpdate::Outcome::Failed
                                      << "Erro ao obter a versão do servidor de atualização: arquivo quorvane/VersaoFTP.ini não encontrado no servidor";
}

void TestProgramUpdate::serverProblemsLetStartUpGoOn()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    publish({{QStringLiteral("velmora"), kNewProgram}}, QStringLiteral("3.0.0.7"));
    ProgramUpdate::Settings s = settings();
    if (problem == QLatin1String("port")) {
        s.server.port = closedPort();
        QVERIFY(s.server.port > 0);
    } else if (problem == QLatin1String("password")) {
        // The wrong password ends with the real one, so the later check that the message doesn't
        // contain the real password also catches a message that shows the wrong one.
        s.server.password = QStringLiteral("errada-") + kPassword;
    } else if (problem == QLatin1String("folder")) {
        s.remoteFolder = QStringLiteral("nao-existe");
    } else {
        QVERIFY(QFile::remove(serverFolder() + QStringLiteral("/VersaoFTP.ini")));
    }
    const auto before = snapshot(programFolder());
    ProgramUpdate update(s);
    const auto r = update.run();
    QTEST(r.outcome, "outcome");
    // Only the beginning is compared, because the missing-folder row gives just the fixed part of
    // its message.
    QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
    QVERIFY(!r.tellUser);
    QVERIFY(!r.message.contains(kPassword));
    QCOMPARE(snapshot(programFolder()), before);
    // A failed download must not leave even an empty version file, and snapshot() would not show
    // one.
    QVERIFY(!QFile::exists(programFolder() + QStringLiteral("/VersaoFTP.ini")));
}

void TestProgramUpdate::newerVersionInstallsAndStartsFieldProgram()
{
    // Makes 300 KiB of repeatable letters: each step moves 15 places through the alphabet, giving
    // a, p, e, t and so on. The unsigned suffixes matter, since the product reaches about 2.43
    // billion, which fits 32 unsigned bits but not a signed int.
    QByteArray big;
    for (unsigned i = 0; i < 300u * 1024u; ++i)
        big.append(char('a' + (i * 7919u) % 26u));
    // The entries cover several shapes at once. The field program has no Unix mode, so its
    // executable bit can't come from the archive; "Skins/" has a folder entry while "dados" has
    // none and must be created for its file; and the large file is stored uncompressed, so the
    // download is at least 300 KiB.
    publish({{QStringLiteral("velmora"), kNewProgram, 0100755},
             {QStringLiteral("ferunda"), kFieldProgram, 0},
             {QStringLiteral("Skins/"), {}, 040755},
             {QStringLiteral("Skins/Novo.qss"), "QWidget { }"},
             {QStringLiteral("dados/grande.bin"), big, 0100644, true}},
            QStringLiteral("3.0.0.7"));
    QStringList messages;
    QList<TransferProgress> steps;
    ProgramUpdate update(settings());
    update.onUpdating = [&](const QString& text) { messages << text; };
    update.onTransfer = [&](const TransferProgress& p) { steps << p; };
    const auto r = update.run();
    QCOMPARE(r.outcome, ProgramUpdate::Outcome::Installed);
    QCOMPARE(r.message, QString());
    QCOMPARE(messages, QStringList{QStringLiteral("Aguarde, existe uma versão mais recente, o sistema será atualizado!")});

    const QString dir = programFolder() + QLatin1Char('/');
    QCOMPARE(read(dir + QStringLiteral("velmora")), kNewProgram);
    QVERIFY(QFileInfo(dir + QStringLiteral("velmora")).isExecutable());
    // The backup now holds the program that was just replaced, and the older backup is gone.
    QCOMPARE(read(dir + QStringLiteral("velmora_Backup")), kOldProgram);
    QVERIFY(QFileInfo(dir + QStringLiteral("velmora_Backup")).isExecutable());
    QCOMPARE(read(dir + QStringLiteral("ferunda")), kFieldProgram);
    QCOMPARE(read(dir + QStringLiteral("Skins/Novo.qss")), QByteArray("QWidget { }"));
    QCOMPARE(read(dir + QStringLiteral("dados/grande.bin")), big);
    QVERIFY(!QFile::exists(dir + QStringLiteral("Quorvane.zip")));
    QVERIFY(!QFile::exists(dir + QStringLiteral(".velmora-atualizacao")));
    // The field-adding program was started (without a shell) and ran.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + QStringLiteral("ferunda.ok")), 20000);

    const qint64 size = QFileInfo(serverFolder() + QStringLiteral("/Quorvane.zip")).size();
    QCOMPARE(update.TamanhoAtualizacao(), size);
    QVERIFY(steps.size() >= 2);
    // The first report comes before any data has arrived. Sizes are divided by 1024 and rounded
    // down, so 307200 bytes would show as 300 KB, and arg() fills both %1 places in the last line
    // below with the same number.
    QCOMPARE(steps.first().transferredLine, QStringLiteral("Transmitidos: 0 KB de %1 KB").arg(size / 1024));
    QCOMPARE(steps.last().percentLine, QStringLiteral("Porcentagem: 100%"));
    QCOMPARE(steps.last().transferredLine, QStringLiteral("Transmitidos: %1 KB de %1 KB").arg(size / 1024));
    QCOMPARE(steps.last().barMaximum, int(size / 1024));
    QCOMPARE(steps.last().barValue, int(size / 1024));
    // One session: the size query did not cost a second login.
    QCOMPARE(retrieved(), (QStringList{QStringLiteral("VersaoFTP.ini"), QStringLiteral("Quorvane.manifest"),
                                       QStringLiteral("Quorvane.manifest.sig"), QStringLiteral("Quorvane.zip")}));
    QCOMPARE(log().count(QStringLiteral("CONNECT")), 1);
    // Binary mode is required, since FTP's text mode may convert line endings and would corrupt
    // the zip.
    QVERIFY(log().contains(QStringLiteral("TYPE I")));
    QVERIFY(!log().join(QLatin1Char('\n')).contains(kPassword));
}

void TestProgramUpdate::refusedReleaseLeavesFolderUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("signed with another key") << "other key" << "A atualização foi recusada: a assinatura da atualização não confere.";
    QTest::newRow("archive swapped after signing") << "swapped" << "A atualização foi recusada: o arquivo baixado não corresponde ao resumo assinado.";
    QTest::newRow("manifest edited after signing") << "edited" << "A atualização foi recusada: a assinatura da atualização não confere.";
    QTest::newRow("older signed release") << "older" << "A atualização foi recusada: a versão assinada (3.0.0.5) não é mais recente que a instalada (3.0.0.6).";
    QTest::newRow("same signed release") << "same" << "A atualização foi recusada: a versão assinada (3.0.0.6) não é mais recente que a instalada (3.0.0.6).";
    QTest::newRow("no signature on the server") << "unsigned" << "Erro ao baixar a atualização: arquivo quorvane/Quorvane.manifest.sig não encontrado no servidor";
    QTest::newRow("no public key installed") << "no key" << "A atualização foi recusada: a chave pública de verificação (velmora-update.pub) não foi encontrada.";
    QTest::newRow("../evil entry") << "dotdot" << "Erro ao instalar a atualização: o arquivo de atualização contém um caminho não permitido: ../evil. O programa atual foi mantido.";
    // The path enters Skins, returns to the program folder and then climbs one level above it, so
    // looking only at how the name begins would miss it.
    QTest::newRow("hidden .. step") << "dotdot deep" << "Erro ao instalar a atualização: o arquivo de atualização contém um caminho não permitido: Skins/../../evil. O programa atual foi mantido.";
    // The doubled backslash is a C++ escape for one. On Unix it is an ordinary character in a file
    // name, so a check that splits on forward slashes alone would let this name through.
    QTest::newRow("backslash .. step") << "backslash" << "Erro ao instalar a atualização: o arquivo de atualização contém um caminho não permitido: ..\\evil. O programa atual foi mantido.";
    // The message is cut before the path, which depends on where the temporary root was created.
    QTest::newRow("absolute path") << "absolute" << "Erro ao instalar a atualização: o arquivo de atualização contém um caminho não permitido: ";
    QTest::newRow("link") << "link" << "Erro ao instalar a atualização: o arquivo de atualização contém um atalho ou arquivo especial: Skins/atalho. O programa atual foi mantido.";
    QTest::newRow("no program file") << "no program" << "Erro ao instalar a atualização: o arquivo de atualização não contém o programa velmora. O programa atual foi mantido.";
    QTest::newRow("not a zip") << "not zip" << "Erro ao instalar a atualização: o arquivo de atualização não é um arquivo zip válido. O programa atual foi mantido.";
}

void TestProgramUpdate::refusedReleaseLeavesFolderUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // The program folder is directly under the root, so "../evil" and "Skins/../../evil", taken
    // from there, both lead to this file. init() doesn't clean the root itself, hence the removal
    // here.
    const QString evil = m_root.path() + QStringLiteral("/evil");
    QFile::remove(evil);
    QList<Entry> entries = {{QStringLiteral("velmora"), kNewProgram, 0100755}, {QStringLiteral("ferunda"), kFieldProgram, 0100755}};
    if (kind == QLatin1String("dotdot"))
        entries << Entry{QStringLiteral("../evil"), "x"};
    else if (kind == QLatin1String("dotdot deep"))
        entries << Entry{QStringLiteral("Skins/../../evil"), "x"};
    else if (kind == QLatin1String("backslash"))
        entries << Entry{QStringLiteral("..\\evil"), "x"};
    else if (kind == QLatin1String("absolute"))
        entries << Entry{evil, "x"};
    else if (kind == QLatin1String("link"))
        entries << Entry{QStringLiteral("Skins/atalho"), "/etc/passwd", 0120777};
    else if (kind == QLatin1String("no program"))
        entries.removeFirst();
    const QString version = kind == QLatin1String("older") ? QStringLiteral("3.0.0.5")
                            : kind == QLatin1String("same") ? kCurrent
                                                            : QStringLiteral("3.0.0.7");
    publish(entries, version, kind == QLatin1String("other key") ? QStringLiteral("other") : QString());
    // Announces a newer version for every kind, so the "older" and "same" releases get past the
    // first comparison and are stopped by the version that was signed.
    setNumero(QStringLiteral("3.0.0.7"));
    const QString archive = serverFolder() + QStringLiteral("/Quorvane.zip");
    // The replacement is a well-formed zip with a program in it, so only the signed digest can
    // give it away.
    if (kind == QLatin1String("swapped"))
        QVERIFY(writeZip(archive, {{QStringLiteral("velmora"), "something else", 0100755}}));
    if (kind == QLatin1String("edited")) {
        QByteArray m = read(serverFolder() + QStringLiteral("/Quorvane.manifest"));
        m.replace("Versao=3.0.0.7", "Versao=3.0.0.9");
        QVERIFY(write(serverFolder() + QStringLiteral("/Quorvane.manifest"), m));
    }
    if (kind == QLatin1String("unsigned"))
        QVERIFY(QFile::remove(serverFolder() + QStringLiteral("/Quorvane.manifest.sig")));
    if (kind == QLatin1String("no key"))
        QVERIFY(QFile::remove(programFolder() + QStringLiteral("/velmora-update.pub")));
    // The text file is signed again after replacing the archive. Otherwise the digest would refuse
    // it first and the zip check would never be reached.
    if (kind == QLatin1String("not zip")) {
        QVERIFY(write(archive, "this is not a zip file"));
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral(VELMORA_SIGN_RELEASE), keyFolder() + QStringLiteral("/publisher.pem"),
                                                          QStringLiteral("3.0.0.7"), archive}),
                 0);
    }

    const auto before = snapshot(programFolder());
    ProgramUpdate update(settings());
    const auto r = update.run();
    QCOMPARE(r.outcome, ProgramUpdate::Outcome::Failed);
    QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
    QVERIFY(r.tellUser);
    QCOMPARE(snapshot(programFolder()), before);
    // The target lies outside the program folder, where the snapshot can't see it.
    QVERIFY(!QFile::exists(evil));
    QVERIFY(!QFile::exists(programFolder() + QStringLiteral("/ferunda.ok")));
}

void TestProgramUpdate::unpackingFailureRestoresProgram_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged entry") << "damaged" << "Erro ao instalar a atualização: o arquivo dados/b.txt da atualização está danificado. O programa atual foi mantido.";
    // Here the name itself is harmless, and the clash appears only against what is already in the
    // program folder.
    QTest::newRow("folder in the way") << "folder" << "Erro ao instalar a atualização: não foi possível substituir dados: existe uma pasta com esse nome. O programa atual foi mantido.";
    // The entry name has no ".." and isn't absolute; it leaves the folder only because Skins is a
    // link on disk.
    QTest::newRow("subfolder linked outside") << "escape" << "Erro ao instalar a atualização: Skins/x.qss fica fora da pasta do programa. O programa atual foi mantido.";
}

void TestProgramUpdate::unpackingFailureRestoresProgram()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString archive = serverFolder() + QStringLiteral("/Quorvane.zip");
    const QString outside = m_root.path() + QStringLiteral("/outside");
    QDir(outside).removeRecursively();
    // These three entries would replace files that exist already, with different contents, so the
    // snapshot shows whether each was left or put back as it was.
    QList<Entry> entries = {{QStringLiteral("velmora"), kNewProgram, 0100755},
                            {QStringLiteral("ferunda"), kFieldProgram, 0100755},
                            {QStringLiteral("Pele.ini"), "[Atualizado]\r\nAcessaFTP=não\r\n"}};
    if (kind == QLatin1String("damaged")) {
        // The sound entry before the damaged one is a new file. After the failure neither it nor
        // its folder may remain.
        entries << Entry{QStringLiteral("dados/a.txt"), "first"}
                << Entry{QStringLiteral("dados/b.txt"), "DAMAGE-ME-" + QByteArray(200, 'z'), 0100644, true};
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(programFolder() + QStringLiteral("/dados")));
        // Gives the folder contents, so removing it to make room for the file would show up in the
        // comparison.
        QVERIFY(write(programFolder() + QStringLiteral("/dados/keep.txt"), "kept"));
        entries << Entry{QStringLiteral("dados"), "a file where a folder is"};
    } else {
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, programFolder() + QStringLiteral("/Skins")));
        entries << Entry{QStringLiteral("Skins/x.qss"), "x"};
    }
    QVERIFY(writeZip(archive, entries));
    if (kind == QLatin1String("damaged")) {
        QByteArray zip = read(archive);
        // The bytes can be searched because this entry is stored, not deflated. A hit is always
        // above 0, since a header precedes the data, and -1 means the text wasn't found.
        const qsizetype at = zip.indexOf("DAMAGE-ME-");
        QVERIFY(at > 0);
        // Turns DAMAGE into DAMXGE. The length stays the same, so every offset in the zip remains
        // right and only the entry's checksum disagrees with its data.
        zip[at + 3] = 'X';
        QVERIFY(write(archive, zip));
    }
    // Signed as it is: the damage is the publisher's, so only the unpacking can catch it.
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral(VELMORA_SIGN_RELEASE), keyFolder() + QStringLiteral("/publisher.pem"),
                                                      QStringLiteral("3.0.0.7"), archive}),
             0);

    const auto before = snapshot(programFolder());
    ProgramUpdate update(settings());
    const auto r = update.run();
    QCOMPARE(r.outcome, ProgramUpdate::Outcome::Failed);
    QVERIFY2(r.message == message, qPrintable(r.message));
    QVERIFY(r.tellUser);
    QCOMPARE(snapshot(programFolder()), before);
    QCOMPARE(read(programFolder() + QStringLiteral("/velmora")), kOldProgram);
    QCOMPARE(read(programFolder() + QStringLiteral("/velmora_Backup")), QByteArray("older backup"));
    // The snapshot records the link as a folder without looking behind it, so the folder it points
    // to is checked here.
    QVERIFY(!QFile::exists(outside + QStringLiteral("/x.qss")));
    QVERIFY(!QFile::exists(programFolder() + QStringLiteral("/ferunda.ok")));
}

// Supplies a main() with a QCoreApplication and no display, which is enough for QProcess and the
// timed waits. The moc output is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestProgramUpdate)
#include "tst_program_update.moc"
