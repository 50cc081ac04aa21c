/*
 * Runs database access end to end against Firebird: key errors, text and money round trips, two
 * processes on one file, servers that stall or go away, and the command-line tool that creates a
 * database. Tests on a local file take it from TestDatabase or have the tool make it. Those that
 * need a real server copy the template to a folder the server can read and reach it by host and
 * path. Silent, slow or foreign servers are played by FirebirdPeer under a shortened deadline.
 * Connections, the dataset error sink and the reconnection handler are shared by name across the
 * process, so tests that use them clear them at their end.
 */
#include "FirebirdPeer.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DatabaseCreator.h"
#include "db/DatabaseReach.h"
#include "db/SqlExec.h"
#include "security/PasswordHash.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A copy of the template the server can reach: it runs as its own user, so the file and its
// folder must be open to it. Empty when the copy failed.
QString serverCopy(const QTemporaryDir& dir)
{
    // The call replaces the whole mode, so the owner's rights are listed again beside the new
    // ones. Without the execute right another user cannot pass through the folder to the file
    // inside it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther);
    const QString file = dir.path() + QStringLiteral("/server.fdb");
    // The function returns a string, so it cannot use QVERIFY, which leaves with a bare return. It
    // reports failure as an empty path, and the caller checks for that.
    if (!QFile::copy(TestDatabase::templatePath(), file))
        return {};
    // Set after the copy, because the new file must exist first and starts with rights that may
    // not let another user write to it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    return file;
}
// Shutting one database down drops its attachments and refuses new ones, as a stopped server
// does, without touching the server other work shares.
void gfix(const QStringList& args, const QString& location)
{
    // QVERIFY can stand in this helper because it returns void. A failure here marks the running
    // test as failed but returns from the helper alone.
    QProcess p;
    p.start(QStringLiteral("gfix"), args + QStringList{location});
    // This is false both when gfix takes longer than 30 seconds and when it could not be started,
    // so a missing gfix fails here and not at the exit code.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table of rows for the slot of the same name, which then runs
// once a row.
class TestDatabaseAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void duplicateKeyIsRecognisedByCode();
    void textRoundTripsInWin1252();
    void exactDecimals();
    void twoProcessesShareOneFile();
    void serverConnection();
    void probeWaitsForTheServersAnswer();
    void probeTakesOnlyAWholeAnswer_data();
    void probeTakesOnlyAWholeAnswer();
    void attachEndsByTheDeadline_data();
    void attachEndsByTheDeadline();
    void lostConnectionIsToldOnceAndReconnects();
    void directStatementsMeetALostConnectionAsDatasetsDo();
    void wrongPathErrorHoldsNoPassword();
    void toolCreatesDatabaseWithAdministrator();
    void toolAsksForThePassword_data();
    void toolAsksForThePassword();
    void toolMakesTheMissingFolderOrSaysWhyNot_data();
    void toolMakesTheMissingFolderOrSaysWhyNot();
};

void TestDatabaseAccess::duplicateKeyIsRecognisedByCode()
{
    // Declared before the handle and the query, so it is destroyed after them: C++ destroys locals
    // in reverse order.
    TestDatabase t;
    QSqlDatabase db = t.connect();
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1/2026', 'ACME')")));
    // Same year, contract and entity as the row just stored, so the repeated key is what makes
    // this insert fail.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1/2026', 'ACME')")));
    QVERIFY2(Database::isDuplicateKey(q.lastError()), qPrintable(q.lastError().nativeErrorCode()));
    // Another failure is not taken for a duplicate.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO) VALUES (2026, '2/2026')")));
    // The failed insert used a new contract number, 2/2026, and left out ENTIDADE, so its error
    // has nothing to do with a repeated key. A check that took any failed insert for a duplicate
    // would stop here.
    QVERIFY(!Database::isDuplicateKey(q.lastError()));
}

void TestDatabaseAccess::textRoundTripsInWin1252()
{
    TestDatabase t;
    QSqlDatabase db = t.connect();
    // Six characters, chosen to tell encodings apart: WIN1252 holds them in 6 bytes, UTF-8 would
    // need 10 (two each for ç and ã, three for €). The euro sign also separates WIN1252 from
    // Latin-1, which has no place for it.
    const QString text = QStringLiteral("Ação €");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, OBJETO) VALUES (2026, '1', ?, ?)"));
    q.addBindValue(text);
    // The same text goes in by two routes: ENTIDADE is bound as a string for the driver to
    // convert, OBJETO as bytes already encoded here. That is why OBJETO is read back as bytes and
    // decoded below.
    q.addBindValue(*Win1252::encode(text));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT ENTIDADE, OBJETO, OCTET_LENGTH(ENTIDADE) FROM REGISTRO")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text);
    QCOMPARE(Win1252::decode(q.value(1).toByteArray()), text);
    QCOMPARE(q.value(2).toInt(), 6);  // stored as one byte a character: the column is WIN1252

    // A character that WIN1252 cannot hold is refused, never stored as "?".
    q.prepare(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '2', ?)"));
    // Greek omega has no code in WIN1252, so the conversion has to fail and the insert with it.
    q.addBindValue(QStringLiteral("Ω"));
    QVERIFY(!q.exec());
}

void TestDatabaseAccess::exactDecimals()
{
    // The driver moves NUMERIC through a double on both ways; read back through Money
    // every amount up to 999,999,999,999.99 must come out exact, cents included.
    TestDatabase t;
    QSqlDatabase db = t.connect();
    QSqlQuery q(db);
    // Values such as 0.29, 1.15 and 4.35 have no exact binary form: 0.29 times 100 gives
    // 28.999999999999996 in a double, and cutting it off would lose a cent. The largest amount is
    // about 1e14 cents, still below 2^53 (about 9e15), so a double can tell neighbouring cents
    // apart and correct rounding restores the amount.
    const QStringList amounts{QStringLiteral("0.29"), QStringLiteral("1.15"), QStringLiteral("4.35"),
                              QStringLiteral("-8.07"), QStringLiteral("123456789.01"),
                              QStringLiteral("999999999999.99"), QStringLiteral("-999999999999.99")};
    int n = 0;
    for (const QString& a : amounts) {
        q.prepare(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT) VALUES (2026, ?, 'E', ?)"));
        // Numbers the rows 1 to 7 in list order, so the query below can return them in the same
        // order as the amounts.
        q.addBindValue(QString::number(++n));
        q.addBindValue(Money::parse(a)->toPlainString());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // CONTRATO is text, so it is cast to sort by number; as text, 10 would come before 2. The
    // second column is turned into text by the server itself and so never passes through a double.
    QVERIFY(q.exec(QStringLiteral("SELECT TOTALCT, CAST(TOTALCT AS VARCHAR(30)) FROM REGISTRO "
                                  "ORDER BY CAST(CONTRATO AS INTEGER)")));
    for (const QString& a : amounts) {
        QVERIFY(q.next());
        // Separates the two directions: if this holds and the comparison below fails, the amount
        // was stored well and lost on the way back.
        QCOMPARE(q.value(1).toString(), a);  // stored exactly
        const auto read = Money::parse(q.value(0).toString());
        QVERIFY2(read.has_value(), qPrintable(q.value(0).toString()));
        QCOMPARE(read->toPlainString(), Money::parse(a)->toPlainString());
    }
}

void TestDatabaseAccess::twoProcessesShareOneFile()
{
    TestDatabase t;
    QSqlDatabase db = t.connect();
    QSqlQuery q(db);
    // The peer counts this row further down, so it must be committed by then, not merely visible
    // to this connection.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, 'A', 'AQUI')")));

    // While this process holds the file open, another one writes and reads it.
    QProcess peer;
    // Waiting for the peer to end before going on fixes the order: its row is written before this
    // process looks for it.
    peer.start(QStringLiteral(VELMORA_DBPEER), {t.path(), QStringLiteral("insert"), QStringLiteral("OUTRO")});
    QVERIFY(peer.waitForFinished(60000));
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    // The second run looks the other way: the new process must find the row this one inserted. The
    // same QProcess can be started again because the first run has finished.
    peer.start(QStringLiteral(VELMORA_DBPEER), {t.path(), QStringLiteral("count"), QStringLiteral("AQUI")});
    QVERIFY(peer.waitForFinished(60000));
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    QCOMPARE(peer.readAllStandardOutput().trimmed(), QByteArray("1"));

    // Asked on the connection that was open all along, so the peer's row must show without
    // connecting again.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE ENTIDADE = 'OUTRO'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// The server the test talks to and a copy of the template it can read: CI must have a server;
// elsewhere the test is skipped without one.
#define SERVER_DATABASE(host, dir, file)                                                                         \
    const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");                                       \
    if (host.isEmpty()) {                                                                                       \
        if (qEnvironmentVariableIsSet("CI"))                                                                    \
            QFAIL("CI must run the server test: scripts/test.sh starts a server and sets VELMORA_TEST_FB_SERVER"); \
        QSKIP("VELMORA_TEST_FB_SERVER is not set (scripts/test.sh starts a server and sets it)");               \
    }                                                                                                           \
    QTemporaryDir dir(QStringLiteral("/tmp/velmora-server-XXXXXX"));                                            \
    const QString file = serverCopy(dir);                                                                       \
    QVERIFY(!file.isEmpty())

// The probe before an attach: a server that takes the connection but never answers Firebird's
// opening request is told within the deadline, as one that never takes it; a real server answers.
void TestDatabaseAccess::probeWaitsForTheServersAnswer()
{
    const ShortServerDeadline deadline(1500);
    // A listener never accepted from: the system takes the connection, nothing ever answers.
    const int mute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which asks the system for any free port. The chosen
    // port is then read back with getsockname, so the test cannot collide with a port already in
    // use.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    QVERIFY(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(mute, 8) == 0
            && ::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len) == 0);
    // The port comes in network byte order. Without the conversion, on a little-endian machine,
    // 3050 would read as 59915.
    const int port = ntohs(a.sin_port);
    // The answer is kept in a variable so that the socket can be closed before the comparison,
    // which returns from the test when it fails.
    const QString cause = Database::probeServer({QStringLiteral("127.0.0.1"), port});
    ::close(mute);
    QCOMPARE(cause, QStringLiteral("o servidor 127.0.0.1:%1 não respondeu").arg(port));

    // The first half needs no server and has already passed by this point, so a missing server
    // skips just the rest.
    const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");
    if (host.isEmpty())
        QSKIP("VELMORA_TEST_FB_SERVER is not set: the real server's answer was not tried");
    // An empty cause means the server answered. 3050 is Firebird's standard port.
    QCOMPARE(Database::probeServer({host, 3050}), QString());
}

void TestDatabaseAccess::probeTakesOnlyAWholeAnswer_data()
{
    QTest::addColumn<FirebirdPeer::Answer>("answer");
    QTest::addColumn<QString>("cause"); // %1: host:port; empty: answered
    const QString unanswered = QStringLiteral("o servidor %1 não respondeu");
    const QString foreign = QStringLiteral("o servidor %1 não respondeu como um servidor Firebird");
    // In the first three rows no whole answer arrives in time: nothing at all, a fragment, or
    // bytes that come too slowly. They share one message.
    QTest::newRow("silent") << FirebirdPeer::Answer::Silent << unanswered;
    QTest::newRow("one byte, then nothing") << FirebirdPeer::Answer::OneByte << unanswered;
    // A byte every 2 seconds stays under the 2.5 second deadline each time. A timeout that started
    // afresh with each byte would not fire, so this row shows that the limit covers the whole
    // exchange.
    QTest::newRow("a byte every 2 s") << FirebirdPeer::Answer::Drip << unanswered;
    QTest::newRow("accept") << FirebirdPeer::Answer::AcceptThenStall << QString();
    QTest::newRow("accept in two pieces") << FirebirdPeer::Answer::SplitAccept << QString();
    // A refusal and an error response count as answered, like an accept: the probe asks whether a
    // Firebird server is there, not whether it will let the program in.
    QTest::newRow("refusal") << FirebirdPeer::Answer::Reject << QString();
    QTest::newRow("error response") << FirebirdPeer::Answer::Response << QString();
    // Here something did reply or hang up, so the message says the server is not Firebird instead
    // of saying it did not answer.
    QTest::newRow("not Firebird") << FirebirdPeer::Answer::Foreign << foreign;
    QTest::newRow("closed without a word") << FirebirdPeer::Answer::Close << foreign;
}

// One deadline for the whole exchange, whatever the server sends and at whatever pace; only a whole
// Firebird answer counts as one.
void TestDatabaseAccess::probeTakesOnlyAWholeAnswer()
{
    QFETCH(FirebirdPeer::Answer, answer);
    QFETCH(QString, cause);
    const ShortServerDeadline deadline(2500);
    FirebirdPeer peer(answer);
    QVERIFY(peer.port() > 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Database::probeServer({QStringLiteral("127.0.0.1"), peer.port()}),
             cause.isEmpty() ? QString() : cause.arg(QStringLiteral("127.0.0.1:%1").arg(peer.port())));
    // The 5 seconds on top leave room for a busy machine, so the ceiling is 7.5 seconds. It still
    // catches a probe that waits without end.
    QVERIFY2(clock.elapsed() < deadline.ms() + 5000, qPrintable(QString::number(clock.elapsed())));
}

void TestDatabaseAccess::attachEndsByTheDeadline_data()
{
    // No column is declared in this function, so the helper must declare "answer" before the row
    // below is added; the test fetches it by that name.
    addStallingServerRows();
    QTest::newRow("no connection") << FirebirdPeer::Answer::NoConnection;
}

// The attach itself, without a probe before it: the client library would wait minutes on a silent
// server, and without end on one that accepted; the deadline ends it, and says so.
void TestDatabaseAccess::attachEndsByTheDeadline()
{
    QFETCH(FirebirdPeer::Answer, answer);
    const ShortServerDeadline deadline(2500);
    FirebirdPeer peer(answer);
    QVERIFY(peer.port() > 0);
    QElapsedTimer clock;
    clock.start();
    QString error;
    // The credentials come from a null settings object, so no settings are read from the machine
    // for this attach.
    const QSqlDatabase db =
        Database::open(QStringLiteral("stalled"), peer.location(), DatabaseCredentials::fromSettings(nullptr), &error);
    QVERIFY2(clock.elapsed() < deadline.ms() + 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!db.isValid());
    // A failed open must also take its name out of Qt's list of connections, not just return an
    // invalid handle.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("stalled")));
    const QString unanswered = QStringLiteral("o servidor 127.0.0.1:%1 não respondeu").arg(peer.port());
    QCOMPARE(error, QStringLiteral("Não foi possível abrir a base de dados %1: %2").arg(peer.location(), unanswered));
    // Given the whole message, openFailureCause returns the part after the location, without the
    // "Não foi possível abrir" opening.
    QCOMPARE(Database::openFailureCause(peer.location(), error), unanswered);
}

void TestDatabaseAccess::serverConnection()
{
    // This is a macro because QSKIP, QFAIL and QVERIFY return from the function they stand in,
    // which must be the test. It also leaves host, dir and file as locals of the test, and dir has
    // to live to the end because its destructor deletes the folder with the database.
    SERVER_DATABASE(host, dir, file);

    QString error;
    {
        // The block makes the query and the handle go away before the connection is closed by
        // name; Qt expects neither to be in use when a connection is removed.
        QSqlDatabase db = Database::open(QStringLiteral("server"), host + QLatin1Char(':') + file,
                                         DatabaseCredentials::fromSettings(nullptr), &error);
        QVERIFY2(db.isValid(), qPrintable(error));
        QSqlQuery q(db);
        // The ç stands in the statement's own text, not in a bound value, so this also tests the
        // character set the statement is sent in.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, 'S', 'Servidor ç')")));
        QVERIFY(q.exec(QStringLiteral("SELECT ENTIDADE FROM REGISTRO")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Servidor ç"));
    }
    Database::close(QStringLiteral("server"));
}

void TestDatabaseAccess::lostConnectionIsToldOnceAndReconnects()
{
    SERVER_DATABASE(host, dir, file);
    const QString location = host + QLatin1Char(':') + file;
    const auto credentials = DatabaseCredentials::fromSettings(nullptr);
    QString error;
    // Two attachments to one database: "work" is the one that will be lost, "admin" just stores
    // the starting row and is closed before the shutdown.
    QVERIFY2(Database::open(QStringLiteral("work"), location, credentials, &error).isValid(), qPrintable(error));
    QVERIFY2(Database::open(QStringLiteral("admin"), location, credentials, &error).isValid(), qPrintable(error));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("admin")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1/2026', 'Antes')")));
    }
    QStringList told;
    Dataset::setErrorSink([&](const DatasetError& e) { told << e.message; });
    // Shadows the file's gfix to supply the location. The :: is needed, since a plain gfix inside
    // the lambda would name the variable being defined.
    auto gfix = [&](const QStringList& args) { ::gfix(args, location); };

    TableDataset contracts(QStringLiteral("REGISTRO"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO")});
    contracts.setConnectionName(QStringLiteral("work"));
    QueryDataset count(QStringLiteral("SELECT COUNT(*) AS N FROM REGISTRO"));
    count.setConnectionName(QStringLiteral("work"));
    // Opened while the database is up, so that there is a row in hand to edit after the connection
    // is gone.
    QVERIFY(contracts.open());
    Database::close(QStringLiteral("admin"));
    // Full shutdown admits no attachment at all, and -force 0 drops the existing ones without
    // waiting, so the loss has taken place when gfix returns.
    gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")});

    // A save while the database is gone fails, says so, and keeps the edit in hand.
    QVERIFY(contracts.edit());
    // Starting the edit and changing the value still succeed with the database gone; the loss
    // shows when post has to reach it.
    QVERIFY(contracts.setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Depois")));
    QVERIFY(!contracts.post());
    QCOMPARE(contracts.lastError().kind, DatasetError::Kind::ConnectionLost);
    QCOMPARE(told, QStringList{QStringLiteral("A conexão com a base de dados foi perdida...")});
    QCOMPARE(contracts.state(), Dataset::State::Edit);
    QCOMPARE(contracts.asString(QStringLiteral("ENTIDADE")), QStringLiteral("Depois"));
    // Reads on the same loss fail without telling it again (no count shown as 0).
    QVERIFY(!count.open());
    // The failure is recorded in the dataset's own error even though the sink is not called again:
    // silent for the user, but still visible to the calling code.
    QCOMPARE(count.lastError().kind, DatasetError::Kind::ConnectionLost);
    QCOMPARE(told.size(), 1);

    // The database is back: the next actions connect again, the edit is stored, and the program
    // hears of the reconnection once, to read again what it shows.
    QStringList reconnected;
    // Installed after the failures, so what it records comes from the recovery alone.
    Database::setReconnectedHandler([&](const QString& name) { reconnected << name; });
    gfix({QStringLiteral("-online")});
    // The same edit is posted again without a new edit() or setValue(), so it must have survived
    // the failed save. This one call both connects again and stores it.
    QVERIFY2(contracts.post(), qPrintable(contracts.lastError().message));
    QCOMPARE(reconnected, QStringList{QStringLiteral("work")});
    QVERIFY2(count.open(), qPrintable(count.lastError().message));
    // Still one row: the repeated save updated the record and did not add a second one.
    QCOMPARE(count.asInteger(QStringLiteral("N")), 1);
    QVERIFY(contracts.refresh());
    QCOMPARE(contracts.asString(QStringLiteral("ENTIDADE")), QStringLiteral("Depois"));
    QCOMPARE(told.size(), 1);
    QCOMPARE(reconnected.size(), 1);

    // Both callbacks hold references to locals of this test, so they are removed before those
    // locals go out of scope; otherwise a later test could call into them.
    Database::setReconnectedHandler({});
    Dataset::setErrorSink({});
    Database::close(QStringLiteral("work"));
}

// Look-ups and counts that run straight on the connection: the loss is told once (with the
// datasets' failures on the same loss), and a query made before the loss runs again, with its
// values, once the database is back.
void TestDatabaseAccess::directStatementsMeetALostConnectionAsDatasetsDo()
{
    SERVER_DATABASE(host, dir, file);
    const QString location = host + QLatin1Char(':') + file;
    const auto credentials = DatabaseCredentials::fromSettings(nullptr);
    QString error;
    QSqlDatabase work = Database::open(QStringLiteral("work"), location, credentials, &error);
    QVERIFY2(work.isValid(), qPrintable(error));
    QVERIFY2(Database::open(QStringLiteral("admin"), location, credentials, &error).isValid(), qPrintable(error));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("admin")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1/2026', 'Antes')")));
    }
    Database::close(QStringLiteral("admin"));
    QStringList told, reconnected;
    Dataset::setErrorSink([&](const DatasetError& e) { told << e.message; });
    Database::setReconnectedHandler([&](const QString& name) { reconnected << name; });
    // Prepared and bound here, before the loss, and then only executed: once while the database is
    // down, once after it is back. Its old server-side statement dies with the attachment, so the
    // last run works only if the statement is prepared again and the value "Antes" bound again.
    QSqlQuery count(work);
    count.setForwardOnly(true);
    QVERIFY(count.prepare(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE ENTIDADE = ?")));
    count.addBindValue(QStringLiteral("Antes"));
    // An ordinary failure is no loss.
    QSqlQuery wrong(work);
    // NADA is not a column, so the statement fails on a healthy connection. It must neither reach
    // the error sink nor mark the connection as lost.
    QVERIFY(!Database::exec(wrong, QStringLiteral("SELECT NADA FROM REGISTRO")));
    QVERIFY(told.isEmpty());
    QVERIFY(!Database::isLost(QStringLiteral("work")));

    gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}, location);
    // A new statement meets the gone attachment at once.
    QSqlQuery other(work);
    // The first statement after the shutdown finds the loss, sends the single message and marks
    // "work" as lost. The failures that follow depend on that mark being set.
    QVERIFY(!Database::exec(other, QStringLiteral("SELECT COUNT(*) FROM REGISTRO")));
    QCOMPARE(told, QStringList{Database::connectionLostText()});
    QVERIFY(Database::isLost(QStringLiteral("work")));
    // Still down: the next statements fail without a second message, and so do the datasets.
    QVERIFY(!Database::exec(count));
    QueryDataset rows(QStringLiteral("SELECT ANO FROM REGISTRO"));
    rows.setConnectionName(QStringLiteral("work"));
    // A dataset on the same connection shares its lost state, so its failure adds no message to
    // the one already told.
    QVERIFY(!rows.open());
    QCOMPARE(told.size(), 1);
    QVERIFY(reconnected.isEmpty());

    gfix({QStringLiteral("-online")}, location);
    // Count first reconnects and then runs with its old value; the result is 1, the "Antes" row.
    // An unbound value would match nothing and give 0.
    QVERIFY2(Database::exec(count), qPrintable(count.lastError().text()));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    QCOMPARE(reconnected, QStringList{QStringLiteral("work")});
    QVERIFY(!Database::isLost(QStringLiteral("work")));
    // The dataset that failed during the loss opens now without causing a second reconnection
    // message or a new error.
    QVERIFY(rows.open());
    QCOMPARE(told.size(), 1);

    Database::setReconnectedHandler({});
    Dataset::setErrorSink({});
    Database::close(QStringLiteral("work"));
}

void TestDatabaseAccess::wrongPathErrorHoldsNoPassword()
{
    DatabaseCredentials c;
    c.user = QStringLiteral("SYSDBA");
    // A distinctive value, so that finding it in an error text cannot be a coincidence with the
    // path or the user name.
    c.password = QStringLiteral("Xy9secretQ");
    const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");
    QStringList locations{QStringLiteral("/nao/existe/base.fdb")};
    // With a server at hand the same path is tried through it too, since a local and a remote
    // attach may fail with different texts.
    if (!host.isEmpty())
        locations << host + QStringLiteral(":/nao/existe/base.fdb");
    for (const QString& location : locations) {
        QString error;
        const QSqlDatabase db = Database::open(QStringLiteral("wrong"), location, c, &error);
        QVERIFY(!db.isValid());
        QVERIFY2(error.startsWith(QStringLiteral("Não foi possível abrir a base de dados")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("/nao/existe/base.fdb")), qPrintable(error));
        QVERIFY2(!error.contains(c.password), qPrintable(error));
        // The name must be free again, also because the next location in the loop opens under the
        // same one.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("wrong")));
    }
}

void TestDatabaseAccess::toolCreatesDatabaseWithAdministrator()
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/nova.fdb");
    QProcess tool;
    // Starts from the current environment, so the tool keeps PATH and the like, and points
    // VELMORA_HOME at the temporary folder. The lambda is called on the spot to build the value in
    // place.
    tool.setProcessEnvironment([&] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_HOME"), dir.path());
        return env;
    }());
    tool.start(QStringLiteral(VELMORA_DBTOOL), {QStringLiteral("create"), file, QStringLiteral("--admin"), QStringLiteral("gestor")});
    QVERIFY(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    const QString marker = QStringLiteral("Senha (anote-a, não será mostrada de novo): ");
    QVERIFY2(out.contains(marker), qPrintable(out));
    // Takes everything after the marker to the end of the output, so the password must be the last
    // thing printed. Any further text would break the length check of 12 below.
    const QString password = out.mid(out.indexOf(marker) + marker.size()).trimmed();
    QCOMPARE(password.size(), 12);

    QString error;
    {
        QSqlDatabase db = Database::open(QStringLiteral("tool"), file, DatabaseCredentials::fromSettings(nullptr), &error);
        QVERIFY2(db.isValid(), qPrintable(error));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM USUARIOS")));
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(q.value(QStringLiteral("NOME")).toString(), QStringLiteral("gestor"));
        QCOMPARE(q.value(QStringLiteral("TIPO")).toString(), QStringLiteral("A"));
        const QString stored = q.value(QStringLiteral("SENHA")).toString();
        // The stored value must not contain the password in clear, yet must verify against it;
        // together the two checks show that the tool stores a hash of the password it printed.
        QVERIFY(!stored.contains(password));
        QVERIFY(PasswordHash::verify(password, stored));
        // These are columns of USUARIOS, and the first administrator must have "S" in all 16 of
        // them.
        for (const char* flag : {"AAD", "AEV", "ARE", "ARC", "APA", "AMU", "AVA", "AGA", "ANE", "CAC", "APR", "CRS",
                                 "CGS", "AAP", "CPR", "PRC"})
            QCOMPARE(q.value(QLatin1String(flag)).toString(), QStringLiteral("S"));
        // No second row: the new database holds the administrator and no other user.
        QVERIFY(!q.next());
        // Every business unit is granted.
        QVERIFY(q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM UNIDADENEGOCIO), "
                                      "(SELECT COUNT(*) FROM RESTRITO WHERE USUARIO = 'gestor') FROM RDB$DATABASE")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), q.value(0).toInt());
    }
    Database::close(QStringLiteral("tool"));

    // A second create on the same path refuses to overwrite it.
    tool.start(QStringLiteral(VELMORA_DBTOOL), {QStringLiteral("create"), file});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY(tool.exitCode() != 0);
}

void TestDatabaseAccess::toolAsksForThePassword_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("created");
    QTest::newRow("asked twice") << "--ask-password" << QByteArray("Minha senha\nMinha senha\n") << true;
    QTest::newRow("asked, mismatch") << "--ask-password" << QByteArray("um\ndois\n") << false;
    // The two entries agree, both being empty, so this row is refused for emptiness and not for a
    // mismatch.
    QTest::newRow("asked, empty") << "--ask-password" << QByteArray("\n\n") << false;
    // This option reads the password once, so one line is enough; --ask-password wants it twice.
    QTest::newRow("from stdin") << "--password-stdin" << QByteArray("Minha senha\n") << true;
}

void TestDatabaseAccess::toolAsksForThePassword()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, typed);
    QFETCH(bool, created);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/nova.fdb");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), dir.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VELMORA_DBTOOL), {QStringLiteral("create"), file, QStringLiteral("--admin"), QStringLiteral("ana"), option});
    QVERIFY(tool.waitForStarted());
    tool.write(typed);
    // Closing the input gives the tool an end of file after the typed lines, so it cannot sit
    // waiting for more.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY(!out.contains(QStringLiteral("Minha senha")));  // never echoed back
    QCOMPARE(tool.exitCode() == 0, created);
    // A refused password leaves no database behind.
    QCOMPARE(QFile::exists(file), created);
    if (!created)
        return;
    QString error;
    {
        QSqlDatabase db = Database::open(QStringLiteral("asked"), file, DatabaseCredentials::fromSettings(nullptr), &error);
        QVERIFY2(db.isValid(), qPrintable(error));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE NOME = 'ana'")));
        QVERIFY(q.next());
        // Verifies without the line break that was typed, and with the space inside, so the tool
        // must strip the first and keep the second.
        QVERIFY(PasswordHash::verify(QStringLiteral("Minha senha"), q.value(0).toString()));
    }
    Database::close(QStringLiteral("asked"));
}

void TestDatabaseAccess::toolMakesTheMissingFolderOrSaysWhyNot_data()
{
    // %1 is a fresh folder holding a file "arquivo" and a folder "fechada" nobody may write to.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("told");
    // Two folder levels are missing here, Dados and 2024, so the tool has to make the whole chain
    // and not just the last folder.
    QTest::newRow("pasta que falta") << "%1/Dados/2024/nova.fdb" << "Base de dados criada: %1/Dados/2024/nova.fdb";
    QTest::newRow("arquivo no caminho")
        << "%1/arquivo/nova.fdb"
        << "Não foi possível criar a pasta da base de dados: uma parte do caminho %1/arquivo é um arquivo, não uma pasta.";
    // Refused to every user, the administrator too.
    QTest::newRow("lugar do sistema") << "/sys/velmora-nova.fdb"
                                      << "Não foi possível criar a base de dados /sys/velmora-nova.fdb: ";
    // Root may write whatever the permission bits say, so for root the tool would succeed and this
    // row would fail.
    if (geteuid() != 0)
        QTest::newRow("pasta sem gravação")
            << "%1/fechada/nova.fdb"
            << "Não foi possível criar a base de dados %1/fechada/nova.fdb: sem permissão de gravação em %1/fechada.";
}

// The tool makes the folders a new database goes into; what stops it is told in Portuguese.
void TestDatabaseAccess::toolMakesTheMissingFolderOrSaysWhyNot()
{
    QFETCH(QString, path);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fechada")));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("fechada")), QFile::ReadOwner | QFile::ExeOwner));
    // The temporary folder is known only at run time, so the rows carry %1 and it is filled in
    // here. The /sys row has no %1 and stays as it is.
    path.replace(QStringLiteral("%1"), dir.path());
    told.replace(QStringLiteral("%1"), dir.path());
    // The expected outcome is read from the message itself, so a row cannot announce success and
    // expect a failure.
    const bool created = told.startsWith(QStringLiteral("Base de dados criada"));

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), dir.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VELMORA_DBTOOL), {QStringLiteral("create"), path});
    QVERIFY(tool.waitForFinished(120000));
    const QString said = QString::fromUtf8(created ? tool.readAllStandardOutput() : tool.readAllStandardError());
    // Compares the beginning alone: the /sys row ends before the reason, whose wording depends on
    // the system.
    QVERIFY2(said.startsWith(told), qPrintable(said));
    // No English reason may slip into the message. The Portuguese "erro" does not match, as it
    // lacks the final r.
    QVERIFY2(!said.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(said));
    QCOMPARE(tool.exitCode() == 0, created);
    QCOMPARE(QFileInfo::exists(path), created);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseAccess)
#include "tst_database.moc"
