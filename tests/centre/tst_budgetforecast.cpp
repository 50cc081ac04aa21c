/*
 * Checks a forecast that spreads the balance of each contract over twelve periods, from its parts
 * up to a run over a database. A start date is cut into periods, a balance is divided by the days
 * of the contract's term and shared out by the days falling in each period, and the balance itself
 * comes from the contract figures under options of their own. The database tests then run
 * GeraPrevisao over a small set of contracts and compare rows, period totals and the number of
 * contracts counted. Results are turned into short texts, so that one comparison covers order and
 * amounts together.
 */
#include "TestDatabase.h"
#include "calc/BalanceRules.h"
#include "forecast/BudgetForecast.h"

#include <QTest>

namespace {

// Both dates are fixed, so the results do not depend on the clock. kFrom lies in mid-month, which
// makes the first period a partial one of 17 days.
const QDate kToday(2024, 3, 10);
const QDate kFrom(2024, 3, 15);

// Text in another format gives an invalid date, not an error.
QDate d(const char* text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd/MM/yyyy"));
}

// Empty text gives a default Money. Other text must parse, as the result is dereferenced without a
// check.
Money money(const QString& text)
{
    return text.isEmpty() ? Money() : *Money::parse(text);
}

// The non-zero shares as "period=amount" (period counted from 1).
QStringList nonZero(const ForecastAmounts& amounts)
{
    // Zero shares are skipped, so an expected list names just the periods that received something;
    // an empty list means that none did.
    QStringList out;
    for (int n = 0; n < kForecastPeriods; ++n)
        if (!amounts[n].isZero())
            out << QStringLiteral("%1=%2").arg(n + 1).arg(amounts[n].toPlainString());
    return out;
}

// One text per row, such as "B-1/2024 N2 U2 Serviço [2=600.0000] 600.0000". The lists are compared
// whole, so the order of the rows counts too. Passing all values in one arg() call keeps a "%1"
// inside a value from being replaced.
QStringList rowsOf(const BudgetForecast& f)
{
    QStringList out;
    for (const ForecastRow& r : f.rows)
        out << QStringLiteral("%1/%2 %3 %4 %5 [%6] %7").arg(r.contrato, r.ano.toString(), r.naturezaDesp, r.unidadeNegocio, r.tipo,
                                                          nonZero(r.shares.shares).join(QLatin1Char(' ')),
                                                          r.shares.total.toPlainString());
    return out;
}

} // namespace

class TestBudgetForecast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periods_data();
    void periods();
    void shares_data();
    void shares();
    void balancePolicy_data();
    void balancePolicy();
    void balanceNeedsEarlierParts();
    void forecastOverDatabase_data();
    void forecastOverDatabase();
    void secondRunIsEqual();
};

// The first period runs from the given day to the end of its month and the others are whole
// months, so the twelfth is the month eleven after the start: March 2024 leads to February 2025.
void TestBudgetForecast::periods_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("last");
    QTest::newRow("mid-month") << d("15/03/2024") << "15/03/2024 a 31/03/2024" << "01/04/2024 a 30/04/2024"
                               << "01/02/2025 a 28/02/2025";
    QTest::newRow("December") << d("10/12/2024") << "10/12/2024 a 31/12/2024" << "01/01/2025 a 31/01/2025"
                              << "01/11/2025 a 30/11/2025";
    // Starting on the last day of a month gives a first period of one day, and the next must still
    // begin on the 1st.
    QTest::newRow("leap February, last day") << d("29/02/2024") << "29/02/2024 a 29/02/2024"
                                             << "01/03/2024 a 31/03/2024" << "01/01/2025 a 31/01/2025";
    // There is no 31 February, so the second period must not be found by keeping the day of the
    // month; February has to appear, with its 28 days.
    QTest::newRow("February of a common year") << d("31/01/2025") << "31/01/2025 a 31/01/2025"
                                               << "01/02/2025 a 28/02/2025" << "01/12/2025 a 31/12/2025";
}

void TestBudgetForecast::periods()
{
    QFETCH(QDate, from);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, last);
    const ForecastPeriods p = forecastPeriods(from);
    QCOMPARE(p[0].text(), first);
    QCOMPARE(p[1].text(), second);
    QCOMPARE(p[11].text(), last);
    // No day falls between two periods or in two of them.
    for (int n = 1; n < kForecastPeriods; ++n)
        QCOMPARE(p[n].start, p[n - 1].end.addDays(1));
}

// The balance is divided by the days of the term, both ends included, and rounded to four
// decimals; each period then gets that daily value times the days it has in common with the term.
void TestBudgetForecast::shares_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QStringList>("shares");
    QTest::addColumn<QString>("total");
    // Periods from 15/03/2024: 1 is 15/03 to 31/03/2024, 2 April 2024, ..., 12 February 2025.
    QTest::newRow("one-day term") << d("20/03/2024") << d("20/03/2024") << "1234.5678" << true
                                  << QStringList{"1=1234.5678"} << "1234.5678";
    // 3100 over 31 days is 100 a day, and 15 to 31 March are 17 days: 1700. The 1400 for the days
    // before the first period is dropped, not moved into it.
    QTest::newRow("term begun before the first period") << d("01/03/2024") << d("31/03/2024") << "3100" << true
                                                        << QStringList{"1=1700.0000"} << "1700.0000";
    // Eleven days at 100: seven in March and four in April.
    QTest::newRow("across two periods") << d("25/03/2024") << d("04/04/2024") << "1100" << true
                                        << QStringList{"1=700.0000", "2=400.0000"} << "1100.0000";
    // 2024 has 366 days and 2025 has 365, so 731 is 1 a day and each share equals the days of its
    // period. The total covers the twelve periods, 351, and not the whole balance.
    QTest::newRow("beyond the twelfth period") << d("01/01/2024") << d("31/12/2025") << "731" << true
                                               << QStringList{"1=17.0000", "2=30.0000", "3=31.0000", "4=30.0000",
                                                              "5=31.0000", "6=31.0000", "7=30.0000", "8=31.0000",
                                                              "9=30.0000", "10=31.0000", "11=31.0000", "12=28.0000"}
                                               << "351.0000";
    // This term ends the day before the first period and the next one begins the day after the
    // twelfth. Both are counted, with nothing to share, unlike a term that starts after it ends,
    // which gives no result at all.
    QTest::newRow("wholly before") << d("01/01/2024") << d("14/03/2024") << "500" << true << QStringList{} << "0.0000";
    QTest::newRow("wholly after") << d("01/03/2025") << d("31/03/2025") << "500" << true << QStringList{} << "0.0000";
    QTest::newRow("start after end") << d("02/04/2024") << d("01/04/2024") << "500" << false << QStringList{} << "";
    // A negative balance is spread like any other: -600 over 30 days is -20 a day.
    QTest::newRow("negative balance") << d("01/04/2024") << d("30/04/2024") << "-600" << true
                                      << QStringList{"2=-600.0000"} << "-600.0000";
    // 100 / 3 is rounded to 33.3333, and three days give 99.9999. The missing 0.0001 is not put
    // back on any day.
    QTest::newRow("per-day value rounded to four decimals") << d("01/04/2024") << d("03/04/2024") << "100" << true
                                                            << QStringList{"2=99.9999"} << "99.9999";
    // 0.0005 / 2 is 0.00025, a tie that goes to the even 0.0002, and twice that is 0.0004.
    // Rounding ties up would give 0.0006.
    QTest::newRow("a tie rounds to even, down") << d("01/04/2024") << d("02/04/2024") << "0.0005" << true
                                                << QStringList{"2=0.0004"} << "0.0004";
    // 0.0015 / 2 is 0.00075, which goes to the even 0.0008, and twice that is 0.0016. Rounding
    // ties down would give 0.0014.
    QTest::newRow("a tie rounds to even, up") << d("01/04/2024") << d("02/04/2024") << "0.0015" << true
                                              << QStringList{"2=0.0016"} << "0.0016";
    // An empty date is the zero date: the term then ends before any period.
    QTest::newRow("empty end date") << d("01/04/2024") << QDate() << "500" << false << QStringList{} << "";
}

void TestBudgetForecast::shares()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, balance);
    QFETCH(bool, counted);
    QFETCH(QStringList, shares);
    QFETCH(QString, total);
    const std::optional<ForecastShares> s = forecastShares(start, end, money(balance), forecastPeriods(kFrom));
    QCOMPARE(s.has_value(), counted);
    // Here the term was expected to be left out, as the line above has checked, and there are no
    // shares or total to read.
    if (!s)
        return;
    QCOMPARE(nonZero(s->shares), shares);
    QCOMPARE(s->total.toPlainString(), total);
}

// The two policies differ in what they do with a value that is neither "N" nor "S". The main
// figures take the net amount just for "N"; the forecast takes the gross amount just for "S", and
// for scheduled payments takes the net in every case. With "" and paid payments, the main figures
// use 600 and the forecast 570. The lower-case "n" is there because the comparison is
// case-sensitive: it counts as neither.
void TestBudgetForecast::balancePolicy_data()
{
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<int>("agpg");
    QTest::addColumn<QString>("mainUsed");
    QTest::addColumn<QString>("forecastUsed");
    // Scheduled 100 with a fine of 10, paid 600 less 30, registered 700 less 40.
    for (const char* bruto : {"N", "S", "", "n"}) {
        const bool n = QLatin1String(bruto) == QLatin1String("N");
        const bool s = QLatin1String(bruto) == QLatin1String("S");
        // Net means less the fine here, 100 - 10, and less the deduction in the two rows below:
        // 600 - 30 and 700 - 40.
        QTest::addRow("\"%s\" scheduled", bruto) << bruto << 0 << (n ? "90" : "100") << "90";
        QTest::addRow("\"%s\" paid", bruto) << bruto << 1 << (n ? "570" : "600") << (s ? "600" : "570");
        QTest::addRow("\"%s\" registered", bruto) << bruto << 4 << (n ? "660" : "700") << (s ? "700" : "660");
    }
}

void TestBudgetForecast::balancePolicy()
{
    QFETCH(QString, bruto);
    QFETCH(int, agpg);
    QFETCH(QString, mainUsed);
    QFETCH(QString, forecastUsed);
    ContractTerms t;
    t.totalCt = Money::fromInt(1000);
    t.consideraAgpg = agpg;
    t.consideraBruto = bruto;
    // All three states are filled with different amounts, so a figure taken from the wrong one
    // shows up as a wrong number.
    PaymentStateSums p;
    p.scheduled.valor = Money::fromInt(100);
    p.scheduled.multas = Money::fromInt(10);
    p.paid.valor = Money::fromInt(600);
    p.paid.deduz1 = Money::fromInt(30);
    p.registered.valor = Money::fromInt(700);
    p.registered.deduz1 = Money::fromInt(40);
    ContractSums s;
    s.payments = p;
    // Notes and programmed payments are given as present but zero. Left unset, they could leave
    // the used amount without a value, as balanceNeedsEarlierParts shows for the notes.
    s.notes = NoteTotals{};
    s.programmed = PaidTotals{};
    // Both calls get the same terms, sums, day and detail, so the options alone account for a
    // difference between the results.
    const ContractFigures main = computeContractFigures(t, s, kToday, BalanceDetail::TotalsOnly);
    const ContractFigures forecast = computeContractFigures(t, s, kToday, BalanceDetail::TotalsOnly, BalanceOptions::forecast());
    // The figures are optional; comparing with a filled optional makes a missing value fail as
    // well as a wrong one.
    QCOMPARE(main.totUtilizado, std::optional<Money>(money(mainUsed)));
    QCOMPARE(forecast.totUtilizado, std::optional<Money>(money(forecastUsed)));
    // The forecast balance is the contract total less what the forecast itself counts as used:
    // 1000 - 570 = 430 for paid payments with "".
    QCOMPARE(forecast.valor, std::optional<Money>(Money::fromInt(1000) - money(forecastUsed)));
}

void TestBudgetForecast::balanceNeedsEarlierParts()
{
    // Programmed payments are worked out after the commitment notes: without the notes the
    // forecast has no used value for a contract counting programmed payments, the contract row does.
    ContractTerms t;
    t.totalCt = Money::fromInt(1000);
    t.consideraAgpg = 2;
    ContractSums s;
    // s.notes stays unset on purpose: it is the missing earlier part.
    s.payments = PaymentStateSums{};
    s.programmed = PaidTotals{Money::fromInt(250), Money()};
    // 1000 less the programmed 250. The same sums under the forecast options must give no value,
    // rather than 750 or the full 1000.
    QCOMPARE(computeContractFigures(t, s, kToday).valor, std::optional<Money>(Money::fromInt(750)));
    QCOMPARE(computeContractFigures(t, s, kToday, BalanceDetail::TotalsOnly, BalanceOptions::forecast()).valor, std::nullopt);
}

namespace {

// Contracts around the periods from 15/03/2024 (registered payments count as used):
// A-1 N1/U1 3,100 over March 2024 (100 a day): 1,700 in period 1;
// B-1 N2/U2 1,000 less a registered 400 (gross, less 100 of deductions) over April: 600 in period 2;
// C-1 N1/U2 90 less 400 over May: -310 in period 3, counted but not listed;
// D-1 N1/U1 over 2023: counted, nothing; E-1 starts after it ends: left out;
// F-1 closed, H-1 without phase: left out; G-1 N2/U1 suspended, 300 over June: period 4.
bool fill(TestDatabase& db)
{
    struct Contract {
        const char* contrato;
        // A QVariant, so that H-1 can store a null. In these rows 0 is an open contract, 1 a
        // closed one and 999 a suspended one.
        QVariant ativo;
        const char* natureza;
        const char* unidade;
        int totalCt;
        const char* inicio;
        const char* fim;
    };
    const QList<Contract> contracts{{"A-1", 0, "N1", "U1", 3100, "01/03/2024", "31/03/2024"},
                                    {"B-1", 0, "N2", "U2", 1000, "01/04/2024", "30/04/2024"},
                                    {"C-1", 0, "N1", "U2", 90, "01/05/2024", "31/05/2024"},
                                    {"D-1", 0, "N1", "U1", 900, "01/01/2023", "31/12/2023"},
                                    {"E-1", 0, "N1", "U1", 900, "02/04/2024", "01/04/2024"},
                                    {"F-1", 1, "N1", "U1", 900, "01/04/2024", "30/04/2024"},
                                    {"G-1", 999, "N2", "U1", 300, "01/06/2024", "30/06/2024"},
                                    {"H-1", QVariant(), "N1", "U1", 900, "01/04/2024", "30/04/2024"}};
    // Every contract gets CONSIDERAAGPG 4 and CONSIDERABRUTO "S", so registered payments count at
    // their gross value: B-1 keeps 1000 - 400 = 600, where the net value would leave 700. The
    // first insert that fails ends the filling with false, which stops the calling test.
    for (const Contract& c : contracts)
        if (!db.insert(QStringLiteral("REGISTRO"),
                       {{QStringLiteral("ANO"), 2024}, {QStringLiteral("CONTRATO"), QLatin1String(c.contrato)},
                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("TIPO"), QStringLiteral("Serviço")},
                        {QStringLiteral("ATIVO"), c.ativo}, {QStringLiteral("NATUREZADESP"), QLatin1String(c.natureza)},
                        {QStringLiteral("UNIDADENEGOCIO"), QLatin1String(c.unidade)}, {QStringLiteral("TOTALCT"), c.totalCt},
                        {QStringLiteral("CONSIDERAAGPG"), 4}, {QStringLiteral("CONSIDERABRUTO"), QStringLiteral("S")},
                        {QStringLiteral("DTINICIO"), d(c.inicio)}, {QStringLiteral("DTFINAL"), d(c.fim)}}))
            return false;
    int seq = 0;
    // seq goes up in NOTAFISCAL and is read again in SEQ. Braced lists are evaluated from left to
    // right, so both columns get the same number; swapping the two entries would break that.
    for (const auto& [contrato, valor, deduz] : {std::tuple{"B-1", 400, 100}, std::tuple{"C-1", 400, 0}})
        if (!db.insert(QStringLiteral("PAGAMENTOS"),
                       {{QStringLiteral("ANO"), 2024}, {QStringLiteral("CONTRATO"), QLatin1String(contrato)},
                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("NOTAFISCAL"), QString::number(++seq)},
                        {QStringLiteral("DATA"), d("01/02/2024")}, {QStringLiteral("SEQ"), seq}, {QStringLiteral("VALOR"), valor},
                        {QStringLiteral("DEDUZ1V"), deduz}}))
            return false;
    // "operador" is tied to unit U1 alone. No row is written for "ninguem", the user without units
    // in the tests.
    return db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('operador', 'U1')"));
}

} // namespace

void TestBudgetForecast::forecastOverDatabase_data()
{
    QTest::addColumn<QString>("natureza");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<int>("contracts");
    // Rows, totals and count do not cover the same contracts. With no filter five are counted,
    // A-1, B-1, C-1, D-1 and G-1, but three are listed: C-1 shows up just as -310 in the total of
    // period 3, and D-1 just in the count.
    const QString a = QStringLiteral("A-1/2024 N1 U1 Serviço [1=1700.0000] 1700.0000");
    const QString b = QStringLiteral("B-1/2024 N2 U2 Serviço [2=600.0000] 600.0000");
    const QString g = QStringLiteral("G-1/2024 N2 U1 Serviço [4=300.0000] 300.0000");
    QTest::newRow("every nature") << "Todas as naturezas de despesa" << true << "" << QStringList{a, b, g}
                                  << QStringList{"1=1700.0000", "2=600.0000", "3=-310.0000", "4=300.0000"} << 5;
    // The shorter text must switch off the filter by nature too, and not be searched for as a
    // nature called "Todas".
    QTest::newRow("typed \"Todas\" text") << "Todas" << true << "" << QStringList{a, b, g}
                                          << QStringList{"1=1700.0000", "2=600.0000", "3=-310.0000", "4=300.0000"} << 5;
    QTest::newRow("without suspended") << "Todas as naturezas de despesa" << false << "" << QStringList{a, b}
                                       << QStringList{"1=1700.0000", "2=600.0000", "3=-310.0000"} << 4;
    QTest::newRow("one nature") << "N2" << true << "" << QStringList{b, g} << QStringList{"2=600.0000", "4=300.0000"} << 2;
    // U1 leaves A-1, D-1 and G-1: three counted, two listed. C-1 belongs to U2, so its -310 leaves
    // the totals as well.
    QTest::newRow("restricted to the user's units") << "Todas as naturezas de despesa" << true << "operador"
                                                    << QStringList{a, g} << QStringList{"1=1700.0000", "4=300.0000"} << 3;
    // A user without units gets an empty forecast, which is still a result and not a failure.
    QTest::newRow("user without units") << "Todas as naturezas de despesa" << true << "ninguem" << QStringList{}
                                        << QStringList{} << 0;
}

void TestBudgetForecast::forecastOverDatabase()
{
    QFETCH(QString, natureza);
    QFETCH(bool, suspended);
    QFETCH(QString, usuario);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, totals);
    QFETCH(int, contracts);
    TestDatabase db;
    QVERIFY(fill(db));
    const QSqlDatabase conn = db.connect();
    ForecastFilter filter;
    filter.natureza = natureza;
    filter.includeSuspended = suspended;
    // An empty user name in the data row means no restriction by unit.
    filter.restricted = !usuario.isEmpty();
    filter.usuario = usuario;
    int told = 0;
    // The callback gets the running totals once for each contract counted, listed or not, so the
    // count it sees goes 1, 2, 3 and on. A QCOMPARE that fails inside the lambda returns from the
    // lambda alone; the failure is recorded and the forecast carries on.
    const std::optional<BudgetForecast> f = GeraPrevisao(conn, kFrom, filter, kToday, [&](const ForecastTotals& t) {
        ++told;
        QCOMPARE(t.contracts, told);
    });
    QVERIFY(f);
    QCOMPARE(rowsOf(*f), rows);
    QCOMPARE(nonZero(f->totals.periods), totals);
    // The grand total must equal the sum of the periods, including amounts without a row: 1700 +
    // 600 - 310 + 300 = 2290 when nothing is filtered out.
    Money grand;
    for (const Money& m : f->totals.periods)
        grand += m;
    QCOMPARE(f->totals.grand, grand);
    QCOMPARE(f->totals.contracts, contracts);
    QCOMPARE(told, contracts);
    QCOMPARE(f->periods[0].text(), QStringLiteral("15/03/2024 a 31/03/2024"));
}

void TestBudgetForecast::secondRunIsEqual()
{
    TestDatabase db;
    QVERIFY(fill(db));
    const QSqlDatabase conn = db.connect();
    const ForecastFilter filter{QStringLiteral("Todas as naturezas de despesa"), true, false, {}};
    // Both runs use the same connection with no write in between, so a difference would mean that
    // the first run left something behind.
    const std::optional<BudgetForecast> first = GeraPrevisao(conn, kFrom, filter, kToday);
    const std::optional<BudgetForecast> second = GeraPrevisao(conn, kFrom, filter, kToday);
    QVERIFY(first && second);
    QCOMPARE(rowsOf(*second), rowsOf(*first));
    QCOMPARE(nonZero(second->totals.periods), nonZero(first->totals.periods));
    QCOMPARE(second->totals.contracts, first->totals.contracts);

    // A database whose contracts cannot be read is told, not forecast as empty.
    QString error;
    // This connection is added but never opened, so reading the contracts fails. The result must
    // then be empty, unlike the valid forecast with no rows that a user without units gets.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("never-opened"));
    QVERIFY(!GeraPrevisao(closed, kFrom, filter, kToday, {}, &error));
    // The local copy is let go first, because Qt warns that a connection is still in use if it is
    // removed while a QSqlDatabase refers to it.
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("never-opened"));
}

// No widgets are used here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestBudgetForecast)
#include "tst_budgetforecast.moc"
