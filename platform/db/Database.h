#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlDriver;

class IniFile;

// Who the programs are towards Firebird. The account is a setting of the installation:
// ISC_USER / ISC_PASSWORD first (Firebird's own variables), then Pele.ini [Firebird]
// Usuario / Senha, then Firebird's factory account. Never shown or logged.
struct DatabaseCredentials {
    QString user;
    QString password;

    static DatabaseCredentials fromSettings(const IniFile* ini);
};

namespace Database {

// Opens `location` on a new Qt connection named `connectionName`: a plain path opens the
// file with the embedded engine, "host:path" or "host/port:path" goes to a Firebird server.
// Text travels as UTF8 and NUMERIC values come back exact. An attach to a server ends by the
// server deadline (DatabaseReach.h). On failure the connection is removed and `error` holds a
// text that never contains the password.
QSqlDatabase open(const QString& connectionName, const QString& location,
                  const DatabaseCredentials& credentials, QString* error = nullptr);

// Closes and unregisters a connection opened by open().
void close(const QString& connectionName);

// The location as Firebird wants it: server strings unchanged, local paths resolved
// against the data folder with "/" separators.
QString firebirdLocation(const QString& location);

// Replaces every occurrence of a secret in a text meant for a user or a log.
QString scrub(QString text, const QString& secret);

// Whether an error is Firebird's unique or primary key violation.
bool isDuplicateKey(const QSqlError& error);

// A connection whose attachment is gone (the server stopped or restarted under it) is marked
// lost by the first statement that fails on it and opened again by the next action: see
// DatasetSql's connectionFor. The user is told once per loss.
QString connectionLostText();
// After a statement failed on the connection of this driver: whether its attachment is gone
// (a trivial probe fails too). A gone connection is marked lost and its name returned in `name`.
bool noteFailure(const QSqlDriver* driver, QString* name = nullptr);
bool isLost(const QString& connectionName);
// Whether any connection is marked lost now.
bool anyLost();
// Opens a lost connection again with the settings it was opened with; false while the server
// cannot be reached (it stays lost).
bool reconnect(const QString& connectionName);
// Called after a lost connection was opened again, with its name: what was read on it before the
// loss is stale, and the program reads again what it shows. Runs inside the action that
// reconnected, so a handler that reads queues its work.
void setReconnectedHandler(std::function<void(const QString& connectionName)> handler);
// The Firebird attachment under an open connection (0 when there is none), taken on the thread that
// uses the connection, so that another thread can cancel what runs on it.
quint64 attachmentOf(const QSqlDatabase& db);
quint64 attachmentOf(const QSqlDriver* driver);
// Makes the statement running on that attachment fail at once ("operation was cancelled"); its
// transaction can then be rolled back as after any error. For a program closing while a worker
// reads: callable from any thread while the attachment is open. False when Firebird refused.
bool cancelRunningStatement(quint64 attachment);

// True the first time it is asked for one loss of this connection: whether to tell the user.
bool takeLossNotice(const QString& connectionName);

} // namespace Database
