#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

class Money;

// The fixed formats of the programs: they never follow the machine's locale.
namespace Formats {

inline constexpr QChar DecimalSeparator = QLatin1Char('.');
inline constexpr QChar ThousandSeparator = QLatin1Char(',');
inline constexpr QChar DateSeparator = QLatin1Char('/');

QString amount(const Money& value);                 // "#,###,###,##0.00"
QString date(const QDate& value);                   // "dd/mm/yyyy"; invalid date -> ""
QString time(const QTime& value);                   // "hh:mm"
// Reads "dd/mm/yyyy" (one or two digit day and month are accepted); anything else -> nullopt.
std::optional<QDate> parseDate(const QString& text);

// Portuguese names, 1-based: month 1 = "Janeiro"; day 1 = Sunday ("Domingo"),
// the numbering of the program's calendar and of QDate::dayOfWeek() % 7 + 1.
QString monthName(int month);
QString shortMonthName(int month);   // "Jan" .. "Dez"
QString dayName(int dayOfWeekSundayFirst);
QString shortDayName(int dayOfWeekSundayFirst);   // "Dom" .. "Sáb"
int sundayFirstDayOfWeek(const QDate& date);

} // namespace Formats
