/*
 * Checks the payment rules by running them on small sets of rows and reading the tables back. A
 * test that needs the database builds a Fixture, stores its rows through the add helpers, calls a
 * rule on the fixture's connection and then queries the tables through the fixture's database
 * object. The rows share one year, contract and entity unless a test sets out another contract to
 * prove that it is left alone. Rules that only decide on a value, a field name or a date are
 * called directly, with no database. Refusals are compared word for word, since the user reads
 * them, and the failure tests also check that no table was half changed.
 */
#include "TestDatabase.h"

#include "db/Dataset.h"
#include "payments/PaymentRules.h"

#include <QTest>

using namespace PaymentRules;

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-9");
const QString kEntidade = QStringLiteral("ACME LTDA");
const QDate kEmissao(2024, 3, 1);
const QDate kPrograma(2024, 4, 10);
const QDate kPrazo(2024, 4, 30);

// The key of the contract alone: no invoice, sequence 0 and a null date. The values follow the
// member order of PaymentKey, so a change of that order must be followed here and in payment().
PaymentKey contract()
{
    return {kAno, kContrato, kEntidade, {}, 0, {}};
}

// The default date is the one addPayment() stores when a test gives none, so payment("NF-1") names
// the row that addPayment("NF-1", 0) wrote.
PaymentKey payment(const QString& nota, int seq = 0, const QDate& data = kEmissao)
{
    return {kAno, kContrato, kEntidade, nota, seq, data};
}

// One contract on a fresh database, with a connection of its own for the rules.
struct Fixture {
    // Declared before conn, so it is destroyed after it: the rules' connection handle goes first
    // and the database last.
    TestDatabase db;
    QSqlDatabase conn;

    Fixture() { conn = db.connect(); }

    // Takes the map by value and adds the contract's columns last. As insert() replaces an
    // existing entry, a caller can't use this to store a row under another contract; tests that
    // need one write the full map themselves.
    QVariantMap key(QVariantMap more = {}) const
    {
        more.insert(QStringLiteral("ANO"), kAno);
        more.insert(QStringLiteral("CONTRATO"), kContrato);
        more.insert(QStringLiteral("ENTIDADE"), kEntidade);
        return more;
    }
    bool addPayment(const QString& nota, int seq, QVariantMap more = {})
    {
        more.insert(QStringLiteral("NOTAFISCAL"), nota);
        more.insert(QStringLiteral("SEQ"), seq);
        // DATA and NUMORDEM are filled in only when the test has not set them, so a test can link
        // the payment to an order by passing its own NUMORDEM.
        if (!more.contains(QStringLiteral("DATA")))
            more.insert(QStringLiteral("DATA"), kEmissao);
        if (!more.contains(QStringLiteral("NUMORDEM")))
            more.insert(QStringLiteral("NUMORDEM"), QStringLiteral("S/N"));
        return db.insert(QStringLiteral("PAGAMENTOS"), key(more));
    }
    bool addProgramme(const QDate& data, const QString& numOrdem, const QVariant& valor, const QVariant& pagto = {})
    {
        QVariantMap row = key({{"DATA", data}, {"NUMORDEM", numOrdem}, {"VALOR", valor}});
        // An unpaid row leaves PAGTO out of the insert altogether. The test is on isValid(), so
        // leave the argument out for an open payment: a QVariant holding a null QDate still counts
        // as valid and would be inserted.
        if (pagto.isValid())
            row.insert(QStringLiteral("PAGTO"), pagto);
        return db.insert(QStringLiteral("PROGRAMAPAG"), row);
    }
    bool addTax(const QString& nota, int seq, const QString& tributo, double percentual, double base)
    {
        return db.insert(QStringLiteral("TRIBCONTRATO"),
                         key({{"NOTAFISCAL", nota}, {"SEQ", seq}, {"TRIBUTO", tributo}, {"PERCENTUAL", percentual},
                              {"BASECALCULO", base}}));
    }
    // Without dtpaga the fine is open, and without valor it has no amount. Both columns are then
    // left out of the insert.
    bool addFine(const QDate& data, const QVariant& valor, const QVariant& dtpaga = {})
    {
        QVariantMap row = key({{"DATA", data}});
        if (valor.isValid())
            row.insert(QStringLiteral("VALOR"), valor);
        if (dtpaga.isValid())
            row.insert(QStringLiteral("DTPAGA"), dtpaga);
        return db.insert(QStringLiteral("MULTAS"), row);
    }
    // Looks the row up by date and order only, not by contract, which is enough while the
    // programmed payments of a fixture belong to one contract.
    QVariant programmePagto(const QDate& data = kPrograma, const QString& numOrdem = QStringLiteral("OF-1"))
    {
        return db.scalar(QStringLiteral("SELECT PAGTO FROM PROGRAMAPAG WHERE DATA = ? AND NUMORDEM = ?"), {data, numOrdem});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name, which then runs once per row and reads its
// values with QFETCH.
class PaymentRulesTest : public QObject {
    Q_OBJECT

private slots:
    // ---- defaults --------------------------------------------------------------------------------

    void newPaymentsAndEnteredInvoicesGetTheDefaults()
    {
        Fixture f;
        // This payment has its own SEQ, MODOUE, PRAZO and DATA but no DATAENTREGA, so the second
        // half of the test can tell kept values from filled ones.
        QVERIFY(f.addPayment(QStringLiteral("NF-1"), 3, {{"MODOUE", "E"}, {"PRAZO", kPrazo}}));
        TableDataset p(QStringLiteral("PAGAMENTOS"), {"ANO", "CONTRATO", "ENTIDADE", "NOTAFISCAL", "SEQ", "DATA"});
        p.setConnectionName(f.conn.connectionName());
        QVERIFY(p.open());
        // A fixed day is handed to the rules, so the expected dates do not depend on the clock.
        const QDate today(2024, 6, 1);

        QVERIFY(p.append());
        setNewPaymentDefaults(p, contract(), today);
        QCOMPARE(p.asString("NOTAFISCAL"), QStringLiteral("-"));
        QCOMPARE(p.asInteger("SEQ"), 0);
        QCOMPARE(p.asString("NUMORDEM"), QStringLiteral("S/N"));
        QCOMPARE(p.asString("MODOUE"), QStringLiteral("U"));
        for (const char* d : {"DATA", "DATAENTREGA", "PRAZO"})
            QCOMPARE(p.asDate(QLatin1String(d)), today);
        QCOMPARE(p.asString("CONTRATO"), kContrato);
        // Posting shows that the defaults alone make a row the table accepts. It also ends the
        // append before the cursor moves to the stored payment.
        QVERIFY(p.post());

        // Entering the invoice of a stored payment fills only what is empty.
        QVERIFY(p.locate("NOTAFISCAL", QStringLiteral("NF-1")));
        QVERIFY(p.edit());
        fillEmptyDefaults(p, contract(), today);
        QCOMPARE(p.asString("NOTAFISCAL"), QStringLiteral("NF-1"));
        QCOMPARE(p.asInteger("SEQ"), 3);
        QCOMPARE(p.asString("MODOUE"), QStringLiteral("E"));
        QCOMPARE(p.asDate("PRAZO"), kPrazo);
        QCOMPARE(p.asDate("DATA"), kEmissao);
        // The stored payment had no delivery date, so this is the one date that becomes today;
        // PRAZO and DATA above keep theirs.
        QCOMPARE(p.asDate("DATAENTREGA"), today);
        QCOMPARE(p.asString("NUMORDEM"), QStringLiteral("S/N"));
    }

    // ---- the programmed payment ------------------------------------------------------------------

    void programmedValueIsTakenOnlyByAnEmptyOrZeroValue_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("takes");
        QTest::newRow("empty") << QVariant() << true;
        QTest::newRow("zero") << QVariant::fromValue(Money()) << true;
        QTest::newRow("zero text") << QVariant(QStringLiteral("0.00")) << true;
        // The smallest amount above zero already counts as entered and must not be overwritten.
        QTest::newRow("one cent") << QVariant::fromValue(Money::fromCents(1)) << false;
        QTest::newRow("amount") << QVariant(250.0) << false;
    }
    void programmedValueIsTakenOnlyByAnEmptyOrZeroValue()
    {
        QFETCH(QVariant, valor);
        QFETCH(bool, takes);
        QCOMPARE(takesProgrammedValue(valor), takes);
    }

    void theLinkNeedsTheDateAndTheOrder()
    {
        Fixture f;
        QVERIFY(f.addProgramme(kPrograma, QStringLiteral("OF-1"), 750));
        // The date and the order number are both part of the link, together with the contract's
        // key. The calls below change one side at a time and must each find nothing.
        const auto linked = findProgrammed(f.conn, contract(), kPrograma, QStringLiteral("OF-1"));
        QVERIFY(linked);
        QCOMPARE(linked->valor.value_or(Money()), Money::fromInt(750));
        QVERIFY(!findProgrammed(f.conn, contract(), QDate(), QStringLiteral("S/N")));
        QVERIFY(!findProgrammed(f.conn, contract(), kPrograma, QStringLiteral("OF-2")));
        // Same date and order under another contract: a match here would let one contract read the
        // programmed value of another.
        PaymentKey other = contract();
        other.contrato = QStringLiteral("CT-10");
        QVERIFY(!findProgrammed(f.conn, other, kPrograma, QStringLiteral("OF-1")));
    }

    // ---- PAGTO carried to the programmed payment --------------------------------------------------

    void leavingTheDateAndClearingItCarryPagto()
    {
        Fixture f;
        QVERIFY(f.addProgramme(kPrograma, QStringLiteral("OF-1"), 750));
        const QDate paid(2024, 5, 2);
        QVERIFY(setProgrammePagto(f.conn, contract(), kPrograma, QStringLiteral("OF-1"), paid).ok);
        QCOMPARE(f.programmePagto().toDate(), paid);
        // A null date is the way to clear PAGTO. The column has to end up NULL, so that the
        // programmed payment counts as open again.
        QVERIFY(setProgrammePagto(f.conn, contract(), kPrograma, QStringLiteral("OF-1"), QDate()).ok);
        QVERIFY(f.programmePagto().isNull());
        // Without a programmed date there is nothing to carry.
        QVERIFY(setProgrammePagto(f.conn, contract(), QDate(), QStringLiteral("S/N"), paid).ok);
    }

    void closingLetsTheLastLinkedPaymentDecide_data()
    {
        QTest::addColumn<QVariant>("firstPagto");
        QTest::addColumn<QVariant>("secondPagto");
        QTest::newRow("first paid, second open") << QVariant(QDate(2024, 5, 2)) << QVariant();
        QTest::newRow("first open, second paid") << QVariant() << QVariant(QDate(2024, 5, 9));
    }
    void closingLetsTheLastLinkedPaymentDecide()
    {
        QFETCH(QVariant, firstPagto);
        QFETCH(QVariant, secondPagto);
        Fixture f;
        // Starts with an old PAGTO that neither data row expects. If the rule did nothing,
        // 2020-01-01 would remain and both rows would fail.
        QVERIFY(f.addProgramme(kPrograma, QStringLiteral("OF-1"), 750, QDate(2020, 1, 1)));
        // Same order number on another date. It starts without PAGTO and must still have none at
        // the end, which shows that the order number alone does not link.
        QVERIFY(f.addProgramme(QDate(2024, 8, 1), QStringLiteral("OF-1"), 10));
        // The earlier row in NOTAFISCAL, SEQ, DATA order is stored last, so table order would not do.
        QVariantMap second{{"DATAPROGRAMA", kPrograma}, {"NUMORDEM", "OF-1"}};
        if (secondPagto.isValid())
            second.insert(QStringLiteral("PAGTO"), secondPagto);
        // In key order NF-1 comes before NF-2, so NF-2 decides. With NF-1 paid on 2024-05-02 and
        // NF-2 open, the programmed payment ends up open; with NF-1 open and NF-2 paid on
        // 2024-05-09, it gets 2024-05-09.
        QVERIFY(f.addPayment(QStringLiteral("NF-2"), 0, second));
        QVariantMap first{{"DATAPROGRAMA", kPrograma}, {"NUMORDEM", "OF-1"}};
        if (firstPagto.isValid())
            first.insert(QStringLiteral("PAGTO"), firstPagto);
        QVERIFY(f.addPayment(QStringLiteral("NF-1"), 0, first));
        // Last in key order and paid later than the others, but with no programmed date. Were it
        // taken into account, 2024-09-09 would show up as PAGTO.
        QVERIFY(f.addPayment(QStringLiteral("NF-3"), 0, {{"PAGTO", QDate(2024, 9, 9)}}));

        const KeyChangeResult r = AtualizaProgramacao(f.conn, contract());
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(f.programmePagto().toDate(), secondPagto.toDate());
        // Two invalid dates compare equal above, so this line is what proves that an open payment
        // leaves a real NULL behind.
        QCOMPARE(f.programmePagto().isNull(), secondPagto.isNull());
        // A programmed payment no payment links to is left alone.
        QVERIFY(f.programmePagto(QDate(2024, 8, 1)).isNull());
    }

    // ---- taxes -----------------------------------------------------------------------------------

    void taxesAreSummedPerInvoiceAndSequence()
    {
        Fixture f;
        QVERIFY(f.addTax("NF-1", 0, "ISS", 5, 1000));
        QVERIFY(f.addTax("NF-1", 0, "IRRF", 1.5, 999.90));
        QVERIFY(f.addTax("NF-1", 1, "ISS", 5, 400));
        QVERIFY(f.addTax("NF-2", 0, "ISS", 5, 80));
        // Raw amounts count ten-thousandths, so 64.9985 is 649985 and the sum is not rounded to
        // cents. The fallback of -1 keeps a sum that could not be read apart from a sum of zero.
        QCOMPARE(SomaTributos(f.conn, payment("NF-1", 0)).value_or(Money::fromInt(-1)), Money::fromRaw(649985));   // 50 + 14.9985
        QCOMPARE(SomaTributos(f.conn, payment("NF-1", 1)).value_or(Money::fromInt(-1)), Money::fromInt(20));
        // An invoice without taxes gives a sum of zero, not an empty result.
        QCOMPARE(SomaTributos(f.conn, payment("NF-9", 0)).value_or(Money::fromInt(-1)), Money());
    }

    // ---- fines -----------------------------------------------------------------------------------

    void finesRefusals_data()
    {
        QTest::addColumn<QDate>("prazo");
        QTest::addColumn<QDate>("pagto");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no due date") << QDate() << QDate()
                                     << "Você precisa informar a data de vencimento do pagamento\n"
                                        "para poder atribuir multa a esta nota.";
        QTest::newRow("paid") << kPrazo << QDate(2024, 5, 1)
                              << "Esta nota já está com o status de paga, portanto,\nnão é possível atribuir multas.";
        // An empty text means that fines may be assigned. QString compares null and empty as
        // equal, so either form passes.
        QTest::newRow("open") << kPrazo << QDate() << QString();
    }
    void finesRefusals()
    {
        QFETCH(QDate, prazo);
        QFETCH(QDate, pagto);
        QFETCH(QString, refusal);
        QCOMPARE(finesRefusal(prazo, pagto), refusal);
    }

    void openFinesGoToThePayment_data()
    {
        QTest::addColumn<QVariant>("carried");   // MULTAS before
        QTest::addColumn<bool>("openFine");
        QTest::addColumn<double>("multas");      // after
        QTest::newRow("open and paid fines") << QVariant() << true << 100.0;
        // The open fine is added to what the payment already carries: 30 + 100 = 130. The paid
        // fine of 40 stays out of the sum in all rows.
        QTest::newRow("open fine added to carried") << QVariant(30.0) << true << 130.0;
        QTest::newRow("none open, none carried") << QVariant() << false << 0.0;
        QTest::newRow("none open, fines carried") << QVariant(30.0) << false << 30.0;
    }
    void openFinesGoToThePayment()
    {
        QFETCH(QVariant, carried);
        QFETCH(bool, openFine);
        QFETCH(double, multas);
        Fixture f;
        QVariantMap row{{"PRAZO", kPrazo}};
        // Leaving MULTAS out, rather than storing 0, covers a payment that has never carried a
        // fine; the transfer still has to report and store 0.
        if (carried.isValid())
            row.insert(QStringLiteral("MULTAS"), carried);
        QVERIFY(f.addPayment("NF-1", 0, row));
        QVERIFY(f.addFine(QDate(2024, 1, 5), 40, QDate(2024, 2, 1)));   // paid
        QVERIFY(f.addFine(QDate(2024, 1, 6), QVariant()));                // without value
        if (openFine)
            QVERIFY(f.addFine(QDate(2024, 1, 7), 100));

        const FinesTransfer t = transferFines(f.conn, payment("NF-1"), kPrazo);
        QVERIFY2(t.result.ok, qPrintable(t.result.message));
        // The fine without a value has no DTPAGA either, yet it does not count as open. Otherwise
        // anyOpen would be true in the rows where openFine is false.
        QCOMPARE(t.anyOpen, openFine);
        QCOMPARE(t.multas, *Money::fromDouble(multas));
        QCOMPARE(f.db.scalar("SELECT MULTAS FROM PAGAMENTOS").toDouble(), multas);
        QCOMPARE(f.db.scalar("SELECT DTPAGA FROM MULTAS WHERE DATA = ?", {QDate(2024, 1, 5)}).toDate(), QDate(2024, 2, 1));
        QVERIFY(f.db.scalar("SELECT DTPAGA FROM MULTAS WHERE DATA = ?", {QDate(2024, 1, 6)}).isNull());
        // A transferred fine is marked as paid on the due date passed in, here 2024-04-30, not on
        // the day of the transfer.
        if (openFine)
            QCOMPARE(f.db.scalar("SELECT DTPAGA FROM MULTAS WHERE DATA = ?", {QDate(2024, 1, 7)}).toDate(), kPrazo);

        // A second press finds nothing open and loses nothing.
        const FinesTransfer again = transferFines(f.conn, payment("NF-1"), kPrazo);
        QVERIFY(again.result.ok);
        // The first call closed the fine, so it is not added twice: 130 must stay 130 and not
        // become 230. The amount carried must not be reset to 0 either.
        QCOMPARE(f.db.scalar("SELECT MULTAS FROM PAGAMENTOS").toDouble(), multas);
    }

    void aFailedTransferChangesNothing()
    {
        Fixture f;
        QVERIFY(f.addPayment("NF-1", 0, {{"PRAZO", kPrazo}}));
        // The fine of 100 breaks the limit of 50 that the constraint below sets, while the
        // payment's present NULL passes it. The failure therefore comes only when the transfer
        // writes the sum.
        QVERIFY(f.addFine(QDate(2024, 1, 7), 100));
        // The payment refuses the fines: the fines must stay open.
        QVERIFY(f.db.exec("ALTER TABLE PAGAMENTOS ADD CONSTRAINT CK_TEST_MULTAS CHECK (MULTAS IS NULL OR MULTAS < 50)"));
        const FinesTransfer t = transferFines(f.conn, payment("NF-1"), kPrazo);
        QVERIFY(!t.result.ok);
        QVERIFY(!t.result.message.isEmpty());
        // The fine and the payment change together or not at all. A fine closed here would be
        // lost, because no payment carries it.
        QVERIFY(f.db.scalar("SELECT DTPAGA FROM MULTAS").isNull());
        QVERIFY(f.db.scalar("SELECT MULTAS FROM PAGAMENTOS").isNull());
        // A payment that was never stored gets nothing either.
        const FinesTransfer unsaved = transferFines(f.conn, payment("NF-9"), kPrazo);
        // An update that finds no payment row is not an SQL error, so the rule has to notice it
        // and report failure by itself.
        QVERIFY(!unsaved.result.ok);
        QVERIFY(f.db.scalar("SELECT DTPAGA FROM MULTAS").isNull());
    }

    // Fines are carried exactly whatever their size; a sum beyond the amounts held, or beyond what
    // the database adds up, is refused in the window's words and nothing changes.
    void finesCarriedExactlyOrRefused_data()
    {
        QTest::addColumn<QString>("carried");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("multas");   // after; empty: refused
        const QString large = QStringLiteral("900000000000000.00");
        // Near 123456789012345 neighbouring doubles lie 1/64 apart, which is wider than a cent.
        // The sum ending in .68 comes out right only if no step goes through a double, and so the
        // amounts are texts here.
        QTest::newRow("seventeen digits") << "0.01" << QStringList{QStringLiteral("123456789012345.67")}
                                          << "123456789012345.68";
        // 922337203685477.00 + 0.58 ends at the last whole cent that fits in 2^63 ten-thousandths,
        // 922337203685477.5807. One cent more would not fit.
        QTest::newRow("the largest amount") << "0.58" << QStringList{QStringLiteral("922337203685477.00")}
                                            << "922337203685477.58";
        // The open fines alone make 1000000000000000.00, which is already more than the largest
        // amount, before the carried one is added.
        QTest::newRow("beyond the amounts held") << large << QStringList{QStringLiteral("100000000000000.00"), large}
                                                 << "";
        // 110 fines of 900000000000000.00 make 99000000000000000.00, or 9.9e18 cents, which is
        // more than 2^63 (about 9.22e18). The failure then arises while summing, not when the
        // total is converted, and must give the same message.
        QTest::newRow("beyond what the database adds up") << "1.00" << QStringList(110, large) << "";
    }
    void finesCarriedExactlyOrRefused()
    {
        QFETCH(QString, carried);
        QFETCH(QStringList, open);
        QFETCH(QString, multas);
        Fixture f;
        QVERIFY(f.addPayment("NF-1", 0, {{"PRAZO", kPrazo}}));
        // The amount is bound as text and cast by the database, so the test's own setup does not
        // round it. multasText reads it back the same way, which is why the expected texts need
        // their two decimals.
        QVERIFY(f.db.exec("UPDATE PAGAMENTOS SET MULTAS = CAST(? AS VARCHAR(40))", {carried}));
        // Consecutive days give the fines different dates; 110 of them run from 2024-01-01 to
        // 2024-04-19.
        for (int i = 0; i < open.size(); ++i)
            QVERIFY(f.db.exec("INSERT INTO MULTAS (ANO, CONTRATO, ENTIDADE, DATA, VALOR) VALUES (?, ?, ?, ?, CAST(? AS VARCHAR(40)))",
                              {kAno, kContrato, kEntidade, QDate(2024, 1, 1).addDays(i), open[i]}));
        const auto multasText = [&] { return f.db.scalar("SELECT CAST(MULTAS AS VARCHAR(40)) FROM PAGAMENTOS").toString(); };
        const FinesTransfer t = transferFines(f.conn, payment("NF-1"), kPrazo);
        if (multas.isEmpty()) {
            QVERIFY(!t.result.ok);
            QCOMPARE(t.result.message, tooLargeText());
            // After a refusal the carried amount is still there to the cent, and no fine has been
            // closed.
            QCOMPARE(multasText(), carried);
            QCOMPARE(f.count("SELECT COUNT(*) FROM MULTAS WHERE DTPAGA IS NOT NULL"), 0);
            return;
        }
        QVERIFY2(t.result.ok, qPrintable(t.result.message));
        QCOMPARE(multasText(), multas);
        QCOMPARE(t.multas, *Money::parse(multas));
        QCOMPARE(f.count("SELECT COUNT(*) FROM MULTAS WHERE DTPAGA IS NULL"), 0);
    }

    // ---- the lock of a paid payment ----------------------------------------------------------------

    void paidLock_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<bool>("paid");
        // Fields the user may edit until the payment is paid. The field name doubles as the name
        // of the data row, so a failure shows which field it was.
        for (const char* f : {"VALOR", "ACRESCE1V", "ACRESCE2V", "DEDUZ1V"})
            QTest::newRow(f) << QString::fromLatin1(f) << true << false;
        // These are locked even on an unpaid payment.
        for (const char* f : {"DEDUZ2V", "MULTAS", "TOTAL"})
            QTest::newRow(f) << QString::fromLatin1(f) << false << false;
        // These stay editable after payment, PAGTO among them, so the paid status can be taken
        // back.
        for (const char* f : {"OUTRADEDUCAO", "DESC_OUTRA", "PAGTO", "MEDICAO"})
            QTest::newRow(f) << QString::fromLatin1(f) << true << true;
    }
    void paidLock()
    {
        QFETCH(QString, field);
        QFETCH(bool, unpaid);
        QFETCH(bool, paid);
        QCOMPARE(amountEditable(field, false), unpaid);
        QCOMPARE(amountEditable(field, true), paid);
    }

    void paidRefusals()
    {
        QCOMPARE(paidRefusal(PaidAction::Value, true),
                 QStringLiteral("Esta nota já está com o status de paga, portanto,\nnão é possível modificar o valor."));
        QCOMPARE(paidRefusal(PaidAction::Taxes, true),
                 QStringLiteral("Esta nota já está com o status de paga, portanto,\nnão é possível editar os tributos."));
        // On an unpaid payment none of the actions is refused, and the empty text says so.
        for (PaidAction a : {PaidAction::Value, PaidAction::Taxes, PaidAction::Fines})
            QVERIFY(paidRefusal(a, false).isEmpty());
    }

    // ---- delete and key change ---------------------------------------------------------------------

    void deleteTakesTheTaxesOfItsSequenceAndClearsTheProgramme()
    {
        Fixture f;
        QVERIFY(f.addProgramme(kPrograma, "OF-1", 750, QDate(2024, 5, 2)));
        QVERIFY(f.addPayment("NF-1", 0, {{"DATAPROGRAMA", kPrograma}, {"NUMORDEM", "OF-1"}, {"PAGTO", QDate(2024, 5, 2)}}));
        // A second payment of the same invoice, told apart only by its sequence. Deleting by
        // invoice number alone would take this payment and its tax as well.
        QVERIFY(f.addPayment("NF-1", 1));
        QVERIFY(f.addTax("NF-1", 0, "ISS", 5, 1000));
        QVERIFY(f.addTax("NF-1", 1, "ISS", 5, 400));
        QVERIFY(f.db.insert("PAGEMPENHO", f.key({{"NOTAFISCAL", "NF-1"}, {"EMPENHO", "2024NE1"}, {"DATA", kEmissao}, {"VALOR", 10}})));

        const KeyChangeResult r = deletePayment(f.conn, payment("NF-1", 0), kPrograma, "OF-1");
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(f.count("SELECT COUNT(*) FROM PAGAMENTOS"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE SEQ = 0"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE SEQ = 1"), 1);
        // The charge is stored by invoice and without a sequence, and deleting one payment leaves
        // it in place.
        QCOMPARE(f.count("SELECT COUNT(*) FROM PAGEMPENHO"), 1);
        // The deleted payment had set PAGTO on 2024-05-02; without it the programmed payment is
        // open again.
        QVERIFY(f.programmePagto().isNull());
    }

    void aFailedDeleteKeepsEverything()
    {
        Fixture f;
        QVERIFY(f.addProgramme(kPrograma, "OF-1", 750, QDate(2024, 5, 2)));
        QVERIFY(f.addPayment("NF-1", 0, {{"DATAPROGRAMA", kPrograma}, {"NUMORDEM", "OF-1"}}));
        QVERIFY(f.addTax("NF-1", 0, "ISS", 5, 1000));
        QVERIFY(f.db.exec("CREATE EXCEPTION E_TEST_KEEP 'kept'"));
        // The exception has to exist before a trigger can name it. The trigger makes the delete of
        // the payment row itself fail, so taxes already removed and a PAGTO already cleared must
        // come back with the rollback.
        QVERIFY(f.db.exec("CREATE TRIGGER T_TEST_KEEP FOR PAGAMENTOS BEFORE DELETE AS BEGIN EXCEPTION E_TEST_KEEP; END"));
        QVERIFY(!deletePayment(f.conn, payment("NF-1", 0), kPrograma, "OF-1").ok);
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO"), 1);
        QCOMPARE(f.programmePagto().toDate(), QDate(2024, 5, 2));
    }

    void aNewInvoiceNumberTakesTheTaxesButNotTheCharges()
    {
        Fixture f;
        QVERIFY(f.addPayment("NF-1", 0));
        // Holds the key that the second change below tries to take.
        QVERIFY(f.addPayment("NF-7", 2));
        QVERIFY(f.addTax("NF-1", 0, "ISS", 5, 1000));
        QVERIFY(f.addTax("NF-1", 1, "ISS", 5, 400));
        QVERIFY(f.db.insert("PAGEMPENHO", f.key({{"NOTAFISCAL", "NF-1"}, {"EMPENHO", "2024NE1"}, {"DATA", kEmissao}, {"VALOR", 10}})));

        // Number and sequence change in one step, from NF-1/0 to NF-5/2, and the tax row has to
        // follow in both columns.
        KeyChangeResult r = changePaymentKey(f.conn, payment("NF-1", 0), payment("NF-5", 2));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(f.count("SELECT COUNT(*) FROM PAGAMENTOS WHERE NOTAFISCAL = 'NF-5' AND SEQ = 2"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE NOTAFISCAL = 'NF-5' AND SEQ = 2"), 1);
        // The tax of sequence 1 belongs to another payment of the old invoice and must not be
        // renumbered.
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE NOTAFISCAL = 'NF-1' AND SEQ = 1"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM PAGEMPENHO WHERE NOTAFISCAL = 'NF-1'"), 1);

        // Onto another payment's key: refused, nothing moves.
        r = changePaymentKey(f.conn, payment("NF-5", 2), payment("NF-7", 2));
        // NF-7 with sequence 2 and the same date is already stored, so the keys are equal in full.
        // The tax of NF-5 counted below shows that the refusal left the taxes where they were.
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Pagamento já cadastrado!"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE NOTAFISCAL = 'NF-5'"), 1);
    }

    // ---- same invoice, order -------------------------------------------------------------------------

    void sameInvoiceKeepsToTheUsersUnits_data()
    {
        QTest::addColumn<bool>("restrict");
        QTest::addColumn<int>("rows");
        // Without the restriction NF-1 is found three times: sequences 0 and 1 of this contract
        // and once in CT-OUT. For ana, who is listed for Obras only, the CT-OUT payment drops out
        // because its contract belongs to Saúde.
        QTest::newRow("administrator") << false << 3;
        QTest::newRow("operator") << true << 2;
    }
    void sameInvoiceKeepsToTheUsersUnits()
    {
        QFETCH(bool, restrict);
        QFETCH(int, rows);
        Fixture f;
        QVERIFY(f.db.insert("REGISTRO", f.key({{"UNIDADENEGOCIO", "Obras"}})));
        QVERIFY(f.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", "CT-OUT"}, {"ENTIDADE", kEntidade}, {"UNIDADENEGOCIO", "Saúde"}}));
        QVERIFY(f.db.insert("RESTRITO", {{"USUARIO", "ana"}, {"UNIDADENEGOCIO", "Obras"}}));
        QVERIFY(f.addPayment("NF-1", 0));
        QVERIFY(f.addPayment("NF-1", 1));
        QVERIFY(f.addPayment("NF-2", 0));
        QVERIFY(f.db.insert("PAGAMENTOS", {{"ANO", kAno}, {"CONTRATO", "CT-OUT"}, {"ENTIDADE", kEntidade},
                                           {"NOTAFISCAL", "NF-1"}, {"SEQ", 0}, {"DATA", kEmissao}, {"NUMORDEM", "S/N"}}));
        QueryDataset q;
        q.setConnectionName(f.conn.connectionName());
        QVERIFY(BuscaMesmaNota(q, "NF-1", kEntidade, restrict, "ana"));
        QCOMPARE(q.recordCount(), rows);
        // The invoice number is matched with its case. Finding nothing is still a successful call,
        // so the return value tells only whether the search ran.
        QVERIFY(BuscaMesmaNota(q, "nf-1", kEntidade, restrict, "ana"));
        QCOMPARE(q.recordCount(), 0);
    }

    void orderBoxShowsWhatIsLeftOfTheOrder()
    {
        Fixture f;
        QVERIFY(f.db.insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2024, 1, 2)}, {"VALOR", 1000}}));
        QVERIFY(f.addProgramme(kPrograma, "OF-1", 300));
        QVERIFY(f.addProgramme(QDate(2024, 5, 10), "OF-1", 150.5));
        const auto box = readOrderBox(f.conn, "OF-1");
        QVERIFY(box);
        QCOMPARE(box->data, QDate(2024, 1, 2));
        QCOMPARE(box->valor.value_or(Money()), Money::fromInt(1000));
        // What is left is the order's value less its programmed payments, on whatever date: 1000 -
        // 300 - 150.50 = 549.50.
        QCOMPARE(box->disponivel, Money::fromCents(54950));
        // No order is stored under S/N, the number given to payments without one, so there is no
        // box to show rather than one full of zeros.
        QVERIFY(!readOrderBox(f.conn, "S/N"));
    }
};

// Runs without a GUI application, as nothing here opens a window. The .moc include below is needed
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(PaymentRulesTest)
#include "tst_payment_rules.moc"
