/*
 * Supplies the payment print-outs with their data and gives receipts their numbers. Numbering is
 * the only part that writes to the database: numberOnce does the work in one transaction and
 * giveReceiptNumber repeats it while the counter cannot be raised. The rest either copies rows of
 * a dataset into a memory table, which leaves the source's current row alone, or opens a query of
 * its own and passes its ownership to the caller. Totals are added up from the rows of whichever
 * dataset is handed in.
 */
#include "PaymentPrintouts.h"

#include "data/ContractFields.h"
#include "data/Counters.h"
#include "data/RegisterFields.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PaymentPrintouts {

namespace {

// The placeholders stand in the order in which keyValues lists the key; change one and the other
// must follow, since binding goes by position.
const QString kPaymentWhere = QStringLiteral(
    "ANO = ? AND CONTRATO = ? AND ENTIDADE = ? AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?");

QVariantList keyValues(const PaymentKey& k)
{
    return {k.ano, k.contrato, k.entidade, k.notaFiscal, k.seq, k.data};
}

// Prefers the database's own text and falls back on Qt's full one when the driver gave only
// blanks.
QString databaseText(const QSqlError& e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text() : text;
}

// A field the dataset lacks (negative index), a null and an unreadable amount all count as zero,
// so one such cell does not spoil a whole column's sum.
Money amountOf(const Dataset& d, int row, int field)
{
    return field < 0 ? Money() : readAmount(d.value(row, field)).value_or(Money());
}

} // namespace

CurrencyNames currencyNames(const QSqlDatabase& db, const QString& moeda, const QString& plural)
{
    // Both names start as the singular, so every way out of the read that finds no row leaves a
    // usable plural.
    CurrencyNames names{moeda, moeda};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("SELECT COUNT(*) FROM MOEDA WHERE DESCRICAO = ?"))) {
        q.addBindValue(moeda);
        if (Database::exec(q) && q.next() && q.value(0).toInt() > 0)
            names.plural = plural;
    }
    return names;
}

namespace {

// One attempt: read the payment's number, else raise the counter and write it, in one
// transaction. `conflict` is set when the counter stayed locked by another transaction.
ReceiptNumber numberOnce(QSqlDatabase& db, const PaymentKey& payment, bool* conflict)
{
    ReceiptNumber out;
    if (!db.transaction()) {
        out.message = translateError(databaseText(db.lastError()));
        return out;
    }
    // Resets the whole result, not just the message, so that no half-filled number leaves a failed
    // attempt. The conflict flag lies outside it and survives for the caller's loop.
    auto abandon = [&](const QString& message) {
        db.rollback();
        out = ReceiptNumber();
        out.message = message;
        return out;
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT NUMERORECIBO FROM PAGAMENTOS WHERE ") + kPaymentWhere);
    for (const QVariant& v : keyValues(payment))
        q.addBindValue(v);
    if (!Database::exec(q))
        return abandon(translateError(databaseText(q.lastError())));
    if (!q.next())
        return abandon(QStringLiteral("Pagamento não encontrado: grave o pagamento antes de emitir o recibo."));
    if (!q.value(0).isNull()) {
        // A numbered payment keeps its number: reprinting gives the same receipt.
        out.number = q.value(0).toLongLong();
        // Nothing was written on this path; the commit only ends the transaction.
        db.commit();
        out.ok = true;
        return out;
    }
    // Ends the SELECT before the counter and the UPDATE use the same connection.
    q.finish();
    QString error;
    const std::optional<qint64> number = incrementSettingsCounter(db, QStringLiteral("NUMERORECIBO"), &error);
    if (!number) {
        // A transaction that began before another one raised the counter never sees the
        // counter free again: only a new transaction does.
        *conflict = true;
        return abandon(translateError(error));
    }
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE PAGAMENTOS SET NUMERORECIBO = ? WHERE ") + kPaymentWhere);
    u.addBindValue(*number);
    for (const QVariant& v : keyValues(payment))
        u.addBindValue(v);
    if (!Database::exec(u))
        return abandon(translateError(databaseText(u.lastError())));
    // The payment may have vanished since it was read. Abandoning here also takes back the raised
    // counter, so no number is used up without a receipt.
    if (u.numRowsAffected() != 1)
        return abandon(QStringLiteral("Pagamento não encontrado: grave o pagamento antes de emitir o recibo."));
    if (!db.commit())
        return abandon(translateError(databaseText(db.lastError())));
    out.ok = true;
    out.given = true;
    out.number = *number;
    return out;
}

constexpr int kNumberAttempts = 20;

} // namespace

// Each attempt runs in a transaction of its own, and only a failed counter step leads to another
// one; a missing payment or a failed write ends the loop at once. After the twentieth conflict the
// message of the last attempt is returned.
ReceiptNumber giveReceiptNumber(QSqlDatabase db, const PaymentKey& payment)
{
    if (!db.isOpen()) {
        ReceiptNumber out;
        out.message = translateError(QStringLiteral("Base de dados não conectada."));
        return out;
    }
    ReceiptNumber out;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        bool conflict = false;
        out = numberOnce(db, payment, &conflict);
        if (out.ok || !conflict)
            break;
    }
    return out;
}

std::unique_ptr<MemoryTable> copyRows(const Dataset& from, const QVector<int>& rows, const QStringList& index)
{
    QVector<Field> fields;
    for (const Field& f : from.fields()) {
        // Only name, type, scale, label and display format are taken over; anything else the
        // source field has stays behind, so a calculated field becomes one that can be given a
        // value.
        Field c = Field::make(f.name, f.type, 0);
        c.scale = f.scale;
        c.label = f.label;
        c.displayFormat = f.displayFormat;
        fields << c;
    }
    auto table = std::make_unique<MemoryTable>(fields, index);
    table->open();
    QVector<int> wanted = rows;
    if (wanted.isEmpty())
        for (int r = 0; r < from.recordCount(); ++r)
            wanted << r;
    // Row numbers outside the source are skipped without a message. currentPayment relies on this
    // to get an empty table.
    for (int r : wanted) {
        if (r < 0 || r >= from.recordCount() || !table->append())
            continue;
        for (int i = 0; i < fields.size(); ++i)
            table->setValue(fields[i].name, from.value(r, i));
        // A row the table refuses is cancelled, so that it does not stay pending when the next one
        // is appended.
        if (!table->post(Dataset::ErrorPolicy::Quiet))
            table->cancel();
    }
    table->first();
    return table;
}

std::unique_ptr<MemoryTable> paymentList(const Dataset& payments)
{
    return copyRows(payments, {}, {QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ"), QStringLiteral("DATA")});
}

std::unique_ptr<MemoryTable> currentPayment(const Dataset& payments)
{
    // An empty list would mean every row to copyRows. With no current payment the impossible row
    // -1 is asked for instead, which gives a table with the fields and no rows.
    if (payments.recNo() < 0)
        return copyRows(payments, {-1}, {});
    return copyRows(payments, {payments.recNo()}, {});
}

namespace {

// TRIBCONTRATO rows whose VALOR is the tax calculated from PERCENTUAL and BASECALCULO, as the
// data module's taxes show it: the stored column is never written, so it holds nothing to print.
std::unique_ptr<QueryDataset> openTaxes(const QString& sql, const QString& connectionName,
                                        const QVector<QPair<QString, QVariant>>& params, QString* error)
{
    auto taxes = std::make_unique<QueryDataset>(sql);
    taxes->setConnectionName(connectionName);
    taxes->setObjectName(QStringLiteral("TblTributos"));
    ContractFields::declareInvoiceTaxFields(*taxes);
    // VALOR is worked out by this hook, so it has to be in place, like the field declarations,
    // before the dataset is opened.
    taxes->onCalcFields = [](Dataset& d) { ContractFields::calcInvoiceTax(d); };
    taxes->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,0.00;-#,0.00"));
    // The percentage is held with three decimals but shown with two.
    Field percentual = Field::make(QStringLiteral("PERCENTUAL"), FieldType::Money);
    percentual.scale = 3;
    percentual.displayFormat = QStringLiteral("0.00 %");
    taxes->declareField(percentual);
    for (const auto& [name, value] : params)
        taxes->setParam(name, value);
    // The error text must be copied before returning: the dataset that holds it is destroyed on
    // the way out.
    if (!taxes->open(Dataset::ErrorPolicy::Quiet)) {
        if (error)
            *error = taxes->lastError().message;
        return nullptr;
    }
    return taxes;
}

} // namespace

// TRIBCONTRATO is read without a date: the payment's DATA plays no part, so payments that differ
// only in DATA get the same tax rows.
std::unique_ptr<QueryDataset> paymentTaxes(const QString& connectionName, const PaymentKey& payment, QString* error)
{
    return openTaxes(QStringLiteral("SELECT TRIBUTO, VALOR, PERCENTUAL, BASECALCULO, NOTAFISCAL, SEQ FROM TRIBCONTRATO "
                                    "WHERE ANO = :ANO AND CONTRATO = :CONTRATO AND ENTIDADE = :ENTIDADE "
                                    "AND NOTAFISCAL = :NOTAFISCAL AND SEQ = :SEQ ORDER BY TRIBUTO"),
                     connectionName,
                     {{QStringLiteral("ANO"), payment.ano},
                      {QStringLiteral("CONTRATO"), payment.contrato},
                      {QStringLiteral("ENTIDADE"), payment.entidade},
                      {QStringLiteral("NOTAFISCAL"), payment.notaFiscal},
                      {QStringLiteral("SEQ"), payment.seq}},
                     error);
}

std::unique_ptr<QueryDataset> contractTaxes(const QString& connectionName, const QVariant& ano, const QVariant& contrato,
                                            const QVariant& entidade, QString* error)
{
    return openTaxes(QStringLiteral("SELECT * FROM TRIBCONTRATO WHERE ANO = :ANO AND CONTRATO = :CONTRATO "
                                    "AND ENTIDADE = :ENTIDADE ORDER BY NOTAFISCAL, SEQ, TRIBUTO"),
                     connectionName,
                     {{QStringLiteral("ANO"), ano}, {QStringLiteral("CONTRATO"), contrato}, {QStringLiteral("ENTIDADE"), entidade}},
                     error);
}

// Unlike the tax queries this does not return null, so the caller cannot tell a failed read from
// an entity without a row by the pointer.
std::unique_ptr<QueryDataset> entityData(const QString& connectionName, const QString& entidade)
{
    auto entity = std::make_unique<QueryDataset>(QStringLiteral(
        "SELECT ENTIDADE, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CNPJCPF, CODIGO, IERG FROM DADOSENTIDADE "
        "WHERE ENTIDADE = :ENTIDADE"));
    entity->setConnectionName(connectionName);
    entity->setObjectName(QStringLiteral("TblDadosEntidade"));
    entity->setParam(QStringLiteral("ENTIDADE"), entidade);
    // A failed read leaves the entity block empty: the receipt still prints.
    entity->open(Dataset::ErrorPolicy::Quiet);
    return entity;
}

ListTotals listTotals(const Dataset& payments)
{
    ListTotals t;
    const int rows = payments.recordCount();
    // The field is looked up once per column. A dataset without it gives a negative index, for
    // which amountOf yields zero on each row.
    auto sum = [&](const char* name) {
        const int f = payments.fieldIndex(QLatin1String(name));
        Money total;
        for (int r = 0; r < rows; ++r)
            total += amountOf(payments, r, f);
        return total;
    };
    t.valor = sum("VALOR");
    t.acresce1 = sum("ACRESCE1V");
    t.acresce2 = sum("ACRESCE2V");
    // The taxes are the second deduction of a payment, hence the column DEDUZ2V; DEDUZ1V is the
    // freely labelled one below.
    t.tributos = sum("DEDUZ2V");
    t.multas = sum("MULTAS");
    t.deduz1 = sum("DEDUZ1V");
    t.outra = sum("OUTRADEDUCAO");
    t.total = sum("TOTAL");
    // The labels can differ from payment to payment while the list has room for one of each. The
    // last row is last in the order of the dataset passed in, so sorting it differently can change
    // the labels but not the sums.
    if (rows > 0) {
        auto label = [&](const char* name) {
            const int f = payments.fieldIndex(QLatin1String(name));
            return f < 0 ? QString() : payments.value(rows - 1, f).toString();
        };
        t.acresce1A = label("ACRESCE1A");
        t.acresce2A = label("ACRESCE2A");
        t.deduz1A = label("DEDUZ1A");
        t.descOutra = label("DESC_OUTRA");
    }
    return t;
}

} // namespace PaymentPrintouts
