#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>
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
QString shortDayName(int dayOfWeekSundayFirst);   // "Dom" .. "Sab"
int sundayFirstDayOfWeek(const QDate& date);

} // namespace Formats

namespace Formats {

// Number patterns of the old programs: "#,###,###,##0.00" (grouping when a "," is present,
// decimals after "."), "##0.0000", "##0.00%" ("%" is a plain character: the stored values are
// already percentages; "0.00 %" keeps its space). Other plain characters stay where they stand.
// Sections for positive;negative;zero values: "#,0.00;(#,0.00)" shows -1234.5 as "(1,234.50)".
// Money keeps exact digits; rounding is half-even.
QString number(const Money& value, const QString& pattern);
QString number(double value, const QString& pattern);
// Date and time patterns of the old programs: "dd/mm/yyyy", "dd/mm/yyyy hh:nn", "hh:nn",
// "HH:mm" (after an hour, "mm" means minutes; "yyy" is a four-digit year).
QString dateTime(const QDateTime& value, const QString& pattern);
// A field value shown with its display pattern; an empty pattern gives the plain text.
QString display(const QVariant& value, const QString& pattern);
// An edit mask of the old programs ("!99/99/0000;1;_") in Qt's input-mask syntax.
QString inputMask(const QString& oldMask);

} // namespace Formats
