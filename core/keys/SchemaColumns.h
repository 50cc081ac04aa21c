#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One column of one table, as the rename and key services name them.
struct ColumnRef {
    QString table;
    QString column;

    bool operator==(const ColumnRef&) const = default;
};

// What the database itself says about its tables, so that a table added to the schema is
// taken into the key services without anyone having to remember a list.
namespace SchemaColumns {

// Every user table (views and system tables left out) that has all of `columns`, in name order.
QStringList tablesWithColumns(QSqlDatabase db, const QStringList& columns, QString* error = nullptr);

// Every table.column of the user tables whose column is named `column`, in table order.
QList<ColumnRef> columnsNamed(QSqlDatabase db, const QString& column, QString* error = nullptr);

// Whether a name can be written into a statement as a plain identifier.
bool isPlainIdentifier(const QString& name);

} // namespace SchemaColumns
