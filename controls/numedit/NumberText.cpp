/*
 * Does its number formatting on strings of decimal digits, so rounding to a count of decimals
 * never meets a binary fraction. CollectNumberText and PlainText produce one normal form: a minus
 * if needed, a whole part without leading zeros, and a "." with a fraction only when one is left.
 * FixedText and SeparatedText take that form, round or pad it, and write it with the separators of
 * Formats.
 */
#include "numedit/NumberText.h"

#include "values/Formats.h"

#include <charconv>
#include <cmath>

namespace NumberText {

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

struct Decimal {
    bool negative = false;
    QString whole;      // at least one digit
    QString fraction;   // may be empty
};

Decimal split(const QString& number)
{
    Decimal d;
    QString s = number.trimmed();
    if (s.startsWith(QLatin1Char('-'))) {
        d.negative = true;
        s.remove(0, 1);
    }
    // The point belongs to the normal form and does not depend on Formats::DecimalSeparator.
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    d.whole = point < 0 ? s : s.left(point);
    d.fraction = point < 0 ? QString() : s.mid(point + 1);
    if (d.whole.isEmpty())
        d.whole = QStringLiteral("0");
    return d;
}

// The whole part without its leading zeros; "0" when nothing else is left.
QString withoutLeadingZeros(QString whole)
{
    qsizetype lead = 0;
    // The last digit is never skipped, so "000" leaves "0".
    while (lead < whole.size() - 1 && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole.remove(0, lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return whole;
}

QString normalised(bool negative, QString whole, QString fraction)
{
    whole = withoutLeadingZeros(whole);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    QString out;
    // Zero has no sign and no fraction here: "-0.00" becomes "0", the one spelling IsZero knows.
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    if (negative && !zero)
        out += QLatin1Char('-');
    out += whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

// Adds one unit in the last place of a string of digits; may grow by one digit.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    // Only a string of nines gets this far: "999" has become "000" and now grows to "1000".
    return QLatin1Char('1') + digits;
}

QString grouped(const QString& whole)
{
    QString out = whole;
    // Working from the right keeps the remaining positions valid: "1234567" gets its separators at
    // 4 and then at 1.
    for (qsizetype pos = out.size() - 3; pos > 0; pos -= 3)
        out.insert(pos, Formats::ThousandSeparator);
    return out;
}

QString formatted(const QString& number, int decimals, bool separated)
{
    if (decimals < 0)
        decimals = 0;
    const Decimal d = split(number);
    // Whole and fraction are joined so that a carry can cross the point. "1.995" with 2 decimals
    // gives "199", the next digit 5 raises it to "200", and the cut below makes 2 and 00. Only
    // that next digit counts, so a half rounds away from zero.
    QString digits = d.whole + d.fraction.left(decimals);
    if (d.fraction.size() < decimals)
        digits += QString(decimals - d.fraction.size(), QLatin1Char('0'));
    if (d.fraction.size() > decimals && d.fraction[decimals].unicode() >= '5')
        digits = incremented(digits);
    const QString whole = withoutLeadingZeros(digits.left(digits.size() - decimals));
    const QString fraction = digits.right(decimals);
    // The sign is judged after rounding, so "-0.004" with 2 decimals shows no minus.
    bool zero = true;
    for (const QChar c : digits) {
        if (c != QLatin1Char('0'))
            zero = false;
    }
    QString out;
    if (d.negative && !zero)
        out += QLatin1Char('-');
    out += separated ? grouped(whole) : whole;
    if (decimals > 0)
        out += Formats::DecimalSeparator + fraction;
    return out;
}

} // namespace

QString CollectNumberText(const QString& text, QChar decimalSeparator)
{
    QString whole;
    QString fraction;
    bool seenSeparator = false;
    for (const QChar c : text) {
        // Other characters are skipped, later separators included: with "." as separator, "1.2.3"
        // reads as 1.23.
        if (isAsciiDigit(c))
            (seenSeparator ? fraction : whole) += c;
        else if (c == decimalSeparator && !seenSeparator)
            seenSeparator = true;
    }
    // Only a text with something besides the starting "0" can be negative.
    const bool collectedSomething = seenSeparator || !whole.isEmpty();
    // The minus counts only as the very first character; one after a space or a digit is ignored.
    const bool negative = collectedSomething && text.startsWith(QLatin1Char('-'));
    return normalised(negative, whole, fraction);
}

QString CollectNumberText(const QString& text)
{
    return CollectNumberText(text, Formats::DecimalSeparator);
}

double ParseNumberText(const QString& text, QChar decimalSeparator)
{
    return CollectNumberText(text, decimalSeparator).toDouble();
}

double ParseNumberText(const QString& text)
{
    return ParseNumberText(text, Formats::DecimalSeparator);
}

QString PlainText(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buffer[64];
    // One digit before the point and 14 after it make 15 significant digits, which drops binary
    // noise: 0.1 + 0.2 comes out as 0.3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const QString sci = QString::fromLatin1(buffer, result.ptr - buffer);   // "-1.23450000000000e+05"
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    QString mantissa = sci.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.back() == QLatin1Char('0'))
        mantissa.chop(1);
    QString whole;
    QString fraction;
    if (exponent >= 0) {
        // For 123450 the mantissa is "12345" and the exponent 5, so six whole digits are wanted
        // and one zero is added.
        const int wholeDigits = exponent + 1;
        whole = mantissa.left(wholeDigits);
        if (whole.size() < wholeDigits)
            whole += QString(wholeDigits - whole.size(), QLatin1Char('0'));
        fraction = mantissa.mid(wholeDigits);
    } else {
        whole = QStringLiteral("0");
        // For 0.0123 the exponent is -2, so one zero goes before "123".
        fraction = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    return normalised(negative, whole, fraction);
}

QString FixedText(const QString& number, int decimals)
{
    return formatted(number, decimals, false);
}

QString SeparatedText(const QString& number, int decimals)
{
    return formatted(number, decimals, true);
}

QString ZeroPad(const QString& text, int length)
{
    // A text that is too long loses its leading characters: "12345" at length 3 gives "345".
    if (text.size() > length)
        return text.right(length);
    return QString(length - text.size(), QLatin1Char('0')) + text;
}

QString DigitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            out += c;
    }
    return out;
}

bool IsNegative(const QString& number)
{
    return number.startsWith(QLatin1Char('-'));
}

bool IsZero(const QString& number)
{
    // Holds for the normal form only; "0.00" is not recognised.
    return number == QLatin1String("0");
}

} // namespace NumberText
