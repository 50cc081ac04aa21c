/*
 * Prepares lookups by contract for an alert run. AlertRowIndex maps each contract to its row
 * numbers in a dataset, and ContractBlockFigures holds the amounts of each contract. Both build
 * their keys with ContractKey::make, so a contract found in one can be looked up in the other.
 */
#include "AlertRunData.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>

AlertRowIndex::AlertRowIndex(const Dataset& rows)
{
    const int anoAt = rows.fieldIndex(QStringLiteral("ANO"));
    const int contratoAt = rows.fieldIndex(QStringLiteral("CONTRATO"));
    const int entidadeAt = rows.fieldIndex(QStringLiteral("ENTIDADE"));
    // Without all three key columns no contract can be identified, so the index stays empty.
    if (anoAt < 0 || contratoAt < 0 || entidadeAt < 0)
        return;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QVariant contrato = rows.value(r, contratoAt);
        const QVariant entidade = rows.value(r, entidadeAt);
        // Row numbers are appended in dataset order, so a contract with several rows keeps them
        // ascending.
        m_rows[ContractKey::make(rows.value(r, anoAt), contrato.isNull() ? QString() : contrato.toString(),
                                 entidade.isNull() ? QString() : entidade.toString())]
            .append(r);
    }
}

std::optional<ContractBlockFigures> ContractBlockFigures::read(const QSqlDatabase& db, const QDate& today,
                                                               QString* error)
{
    const auto balances = computeContractBalances(db, today, BalanceDetail::TotalsOnly, {}, {}, error);
    if (!balances)
        return std::nullopt;
    ContractBlockFigures all;
    // The balances decide which contracts exist here; initial value and symbol stay unset until
    // the query below.
    for (const ContractBalanceRow& row : *balances)
        all.m_figures.insert(row.key, BlockFigures{std::nullopt, row.terms.totalCt, row.figures.valor, {}});

    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left join keeps contracts whose currency has no match in MOEDA; their symbol is then
    // empty.
    if (!Database::exec(q, QStringLiteral("SELECT R.ANO, R.CONTRATO, R.ENTIDADE, R.VLCONTINICIAL, M.SIMBOLO FROM REGISTRO R "
                               "LEFT JOIN MOEDA M ON M.DESCRICAO = R.MOEDA"))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next()) {
        const ContractKey key = ContractKey::make(q.value(0), q.value(1).toString(), q.value(2).toString());
        auto it = all.m_figures.find(key);
        // A registered contract without a balance is skipped rather than added with partial
        // figures.
        if (it == all.m_figures.end())
            continue;
        it->vlContInicial = moneyFromValue(q.value(3));
        it->simbolo = q.value(4).isNull() ? QString() : q.value(4).toString();
    }
    return all;
}

std::optional<BlockFigures> ContractBlockFigures::figuresOf(const ContractKey& key) const
{
    const auto it = m_figures.constFind(key);
    if (it == m_figures.constEnd())
        return std::nullopt;
    return *it;
}
