#include "extenso/VexnoExtenso.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::array<const char*, 10> Units = {
    "", "UM ", "DOIS ", "TRES ", "QUATRO ", "CINCO ", "SEIS ", "SETE ", "OITO ", "NOVE "};
constexpr std::array<const char*, 10> Tens = {
    "", "DEZ ", "VINTE ", "TRINTA ", "QUARENTA ", "CINQUENTA ", "SESSENTA ", "SETENTA ", "OITENTA ", "NOVENTA "};
constexpr std::array<const char*, 10> Teens = {
    "DEZ ", "ONZE ", "DOZE ", "TREZE ", "QUATORZE ", "QUINZE ", "DEZESSEIS ", "DEZESSETE ", "DEZOITO ", "DEZENOVE "};
constexpr std::array<const char*, 10> Hundreds = {
    "", "CENTO ", "DUZENTOS ", "TREZENTOS ", "QUATROCENTOS ", "QUINHENTOS ", "SEISCENTOS ", "SETECENTOS ",
    "OITOCENTOS ", "NOVECENTOS "};

enum class Kind { Billions, Millions, Thousands, Units, Cents };

struct Amount {
    std::int64_t whole = 0;   // integer part
    int cents = 0;            // 0..99
    QString singular;
    QString plural;
};

// One group of three digits (0..999) in words, with the suffix of its kind; nothing at all for 0.
void appendGroup(QString& text, int group, const Amount& amount, Kind kind)
{
    if (group == 0)
        return;
    const int h = group / 100;
    const int t = (group / 10) % 10;
    const int u = group % 10;
    const int tu = group % 100;
    const bool teen = tu >= 10 && tu <= 19;

    if (kind == Kind::Cents && amount.whole > 0)
        text += QLatin1String(" E ");
    if (h != 0)
        text += QLatin1String(tu == 0 && h == 1 ? "CEM " : Hundreds[h]);
    if (teen) {
        if (h != 0)
            text += QLatin1String("E ");
        text += QLatin1String(Teens[u]);
    }
    if (t >= 2) {
        if (h != 0)
            text += QLatin1String("E ");
        text += QLatin1String(Tens[t]);
    }
    if (u != 0 && !teen) {
        if (h != 0 || t != 0)
            text += QLatin1String("E ");
        text += QLatin1String(Units[u]);
    }

    switch (kind) {
    case Kind::Billions:
        text += QLatin1String(group == 1 ? "BILHAO " : "BILHOES ");
        break;
    case Kind::Millions:
        text += QLatin1String(group == 1 ? "MILHAO " : "MILHOES ");
        break;
    case Kind::Thousands:
        text += QLatin1String("MIL ");
        break;
    case Kind::Units:
        // Below two (1.99 included) the currency is named in the singular.
        text += amount.whole < 2 ? amount.singular : amount.plural;
        break;
    case Kind::Cents:
        text += QLatin1String(group == 1 ? "CENTAVO" : "CENTAVOS");
        break;
    }
}

QString inWords(const Amount& a)
{
    const int billions = int(a.whole / 1000000000);
    const int millions = int(a.whole / 1000000 % 1000);
    const int thousands = int(a.whole / 1000 % 1000);
    const int units = int(a.whole % 1000);

    QString text;
    appendGroup(text, billions, a, Kind::Billions);
    // "E" after the billions reads like the one after the millions, with the millions group
    // in the place of the thousands.
    if (billions != 0 && (millions != 0 || thousands != 0 || units != 0)) {
        if (millions <= 100 || (millions % 100 == 0 && thousands == 0 && units == 0))
            text += QLatin1String("E ");
    }

    appendGroup(text, millions, a, Kind::Millions);
    if (millions != 0 && (thousands != 0 || units != 0)) {
        if (thousands <= 100 || (thousands % 100 == 0 && units == 0))
            text += QLatin1String("E ");
    }

    appendGroup(text, thousands, a, Kind::Thousands);
    if (thousands != 0 && units != 0)
        text += QLatin1String("E ");

    appendGroup(text, units, a, Kind::Units);

    // A whole number of millions (or billions) reads "DE REAIS"; a whole number of thousands "REAIS".
    if (thousands == 0 && units == 0 && (millions != 0 || billions != 0))
        text += QLatin1String("DE ") + a.plural;
    else if (units == 0 && (billions != 0 || millions != 0 || thousands != 0))
        text += a.plural;

    appendGroup(text, a.cents, a, Kind::Cents);
    return text;
}

// Largest amount that has words: the billions group has three digits.
constexpr std::int64_t MaxCents = 999'999'999'999'99;

// Whole cents of a binary amount, rounded once, half to even, from the shortest decimal that
// reads back as the same double: 0.01499 is one cent and 2.675 (as typed) is 2.68, neither
// going through a third or fourth decimal first. The sign is dropped; nullopt when out of range.
std::optional<std::int64_t> centsOf(double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    amount = std::fabs(amount);
    if (amount >= 1e13)
        return std::nullopt;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    if (ec != std::errc())
        return std::nullopt;
    const std::string_view text(buffer, std::size_t(end - buffer));
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    std::int64_t cents = 0;
    for (char c : whole)
        cents = cents * 10 + (c - '0');
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 2) {
        const std::string_view rest = fraction.substr(2);
        const bool pastHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
        const bool half = rest[0] == '5' && !pastHalf;
        if (pastHalf || (half && cents % 2 != 0))
            ++cents;
    }
    return cents;
}

} // namespace

VexnoExtenso::VexnoExtenso(QObject* parent)
    : QObject(parent)
{
}

void VexnoExtenso::setExtenso(const QString& text)
{
    if (m_extenso == text)
        return;
    m_extenso = text;
    Q_EMIT extensoChanged(m_extenso);
}

void VexnoExtenso::setMoedaPlural(const QString& name)
{
    m_moedaPlural = name;
    recompute();
}

void VexnoExtenso::setMoedaSingular(const QString& name)
{
    m_moedaSingular = name;
    recompute();
}

void VexnoExtenso::setValor(double amount)
{
    // Kept as given: a detour through four decimals would round a second time.
    m_valor = amount;
    m_exact.reset();
    recompute();
}

void VexnoExtenso::setValor(const Money& amount)
{
    m_valor = amount.toDouble();
    m_exact = amount;
    recompute();
}

void VexnoExtenso::recompute()
{
    setExtenso(m_exact ? ValorPorExtenso(*m_exact, m_moedaSingular, m_moedaPlural)
                       : ValorPorExtenso(m_valor, m_moedaSingular, m_moedaPlural));
}

QString VexnoExtenso::ValorPorExtenso(const Money& amount, const QString& moedaSingular, const QString& moedaPlural)
{
    // No words for an amount that overflowed, as for one beyond those written out.
    if (!amount.isValid())
        return {};
    return wordsOfCents(amount.abs().roundedToCents().raw() / (Money::Scale / 100), moedaSingular, moedaPlural);
}

QString VexnoExtenso::wordsOfCents(std::int64_t cents, const QString& moedaSingular, const QString& moedaPlural)
{
    if (cents > MaxCents)
        return {};
    Amount a;
    a.whole = cents / 100;
    a.cents = int(cents % 100);
    a.singular = moedaSingular;
    a.plural = moedaPlural;
    return inWords(a);
}

QString VexnoExtenso::ValorPorExtenso(double amount, const QString& moedaSingular, const QString& moedaPlural)
{
    const auto cents = centsOf(amount);
    return cents ? wordsOfCents(*cents, moedaSingular, moedaPlural) : QString();
}
