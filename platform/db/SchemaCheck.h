#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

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

// The objects of a schema script that an existing database can be given without touching its
// rows: indexes and sequences, each with the statement that creates it.
struct Addition {
    enum class Kind { Index, Sequence } kind;
    QString name;        // in capitals
    QString statement;
};
QVector<Addition> declaredAdditions(const QString& script);

// Creates the indexes and sequences of the built-in schema that `db` lacks, one committed statement
// each, and returns the names created. One that cannot be created (the table in use, duplicates
// under a unique index, a missing table) is left for the next opening and said in `errors`: the
// programs work without it, only slower or without that guard.
QStringList addMissing(const QSqlDatabase& db, QStringList* errors = nullptr);

} // namespace SchemaCheck
