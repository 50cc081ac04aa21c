#pragma once

#include "BalanceRules.h"
#include "BalanceSql.h"
#include "Reminders.h"
#include "values/Clock.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class Dataset;

// The balance of a contract: payment sums, used and available value, term and committed totals,
// computed as calculated fields of a contract dataset (a REGISTRO row). The rules themselves are
// in BalanceRules.h, the reads in BalanceSql.h; the reminder fields and alert datasets in
// Reminders.h; the payment row fields below.

// ---- the contract row (DM.tblRegistros) -------------------------------------------------------

// Adds the balance and look-up calculated fields to a contract dataset (before it opens).
void declareContractBalanceFields(Dataset& contracts);
// Computes them for the row being calculated (call from the dataset's onCalcFields), reading the
// sums through `db`; `today` fixes the term figures.
void CalculaSaldoContrato(Dataset& contracts, const QSqlDatabase& db, const QDate& today);
// The same, also handing the row's CONSIDERABRUTO to the caller's ConsideraBrutoAtual, which the
// payment sum queries of the module then use.
void CalculaSaldoContrato(Dataset& contracts, const QSqlDatabase& db, const QDate& today, QString* consideraBrutoAtual);

// ---- a list of contracts (DM2.qRegistros, the selected-contracts list) -------------------------

// The list's calculated fields: the figures of the contract row without the look-ups and without
// the business unit's and entity's parts. VALOR takes the place of the stored REGISTRO.VALOR.
void declareContractListBalanceFields(Dataset& contracts);

// Computes the list's fields for every row it reads. The sums of the whole list are read once per
// reading of its rows, with one grouped statement per child table, instead of a few statements per
// row; a short list (a contract or a handful) is read contract by contract, which is cheaper than
// grouping every contract of the database.
class ContractListBalance : public QObject {
    Q_OBJECT
public:
    enum class Reading { Automatic, Grouped, PerContract };

    ContractListBalance(Dataset& contracts, DatabaseSource database, TodaySource today = &Clock::today);

    // Call from the dataset's onCalcFields.
    void calculate(Dataset& contracts);

    void setReading(Reading reading) { m_reading = reading; }
    // What the list counts differently from the contract row.
    void setOptions(const BalanceOptions& options) { m_options = options; }
    // Adds SIMBOLO (the currency's symbol, no default), CNPJCPF (the entity's) and FASE (the
    // phase's name), each register read once per reading of the rows. Call before the dataset opens.
    void addLookups(Dataset& contracts);
    // Rows up to which Automatic reads contract by contract.
    static constexpr int PerContractLimit = 32;

private:
    void drop();
    void readLookups(const QSqlDatabase& db);
    void setLookups(Dataset& contracts) const;
    ContractSums sumsFor(const ContractKey& key, const QSqlDatabase& db);

    DatabaseSource m_database;
    TodaySource m_today;
    Reading m_reading = Reading::Automatic;
    BalanceOptions m_options;
    bool m_lookups = false;
    QHash<QString, QString> m_symbols, m_entityIds, m_phases;
    // What one reading of the rows has fetched; dropped when the rows are read again.
    bool m_loaded = false;
    bool m_grouped = false;
    QDate m_passToday;
    std::optional<ShipmentTypes> m_types;
    std::optional<AllContractSums> m_all;
    QHash<ContractKey, ContractSums> m_perContract;
};

// Declares the list fields and computes them on every calculation of the dataset's rows.
ContractListBalance* installContractListBalance(Dataset& contracts, DatabaseSource database,
                                                TodaySource today = &Clock::today);

// ---- payments (DM.TblPagamentos and the payment sum queries) -----------------------------------

// TOTAL (always net), DIAS (days paid late) and DESCREVEPLANO (the chart-of-accounts description,
// label "Descrição Plano de Contas").
void declarePaymentFields(Dataset& payments);

// Computes them; the chart of accounts is read once per reading of the payment rows.
class PaymentRowFields : public QObject {
    Q_OBJECT
public:
    PaymentRowFields(Dataset& payments, DatabaseSource database);
    void calculate(Dataset& payments);

private:
    QString planDescription(const QString& plan);

    DatabaseSource m_database;
    bool m_chartLoaded = false;
    QHash<QString, QString> m_chart;  // IDENTIFICA without trailing blanks -> DESCRICAO
};

PaymentRowFields* installPaymentFields(Dataset& payments, DatabaseSource database);

// The payment amounts of the current row: one payment, or a row of payment sums whose summed
// VALOR may go by another name ("VLPAG"). A column the row lacks counts as 0.
PaymentSums paymentSumsOf(const Dataset& row, const QString& valueField = QStringLiteral("VALOR"));
// TOTAL of the payment report rows: declared once on the query, computed per row.
void declarePaymentReportTotal(Dataset& rows);
// CalculaTotalPagamentoLiquido of the row (a payment or a row of sums).
void calculateNetPaymentTotal(Dataset& row, const QString& valueField = QStringLiteral("VALOR"));
// CalculaTotalPagamento of a payment row by its contract's CONSIDERABRUTO (a column of the row); 0
// when it cannot be computed.
void calculateContractPaymentTotal(Dataset& row);

// The payment sum queries qAgendados (total field TOTAGENDA), qPagos and qGeralPago (TOTPAGO):
// one row of sums of one contract's payments in a state, bound to :vAno, :vContrato, :vEntidade
// (and :vModou for the business unit's part).
enum class PaymentState { Scheduled, Paid, Registered };
QString paymentSumsStatement(PaymentState state, bool unitOnly);
void declarePaymentSumsTotal(Dataset& sums, const QString& totalField);
// CalculaTotalPagamento of the current row of sums, by the contract's CONSIDERABRUTO.
void calculatePaymentSumsTotal(Dataset& sums, const QString& totalField, const QString& consideraBruto);

// ---- DM.TblDisponiveis ---------------------------------------------------------------------------

// IRF of a row of the availability table from its Utilizado and Contratual.
void calculateAvailabilityRow(Dataset& disponiveis);
