/*
 * Sums shipments and programmed payments against the value of a contract or an order, and checks
 * the date and order of a programmed payment. The contract sums share one path: a statement is
 * built for the chosen table, read into a total and a count, and the total is subtracted from the
 * contract value. They report a failed read as absent, while an order's balance takes it as zero.
 * When the check finds that an order does not exist, a new order row can be begun once the user
 * agrees.
 */
#include "ScheduleSummary.h"

#include "Prompter.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlQuery>

namespace {

// The two tables whose rows are scheduled against a contract's value; the statements are fixed
// text, only the key travels as parameters.
enum class Schedule { Shipments, Programming };

QString sumStatement(Schedule s, bool paidOnly)
{
    QString sql = s == Schedule::Shipments
                      ? QStringLiteral("select sum(Valor) as Total , Count(*) as Qtd from Embarque ")
                      : QStringLiteral("select sum(Valor) as Total , Count(*) as Qtd from ProgramaPag ");
    sql += QStringLiteral("where (Ano = :vAno) and (Contrato = :vContrato) and (Entidade = :vEntidade) "
                          "and (Valor > 0) and (Valor is not null)");
    // This only narrows the same filter, so the paid rows are a subset of the scheduled ones.
    if (paidOnly)
        sql += QStringLiteral(" and (Pagto is not null)");
    return sql;
}

struct SumRow {
    Money total;
    qint64 quantity = 0;
};

std::optional<SumRow> readSum(const QSqlDatabase& db, Schedule s, const ContractKey& key, bool paidOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sumStatement(s, paidOnly)))
        return std::nullopt;
    // A key without a year binds NULL, and Ano = NULL matches no row: the result is then a total
    // and quantity of 0, not a failure.
    q.bindValue(QStringLiteral(":vAno"), key.ano ? QVariant(*key.ano) : QVariant());
    q.bindValue(QStringLiteral(":vContrato"), key.contrato);
    q.bindValue(QStringLiteral(":vEntidade"), key.entidade);
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    SumRow r;
    // SUM over no rows is NULL while COUNT is 0, so a contract with nothing scheduled keeps the
    // default total. A sum that does not convert to Money fails the whole read instead of passing
    // for zero.
    if (!q.value(0).isNull()) {
        const auto total = moneyFromValue(q.value(0));
        if (!total)
            return std::nullopt;
        r.total = *total;
    }
    r.quantity = q.value(1).toLongLong();
    return r;
}

ScheduledPaid summary(const QSqlDatabase& db, Schedule s, const ContractKey& key, const Money& totalCt)
{
    ScheduledPaid out;
    // With a contract value of 1000, 500 scheduled and 300 of that paid, available is 500 in the
    // scheduled half and 700 in the paid half. A total above the contract value gives a negative
    // available.
    if (const auto all = readSum(db, s, key, false))
        out.scheduled = ScheduledPaid::Scheduled{all->quantity, all->total, totalCt - all->total};
    if (const auto paid = readSum(db, s, key, true))
        out.paid = ScheduledPaid::Paid{paid->total, totalCt - paid->total};
    return out;
}

Money sumOrZero(const QSqlDatabase& db, const QString& sql, const QString& numOrdem)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return {};
    q.bindValue(QStringLiteral(":vNumero"), numOrdem);
    // A failed query, no row and a NULL sum all end as the default Money, so the caller can
    // subtract without a check but cannot tell them apart.
    if (!Database::exec(q) || !q.next() || q.value(0).isNull())
        return {};
    return moneyFromValue(q.value(0)).value_or(Money());
}

} // namespace

ScheduledPaid SomaEmbarque(const QSqlDatabase& db, const ContractKey& key, const Money& totalCt)
{
    return summary(db, Schedule::Shipments, key, totalCt);
}

ScheduledPaid SomaPrograma(const QSqlDatabase& db, const ContractKey& key, const Money& totalCt)
{
    return summary(db, Schedule::Programming, key, totalCt);
}

OrderBalance orderBalance(const QSqlDatabase& db, const QString& numOrdem)
{
    OrderBalance b;
    b.total = sumOrZero(db, QStringLiteral("select sum(Valor) as Valor from OrdemFornece where (NumOrdem = :vNumero) and (Valor is not null)"),
                        numOrdem);
    b.used = sumOrZero(db, QStringLiteral("select sum(Valor) as Valor from ProgramaPag where (NumOrdem = :vNumero) and (Valor is not null)"),
                       numOrdem);
    // Unlike the contract sums, both sums here take in negative values too. An order of 1000 with
    // 1200 programmed gives -200.
    b.available = b.total - b.used;
    return b;
}

std::optional<QHash<QString, Money>> programmedByOrder(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("select NumOrdem, sum(Valor) from ProgramaPag where (Valor is not null) group by NumOrdem")))
        return std::nullopt;
    QHash<QString, Money> out;
    // A sum that does not convert counts as 0 for its order and the others are still read. Keys
    // are the order numbers as stored, neither trimmed nor upper-cased here.
    while (q.next())
        out.insert(q.value(0).toString(), moneyFromValue(q.value(1)).value_or(Money()));
    return out;
}

QString normalisedOrderNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    // " ab12 " becomes AB12 and blanks alone become S/N, the exact text for which Verifica skips
    // the order lookup.
    return t.isEmpty() ? QString::fromLatin1(kNoOrder) : t.toUpper();
}

ProgrammingCheck Verifica(const QSqlDatabase& db, const ContractKey& key, const QDate& data, const QString& numOrdem,
                          const QDate& storedDate, const QString& storedOrder)
{
    ProgrammingCheck c;
    if (!data.isValid())
        return c;
    c.checked = true;
    c.order = numOrdem;

    if (!numOrdem.isEmpty() && numOrdem != QLatin1String(kNoOrder)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select count(*) from OrdemFornece where NumOrdem = :vNum"));
        q.bindValue(QStringLiteral(":vNum"), numOrdem);
        // Set only by a count that was read and is 0; a failed query leaves the order as not
        // missing.
        c.orderMissing = Database::exec(q) && q.next() && q.value(0).toLongLong() == 0;
    }

    // The stored row itself has this date and order: nothing else can (they are its key).
    if (storedDate.isValid() && storedDate == data && storedOrder == numOrdem)
        return c;
    // Reached for a new row or one whose date or order changed. The row in hand, if stored, still
    // sits under its old key, so a match is another row: moving a payment from 10 May to 12 May
    // counts only rows of 12 May.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select Count(*) as total from ProgramaPag where (Ano = :vAno) and (Contrato = :vContrato) "
                             "and (Entidade = :vEntidade) and (Data = :vData) and (NumOrdem = :vNum)"));
    q.bindValue(QStringLiteral(":vAno"), key.ano ? QVariant(*key.ano) : QVariant());
    q.bindValue(QStringLiteral(":vContrato"), key.contrato);
    q.bindValue(QStringLiteral(":vEntidade"), key.entidade);
    q.bindValue(QStringLiteral(":vData"), data);
    q.bindValue(QStringLiteral(":vNum"), numOrdem);
    c.duplicate = Database::exec(q) && q.next() && q.value(0).toLongLong() > 0;
    return c;
}

bool offerOrderCreation(Prompter& prompter, Dataset& orders, const QString& numOrdem, const QDate& data)
{
    if (!prompter.confirm(QStringLiteral("Ordem de fornecimento/serviço não existe. Deseja criar ?"),
                          QStringLiteral("Confirmação")))
        return false;
    if (!orders.isOpen() && !orders.open())
        return false;
    // A row already being edited is posted before the append; when that post is refused, no order
    // is begun.
    if (orders.isEditing() && !orders.post())
        return false;
    if (!orders.append())
        return false;
    orders.setValue(QStringLiteral("NUMORDEM"), numOrdem);
    orders.setValue(QStringLiteral("DATA"), data);
    return true;
}
