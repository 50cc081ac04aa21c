#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

// Exact amount with four decimals, the way the database's NUMERIC columns and
// the program's totals hold money. Never goes through a binary float unless a
// caller asks for it (fromDouble / toDouble at the edges).
//
// The amounts held run from -922,337,203,685,477.5807 to 922,337,203,685,477.5807. A result
// beyond that (a sum of many payments, a product) is never wrapped into another number: it is
// an overflow, an amount that is no number (isValid() false). An overflow stays one through
// every later step, compares below every amount, shows as overflowText(), reads as NaN in
// toDouble(), and whoever stores amounts refuses it.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromCents(std::int64_t cents) { return scaled(cents, 100); }
    static constexpr Money fromInt(std::int64_t whole) { return scaled(whole, Scale); }
    static constexpr Money max() { return fromRaw(std::numeric_limits<std::int64_t>::max()); }
    static constexpr Money min() { return fromRaw(-std::numeric_limits<std::int64_t>::max()); }
    static constexpr Money overflow() { return fromRaw(kOverflow); }
    // Rounded half-even to four decimals; a value out of range or not finite gives nullopt.
    static std::optional<Money> fromDouble(double value);

    // Accepts an optional sign, digits with optional thousands "," and one decimal ".",
    // e.g. "1,234.56", "-0.5", "12", ".25". Digits past the fourth decimal are rounded
    // half-even. Surrounding blanks are ignored; anything else gives nullopt, and so does a
    // number beyond the amounts held, which also sets *outOfRange when given.
    static std::optional<Money> parse(QStringView text, bool* outOfRange = nullptr);
    // A number as the database driver writes NUMERIC values: plain ("150000.5") or, for values
    // whose last digits are zeros, with a decimal exponent ("1e+05", "1.23e+08", "-2e+05").
    // Exact: the digits are moved, never taken through a binary float. A number beyond the
    // amounts held gives nullopt and sets *outOfRange when given.
    static std::optional<Money> fromDecimalText(QStringView text, bool* outOfRange = nullptr);
    // Like parse(), with the separators swapped by the caller ("," decimal, "." thousands).
    static std::optional<Money> parse(QStringView text, QChar decimal, QChar thousands, bool* outOfRange = nullptr);

    constexpr std::int64_t raw() const { return m_units; }
    constexpr bool isValid() const { return m_units != kOverflow; }
    // The amount, or nothing after an overflow.
    constexpr std::optional<Money> checked() const { return isValid() ? std::optional<Money>(*this) : std::nullopt; }
    double toDouble() const;

    Money roundedToCents() const { return roundedTo(2); }  // half-even on the third decimal onwards
    // Half-even to 0..4 decimals.
    Money roundedTo(int decimals) const;
    constexpr Money abs() const { return m_units < 0 ? -*this : *this; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0 && isValid(); }

    // "1234.5600": full precision, "." decimal, no grouping; what SQL parameters take.
    QString toPlainString() const;
    // "#,###,###,##0.00": rounded half-even to cents, "." decimal, "," thousands.
    QString format() const;
    // Two decimals with the given separators and grouping on or off.
    QString format(QChar decimal, QChar thousands, bool grouping = true, int decimals = 2) const;
    // What every text of an overflow says instead of a number.
    static QString overflowText();

    constexpr Money operator-() const { return isValid() ? fromRaw(-m_units) : *this; }
    constexpr Money operator+(Money o) const
    {
        std::int64_t sum = 0;
        if (!isValid() || !o.isValid() || __builtin_add_overflow(m_units, o.m_units, &sum))
            return overflow();
        return fromRaw(sum);
    }
    constexpr Money operator-(Money o) const { return *this + -o; }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    // Product of two amounts kept at four decimals, rounded half-even.
    Money operator*(Money o) const;
    constexpr Money operator*(std::int64_t n) const
    {
        std::int64_t product = 0;
        if (!isValid() || __builtin_mul_overflow(m_units, n, &product))
            return overflow();
        return fromRaw(product);
    }
    // Quotient at four decimals, rounded half-even; division by zero gives nullopt, an overflow
    // (of either, or of the quotient) gives an overflow.
    std::optional<Money> dividedBy(Money o) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    // The one 64-bit value outside the range: the range stays symmetric, so negating never
    // overflows.
    static constexpr std::int64_t kOverflow = std::numeric_limits<std::int64_t>::min();

    static constexpr Money scaled(std::int64_t n, std::int64_t unit)
    {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(n, unit, &units))
            return overflow();
        return fromRaw(units);
    }

    std::int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)

class QVariant;
// An amount as a database read or a dataset hands it over: Money itself, a float, a whole number,
// or NUMERIC text (plain or in the driver's exponent form). Nothing for a null value or bad text;
// a number beyond the amounts held (a sum the database could still add up) is an overflow.
std::optional<Money> moneyFromValue(const QVariant& value);
