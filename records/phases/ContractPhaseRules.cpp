/*
 * Applies a contract's phase rules to the ACOFASES and FASES tables through one helper that
 * prepares, binds and executes. No state is kept between calls: the database functions that work
 * on a contract's history take its key and bind it first, in the order ANO, CONTRATO, ENTIDADE. A
 * row in hand is left out of a test by a clause added to the end of the SQL. The initial rows and
 * the closing phase are worked out in memory, without a query.
 */
#include "ContractPhaseRules.h"

#include "db/SqlExec.h"

#include <QSqlQuery>
#include <QVariant>

namespace ContractPhaseRules {

namespace {

// Values are bound by position, so their order must follow the question marks in the SQL. When
// prepare fails nothing is executed, so callers look at ok before they read a row.
QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& values, bool* ok)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    *ok = q.prepare(sql);
    if (*ok) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        *ok = Database::exec(q);
    }
    return q;
}

QVariantList keyOf(const Contract& c)
{
    return {c.ano, c.contrato, c.entidade};
}

// "and not (NUMERO = ? and DATA = ?)" when there is a row in hand to leave out.
QString withoutOwn(const std::optional<Entry>& own, QVariantList& values)
{
    if (!own)
        return {};
    // The two values go to the end of the list, so the clause must also be the last part of the
    // SQL and the other values must already be in place.
    values << own->numero << own->data;
    return QStringLiteral(" and not (NUMERO = ? and DATA = ?)");
}

} // namespace

QVector<Entry> initialEntries(const QDate& inicio, const QDate& fim, qint64 ativo, const QDate& today)
{
    auto dated = [&](const QDate& d) { return d.isValid() ? d : today; };
    QVector<Entry> out{{0, dated(inicio)}};
    // With ATIVO 4 and a start of 10/03/2023 the result is phases 0 and 4, both on 10/03/2023; a
    // zero or negative ATIVO gives phase 0 alone.
    if (ativo == 1)
        out.append({1, dated(fim)});
    else if (ativo > 1)
        out.append({ativo, dated(inicio)});
    return out;
}

int historyCount(QSqlDatabase db, const Contract& contract)
{
    bool ok = false;
    QSqlQuery q = run(db,
                      QStringLiteral("select count(CONTRATO) as Total From AcoFases where ANO = ? and CONTRATO = ? "
                                     "and ENTIDADE = ? "),
                      keyOf(contract), &ok);
    return ok && q.next() ? q.value(0).toInt() : 0;
}

bool ensureInitialEntries(QSqlDatabase db, const Contract& contract, const QDate& inicio, const QDate& fim,
                          qint64 ativo, const QDate& today)
{
    if (historyCount(db, contract) > 0)
        return false;
    bool added = false;
    for (const Entry& e : initialEntries(inicio, fim, ativo, today)) {
        bool ok = false;
        run(db, QStringLiteral("INSERT INTO ACOFASES (ANO,CONTRATO,ENTIDADE,NUMERO,DATA) VALUES (?,?,?,?,?) "),
            keyOf(contract) + QVariantList{e.numero, e.data}, &ok);
        // One stored row is enough for true; the next call then counts it and adds nothing.
        added = added || ok;
    }
    return added;
}

Precedence verificaprecedente(QSqlDatabase db, bool enabled, const Contract& contract, qint64 phase,
                              const QDate& date, const std::optional<Entry>& own)
{
    Precedence result;
    if (!enabled)
        return result;
    bool ok = false;
    QSqlQuery p = run(db, QStringLiteral("select FASEPRECEDE From Fases WHERE NUMERO = ?"), {phase}, &ok);
    // A phase with no FASEPRECEDE has nothing to wait for and passes.
    if (!ok || !p.next() || p.value(0).isNull())
        return result;
    const qint64 predecessor = p.value(0).toLongLong();
    QSqlQuery n = run(db, QStringLiteral("select FASE From Fases WHERE NUMERO = ?"), {predecessor}, &ok);
    result.predecessor = ok && n.next() ? n.value(0).toString() : QString();

    // The earliest row of the predecessor decides, as the history is read in date order.
    QVariantList values = keyOf(contract) + QVariantList{predecessor};
    const QString own_ = withoutOwn(own, values);
    QSqlQuery d = run(db,
                      QStringLiteral("select min(DATA), count(CONTRATO) From AcoFases WHERE ANO = ? and CONTRATO = ? "
                                     "and ENTIDADE = ? and NUMERO = ? ")
                          + own_,
                      values, &ok);
    // An aggregate without GROUP BY returns a row even when nothing matches, so the count, not
    // next(), tells that the predecessor is absent.
    if (!ok || !d.next() || d.value(1).toInt() == 0) {
        result.breaks = true;
        return result;
    }
    const QDate before = d.value(0).toDate();
    // With the predecessor on 05/03, a row on 04/03 breaks and one on 05/03 passes.
    result.breaks = date.isValid() && before.isValid() && date < before;
    return result;
}

bool duplicateEntry(QSqlDatabase db, const Contract& contract, const Entry& entry, const std::optional<Entry>& own)
{
    if (own && *own == entry)
        return false;
    QVariantList values = keyOf(contract) + QVariantList{entry.numero, entry.data};
    const QString own_ = withoutOwn(own, values);
    bool ok = false;
    QSqlQuery q = run(db,
                      QStringLiteral("select count(*) From AcoFases where ANO = ? and CONTRATO = ? and ENTIDADE = ? "
                                     "and NUMERO = ? and DATA = ?")
                          + own_,
                      values, &ok);
    return ok && q.next() && q.value(0).toInt() > 0;
}

qint64 closingPhase(const QVector<Entry>& history)
{
    qint64 phase = 0;
    QDate latest(1900, 1, 1);
    for (const Entry& e : history) {
        // Strictly later, so the rows (0, 01/02), (3, 15/06), (1, 15/06) of one year give phase 3.
        if (e.data.isValid() && e.data > latest) {
            latest = e.data;
            phase = e.numero;
        }
    }
    return phase;
}

QString precedenceMessage(const QString& predecessor)
{
    return QStringLiteral("Fase anterior: \r") + predecessor + QStringLiteral("\r não registrada ou com data posterior!");
}

} // namespace ContractPhaseRules
