#include "Database.h"

#include "DatabaseReach.h"
#include "FirebirdEnvironment.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>
#include <ibase.h>
#include <optional>

namespace {
constexpr auto kDefaultUser = "SYSDBA";
// Firebird's factory password; installations set their own in Pele.ini or ISC_PASSWORD.
constexpr auto kDefaultPassword = "masterkey";

// The driver reports Firebird's SQLCODE; -803 is a violation of a primary or unique key.
constexpr int kDuplicateKeySqlCode = -803;
struct Loss {
    bool told = false;
};
// Lost connections by name; guarded since programs read from worker threads too.
QMutex lossMutex;
QHash<QString, Loss>& losses()
{
    static QHash<QString, Loss> map;
    return map;
}
// Attaches `db`. An attach to a server ends by the server deadline: past it the client library would
// wait on a server that stopped answering for minutes, or for ever once it had accepted. `cut` tells
// that the deadline ended it.
bool attach(QSqlDatabase& db, bool* cut)
{
    *cut = false;
    const std::optional<Database::ServerAddress> server = Database::serverOf(db.databaseName());
    if (!server)
        return db.open();
    bool opened = false;
    {
        Database::AttachDeadline deadline(*server);
        opened = db.open();
        *cut = deadline.cut();
    }
    // An attach that came through as the deadline passed lost its connection all the same.
    if (*cut && db.isOpen())
        db.close();
    return opened && !*cut;
}
} // namespace

DatabaseCredentials DatabaseCredentials::fromSettings(const IniFile* ini)
{
    DatabaseCredentials c;
    c.user = qEnvironmentVariable("ISC_USER");
    c.password = qEnvironmentVariable("ISC_PASSWORD");
    if (ini) {
        if (c.user.isEmpty())
            c.user = ini->value(QStringLiteral("Firebird"), QStringLiteral("Usuario"));
        if (c.password.isEmpty())
            c.password = ini->value(QStringLiteral("Firebird"), QStringLiteral("Senha"));
    }
    if (c.user.isEmpty())
        c.user = QString::fromLatin1(kDefaultUser);
    if (c.password.isEmpty())
        c.password = QString::fromLatin1(kDefaultPassword);
    return c;
}

namespace Database {

QString firebirdLocation(const QString& location)
{
    return DataFolder::resolve(location);
}

QString scrub(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("******"));
    return text;
}

QSqlDatabase open(const QString& connectionName, const QString& location,
                  const DatabaseCredentials& credentials, QString* error)
{
    QString envError;
    if (!FirebirdEnvironment::prepare(&envError)) {
        if (error)
            *error = envError;
        return {};
    }
    if (QSqlDatabase::contains(connectionName))
        close(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(firebirdLocation(location));
    db.setUserName(credentials.user);
    db.setPassword(credentials.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool cut = false;
    if (!attach(db, &cut)) {
        const QSqlError e = db.lastError();
        const QString why = cut ? unansweredText(*serverOf(db.databaseName()))
                                : e.databaseText().isEmpty() ? e.text() : e.databaseText();
        QString text = QStringLiteral("Não foi possível abrir a base de dados %1: %2").arg(firebirdLocation(location), why);
        text = scrub(scrub(text, credentials.password), db.connectOptions());
        if (error)
            *error = text.trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return {};
    }
    return db;
}

void close(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString connectionLostText()
{
    return QStringLiteral("A conexão com a base de dados foi perdida...");
}

bool noteFailure(const QSqlDriver* driver, QString* name)
{
    if (!driver)
        return false;
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& n : names) {
        QSqlDatabase db = QSqlDatabase::database(n, false);
        if (db.driver() != driver)
            continue;
        // Firebird gives many codes for a gone attachment (network read/write errors, shutdown);
        // whether a trivial statement still runs is the one sure sign.
        if (db.isOpen()) {
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && probe.next())
                return false;
        }
        QMutexLocker lock(&lossMutex);
        if (!losses().contains(n))
            losses().insert(n, Loss{});
        if (name)
            *name = n;
        return true;
    }
    return false;
}

bool isLost(const QString& connectionName)
{
    QMutexLocker lock(&lossMutex);
    return losses().contains(connectionName);
}

bool anyLost()
{
    QMutexLocker lock(&lossMutex);
    return !losses().isEmpty();
}

std::function<void(const QString&)>& reconnectedHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

void setReconnectedHandler(std::function<void(const QString& connectionName)> handler)
{
    reconnectedHandler() = std::move(handler);
}

bool reconnect(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid())
        return false;
    db.close();
    bool cut = false;
    if (!attach(db, &cut))
        return false;
    {
        QMutexLocker lock(&lossMutex);
        losses().remove(connectionName);
    }
    if (reconnectedHandler())
        reconnectedHandler()(connectionName);
    return true;
}

bool takeLossNotice(const QString& connectionName)
{
    QMutexLocker lock(&lossMutex);
    auto it = losses().find(connectionName);
    if (it == losses().end())
        return true;  // already reconnected: the loss was still not told
    if (it->told)
        return false;
    it->told = true;
    return true;
}

quint64 attachmentOf(const QSqlDatabase& db)
{
    return db.isOpen() ? attachmentOf(db.driver()) : 0;
}

quint64 attachmentOf(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen() || driver->dbmsType() != QSqlDriver::Interbase)
        return 0;
    // The driver hands its attachment over as Firebird's own handle type.
    const QVariant h = driver->handle();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return 0;
    isc_db_handle handle{};
    std::memcpy(&handle, h.constData(), sizeof handle);
    return quint64(handle);
}

bool cancelRunningStatement(quint64 attachment)
{
    if (!attachment)
        return false;
    isc_db_handle handle = isc_db_handle(attachment);
    ISC_STATUS_ARRAY status{};
    // "Nothing to cancel" (the statement ended meanwhile) is a refusal too, and harmless.
    return fb_cancel_operation(status, &handle, fb_cancel_raise) == 0;
}

bool isDuplicateKey(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && code == kDuplicateKeySqlCode;
}

} // namespace Database
