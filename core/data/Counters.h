#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Numbers handed out from counters of the settings row (CONFIGURA), such as REGPRODUTO for
// product lines and REGFORNECE for requests.
//
// The counters are stored one below the number last given: with the counter at 41 a draw
// leaves 42 in the settings row and hands out 43; the next draw leaves 43 and hands out 44.
//
// Each draw is one UPDATE ... RETURNING on the caller's connection, committed at once, so two
// workstations (or two modules) drawing at the same moment never receive the same number and the
// rest of the settings row is never written.

// Adds 1 to the counter and returns its new stored value; nullopt when the settings row is
// missing or the statement fails (`error` then says why). An empty counter counts as 0.
std::optional<qint64> incrementSettingsCounter(const QSqlDatabase& db, const QString& column,
                                               QString* error = nullptr);

// The next number to give under the one-below convention: the new stored value plus 1.
std::optional<qint64> drawSettingsCounter(const QSqlDatabase& db, const QString& column,
                                          QString* error = nullptr);
