/*
 * Runs a list of statements as one unit: begin, optional check, each statement in order, commit.
 * Once the transaction has begun, each way out passes through the commit or through the rollback
 * in `abandon`, and the first failure ends the run.
 */
#include "KeyTransaction.h"

#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KeyTransaction {

namespace {

QString errorText(const QSqlError& e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text() : text;
}

} // namespace

KeyChangeResult run(QSqlDatabase db, const QList<KeyStatement>& statements,
                    const std::function<QString(QSqlDatabase&, QString* error)>& check)
{
    if (!db.isOpen())
        return KeyChangeResult::failure(translateError(QStringLiteral("Base de dados não conectada.")));
    if (!db.transaction())
        return KeyChangeResult::failure(translateError(errorText(db.lastError())));

    // Callers build the message before this is entered, so the error text is read before the
    // rollback can replace it.
    auto abandon = [&db](const QString& message) {
        db.rollback();
        return KeyChangeResult::failure(message);
    };

    if (check) {
        QString error;
        // The error is looked at before the refusal, because a check that could not read the
        // database has no valid answer to give.
        const QString refusal = check(db, &error);
        if (!error.isEmpty())
            return abandon(translateError(error));
        if (!refusal.isEmpty())
            return abandon(refusal);
    }

    for (const KeyStatement& s : statements) {
        QSqlQuery q(db);
        if (!q.prepare(s.sql))
            return abandon(translateError(errorText(q.lastError())));
        for (const QVariant& v : s.values)
            q.addBindValue(v);
        if (!Database::exec(q))
            return abandon(translateError(errorText(q.lastError())));
    }
    if (!db.commit())
        return abandon(translateError(errorText(db.lastError())));
    return KeyChangeResult::success();
}

} // namespace KeyTransaction
