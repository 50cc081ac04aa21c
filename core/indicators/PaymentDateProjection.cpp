/*
 * Projects contract payments onto the current month and totals them by date. Pesquisa fills one
 * memory table straight from the contracts with a base day, while those without one go through the
 * ALERTAPAGTO table, which is then summed by date into the second memory table. Both ways place
 * the day with projectedDate. The rewrite of ALERTAPAGTO has to come before the summing, which
 * reads whatever that table holds.
 */
#include "PaymentDateProjection.h"

#include "db/SqlExec.h"
#include "alerts/AlertSelection.h"
#include "db/Dataset.h"
#include "values/Formats.h"

#include <QSqlQuery>
#include <QVariant>

namespace PaymentDateProjection {

namespace {

const QString kAmountFormat = QStringLiteral("#,###,###,##0.00");

Field listField(const QString& name, FieldType type, int size, const QString& label)
{
    Field f = Field::make(name, type, size);
    f.label = label;
    return f;
}

// The stored NUMERIC arrives as text; the memory tables keep the value as a float figure.
QVariant floatValue(const QVariant& stored)
{
    // An amount that cannot be read stays null rather than becoming 0.
    const std::optional<Money> m = moneyFromValue(stored);
    return m ? QVariant(m->toDouble()) : QVariant();
}

// False means the query could not be run; a single row that cannot be stored is dropped and the
// reading goes on.
bool fillList(const QSqlDatabase& db, MemoryTable& list, const QDate& today)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select ANO, CONTRATO, ENTIDADE, DIABASEPAGTO, UNIDADENEGOCIO, VLINICIAL from registro "
                                  "where (DIABASEPAGTO is not null) and (ATIVO <> ?)")))
        return false;
    // A contract with a null ATIVO is left out as well, since a comparison with null is not true
    // in SQL.
    q.addBindValue(1);
    if (!Database::exec(q))
        return false;
    while (q.next()) {
        // A value that does not convert to a number reads as 0, which makes no date, so the
        // contract is skipped.
        const std::optional<QDate> data = projectedDate(q.value(3).toInt(), today);
        if (!data)
            continue;
        // The chain stops at the first failure, so a row is posted only when every field was
        // accepted.
        const bool ok = list.append() && list.setValue(QStringLiteral("DATA"), *data)
            && list.setValue(QStringLiteral("ENTIDADE"), q.value(2)) && list.setValue(QStringLiteral("ANO"), q.value(0))
            && list.setValue(QStringLiteral("CONTRATO"), q.value(1))
            && list.setValue(QStringLiteral("UNIDADENEGOCIO"), q.value(4))
            && list.setValue(QStringLiteral("VALOR"), floatValue(q.value(5))) && list.post(Dataset::ErrorPolicy::Quiet);
        // Drops the half-filled row, so that it is not left pending when the next one is appended.
        if (!ok && list.isEditing())
            list.cancel();
    }
    return true;
}

// Empties ALERTAPAGTO and, when asked, writes the start-day projection of the contracts without base
// day; one transaction, so a failure leaves the table as it was.
bool rewriteStartDays(QSqlDatabase db, bool startDayContracts, const QDate& today)
{
    // The transaction opens before the DELETE, so the old rows can come back if a later insert
    // fails. The handle is a copy, but it shares the caller's connection.
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    // Runs with or without start-day contracts; without them the table simply ends up empty.
    bool ok = Database::exec(q, QStringLiteral("DELETE FROM ALERTAPAGTO"));
    if (ok && startDayContracts) {
        QSqlQuery read(db);
        read.setForwardOnly(true);
        // The amount goes across as the database's own text: exact, whatever its size.
        ok = read.prepare(QStringLiteral("select ANO, CONTRATO, ENTIDADE, DTINICIO, UNIDADENEGOCIO, "
                                         "CAST(VLINICIAL AS VARCHAR(40)) from registro "
                                         "where (DIABASEPAGTO is null) and (ATIVO <> ?)"));
        read.addBindValue(1);
        // The INSERT is prepared once, after the DELETE has run on the same query object, and then
        // executed for each contract with new values.
        ok = ok && Database::exec(read)
            && q.prepare(QStringLiteral("INSERT INTO ALERTAPAGTO (DATA,ENTIDADE,ANO,CONTRATO,VALOR,UNIDADENEGOCIO) "
                                        "VALUES (?,?,?,?,CAST(? AS VARCHAR(40)),?)"));
        while (ok && read.next()) {
            const QDate inicio = read.value(3).toDate();
            // Only the day of the start date counts: a contract begun on 31/01/2020 and projected
            // in April 2024 falls on 30/04/2024.
            const std::optional<QDate> data = inicio.isValid() ? projectedDate(inicio.day(), today) : std::nullopt;
            if (!data)
                continue;
            // Values are bound in the order of the INSERT's columns, which differs from that of
            // the SELECT, hence the jumping indexes.
            q.addBindValue(*data);
            q.addBindValue(read.value(2));
            q.addBindValue(read.value(0));
            q.addBindValue(read.value(1));
            q.addBindValue(read.value(5));
            q.addBindValue(read.value(4));
            ok = Database::exec(q);
        }
    }
    // One failed insert is enough to skip the commit and undo the DELETE and all earlier inserts.
    ok = ok && db.commit();
    if (!ok)
        db.rollback();
    return ok;
}

// Adds the total from the exact amounts, not from the floats kept in the table. When the query
// fails, the table gets no rows and the total stays at its default.
Money fillDays(const QSqlDatabase& db, MemoryTable& days)
{
    Money total;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("select DATA, sum(VALOR) as VALOR from ALERTAPAGTO group by DATA order by DATA")))
        return total;
    while (q.next()) {
        // The sum of a date is null when all its amounts are null; the date is still listed, with
        // an empty value, and adds nothing.
        const std::optional<Money> valor = moneyFromValue(q.value(1));
        if (valor)
            total += *valor;
        const bool ok = days.append() && days.setValue(QStringLiteral("DATA"), q.value(0))
            && days.setValue(QStringLiteral("VALOR"), valor ? QVariant(valor->toDouble()) : QVariant())
            && days.post(Dataset::ErrorPolicy::Quiet);
        if (!ok && days.isEditing())
            days.cancel();
    }
    // Appending leaves the cursor on the last row, so it goes back to the first for the reader.
    days.first();
    return total;
}

} // namespace

std::optional<QDate> projectedDate(int dia, const QDate& today)
{
    if (dia < 1 || !today.isValid())
        return std::nullopt;
    // Lowering the day keeps the payment within the month: day 31 gives 29/02/2024 in February
    // 2024 and 30/04/2024 in April.
    const int last = UltimoDiaMes(today).day();
    return QDate(today.year(), today.month(), dia > last ? last : dia);
}

std::unique_ptr<MemoryTable> makeList(QObject* parent)
{
    Field dia = Field::calc(QStringLiteral("DIA"), FieldType::Integer);
    dia.label = QStringLiteral("Dia");
    Field data = listField(QStringLiteral("DATA"), FieldType::Date, 0, QStringLiteral("Data"));
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    // DATA is hidden but still needed: it leads the sort order and DIA is worked out from it.
    data.visible = false;
    Field valor = listField(QStringLiteral("VALOR"), FieldType::Float, 0, QStringLiteral("Valor"));
    valor.displayFormat = kAmountFormat;
    auto t = std::make_unique<MemoryTable>(
        QVector<Field>{dia, listField(QStringLiteral("ENTIDADE"), FieldType::String, 100, QStringLiteral("Entidade")),
                       listField(QStringLiteral("ANO"), FieldType::Integer, 0, QStringLiteral("Ano")),
                       listField(QStringLiteral("CONTRATO"), FieldType::String, 18, QStringLiteral("Contrato")),
                       listField(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50, QStringLiteral("Unidade de negócio")),
                       valor, data},
        QStringList{QStringLiteral("DATA"), QStringLiteral("ENTIDADE"), QStringLiteral("ANO"), QStringLiteral("CONTRATO")},
        parent);
    t->setObjectName(QStringLiteral("TblAlertaPagto"));
    // DIA is derived from DATA and never set by fillList; a row without a valid date shows it
    // empty.
    t->onCalcFields = [](Dataset& d) {
        const QDate date = d.value(QStringLiteral("DATA")).toDate();
        d.setCalculated(QStringLiteral("DIA"), date.isValid() ? QVariant(date.day()) : QVariant());
    };
    t->open(Dataset::ErrorPolicy::Quiet);
    return t;
}

std::unique_ptr<MemoryTable> makeDays(QObject* parent)
{
    Field data = listField(QStringLiteral("DATA"), FieldType::Date, 0, QStringLiteral("Dia"));
    // Only the day is shown, while the field holds the full date, which also sets the order.
    data.displayFormat = QStringLiteral("dd");
    Field valor = listField(QStringLiteral("VALOR"), FieldType::Float, 0, QStringLiteral("Valor"));
    valor.displayFormat = kAmountFormat;
    auto t = std::make_unique<MemoryTable>(QVector<Field>{data, valor}, QStringList{QStringLiteral("DATA")}, parent);
    t->setObjectName(QStringLiteral("qSomaDia"));
    t->open(Dataset::ErrorPolicy::Quiet);
    return t;
}

// The steps do not stop one another: a failed read or rewrite is only flagged in the outcome. If
// the rewrite fails, the days and the total come from the rows ALERTAPAGTO already held, so check
// stored before relying on them. The total covers that table alone, not the amounts in the list.
Outcome Pesquisa(const QSqlDatabase& db, MemoryTable& list, MemoryTable& days, bool startDayContracts,
                 const QDate& today)
{
    Outcome out;
    for (MemoryTable* t : {&list, &days}) {
        if (!t->isOpen())
            t->open(Dataset::ErrorPolicy::Quiet);
        // Both tables are emptied before anything is read, so a repeated search does not add to
        // earlier rows and a failed one leaves none of them showing.
        t->clear();
    }
    out.listRead = fillList(db, list, today);
    list.first();
    out.stored = rewriteStartDays(db, startDayContracts, today);
    out.total = fillDays(db, days);
    return out;
}

QString synthesisTotal(const Money& total)
{
    // The false argument turns grouping off, so 1234.5 is written with its four whole digits
    // together and two decimals.
    return QStringLiteral("Total.... ") + total.format(Formats::DecimalSeparator, Formats::ThousandSeparator, false, 2);
}

} // namespace PaymentDateProjection
