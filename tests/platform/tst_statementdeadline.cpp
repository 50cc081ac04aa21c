// The deadline over statements on a connection, against the real engine: a wait for a row that
// another connection holds ends at the deadline, the connection goes on as after any error, and
// a cancel that lands as the work ends never fails a statement that comes after it.
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/StatementDeadline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A statement that looks at the attachment's cancel flag all along its run.
const QString kChecksForCancel =
    QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO I = I + 1; END");

// Locks the settings row and reads it, as a mail run claims its recipient.
bool lockSettings(QSqlQuery& q)
{
    if (!q.exec(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA WITH LOCK")))
        return false;
    while (q.next()) {
    }
    return q.lastError().type() == QSqlError::NoError;
}

} // namespace

class TestStatementDeadline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockWaitEndsAtTheDeadline_data();
    void lockWaitEndsAtTheDeadline();
    void lateCancelNeverReachesTheNextStatement();

private:
    // Two connections to one database: the embedded file, or a copy on the Firebird server.
    bool open(const QString& where, QSqlDatabase& holder, QSqlDatabase& waiter);

    TestDatabase m_db;
    QTemporaryDir m_serverDir{QStringLiteral("/tmp/velmora-server-XXXXXX")};
};

bool TestStatementDeadline::open(const QString& where, QSqlDatabase& holder, QSqlDatabase& waiter)
{
    QString location = m_db.path();
    if (where == QLatin1String("server")) {
        // The server runs as its own user: the copy and its folder are open to it.
        const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");
        const QString file = m_serverDir.path() + QStringLiteral("/server.fdb");
        QFile::setPermissions(m_serverDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        if (!QFile::exists(file) && !QFile::copy(TestDatabase::templatePath(), file))
            return false;
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        location = host + QLatin1Char(':') + file;
    }
    QString error;
    holder = Database::open(where + QStringLiteral("-holder"), location, DatabaseCredentials::fromSettings(nullptr), &error);
    waiter = Database::open(where + QStringLiteral("-waiter"), location, DatabaseCredentials::fromSettings(nullptr), &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return holder.isValid() && waiter.isValid();
}

void TestStatementDeadline::lockWaitEndsAtTheDeadline_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("embedded file") << "embedded";
    QTest::newRow("Firebird server") << "server";
}

// The driver's transactions wait for a held row without end: the deadline ends the wait, and the
// same connection then runs its next statement, and locks the row once it is let go.
void TestStatementDeadline::lockWaitEndsAtTheDeadline()
{
    QFETCH(QString, where);
    if (where == QLatin1String("server") && qEnvironmentVariable("VELMORA_TEST_FB_SERVER").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("CI must run the server test: scripts/test.sh starts a server and sets VELMORA_TEST_FB_SERVER");
        QSKIP("VELMORA_TEST_FB_SERVER is not set (scripts/test.sh starts a server and sets it)");
    }
    {
        QSqlDatabase holder, waiter;
        QVERIFY(open(where, holder, waiter));
        QVERIFY(holder.transaction());
        QSqlQuery held(holder);
        QVERIFY(lockSettings(held));

        QVERIFY(waiter.transaction());
        QSqlQuery waiting(waiter);
        bool locked = true;
        QElapsedTimer clock;
        clock.start();
        const bool cancelled = Database::runWithin(waiter.driver(), 300ms, [&] { locked = lockSettings(waiting); });
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(cancelled);
        QVERIFY(!locked);
        QVERIFY2(waiting.lastError().text().contains(QStringLiteral("cancel")), qPrintable(waiting.lastError().text()));
        QVERIFY(waiter.rollback());

        // The connection goes on: a statement that checks for a cancel runs to its end.
        QSqlQuery next(waiter);
        QVERIFY2(next.exec(kChecksForCancel), qPrintable(next.lastError().text()));

        // Let go, the row is locked at once, with no cancel sent.
        held.finish();
        QVERIFY(holder.rollback());
        QVERIFY(waiter.transaction());
        QSqlQuery again(waiter);
        QVERIFY(!Database::runWithin(waiter.driver(), 5s, [&] { locked = lockSettings(again); }));
        QVERIFY(locked);
        again.finish();
        QVERIFY(waiter.rollback());
    }
    Database::close(where + QStringLiteral("-holder"));
    Database::close(where + QStringLiteral("-waiter"));
}

// Cancels sent at and after the deadline while transactions start and end: a cancel that lands
// inside such a call is accepted, and nothing in the call looks at it, so it stays on the
// attachment. None may reach the statement after the work.
void TestStatementDeadline::lateCancelNeverReachesTheNextStatement()
{
    QString error;
    QSqlDatabase db = m_db.connect(&error);
    QVERIFY2(db.isValid(), qPrintable(error));
    for (int round = 0; round < 60; ++round) {
        const bool sent = Database::runWithin(db.driver(), 0ms, [&] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 120) {
                if (db.transaction() && !db.commit())
                    db.rollback();
            }
        });
        QVERIFY(sent);
        QSqlQuery next(db);
        QVERIFY2(next.exec(kChecksForCancel), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(next.lastError().text())));
    }
}

QTEST_GUILESS_MAIN(TestStatementDeadline)
#include "tst_statementdeadline.moc"
