#pragma once

#include "calc/BalanceSql.h"
#include "values/Money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

class Dataset;

// What the reminder mailers read once per run instead of once per contract: where each contract's
// rows are in an alert list, and the figures a contract's block quotes.

// The rows of one alert list by contract, each contract's in the list's order. Built in one pass,
// so that composing the mails of many contracts does not walk every list once per contract.
class AlertRowIndex {
public:
    AlertRowIndex() = default;
    explicit AlertRowIndex(const Dataset& rows);

    QVector<int> rowsOf(const ContractKey& key) const { return m_rows.value(key); }

private:
    QHash<ContractKey, QVector<int>> m_rows;
};

// The amounts of a contract as its blocks quote them: the stored initial and contractual values,
// the available value by the balance rule and the symbol of its currency (none when the currency
// is not registered).
struct BlockFigures {
    std::optional<Money> vlContInicial;
    Money totalCt;
    std::optional<Money> valor;
    QString simbolo;
};

class ContractBlockFigures {
public:
    // Every contract's figures with the grouped reads of the balance. Empty when the contracts cannot
    // be read.
    static std::optional<ContractBlockFigures> read(const QSqlDatabase& db, const QDate& today,
                                                    QString* error = nullptr);
    std::optional<BlockFigures> figuresOf(const ContractKey& key) const;

private:
    QHash<ContractKey, BlockFigures> m_figures;
};
