#pragma once

#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

// The budget forecast: each current contract's available balance spread evenly over the days of its
// term, summed per monthly period over the twelve months from a chosen day. No widgets here.

struct ForecastPeriod {
    QDate start;
    QDate end;
    // "dd/mm/yyyy a dd/mm/yyyy"
    QString text() const;
};

constexpr int kForecastPeriods = 12;
using ForecastPeriods = std::array<ForecastPeriod, kForecastPeriods>;
using ForecastAmounts = std::array<Money, kForecastPeriods>;

// The last day of a month: the first day of the next month (January of the next year after
// December) minus one day.
QDate UltimoDia(int year, int month);

// Period 1 runs from `from` to the end of its month; periods 2 to 12 are the eleven whole calendar
// months after it.
ForecastPeriods forecastPeriods(const QDate& from);

// The day an empty contract date counts as: the zero date of the date scale.
QDate forecastZeroDate();

// One contract's shares of the periods and their sum.
struct ForecastShares {
    ForecastAmounts shares{};
    Money total;
};

// The balance spread over the term: a per-day value of balance ÷ days of the term (both ends
// counted), rounded half-even to four decimals, times the term's days inside each period. Empty
// when the term starts after it ends (such a contract is left out and not counted). Empty dates
// count as forecastZeroDate().
std::optional<ForecastShares> forecastShares(QDate start, QDate end, const Money& balance, const ForecastPeriods& periods);

// Which contracts a run reads.
struct ForecastFilter {
    QString natureza;               // the nature box's text; one starting with "Todas" takes every nature
    bool includeSuspended = true;   // contracts in phase 999
    // Users who are not administrators see only their business units' contracts.
    bool restricted = false;
    QString usuario;
};

// Whether the nature box's text picks one nature.
bool forecastFiltersNature(const QString& natureza);

// A listed contract: one with a positive forecast.
struct ForecastRow {
    QVariant ano;
    QString contrato, entidade, unidadeNegocio, naturezaDesp, tipo;
    QDate dtInicio, dtFinal;   // invalid when the contract's date is empty
    ForecastShares shares;
};

struct ForecastTotals {
    ForecastAmounts periods{};
    Money grand;
    int contracts = 0;   // counted, listed or not
};

struct BudgetForecast {
    ForecastPeriods periods{};
    ForecastTotals totals;
    // Ordered by nature, year, contract and entity.
    QVector<ForecastRow> rows;
};

// Told after each counted contract, with the totals so far.
using ForecastProgress = std::function<void(const ForecastTotals&)>;

// GeraPrevisao: the forecast of the contracts that are not closed (ATIVO other than 1) under the
// filter, from the day `from`. Empty (with *error) when the contracts cannot be read. `today` is
// the day the balance is worked out on.
std::optional<BudgetForecast> GeraPrevisao(const QSqlDatabase& db, const QDate& from, const ForecastFilter& filter,
                                           const QDate& today, const ForecastProgress& progress = {},
                                           QString* error = nullptr);
