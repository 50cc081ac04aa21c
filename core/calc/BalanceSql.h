#pragma once

#include "BalanceRules.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QSqlQuery;

// Reads the inputs of the balance rules from the database: for one contract (a handful of
// statements) or for every contract at once (one grouped statement per child table).

// Where calculators find their connection and the day they count from (injectable for tests).
using DatabaseSource = std::function<QSqlDatabase()>;
using TodaySource = std::function<QDate()>;

// Runs a group of reads in one transaction when the connection has none open. Each statement
// run on its own would start and commit a transaction of its own, which costs far more than the
// read itself (the commit is written through to the disk).
class ReadTransaction {
public:
    explicit ReadTransaction(const QSqlDatabase& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_own = false;
};

// A contract's key as the database compares it: text without its trailing blanks.
struct ContractKey {
    std::optional<qint64> ano;
    QString contrato;
    QString entidade;

    static ContractKey make(const QVariant& ano, const QString& contrato, const QString& entidade);
    bool operator==(const ContractKey&) const = default;
};
size_t qHash(const ContractKey& key, size_t seed = 0);

// The sums of one contract's payments, commitment notes, programmed payments and shipments. Sums
// beyond every amount, even beyond what the database adds up, are overflows (Money::isValid()
// false), never another number.
ContractSums readContractSums(const QSqlDatabase& db, const ContractKey& key);

// The register rows a contract row refers to, read in one statement. A register without the row
// leaves its `found` flag false.
struct ContractLookupKeys {
    QVariant moeda, entidade, unidade, natureza, tipo, ativo;
};
struct ContractLookups {
    bool currencyFound = false;
    QString plural, simbolo;
    bool entityFound = false;
    QString entityType;
    bool unitFound = false;
    QString unitType, gerente, enviaEmailGestor, emailGestor, codigoUnidade;
    bool natureFound = false;
    QString natureCode;
    bool phaseFound = false;
    QString phase;
    bool typeFound = false;
    QString utilizaEmbarque;
};
std::optional<ContractLookups> readContractLookups(const QSqlDatabase& db, const ContractLookupKeys& keys);

// Contract types whose contracts use shipments, by type name.
class ShipmentTypes {
public:
    static std::optional<ShipmentTypes> read(const QSqlDatabase& db);
    bool usesShipments(const QString& tipo) const;

private:
    QHash<QString, bool> m_types;
};

// The sums of every contract, read with one grouped statement per child table. A contract with no
// rows in a table gets the sums of no rows (0), as its own read would.
class AllContractSums {
public:
    static AllContractSums read(const QSqlDatabase& db);
    ContractSums sumsFor(const ContractKey& key) const;
    qsizetype contractsWithPayments() const { return m_payments.size(); }
    // A sum of some contract went beyond what the database adds up, which stopped a grouped
    // reading: those contracts are read one by one (readContractSums), each told on its own.
    bool overflowed() const { return m_overflowed; }

private:
    bool finished(const QSqlQuery& q);

    bool m_paymentsRead = false, m_notesRead = false, m_programmedRead = false, m_shipmentsRead = false;
    bool m_overflowed = false;
    QHash<ContractKey, PaymentStateSums> m_payments;
    QHash<ContractKey, NoteTotals> m_notes;
    QHash<ContractKey, PaidTotals> m_programmed;
    QHash<ContractKey, PaidTotals> m_shipments;
};

// The balance of every contract of REGISTRO (or of those a condition of the caller's keeps), with
// the sums read for all of them at once: what reports and the alerts program list.
struct ContractBalanceRow {
    ContractKey key;
    ContractTerms terms;
    ContractFigures figures;
    QVariantList extra;   // the further columns the caller asked for, in its order
};
// `condition` is a fixed SQL condition on REGISTRO written by the caller, never user text; its
// values are bound from `values`. Empty when the contracts cannot be read.
std::optional<QVector<ContractBalanceRow>> computeContractBalances(const QSqlDatabase& db, const QDate& today,
                                                                   BalanceDetail detail = BalanceDetail::Full,
                                                                   const QString& condition = {},
                                                                   const QVariantList& values = {},
                                                                   QString* error = nullptr);

// What a caller of the list balance may choose beyond the plain contract balance.
struct ContractBalanceQuery {
    BalanceDetail detail = BalanceDetail::Full;
    BalanceOptions options;
    QString condition;          // as above: fixed SQL on REGISTRO, values bound
    QVariantList values;
    QStringList extraColumns;   // further REGISTRO columns (fixed names) read into ContractBalanceRow::extra
};
std::optional<QVector<ContractBalanceRow>> computeContractBalances(const QSqlDatabase& db, const QDate& today,
                                                                   const ContractBalanceQuery& query,
                                                                   QString* error = nullptr);

// The statements the benchmark compares our work with: the grouped reads above, bare.
QStringList groupedSumStatements();
QString contractTermsStatement();

// The select list of the six payment sums, in the order PaymentStateSums is read from.
QString paymentStateSumColumns();
