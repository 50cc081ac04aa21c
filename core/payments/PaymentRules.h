#pragma once

#include "keys/KeyTransaction.h"
#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Dataset;
class QueryDataset;

// The rules of a contract's payments (PAGAMENTOS) as payment entry applies them: defaults, the
// programmed payment a payment belongs to, its taxes and fines, the lock of a paid payment, the
// same invoice elsewhere and the supply/service order it names. No widgets: the window calls
// these and shows what they return.

// A payment row: the contract key and the payment's own key (NOTAFISCAL, SEQ, DATA).
struct PaymentKey {
    int ano = 0;
    QString contrato;
    QString entidade;
    QString notaFiscal;
    int seq = 0;
    QDate data;

    // The key of the dataset's current row as it was read (a stored row whose key is being
    // changed is still found under its old key).
    static PaymentKey storedOf(const Dataset& payments);
    // The key the current row holds now.
    static PaymentKey currentOf(const Dataset& payments);
};

namespace PaymentRules {

// "S/N" in NUMORDEM: no supply/service order.
inline constexpr char kSemOrdem[] = "S/N";

// ---- defaults -------------------------------------------------------------------------------

// A new payment ("Novo"): the contract key, DATAENTREGA, PRAZO and DATA today, NUMORDEM "S/N",
// SEQ 0, MODOUE "U", NOTAFISCAL "-". The row is being inserted.
void setNewPaymentDefaults(Dataset& payments, const PaymentKey& contract, const QDate& today);
// Entering the invoice field: the contract key again and the same defaults where a field is empty.
void fillEmptyDefaults(Dataset& payments, const PaymentKey& contract, const QDate& today);

// ---- the programmed payment -----------------------------------------------------------------

struct ProgrammedPayment {
    QDate data;
    QString numOrdem;
    std::optional<Money> valor;
    QDate pagto;
};

// The programmed payment of the contract with DATA = dataPrograma and NUMORDEM = numOrdem;
// nothing without a date or when the read fails.
std::optional<ProgrammedPayment> findProgrammed(const QSqlDatabase& db, const PaymentKey& contract,
                                                const QDate& dataPrograma, const QString& numOrdem);
// Whether a payment whose VALOR is `valor` takes the programmed value: only an empty VALOR or
// one of exactly 0 does.
bool takesProgrammedValue(const QVariant& valor);

// Sets PAGTO of the linked programmed payment (null when `pagto` is invalid). No link: nothing
// to do, success. A failure comes back translated.
KeyChangeResult setProgrammePagto(const QSqlDatabase& db, const PaymentKey& contract, const QDate& dataPrograma,
                                  const QString& numOrdem, const QDate& pagto);
// Every programmed payment linked by a payment of the contract takes that payment's PAGTO; when
// several link to one, the last in NOTAFISCAL, SEQ, DATA order decides. One transaction.
KeyChangeResult AtualizaProgramacao(const QSqlDatabase& db, const PaymentKey& contract);

// ---- taxes and fines ------------------------------------------------------------------------

// The sum of the invoice's taxes (ContractFields::invoiceTaxValue of each TRIBCONTRATO row of its
// NOTAFISCAL and SEQ) rounded to four decimals; 0 without taxes; nothing when the read fails.
std::optional<Money> SomaTributos(const QSqlDatabase& db, const PaymentKey& payment);

// Why the open fines cannot go to this payment (the lines of the message), or nothing.
QString finesRefusal(const QDate& prazo, const QDate& pagto);

struct FinesTransfer {
    KeyChangeResult result;
    bool anyOpen = false;   // open fines were found and marked paid
    Money multas;           // the payment's MULTAS after the transfer
};
// Moves the contract's open fines (DTPAGA empty, VALOR set) to the stored payment: their sum is
// added to the payment's MULTAS and they get DTPAGA = `prazo`, both in one transaction. With no
// open fine the payment keeps what it carries (an empty MULTAS becomes 0).
FinesTransfer transferFines(const QSqlDatabase& db, const PaymentKey& payment, const QDate& prazo);

// ---- the lock of a paid payment -------------------------------------------------------------

enum class PaidAction { Value, Taxes, Fines };
// The refusal of an action on a paid payment (two lines), or nothing when it is not paid.
QString paidRefusal(PaidAction action, bool paid);
// Whether the amount edit of `field` may be typed into: VALOR, ACRESCE1V, ACRESCE2V and DEDUZ1V
// only while unpaid; DEDUZ2V, MULTAS and TOTAL never; every other field always.
bool amountEditable(const QString& field, bool paid);

// ---- delete and key change ------------------------------------------------------------------

// Deletes the stored payment with its taxes (TRIBCONTRATO of its NOTAFISCAL and SEQ) and clears
// PAGTO of its programmed payment, in one transaction. Commitment charges stay: they belong to the
// invoice number, which other sequences share.
KeyChangeResult deletePayment(const QSqlDatabase& db, const PaymentKey& payment, const QDate& dataPrograma,
                              const QString& numOrdem);
// Gives the stored payment `from` the NOTAFISCAL and SEQ of `to`, its taxes with it, in one
// transaction; refused with "Pagamento já cadastrado!" when another payment holds the new key.
KeyChangeResult changePaymentKey(const QSqlDatabase& db, const PaymentKey& from, const PaymentKey& to);

// ---- same invoice, order box, charges -------------------------------------------------------

// The payments of any contract with this NOTAFISCAL and ENTIDADE, ordered by DATA; for users
// other than "A" (`restrictUnits`) only those of contracts in the user's business units
// (parameter :USUARIO). Parameters :NOTAFISCAL, :ENTIDADE.
QString sameInvoiceStatement(bool restrictUnits);
// Opens `query` on the statement; false (the query closed) when it fails.
bool BuscaMesmaNota(QueryDataset& query, const QString& notaFiscal, const QString& entidade, bool restrictUnits,
                    const QString& usuario);

struct OrderBox {
    QDate data;
    std::optional<Money> valor;
    Money disponivel;   // VALOR less the programmed payments of the order
};
std::optional<OrderBox> readOrderBox(const QSqlDatabase& db, const QString& numOrdem);

// The commitment charges (PAGEMPENHO) of one invoice of the contract, ordered by EMPENHO.
// Parameters :ANO, :CONTRATO, :ENTIDADE, :NOTAFISCAL.
QString invoiceChargesStatement();

} // namespace PaymentRules
