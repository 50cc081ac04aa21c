#pragma once

#include "KeyTransaction.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The natural key of a contract, repeated by every table that belongs to it. (Not the balance
// queries' ContractKey, whose year may be missing: one name for two types would clash.)
struct ContractKeyValues {
    int ano = 0;
    QString contrato;
    QString entidade;

    bool operator==(const ContractKeyValues&) const = default;
};

// Changes the key of a contract, or deletes it, in REGISTRO and in every other table that carries
// ANO, CONTRATO and ENTIDADE, as one transaction: either every row moves (or goes) or none does.
// The tables are read from the database, so a table added to the schema is covered at once.
class ContractKeyService {
public:
    explicit ContractKeyService(QSqlDatabase db) : m_db(std::move(db)) {}

    // Every user table carrying the three key columns, REGISTRO included, in name order.
    QStringList keyTables(QString* error = nullptr) const;

    // Moves the contract `from` and all its rows to `to`. Refused, with nothing moved, when another
    // contract already has `to`. Same key: nothing to do.
    KeyChangeResult changeKey(const ContractKeyValues& from, const ContractKeyValues& to) const;

    // Deletes every row of the contract: the other tables first, REGISTRO last.
    KeyChangeResult deleteContract(const ContractKeyValues& key) const;

    static QString takenKeyMessage(const ContractKeyValues& key);

private:
    QSqlDatabase m_db;
};
