#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>

#include <ibase.h>

// The plan Firebird chose for a statement prepared on `db`, as isql's SET PLAN shows it ("PLAN ...");
// empty when the query was not prepared by the Firebird driver.
inline QString sqlPlan(const QSqlQuery& prepared, const QSqlDatabase& db)
{
    const QSqlResult* result = prepared.result();
    if (!result || !db.driver() || db.driver()->dbmsType() != QSqlDriver::Interbase)
        return {};
    // The driver hands the statement handle over as the handle's own integer type.
    const QVariant h = result->handle();
    if (!h.isValid() || h.metaType().sizeOf() != sizeof(isc_stmt_handle))
        return {};
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
    ISC_STATUS_ARRAY status{};
    const char items[] = {isc_info_sql_get_plan};
    char buffer[8192];
    if (isc_dsql_sql_info(status, &stmt, sizeof items, items, sizeof buffer, buffer) || buffer[0] != isc_info_sql_get_plan)
        return {};
    const int length = int(isc_vax_integer(buffer + 1, 2));
    return QString::fromLatin1(buffer + 3, length).trimmed();
}
