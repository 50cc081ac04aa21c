#pragma once

#include "KeyTransaction.h"
#include "SchemaColumns.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariant>

// Gives a register's key a new value in every column that holds it, as one transaction.
class KeyRenameService {
public:
    explicit KeyRenameService(QSqlDatabase db) : m_db(std::move(db)) {}

    // Sets every listed column holding `oldValue` to `newValue`. `owner` is the register's own table
    // and key column: when it already holds `newValue` the rename is refused and nothing changes.
    // The owner's row itself moves only when `owner` is in `columns` (the lists from
    // SchemaColumns::columnsNamed hold it). An empty or unchanged old value renames nothing: a new
    // register row has no references yet. The comparison is exact, so "abc" to "ABC" renames.
    KeyChangeResult rename(const ColumnRef& owner, const QList<ColumnRef>& columns, const QVariant& oldValue,
                           const QVariant& newValue) const;

    static QString takenValueMessage(const QVariant& value);

private:
    QSqlDatabase m_db;
};
