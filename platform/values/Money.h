#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// Exact amount with four decimals, the way the database's NUMERIC columns and
// the program's totals hold money. Never goes through a binary float unless a
// caller asks for it (fromDouble / toDouble at the edges).
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromCents(std::int64_t cents) { return fromRaw(cents * 100); }
    static constexpr Money fromInt(std::int64_t whole) { return fromRaw(whole * Scale); }
    // Rounded half-even to four decimals; a value out of range or not finite gives nullopt.
    static std::optional<Money> fromDouble(double value);

    // Accepts an optional sign, digits with optional thousands "," and one decimal ".",
    // e.g. "1,234.56", "-0.5", "12", ".25". Digits past the fourth decimal are rounded
    // half-even. Surrounding blanks are ignored; anything else gives nullopt.
    static std::optional<Money> parse(QStringView text);
    // A number as the database driver writes NUMERIC values: plain ("150000.5") or, for values
    // whose last digits are zeros, with a decimal exponent ("1e+05", "1.23e+08", "-2e+05").
    // Exact: the digits are moved, never taken through a binary float.
    static std::optional<Money> fromDecimalText(QStringView text);
    // Like parse(), with the separators swapped by the caller ("," decimal, "." thousands).
    static std::optional<Money> parse(QStringView text, QChar decimal, QChar thousands);

    constexpr std::int64_t raw() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }

    Money roundedToCents() const;   // half-even on the third decimal onwards
    Money abs() const { return fromRaw(m_units < 0 ? -m_units : m_units); }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // "1234.5600": full precision, "." decimal, no grouping; what SQL parameters take.
    QString toPlainString() const;
    // "#,###,###,##0.00": rounded half-even to cents, "." decimal, "," thousands.
    QString format() const;
    // Two decimals with the given separators and grouping on or off.
    QString format(QChar decimal, QChar thousands, bool grouping = true, int decimals = 2) const;

    constexpr Money operator-() const { return fromRaw(-m_units); }
    constexpr Money operator+(Money o) const { return fromRaw(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromRaw(m_units - o.m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Product of two amounts kept at four decimals, rounded half-even.
    Money operator*(Money o) const;
    Money operator*(std::int64_t n) const { return fromRaw(m_units * n); }
    // Quotient at four decimals, rounded half-even; division by zero gives nullopt.
    std::optional<Money> dividedBy(Money o) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)

class QVariant;
// An amount as a database read or a dataset hands it over: Money itself, a float, a whole number,
// or NUMERIC text (plain or in the driver's exponent form). Nothing for a null value or bad text.
std::optional<Money> moneyFromValue(const QVariant& value);
