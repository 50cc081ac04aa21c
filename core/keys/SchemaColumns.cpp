/*
 * Reads the Firebird system tables to learn which user tables carry given columns, and tests names
 * before they are written into SQL. columnsNamed is the one-column case of tablesWithColumns and
 * pairs each table found with the column name in upper case.
 */
#include "SchemaColumns.h"

#include "db/SqlExec.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace SchemaColumns {

QStringList tablesWithColumns(QSqlDatabase db, const QStringList& columns, QString* error)
{
    if (columns.isEmpty())
        return {};
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A table has a field name only once, so its count reaches the number of names asked for only
    // when it has them all: of three names, a table with two counts 2 and drops out. The names
    // must therefore be distinct.
    q.prepare(QStringLiteral(
                  "SELECT TRIM(rf.RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS rf "
                  "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                  "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
                  "AND TRIM(rf.RDB$FIELD_NAME) IN (%1) "
                  "GROUP BY rf.RDB$RELATION_NAME HAVING COUNT(*) = ? "
                  "ORDER BY rf.RDB$RELATION_NAME")
                  .arg(marks.join(QLatin1Char(','))));
    // Firebird stores unquoted names in upper case, so the names are raised to match.
    for (const QString& c : columns)
        q.addBindValue(c.toUpper());
    q.addBindValue(int(columns.size()));
    QStringList tables;
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().databaseText();
        return {};
    }
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

QList<ColumnRef> columnsNamed(QSqlDatabase db, const QString& column, QString* error)
{
    QList<ColumnRef> refs;
    const QStringList tables = tablesWithColumns(db, {column}, error);
    for (const QString& t : tables)
        refs.append({t, column.toUpper()});
    return refs;
}

bool isPlainIdentifier(const QString& name)
{
    // One letter and up to 62 further characters, 63 in all; an empty name or one starting with a
    // digit does not match.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

} // namespace SchemaColumns
