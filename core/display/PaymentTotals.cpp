/*
 * Works out how much of a contract's value is used and how much is left. readAvailabilityInputs
 * runs the statements of availabilityStatements and collects their sums; computeAvailability
 * reduces them to single amounts, picks the one the contract's options count as used and subtracts
 * it from the contract value; writeAvailability stores the outcome as one row. The readers fetch
 * columns by position, so a change to the statements must be matched there. Apart from
 * outraDeducao, amounts stay Money until they are written.
 */
#include "PaymentTotals.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// SUM over no matching rows gives null; that becomes a default Money here instead of failing the
// read.
Money moneyValue(const QVariant& v)
{
    return moneyFromValue(v).value_or(Money());
}

// Reads seven neighbouring columns starting at `at`, in the order in which stateColumns lists
// them.
PaymentSums sumsAt(const QSqlQuery& q, int at)
{
    PaymentSums s;
    s.valor = moneyValue(q.value(at));
    s.acresce1 = moneyValue(q.value(at + 1));
    s.acresce2 = moneyValue(q.value(at + 2));
    s.multas = moneyValue(q.value(at + 3));
    s.deduz1 = moneyValue(q.value(at + 4));
    s.deduz2 = moneyValue(q.value(at + 5));
    s.outraDeducao = q.value(at + 6).isNull() ? 0.0 : q.value(at + 6).toDouble();
    return s;
}

// Builds one block of seven sums. Rows outside the condition yield null, which SUM skips; an empty
// condition sums every row of the group. After MODOUE in column 0, the three blocks start at
// columns 1, 8 and 15.
QString stateColumns(const char* condition)
{
    QStringList cols;
    for (const char* c : {"VALOR", "ACRESCE1V", "ACRESCE2V", "MULTAS", "DEDUZ1V", "DEDUZ2V", "OUTRADEDUCAO"})
        cols << (*condition ? QStringLiteral("SUM(CASE WHEN %1 THEN %2 END)").arg(QLatin1String(condition), QLatin1String(c))
                            : QStringLiteral("SUM(%1)").arg(QLatin1String(c)));
    return cols.join(QStringLiteral(", "));
}

// The placeholders are positional: values must be bound as year, contract, entity, once for each
// use of this text in a statement.
const QString kKey = QStringLiteral("ANO = ? AND CONTRATO = ? AND ENTIDADE = ?");

} // namespace

Money paymentShareTotal(const PaymentSums& sums, const QString& consideraBruto)
{
    if (consideraBruto == QLatin1String("S"))
        return sums.valor;
    // A deduction that cannot be converted becomes the overflow value, not zero, so it is not
    // silently left out of the net amount.
    const Money deducao = Money::fromDouble(sums.outraDeducao).value_or(Money::overflow());
    // A value of 1000 with an addition of 50, a fine of 20 and deductions of 30 and 10 gives 990;
    // with "S" it would be 1000.
    return sums.valor + sums.acresce1 + sums.acresce2 - (sums.multas + sums.deduz1 + sums.deduz2 + deducao);
}

Availability computeAvailability(const AvailabilityTerms& t, const AvailabilityInputs& in)
{
    Availability a;
    const auto total = [&](const PaymentSums& s) { return paymentShareTotal(s, t.consideraBruto); };
    a.contratual = t.totalCt;
    a.agendadosU = total(in.scheduled.unit);
    a.agendadosE = total(in.scheduled.entity);
    a.agendadosT = a.agendadosU + a.agendadosE;
    a.pagosU = total(in.paid.unit);
    a.pagosE = total(in.paid.entity);
    a.pagosT = a.pagosU + a.pagosE;
    a.registradosU = total(in.registered.unit);
    a.registradosE = total(in.registered.entity);
    a.registradosT = a.registradosU + a.registradosE;
    a.programados = in.programmed.total;
    a.programadosPagos = in.programmed.paid;
    a.empenhados = in.committed;
    a.embarques = in.shipments.total;
    a.embarquesPagos = in.shipments.paid;

    // Stays empty for a balance option outside 0 to 5, which is different from a used amount of
    // zero.
    std::optional<Money> used;
    switch (t.consideraAgpg.value_or(0)) {
    case 0: used = a.agendadosT; break;
    case 1: used = a.pagosT; break;
    case 2: used = a.programados; break;
    case 3: used = a.programadosPagos; break;
    case 4: used = a.registradosT; break;
    case 5: used = a.empenhados; break;
    default: break;
    }
    // The single totals are already filled in, but utilizado and disponivel keep their initial
    // values, and the shipment option is not looked at.
    if (!used)
        return a;
    // The shipment total replaces the amount chosen above and is not added to it. For a contract
    // of 1000 with 300 scheduled and 400 in shipments, option 1 gives 400 used and 600 available;
    // option 0 gives 300 and 700.
    switch (t.consideraEmbarq.value_or(0)) {
    case 1: used = a.embarques; break;
    case 2: used = a.embarquesPagos; break;
    default: break;
    }
    a.utilizado = *used;
    a.disponivel = t.totalCt - *used;
    return a;
}

// In the first statement scheduled and paid exclude each other through PAGTO, while the third
// block covers all payments, including those with neither date. In the last one, both subqueries
// are aggregates without GROUP BY, so each gives exactly one row and the cross join gives one row
// even when nothing matches.
QStringList availabilityStatements()
{
    return {
        QStringLiteral("SELECT MODOUE, ") + stateColumns("AGENDADO IS NOT NULL AND PAGTO IS NULL") + QStringLiteral(", ")
            + stateColumns("PAGTO IS NOT NULL") + QStringLiteral(", ") + stateColumns("")
            + QStringLiteral(" FROM PAGAMENTOS WHERE ") + kKey + QStringLiteral(" AND MODOUE IN ('U', 'E') GROUP BY MODOUE"),
        QStringLiteral("SELECT EVENTO, VALOR FROM NOTAEMPENHO WHERE ") + kKey + QStringLiteral(" AND VALOR > 0"),
        QStringLiteral("SELECT P.T, P.P, E.T, E.P FROM "
                       "(SELECT SUM(VALOR) AS T, SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) AS P FROM PROGRAMAPAG WHERE ")
            + kKey
            + QStringLiteral(" AND VALOR > 0) P CROSS JOIN "
                             "(SELECT SUM(VALOR) AS T, SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) AS P FROM EMBARQUE WHERE ")
            + kKey + QStringLiteral(" AND VALOR > 0) E"),
    };
}

std::optional<AvailabilityInputs> readAvailabilityInputs(const QSqlDatabase& db, const ContractKey& key, QString* error)
{
    const QStringList sql = availabilityStatements();
    // A missing year is bound as a typed null. A comparison with null is not true in SQL, so no
    // rows match and the sums come out empty, without an error.
    const QVariantList keyValues{key.ano ? QVariant::fromValue<qint64>(*key.ano) : QVariant(QMetaType(QMetaType::LongLong)),
                                 key.contrato, key.entidade};
    auto run = [&](QSqlQuery& q, const QString& statement, const QVariantList& values) {
        q.setForwardOnly(true);
        if (q.prepare(statement)) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (Database::exec(q))
                return true;
        }
        if (error)
            *error = q.lastError().databaseText();
        return false;
    };
    // Spans the three statements, so they share one transaction.
    const ReadTransaction reads(db);
    AvailabilityInputs in;
    {
        QSqlQuery q(db);
        if (!run(q, sql[0], keyValues))
            return std::nullopt;
        // GROUP BY gives at most one row for each mode, so plain assignment is enough. A mode
        // without payments has no row and keeps its initial sums.
        while (q.next()) {
            const bool unit = q.value(0).toString().trimmed() == QLatin1String("U");
            (unit ? in.scheduled.unit : in.scheduled.entity) = sumsAt(q, 1);
            (unit ? in.paid.unit : in.paid.entity) = sumsAt(q, 8);
            (unit ? in.registered.unit : in.registered.entity) = sumsAt(q, 15);
        }
    }
    {
        QSqlQuery q(db);
        if (!run(q, sql[1], keyValues))
            return std::nullopt;
        NoteTotals notes;
        while (q.next())
            notes.add(q.value(0).toString(), moneyValue(q.value(1)));
        in.committed = notes.committed;
    }
    {
        QSqlQuery q(db);
        // The key appears in both subqueries, so its three values are bound twice.
        if (!run(q, sql[2], keyValues + keyValues))
            return std::nullopt;
        if (q.next()) {
            in.programmed = {moneyValue(q.value(0)), moneyValue(q.value(1))};
            in.shipments = {moneyValue(q.value(2)), moneyValue(q.value(3))};
        }
    }
    return in;
}

bool writeAvailability(Dataset& d, const QVariant& ano, const QString& contrato, const QString& entidade,
                       const Availability& a)
{
    d.close();
    if (!d.open(Dataset::ErrorPolicy::Quiet) || !d.append())
        return false;
    d.setValue(QStringLiteral("ANO"), ano);
    d.setValue(QStringLiteral("CONTRATO"), contrato);
    d.setValue(QStringLiteral("ENTIDADE"), entidade);
    // Paid programming and the two shipment totals have no column of their own here; they reach
    // the table only through Utilizado and Disponivel when an option selects them.
    const QList<QPair<const char*, Money>> values{
        {"Contratual", a.contratual},     {"AgendadosU", a.agendadosU},     {"AgendadosE", a.agendadosE},
        {"RegistradosU", a.registradosU}, {"RegistradosE", a.registradosE}, {"PagosU", a.pagosU},
        {"PagosE", a.pagosE},             {"Programados", a.programados},   {"Empenhados", a.empenhados},
        {"Utilizado", a.utilizado},       {"Disponivel", a.disponivel},
    };
    // The table keeps floating-point columns; each figure is converted once, from its exact value.
    for (const auto& [field, value] : values)
        d.setValue(QLatin1String(field), value.toDouble());
    // The T sums are the table's calculated fields; the filler sets them, added exactly.
    d.setCalculated(QStringLiteral("AgendadosT"), a.agendadosT.toDouble());
    d.setCalculated(QStringLiteral("RegistradosT"), a.registradosT.toDouble());
    d.setCalculated(QStringLiteral("PagosT"), a.pagosT.toDouble());
    return d.post(Dataset::ErrorPolicy::Quiet);
}
