#pragma once

#include <QString>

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

} // namespace Database
