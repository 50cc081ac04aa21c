#pragma once

#include "calc/BalanceRules.h"
#include "calc/BalanceSql.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

class Dataset;

// The payment totals of the contract in hand (the row of DM.TblDisponiveis): payments by state,
// split between the business unit (MODOUE "U") and the contracted entity ("E"), programmed,
// committed and shipped values, the used value and what is still available.
//
// Unlike the contract row's balance (BalanceRules.h), which counts gross unless CONSIDERABRUTO is
// exactly "N", these totals count gross only when it is exactly "S": a contract whose flag is
// empty counts net here. Rows paid by neither the unit nor the entity count in neither share.

struct ShareSums {
    PaymentSums unit;    // MODOUE "U"
    PaymentSums entity;  // MODOUE "E"
};

struct AvailabilityInputs {
    ShareSums scheduled;   // AGENDADO set, PAGTO empty
    ShareSums paid;        // PAGTO set
    ShareSums registered;  // every payment
    PaidTotals programmed; // PROGRAMAPAG with VALOR > 0
    Money committed;       // NOTAEMPENHO with VALOR > 0: creations, reinforcements, no movement, less annulments
    PaidTotals shipments;  // EMBARQUE with VALOR > 0
};

struct AvailabilityTerms {
    Money totalCt;
    QString consideraBruto;
    std::optional<qint64> consideraAgpg;    // empty reads as 0
    std::optional<qint64> consideraEmbarq;  // empty reads as 0
};

struct Availability {
    Money contratual;
    Money agendadosU, agendadosE, agendadosT;
    Money registradosU, registradosE, registradosT;
    Money pagosU, pagosE, pagosT;
    Money programados, programadosPagos;
    Money empenhados;
    Money embarques, embarquesPagos;
    Money utilizado, disponivel;

    bool operator==(const Availability&) const = default;
};

// Gross (VALOR) when the flag is exactly "S", net otherwise.
Money paymentShareTotal(const PaymentSums& sums, const QString& consideraBruto);

// The used value by CONSIDERAAGPG (0 scheduled, 1 paid, 2 programmed, 3 programmed and paid,
// 4 registered, 5 committed), replaced by the shipments (1) or paid shipments (2) of
// CONSIDERAEMBARQ whatever the contract's type. Another balance option leaves the used and the
// available value 0.
Availability computeAvailability(const AvailabilityTerms& terms, const AvailabilityInputs& inputs);

// Reads the inputs of one contract; empty when a read fails.
std::optional<AvailabilityInputs> readAvailabilityInputs(const QSqlDatabase& db, const ContractKey& key,
                                                         QString* error = nullptr);
// The statements readAvailabilityInputs runs, with "?" for the contract key (three values each,
// in the order ANO, CONTRATO, ENTIDADE; the last one takes the key twice).
QStringList availabilityStatements();

// Empties the memory table and writes the one row of the contract.
bool writeAvailability(Dataset& disponiveis, const QVariant& ano, const QString& contrato, const QString& entidade,
                       const Availability& a);
