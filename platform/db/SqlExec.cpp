#include "SqlExec.h"

#include "Database.h"
#include "Dataset.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

QString connectionOf(const QSqlDriver* driver)
{
    if (!driver)
        return {};
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& n : names)
        if (QSqlDatabase::database(n, false).driver() == driver)
            return n;
    return {};
}

void tellLoss(const QString& connection)
{
    // Only the user-interface thread talks to the user; a worker's failure is told by the next
    // action there.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !Database::takeLossNotice(connection))
        return;
    DatasetError e;
    e.kind = DatasetError::Kind::ConnectionLost;
    e.message = Database::connectionLostText();
    e.connection = connection;
    Dataset::reportError(e);
}

// A connection lost earlier is opened again first. A query made on it before the loss holds the
// gone attachment, so it is made again on the reopened connection with what it was given.
bool ready(QSqlQuery& query, bool prepared)
{
    if (!Database::anyLost())
        return true;
    const QString name = connectionOf(query.driver());
    if (name.isEmpty() || !Database::isLost(name))
        return true;
    if (!Database::reconnect(name)) {
        tellLoss(name);
        return false;
    }
    const QString text = query.lastQuery();
    const QVariantList values = query.boundValues();
    const bool forwardOnly = query.isForwardOnly();
    query = QSqlQuery(QSqlDatabase::database(name, false));
    query.setForwardOnly(forwardOnly);
    if (prepared && !text.isEmpty()) {
        if (!query.prepare(text))
            return true;  // exec() fails and says why
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
    }
    return true;
}

bool failed(const QSqlQuery& query)
{
    QString name;
    if (Database::noteFailure(query.driver(), &name))
        tellLoss(name);
    return false;
}

} // namespace

namespace Database {

bool exec(QSqlQuery& query)
{
    if (!ready(query, true))
        return false;
    return query.exec() || failed(query);
}

bool exec(QSqlQuery& query, const QString& statement)
{
    if (!ready(query, false))
        return false;
    return query.exec(statement) || failed(query);
}

bool exec(QSqlQuery& query, const std::function<bool(QSqlQuery&)>& run)
{
    if (!ready(query, true))
        return false;
    return run(query) || failed(query);
}

} // namespace Database
