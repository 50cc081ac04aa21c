#pragma once

#include <QString>

#include <functional>

class QSqlQuery;

// Statements run straight on a connection (look-ups, counts, updates outside the datasets) meet
// a lost connection as the datasets do: a connection marked lost is opened again before the
// statement runs (the query is made again on it with its text and bound values), and a failure
// because the attachment is gone marks the connection lost and is told once per loss through the
// datasets' error sink, so that a count never shows a silent 0.
namespace Database {

// Runs a prepared query (its values bound).
bool exec(QSqlQuery& query);
// Runs a statement text on the query's connection.
bool exec(QSqlQuery& query, const QString& statement);
// Runs a prepared query as exec(QSqlQuery&) does, with `run` doing the running (a plain
// query.exec(), and whatever must go with it, such as a deadline): whether it ran. The check of
// the connection that follows a failure comes after `run` has returned.
bool exec(QSqlQuery& query, const std::function<bool(QSqlQuery&)>& run);

} // namespace Database
