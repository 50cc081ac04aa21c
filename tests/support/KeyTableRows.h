#pragma once

#include "TestDatabase.h"
#include "keys/ContractKeyService.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

// Rows for every table of the schema, filled by what the schema requires, and the whole
// database read back as text: for tests that must see that a change reached every table, or
// that a failure left every table as it was.
namespace KeyTableRows {

inline const QStringList kKeyColumns{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};

struct ColumnInfo {
    QString name;
    int type = 0;
    int length = 0;
    bool notNull = false;
};

inline QStringList userTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                          "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

inline QList<ColumnInfo> columnsOf(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS rf "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ? "
        "ORDER BY rf.RDB$FIELD_POSITION"));
    q.addBindValue(table);
    q.exec();
    QList<ColumnInfo> cols;
    while (q.next())
        cols.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt() != 0});
    return cols;
}

// A value for a required column that no other generated row has, short enough for the column.
inline QVariant generatedValue(const ColumnInfo& c)
{
    static int counter = 0;
    const int n = ++counter;
    switch (c.type) {
    case 7: case 8: case 16: case 10: case 27:
        return 1000 + n;
    case 12:
        return QDate(2020, 1, 1).addDays(n);
    case 13:
        return QTime(0, 0).addSecs(n);
    case 35:
        return QDateTime(QDate(2020, 1, 1).addDays(n), QTime(8, 0));
    default:
        return QString::number(n, 36).right(qMax(1, c.length)).toUpper();
    }
}

// Inserts one row into `table` with `fixed` and a value for every other required column, so the
// filler follows the schema when tables or required columns are added.
inline bool fillRow(TestDatabase& db, QSqlDatabase conn, const QString& table, const QVariantMap& fixed)
{
    QVariantMap row;
    for (const ColumnInfo& c : columnsOf(conn, table)) {
        if (fixed.contains(c.name))
            row.insert(c.name, fixed.value(c.name));
        else if (c.notNull)
            row.insert(c.name, generatedValue(c));
        // A nullable text gets a value too, to show that the other columns travel untouched.
        else if (c.type == 37 && c.length >= 8)
            row.insert(c.name, QStringLiteral("v") + generatedValue(c).toString());
    }
    return db.insert(table, row);
}

inline QVariantMap keyMap(const ContractKeyValues& k)
{
    return {{QStringLiteral("ANO"), k.ano}, {QStringLiteral("CONTRATO"), k.contrato},
            {QStringLiteral("ENTIDADE"), k.entidade}};
}

inline QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// The rows of a table as text, leaving out `skip` columns, sorted.
inline QStringList rowsAsText(QSqlDatabase db, const QString& sql, const QVariantList& values, const QStringList& skip = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            if (!skip.contains(r.fieldName(i)))
                cells << r.fieldName(i) + QLatin1Char('=') + cell(q.value(i));
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Every row of every user table.
inline QStringList snapshot(QSqlDatabase db)
{
    QStringList all;
    for (const QString& t : userTables(db)) {
        for (const QString& row : rowsAsText(db, QStringLiteral("SELECT * FROM %1").arg(t), {}))
            all << t + QLatin1Char(':') + row;
    }
    return all;
}

inline QStringList rowsOfKey(QSqlDatabase db, const QString& table, const ContractKeyValues& k)
{
    return rowsAsText(db, QStringLiteral("SELECT * FROM %1 WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?").arg(table),
                      {k.ano, k.contrato, k.entidade}, kKeyColumns);
}


} // namespace KeyTableRows
