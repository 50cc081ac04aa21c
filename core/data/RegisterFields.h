#pragma once

#include "db/Dataset.h"
#include "values/Money.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

// Calculated fields of the register, selected-contracts and tender tables. The data modules'
// calculation handlers call these functions; they read through the connection they are given,
// with bound values, and never store anything.

// Reads some columns of a register table by its key for the calculated fields of one dataset.
// While the dataset reads its list (opening or refreshing), one query loads the whole register
// for every row; while a row is being edited, that one row is read, so a value typed a moment
// ago is looked up as the database holds it now. The loaded register is dropped each time the
// dataset's rows are read again or closed.
class RegisterLookup : public QObject {
    Q_OBJECT
public:
    RegisterLookup(Dataset* owner, const QString& table, const QString& keyColumn, const QStringList& columns);

    // The columns of the row whose key is `key`, in the order given; nullopt when the key is
    // empty, there is no such row or the read failed.
    std::optional<QVariantList> find(const QSqlDatabase& db, const QVariant& key);
    // Forgets the loaded register.
    void invalidate();

private:
    bool readingList() const;
    bool load(const QSqlDatabase& db);

    Dataset* m_owner;
    QString m_table;
    QString m_key;
    QStringList m_columns;
    bool m_loaded = false;
    QHash<QString, QVariantList> m_rows;
};

// The text by which a key value is compared: numbers as whole numbers, texts without the
// trailing blanks that Firebird ignores when it compares.
QString lookupKeyText(const QVariant& key);

// An amount of a NUMERIC or floating-point field; nullopt when it is empty or not a number.
std::optional<Money> readAmount(const QVariant& value);

// ---- FASES ----------------------------------------------------------------------------------

inline constexpr auto kSemFasePrecedente = "SEM FASE PRECEDENTE";

// NOMEPRECEDE: "SEM FASE PRECEDENTE" without a preceding phase, else the name of the phase
// numbered FASEPRECEDE, empty when there is none. `phases` looks up FASE by NUMERO.
void declareFasesFields(Dataset& fases);
void calcFases(Dataset& fases, const QSqlDatabase& db, RegisterLookup& phases);

// ---- ORDEMFORNECE ---------------------------------------------------------------------------

// VPROGRAMA and VDISPONIVEL, money, filled when an order is saved.
void declareOrdemForneceFields(Dataset& orders);
// The programmed payments charged to an order, 0 when there are none; nullopt when the read fails.
std::optional<Money> programadoDaOrdem(const QSqlDatabase& db, const QVariant& numOrdem);
// Sets VPROGRAMA and VDISPONIVEL (VALOR less VPROGRAMA, exact) of the row being saved.
void fillOrdemForneceTotals(Dataset& orders, const QSqlDatabase& db);

// ---- SELECIONADOS ---------------------------------------------------------------------------

// The contract fields a selected row shows (type, dates, place, values, currency, expense
// nature, law, balance figures and the entity's address).
void declareSelecionadosFields(Dataset& selected);

// Copies into each selected row the fields of its contract, read through a contract query whose
// own calculated fields are the contract balance, and the entity's master data and the currency
// symbol. While the selected list is read, one opening of the contract query serves every row.
class SelectedContractFields : public QObject {
    Q_OBJECT
public:
    // `contracts` is a query on the same connection with the balance fields wired.
    SelectedContractFields(Dataset* selected, QueryDataset* contracts);

    void calculate(Dataset& selected, const QSqlDatabase& db);

private:
    bool positionContract(Dataset& selected);

    Dataset* m_selected;
    QueryDataset* m_contracts;
    bool m_listLoaded = false;
    RegisterLookup* m_entities;
    RegisterLookup* m_currencies;
};

// ---- Tender tables ---------------------------------------------------------------------------

// LOTELICITA: TOTAL = QUANTIDADE × VALOR, TOTALF (money) = FORNECIDO × VALOR,
// RESTA = QUANTIDADE − FORNECIDO. Each starts at 0; a product that cannot be computed
// because one of its values cannot be read stays 0, and an empty amount counts 0 in RESTA.
struct TenderProductFigures {
    double total = 0;
    Money totalF;
    double resta = 0;
};
TenderProductFigures tenderProductFigures(const QVariant& quantidade, const QVariant& valor, const QVariant& fornecido);
void declareLoteLicitaFields(Dataset& products);
void calcLoteLicita(Dataset& products);

// LOTEENTIDADE (one participant's bids): Total = QUANTIDADE × VALOR, 0 when either cannot be read.
double bidTotal(const QVariant& quantidade, const QVariant& valor);
void declareLoteEntidadeFields(Dataset& bids);
void calcLoteEntidade(Dataset& bids);
