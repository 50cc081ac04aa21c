/*
 * Holds the rules of payment entry and the SQL behind them: defaults, refusals, the link to
 * programmed payments, taxes, fines, deletion and change of key. PaymentKey ties them together,
 * its first three values naming the contract and all six the payment. Rules that only decide
 * return a text, empty when the action is allowed, or a bool. Those that write go through
 * KeyTransaction, so their statements stand or fall together. Inside its callbacks a refusal is
 * the returned text, while a database failure is put into the error argument.
 */
#include "PaymentRules.h"

#include "data/ContractFields.h"
#include "data/RegisterFields.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kNotaFiscal = QStringLiteral("NOTAFISCAL");
const QString kSeq = QStringLiteral("SEQ");
const QString kData = QStringLiteral("DATA");

// Listed in the order ANO, CONTRATO, ENTIDADE, which the WHERE clauses below repeat; the values
// are bound by position, so the two must agree.
QVariantList contractValues(const PaymentKey& k)
{
    return {k.ano, k.contrato, k.entidade};
}

// The contract's values come first, followed by NOTAFISCAL, SEQ and DATA; statements on a single
// payment name their columns in this order.
QVariantList paymentValues(const PaymentKey& k)
{
    return contractValues(k) + QVariantList{k.notaFiscal, k.seq, k.data};
}

// An invalid date becomes a null that still has the type date, so that the column is emptied by an
// ordinary bound value.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Empty text counts as blank as well as null, so a field the user has cleared is filled again by
// setIfBlank.
bool isBlank(const Dataset& d, const QString& field)
{
    return d.isNull(field) || d.asString(field).isEmpty();
}

void setIfBlank(Dataset& d, const QString& field, const QVariant& value)
{
    if (isBlank(d, field))
        d.setValue(field, value);
}

const QString kPaidFirstLine = QStringLiteral("Esta nota já está com o status de paga, portanto,");

} // namespace

// While a row is being edited its key fields may already hold new values, but the database still
// knows it by the old ones; statements on the stored row need those. A row being inserted has no
// old values, so its current ones are taken.
PaymentKey PaymentKey::storedOf(const Dataset& p)
{
    if (p.state() == Dataset::State::Insert)
        return currentOf(p);
    return {int(p.oldValue(kAno).toLongLong()), p.oldValue(kContrato).toString(), p.oldValue(kEntidade).toString(),
            p.oldValue(kNotaFiscal).toString(), int(p.oldValue(kSeq).toLongLong()), p.oldValue(kData).toDate()};
}

PaymentKey PaymentKey::currentOf(const Dataset& p)
{
    return {int(p.asInteger(kAno)), p.asString(kContrato), p.asString(kEntidade), p.asString(kNotaFiscal),
            int(p.asInteger(kSeq)), p.asDate(kData)};
}

namespace PaymentRules {

// Every column of the key receives a value, with "-" and 0 standing in for the invoice and its
// sequence, so a new payment has a complete key before the user types anything.
void setNewPaymentDefaults(Dataset& p, const PaymentKey& c, const QDate& today)
{
    p.setValue(kEntidade, c.entidade);
    p.setValue(kAno, c.ano);
    p.setValue(kContrato, c.contrato);
    for (const char* f : {"DATAENTREGA", "PRAZO", "DATA"})
        p.setValue(QLatin1String(f), today);
    p.setValue(QStringLiteral("NUMORDEM"), QLatin1String(kSemOrdem));
    p.setValue(kSeq, 0);
    p.setValue(QStringLiteral("MODOUE"), QStringLiteral("U"));
    p.setValue(kNotaFiscal, QStringLiteral("-"));
}

void fillEmptyDefaults(Dataset& p, const PaymentKey& c, const QDate& today)
{
    // The contract's columns are overwritten even when filled, since the payment must belong to
    // the contract at hand; the fields below keep what the user entered.
    p.setValue(kEntidade, c.entidade);
    p.setValue(kAno, c.ano);
    p.setValue(kContrato, c.contrato);
    for (const char* f : {"DATAENTREGA", "PRAZO", "DATA"})
        setIfBlank(p, QLatin1String(f), today);
    setIfBlank(p, QStringLiteral("NUMORDEM"), QLatin1String(kSemOrdem));
    setIfBlank(p, kSeq, 0);
    setIfBlank(p, QStringLiteral("MODOUE"), QStringLiteral("U"));
    setIfBlank(p, kNotaFiscal, QStringLiteral("-"));
}

// No date, a failed read and no matching row all give nullopt, so the caller cannot tell them
// apart. In a row that is found, a null PAGTO comes back as an invalid date.
std::optional<ProgrammedPayment> findProgrammed(const QSqlDatabase& db, const PaymentKey& c, const QDate& dataPrograma,
                                                const QString& numOrdem)
{
    if (!dataPrograma.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT VALOR, PAGTO FROM PROGRAMAPAG WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                             "AND DATA = ? AND NUMORDEM = ?"));
    for (const QVariant& v : contractValues(c) + QVariantList{dataPrograma, numOrdem})
        q.addBindValue(v);
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    return ProgrammedPayment{dataPrograma, numOrdem, moneyFromValue(q.value(0)), q.value(1).toDate()};
}

// A missing amount and 0.00 are treated alike: neither counts as entered, so the programmed value
// may take its place.
bool takesProgrammedValue(const QVariant& valor)
{
    const std::optional<Money> m = moneyFromValue(valor);
    return !m || m->isZero();
}

KeyChangeResult setProgrammePagto(const QSqlDatabase& db, const PaymentKey& c, const QDate& dataPrograma,
                                  const QString& numOrdem, const QDate& pagto)
{
    // Without a programme date the payment is tied to no programmed payment, so there is nothing
    // to update and that is a success. An invalid pagto, by contrast, is written as NULL.
    if (!dataPrograma.isValid())
        return KeyChangeResult::success();
    return KeyTransaction::run(db, {{QStringLiteral("UPDATE PROGRAMAPAG SET PAGTO = ? WHERE ANO = ? AND CONTRATO = ? "
                                                     "AND ENTIDADE = ? AND DATA = ? AND NUMORDEM = ?"),
                                     QVariantList{dateOrNull(pagto)} + contractValues(c) + QVariantList{dataPrograma, numOrdem}}});
}

KeyChangeResult AtualizaProgramacao(const QSqlDatabase& db, const PaymentKey& c)
{
    // Later payments overwrite earlier ones: only the last word for each programmed payment is
    // written, in one transaction instead of one per payment.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT DATAPROGRAMA, NUMORDEM, PAGTO FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? "
                             "AND ENTIDADE = ? AND DATAPROGRAMA IS NOT NULL ORDER BY NOTAFISCAL, SEQ, DATA"));
    for (const QVariant& v : contractValues(c))
        q.addBindValue(v);
    if (!Database::exec(q))
        return KeyChangeResult::failure(translateError(q.lastError().databaseText()));
    // The list keeps the programmed payments in the order first met, each once; the hash holds the
    // last PAGTO for each. If the first of two payments on one slot is paid and the second is not,
    // the slot ends with an invalid date and PAGTO is written as NULL.
    QList<QPair<QDate, QString>> order;
    QHash<QString, QDate> last;
    while (q.next()) {
        const QDate programa = q.value(0).toDate();
        const QString numOrdem = q.value(1).toString();
        const QString slot = programa.toString(Qt::ISODate) + QLatin1Char('|') + numOrdem;
        if (!last.contains(slot))
            order.append({programa, numOrdem});
        last.insert(slot, q.value(2).toDate());
    }
    q.finish();
    if (order.isEmpty())
        return KeyChangeResult::success();
    // One statement prepared once, run for each programmed payment, all in one transaction.
    return KeyTransaction::run(db, {}, [&](QSqlDatabase& tx, QString* error) -> QString {
        QSqlQuery u(tx);
        if (!u.prepare(QStringLiteral("UPDATE PROGRAMAPAG SET PAGTO = ? WHERE ANO = ? AND CONTRATO = ? "
                                      "AND ENTIDADE = ? AND DATA = ? AND NUMORDEM = ?"))) {
            *error = u.lastError().databaseText();
            return {};
        }
        for (const auto& [programa, numOrdem] : order) {
            // This key must be built exactly like the one above. A different spelling would find
            // nothing, and the invalid date returned would erase PAGTO.
            const QDate pagto = last.value(programa.toString(Qt::ISODate) + QLatin1Char('|') + numOrdem);
            int n = 0;
            // The prepared statement is reused, so binding by position from 0 replaces the values
            // of the previous pass.
            for (const QVariant& v : QVariantList{dateOrNull(pagto)} + contractValues(c) + QVariantList{programa, numOrdem})
                u.bindValue(n++, v);
            if (!Database::exec(u)) {
                *error = u.lastError().databaseText();
                return {};
            }
        }
        return {};
    });
}

// A contract payment without taxes gives zero; nullopt means only that the read failed. The sum
// comes from PERCENTUAL and BASECALCULO, not from the stored VALOR.
std::optional<Money> SomaTributos(const QSqlDatabase& db, const PaymentKey& p)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT PERCENTUAL, BASECALCULO FROM TRIBCONTRATO WHERE ANO = ? AND CONTRATO = ? "
                             "AND ENTIDADE = ? AND NOTAFISCAL = ? AND SEQ = ? ORDER BY TRIBUTO"));
    for (const QVariant& v : contractValues(p) + QVariantList{p.notaFiscal, p.seq})
        q.addBindValue(v);
    if (!Database::exec(q))
        return std::nullopt;
    // Each tax as the taxes window and the print-outs show it; the sum is rounded once.
    double total = 0;
    while (q.next())
        total += ContractFields::invoiceTaxValue(q.value(0), q.value(1));
    // A total that does not fit is returned as the overflow value, so that it is not taken for a
    // payment without taxes.
    return Money::fromDouble(total).value_or(Money::overflow());
}

QString finesRefusal(const QDate& prazo, const QDate& pagto)
{
    // The due date is needed because transferFines stores it as the closing date of the fines. It
    // is tested first, so a paid invoice without one gets this message.
    if (!prazo.isValid())
        return QStringLiteral("Você precisa informar a data de vencimento do pagamento\n"
                              "para poder atribuir multa a esta nota.");
    return paidRefusal(PaidAction::Fines, pagto.isValid());
}

FinesTransfer transferFines(const QSqlDatabase& db, const PaymentKey& p, const QDate& prazo)
{
    // Adds the contract's open fines to what the payment already carries. With MULTAS at 50.00 and
    // open fines of 30.00 and 20.00, the payment gets 100.00 and both fines are closed. A second
    // call finds none open and a MULTAS that is not null, so it writes nothing and the 50.00 is
    // not added again.
    FinesTransfer t;
    // These live outside the callback because KeyTransaction::run gives back only its result, and
    // the amounts are needed after it.
    Money open;
    Money carried;
    bool carriesNone = true;
    const KeyChangeResult r = KeyTransaction::run(
        QSqlDatabase(db), {}, [&](QSqlDatabase& tx, QString* error) -> QString {
            auto run = [&](const QString& sql, const QVariantList& values, QSqlQuery& q) {
                q.prepare(sql);
                for (const QVariant& v : values)
                    q.addBindValue(v);
                if (Database::exec(q))
                    return true;
                *error = q.lastError().databaseText();
                return false;
            };
            // Amounts are read and written as exact text: the driver would take them through a
            // binary float, which holds some fifteen digits.
            QSqlQuery sum(tx);
            if (!run(QStringLiteral("SELECT CAST(SUM(VALOR) AS VARCHAR(40)), COUNT(*) FROM MULTAS WHERE ANO = ? "
                                    "AND CONTRATO = ? AND ENTIDADE = ? AND DTPAGA IS NULL AND VALOR IS NOT NULL"),
                     contractValues(p), sum))
                return {};
            if (!sum.next()) {
                // A sum beyond what the database adds up fails here, not in the statement.
                *error = sum.lastError().databaseText();
                return {};
            }
            // With no open fines SUM yields NULL, which counts as zero here.
            open = moneyFromValue(sum.value(0)).value_or(Money());
            // The count decides, not the sum: fines that add up to zero are still open and have to
            // be closed.
            t.anyOpen = sum.value(1).toLongLong() > 0;
            QSqlQuery own(tx);
            if (!run(QStringLiteral("SELECT CAST(MULTAS AS VARCHAR(40)) FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? "
                                    "AND ENTIDADE = ? AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?"),
                     paymentValues(p), own))
                return {};
            if (!own.next())
                return QStringLiteral("Registre primeiro a nota fiscal!");
            // A null MULTAS is remembered apart from zero, so that the payment gets a stored 0
            // even when no fine is open.
            carriesNone = own.value(0).isNull();
            carried = moneyFromValue(own.value(0)).value_or(Money());
            // The fines together beyond every amount: nothing is closed, never another sum stored.
            const Money total = carried + open;
            if (!total.isValid())
                return tooLargeText();
            // The fines are closed with the payment's due date and the payment carries them, or
            // neither happens.
            QSqlQuery close(tx);
            // The condition on DTPAGA and VALOR is the same as in the sum, so the fines closed are
            // of the kind that was counted; a fine without a value stays open.
            if (t.anyOpen
                && !run(QStringLiteral("UPDATE MULTAS SET DTPAGA = ? WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                       "AND DTPAGA IS NULL AND VALOR IS NOT NULL"),
                        QVariantList{prazo} + contractValues(p), close))
                return {};
            QSqlQuery carry(tx);
            if ((t.anyOpen || carriesNone)
                && !run(QStringLiteral("UPDATE PAGAMENTOS SET MULTAS = CAST(? AS VARCHAR(40)) WHERE ANO = ? AND CONTRATO = ? "
                                       "AND ENTIDADE = ? AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?"),
                        QVariantList{total.toPlainString()} + paymentValues(p), carry))
                return {};
            return {};
        });
    t.result = r;
    // On failure this is what the payment was read to carry, or zero if the failure came before
    // that read.
    t.multas = r.ok ? carried + open : carried;
    return t;
}

QString paidRefusal(PaidAction action, bool paid)
{
    // An empty text means the action is allowed.
    if (!paid)
        return {};
    switch (action) {
    case PaidAction::Value:
        return kPaidFirstLine + QStringLiteral("\nnão é possível modificar o valor.");
    case PaidAction::Taxes:
        return kPaidFirstLine + QStringLiteral("\nnão é possível editar os tributos.");
    case PaidAction::Fines:
        return kPaidFirstLine + QStringLiteral("\nnão é possível atribuir multas.");
    }
    return {};
}

// DEDUZ2V, MULTAS and TOTAL are closed to typing whether paid or not. The value, both additions
// and the first deduction are open until payment, and a field not named here stays editable. Case
// does not matter.
bool amountEditable(const QString& field, bool paid)
{
    const QString f = field.toUpper();
    if (f == QLatin1String("DEDUZ2V") || f == QLatin1String("MULTAS") || f == QLatin1String("TOTAL"))
        return false;
    if (f == QLatin1String("VALOR") || f == QLatin1String("ACRESCE1V") || f == QLatin1String("ACRESCE2V")
        || f == QLatin1String("DEDUZ1V"))
        return !paid;
    return true;
}

KeyChangeResult deletePayment(const QSqlDatabase& db, const PaymentKey& p, const QDate& dataPrograma,
                              const QString& numOrdem)
{
    QList<KeyStatement> statements;
    // The programmed payment becomes unpaid again, but only when this payment was tied to one. The
    // statements then remove the tax rows before the payment itself.
    if (dataPrograma.isValid())
        statements.append({QStringLiteral("UPDATE PROGRAMAPAG SET PAGTO = NULL WHERE ANO = ? AND CONTRATO = ? "
                                          "AND ENTIDADE = ? AND DATA = ? AND NUMORDEM = ?"),
                           contractValues(p) + QVariantList{dataPrograma, numOrdem}});
    statements.append({QStringLiteral("DELETE FROM TRIBCONTRATO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                      "AND NOTAFISCAL = ? AND SEQ = ?"),
                       contractValues(p) + QVariantList{p.notaFiscal, p.seq}});
    statements.append({QStringLiteral("DELETE FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                      "AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?"),
                       paymentValues(p)});
    return KeyTransaction::run(db, statements);
}

KeyChangeResult changePaymentKey(const QSqlDatabase& db, const PaymentKey& from, const PaymentKey& to)
{
    // Needed for more than speed: with an unchanged key the check below would count the payment
    // itself and refuse it as already registered.
    if (from.notaFiscal == to.notaFiscal && from.seq == to.seq)
        return KeyChangeResult::success();
    auto taken = [&](QSqlDatabase& tx, QString* error) -> QString {
        QSqlQuery q(tx);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                 "AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?"));
        // Only NOTAFISCAL and SEQ are taken from the new key. Contract and DATA stay those of the
        // old one, here and in the updates, so other differences in `to` have no effect.
        for (const QVariant& v : contractValues(from) + QVariantList{to.notaFiscal, to.seq, from.data})
            q.addBindValue(v);
        if (!Database::exec(q) || !q.next()) {
            *error = q.lastError().databaseText();
            return {};
        }
        return q.value(0).toLongLong() > 0 ? QStringLiteral("Pagamento já cadastrado!") : QString();
    };
    // The taxes refer to the payment by NOTAFISCAL and SEQ, so they are renamed in the same
    // transaction; otherwise they would stay behind under the old invoice.
    return KeyTransaction::run(
        db,
        {{QStringLiteral("UPDATE PAGAMENTOS SET NOTAFISCAL = ?, SEQ = ? WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                         "AND NOTAFISCAL = ? AND SEQ = ? AND DATA = ?"),
          QVariantList{to.notaFiscal, to.seq} + paymentValues(from)},
         {QStringLiteral("UPDATE TRIBCONTRATO SET NOTAFISCAL = ?, SEQ = ? WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                         "AND NOTAFISCAL = ? AND SEQ = ?"),
          QVariantList{to.notaFiscal, to.seq} + contractValues(from) + QVariantList{from.notaFiscal, from.seq}}},
        taken);
}

// The search covers every contract of the entity. The unit restriction uses EXISTS, which filters
// payments without repeating any, as a join could when several rows match.
QString sameInvoiceStatement(bool restrictUnits)
{
    QString sql = QStringLiteral("SELECT P.NOTAFISCAL, P.SEQ, P.DATA, P.DATAENTREGA, P.PRAZO, P.PAGTO, P.NUMORDEM, "
                                 "P.ANO, P.CONTRATO, P.VALOR FROM PAGAMENTOS P "
                                 "WHERE P.NOTAFISCAL = :NOTAFISCAL AND P.ENTIDADE = :ENTIDADE");
    if (restrictUnits)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM REGISTRO R WHERE R.ANO = P.ANO AND R.CONTRATO = P.CONTRATO "
                              "AND R.ENTIDADE = P.ENTIDADE AND R.UNIDADENEGOCIO IN "
                              "(SELECT UNIDADENEGOCIO FROM RESTRITO WHERE USUARIO = :USUARIO))");
    return sql + QStringLiteral(" ORDER BY P.DATA");
}

bool BuscaMesmaNota(QueryDataset& query, const QString& notaFiscal, const QString& entidade, bool restrictUnits,
                    const QString& usuario)
{
    // The dataset may still be open from an earlier search with the other form of the statement,
    // so it is closed before the text changes. USUARIO is set only when the statement contains it.
    query.close();
    query.setSql(sameInvoiceStatement(restrictUnits));
    query.setParam(QStringLiteral("NOTAFISCAL"), notaFiscal);
    query.setParam(QStringLiteral("ENTIDADE"), entidade);
    if (restrictUnits)
        query.setParam(QStringLiteral("USUARIO"), usuario);
    return query.open(Dataset::ErrorPolicy::Quiet);
}

std::optional<OrderBox> readOrderBox(const QSqlDatabase& db, const QString& numOrdem)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT DATA, VALOR FROM ORDEMFORNECE WHERE NUMORDEM = ?"));
    q.addBindValue(numOrdem);
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    OrderBox box{q.value(0).toDate(), moneyFromValue(q.value(1)), Money()};
    // Ends this read before programadoDaOrdem queries the same connection.
    q.finish();
    const Money programado = programadoDaOrdem(db, numOrdem).value_or(Money());
    // An order of 1000.00 with 400.00 programmed leaves 600.00. An order without a value counts as
    // zero here, while box.valor itself stays empty; the result may be negative.
    box.disponivel = box.valor.value_or(Money()) - programado;
    return box;
}

// Neither SEQ nor DATA is in the condition, so the charges listed are those of the whole invoice,
// shared by all its payments.
QString invoiceChargesStatement()
{
    return QStringLiteral("SELECT EMPENHO, DATA, VALOR FROM PAGEMPENHO WHERE ANO = :ANO AND CONTRATO = :CONTRATO "
                          "AND ENTIDADE = :ENTIDADE AND NOTAFISCAL = :NOTAFISCAL ORDER BY EMPENHO");
}

} // namespace PaymentRules
