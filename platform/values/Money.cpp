/*
 * Converts amounts between text, doubles, variants and a 64-bit count of ten-thousandths, and does
 * the arithmetic that has to round. Intermediate results are kept in 128 bits, divRoundHalfEven
 * brings them back to whole units, and fitsMoney must approve them before they are narrowed. The
 * text readers report a number out of range as nullopt plus a flag, while arithmetic returns the
 * overflow marker. moneyFromValue joins the two conventions by turning the flag into the marker.
 */
#include "Money.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounds n / d to the nearest integer, ties to even. d > 0.
__int128 divRoundHalfEven(__int128 n, __int128 d)
{
    // The sign is set aside because integer division truncates toward zero, so both signs round
    // alike: 25 / 10 gives 2 and -25 / 10 gives -2, while 35 / 10 gives 4.
    const bool negative = n < 0;
    if (negative)
        n = -n;
    __int128 q = n / d;
    const __int128 r = n % d;
    // Doubling the remainder, rather than halving d, keeps the tie test exact for an odd d.
    const __int128 twice = r * 2;
    if (twice > d || (twice == d && (q % 2) != 0))
        ++q;
    return negative ? -q : q;
}

// Within the amounts held (the overflow marker below them is not one).
bool fitsMoney(__int128 v)
{
    // Must run on the 128-bit value, before the cast to 64 bits could drop its high part. It also
    // keeps a computed result from landing on the overflow marker.
    return v >= Money::min().raw() && v <= Money::max().raw();
}

std::optional<Money> outOfRange(bool* flag)
{
    // The flag is set but never cleared, so a caller has to start it at false.
    if (flag)
        *flag = true;
    return std::nullopt;
}

// The decimal exponent of "e+05", "E-3", "e12": nullopt when it is not one. Exponents too long to
// matter are clamped (the number is then beyond every amount, or rounds to zero).
std::optional<int> exponentOf(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
        negative = text[0] == QLatin1Char('-');
        text = text.mid(1);
    }
    // A bare "e" or "e+" has no exponent, so the whole number is refused.
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        // Clamping at each digit keeps the next multiplication at 1,000,009 or less, however long
        // the exponent is.
        value = std::min(value * 10 + (c.unicode() - '0'), 100000);
    }
    return negative ? -value : value;
}

} // namespace

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = value * double(Scale);
    // The limit lies just under 2^63 (about 9.223e18), so the cast below is always defined and
    // cannot produce the overflow marker.
    if (std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    // nearbyint honours the default rounding mode, which is ties-to-even.
    return fromRaw(static_cast<std::int64_t>(std::nearbyint(scaled)));
}

std::optional<Money> Money::parse(QStringView text, bool* outOfRange)
{
    return parse(text, QLatin1Char('.'), QLatin1Char(','), outOfRange);
}

std::optional<Money> Money::fromDecimalText(QStringView text, bool* tooLarge)
{
    text = text.trimmed();
    const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e < 0)
        return parse(text, tooLarge);
    const std::optional<int> exponent = exponentOf(text.mid(e + 1));
    if (!exponent)
        return std::nullopt;
    // The sign is taken off so that positions in the mantissa count digits only; it is put back
    // for the final parse.
    QStringView mantissa = text.left(e);
    QString sign;
    if (mantissa.startsWith(QLatin1Char('-')) || mantissa.startsWith(QLatin1Char('+'))) {
        if (mantissa.startsWith(QLatin1Char('-')))
            sign = QStringLiteral("-");
        mantissa = mantissa.mid(1);
    }
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    QString digits = mantissa.toString();
    // From here the number is a run of digits plus the count of those before the decimal point:
    // "1.23" becomes "123" with point 1.
    qsizetype point = dot < 0 ? digits.size() : dot;
    if (dot >= 0)
        digits.remove(dot, 1);
    if (digits.isEmpty())
        return std::nullopt;
    // Zero is noticed before the exponent is judged, so "0e+99" reads as zero and not as too
    // large.
    bool zero = true;
    for (const QChar c : digits) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        zero = zero && c == QLatin1Char('0');
    }
    // Far beyond the amounts, or far below their last decimal: no need to write the digits out.
    if (zero || *exponent < -60)
        return Money();
    if (*exponent > 60)
        return outOfRange(tooLarge);
    // "1.23e+08" moves point from 1 to 9 and appends six zeros: "123000000". "5e-3" moves it to -2
    // and gives "0.005". "1.2345e2" puts it inside the digits: "123.45".
    point += *exponent;
    if (point <= 0)
        digits = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        digits += QString(point - digits.size(), QLatin1Char('0'));
    else
        digits.insert(point, QLatin1Char('.'));
    return parse(QString(sign + digits), tooLarge);
}

std::optional<Money> Money::parse(QStringView text, QChar decimal, QChar thousands, bool* tooLarge)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    // Whole parts past 10^16 are beyond every amount; fractions keep 20 digits, and whether any
    // digit after those is not 0, which is all the rounding needs: the products below stay far
    // inside 128 bits.
    constexpr __int128 kWholeLimit = __int128(10000000000000000LL);
    // With the extra digit added below, the divisor reaches 10^17 at most, so whole * Scale * d
    // stays near 10^37, against a 128-bit limit of about 1.7 * 10^38.
    constexpr int kFractionDigits = 20;
    __int128 whole = 0;
    __int128 frac = 0;  // digits after the separator, as an integer
    int fracDigits = 0;
    bool fracBeyond = false;
    bool anyDigit = false;
    bool inFraction = false;
    bool beyond = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit also accepts decimal digits of other scripts, hence digitValue instead of
        // subtracting '0'.
        if (c.isDigit()) {
            anyDigit = true;
            const int d = c.digitValue();
            if (!inFraction) {
                // whole stops growing once it is beyond the limit, but the scan goes on: a bad
                // character further along still makes the text invalid, not too large.
                whole = beyond ? whole : whole * 10 + d;
                beyond = beyond || whole > kWholeLimit;
            } else if (fracDigits < kFractionDigits) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else {
                fracBeyond = fracBeyond || d != 0;
            }
        } else if (c == decimal && !inFraction) {
            inFraction = true;
        } else if (c == thousands && !inFraction && anyDigit) {
            // Separators are skipped without checking groups of three, so "1,2,3" reads as 123.
            // One before the first digit or after the decimal separator is refused.
            continue;
        } else {
            return std::nullopt;
        }
    }
    // Catches texts such as "-" or ".", which pass the loop without a digit.
    if (!anyDigit)
        return std::nullopt;
    if (beyond)
        return outOfRange(tooLarge);
    // For 0.00005 followed by fifteen zeros and a 1, the 20 kept digits look like an exact tie;
    // the added 1 makes it round up to 0.0001.
    if (fracBeyond) {
        // A last digit above the kept ones: never a tie, rounded as the whole text would be.
        frac = frac * 10 + 1;
        ++fracDigits;
    }
    __int128 units = whole * Scale;
    if (fracDigits <= 4) {
        __int128 f = frac;
        for (int k = fracDigits; k < 4; ++k)
            f *= 10;
        units += f;
    } else {
        // "1.00015" has five decimals, so d is 10 and the magnitude is 100015; 10001.5 is a tie
        // and goes to the even 10002, which is 1.0002.
        __int128 d = 1;
        for (int k = 4; k < fracDigits; ++k)
            d *= 10;
        // Round the whole magnitude, not just the fraction, so ties look at the last kept digit.
        units = divRoundHalfEven(whole * Scale * d + frac, d);
    }
    if (negative)
        units = -units;
    // Checked after rounding, which can itself leave the range: 922337203685477.58075 rounds up to
    // one unit past the maximum.
    if (!fitsMoney(units))
        return outOfRange(tooLarge);
    return fromRaw(static_cast<std::int64_t>(units));
}

double Money::toDouble() const
{
    // Without this test the marker would come out as an ordinary large negative number.
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(m_units) / double(Scale);
}

Money Money::roundedTo(int decimals) const
{
    if (!isValid() || decimals >= 4)
        return *this;
    // unit is the number of ten-thousandths in the last kept decimal. For two decimals it is 100,
    // so 12.3450 (123450 units) becomes 1234 * 100, or 12.34.
    __int128 unit = 1;
    for (int k = std::max(decimals, 0); k < 4; ++k)
        unit *= 10;
    const __int128 units = divRoundHalfEven(m_units, unit) * unit;
    // Rounding away from zero can pass the limit: max() to one decimal would end in 477.6, so it
    // becomes an overflow.
    return fitsMoney(units) ? fromRaw(static_cast<std::int64_t>(units)) : overflow();
}

Money Money::operator*(Money o) const
{
    if (!isValid() || !o.isValid())
        return overflow();
    // Both factors carry Scale, so one is divided out: 1.5 * 2.5 is 15000 * 25000 / 10000 = 37500,
    // or 3.75. The cast must come before the multiplication to make it 128 bits wide.
    const __int128 p = divRoundHalfEven(__int128(m_units) * o.m_units, Scale);
    return fitsMoney(p) ? fromRaw(static_cast<std::int64_t>(p)) : overflow();
}

std::optional<Money> Money::dividedBy(Money o) const
{
    // Tested before validity, so even an overflow divided by zero gives nullopt.
    if (o.m_units == 0)
        return std::nullopt;
    if (!isValid() || !o.isValid())
        return overflow();
    // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000, rounded to 3333,
    // or 0.3333.
    __int128 n = __int128(m_units) * Scale;
    __int128 d = o.m_units;
    // divRoundHalfEven needs a positive divisor, so the sign moves to the dividend.
    if (d < 0) {
        d = -d;
        n = -n;
    }
    const __int128 q = divRoundHalfEven(n, d);
    if (!fitsMoney(q))
        return overflow();
    return fromRaw(static_cast<std::int64_t>(q));
}

QString Money::overflowText()
{
    return QStringLiteral("grande demais");
}

QString Money::toPlainString() const
{
    return format(QLatin1Char('.'), QChar(), false, 4);
}

QString Money::format() const
{
    return format(QLatin1Char('.'), QLatin1Char(','), true, 2);
}

QString Money::format(QChar decimal, QChar thousands, bool grouping, int decimals) const
{
    if (!isValid())
        return overflowText();
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    std::int64_t divisor = 1;
    for (int k = decimals; k < 4; ++k)
        divisor *= 10;
    const __int128 scaled = divRoundHalfEven(m_units, divisor);
    // The sign comes from the rounded value, so -0.0040 at two decimals shows "0.00" and not
    // "-0.00".
    const bool negative = scaled < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-scaled) : static_cast<unsigned __int128>(scaled);
    std::uint64_t unit = 1;
    for (int k = 0; k < decimals; ++k)
        unit *= 10;
    const auto wholePart = static_cast<std::uint64_t>(magnitude / unit);
    const auto fracPart = static_cast<std::uint64_t>(magnitude % unit);

    QString digits = QString::number(wholePart);
    if (grouping && !thousands.isNull()) {
        // Working from the right leaves the positions still to come unshifted: "1234567" gets
        // separators at 4, then 1. Stopping at 0 avoids a leading one.
        for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
            digits.insert(pos, thousands);
    }
    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += digits;
    if (decimals > 0) {
        out += decimal;
        // Padding keeps the leading zeros of the fraction: 5 hundredths print as "05".
        out += QStringLiteral("%1").arg(fracPart, decimals, 10, QLatin1Char('0'));
    }
    return out;
}

std::optional<Money> moneyFromValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN counts as no value, while an infinity fails in fromDouble and becomes an overflow.
        if (std::isnan(d))
            return std::nullopt;
        return Money::fromDouble(d).value_or(Money::overflow());
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return Money::fromInt(v.toLongLong());
    case QMetaType::ULongLong:
        // Compared as unsigned, before toLongLong could misread a value above the signed range;
        // fromInt still checks the scaling of the rest.
        return v.toULongLong() > quint64(std::numeric_limits<std::int64_t>::max()) ? Money::overflow()
                                                                                  : Money::fromInt(v.toLongLong());
    default: {
        bool tooLarge = false;
        // The flag tells the two nullopt cases apart: a number too large becomes an overflow, bad
        // text stays empty.
        const std::optional<Money> m = Money::fromDecimalText(v.toString(), &tooLarge);
        return tooLarge ? Money::overflow() : m;
    }
    }
}
