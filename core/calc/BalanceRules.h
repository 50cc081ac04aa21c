#pragma once

#include "values/Money.h"

#include <QDate>
#include <QString>
#include <optional>

// The money picture of a contract as plain values: no database, no dataset. The SQL layer
// (BalanceSql.h) fills the inputs, the datasets' calculated fields show the outputs.

// The seven columns that make up what a payment counts for, either of one payment or summed over
// a set of payments. An empty column or an empty sum counts as 0.
struct PaymentSums {
    Money valor;
    Money acresce1;
    Money acresce2;
    Money multas;
    Money deduz1;
    Money deduz2;
    double outraDeducao = 0.0;  // OUTRADEDUCAO is DOUBLE PRECISION: kept as read, converted once

    PaymentSums& operator+=(const PaymentSums& o);
};

// What the payments count for: net (VALOR plus the additions, minus the deductions, the fines and
// the other deduction) when the contract's CONSIDERABRUTO is exactly "N", gross (VALOR) for any
// other text, "n" and empty included. Empty when the other deduction is no number; an overflow
// (Money::isValid() false) when it, or the total, is beyond the amounts held.
std::optional<Money> CalculaTotalPagamento(const PaymentSums& sums, const QString& consideraBruto);
// The net figure whatever the contract says (the TOTAL of a payment row).
std::optional<Money> netPaymentTotal(const PaymentSums& sums);
// The net value the payment and order reports show for a payment or a row of payment sums: VALOR
// plus the first addition, minus the deductions, the fines and the other deduction. The second
// addition is left out and the contract's CONSIDERABRUTO is not consulted. 0 when the other
// deduction is no number; an overflow when it, or the total, is beyond the amounts held.
Money CalculaTotalPagamentoLiquido(const PaymentSums& sums);

// Whole days between two dates as a positive number; empty when either date is empty.
std::optional<qint64> DiasEntre(const QDate& a, const QDate& b);

// Days a payment was paid late: 0 when unpaid or paid by the due date; empty when it was paid and
// has no due date (a count from the zero date would be meaningless).
std::optional<qint64> paymentDaysLate(const QDate& prazo, const QDate& pagto);

// Percentage of a value used (IRF, "Índice de Realização Financeira"): 0 unless the value is
// greater than 0; NaN when either amount overflowed.
double realizationIndex(const Money& used, const Money& contractValue);

// Commitment notes of a contract, added up by their movement. "Criação" and "Reforço" add,
// "Anulação" subtracts (compared with the surrounding blanks removed). A note with no movement
// counts as committed but not in the figure the contract value still has to be committed against:
// the two totals differ on purpose.
struct NoteTotals {
    Money committed;       // with the notes that have no movement
    Money namedMovements;  // only "Criação", "Reforço" and "Anulação"

    void add(const QString& evento, const Money& valor);
};

// A paid/total pair over rows of one contract with VALOR > 0 (programmed payments, shipments).
struct PaidTotals {
    Money total;
    Money paid;  // rows with PAGTO set
};

// The payment sums of a contract by state: scheduled (AGENDADO set, PAGTO empty), paid (PAGTO
// set) and registered (every row), each whole and for the rows paid by the business unit
// (MODOUE "U").
struct PaymentStateSums {
    PaymentSums scheduled, scheduledUnit;
    PaymentSums paid, paidUnit;
    PaymentSums registered, registeredUnit;
};

// What the balance reads from the child tables. A part that could not be read stays empty and
// leaves the figures it feeds empty.
struct ContractSums {
    std::optional<PaymentStateSums> payments;
    std::optional<NoteTotals> notes;
    std::optional<PaidTotals> programmed;
    std::optional<PaidTotals> shipments;
};

// The contract row's own values that the balance depends on.
struct ContractTerms {
    Money totalCt;                    // TOTALCT; empty reads as 0
    qint64 consideraAgpg = 0;         // empty reads as 0 (scheduled payments)
    qint64 consideraEmbarq = 0;       // empty reads as 0 (no shipments)
    QString consideraBruto;
    QDate dtInicio;
    QDate dtFinal;
    std::optional<qint64> ativo;
    bool typeUsesShipments = false;   // the type exists and its UTILIZAEMBARQUE is "S"
};

// The whole contract row shows the business unit's and the entity's parts of the payment totals;
// the all-contracts list shows only the totals.
enum class BalanceDetail { Full, TotalsOnly };

struct ContractFigures {
    std::optional<qint64> tinicio, tfinal;
    std::optional<Money> totAgU, totAgendados, totAgE;
    std::optional<Money> totPagU, totPago, totPagE;
    std::optional<Money> totRegU, totRegistrados, totRegE;
    std::optional<Money> totalEmpenhado, totalParaEmpenhar;
    std::optional<Money> totProg, totProgP;
    std::optional<Money> totEmbarque, totEmbarqueP;
    std::optional<Money> totUtilizado;
    std::optional<Money> valor;  // available: TOTALCT - used
    double irf = 0.0;
    QString tempo;               // empty when unknown
    qint64 resta = 0;

    bool operator==(const ContractFigures&) const = default;
};

// What a list of contracts may count differently from the contract row (the contract list reports).
struct BalanceOptions {
    bool scheduledGross = false;        // the scheduled total is VALOR, whatever CONSIDERABRUTO says
    bool programmedUnpaidOnly = false;  // TOTPROG counts only the programmed payments not yet paid
    bool scheduledNet = false;          // the scheduled total is net, whatever CONSIDERABRUTO says
    // Paid and registered payments are gross only for CONSIDERABRUTO "S" and net for any other
    // text, "n" and empty included (the contract row is net only for "N").
    bool grossOnlyWhenS = false;
    // The parts are worked out one after the other (payments, notes, programmed payments,
    // shipments) and the first that could not be read leaves the later ones empty too.
    bool partsInOrder = false;

    // How the budget forecast counts a contract's available balance.
    static BalanceOptions forecast();
};

ContractFigures computeContractFigures(const ContractTerms& terms, const ContractSums& sums, const QDate& today,
                                       BalanceDetail detail = BalanceDetail::Full, const BalanceOptions& options = {});

// ---- reminders -------------------------------------------------------------------------------

// Whether a registered solution covers `today`: both bounds set and today within them, bounds
// included.
bool solutionCovers(const QDate& from, const QDate& to, const QDate& today);

// Days between today and an alert's reference date, always positive. Some lists show 0 for an
// item without a date, the others show nothing.
enum class EmptyReference { Zero, Blank };
std::optional<qint64> reminderDays(const QDate& reference, const QDate& today, EmptyReference whenEmpty);

// The day of the month of a payment-day alert; empty without a date.
std::optional<int> alertDay(const QDate& date);
