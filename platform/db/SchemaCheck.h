#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether a database holds the schema built into the programs (db/schema.sql). No table of the
// schema records its version: an older database is one that lacks tables or columns the programs
// read, which the database's own catalogue tells.
namespace SchemaCheck {

// The tables of a schema script and their columns, in capitals, as its CREATE TABLE statements
// declare them.
QMap<QString, QStringList> declaredColumns(const QString& script);

// What `db` lacks of the built-in schema: "TABLE" for a missing table, "TABLE.COLUMN" for a
// missing column of a table it has, tables in alphabetical order. Empty when nothing is missing, and
// when the catalogue cannot be read (then `error` says why).
QStringList missing(const QSqlDatabase& db, QString* error = nullptr);

} // namespace SchemaCheck
