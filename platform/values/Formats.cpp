/*
 * Turns amounts, numbers, dates and times into text, reads typed dates and translates input masks
 * to Qt's notation. display() picks the formatter by the type stored in the variant and supplies a
 * default pattern where needed. Numbers take one path: the pattern is split into sections, the
 * magnitude is written with the decimals of the positive section, and that text decides whether
 * the value counts as zero. Amounts and doubles share this path through overloads of digitsOf().
 */
#include "Formats.h"

#include "Money.h"

#include <QRegularExpression>
#include <array>

namespace Formats {

namespace {
const std::array<const char*, 12> kMonths = {
    "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
    "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
const std::array<const char*, 12> kShortMonths = {
    "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
const std::array<const char*, 7> kDays = {
    "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
const std::array<const char*, 7> kShortDays = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sab"};
} // namespace

QString amount(const Money& value)
{
    return value.format();
}

QString date(const QDate& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString time(const QTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("hh:mm")) : QString();
}

std::optional<QDate> parseDate(const QString& text)
{
    // Day and month may have one digit, the year needs four, and blanks around the text are
    // accepted.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // The expression only checks the shape: "31/02/2024" matches it but is no date.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

QString shortMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kShortMonths[month - 1]) : QString();
}

QString dayName(int day)
{
    return day >= 1 && day <= 7 ? QString::fromUtf8(kDays[day - 1]) : QString();
}

QString shortDayName(int day)
{
    return day >= 1 && day <= 7 ? QString::fromUtf8(kShortDays[day - 1]) : QString();
}

int sundayFirstDayOfWeek(const QDate& date)
{
    // Qt counts Monday as 1 to Sunday as 7. Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7,
    // the numbering dayName() and shortDayName() expect.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace Formats

#include <QVariant>
#include <cmath>

namespace Formats {

namespace {

// One section of a number pattern, taken apart by parseSection().
struct NumberPattern {
    bool grouping = false;
    int decimals = 0;
    QString prefix;   // plain characters before the digits ("(")
    QString suffix;   // and after them (" %", ")")
    bool hasDigits = false;   // a section of plain text ("-" for zero) is printed as it stands
};

bool isDigitPlace(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Everything from the first to the last digit place is the number; the rest is prefix and suffix.
// "(#,0.00)" gives "(" and ")", grouping and 2 decimals. In a section without digit places, such
// as "-", the first loop runs to the end and the whole text becomes the prefix.
NumberPattern parseSection(const QString& pattern)
{
    NumberPattern p;
    qsizetype begin = 0;
    while (begin < pattern.size() && !isDigitPlace(pattern[begin]))
        ++begin;
    qsizetype end = pattern.size();
    while (end > begin && !isDigitPlace(pattern[end - 1]))
        --end;
    p.prefix = pattern.left(begin);
    p.suffix = pattern.mid(end);
    const QString digits = pattern.mid(begin, end - begin);
    p.hasDigits = !digits.isEmpty();
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    // Only a comma before the point asks for grouping.
    p.grouping = digits.left(dot < 0 ? digits.size() : dot).contains(QLatin1Char(','));
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < digits.size(); ++i) {
            const QChar c = digits[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++p.decimals;
            else
                break;
        }
    }
    return p;
}

// A pattern may hold sections for positive;negative;zero values, as "#,0.00;(#,0.00)": the
// negative section shows the value without its sign.
struct NumberSections {
    NumberPattern positive;
    NumberPattern negative;
    NumberPattern zero;
    bool hasNegative = false;
    bool hasZero = false;
};

// A missing or empty section falls back to the positive one, while its flag stays false so that
// formatted() can tell the difference. "0.00;;-" has no negative section but prints "-" for zero.
NumberSections parsePattern(const QString& pattern)
{
    const QStringList parts = pattern.split(QLatin1Char(';'));
    NumberSections s;
    s.positive = parseSection(parts[0]);
    s.hasNegative = parts.size() > 1 && !parts[1].isEmpty();
    s.negative = s.hasNegative ? parseSection(parts[1]) : s.positive;
    s.hasZero = parts.size() > 2 && !parts[2].isEmpty();
    s.zero = s.hasZero ? parseSection(parts[2]) : s.positive;
    return s;
}

QString digitsOf(const Money& value, const NumberPattern& p)
{
    // Money is asked for at most 4 decimals; further places are filled with zeros, so a pattern
    // with 6 gets "00" appended.
    QString out = value.format(DecimalSeparator, ThousandSeparator, p.grouping, std::min(p.decimals, 4));
    if (p.decimals > 4)
        out += QString(p.decimals - 4, QLatin1Char('0'));
    return out;
}

// Expects a value without sign: a minus would be counted as a digit when the groups are set.
QString digitsOf(double value, const NumberPattern& p)
{
    const QString digits = QString::number(value, 'f', p.decimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = digits.section(QLatin1Char('.'), 1);
    // Goes from right to left so that an insertion does not shift the positions still to come.
    // "1234567" gets separators at 4 and then at 1.
    if (p.grouping)
        for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
            whole.insert(pos, ThousandSeparator);
    return frac.isEmpty() ? whole : whole + DecimalSeparator + frac;
}

bool allZero(const QString& digits)
{
    for (QChar c : digits)
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}

// Takes the magnitude and the sign separately, because a negative section shows the value without
// a minus.
template <typename Value>
QString formatted(const Value& magnitude, bool negative, const NumberSections& s)
{
    QString digits = digitsOf(magnitude, s.positive);
    // Judged by the written digits and not by the value: -0.001 with two decimals shows only
    // zeros, so it counts as zero and gets no minus sign.
    if (allZero(digits)) {
        // A zero section of plain text lies entirely in its prefix, so that alone is printed.
        if (s.hasZero)
            return s.zero.hasDigits ? s.zero.prefix + digitsOf(magnitude, s.zero) + s.zero.suffix : s.zero.prefix;
        return s.positive.prefix + digits + s.positive.suffix;
    }
    if (!negative)
        return s.positive.prefix + digits + s.positive.suffix;
    if (s.hasNegative)
        return s.negative.prefix + digitsOf(magnitude, s.negative) + s.negative.suffix;
    // Without a negative section the minus goes in front of the prefix, not directly before the
    // digits.
    return QLatin1Char('-') + s.positive.prefix + digits + s.positive.suffix;
}

} // namespace

QString number(const Money& value, const QString& pattern)
{
    if (!value.isValid())
        return Money::overflowText();
    const NumberSections s = parsePattern(pattern.isEmpty() ? QStringLiteral("0.00") : pattern);
    return formatted(value.abs(), value.isNegative(), s);
}

QString number(double value, const QString& pattern)
{
    // Infinity and NaN have no digits to print and give an empty text.
    if (!std::isfinite(value))
        return {};
    const NumberSections s = parsePattern(pattern.isEmpty() ? QStringLiteral("0.##########") : pattern);
    // With up to 4 decimals the value goes through Money when it can be converted, and then prints
    // exactly like that amount. More decimals, or a value Money cannot take, use the double
    // directly.
    if (s.positive.decimals <= 4 && s.negative.decimals <= 4) {
        if (const auto m = Money::fromDouble(value))
            return number(*m, pattern);
    }
    return formatted(std::fabs(value), value < 0, s);
}

// Walks the pattern in runs of one letter, ignoring case: "dd" is one run of 2. Runs longer than
// the known forms do not give names, so "dddd" prints the two-digit day.
QString dateTime(const QDateTime& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    QString out;
    const QString p = pattern;
    // Tells whether "m" means minutes or the month. In "hh:mm dd/mm" the first "mm" follows the
    // hour and is minutes; the blank then clears the flag and the second is the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        qsizetype n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        if (c == QLatin1Char('d')) {
            out += n >= 2 ? value.toString(QStringLiteral("dd")) : QString::number(value.date().day());
        } else if (c == QLatin1Char('m')) {
            if (afterHour)
                out += value.toString(QStringLiteral("mm"));
            else
                out += n >= 2 ? value.toString(QStringLiteral("MM")) : QString::number(value.date().month());
        } else if (c == QLatin1Char('y')) {
            out += n == 2 ? value.toString(QStringLiteral("yy")) : value.toString(QStringLiteral("yyyy"));
        } else if (c == QLatin1Char('h')) {
            out += value.toString(QStringLiteral("HH"));
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            // "n" is minutes wherever it stands, which is why the default patterns use it.
            out += value.toString(QStringLiteral("mm"));
        } else if (c == QLatin1Char('s')) {
            out += value.toString(QStringLiteral("ss"));
        } else {
            // Copied from the pattern itself, not from the lower-cased `c`, so that literal text
            // keeps its case.
            out += p.mid(i, n);
            // The colon must keep the flag, or the "mm" in "hh:mm" would print the month.
            if (c != QLatin1Char(':'))
                afterHour = false;
        }
        i += n;
    }
    return out;
}

QString display(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        // startOfDay gives the first valid moment of the day, as midnight can be missing on a day
        // when the clocks change.
        return dateTime(value.toDate().startOfDay(), pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy") : pattern);
    case QMetaType::QDateTime:
        return dateTime(value.toDateTime(), pattern.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : pattern);
    case QMetaType::QTime:
        // The date only serves to build a valid QDateTime; it shows only if the pattern has date
        // letters.
        return dateTime(QDateTime(QDate(2000, 1, 1), value.toTime()), pattern.isEmpty() ? QStringLiteral("hh:nn") : pattern);
    case QMetaType::Double:
    case QMetaType::Float:
        return pattern.isEmpty() ? QString::number(value.toDouble(), 'g', 15) : number(value.toDouble(), pattern);
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (pattern.isEmpty())
            return QString::number(value.toLongLong());
        // A whole number beyond the amounts still has its digits.
        if (const Money m = Money::fromInt(value.toLongLong()); m.isValid())
            return number(m, pattern);
        return number(value.toDouble(), pattern);
    default:
        break;
    }
    // The id of a registered type is assigned at run time, so it cannot be a case label above.
    if (value.typeId() == qMetaTypeId<Money>())
        return pattern.isEmpty() ? value.value<Money>().format() : number(value.value<Money>(), pattern);
    return value.toString();
}

// Translates character by character; for example "!99/99/0000;1;_" becomes "00/00/9999;_".
QString inputMask(const QString& oldMask)
{
    // Old masks: "0" a required digit, "9" an optional digit, "L"/"l" a letter, "A"/"a" a letter
    // or digit, "C"/"c" any character (upper case required, lower case optional), "#" a digit or
    // sign, "!" drop leading blanks, ">"/"<" upper/lower case, "<>" case as typed, "\\" the next
    // character as it is, "_" a blank; then ";1;_" (keep literals; blank character). Every other
    // character is a literal, escaped where Qt would read it as a mask character.
    static const QString qtSpecial = QStringLiteral("AaNnXx90DdHhBb#><!;\\[]{}");
    const QStringList parts = oldMask.split(QLatin1Char(';'));
    const QString body = parts.value(0);
    auto literal = [](QChar c) {
        return qtSpecial.contains(c) ? QString(QLatin1Char('\\')) + c : QString(c);
    };
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        // The two digit signs swap: in Qt "9" is the required digit and "0" the optional one.
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        case '#': out += QLatin1Char('#'); break;
        case '!': break;
        case '>': out += QLatin1Char('>'); break;
        case '<':
            // "<>" has to be recognised before a lone "<"; it becomes Qt's "!", which ends case
            // conversion, and the extra step skips the ">".
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '_': out += QLatin1Char(' '); break;
        // The next character goes through literal(), so it is escaped again only where Qt needs
        // it; a backslash at the very end is dropped.
        case '\\':
            if (i + 1 < body.size())
                out += literal(body[++i]);
            break;
        default: out += literal(c); break;
        }
    }
    // Only the first character of the third field counts; without one the blank is "_".
    const QString blank = parts.size() >= 3 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    return out + QLatin1Char(';') + blank;
}

} // namespace Formats
