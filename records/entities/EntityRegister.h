#pragma once

#include "RegisterDeclaration.h"

#include <QSqlDatabase>

// The register of contracted entities (ENTIDADE) and what its key drags along.
namespace EntityRegister {

// Every column named ENTIDADE of every table but the register's own, read from the database, so
// that a table added to the schema follows an entity's rename without anyone adding it to a list.
QList<ColumnRef> referenceColumns(QSqlDatabase db, QString* error = nullptr);

// The register's declaration on `db`: rename over referenceColumns, delete refused while a
// contract names the entity, master data and documents removed with it.
RegisterDeclaration declaration(QSqlDatabase db);

} // namespace EntityRegister
