#pragma once

#include "payments/PaymentRules.h"
#include "values/Money.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class Dataset;
class MemoryTable;
class QueryDataset;

// What the payment print-outs of payment entry ("Espelho", "Recibo", "Relação de pagamentos")
// need besides their layouts: the receipt number, the currency names of the amount in words, the
// rows they print and the list's totals. No widgets: the print-outs declare their layouts over
// these datasets.
namespace PaymentPrintouts {

// The currency names handed to the amount in words: the singular is the contract's MOEDA; the
// plural is the contract's PLURAL only when the currency register holds a MOEDA row of that
// description, else the singular again (a failed read counts as no row).
struct CurrencyNames {
    QString singular;
    QString plural;
};
CurrencyNames currencyNames(const QSqlDatabase& db, const QString& moeda, const QString& plural);

// The receipt number of a stored payment. A payment without one gets the settings counter
// NUMERORECIBO raised by 1 (an empty counter counts as 0, so the first receipt is 1): the counter
// holds the last number given. Raising the counter and writing the payment are one transaction
// on `db`: any failure rolls both back. A payment that has a number keeps it and the counter
// does not move.
struct ReceiptNumber {
    bool ok = false;
    qint64 number = 0;
    bool given = false;   // a new number was given now
    QString message;      // why it failed, for the user
};
ReceiptNumber giveReceiptNumber(QSqlDatabase db, const PaymentKey& payment);

// The rows of `from` copied into a memory table (same fields, calculated ones as plain values,
// the same display formats), kept in the order of `index`. `rows` empty: every row.
std::unique_ptr<MemoryTable> copyRows(const Dataset& from, const QVector<int>& rows, const QStringList& index);

// Every payment of the payments dataset in the order NOTAFISCAL, SEQ, DATA, whichever is current.
std::unique_ptr<MemoryTable> paymentList(const Dataset& payments);
// The current payment alone.
std::unique_ptr<MemoryTable> currentPayment(const Dataset& payments);

// The taxes of one payment (TRIBCONTRATO of its contract, NOTAFISCAL and SEQ) ordered by
// TRIBUTO: TRIBUTO, VALOR, PERCENTUAL, BASECALCULO. VALOR is the tax calculated from PERCENTUAL
// and BASECALCULO. Null (and `error`) when the read fails.
std::unique_ptr<QueryDataset> paymentTaxes(const QString& connectionName, const PaymentKey& payment,
                                           QString* error = nullptr);
// The taxes of every payment of a contract, ordered by NOTAFISCAL, SEQ and TRIBUTO, every column,
// VALOR calculated as above. Null (and `error`) when the read fails.
std::unique_ptr<QueryDataset> contractTaxes(const QString& connectionName, const QVariant& ano, const QVariant& contrato,
                                            const QVariant& entidade, QString* error = nullptr);
// The DADOSENTIDADE row of an entity (none when it has no row or the read fails).
std::unique_ptr<QueryDataset> entityData(const QString& connectionName, const QString& entidade);

// The sums of the list's "TOTAIS" and the labels of its additions and deductions, which are
// those of the last payment of the list.
struct ListTotals {
    Money valor, acresce1, acresce2, tributos, multas, deduz1, outra, total;
    QString acresce1A, acresce2A, deduz1A, descOutra;
};
ListTotals listTotals(const Dataset& payments);

} // namespace PaymentPrintouts
