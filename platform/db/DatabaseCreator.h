#pragma once

#include <QSqlDatabase>
#include <QString>

struct DatabaseCredentials;

// Makes new database files from the schema that is built into the programs.
namespace DatabaseCreator {

// The schema script (db/schema.sql) as compiled in.
QString schemaScript();

// Creates an empty Firebird file at a local path (dialect 3, WIN1252, 16K pages) and
// runs the schema on it, making its folder when it is missing. Fails when the file already exists;
// a failure the operating system reports is told in the users' words.
bool create(const QString& path, const DatabaseCredentials& credentials, QString* error = nullptr);

// Adds a user with type "A", every permission "S" and every business unit granted.
// The password is stored as a salted hash.
bool addAdministrator(QSqlDatabase& db, const QString& name, const QString& password, QString* error = nullptr);

} // namespace DatabaseCreator
