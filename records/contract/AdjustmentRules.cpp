/*
 * Holds the arithmetic and the wording of contract adjustments, and stores an adjustment as an
 * amendment row. The calculations are free of dataset access; only writeAmendment touches the data
 * module, using the number and description functions to find or fill its row. Amounts travel as
 * double and become Money when compared or stored.
 */
#include "AdjustmentRules.h"

#include "data/DM.h"
#include "db/Dataset.h"
#include "startup/SharedState.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QLocale>
#include <cmath>

namespace AdjustmentRules {

namespace {

// Rounds halves away from zero: 12.34567 becomes 123456.7, then 123457, and comes back as 12.3457.
double toFourDecimals(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

} // namespace

double adjustedValue(double original, double percent)
{
    const double base = toFourDecimals(original);
    return base + percent / 100.0 * base;
}

std::optional<double> percentFrom(double original, double adjusted)
{
    // Written as a negation so that NaN is turned away together with zero and negative values.
    // From 200 to 210 the result is 5; from 200 to 190 it is -5.
    if (!(original > 0))
        return std::nullopt;
    return adjusted * 100.0 / original - 100.0;
}

// If either amount has no Money form, the doubles are compared exactly instead.
bool sameAmount(double a, double b)
{
    const std::optional<Money> x = Money::fromDouble(a);
    const std::optional<Money> y = Money::fromDouble(b);
    return x && y ? *x == *y : a == b;
}

QString amendmentNumber(const QDate& date)
{
    return QStringLiteral("RC") + date.toString(QStringLiteral("ddMMyyyy"));
}

// Used for looking up existing rows only; writeAmendment gives new rows the padded number.
QString legacyAmendmentNumber(const QDate& date)
{
    return QStringLiteral("RC%1%2%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString amendmentDescription(const QString& indicator, double percent)
{
    // Seven significant digits, shown with three decimals and thousands separators.
    double rounded = percent;
    // Zero and non-finite values skip this step, since log10 gives no usable digit count for them.
    // For 12.345678 the magnitude is 2 and the scale 100000, giving 12.34568, which is then shown
    // as 12.346.
    if (percent != 0 && std::isfinite(percent)) {
        const int magnitude = int(std::floor(std::log10(std::fabs(percent)))) + 1;
        const double scale = std::pow(10.0, 7 - magnitude);
        rounded = std::round(percent * scale) / scale;
    }
    // A fixed locale keeps the stored text independent of the machine's settings: 1234.5 is
    // written as 1,234.500.
    QLocale c(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Reajuste contratual: Indicador ") + indicator + QStringLiteral(" Percentual: ")
         + c.toString(rounded, 'f', 3) + QStringLiteral("%");
}

bool writeAmendment(TDM& dm, const SharedState& state, const Adjustment& a)
{
    Dataset* amendments = dm.tblAditivos;
    if (!amendments || !amendments->isOpen() || !a.date.isValid())
        return false;
    // Pending changes are stored before locate() moves to another row; if that fails, nothing else
    // is touched.
    if (amendments->isEditing() && !amendments->post())
        return false;
    const QString number = amendmentNumber(a.date);
    const QString legacy = legacyAmendmentNumber(a.date);
    bool found = amendments->locate(QStringLiteral("ADITIVO"), number);
    // An amendment numbered the old way is this adjustment's only when it starts on its date.
    if (!found && amendments->locate(QStringLiteral("ADITIVO"), legacy))
        found = amendments->asDate(QStringLiteral("DTINICIO")) == a.date;
    // A legacy match with another start date leaves found false, so a new row is appended and that
    // one stays as it was.
    if (found ? !amendments->edit() : !amendments->append())
        return false;
    // An updated row keeps its number, so a legacy one is not renumbered.
    if (!found)
        amendments->setValue(QStringLiteral("ADITIVO"), number);
    amendments->setValue(QStringLiteral("ANO"), state.AnoAtual);
    amendments->setValue(QStringLiteral("CONTRATO"), state.ContratoAtual);
    amendments->setValue(QStringLiteral("ENTIDADE"), state.EntidadeAtual);
    amendments->setValue(QStringLiteral("DTINICIO"), a.date);
    amendments->setValue(QStringLiteral("DTFINAL"), a.date);
    amendments->setValue(QStringLiteral("DATAALTERA"), Clock::today());
    amendments->setValue(QStringLiteral("TIPO"), QStringLiteral("A"));
    amendments->setValue(QStringLiteral("DESCRICAO"), amendmentDescription(a.indicator, a.percent));
    // When an amount has no Money form, its field is left as it was. VLADITIVO takes the
    // difference, 10 for 200 to 210, and is negative for a reduction.
    if (const std::optional<Money> v = Money::fromDouble(a.original))
        amendments->setValue(QStringLiteral("VLCONTRATUAL"), QVariant::fromValue(*v));
    if (const std::optional<Money> v = Money::fromDouble(a.adjusted - a.original))
        amendments->setValue(QStringLiteral("VLADITIVO"), QVariant::fromValue(*v));
    return amendments->post();
}

} // namespace AdjustmentRules
