/*
 * Gives a test its own copy of the template database and runs SQL on it. The constructor makes the
 * copy, connect() opens and records connections to it, and the destructor closes them. exec() and
 * scalar() share the first recorded connection, and insert() goes through exec().
 */
#include "TestDatabase.h"

#include "db/Database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

QString TestDatabase::templatePath()
{
    const QString env = qEnvironmentVariable("VELMORA_TEMPLATE_DB");
    return env.isEmpty() ? QStringLiteral(VELMORA_TEMPLATE_DB) : env;
}

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        return;
    const QString target = m_dir.path() + QStringLiteral("/test.fdb");
    if (!QFile::copy(templatePath(), target)) {
        qWarning("Template database %s could not be copied", qPrintable(templatePath()));
        return;
    }
    // QFile::copy carries the template's permissions over, so a read-only template would otherwise
    // give a read-only copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                      | QFile::ReadOther | QFile::WriteOther);
    // Set last, so isValid() stays false when an earlier step returns.
    m_path = target;
}

TestDatabase::~TestDatabase()
{
    // Runs before m_dir is destroyed, so the connections close before the folder is removed.
    for (const QString& name : std::as_const(m_connections))
        Database::close(name);
}

QSqlDatabase TestDatabase::connect(QString* error)
{
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = Database::open(name, m_path, DatabaseCredentials::fromSettings(nullptr), error);
    if (db.isValid())
        m_connections << name;
    return db;
}

QSqlDatabase TestDatabase::own()
{
    // This may be a connection the test got from connect(), so exec() then joins a transaction
    // open on it.
    if (!m_connections.isEmpty())
        return QSqlDatabase::database(m_connections.first());
    QString error;
    QSqlDatabase db = connect(&error);
    if (!db.isValid())
        qWarning("%s", qPrintable(error));
    return db;
}

bool TestDatabase::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(own());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        qWarning("SQL failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    return true;
}

bool TestDatabase::insert(const QString& table, const QVariantMap& row)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i)
        marks << QStringLiteral("?");
    // QVariantMap gives keys and values in the same key order, so {B: 2, A: 1} becomes (A,B)
    // VALUES (?,?) bound to 1, 2.
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, row.keys().join(u','), marks.join(u',')),
                row.values());
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(own());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    // A failed statement and an empty result look alike to the caller, and neither logs a warning.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}
