/*
 * Spreads the balance of each contract over its term and adds up what falls in twelve periods.
 * GeraPrevisao builds the query conditions, has the balances computed, cuts each contract with
 * forecastShares against one shared set of periods, and gathers totals and rows. The totals take
 * in contracts that the rows leave out, so the rows need not add up to them.
 */
#include "BudgetForecast.h"

#include "calc/BalanceSql.h"

#include <algorithm>

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QDate orZeroDate(const QDate& d)
{
    return d.isValid() ? d : forecastZeroDate();
}

// Positions in a row's extra values; they must follow the order of query.extraColumns in
// GeraPrevisao.
enum Extra { Unidade, Natureza, Tipo };

} // namespace

QString ForecastPeriod::text() const
{
    return start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") + end.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate UltimoDia(int year, int month)
{
    // QDate has no month 13, so December steps into the next year. For February 2024 the other
    // branch takes 01/03/2024 less one day, 29/02/2024.
    if (month == 12)
        return QDate(year + 1, 1, 1).addDays(-1);
    return QDate(year, month + 1, 1).addDays(-1);
}

ForecastPeriods forecastPeriods(const QDate& from)
{
    ForecastPeriods p{};
    QDate start = from;
    for (ForecastPeriod& period : p) {
        period.start = start;
        period.end = UltimoDia(start.year(), start.month());
        // Each period starts the day after the one before, leaving no gap or overlap. From
        // 15/01/2024 the first is 15/01 to 31/01, the second 01/02 to 29/02 and the last is
        // December 2024.
        start = period.end.addDays(1);
    }
    return p;
}

QDate forecastZeroDate()
{
    return QDate(1899, 12, 30);
}

// For example, 1000 over 10/01/2024 to 09/03/2024 is 60 days at 16.6667. With periods from
// 15/01/2024 the shares are 17 days (283.3339), 29 days (483.3343) and 9 days (150.0003), in total
// 916.6685. Days before the first period or after the last are in no share, so the total can be
// below the balance.
std::optional<ForecastShares> forecastShares(QDate start, QDate end, const Money& balance, const ForecastPeriods& periods)
{
    start = orZeroDate(start);
    end = orZeroDate(end);
    // An empty end date with a start after 1899 ends here too. Past this check the term has at
    // least one day, so the division below never meets zero.
    if (start > end)
        return std::nullopt;
    const qint64 days = start.daysTo(end) + 1;
    const Money perDay = balance.dividedBy(Money::fromInt(days)).value_or(Money());
    ForecastShares s;
    for (int n = 0; n < kForecastPeriods; ++n) {
        // The overlap of term and period is the later start to the earlier end; when these cross,
        // the share stays at its default.
        const QDate from = std::max(start, periods[n].start);
        const QDate to = std::min(end, periods[n].end);
        if (from > to)
            continue;
        s.shares[n] = perDay * (from.daysTo(to) + 1);
        s.total += s.shares[n];
    }
    return s;
}

bool forecastFiltersNature(const QString& natureza)
{
    // The comparison is case-sensitive, and any other text, empty included, becomes a filter.
    return natureza.left(5) != QLatin1String("Todas");
}

std::optional<BudgetForecast> GeraPrevisao(const QSqlDatabase& db, const QDate& from, const ForecastFilter& filter,
                                           const QDate& today, const ForecastProgress& progress, QString* error)
{
    ContractBalanceQuery query;
    query.detail = BalanceDetail::TotalsOnly;
    query.options = BalanceOptions::forecast();
    query.extraColumns = {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("NATUREZADESP"), QStringLiteral("TIPO")};
    // A null phase is not "other than closed": such contracts stay out, as the comparison says.
    query.condition = QStringLiteral("(ATIVO <> ?)");
    // The placeholders are positional: each condition must be added together with its value, in
    // the same order.
    query.values << 1;
    if (!filter.includeSuspended) {
        query.condition += QStringLiteral(" AND (ATIVO <> ?)");
        query.values << 999;
    }
    if (forecastFiltersNature(filter.natureza)) {
        query.condition += QStringLiteral(" AND (NATUREZADESP = ?)");
        query.values << filter.natureza;
    }
    if (filter.restricted) {
        query.condition += QStringLiteral(" AND UNIDADENEGOCIO IN (SELECT UNIDADENEGOCIO FROM RESTRITO WHERE USUARIO = ?)");
        query.values << filter.usuario;
    }
    const std::optional<QVector<ContractBalanceRow>> contracts = computeContractBalances(db, today, query, error);
    if (!contracts)
        return std::nullopt;

    BudgetForecast f;
    f.periods = forecastPeriods(from);
    for (const ContractBalanceRow& c : *contracts) {
        // A balance that could not be worked out counts as nothing available.
        const Money balance = c.figures.valor.value_or(Money());
        const std::optional<ForecastShares> shares = forecastShares(c.terms.dtInicio, c.terms.dtFinal, balance, f.periods);
        if (!shares)
            continue;
        // Added before the test for a positive total, so negative balances reduce the totals as
        // well.
        for (int n = 0; n < kForecastPeriods; ++n)
            f.totals.periods[n] += shares->shares[n];
        f.totals.grand += shares->total;
        ++f.totals.contracts;
        // A negative or empty forecast lowers the totals but is not listed.
        if (shares->total > Money()) {
            ForecastRow r;
            r.ano = c.key.ano ? QVariant::fromValue<qint64>(*c.key.ano) : QVariant();
            r.contrato = c.key.contrato;
            r.entidade = c.key.entidade;
            r.unidadeNegocio = text(c.extra.value(Unidade));
            r.naturezaDesp = text(c.extra.value(Natureza));
            r.tipo = text(c.extra.value(Tipo));
            // The row keeps the dates as read; the zero date serves only in the calculation.
            r.dtInicio = c.terms.dtInicio;
            r.dtFinal = c.terms.dtFinal;
            r.shares = *shares;
            f.rows.append(std::move(r));
        }
        if (progress)
            progress(f.totals);
    }
    // Years compare as numbers, a missing one as 0 and so first within its nature. Contracts equal
    // in all four keys keep the order they were read in.
    std::stable_sort(f.rows.begin(), f.rows.end(), [](const ForecastRow& a, const ForecastRow& b) {
        if (a.naturezaDesp != b.naturezaDesp)
            return a.naturezaDesp < b.naturezaDesp;
        if (a.ano.toLongLong() != b.ano.toLongLong())
            return a.ano.toLongLong() < b.ano.toLongLong();
        if (a.contrato != b.contrato)
            return a.contrato < b.contrato;
        return a.entidade < b.entidade;
    });
    return f;
}
