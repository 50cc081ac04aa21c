#pragma once

#include "RegisterDeclaration.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QVariant>

class Dataset;

// The register of contracted entities (ENTIDADE) and what its key drags along.
namespace EntityRegister {

// Every column named ENTIDADE of every table but the register's own, read from the database, so
// that a table added to the schema follows an entity's rename without anyone adding it to a list.
QList<ColumnRef> referenceColumns(QSqlDatabase db, QString* error = nullptr);

// The register's declaration on `db`: rename over referenceColumns, delete refused while a
// contract names the entity, master data and documents removed with it.
// When the tables cannot be read, *error says why and the declaration must not rename.
RegisterDeclaration declaration(QSqlDatabase db, QString* error = nullptr);

} // namespace EntityRegister

// A window that reopens one of the module's entity datasets on the entity in hand puts it back
// on the entity it stood on when the window closes, so that the main window, which keeps those
// datasets on its contract's entity, never shows another entity's data.
class SharedEntityFilter {
public:
    explicit SharedEntityFilter(Dataset* dataset);
    ~SharedEntityFilter();
    SharedEntityFilter(const SharedEntityFilter&) = delete;
    SharedEntityFilter& operator=(const SharedEntityFilter&) = delete;

private:
    QPointer<Dataset> m_dataset;
    bool m_wasOpen = false;
    QVariant m_entity;
};
