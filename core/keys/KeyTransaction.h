#pragma once

#include <QList>
#include <functional>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The outcome of a key change, rename or deletion: `ok`, or the Portuguese text to show.
struct KeyChangeResult {
    bool ok = false;
    QString message;

    static KeyChangeResult success() { return {true, {}}; }
    static KeyChangeResult failure(const QString& message) { return {false, message}; }
};

struct KeyStatement {
    QString sql;
    QVariantList values;
};

namespace KeyTransaction {

// Runs the statements in order inside one transaction of `db` and commits; the first failure
// rolls every statement back and comes back translated for the user. `check`, when given,
// runs first inside the same transaction and may refuse the whole change with its own text.
KeyChangeResult run(QSqlDatabase db, const QList<KeyStatement>& statements,
                    const std::function<QString(QSqlDatabase&, QString* error)>& check = {});

} // namespace KeyTransaction
