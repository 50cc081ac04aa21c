#include "BalanceRules.h"

#include <cmath>
#include <limits>

namespace {

Money or0(const std::optional<Money>& m)
{
    return m.value_or(Money());
}

// Blanks and control characters at either end do not make a movement different.
QStringView trimmedBlanks(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from].unicode() <= 0x20)
        ++from;
    while (to > from && s[to - 1].unicode() <= 0x20)
        --to;
    return s.mid(from, to - from);
}

// OUTRADEDUCAO as an amount: none when it is no number, an overflow when it is beyond the amounts.
std::optional<Money> otherDeduction(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    return Money::fromDouble(value).value_or(Money::overflow());
}

} // namespace

PaymentSums& PaymentSums::operator+=(const PaymentSums& o)
{
    valor += o.valor;
    acresce1 += o.acresce1;
    acresce2 += o.acresce2;
    multas += o.multas;
    deduz1 += o.deduz1;
    deduz2 += o.deduz2;
    outraDeducao += o.outraDeducao;
    return *this;
}

std::optional<Money> netPaymentTotal(const PaymentSums& s)
{
    const std::optional<Money> outra = otherDeduction(s.outraDeducao);
    if (!outra)
        return std::nullopt;
    return s.valor + s.acresce1 + s.acresce2 - (s.multas + s.deduz1 + s.deduz2 + *outra);
}

Money CalculaTotalPagamentoLiquido(const PaymentSums& s)
{
    const std::optional<Money> outra = otherDeduction(s.outraDeducao);
    if (!outra)
        return Money();
    return s.valor + s.acresce1 - (s.deduz1 + s.multas + s.deduz2 + *outra);
}

std::optional<Money> CalculaTotalPagamento(const PaymentSums& sums, const QString& consideraBruto)
{
    // Only the exact "N" nets the payments; the flag is typed by a combo, so anything else is gross.
    if (consideraBruto == QLatin1String("N"))
        return netPaymentTotal(sums);
    return sums.valor;
}

std::optional<qint64> DiasEntre(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    const qint64 d = b.daysTo(a);
    return d >= 0 ? d : -d;
}

std::optional<qint64> paymentDaysLate(const QDate& prazo, const QDate& pagto)
{
    if (!pagto.isValid())
        return 0;
    if (!prazo.isValid())
        return std::nullopt;
    if (prazo >= pagto)
        return 0;
    return DiasEntre(prazo, pagto);
}

double realizationIndex(const Money& used, const Money& contractValue)
{
    // No percentage of an amount that overflowed.
    if (!used.isValid() || !contractValue.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    if (contractValue.raw() <= 0)
        return 0.0;
    // A ratio, not an amount: worked out from the exact units in extended precision.
    return static_cast<double>(static_cast<long double>(used.raw()) * 100.0L
                               / static_cast<long double>(contractValue.raw()));
}

void NoteTotals::add(const QString& evento, const Money& valor)
{
    const QStringView e = trimmedBlanks(evento);
    if (e == u"Criação" || e == u"Reforço") {
        committed += valor;
        namedMovements += valor;
    } else if (e == u"Anulação") {
        committed -= valor;
        namedMovements -= valor;
    } else if (e.isEmpty()) {
        committed += valor;
    }
    // Any other text is not a movement the totals know: ignored.
}

BalanceOptions BalanceOptions::forecast()
{
    BalanceOptions o;
    o.scheduledNet = true;
    o.grossOnlyWhenS = true;
    o.partsInOrder = true;
    return o;
}

namespace {

std::optional<Money> paymentTotal(const PaymentSums& sums, const QString& consideraBruto, const BalanceOptions& options)
{
    if (!options.grossOnlyWhenS)
        return CalculaTotalPagamento(sums, consideraBruto);
    if (consideraBruto == QLatin1String("S"))
        return sums.valor;
    return netPaymentTotal(sums);
}

// What is left of the sums when each part needs the ones before it.
ContractSums inOrder(ContractSums s)
{
    if (!s.payments)
        s.notes.reset();
    if (!s.notes)
        s.programmed.reset();
    if (!s.programmed)
        s.shipments.reset();
    return s;
}

} // namespace

ContractFigures computeContractFigures(const ContractTerms& t, const ContractSums& given, const QDate& today,
                                       BalanceDetail detail, const BalanceOptions& options)
{
    ContractFigures f;
    const ContractSums s = options.partsInOrder ? inOrder(given) : given;

    if (t.dtInicio.isValid() && today.isValid())
        f.tinicio = t.dtInicio.daysTo(today);
    if (t.dtFinal.isValid() && today.isValid())
        f.tfinal = today.daysTo(t.dtFinal);

    if (s.payments) {
        const PaymentStateSums& p = *s.payments;
        const QString& bruto = t.consideraBruto;
        if (options.scheduledGross)
            f.totAgendados = p.scheduled.valor;
        else if (options.scheduledNet)
            f.totAgendados = netPaymentTotal(p.scheduled);
        else
            f.totAgendados = CalculaTotalPagamento(p.scheduled, bruto);
        f.totPago = paymentTotal(p.paid, bruto, options);
        f.totRegistrados = paymentTotal(p.registered, bruto, options);
        if (detail == BalanceDetail::Full) {
            // The entity's part is whatever the unit did not pay, MODOUE "E", empty or anything else.
            f.totAgU = CalculaTotalPagamento(p.scheduledUnit, bruto);
            f.totAgE = or0(f.totAgendados) - or0(f.totAgU);
            f.totPagU = CalculaTotalPagamento(p.paidUnit, bruto);
            f.totPagE = or0(f.totPago) - or0(f.totPagU);
            f.totRegU = CalculaTotalPagamento(p.registeredUnit, bruto);
            f.totRegE = or0(f.totRegistrados) - or0(f.totRegU);
        }
    }
    if (s.notes) {
        f.totalEmpenhado = s.notes->committed;
        f.totalParaEmpenhar = t.totalCt - s.notes->namedMovements;
    }
    if (s.programmed) {
        // Both sums count only rows above 0, so what is still unpaid is their difference.
        f.totProg = options.programmedUnpaidOnly ? s.programmed->total - s.programmed->paid : s.programmed->total;
        f.totProgP = s.programmed->paid;
    }

    // The used value: what the contract says counts as used.
    std::optional<Money> used;
    bool chosen = true;
    switch (t.consideraAgpg) {
    case 0: used = f.totAgendados; break;
    case 1: used = f.totPago; break;
    case 2: used = f.totProg; break;
    case 3: used = f.totProgP; break;
    case 4: used = f.totRegistrados; break;
    case 5: used = f.totalEmpenhado; break;
    default: chosen = false; break;
    }
    // Contracts of a type that uses shipments may count the shipments instead, whatever the above.
    if (t.typeUsesShipments) {
        if (s.shipments) {
            f.totEmbarque = s.shipments->total;
            f.totEmbarqueP = s.shipments->paid;
        }
        if (t.consideraEmbarq == 1) {
            used = f.totEmbarque;
            chosen = true;
        } else if (t.consideraEmbarq == 2) {
            used = f.totEmbarqueP;
            chosen = true;
        }
    }
    if (chosen && used) {
        f.totUtilizado = used;
        f.valor = t.totalCt - *used;
    }

    f.irf = realizationIndex(or0(f.totUtilizado), t.totalCt);

    if (!t.dtFinal.isValid())
        f.tempo = QStringLiteral("Indeterminado");
    else if (t.dtInicio.isValid())
        f.tempo = QString::number(t.dtInicio.daysTo(t.dtFinal)) + QStringLiteral(" dias");

    // A closed contract has nothing left to run; the others count the days to the end either way.
    if (t.ativo.value_or(0) != 1 && t.dtFinal.isValid())
        f.resta = DiasEntre(today, t.dtFinal).value_or(0);

    return f;
}

bool solutionCovers(const QDate& from, const QDate& to, const QDate& today)
{
    return from.isValid() && to.isValid() && today.isValid() && from <= today && today <= to;
}

std::optional<qint64> reminderDays(const QDate& reference, const QDate& today, EmptyReference whenEmpty)
{
    const std::optional<qint64> none = whenEmpty == EmptyReference::Zero ? std::optional<qint64>(0) : std::nullopt;
    if (!reference.isValid() || !today.isValid())
        return none;
    return DiasEntre(today, reference);
}

std::optional<int> alertDay(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    return date.day();
}
