#pragma once

#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

class MemoryTable;
class QObject;

// Where the month's payments of the contracts not closed fall: each contract paid on its base day
// (or its start day) of the current month. No widgets: the window shows what these fill.
namespace PaymentDateProjection {

// Day `dia` of `today`'s month, lowered to the month's last day; nothing when the day makes no
// date (0 or negative).
std::optional<QDate> projectedDate(int dia, const QDate& today);

// The list of the contracts with a base day (TblAlertaPagto): DIA (day of DATA, calculated),
// ENTIDADE, ANO, CONTRATO, UNIDADENEGOCIO, VALOR and the hidden DATA, ordered by date and contract.
std::unique_ptr<MemoryTable> makeList(QObject* parent = nullptr);
// The projected total of each date: DATA (shown "dd") and VALOR, in date order.
std::unique_ptr<MemoryTable> makeDays(QObject* parent = nullptr);

struct Outcome {
    Money total;              // the sum of the per-day values
    bool listRead = true;     // the base-day contracts could be read
    bool stored = true;       // ALERTAPAGTO was rewritten (false: it kept what it held)
};

// Fills `list` with the base-day contracts projected on `today`'s month. ALERTAPAGTO is emptied and,
// with `startDayContracts`, refilled with the other contracts projected on their start day (a
// contract without start date is left out), all in one transaction, so a rerun never adds to what
// an earlier one wrote. `days` then holds ALERTAPAGTO's sums per date.
Outcome Pesquisa(const QSqlDatabase& db, MemoryTable& list, MemoryTable& days, bool startDayContracts,
                 const QDate& today);

// The synthesis report's total line: "Total.... " and the amount with two decimals, no grouping.
QString synthesisTotal(const Money& total);

} // namespace PaymentDateProjection
