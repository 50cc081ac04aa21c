// bench_payments: payment entry on the contract with the most payments of the generated database:
// opening the window offscreen (the payments read, the window built and shown, its first row
// loaded and its list filled) and closing it (the row stored, the programmed payments brought up
// to date), each against the bare selects and updates that it needs, in one run, with the ratios.
//
//   bench_payments [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH]
//
// Without --database it uses the generated database of bench_balance (same size and seed). The
// first run gives that contract taxes, commitment charges and fines, which the generator lacks.

#include "BenchOptions.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "PaymentEntryWindow.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "display/ContractDisplay.h"
#include "payments/PaymentRules.h"
#include "startup/Session.h"

#include <QApplication>
#include <QHash>
#include <QSqlQuery>
#include <QTableView>

using namespace bench;

namespace {

// Identifies one contract; main fills it once from the busiest contract and later statements read
// it through keyValues.
struct Key {
    int ano = 0;
    QString contrato, entidade;
};

// Returns the values in the order ANO, CONTRATO, ENTIDADE. The statements using them must keep
// those three marks side by side in that order, because binding goes by position alone.
QVariantList keyValues(const Key& k)
{
    return {k.ano, k.contrato, k.entidade};
}

// Runs one statement and lets readRows go through the result. A failure is printed and counts as 0
// rows, so the run goes on, and a message on stderr means that a bare time lacks that read.
qint64 select(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    // Has to be set before the query runs; the driver then need not cache rows for moving
    // backwards.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        QTextStream(stderr) << "SQL falhou: " << sql << "\n";
        return 0;
    }
    return readRows(q);
}

// Taxes for every invoice, a charge per invoice and a few fines, once.
void enrich(QSqlDatabase db, const Key& k)
{
    QSqlQuery has(db);
    has.prepare(QStringLiteral("SELECT COUNT(*) FROM TRIBCONTRATO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"));
    for (const QVariant& v : keyValues(k))
        has.addBindValue(v);
    // One tax row for the contract is enough to show that an earlier run did this work. Without
    // this exit each run would add ten more fines.
    if (has.exec() && has.next() && has.value(0).toInt() > 0)
        return;
    has.finish();
    QSqlQuery rows(db);
    rows.prepare(QStringLiteral("SELECT NOTAFISCAL, SEQ, DATA, VALOR FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"));
    for (const QVariant& v : keyValues(k))
        rows.addBindValue(v);
    rows.exec();
    // The invoices are copied to memory before the transaction starts, so the inserts do not
    // depend on an open cursor over PAGAMENTOS.
    QList<QVariantList> invoices;
    while (rows.next())
        invoices.append({rows.value(0), rows.value(1), rows.value(2), rows.value(3)});
    db.transaction();
    QSqlQuery ins(db);
    // The single commitment BENCHNE goes in first, because the PAGEMPENHO rows below refer to it
    // by that number.
    ins.prepare(QStringLiteral("INSERT INTO NOTAEMPENHO (ANO, CONTRATO, ENTIDADE, NUMERO, EVENTO, VALOR) "
                               "VALUES (?, ?, ?, 'BENCHNE', ?, 1000000)"));
    for (const QVariant& v : keyValues(k) + QVariantList{QStringLiteral("Criação")})
        ins.addBindValue(v);
    ins.exec();
    for (const QVariantList& inv : invoices) {
        for (const char* tax : {"ISS", "IRRF"}) {
            // Two taxes per invoice, each 5 percent with the invoice's own value as base: 300
            // invoices give 600 rows.
            ins.prepare(QStringLiteral("INSERT INTO TRIBCONTRATO (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, TRIBUTO, PERCENTUAL, "
                                       "BASECALCULO) VALUES (?, ?, ?, ?, ?, ?, 5, ?)"));
            for (const QVariant& v : keyValues(k) + QVariantList{inv[0], inv[1], QLatin1String(tax), inv[3]})
                ins.addBindValue(v);
            ins.exec();
        }
        // The key here has no SEQ, so two payments of one invoice could meet on the same row.
        // Without a MATCHING clause Firebird compares by primary key and updates the row instead
        // of failing.
        ins.prepare(QStringLiteral("UPDATE OR INSERT INTO PAGEMPENHO (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, EMPENHO, DATA, VALOR) "
                                   "VALUES (?, ?, ?, ?, 'BENCHNE', ?, 10)"));
        for (const QVariant& v : keyValues(k) + QVariantList{inv[0], inv[2]})
            ins.addBindValue(v);
        ins.exec();
    }
    // Ten fines of 25, dated 1 to 10 January 2020 and all paid on 1 February 2020, 250 in total.
    for (int i = 0; i < 10; ++i) {
        ins.prepare(QStringLiteral("INSERT INTO MULTAS (ANO, CONTRATO, ENTIDADE, DATA, VALOR, DTPAGA) VALUES (?, ?, ?, ?, 25, ?)"));
        for (const QVariant& v : keyValues(k) + QVariantList{QDate(2020, 1, 1).addDays(i), QDate(2020, 2, 1)})
            ins.addBindValue(v);
        ins.exec();
    }
    db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, since that is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_payments [--contracts N] [--payments N] [--seed S] [--runs R] "
                                                 "[--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    if (!o.ensureDatabase(out))
        return 1;

    Session session(DatabaseCredentials::fromSettings(nullptr));
    SharedState& s = session.state;
    if (!openAdministratorSession(session, o.databasePath()))
        return 1;
    const QSqlDatabase db = session.DM()->database();
    Key k;
    {
        QSqlQuery q(db);
        // Contracts with equal counts are not ordered further, so the database decides which of
        // them is taken.
        q.exec(QStringLiteral("SELECT FIRST 1 ANO, CONTRATO, ENTIDADE FROM PAGAMENTOS GROUP BY ANO, CONTRATO, ENTIDADE "
                              "ORDER BY COUNT(*) DESC"));
        if (!q.next()) {
            QTextStream(stderr) << "Nenhum pagamento em " << s.CaminhoBase << "\n";
            return 1;
        }
        k = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    }
    // Runs before the display and the window exist, so what they read already includes the added
    // rows.
    enrich(db, k);
    s.AnoAtual = k.ano;
    s.ContratoAtual = k.contrato;
    s.EntidadeAtual = k.entidade;
    ContractDisplay display(session);
    display.MostraContrato();
    Dataset* payments = session.DM()->TblPagamentos;
    out << "Contract " << k.ano << " / " << k.contrato << " / " << k.entidade << ": " << payments->recordCount()
        << " payments\n";

    // One time per run in each list; the medians at the end keep a single slow run from deciding
    // the ratio.
    QVector<double> openOurs, openBare, closeOurs, closeBare;
    for (int run = 0; run < o.runs; ++run) {
        // Declared outside the timed lambda so the window outlives the opening and can be closed
        // in a measurement of its own.
        std::unique_ptr<PaymentEntryWindow> w;
        openOurs << millis([&] {
            // Reopening the dataset makes each run pay for the payments read, not just the first
            // one.
            payments->close();
            payments->open();
            PaymentEntryHooks hooks;
            // The hook holds a reference to display, which is declared before the loop and so
            // outlives each window.
            hooks.totalizaPagamentos = [&display] { return display.TotalizaPagamentos(); };
            w.reset(createPaymentEntryWindow(session, std::move(hooks)));
            w->resize(1280, 720);
            w->show();
            if (auto* list = w->findChild<QTableView*>(QStringLiteral("DBGrid1")))
                list->model()->rowCount();
            // Handles the events that show has queued while the clock still runs; otherwise that
            // work would fall outside the opening time.
            QCoreApplication::processEvents();
        });
        // Read from the current row between the two timed parts, so the cost lands in neither. The
        // bare selects below need these values.
        const QString nota = payments->asString(QStringLiteral("NOTAFISCAL"));
        const QString ordem = payments->asString(QStringLiteral("NUMORDEM"));
        const QDate programa = payments->asDate(QStringLiteral("DATAPROGRAMA"));
        closeOurs << millis([&] {
            // Both the close and the destruction of the window count as closing.
            w->close();
            w.reset();
        });
        const QVariantList key = keyValues(k);
        openBare << millis([&] {
            // Lives until the lambda ends, so it spans all eight selects.
            const ReadTransaction reads(db);
            select(db, QStringLiteral("SELECT * FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                      "ORDER BY NOTAFISCAL, SEQ, DATA"), key);
            select(db, QStringLiteral("SELECT EMPENHO, DATA, VALOR FROM PAGEMPENHO WHERE ANO = ? AND CONTRATO = ? "
                                      "AND ENTIDADE = ? AND NOTAFISCAL = ? ORDER BY EMPENHO"), key + QVariantList{nota});
            select(db, QStringLiteral("SELECT EVENTO, DATA, NUMERO, VALOR FROM NOTAEMPENHO WHERE ANO = ? AND CONTRATO = ? "
                                      "AND ENTIDADE = ?"), key);
            select(db, QStringLiteral("SELECT DATA, EMPENHO, VALOR FROM PAGEMPENHO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
                   key);
            // The named marks become positional because select binds by position; the values must
            // therefore follow the order of the marks in the text, invoice before entity.
            select(db, PaymentRules::sameInvoiceStatement(false).replace(QStringLiteral(":NOTAFISCAL"), QStringLiteral("?"))
                           .replace(QStringLiteral(":ENTIDADE"), QStringLiteral("?")),
                   {nota, k.entidade});
            select(db, QStringLiteral("SELECT DATA, VALOR FROM ORDEMFORNECE WHERE NUMORDEM = ?"), {ordem});
            select(db, QStringLiteral("SELECT SUM(VALOR) FROM PROGRAMAPAG WHERE NUMORDEM = ? AND VALOR IS NOT NULL"), {ordem});
            select(db, QStringLiteral("SELECT VALOR, PAGTO FROM PROGRAMAPAG WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                      "AND DATA = ? AND NUMORDEM = ?"), key + QVariantList{programa, ordem});
        });
        closeBare << millis([&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT DATAPROGRAMA, NUMORDEM, PAGTO FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? "
                                     "AND ENTIDADE = ? AND DATAPROGRAMA IS NOT NULL ORDER BY NOTAFISCAL, SEQ, DATA"));
            for (const QVariant& v : key)
                q.addBindValue(v);
            q.exec();
            // One update per programmed payment, with the last linked payment's date.
            QList<QVariantList> links;
            QHash<QString, int> at;
            while (q.next()) {
                // Date and order number together name one programmed payment, as they do in the
                // WHERE of the update below.
                const QString slot = q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
                // A later payment of the same slot replaces the date, even with a null one. Three
                // payments, two of them sharing a slot, give two updates.
                if (at.contains(slot))
                    links[at.value(slot)][0] = q.value(2);
                else {
                    // The size before the append is the index that the new entry will have in
                    // links.
                    at.insert(slot, int(links.size()));
                    links.append({q.value(2), q.value(0), q.value(1)});
                }
            }
            q.finish();
            // db is const while transaction and commit are not; the copy refers to the same
            // connection.
            QSqlDatabase tx = db;
            tx.transaction();
            QSqlQuery u(tx);
            u.prepare(QStringLiteral("UPDATE PROGRAMAPAG SET PAGTO = ? WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                     "AND DATA = ? AND NUMORDEM = ?"));
            for (const QVariantList& l : links) {
                // PAGTO is the first mark of the update, so it goes ahead of the key, followed by
                // the programmed date and the order number.
                for (const QVariant& v : QVariantList{l[0]} + key + QVariantList{l[1], l[2]})
                    u.addBindValue(v);
                u.exec();
            }
            tx.commit();
        });
    }
    // A bare median of 0 prints a ratio of 0 instead of dividing by zero. Example: 30 ms against
    // 20 ms prints 1.50.
    const double oo = median(openOurs), ob = median(openBare), co = median(closeOurs), cb = median(closeBare);
    out << "open:  ours " << QString::number(oo, 'f', 1) << " ms, bare " << QString::number(ob, 'f', 1) << " ms, ratio "
        << QString::number(ob > 0 ? oo / ob : 0, 'f', 2) << " (target <= 2)\n";
    out << "close: ours " << QString::number(co, 'f', 1) << " ms, bare " << QString::number(cb, 'f', 1) << " ms, ratio "
        << QString::number(cb > 0 ? co / cb : 0, 'f', 2) << " (target <= 1.5)\n";
    return 0;
}
