#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// What the date edits do with a typed text, free of any widget so that every rule can be
// checked on its own. A "completed" text always has the form dd/mm/yyyy (a year of at least
// four digits); the separator is the program's date separator.
namespace DateText {

// The one character the date edits turn into the separator while typing.
inline constexpr QChar TypedSeparator = QLatin1Char('.');

// Day, month and year as read from the fixed positions of a completed text.
struct DateParts {
    int day = 0;
    int month = 0;
    int year = 0;
};

// Completes a typed text: keeps digits and separators, splits into day, month and year,
// pads day and month to two digits and fills a short or missing year from currentYear.
// overCentury (0..99, 0 = off) moves a two-digit year above it into the previous century.
QString CompleteDateText(const QString& text, int overCentury, int currentYear);

// Reads characters 1-2, 4-5 and 7-10. With twoDigitYear, an eight-character text
// ("15/03/26") takes its year in the century of currentYear.
DateParts DecodeDateText(const QString& text, bool twoDigitYear = false, int currentYear = 0);

// No digit from 1 to 9: zeros, separators and blanks only.
bool IsEmptyDate(const QString& text);
bool IsValidDate(const QString& completed);
int MonthLength(int month, int year);
// A date that no calendar has: a month above 12, or a day past the end of its month (in
// the year typed, else in `currentYear`). A part left out (zero) is missing, not wrong.
bool IsNonexistentDate(const QString& completed, int currentYear);

// Repairs a completed text: a missing year, month or day comes from today, a month above 12
// becomes 12, a day past the month's end becomes its last day.
QString FixDate(const QString& completed, const QDate& today, bool century);

// "dd/mm/yyyy", or "dd/mm/yy" without century.
QString FormatDate(const QDate& date, bool century);
QString FormatDate(const DateParts& parts, bool century);

// The date of a completed (or fixed) text, or a null QDate when the text is empty or invalid.
QDate DateOf(const QString& text, bool twoDigitYear = false, int currentYear = 0);

// A typed character as the date edits take it: "." stands for the separator.
QChar TypedChar(QChar typed);

} // namespace DateText
