/*
 * Reads contract product lines through SQL and works out their quantities, values and lowest
 * prices in memory. For the printed list, one select brings each line with its request sums, and
 * printLineFigures turns these into the figures that decide whether the line still has a
 * remainder. For chosen entities, rows gathers the lines entity by entity; keepLowestOnly and
 * order then work on that list in place and need no connection. Read failures come back through
 * the optional ok flag, so an empty list alone does not tell failure from no data.
 */
#include "ContractProducts.h"

#include "db/SqlExec.h"
#include "keys/KeyTransaction.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

Money moneyOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    // A number beyond the amounts held is an overflow, not 0.
    return moneyFromValue(v).value_or(Money());
}

// The number passes through Money first, so it carries Money's precision rather than that of the
// raw column.
double numberOf(const QVariant& v)
{
    return v.isNull() ? 0.0 : moneyOf(v).toDouble();
}

} // namespace

namespace ProductSearch {

// Only the columns are put in capitals here, so the bound text must already be in capitals, as
// pattern makes it: " Caneta " becomes "%CANETA%".
QString statement()
{
    return QStringLiteral("select * from produtos where (upper(descricao) LIKE :produto) or "
                          "(upper(codigo) LIKE :produto) order by descricao");
}

QString pattern(const QString& typed)
{
    return QLatin1Char('%') + typed.trimmed().toUpper() + QLatin1Char('%');
}

bool exists(QSqlDatabase db, const QString& codigo)
{
    if (codigo.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from PRODUTOS where CODIGO = ?"));
    q.addBindValue(codigo);
    // A failed query also gives false, so false does not prove that the code is absent.
    return Database::exec(q) && q.next() && q.value(0).toInt() > 0;
}

} // namespace ProductSearch

// With price 10, quantity 100, 50 requested at a mean of 12 and 30 supplied, 20 are still to
// supply, 50 remain to request, the supplied part is worth 360, the pending part 240 and the
// remainder 600.
PrintLineFigures printLineFigures(double valorUnit, double quantidade, double supplied, double meanPrice,
                                  double requested)
{
    PrintLineFigures f;
    f.vlMedio = meanPrice;
    f.fornecido = supplied;
    f.solicitado = requested - supplied;
    f.vlFornecido = meanPrice * supplied;
    f.vlSolicita = meanPrice * f.solicitado;
    // The contractual price also applies when requests exist but their mean is 0, for instance
    // when none has a price.
    f.vlQtdade = meanPrice > 0 ? meanPrice * quantidade : valorUnit * quantidade;
    // The two terms add up to the requested quantity, so the remainder turns negative when more
    // was requested than contracted, and hasRemainder then drops the line.
    f.qtRestac = quantidade - (f.solicitado + f.fornecido);
    f.vlRestac = meanPrice > 0 ? meanPrice * f.qtRestac : valorUnit * f.qtRestac;
    f.vlTotal = f.vlFornecido + f.vlSolicita;
    return f;
}

namespace ContractProducts {

QList<PrintedProductLine> printedLines(QSqlDatabase db, const ContractKey& key, bool onlyRemainder, bool* ok)
{
    QList<PrintedProductLine> lines;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Numeric columns must arrive without passing through a floating-point value, or the exact
    // sums would already be rounded.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The mean is taken here from the exact sum and count: the database's AVG of a NUMERIC
    // column keeps only the column's decimals.
    const bool done = q.prepare(QStringLiteral(
        "select P.REGPRODUTO, P.LICITACAO, P.CODIGO, P.VALORUNIT, P.QUANTIDADE, P.OBSERVACAO, "
        "PR.DESCRICAO, PR.NCM, PR.UNIDADE, S.SUPRIDA, S.SOMAPRECO, S.PRECOS, S.PEDIDA "
        "from PRODCONTRATO P left join PRODUTOS PR on PR.CODIGO = P.CODIGO "
        "left join (select REGPRODUTO, sum(FORNECIDA) as SUPRIDA, sum(VALORUNIT) as SOMAPRECO, "
        "count(VALORUNIT) as PRECOS, sum(SOLICITADA) as PEDIDA from SOLICPROD group by REGPRODUTO) S "
        "on S.REGPRODUTO = P.REGPRODUTO "
        "where P.ANO = ? and P.CONTRATO = ? and P.ENTIDADE = ? order by P.REGPRODUTO"))
        && [&] {
               // Values are bound by position, in the order of the where clause, and only after
               // the prepare succeeded. The requests are summed per REGPRODUTO before the join, so
               // a line with several requests still yields one row.
               q.addBindValue(key.ano);
               q.addBindValue(key.contrato);
               q.addBindValue(key.entidade);
               return Database::exec(q);
           }();
    if (ok)
        *ok = done;
    if (!done)
        return lines;
    while (q.next()) {
        PrintedProductLine l;
        l.regProduto = q.value(0).toInt();
        l.licitacao = q.value(1).toString();
        l.codigo = q.value(2).toString();
        l.valorUnit = numberOf(q.value(3));
        l.quantidade = numberOf(q.value(4));
        l.observacao = q.value(5).toString();
        l.descricao = q.value(6).toString();
        l.ncm = q.value(7).toString();
        l.unidade = q.value(8).toString();
        // COUNT skips null prices, so prices 10, 15 and null give 25 / 2 = 12.5. A line without
        // requests has null sums from the left join and gets a mean of 0.
        const int prices = q.value(11).toInt();
        const double mean = prices > 0 ? numberOf(q.value(10)) / prices : 0.0;
        l.figures = printLineFigures(l.valorUnit, l.quantidade, numberOf(q.value(9)), mean, numberOf(q.value(12)));
        if (!onlyRemainder || hasRemainder(l.figures))
            lines.append(l);
    }
    return lines;
}

// Requests are deleted before their line, so none refers to a line already gone.
QString removeLine(QSqlDatabase db, const QVariant& regProduto)
{
    const KeyChangeResult r = KeyTransaction::run(
        db, {{QStringLiteral("delete from SOLICPROD where REGPRODUTO = ?"), {regProduto}},
             {QStringLiteral("delete from PRODCONTRATO where REGPRODUTO = ?"), {regProduto}}});
    return r.ok ? QString() : r.message;
}

} // namespace ContractProducts

namespace EntityProducts {

QList<EntityProductRow> rows(QSqlDatabase db, const EntityProductQuery& query, bool* ok)
{
    QString sql = QStringLiteral(
        "select P.REGPRODUTO, P.ENTIDADE, P.ANO, P.CONTRATO, P.LICITACAO, P.CODIGO, P.VALORUNIT, P.QUANTIDADE, "
        "P.OBSERVACAO, PR.DESCRICAO, PR.UNIDADE from PRODCONTRATO P "
        "left join PRODUTOS PR on PR.CODIGO = P.CODIGO ");
    // REGISTRO is joined only when a filter needs it; without filters, lines are listed even if
    // their contract has no row there.
    const bool byContract = query.onlyActive || !query.restrictToUser.isEmpty();
    if (byContract)
        sql += QStringLiteral("join REGISTRO R on R.ANO = P.ANO and R.CONTRATO = P.CONTRATO and R.ENTIDADE = P.ENTIDADE ");
    sql += QStringLiteral("where P.ENTIDADE = :ENTIDADE ");
    // A null ATIVO does not satisfy the comparison either, so such contracts are left out.
    if (query.onlyActive)
        sql += QStringLiteral("and R.ATIVO <> :vativo ");
    if (!query.restrictToUser.isEmpty())
        sql += QStringLiteral("and R.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
    sql += QStringLiteral("order by P.REGPRODUTO");

    QList<EntityProductRow> result;
    bool allRead = true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // With no entities there was nothing to read, so a failed prepare still counts as success.
    if (!q.prepare(sql)) {
        if (ok)
            *ok = query.entities.isEmpty();
        return result;
    }
    // The statement is prepared once and run again for each entity, so the result follows the
    // list's order, then REGPRODUTO. An entity listed twice gives its rows twice.
    for (const QString& entidade : query.entities) {
        q.bindValue(QStringLiteral(":ENTIDADE"), entidade);
        // Bound only under the condition that put the placeholder into the statement.
        if (query.onlyActive)
            q.bindValue(QStringLiteral(":vativo"), 1);
        if (!query.restrictToUser.isEmpty())
            q.bindValue(QStringLiteral(":USUARIO"), query.restrictToUser);
        if (!Database::exec(q)) {
            // One failed entity does not stop the others; rows from later entities are still
            // added.
            allRead = false;
            continue;
        }
        while (q.next()) {
            EntityProductRow r;
            r.regProduto = q.value(0).toInt();
            r.entidade = q.value(1).toString();
            r.ano = q.value(2).toInt();
            r.contrato = q.value(3).toString();
            r.licitacao = q.value(4).toString();
            r.codigo = q.value(5).toString();
            r.valorUnit = moneyOf(q.value(6));
            r.quantidade = moneyOf(q.value(7));
            r.observacao = q.value(8).toString();
            r.descricao = q.value(9).toString();
            r.unidade = q.value(10).toString();
            result.append(r);
        }
    }
    if (ok)
        *ok = allRead;
    return result;
}

QHash<QString, Money> lowestPrices(const QList<EntityProductRow>& rows)
{
    QHash<QString, Money> lowest;
    for (const EntityProductRow& r : rows) {
        auto it = lowest.find(r.codigo);
        if (it == lowest.end())
            lowest.insert(r.codigo, r.valorUnit);
        else if (r.valorUnit < *it)
            *it = r.valorUnit;
    }
    return lowest;
}

// The lowest prices are taken before anything is removed, so every code is found in the table.
// Prices 5, 7 and 5 of one code leave both rows at 5.
void keepLowestOnly(QList<EntityProductRow>& rows)
{
    const QHash<QString, Money> lowest = lowestPrices(rows);
    rows.removeIf([&lowest](const EntityProductRow& r) { return r.valorUnit > lowest.value(r.codigo); });
}

void order(QList<EntityProductRow>& rows, EntityProductOrder by, bool priceSecond)
{
    // Entity and contract orders return at once, so priceSecond has no effect on them. The price
    // is reached only when codes or descriptions are equal, and equal rows compare false both
    // ways, as the sort requires.
    auto less = [by, priceSecond](const EntityProductRow& a, const EntityProductRow& b) {
        switch (by) {
        case EntityProductOrder::Entidade:
            return a.entidade < b.entidade;
        case EntityProductOrder::Contrato:
            return a.contrato < b.contrato;
        case EntityProductOrder::Codigo:
            if (a.codigo != b.codigo)
                return a.codigo < b.codigo;
            break;
        case EntityProductOrder::Descricao:
            if (a.descricao != b.descricao)
                return a.descricao < b.descricao;
            break;
        }
        return priceSecond && a.valorUnit < b.valorUnit;
    };
    std::stable_sort(rows.begin(), rows.end(), less);
}

} // namespace EntityProducts
