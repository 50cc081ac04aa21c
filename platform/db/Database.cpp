#include "Database.h"

#include "FirebirdEnvironment.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"

#include <QSqlError>

namespace {
constexpr auto kDefaultUser = "SYSDBA";
// Firebird's factory password; installations set their own in Pele.ini or ISC_PASSWORD.
constexpr auto kDefaultPassword = "masterkey";

// The driver reports Firebird's SQLCODE; -803 is a violation of a primary or unique key.
constexpr int kDuplicateKeySqlCode = -803;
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
    if (!db.open()) {
        const QSqlError e = db.lastError();
        QString text = QStringLiteral("Não foi possível abrir a base de dados %1: %2")
                           .arg(firebirdLocation(location), e.databaseText().isEmpty() ? e.text() : e.databaseText());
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

bool isDuplicateKey(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && code == kDuplicateKeySqlCode;
}

} // namespace Database
