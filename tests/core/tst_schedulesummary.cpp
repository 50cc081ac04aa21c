/*
 * Checks the sums, balances and checks behind payment and shipment scheduling against a real test
 * database. The tests write rows through m_db, call the function under test on m_conn, and compare
 * the result with figures worked out by hand. Qt Test runs init() before each test function and
 * each data row, and cleanup() after it, so no row survives from one case to the next. Expected
 * amounts are given as text and parsed to Money, which keeps binary fractions out of the
 * comparisons.
 */
#include "schedule/ScheduleSummary.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"

#include <QTest>

namespace {

// The parse result is dereferenced without a test, so the text has to be a valid amount. Use it
// for literals written in the tests.
Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// "valor" or "valor@paid" or "null"; every row of the contract 1/2026 of ACME.
using Rows = QStringList;

// These three values match the ANO, CONTRATO and ENTIDADE that the inserts below write. Changing
// one side alone makes the sums find no rows.
const ContractKey kKey = ContractKey::make(2026, QStringLiteral("1/2026"), QStringLiteral("ACME LTDA"));

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the table for the slot of the same name and is not run as a test
// itself.
class TestScheduleSummary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scheduledAndPaid_data();
    void scheduledAndPaid();
    void unreadableHalfIsLeftOut();
    void orderBalanceCountsEveryContract();
    void verifica_data();
    void verifica();
    void orderCreationQuestion();
    void orderNumberNormalised();

private:
    void addRow(const QString& table, int n, const QString& rowText, const QString& contrato = QStringLiteral("1/2026"));
    // Owns the database that m_conn is connected to, so it has to outlive that handle; cleanup()
    // releases the two in that order.
    std::unique_ptr<TestDatabase> m_db;
    QSqlDatabase m_conn;
};

void TestScheduleSummary::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QString error;
    m_conn = m_db->connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
}

void TestScheduleSummary::cleanup()
{
    // Assigning an empty handle gives up this reference to the connection before the object that
    // created it is destroyed.
    m_conn = QSqlDatabase();
    m_db.reset();
}

// Splits the row text at "@": "100.10@" stores VALOR 100.10 with a payment date, "200.20" stores
// it without one, and "null" stores SQL null. The number n also serves as a day of January and of
// March, so it must lie between 1 and 31 and differ between rows of one test. A failed insert
// marks the test as failed but returns only from this helper.
void TestScheduleSummary::addRow(const QString& table, int n, const QString& rowText, const QString& contrato)
{
    const QString value = rowText.section(QLatin1Char('@'), 0, 0);
    const bool paid = rowText.contains(QLatin1Char('@'));
    QVariantMap row{{"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", "ACME LTDA"},
                    {"VALOR", value == QLatin1String("null") ? QVariant() : QVariant(value)}};
    // A row counts as paid by having a PAGTO date; unpaid rows leave the column out.
    if (paid)
        row.insert("PAGTO", QDate(2026, 3, n));
    // Shipments are told apart by number, scheduled payments by date and order, so the same n
    // fills different columns.
    if (table == QLatin1String("EMBARQUE")) {
        row.insert("NUMERO", n);
    } else {
        row.insert("DATA", QDate(2026, 1, n));
        row.insert("NUMORDEM", "S/N");
    }
    QVERIFY(m_db->insert(table, row));
}

void TestScheduleSummary::scheduledAndPaid_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("totalCt");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<QString>("scheduled");
    QTest::addColumn<QString>("toSchedule");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("toPay");

    // Both tables must follow the same arithmetic, so each case is added twice, with the table
    // name in its tag to keep the tags distinct.
    for (const char* table : {"EMBARQUE", "PROGRAMAPAG"}) {
        const QString t = QString::fromLatin1(table);
        // Streams the table name as the first column, which is why the rows below start with the
        // second one.
        auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", table, name) << t; };
        row("none: the whole value is available") << Rows{} << "1000.00" << qint64(0) << "0" << "1000" << "0" << "1000";
        // Of the six rows only 200.50 counts, giving quantity 1 and 1000 - 200.50 = 799.50 left.
        // The two paid rows hold 0 and -10, so the paid total stays 0.
        row("empty, zero and negative values do not count")
            << Rows{"null", "0", "-50.00", "0@", "-10@", "200.50"} << "1000.00" << qint64(1) << "200.50" << "799.50"
            << "0" << "1000";
        // All three rows are scheduled: 100.10 + 200.20 + 300.30 = 600.60. The two marked rows are
        // paid: 100.10 + 300.30 = 400.40. Each sum is taken from 1000 separately.
        row("paid subset") << Rows{"100.10@", "200.20", "300.30@"} << "1000.00" << qint64(3) << "600.60" << "399.40"
                           << "400.40" << "599.60";
        // Scheduling beyond the contract value is reported and not clamped: 1000 - 1200 = -200.
        row("over the value goes below zero") << Rows{"700@", "500"} << "1000" << qint64(2) << "1200" << "-200"
                                              << "700" << "300";
        // 0.10 + 0.20 + 0.01 is 0.31, one cent over 0.30. Sums in binary floating point could miss
        // such an exact comparison.
        row("cents stay exact") << Rows{"0.10", "0.20@", "0.01@"} << "0.30" << qint64(3) << "0.31" << "-0.01" << "0.21"
                                << "0.09";
    }
}

void TestScheduleSummary::scheduledAndPaid()
{
    QFETCH(QString, table);
    QFETCH(Rows, rows);
    QFETCH(QString, totalCt);
    QFETCH(qint64, quantity);
    QFETCH(QString, scheduled);
    QFETCH(QString, toSchedule);
    QFETCH(QString, paid);
    QFETCH(QString, toPay);

    int n = 1;
    for (const QString& rowText : rows)
        addRow(table, n++, rowText);
    // Rows of another contract of the same entity never count.
    addRow(table, 27, QStringLiteral("999@"), QStringLiteral("2/2026"));

    const Money total = *Money::parse(totalCt);
    const ScheduledPaid s = table == QLatin1String("EMBARQUE") ? SomaEmbarque(m_conn, kKey, total)
                                                                : SomaPrograma(m_conn, kKey, total);
    // QVERIFY leaves the function on failure, so the halves are not dereferenced below when one is
    // empty.
    QVERIFY(s.scheduled);
    QVERIFY(s.paid);
    QCOMPARE(s.scheduled->quantity, quantity);
    QCOMPARE(s.scheduled->total, *Money::parse(scheduled));
    QCOMPARE(s.scheduled->available, *Money::parse(toSchedule));
    QCOMPARE(s.paid->total, *Money::parse(paid));
    QCOMPARE(s.paid->available, *Money::parse(toPay));
}

void TestScheduleSummary::unreadableHalfIsLeftOut()
{
    // A closed connection reads nothing: both halves are left out, so the window keeps its figures.
    QSqlDatabase closed = QSqlDatabase::cloneDatabase(m_conn, QStringLiteral("closed-copy"));
    // cloneDatabase copies the connection settings without opening the connection, which is what
    // makes the read fail here.
    const ScheduledPaid s = SomaPrograma(closed, kKey, money("10"));
    QVERIFY(!s.scheduled);
    QVERIFY(!s.paid);
    // The handle must be let go before removeDatabase, otherwise Qt warns that the connection is
    // still in use.
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("closed-copy"));
}

// An order can be shared by several contracts, so its balance is found by order number alone.
void TestScheduleSummary::orderBalanceCountsEveryContract()
{
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "1000.00"}}));
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-2"}, {"DATA", QDate(2026, 1, 6)}}));
    struct P { const char* contrato; int day; const char* order; QVariant valor; };
    // OF-1 gets 250.25 + 100.00 from two contracts plus a null that adds nothing, so 350.25 is
    // used and 649.75 of 1000 remains. The S/N row belongs to neither order.
    for (const P& p : {P{"1/2026", 1, "OF-1", "250.25"}, P{"2/2026", 2, "OF-1", "100.00"}, P{"1/2026", 3, "OF-1", QVariant()},
                       P{"1/2026", 4, "OF-2", "40.00"}, P{"1/2026", 5, "S/N", "5.00"}})
        QVERIFY(m_db->insert("PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", p.contrato}, {"ENTIDADE", "ACME LTDA"},
                                             {"DATA", QDate(2026, 2, p.day)}, {"NUMORDEM", p.order}, {"VALOR", p.valor}}));

    const OrderBalance one = orderBalance(m_conn, QStringLiteral("OF-1"));
    QCOMPARE(one.total, money("1000"));
    QCOMPARE(one.used, money("350.25"));
    QCOMPARE(one.available, money("649.75"));
    // An order without a value has used more than it holds.
    const OrderBalance two = orderBalance(m_conn, QStringLiteral("OF-2"));
    QCOMPARE(two.total, Money());
    QCOMPARE(two.available, -money("40"));
    // An unknown order gives zero figures, not an error.
    const OrderBalance none = orderBalance(m_conn, QStringLiteral("OF-9"));
    QCOMPARE(none.total, Money());
    QCOMPARE(none.used, Money());

    // The map must agree with the single-order figures, and an order without scheduled payments
    // has no entry in it.
    const auto all = programmedByOrder(m_conn);
    QVERIFY(all);
    QCOMPARE(all->value(QStringLiteral("OF-1")), one.used);
    QCOMPARE(all->value(QStringLiteral("OF-2")), two.used);
    QVERIFY(!all->contains(QStringLiteral("OF-9")));
}

// The columns data and order are what the user enters; storedDate and storedOrder are what the row
// held before the edit, with a null date for a new row.
void TestScheduleSummary::verifica_data()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QDate>("storedDate");
    QTest::addColumn<QString>("storedOrder");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("duplicate");

    // verifica() stores this contract's rows on d1 with OF-1 and on d2 with S/N. The date d9 is
    // free for this contract but taken with OF-1 by contract 2/2026.
    const QDate d1(2026, 2, 1), d2(2026, 2, 2), d9(2026, 2, 9);
    QTest::newRow("no date: nothing") << QDate() << "OF-X" << QDate() << "" << false << false << false;
    QTest::newRow("without order: never asked") << d9 << "S/N" << QDate() << "" << true << false << false;
    QTest::newRow("unknown order is offered") << d9 << "OF-X" << QDate() << "" << true << true << false;
    QTest::newRow("known order") << d9 << "OF-1" << QDate() << "" << true << false << false;
    QTest::newRow("new row like a stored one") << d1 << "OF-1" << QDate() << "" << true << false << true;
    // Matches the stored row itself, so it must not be reported as its own duplicate.
    QTest::newRow("stored row left as it was keeps its edits") << d1 << "OF-1" << d1 << "OF-1" << true << false << false;
    QTest::newRow("stored row moved onto another") << d2 << "S/N" << d1 << "OF-1" << true << false << true;
    QTest::newRow("stored row moved to a free date") << d9 << "OF-1" << d1 << "OF-1" << true << false << false;
    // A duplicate needs both date and order to match; d1 is taken by OF-1, not by S/N.
    QTest::newRow("same date, other order") << d1 << "S/N" << QDate() << "" << true << false << false;
}

void TestScheduleSummary::verifica()
{
    QFETCH(QDate, data);
    QFETCH(QString, order);
    QFETCH(QDate, storedDate);
    QFETCH(QString, storedOrder);
    QFETCH(bool, checked);
    QFETCH(bool, missing);
    QFETCH(bool, duplicate);

    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "10"}}));
    QVERIFY(m_db->insert("PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", "1/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DATA", QDate(2026, 2, 1)}, {"NUMORDEM", "OF-1"}, {"VALOR", "5"}}));
    QVERIFY(m_db->insert("PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", "1/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DATA", QDate(2026, 2, 2)}, {"NUMORDEM", "S/N"}, {"VALOR", "5"}}));
    // The same date and order on another contract is no clash.
    QVERIFY(m_db->insert("PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", "2/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DATA", QDate(2026, 2, 9)}, {"NUMORDEM", "OF-1"}, {"VALOR", "5"}}));

    const ProgrammingCheck c = Verifica(m_conn, kKey, data, order, storedDate, storedOrder);
    QCOMPARE(c.checked, checked);
    QCOMPARE(c.orderMissing, missing);
    QCOMPARE(c.duplicate, duplicate);
    // When no date was given the check did not run, so its order is not compared.
    if (checked)
        QCOMPARE(c.order, order);
}

void TestScheduleSummary::orderCreationQuestion()
{
    TableDataset orders(QStringLiteral("ORDEMFORNECE"), {QStringLiteral("NUMORDEM")});
    // The dataset finds its connection by name, so it works on the same database as the inserts.
    orders.setConnectionName(m_conn.connectionName());
    orders.setOrderBy(QStringLiteral("NUMORDEM"));
    QVERIFY(orders.open());

    ScriptedPrompter prompter;
    // The reply is scripted before the call that asks the question.
    prompter.answer(false);
    QVERIFY(!offerOrderCreation(prompter, orders, QStringLiteral("OF-7"), QDate(2026, 4, 1)));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Ordem de fornecimento/serviço não existe. Deseja criar ?")});
    // Refusing must leave no trace: no open edit and no row.
    QVERIFY(!orders.isEditing());
    QCOMPARE(m_db->scalar("select count(*) from ORDEMFORNECE").toInt(), 0);

    prompter.answer(true);
    QVERIFY(offerOrderCreation(prompter, orders, QStringLiteral("OF-7"), QDate(2026, 4, 1)));
    // Accepting only begins the insert. The row reaches the table at post().
    QCOMPARE(orders.state(), Dataset::State::Insert);
    // The user types the value in the order panel; the post stores it with the payment's date.
    QVERIFY(orders.setValue(QStringLiteral("VALOR"), QStringLiteral("123.45")));
    QVERIFY(orders.post());
    QCOMPARE(m_db->scalar("select DATA from ORDEMFORNECE where NUMORDEM = 'OF-7'").toDate(), QDate(2026, 4, 1));
    QCOMPARE(m_db->scalar("select VALOR from ORDEMFORNECE where NUMORDEM = 'OF-7'").toString(), QStringLiteral("123.45"));
    QCOMPARE(prompter.shown().last().caption, QStringLiteral("Confirmação"));
}

// Null and blank numbers become S/N, and letters are raised to capitals.
void TestScheduleSummary::orderNumberNormalised()
{
    QCOMPARE(normalisedOrderNumber(QString()), QStringLiteral("S/N"));
    QCOMPARE(normalisedOrderNumber(QStringLiteral("  ")), QStringLiteral("S/N"));
    QCOMPARE(normalisedOrderNumber(QStringLiteral("of-12")), QStringLiteral("OF-12"));
}

// The class is declared in a .cpp, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestScheduleSummary)
#include "tst_schedulesummary.moc"
