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
    "Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira", "Sábado"};
const std::array<const char*, 7> kShortDays = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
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
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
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
    return date.dayOfWeek() % 7 + 1;
}

} // namespace Formats
