#pragma once

#include <QDate>
#include <QString>
#include <optional>

class TDM;
struct SharedState;

namespace AdjustmentRules {

// The adjusted value: the value before plus the percentage of it.
double adjustedValue(double original, double percent);
// The percentage that takes `original` to `adjusted`; nothing when there is no value before.
std::optional<double> percentFrom(double original, double adjusted);
// Amounts compared as the currency holds them (four decimals).
bool sameAmount(double a, double b);

// The number of the amendment written for an adjustment of this date: "RC" and the day, month
// and year with two, two and four digits ("RC05032024"), so that no two dates share one.
QString amendmentNumber(const QDate& date);
// The number earlier versions gave it, without leading zeros ("RC532024"); 1 November and
// 11 January of one year both gave "RC1112024".
QString legacyAmendmentNumber(const QDate& date);
// The amendment's description: "Reajuste contratual: Indicador IPCA Percentual: 5.000%".
QString amendmentDescription(const QString& indicator, double percent);

struct Adjustment {
    QDate date;
    QString indicator;
    double original = 0;
    double adjusted = 0;
    double percent = 0;
};

// Writes the adjustment as an amendment of the contract in hand through dm.tblAditivos: the
// amendment already written for its date is updated (one with the legacy number only when it
// starts on that date), otherwise a new one is added. False when it could not be stored; the
// data module has said why.
bool writeAmendment(TDM& dm, const SharedState& state, const Adjustment& adjustment);

} // namespace AdjustmentRules
