/*
 * Turns loosely typed dates into fixed-position text, and that text into numbers or a QDate.
 * CompleteDateText comes first: it puts the day at position 0, the month at 3 and the year at 6,
 * and DecodeDateText reads those positions without looking at the separators. A zero part means
 * missing: IsValidDate and DateOf turn it down, IsNonexistentDate lets it pass, and FixDate fills
 * it from today.
 */
#include "dateedit/DateText.h"

#include "values/Formats.h"

namespace DateText {

namespace {

// QChar::isDigit would also accept the digits of other scripts; only 0 to 9 count here.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A fixed-position field of a completed text, blanks removed; 0 when empty or not a number.
int fieldAt(const QString& text, int from, int length)
{
    QString field = text.mid(from, length);
    field.remove(QLatin1Char(' '));
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CompleteDateText(const QString& text, int overCentury, int currentYear)
{
    const QChar sep = Formats::DateSeparator;
    QString kept;
    kept.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (isAsciiDigit(c) || c == sep)
            kept += c;
    }
    // The two extra separators make sure that end1 and end2 are found even when none was typed:
    // "5" becomes "5//", which gives day 5 and an empty month and year.
    kept += sep;
    kept += sep;

    const qsizetype end1 = kept.indexOf(sep);
    const qsizetype end2 = kept.indexOf(sep, end1 + 1);
    const qsizetype end3 = kept.indexOf(sep, end2 + 1);
    const QString part1 = kept.left(end1);
    const QString part2 = kept.mid(end1 + 1, end2 - end1 - 1);
    const QString part3 = end3 < 0 ? kept.mid(end2 + 1) : kept.mid(end2 + 1, end3 - end2 - 1);

    const QString day = (QStringLiteral("00") + part1).right(2);
    const QString month = (QStringLiteral("00") + part2).right(2);
    // A year left out becomes "0000". It already has four digits, so the steps below leave it
    // alone and it stays recognisable as missing for FixDate.
    QString year = part3.isEmpty() ? QStringLiteral("0000") : part3;

    // The missing leading digits are taken from base. With currentYear 2026 and overCentury 50,
    // "75" is above the pivot, so base drops to 1926 and gives 1975; "30" stays with 2026 and
    // gives 2030.
    int base = currentYear;
    if (overCentury != 0 && year.size() < 3 && year.toInt() > overCentury)
        base -= 100;
    if (year.size() < 4)
        year = QString::number(base).left(4 - year.size()) + year;

    return day + sep + month + sep + year;
}

DateParts DecodeDateText(const QString& text, bool twoDigitYear, int currentYear)
{
    DateParts p;
    p.day = fieldAt(text, 0, 2);
    p.month = fieldAt(text, 3, 2);
    p.year = fieldAt(text, 6, 4);
    if (twoDigitYear && text.size() == 8)
        p.year = currentYear / 100 * 100 + fieldAt(text, 6, 2);
    return p;
}

bool IsEmptyDate(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= '1' && c.unicode() <= '9')
            return false;
    }
    return true;
}

int MonthLength(int month, int year)
{
    static const char lengths[] = "312831303130313130313031";
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    // Each month has two characters in the table: month 4 reads indexes 6 and 7, '3' and '0',
    // which makes 30.
    return (lengths[2 * month - 2] - '0') * 10 + (lengths[2 * month - 1] - '0');
}

bool IsValidDate(const QString& completed)
{
    const DateParts p = DecodeDateText(completed);
    return p.day != 0 && p.month >= 1 && p.month <= 12 && p.day <= MonthLength(p.month, p.year)
        && p.year != 0;
}

bool IsNonexistentDate(const QString& completed, int currentYear)
{
    const DateParts p = DecodeDateText(completed);
    if (p.month > 12)
        return true;
    // The year matters only for 29/02: with none typed, currentYear decides whether that day
    // exists.
    return p.day > 0 && p.month >= 1 && p.day > MonthLength(p.month, p.year != 0 ? p.year : currentYear);
}

QString FixDate(const QString& completed, const QDate& today, bool century)
{
    DateParts p = DecodeDateText(completed);
    if (p.year == 0)
        p.year = today.year();
    if (p.month == 0)
        p.month = today.month();
    else if (p.month > 12)
        p.month = 12;
    if (p.day == 0)
        p.day = today.day();
    // The length is looked up only once year and month are settled: "29/02/0000" repaired in 2026
    // first gets that year and then ends on the 28th.
    const int last = MonthLength(p.month, p.year);
    if (p.day > last)
        p.day = last;
    return FormatDate(p, century);
}

QString FormatDate(const DateParts& parts, bool century)
{
    const QChar sep = Formats::DateSeparator;
    const QString year = century ? QStringLiteral("%1").arg(parts.year, 4, 10, QLatin1Char('0'))
                                 : twoDigits(parts.year % 100);
    return twoDigits(parts.day) + sep + twoDigits(parts.month) + sep + year;
}

QString FormatDate(const QDate& date, bool century)
{
    if (!date.isValid())
        return QString();
    return FormatDate(DateParts{date.day(), date.month(), date.year()}, century);
}

QDate DateOf(const QString& text, bool twoDigitYear, int currentYear)
{
    if (IsEmptyDate(text))
        return QDate();
    // The parts are checked before the QDate is built, so a day past its month's end gives a null
    // date and is not moved to another day.
    const DateParts p = DecodeDateText(text, twoDigitYear, currentYear);
    if (p.day == 0 || p.month < 1 || p.month > 12 || p.year == 0 || p.day > MonthLength(p.month, p.year))
        return QDate();
    return QDate(p.year, p.month, p.day);
}

QChar TypedChar(QChar typed)
{
    return typed == TypedSeparator ? Formats::DateSeparator : typed;
}

} // namespace DateText
