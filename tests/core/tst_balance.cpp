// Contract balance, payment totals, payment row fields and the availability index, computed on
// fixture databases the way the contract module's datasets compute them.
#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "db/Dataset.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>

namespace {

// Passed to the calculations as "today", so the day counts do not depend on when the test runs.
// The day figures in termFigures_data are worked out from this date and change with it.
const QDate kToday(2026, 5, 20);

// One payment of the fixture contract.
struct Pay {
    // The amounts are texts, and an empty one is stored as NULL. The cases fill the fields by
    // position, so a new field belongs at the end or the existing rows shift.
    QString valor;
    char state = 'R';  // R: neither scheduled nor paid, S: scheduled, P: paid, B: scheduled and later paid
    QString modoue;    // empty: NULL
    QString multas = {}, acresce1 = {}, acresce2 = {}, deduz1 = {}, deduz2 = {};
    // Kept as a number where the other amounts are text, and bound as a double. An invalid value
    // is stored as NULL.
    QVariant outra = {};
};

struct Note {
    // An invalid value and an empty text are both used by the cases; either stands for a note
    // without a movement.
    QVariant evento;  // invalid: NULL
    QVariant valor;
};

struct Dated {  // a programmed payment or a shipment
    QVariant valor;
    bool paid = false;
};

struct BalanceCase {
    // The defaults describe a contract of 10000.00 that counts paid payments (1) at their gross
    // value ("S"). A case sets only what differs, so changing a default changes the expected
    // figures of many rows.
    QVariant totalct = QStringLiteral("10000.00");
    QVariant agpg = 1;
    QVariant embarq;
    QVariant bruto = QStringLiteral("S");
    // The value also picks the contract's type in store: a valid one files the contract under the
    // type that is registered there, an invalid one under a type with no row in TIPO.
    QVariant shipmentType;  // the type's UTILIZAEMBARQUE; invalid: the type is not registered
    QVector<Pay> payments;
    QVector<Note> notes;
    QVector<Dated> programmed, shipments;
    // field -> expected: "" empty, otherwise an amount (IRF: a number)
    QList<QPair<QString, QString>> expected;
};

// Gives a null that still has the text type, so the bound parameter keeps its type when there is
// no value.
QVariant nullIfEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The typed null for the other columns. The cases mark a missing value with an invalid QVariant,
// and store swaps it for one of these before binding.
QVariant null(QMetaType::Type t)
{
    return QVariant(QMetaType(t));
}

// Year, contract and entity in key order. The child rows are stored under the same three values,
// which is what ties them to the contract; tests also use single elements of it by position.
const QVariantList kKey{2026, QStringLiteral("12/2026"), QStringLiteral("Construções Álvares Ltda")};

// Stores the case's contract and child rows, the amounts as exact text (a bound amount would go
// through the driver's binary float).
bool store(TestDatabase& db, const BalanceCase& c)
{
    // The type row is stored in each case, even when the contract will not use it. With an invalid
    // shipmentType its UTILIZAEMBARQUE is NULL and the contract is filed under Serviços, which
    // stays unregistered.
    bool ok = db.exec(QStringLiteral("INSERT INTO TIPO (TIPO, UTILIZAEMBARQUE) VALUES ('Importação', ?)"),
                      {c.shipmentType.isValid() ? c.shipmentType : null(QMetaType::QString)});
    // From here on a failed insert turns ok to false and the && skips the remaining statements, so
    // the caller needs to check one result only.
    ok = ok && db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, TOTALCT, CONSIDERAAGPG, "
                                      "CONSIDERAEMBARQ, CONSIDERABRUTO, DTINICIO, DTFINAL, ATIVO) "
                                      "VALUES (?, ?, ?, ?, CAST(? AS VARCHAR(40)), ?, ?, ?, ?, ?, 0)"),
                       kKey + QVariantList{c.shipmentType.isValid() ? QStringLiteral("Importação") : QStringLiteral("Serviços"),
                                           c.totalct.isValid() ? c.totalct : null(QMetaType::QString),
                                           c.agpg.isValid() ? c.agpg : null(QMetaType::Int),
                                           c.embarq.isValid() ? c.embarq : null(QMetaType::Int),
                                           c.bruto.isValid() ? c.bruto : null(QMetaType::QString), QDate(2026, 1, 1),
                                           QDate(2026, 12, 31)});
    int n = 0;
    for (const Pay& p : c.payments) {
        ++n;
        // The number and the issue date both move with n: the first payment is of 1 February, the
        // second of 2 February. Many payments of one contract therefore never collide, even the
        // 110 of the largest case.
        const QDate issued = QDate(2026, 2, 1).addDays(n - 1);
        // State B sets both dates, five days after issue for the schedule and ten for the payment.
        // It stands for a payment that was scheduled first, which the sums must count as paid and
        // no longer as scheduled.
        const bool paid = p.state == 'P' || p.state == 'B';
        const bool scheduled = p.state == 'S' || p.state == 'B';
        ok = ok && db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, VALOR, PAGTO, "
                                          "AGENDADO, MODOUE, MULTAS, ACRESCE1V, ACRESCE2V, DEDUZ1V, DEDUZ2V, OUTRADEDUCAO, NUMORDEM) "
                                          "VALUES (?, ?, ?, ?, 1, ?, CAST(? AS VARCHAR(40)), ?, ?, ?, CAST(? AS VARCHAR(40)), "
                                          "CAST(? AS VARCHAR(40)), CAST(? AS VARCHAR(40)), CAST(? AS VARCHAR(40)), "
                                          "CAST(? AS VARCHAR(40)), ?, 'OF1')"),
                           kKey + QVariantList{QString::number(n), issued, nullIfEmpty(p.valor),
                                               paid ? QVariant(issued.addDays(10)) : null(QMetaType::QDate),
                                               scheduled ? QVariant(issued.addDays(5)) : null(QMetaType::QDate),
                                               nullIfEmpty(p.modoue), nullIfEmpty(p.multas), nullIfEmpty(p.acresce1),
                                               nullIfEmpty(p.acresce2), nullIfEmpty(p.deduz1), nullIfEmpty(p.deduz2),
                                               p.outra.isValid() ? p.outra : null(QMetaType::Double)});
    }
    n = 0;
    for (const Note& note : c.notes)
        ok = ok && db.exec(QStringLiteral("INSERT INTO NOTAEMPENHO (ANO, CONTRATO, ENTIDADE, NUMERO, EVENTO, VALOR) "
                                          "VALUES (?, ?, ?, ?, ?, CAST(? AS VARCHAR(40)))"),
                           kKey + QVariantList{QStringLiteral("NE%1").arg(++n),
                                               note.evento.isValid() ? note.evento : null(QMetaType::QString),
                                               note.valor.isValid() ? note.valor : null(QMetaType::QString)});
    n = 0;
    // The running number becomes the day of the month in March and, when paid, in April, so a case
    // can hold at most 30 paid ones before the date turns invalid.
    for (const Dated& p : c.programmed) {
        ++n;
        ok = ok && db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR, PAGTO) "
                                          "VALUES (?, ?, ?, ?, 'OF1', CAST(? AS VARCHAR(40)), ?)"),
                           kKey + QVariantList{QDate(2026, 3, n), p.valor.isValid() ? p.valor : null(QMetaType::QString),
                                               p.paid ? QVariant(QDate(2026, 4, n)) : null(QMetaType::QDate)});
    }
    n = 0;
    // Shipments are told apart by their number alone; the paid flag becomes a date in April, and
    // without it PAGTO stays NULL.
    for (const Dated& s : c.shipments) {
        ++n;
        ok = ok && db.exec(QStringLiteral("INSERT INTO EMBARQUE (ANO, CONTRATO, ENTIDADE, NUMERO, VALOR, PAGTO) "
                                          "VALUES (?, ?, ?, ?, CAST(? AS VARCHAR(40)), ?)"),
                           kKey + QVariantList{n, s.valor.isValid() ? s.valor : null(QMetaType::QString),
                                               s.paid ? QVariant(QDate(2026, 4, n)) : null(QMetaType::QDate)});
    }
    return ok;
}

// The contract dataset as the contract module holds it: one REGISTRO row with the balance fields.
std::unique_ptr<TableDataset> contractRow(const QSqlDatabase& conn, const QDate& today = kToday)
{
    auto t = std::make_unique<TableDataset>(QStringLiteral("REGISTRO"),
                                            QStringList{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")});
    // The dataset is named, bound to its connection and given its balance fields while still
    // closed. It is returned closed as well; the caller opens it, and the calculation callback
    // then fills the fields.
    t->setObjectName(QStringLiteral("tblRegistros"));
    t->setConnectionName(conn.connectionName());
    declareContractBalanceFields(*t);
    const QString name = conn.connectionName();
    // The callback keeps the connection's name and looks it up at each calculation instead of
    // holding a handle. The false keeps the look-up from opening a connection that is closed.
    t->onCalcFields = [name, today](Dataset& d) { CalculaSaldoContrato(d, QSqlDatabase::database(name, false), today); };
    return t;
}

// "" when the field is empty; amounts with four decimals; IRF as a number.
QString shown(const Dataset& d, const QString& field)
{
    const QVariant v = d.value(field);
    if (!v.isValid() || v.isNull())
        return {};
    // The type of the value decides the text: Money prints itself exactly, a double gets four
    // fixed decimals, and the rest, such as day counts and texts, prints as it is.
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}

// Puts an expected amount through Money, so "7000" and "7000.00" both match what shown returns.
// The empty text and the overflow text pass unchanged because neither is an amount; other texts
// must be readable by Money::parse.
QString amount(const QString& expected)
{
    if (expected.isEmpty() || expected == Money::overflowText())
        return expected;
    return Money::parse(expected)->toPlainString();
}

} // namespace

// Lets a whole case travel through a QVariant as one test column. It has to stand outside the
// unnamed namespace and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(BalanceCase)

class TestBalance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentTotal_data();
    void paymentTotal();
    void netPaymentTotalOfReports_data();
    void netPaymentTotalOfReports();
    void unreadPartsLeaveTheirFiguresEmpty_data();
    void unreadPartsLeaveTheirFiguresEmpty();
    void listOptions_data();
    void listOptions();
    void diasEntre_data();
    void diasEntre();
    void balanceCases_data();
    void balanceCases();
    void termFigures_data();
    void termFigures();
    void lookups_data();
    void lookups();
    void editedRowIsRecalculatedAndStoredValorStaysEmpty();
    void consideraBrutoAtualFollowsTheRow();
    void storedValorOfAnOlderProgramIsWrittenBackUnchanged();
    void paymentRowFields_data();
    void paymentRowFields();
    void accountAddedAfterReadingIsFound();
    void paymentSumQueries_data();
    void paymentSumQueries();
    void availabilityIndex_data();
    void availabilityIndex();
};

// ---- pure rules ----------------------------------------------------------------------------------

void TestBalance::paymentTotal_data()
{
    // The amounts are the same in each row and only the flag and the other deduction vary. Net
    // that gives 1000 + 10 + 5 - 20 - 30 - 40 = 925.00, less 12.34 = 912.66.
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<double>("outra");
    QTest::addColumn<QString>("expected");  // "" empty
    // VALOR 1000.00, additions 10.00 and 5.00, fines 20.00, deductions 30.00 and 40.00.
    QTest::newRow("N nets everything") << "N" << 12.34 << "912.66";
    QTest::newRow("N without other deduction") << "N" << 0.0 << "925.00";
    QTest::newRow("S is gross") << "S" << 12.34 << "1000.00";
    QTest::newRow("empty is gross") << "" << 12.34 << "1000.00";
    // The flag is compared exactly: neither case nor blanks are forgiven, so only a plain "N"
    // nets.
    QTest::newRow("lower-case n is gross") << "n" << 12.34 << "1000.00";
    QTest::newRow("N with blanks is gross") << " N" << 12.34 << "1000.00";
    // 0.00005 lies half way between 0.0000 and 0.0001. Half even picks 0.0000, so the total stays
    // at 925.00 rather than 924.9999.
    QTest::newRow("other deduction past four decimals rounds half even") << "N" << 0.00005 << "925.00";
    // A value that is not a number gives no total at all, while one that is merely too large, two
    // rows below, gives the overflow text. The two outcomes must stay distinct.
    QTest::newRow("other deduction that is no amount leaves it empty") << "N" << std::nan("") << "";
    // The gross total is VALOR alone, so a broken deduction does not spoil it.
    QTest::newRow("gross ignores a broken other deduction") << "S" << std::nan("") << "1000.00";
    QTest::newRow("other deduction beyond the amounts is too large") << "N" << 1e300 << Money::overflowText();
    QTest::newRow("gross ignores an other deduction too large") << "S" << 1e300 << "1000.00";
}

void TestBalance::paymentTotal()
{
    QFETCH(QString, bruto);
    QFETCH(double, outra);
    QFETCH(QString, expected);
    PaymentSums s;
    s.valor = *Money::parse(u"1000.00");
    s.acresce1 = *Money::parse(u"10.00");
    s.acresce2 = *Money::parse(u"5.00");
    s.multas = *Money::parse(u"20.00");
    s.deduz1 = *Money::parse(u"30.00");
    s.deduz2 = *Money::parse(u"40.00");
    s.outraDeducao = outra;
    const std::optional<Money> total = CalculaTotalPagamento(s, bruto);
    // A missing total becomes the empty text, which is how the data rows write it; the other
    // totals are compared in the form Money prints.
    QCOMPARE(total ? total->toPlainString() : QString(), amount(expected));
}

void TestBalance::netPaymentTotalOfReports_data()
{
    // The order of this list is not the order of the struct's fields. The test function picks the
    // elements by index, so both places have to change together.
    QTest::addColumn<QStringList>("amounts");  // VALOR, ACRESCE1V, ACRESCE2V, DEDUZ1V, MULTAS, DEDUZ2V ("" empty)
    QTest::addColumn<double>("outra");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("netContract");    // CalculaTotalPagamento for "N"
    // The second addition never counts; the contract's flag is not asked.
    QTest::newRow("every amount") << QStringList{"100.00", "10.00", "5.00", "3.00", "2.00", "4.00"} << 1.0 << "100.00" << "105.00";
    // The row above shows where the two totals part: with the second addition 100 + 10 + 5 - 3 - 2
    // - 4 - 1 = 105, without it 100. With nothing filled in both are a real 0, not an empty
    // result.
    QTest::newRow("every amount empty") << QStringList{"", "", "", "", "", ""} << 0.0 << "0.00" << "0.00";
    QTest::newRow("only VALOR") << QStringList{"70.00", "", "", "", "", ""} << 0.0 << "70.00" << "70.00";
    // 10 - 8 - 5 = -3: a net total may go below zero and is not held at 0.
    QTest::newRow("deductions above the value") << QStringList{"10.00", "", "", "8.00", "5.00", ""} << 0.0 << "-3.00" << "-3.00";
    QTest::newRow("other deduction in thousandths") << QStringList{"100.00", "", "", "", "", ""} << 0.125 << "99.875"
                                                        << "99.875";
    // Here the two rules differ again: the report total falls back to 0, where the contract's
    // total is left empty.
    QTest::newRow("other deduction that is no amount: 0") << QStringList{"100.00", "10.00", "", "", "", ""} << std::nan("") << "0"
                                                          << "";
    // Sums past the amounts held are told, never wrapped round to a number of the other sign.
    const QString tooLarge = Money::overflowText();
    // The first amount can still be held, but one cent more cannot, so a single addition is enough
    // to pass the limit.
    QTest::newRow("additions beyond the amounts") << QStringList{"922337203685477.58", "0.01", "", "", "", ""} << 0.0
                                                  << tooLarge << tooLarge;
    // The same limit from below: a large negative value less an equally large deduction.
    QTest::newRow("deductions beyond the amounts") << QStringList{"-922337203685477.58", "", "", "922337203685477.58", "", ""}
                                                   << 0.0 << tooLarge << tooLarge;
    // A negative deduction adds to the total, so this one passes the upper limit.
    QTest::newRow("other deduction beyond the amounts") << QStringList{"100.00", "", "", "", "", ""} << -1e30 << tooLarge
                                                        << tooLarge;
}

void TestBalance::netPaymentTotalOfReports()
{
    QFETCH(QStringList, amounts);
    QFETCH(double, outra);
    QFETCH(QString, net);
    QFETCH(QString, netContract);
    // An empty text gives a default Money, which counts as 0 in the sums.
    auto m = [&](int i) { return amounts[i].isEmpty() ? Money() : *Money::parse(amounts[i]); };
    PaymentSums s;
    s.valor = m(0);
    s.acresce1 = m(1);
    s.acresce2 = m(2);
    s.deduz1 = m(3);
    s.multas = m(4);
    s.deduz2 = m(5);
    s.outraDeducao = outra;
    QCOMPARE(CalculaTotalPagamentoLiquido(s).toPlainString(), amount(net));
    const std::optional<Money> contractNet = CalculaTotalPagamento(s, QStringLiteral("N"));
    QCOMPARE(contractNet ? contractNet->toPlainString() : QString(), amount(netContract));
    // The gross total must equal VALOR in each data row, even in those where the net total is too
    // large or has no value.
    QCOMPARE(CalculaTotalPagamento(s, QStringLiteral("S"))->toPlainString(), s.valor.toPlainString());
}

void TestBalance::unreadPartsLeaveTheirFiguresEmpty_data()
{
    QTest::addColumn<int>("agpg");
    QTest::addColumn<int>("embarq");
    QTest::addColumn<QString>("unread");  // which part of the sums could not be read
    QTest::addColumn<QString>("valor");   // "" empty
    // The totals come from the test function: 600 paid, 300 in notes, 1000 programmed and 200
    // shipped, out of a contract of 10000. Paid payments therefore leave 9400, programmed ones
    // 9000 and shipments 9800.
    QTest::newRow("payments unread, paid used") << 1 << 0 << "payments" << "";
    // An unread part matters only when the chosen option uses it. Here the payments are missing,
    // yet the programmed sum still gives 10000 - 1000 = 9000.
    QTest::newRow("payments unread, programmed used") << 2 << 0 << "payments" << "9000";
    QTest::newRow("notes unread, committed used") << 5 << 0 << "notes" << "";
    QTest::newRow("notes unread, paid used") << 1 << 0 << "notes" << "9400";
    QTest::newRow("programmed unread, programmed used") << 2 << 0 << "programmed" << "";
    QTest::newRow("shipments unread, shipments used") << 1 << 1 << "shipments" << "";
    QTest::newRow("shipments unread, payments used") << 1 << 0 << "shipments" << "9400";
    // Shipments are chosen with 1 in the second column and win over the paid payments: 10000 - 200
    // = 9800.
    QTest::newRow("everything read") << 1 << 1 << "" << "9800";
}

void TestBalance::unreadPartsLeaveTheirFiguresEmpty()
{
    QFETCH(int, agpg);
    QFETCH(int, embarq);
    QFETCH(QString, unread);
    QFETCH(QString, valor);
    ContractTerms t;
    t.totalCt = Money::fromInt(10000);
    t.consideraAgpg = agpg;
    t.consideraEmbarq = embarq;
    // Set for all rows, so that the embarq column alone decides whether shipments are used.
    t.typeUsesShipments = true;
    ContractSums s;
    PaymentStateSums p;
    p.paid.valor = Money::fromInt(600);
    p.registered.valor = Money::fromInt(600);
    s.payments = p;
    s.notes = NoteTotals{Money::fromInt(300), Money::fromInt(300)};
    s.programmed = PaidTotals{Money::fromInt(1000), Money::fromInt(100)};
    s.shipments = PaidTotals{Money::fromInt(200), Money::fromInt(0)};
    // Resetting an optional stands for a sum that could not be read, which is different from a sum
    // of 0. The last data row matches none of the names and keeps all four parts.
    if (unread == QLatin1String("payments"))
        s.payments.reset();
    else if (unread == QLatin1String("notes"))
        s.notes.reset();
    else if (unread == QLatin1String("programmed"))
        s.programmed.reset();
    else if (unread == QLatin1String("shipments"))
        s.shipments.reset();
    const ContractFigures f = computeContractFigures(t, s, kToday);
    QCOMPARE(f.valor ? f.valor->toPlainString() : QString(), amount(valor));
    // The used value and the available value come and go together: one cannot be known without the
    // other.
    QCOMPARE(f.totUtilizado.has_value(), !valor.isEmpty());
    // These checks follow what was unread and not which option was chosen, so a part that was read
    // still shows its own totals when the balance itself is empty.
    QCOMPARE(f.totPago.has_value(), unread != QLatin1String("payments"));
    QCOMPARE(f.totPagE.has_value(), unread != QLatin1String("payments"));
    QCOMPARE(f.totalEmpenhado.has_value(), unread != QLatin1String("notes"));
    QCOMPARE(f.totalParaEmpenhar.has_value(), unread != QLatin1String("notes"));
    QCOMPARE(f.totProg.has_value(), unread != QLatin1String("programmed"));
    QCOMPARE(f.totEmbarque.has_value(), unread != QLatin1String("shipments"));
    // The index is the used share in percent. For 9400 left it is (10000 - 9400) / 100 = 6, the
    // divisor being 10000 / 100; with no used value it is 0 and not empty.
    QCOMPARE(f.irf, valor.isEmpty() ? 0.0 : (10000 - Money::parse(valor)->toDouble()) / 100);
}

// The contract list reports count the scheduled payments gross whatever the contract's choice,
// and the report of expired contracts counts only the programmed payments not yet paid.
void TestBalance::listOptions_data()
{
    // The amounts are fixed in the test function: 100 scheduled with a fine of 10, 600 paid and
    // 700 registered with deductions of 30 and 40, 300 in notes, 1000 programmed of which 100
    // paid, and 200 shipped.
    QTest::addColumn<int>("agpg");
    QTest::addColumn<int>("embarq");
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<bool>("gross");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<QString>("agendados");
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("utilizado");   // "" empty

    QTest::newRow("0 net, contract row") << 0 << 0 << "N" << false << false << "90.00" << "1000.00" << "90.00";
    // The option lifts the scheduled total from 100 - 10 = 90 to 100 although the contract asks
    // for net.
    QTest::newRow("0 net, gross option") << 0 << 0 << "N" << true << false << "100.00" << "1000.00" << "100.00";
    QTest::newRow("0 gross contract") << 0 << 0 << "S" << true << false << "100.00" << "1000.00" << "100.00";
    // The option reaches the scheduled total only: the paid one stays net at 600 - 30 = 570, while
    // the scheduled one shows 100.
    QTest::newRow("1 paid keeps net") << 1 << 0 << "N" << true << false << "100.00" << "1000.00" << "570.00";
    QTest::newRow("2 programmed") << 2 << 0 << "S" << false << false << "100.00" << "1000.00" << "1000.00";
    // Leaving out what is already paid turns 1000 into 1000 - 100 = 900, both in the programmed
    // total and in the used value.
    QTest::newRow("2 programmed unpaid") << 2 << 0 << "S" << true << true << "100.00" << "900.00" << "900.00";
    QTest::newRow("3 programmed paid") << 3 << 0 << "S" << true << true << "100.00" << "900.00" << "100.00";
    // Registered payments follow the contract's own choice as well: 700 - 40 = 660 with "N", in
    // spite of the gross option.
    QTest::newRow("4 registered") << 4 << 0 << "N" << true << true << "100.00" << "900.00" << "660.00";
    QTest::newRow("5 committed") << 5 << 0 << "S" << true << true << "100.00" << "900.00" << "300.00";
    // A choice outside 0 to 5 gives no used value, but the totals beside it are still worked out.
    QTest::newRow("outside") << 7 << 0 << "S" << true << true << "100.00" << "900.00" << "";
    // With shipments switched on the used value is their 200, whatever the payment option says.
    QTest::newRow("shipments win") << 2 << 1 << "S" << true << true << "100.00" << "900.00" << "200.00";
}

void TestBalance::listOptions()
{
    QFETCH(int, agpg);
    QFETCH(int, embarq);
    QFETCH(QString, bruto);
    QFETCH(bool, gross);
    QFETCH(bool, unpaid);
    QFETCH(QString, agendados);
    QFETCH(QString, prog);
    QFETCH(QString, utilizado);
    ContractTerms t;
    t.consideraAgpg = agpg;
    t.consideraEmbarq = embarq;
    t.consideraBruto = bruto;
    t.typeUsesShipments = true;
    PaymentStateSums p;
    p.scheduled.valor = Money::fromInt(100);
    p.scheduled.multas = Money::fromInt(10);
    p.paid.valor = Money::fromInt(600);
    p.paid.deduz1 = Money::fromInt(30);
    p.registered.valor = Money::fromInt(700);
    p.registered.deduz1 = Money::fromInt(40);
    ContractSums s;
    s.payments = p;
    s.notes = NoteTotals{Money::fromInt(300), Money::fromInt(300)};
    s.programmed = PaidTotals{Money::fromInt(1000), Money::fromInt(100)};
    s.shipments = PaidTotals{Money::fromInt(200), Money::fromInt(0)};
    // The two options are passed by position, first gross and then unpaid. They are booleans, so a
    // swap would still compile.
    const ContractFigures f = computeContractFigures(t, s, kToday, BalanceDetail::TotalsOnly, BalanceOptions{gross, unpaid});
    QCOMPARE(f.totAgendados->toPlainString(), amount(agendados));
    QCOMPARE(f.totProg->toPlainString(), amount(prog));
    // The paid part of the programmed payments is 100 in each row; the unpaid option takes it out
    // of the programmed total but does not change this figure.
    QCOMPARE(f.totProgP->toPlainString(), amount(QStringLiteral("100.00")));
    QCOMPARE(f.totUtilizado ? f.totUtilizado->toPlainString() : QString(), amount(utilizado));
    // TOTALCT empty reads as 0: the available value is minus the used one.
    QCOMPARE(f.valor ? f.valor->toPlainString() : QString(),
             utilizado.isEmpty() ? QString() : (-*Money::parse(utilizado)).toPlainString());
}

void TestBalance::diasEntre_data()
{
    QTest::addColumn<QDate>("a");
    QTest::addColumn<QDate>("b");
    QTest::addColumn<QVariant>("expected");
    // The distance has no sign: swapping the dates gives the same 5 days as in the next row.
    QTest::newRow("a after b") << QDate(2026, 3, 15) << QDate(2026, 3, 10) << QVariant(5);
    QTest::newRow("a before b") << QDate(2026, 3, 10) << QDate(2026, 3, 15) << QVariant(5);
    QTest::newRow("same day") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << QVariant(0);
    // 28 February to 1 March is 2 days in 2028 because of the 29th, and would be 1 in a common
    // year.
    QTest::newRow("across a leap day") << QDate(2028, 2, 28) << QDate(2028, 3, 1) << QVariant(2);
    // An empty date gives no result rather than 0, since 0 already means the same day.
    QTest::newRow("empty date") << QDate() << QDate(2026, 3, 1) << QVariant();
}

void TestBalance::diasEntre()
{
    QFETCH(QDate, a);
    QFETCH(QDate, b);
    QFETCH(QVariant, expected);
    const std::optional<qint64> d = DiasEntre(a, b);
    QCOMPARE(d.has_value(), expected.isValid());
    if (d)
        QCOMPARE(*d, expected.toLongLong());
}

// ---- the contract row ------------------------------------------------------------------------------

void TestBalance::balanceCases_data()
{
    QTest::addColumn<BalanceCase>("c");
    // Two payments in states chosen by the row: 2000.00 marked U with a fine of 50.00, and 1000.00
    // marked E. Gross they make 3000 and net 2950, with the fine falling on U alone.
    const auto two = [](char s1, char s2) {
        return QVector<Pay>{{QStringLiteral("2000.00"), s1, QStringLiteral("U"), QStringLiteral("50.00")},
                            {QStringLiteral("1000.00"), s2, QStringLiteral("E")}};
    };
    {
        BalanceCase c;
        c.payments = two('P', 'P');
        c.expected = {{"TOTPAGO", "3000"}, {"TOTUTILIZADO", "3000"}, {"VALOR", "7000"}, {"IRF", "30"},
                      {"TOTPAG_U", "2000"}, {"TOTPAG_E", "1000"}};
        QTest::newRow("paid, gross") << c;
        // Each newRow stores a copy of the case as it stands, and the next row goes on from the
        // same object. A row therefore inherits whatever it does not set again, including the list
        // of expected fields.
        c.bruto = QStringLiteral("N");
        c.expected = {{"TOTPAGO", "2950"}, {"TOTUTILIZADO", "2950"}, {"VALOR", "7050"}, {"IRF", "29.5"},
                      {"TOTPAG_U", "1950"}, {"TOTPAG_E", "1000"}};
        QTest::newRow("paid, net of fines") << c;
        c.bruto = QStringLiteral("n");
        c.expected = {{"TOTPAGO", "3000"}, {"VALOR", "7000"}};
        QTest::newRow("lower-case n counts gross") << c;
        // The expected list of the row above is kept on purpose: an empty flag has to give the
        // same gross figures as a lower-case one.
        c.bruto = QVariant();
        QTest::newRow("empty CONSIDERABRUTO counts gross") << c;
    }
    {
        // Every state and who paid; CONSIDERAAGPG picks which total is the used value.
        BalanceCase c;
        c.totalct = QStringLiteral("20000.00");
        // The amounts double from 100 to 3200, so a sum shows which payments went into it. 2800 is
        // 400 + 800 + 1600: paid, including the one scheduled earlier. 300 is 100 + 200: scheduled
        // and not yet paid.
        c.payments = {{QStringLiteral("100.00"), 'S', QStringLiteral("U")},  {QStringLiteral("200.00"), 'S', QStringLiteral("E")},
                      {QStringLiteral("400.00"), 'P', QStringLiteral("U")},  {QStringLiteral("800.00"), 'P', QString()},
                      {QStringLiteral("1600.00"), 'B', QStringLiteral("u")}, {QStringLiteral("3200.00"), 'R', QStringLiteral("U")}};
        // Of these five, 500 and 700 count towards the 1200 and only 500 is both paid and above
        // zero. The zero, the negative and the empty amount are left out.
        c.programmed = {{QStringLiteral("500.00"), true}, {QStringLiteral("700.00"), false}, {QStringLiteral("0"), true},
                        {QStringLiteral("-50.00"), true}, {QVariant(), false}};
        c.notes = {{QStringLiteral("Criação"), QStringLiteral("1000.00")}};
        // Only an upper-case U goes to the _U totals. The payment with an empty mark and the one
        // with "u" land in _E, so paid splits into 400 and 800 + 1600 = 2400.
        const QList<QPair<QString, QString>> totals{
            {"TOTAGENDADOS", "300"}, {"TOTAG_U", "100"}, {"TOTAG_E", "200"},
            {"TOTPAGO", "2800"}, {"TOTPAG_U", "400"}, {"TOTPAG_E", "2400"},
            {"TOTREGISTRADOS", "6300"}, {"TOTREG_U", "3700"}, {"TOTREG_E", "2600"},
            {"TOTPROG", "1200"}, {"TOTPROGP", "500"}, {"TOTALEMPENHADO", "1000"}};
        // Pairs a CONSIDERAAGPG value with the total it makes the used value. An empty choice acts
        // like 0 and takes the scheduled total, 300.
        const QVector<QPair<QVariant, QString>> choices{{0, "300"}, {1, "2800"}, {2, "1200"}, {3, "500"}, {4, "6300"},
                                                        {5, "1000"}, {QVariant(), "300"}};
        for (const auto& [agpg, used] : choices) {
            c.agpg = agpg;
            // The list is set back to the common totals on each turn, or the used value and
            // balance of earlier turns would pile up in it. The balance is 20000 less the used
            // value, for example 20000 - 6300 = 13700 for choice 4.
            c.expected = totals;
            c.expected << qMakePair(QStringLiteral("TOTUTILIZADO"), used)
                       << qMakePair(QStringLiteral("VALOR"), (*Money::parse(u"20000") - *Money::parse(used)).toPlainString());
            QTest::newRow(qPrintable(QStringLiteral("CONSIDERAAGPG %1").arg(agpg.isValid() ? agpg.toString() : QStringLiteral("empty"))))
                << c;
        }
        // An unknown choice empties the used value and the balance but gives an index of 0. The
        // totals themselves still have to be right.
        c.agpg = 7;
        c.expected = totals;
        c.expected << qMakePair(QStringLiteral("TOTUTILIZADO"), QString()) << qMakePair(QStringLiteral("VALOR"), QString())
                   << qMakePair(QStringLiteral("IRF"), QStringLiteral("0"));
        QTest::newRow("CONSIDERAAGPG 7 leaves the used value empty") << c;
    }
    {
        // Additions, deductions and the floating-point other deduction, net.
        BalanceCase c;
        c.bruto = QStringLiteral("N");
        // The fields follow Pay's order. The first payment gives 1000 - 10 + 5 + 2.50 - 30 - 40 -
        // 12.34 = 915.16 and the second 500 - 0.66 = 499.34; together 1414.50, which leaves
        // 8585.50 of 10000.
        c.payments = {{QStringLiteral("1000.00"), 'P', QStringLiteral("U"), QStringLiteral("10.00"), QStringLiteral("5.00"),
                       QStringLiteral("2.50"), QStringLiteral("30.00"), QStringLiteral("40.00"), 12.34},
                      {QStringLiteral("500.00"), 'P', QStringLiteral("E"), {}, {}, {}, {}, {}, 0.66}};
        c.expected = {{"TOTPAGO", "1414.50"}, {"TOTPAG_U", "915.16"}, {"TOTPAG_E", "499.34"}, {"VALOR", "8585.50"}};
        QTest::newRow("net with additions and deductions") << c;
    }
    {
        BalanceCase c;
        c.totalct = QStringLiteral("1000.00");
        c.agpg = 5;
        // A note with no movement counts as committed, so 300 is used and 700 left, yet the amount
        // still to be committed stays at the full 1000.
        c.notes = {{QVariant(), QStringLiteral("300.00")}};
        c.expected = {{"TOTALEMPENHADO", "300"}, {"TOTALPARAEMPENHAR", "1000"}, {"TOTUTILIZADO", "300"}, {"VALOR", "700"}};
        QTest::newRow("note without a movement: committed, not counted against the value") << c;
        // With the movement named, the same 300 also lowers what is left to commit: 1000 - 300 =
        // 700.
        c.notes = {{QStringLiteral("Criação"), QStringLiteral("300.00")}};
        c.expected = {{"TOTALEMPENHADO", "300"}, {"TOTALPARAEMPENHAR", "700"}};
        QTest::newRow("note of creation") << c;
        // Committed: 300 + 200 - 100 + 50 = 450, the 50 being the note with an empty movement.
        // Left to commit: 1000 - (300 + 200 - 100) = 600, without that 50. The lower-case
        // "criação" does not count, so case matters although outer blanks do not.
        c.notes = {{QStringLiteral("Criação"), QStringLiteral("300.00")}, {QStringLiteral(" Reforço "), QStringLiteral("200.00")},
                   {QStringLiteral("Anulação "), QStringLiteral("100.00")}, {QString(), QStringLiteral("50.00")},
                   {QStringLiteral("Outro"), QStringLiteral("999.00")}, {QStringLiteral("criação"), QStringLiteral("7.00")},
                   {QStringLiteral("Criação"), QStringLiteral("0")}, {QStringLiteral("Reforço"), QStringLiteral("-40.00")},
                   {QStringLiteral("Reforço"), QVariant()}};
        c.expected = {{"TOTALEMPENHADO", "450"}, {"TOTALPARAEMPENHAR", "600"}, {"TOTUTILIZADO", "450"}, {"VALOR", "550"},
                      {"IRF", "45"}};
        QTest::newRow("movements: blanks ignored, other texts and non-positive values left out") << c;
    }
    {
        // Shipments override the payment option only for types that use them.
        BalanceCase c;
        c.shipmentType = QStringLiteral("S");
        c.embarq = 1;
        c.payments = two('P', 'P');
        // The zero is there to show that it changes nothing: 4000 + 1500 = 5500 in all, 4000 of it
        // paid.
        c.shipments = {{QStringLiteral("4000.00"), true}, {QStringLiteral("1500.00"), false}, {QStringLiteral("0"), true}};
        c.expected = {{"TOTPAGO", "3000"}, {"TOTEMBARQUE", "5500"}, {"TOTEMBARQUEP", "4000"}, {"TOTUTILIZADO", "5500"},
                      {"VALOR", "4500"}, {"IRF", "55"}};
        QTest::newRow("shipments: programmed ones are used") << c;
        // Choice 1 uses all shipments, 5500, and choice 2 only the paid ones, 4000. Choice 0 goes
        // back to the payment option but the shipment totals remain visible.
        c.embarq = 2;
        c.expected = {{"TOTUTILIZADO", "4000"}, {"VALOR", "6000"}};
        QTest::newRow("shipments: paid ones are used") << c;
        c.embarq = 0;
        c.expected = {{"TOTEMBARQUE", "5500"}, {"TOTUTILIZADO", "3000"}, {"VALOR", "7000"}};
        QTest::newRow("shipments shown, payments used") << c;
        c.embarq = 1;
        // The payment option is made invalid here to show that it is not asked while shipments
        // decide.
        c.agpg = 7;
        c.expected = {{"TOTUTILIZADO", "5500"}, {"VALOR", "4500"}};
        QTest::newRow("shipments apply whatever CONSIDERAAGPG holds") << c;
        // Put back to 1, because with the 7 of the row before there would be no used value once
        // shipments no longer apply.
        c.agpg = 1;
        c.shipmentType = QStringLiteral("N");
        c.expected = {{"TOTEMBARQUE", ""}, {"TOTEMBARQUEP", ""}, {"TOTUTILIZADO", "3000"}, {"VALOR", "7000"}};
        QTest::newRow("type without shipments ignores CONSIDERAEMBARQ") << c;
        // An invalid type makes store file the contract under an unregistered type. The expected
        // figures carry over from the row above, as both kinds of type must act alike.
        c.shipmentType = QVariant();
        QTest::newRow("unregistered type ignores CONSIDERAEMBARQ") << c;
    }
    {
        BalanceCase c;
        // A value of 0 cannot be divided by, so the index is fixed at 0, while the balance still
        // goes down to -3000.
        c.totalct = QStringLiteral("0");
        c.payments = two('P', 'P');
        c.expected = {{"IRF", "0"}, {"VALOR", "-3000"}, {"TOTUTILIZADO", "3000"}};
        QTest::newRow("contract value 0: IRF 0") << c;
        // NULL has to give the same balance and index as a stored 0; with no notes there is also 0
        // left to commit.
        c.totalct = QVariant();
        c.expected = {{"IRF", "0"}, {"VALOR", "-3000"}, {"TOTALPARAEMPENHAR", "0"}};
        QTest::newRow("empty contract value reads as 0") << c;
    }
    {
        // Sums of payments beyond the amounts held are told as such, never wrapped into another
        // number, and so is every figure they feed; the others stay exact.
        const QString tooLarge = Money::overflowText();
        // One such amount can be held, two added together cannot. That lets the case overflow a
        // sum while each single payment is still valid.
        const QString large = QStringLiteral("900000000000000.00");
        BalanceCase c;
        c.payments = {{large, 'P', QStringLiteral("U")}, {large, 'P', QStringLiteral("E")}, {QStringLiteral("0.01"), 'S', {}}};
        c.notes = {{QStringLiteral("Criação"), QStringLiteral("123456789012345.67")}};
        // TOTPAG_E is too large although just one of the big payments is marked E: the overflow of
        // the whole paid total carries over to it. The note is apart from this, so 10000 -
        // 123456789012345.67 stays exact.
        c.expected = {{"TOTPAGO", tooLarge}, {"TOTPAG_U", large}, {"TOTPAG_E", tooLarge}, {"TOTREGISTRADOS", tooLarge},
                      {"TOTAGENDADOS", "0.01"}, {"TOTUTILIZADO", tooLarge}, {"VALOR", tooLarge}, {"IRF", ""},
                      {"TOTALEMPENHADO", "123456789012345.67"}, {"TOTALPARAEMPENHAR", "-123456789002345.67"}};
        QTest::newRow("payments summed beyond the amounts held") << c;
        c.bruto = QStringLiteral("N");
        // A single payment is enough: its net value takes in the 0.01 addition, and that cent no
        // longer fits.
        c.payments = {{QStringLiteral("922337203685477.58"), 'P', QStringLiteral("U"), {}, QStringLiteral("0.01")}};
        c.expected = {{"TOTPAGO", tooLarge}, {"TOTPAG_U", tooLarge}, {"TOTPAG_E", tooLarge}, {"VALOR", tooLarge}};
        QTest::newRow("one payment's additions beyond the amounts held") << c;
        // More than the database itself adds up (64 bits of cents): the sums fail there.
        c.bruto = QStringLiteral("S");
        // 110 times 900000000000000.00 is 9.9e18 cents, above the 9.22e18 that 64 signed bits
        // hold. The scheduled total is too large as well, though nothing is scheduled, because the
        // payment sums fail together.
        c.payments = QVector<Pay>(110, Pay{large, 'P', QStringLiteral("U")});
        c.expected = {{"TOTPAGO", tooLarge}, {"TOTPAG_U", tooLarge}, {"TOTAGENDADOS", tooLarge}, {"TOTREGISTRADOS", tooLarge},
                      {"TOTUTILIZADO", tooLarge}, {"VALOR", tooLarge}, {"IRF", ""}, {"TOTALEMPENHADO", "123456789012345.67"}};
        QTest::newRow("more payments than the database adds up") << c;
    }
    {
        // A plain default case with no child rows. Sums over nothing must come out as 0, while the
        // shipment totals are empty because the contract's type is not registered.
        BalanceCase c;
        c.expected = {{"TOTPAGO", "0"}, {"TOTAGENDADOS", "0"}, {"TOTREGISTRADOS", "0"}, {"TOTPAG_U", "0"}, {"TOTPAG_E", "0"},
                      {"TOTALEMPENHADO", "0"}, {"TOTALPARAEMPENHAR", "10000"}, {"TOTPROG", "0"}, {"TOTPROGP", "0"},
                      {"TOTEMBARQUE", ""}, {"VALOR", "10000"}, {"IRF", "0"}, {"VLAGENDADO", ""}, {"TOTPAGO_U", ""}};
        QTest::newRow("no child rows: sums of nothing are 0") << c;
    }
}

// Stores the case, opens the contract row so that the calculation runs, and compares the fields
// named in the case. Fields a case does not name are not checked.
void TestBalance::balanceCases()
{
    QFETCH(BalanceCase, c);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(store(db, c));
    auto t = contractRow(conn);
    QVERIFY2(t->open(), qPrintable(t->lastError().message));
    QCOMPARE(t->recordCount(), 1);
    for (const auto& [field, expected] : c.expected) {
        // The index is a plain number, so it is compared with four fixed decimals. Going through
        // amount would turn it into the text of a Money value.
        if (field == QLatin1String("IRF")) {
            QCOMPARE(shown(*t, field), expected.isEmpty() ? QString() : QString::number(expected.toDouble(), 'f', 4));
            continue;
        }
        // The message names the field, since many fields share this one check and the line alone
        // would not tell which of them failed.
        QVERIFY2(shown(*t, field) == amount(expected),
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(field, shown(*t, field), amount(expected))));
    }
}

void TestBalance::termFigures_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("final");
    QTest::addColumn<QVariant>("ativo");
    QTest::addColumn<QString>("tinicio");
    QTest::addColumn<QString>("tfinal");
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<QString>("resta");
    // Today is 20/05/2026.
    QTest::newRow("running") << QDate(2026, 1, 1) << QDate(2026, 6, 9) << QVariant(0) << "139" << "20" << "159 dias" << "20";
    // TFINAL keeps its sign, -10 for an end ten days ago, while RESTA shows the bare distance, 10.
    // The whole term from 10 May 2025 to 10 May 2026 is 365 days.
    QTest::newRow("ended ten days ago") << QDate(2025, 5, 10) << QDate(2026, 5, 10) << QVariant(0) << "375" << "-10"
                                        << "365 dias" << "10";
    // Phase 1 sets RESTA to 0 and leaves the other three figures as they are in the row above.
    QTest::newRow("ended and closed") << QDate(2025, 5, 10) << QDate(2026, 5, 10) << QVariant(1) << "375" << "-10"
                                      << "365 dias" << "0";
    QTest::newRow("running and closed") << QDate(2026, 1, 1) << QDate(2026, 6, 9) << QVariant(1) << "139" << "20" << "159 dias"
                                        << "0";
    QTest::newRow("suspended still counts") << QDate(2026, 1, 1) << QDate(2026, 6, 9) << QVariant(999) << "139" << "20"
                                            << "159 dias" << "20";
    // An empty phase behaves like a running contract: RESTA is still the distance to the end, 10
    // days.
    QTest::newRow("empty phase still counts") << QDate(2026, 1, 1) << QDate(2026, 5, 10) << QVariant() << "139" << "-10"
                                              << "129 dias" << "10";
    // Without an end date TEMPO is a fixed word and RESTA is 0, not empty; only TFINAL has nothing
    // to show.
    QTest::newRow("open-ended") << QDate(2026, 1, 1) << QDate() << QVariant(0) << "139" << "" << "Indeterminado" << "0";
    QTest::newRow("open-ended without start") << QDate() << QDate() << QVariant(0) << "" << "" << "Indeterminado" << "0";
    // The end alone is enough for TFINAL and RESTA, but the length of the term needs both dates
    // and stays empty.
    QTest::newRow("end without start") << QDate() << QDate(2026, 6, 9) << QVariant(0) << "" << "20" << "" << "20";
    QTest::newRow("ends today") << QDate(2026, 5, 20) << QDate(2026, 5, 20) << QVariant(0) << "0" << "0" << "0 dias" << "0";
}

void TestBalance::termFigures()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, final);
    QFETCH(QVariant, ativo);
    QFETCH(QString, tinicio);
    QFETCH(QString, tfinal);
    QFETCH(QString, tempo);
    QFETCH(QString, resta);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    // Stores a row without type, amounts or children; the term figures must come out without them.
    // Invalid dates and phases become typed nulls.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, ATIVO) VALUES (?, ?, ?, ?, ?, ?)"),
                    kKey + QVariantList{inicio.isValid() ? QVariant(inicio) : null(QMetaType::QDate),
                                        final.isValid() ? QVariant(final) : null(QMetaType::QDate),
                                        ativo.isValid() ? ativo : null(QMetaType::Int)}));
    auto t = contractRow(conn);
    QVERIFY(t->open());
    QCOMPARE(shown(*t, QStringLiteral("TINICIO")), tinicio);
    QCOMPARE(shown(*t, QStringLiteral("TFINAL")), tfinal);
    QCOMPARE(shown(*t, QStringLiteral("TEMPO")), tempo);
    QCOMPARE(shown(*t, QStringLiteral("RESTA")), resta);
}

void TestBalance::lookups_data()
{
    QTest::addColumn<QString>("moeda");
    QTest::addColumn<QVariant>("ativo");
    QTest::addColumn<QStringList>("expected");  // PLURAL SIMBOLO TIPOE TIPOU GERENTE ENVIAEMAILGERENTE EMAILGERENTE CODIGOUNIDADE FASE CODIGONATUREZA
    QTest::newRow("registered currency and phase")
        << "Dólar" << QVariant(3)
        << QStringList{"Dólares", "US$", "P", "R", "Maria Souza", "S", "maria@exemplo.gov.br", "U0042", "Em execução", "339039"};
    // A currency that is not in the register gives the same plural and symbol as no currency at
    // all, Reais and R$. Phase 0 has a text even though the test's FASES table holds phase 3 only.
    QTest::newRow("currency missing from the register")
        << "Iene" << QVariant(0)
        << QStringList{"Reais", "R$", "P", "R", "Maria Souza", "S", "maria@exemplo.gov.br", "U0042", "Contrato ATIVO", "339039"};
    // A phase that is neither in the register nor known otherwise leaves FASE empty; it does not
    // fall back to another phase.
    QTest::newRow("no currency, unknown phase")
        << "" << QVariant(77)
        << QStringList{"Reais", "R$", "P", "R", "Maria Souza", "S", "maria@exemplo.gov.br", "U0042", "", "339039"};
}

void TestBalance::lookups()
{
    QFETCH(QString, moeda);
    QFETCH(QVariant, ativo);
    QFETCH(QStringList, expected);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, PLURAL, SIMBOLO) VALUES ('Dólar', 'Dólares', 'US$')")));
    // The entity's name must be the third element of the key, because the contract finds its
    // entity by that name.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ENTIDADE (ENTIDADE, TIPO) VALUES (?, 'Pública federal')"), {kKey[2]}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO UNIDADENEGOCIO (UNIDADE, TIPO, GERENTE, ENVIAEMAILGESTOR, EMAILGESTOR, "
                                   "CODIGOUNIDADE) VALUES ('Regional Sul', 'Regional', 'Maria Souza', 'S', "
                                   "'maria@exemplo.gov.br', 'U0042')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO NATUREZADESPESA (NATUREZADESP, CODIGO) VALUES ('Serviços de terceiros', '339039')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE) VALUES (3, 'Em execução')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, MOEDA, ATIVO, UNIDADENEGOCIO, NATUREZADESP) "
                                   "VALUES (?, ?, ?, ?, ?, 'Regional Sul', 'Serviços de terceiros')"),
                    kKey + QVariantList{nullIfEmpty(moeda), ativo}));
    auto t = contractRow(conn);
    QVERIFY(t->open());
    // Same order as the expected lists in the data function; the loop pairs them by index.
    const QStringList fields{"PLURAL", "SIMBOLO", "TIPOE", "TIPOU", "GERENTE", "ENVIAEMAILGERENTE", "EMAILGERENTE",
                             "CODIGOUNIDADE", "FASE", "CODIGONATUREZA"};
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(shown(*t, fields[i]), expected[i]);

    // The row's own edited values drive the look-ups: another unit, none found.
    QVERIFY(t->edit());
    // No post happens here: setting the value alone must run the look-ups again. A unit that is
    // not found empties its own fields, and the entity's TIPOE has to stay.
    QVERIFY(t->setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade inexistente")));
    QCOMPARE(shown(*t, QStringLiteral("GERENTE")), QString());
    QCOMPARE(shown(*t, QStringLiteral("CODIGOUNIDADE")), QString());
    QCOMPARE(shown(*t, QStringLiteral("TIPOE")), QStringLiteral("P"));
}

void TestBalance::editedRowIsRecalculatedAndStoredValorStaysEmpty()
{
    BalanceCase c;
    // With the default choice of paid payments the balance starts at 10000 - 2000 = 8000; the
    // scheduled 500 does not count yet.
    c.payments = {{QStringLiteral("2000.00"), 'P', QStringLiteral("U")}, {QStringLiteral("500.00"), 'S', QStringLiteral("U")}};
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(store(db, c));
    auto t = contractRow(conn);
    QVERIFY(t->open());
    QCOMPARE(shown(*t, QStringLiteral("VALOR")), amount(QStringLiteral("8000")));

    // Choosing another option shows the new balance at once, before the row is saved.
    QVERIFY(t->edit());
    // Choice 0 switches the used value from the paid 2000 to the scheduled 500, hence 10000 - 500
    // = 9500.
    QVERIFY2(t->setValue(QStringLiteral("CONSIDERAAGPG"), 0), qPrintable(t->lastError().message));
    QCOMPARE(shown(*t, QStringLiteral("VALOR")), amount(QStringLiteral("9500")));
    // The second edit builds on the first: 600 - 500 = 100 left, and an index of 500 * 100 / 600 =
    // 83.3333.
    QVERIFY(t->setValue(QStringLiteral("TOTALCT"), QStringLiteral("600.00")));
    QCOMPARE(shown(*t, QStringLiteral("VALOR")), amount(QStringLiteral("100")));
    QCOMPARE(shown(*t, QStringLiteral("IRF")), QString::number(500.0 * 100 / 600, 'f', 4));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(shown(*t, QStringLiteral("VALOR")), amount(QStringLiteral("100")));

    // The stored column of the same name is never written from the balance.
    QVERIFY(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO")).isNull());
    // The edit itself must have been saved, so the empty VALOR above is not simply the result of a
    // post that wrote nothing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT CONSIDERAAGPG FROM REGISTRO")).toInt(), 0);

    // A payment paid meanwhile shows when the row is read again.
    QVERIFY(db.exec(QStringLiteral("UPDATE PAGAMENTOS SET PAGTO = AGENDADO WHERE PAGTO IS NULL")));
    // The change was made directly in the database, past the dataset, so only reading again can
    // bring it in. The 500 then moves from scheduled to paid, which makes 2500, although its
    // schedule date is still set.
    QVERIFY(t->refresh());
    QCOMPARE(shown(*t, QStringLiteral("TOTAGENDADOS")), amount(QStringLiteral("0")));
    QCOMPARE(shown(*t, QStringLiteral("TOTPAGO")), amount(QStringLiteral("2500")));
}

void TestBalance::consideraBrutoAtualFollowsTheRow()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, CONSIDERABRUTO) VALUES (1, 'A', 'E', 'N')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, CONSIDERABRUTO) VALUES (2, 'B', 'E', 'S')")));
    TableDataset t(QStringLiteral("REGISTRO"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")});
    t.setConnectionName(conn.connectionName());
    // The order is fixed so that the row with "S" is calculated last; the check after opening
    // depends on it.
    t.setOrderBy(QStringLiteral("ANO"));
    declareContractBalanceFields(t);
    QString current = QStringLiteral("?");
    // The extra argument receives the flag of the row being calculated. The variable starts as
    // "?", so a calculation that never wrote to it would be noticed.
    t.onCalcFields = [&](Dataset& d) { CalculaSaldoContrato(d, conn, kToday, &current); };
    QVERIFY(t.open());
    QCOMPARE(current, QStringLiteral("S"));  // the last row calculated
    QVERIFY(t.edit());
    // The edit triggers a calculation of the edited row, so the variable must leave the value of
    // the last row read and take this one.
    QVERIFY(t.setValue(QStringLiteral("CONSIDERABRUTO"), QStringLiteral("N")));
    QCOMPARE(current, QStringLiteral("N"));
}

void TestBalance::storedValorOfAnOlderProgramIsWrittenBackUnchanged()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    // Six decimals are more than an amount keeps, so a stored value that had passed through Money
    // on its way back would no longer be equal.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT, VALOR) VALUES (?, ?, ?, 100, 0.123456)"), kKey));
    auto t = contractRow(conn);
    QVERIFY(t->open());
    // The field shows the calculated balance, 100 with no payments, and not the stored 0.123456 of
    // the column with the same name.
    QCOMPARE(shown(*t, QStringLiteral("VALOR")), amount(QStringLiteral("100")));
    QVERIFY(t->edit());
    // An unrelated field is changed so that the post really writes the row.
    QVERIFY(t->setValue(QStringLiteral("LEI"), QStringLiteral("Lei 14.133/2021")));
    QVERIFY(t->post());
    // The stored value of a shadowed column keeps the column's own type (DOUBLE PRECISION).
    QCOMPARE(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO")).toDouble(), 0.123456);
}

// ---- payments ----------------------------------------------------------------------------------------

void TestBalance::paymentRowFields_data()
{
    QTest::addColumn<QDate>("prazo");
    QTest::addColumn<QDate>("pagto");
    QTest::addColumn<QString>("plano");
    QTest::addColumn<QString>("dias");
    QTest::addColumn<QString>("descricao");
    QTest::newRow("paid five days late") << QDate(2026, 3, 10) << QDate(2026, 3, 15) << "3.3.1" << "5" << "Material de consumo";
    // An early payment gives 0 days and not -2: only days after the due date count.
    QTest::newRow("paid early") << QDate(2026, 3, 10) << QDate(2026, 3, 8) << "3.3.2" << "0" << "Serviços de terceiros";
    QTest::newRow("paid on the day") << QDate(2026, 3, 10) << QDate(2026, 3, 10) << "" << "0" << "";
    // The account 9.9.9 is not in the register, which leaves the description empty. An unpaid row
    // has 0 days, even with a due date.
    QTest::newRow("not paid") << QDate(2026, 3, 10) << QDate() << "9.9.9" << "0" << "";
    QTest::newRow("not paid, no due date") << QDate() << QDate() << "3.3.1" << "0" << "Material de consumo";
    // Once paid, a missing due date leaves the days empty instead of 0, since the delay cannot be
    // known.
    QTest::newRow("paid without a due date") << QDate() << QDate(2026, 3, 15) << "3.3.1" << "" << "Material de consumo";
}

void TestBalance::paymentRowFields()
{
    QFETCH(QDate, prazo);
    QFETCH(QDate, pagto);
    QFETCH(QString, plano);
    QFETCH(QString, dias);
    QFETCH(QString, descricao);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PLANOCONTAS (IDENTIFICA, DESCRICAO) VALUES ('3.3.1', 'Material de consumo')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PLANOCONTAS (IDENTIFICA, DESCRICAO) VALUES ('3.3.2', 'Serviços de terceiros')")));
    // Always net, whatever the contract says: 1000 + 10 + 5 - (20 + 30 + 40 + 12.34).
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, CONSIDERABRUTO) VALUES (?, ?, ?, 'S')"), kKey));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, "
                                   "ACRESCE1V, ACRESCE2V, MULTAS, DEDUZ1V, DEDUZ2V, OUTRADEDUCAO, PRAZO, PAGTO, PLANOPAG) "
                                   "VALUES (?, ?, ?, '100', 1, '2026-03-01', 'OF1', 1000, 10, 5, 20, 30, 40, 12.34, ?, ?, ?)"),
                    kKey + QVariantList{prazo.isValid() ? QVariant(prazo) : null(QMetaType::QDate),
                                        pagto.isValid() ? QVariant(pagto) : null(QMetaType::QDate), nullIfEmpty(plano)}));
    // These six columns are the key by which the dataset identifies a payment row.
    TableDataset t(QStringLiteral("PAGAMENTOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                                                  QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ"), QStringLiteral("DATA")});
    t.setConnectionName(conn.connectionName());
    // The connection is handed over as a function to be asked when needed. The fields must be
    // installed before the dataset is opened.
    installPaymentFields(t, [&] { return conn; });
    QVERIFY(t.open());
    // 1015 - 102.34 = 912.66, although the contract stored above asks for gross values.
    QCOMPARE(shown(t, QStringLiteral("TOTAL")), amount(QStringLiteral("912.66")));
    QCOMPARE(shown(t, QStringLiteral("DIAS")), dias);
    QCOMPARE(shown(t, QStringLiteral("DESCREVEPLANO")), descricao);
    QCOMPARE(t.field(QStringLiteral("DESCREVEPLANO"))->label, QStringLiteral("Descrição Plano de Contas"));
    QCOMPARE(t.field(QStringLiteral("DESCREVEPLANO"))->size, 60);

    // Editing the row recalculates it.
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("MULTAS"), QStringLiteral("0")));
    // Removing the fine of 20 raises the total from 912.66 to 932.66 at once, before anything is
    // saved.
    QCOMPARE(shown(t, QStringLiteral("TOTAL")), amount(QStringLiteral("932.66")));
    QVERIFY(t.setValue(QStringLiteral("PLANOPAG"), QStringLiteral("3.3.2")));
    QCOMPARE(shown(t, QStringLiteral("DESCREVEPLANO")), QStringLiteral("Serviços de terceiros"));
}

void TestBalance::accountAddedAfterReadingIsFound()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PLANOCONTAS (IDENTIFICA, DESCRICAO) VALUES ('1', 'Primeira')")));
    // Three payments share one account, so the description is needed for several rows of the same
    // reading.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, PLANOPAG) "
                                       "VALUES (?, ?, ?, ?, 1, '2026-03-01', 'OF1', '1')"),
                        kKey + QVariantList{QString::number(i)}));
    TableDataset t(QStringLiteral("PAGAMENTOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                                                  QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ"), QStringLiteral("DATA")});
    t.setConnectionName(conn.connectionName());
    t.setOrderBy(QStringLiteral("NOTAFISCAL"));
    installPaymentFields(t, [&] { return conn; });
    QVERIFY(t.open());
    // Reads the rows by index, without moving the current row, which the edit below relies on.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(t.displayText(r, t.fieldIndex(QStringLiteral("DESCREVEPLANO"))), QStringLiteral("Primeira"));
    // An account registered while the payments are open is found when a payment is given it.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PLANOCONTAS (IDENTIFICA, DESCRICAO) VALUES ('2', 'Segunda')")));
    // The open dataset is not read again here, so the new account has to be looked up while the
    // row is being edited.
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("PLANOPAG"), QStringLiteral("2")));
    QCOMPARE(shown(t, QStringLiteral("DESCREVEPLANO")), QStringLiteral("Segunda"));
    // A description changed in the register shows when the payments are read again.
    QVERIFY(t.post());
    QVERIFY(db.exec(QStringLiteral("UPDATE PLANOCONTAS SET DESCRICAO = 'Primeira conta' WHERE IDENTIFICA = '1'")));
    QVERIFY(t.refresh());
    // Moves to a payment that still carries account 1, the one whose description was changed.
    QVERIFY(t.locate(QStringLiteral("NOTAFISCAL"), QStringLiteral("2")));
    QCOMPARE(shown(t, QStringLiteral("DESCREVEPLANO")), QStringLiteral("Primeira conta"));
}

void TestBalance::paymentSumQueries_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<QString>("expected");
    // Paid: 1000 (U, fine 100) and 400 (E); scheduled: 300 (U); registered only: 50 (E).
    QTest::newRow("paid, gross") << int(PaymentState::Paid) << false << "S" << "1400";
    // 1000 - 100 + 400 = 1300, and for the unit alone 1000 - 100 = 900.
    QTest::newRow("paid, net") << int(PaymentState::Paid) << false << "N" << "1300";
    QTest::newRow("paid by the unit, net") << int(PaymentState::Paid) << true << "N" << "900";
    // The paid payment also has a schedule date but is not counted again here, so the 300 stands
    // alone.
    QTest::newRow("scheduled") << int(PaymentState::Scheduled) << false << "N" << "300";
    // Registered takes in the payments of each state: 1000 + 400 + 300 + 50 = 1750. An empty flag
    // counts gross. For the unit, net, it is 900 + 300 = 1200.
    QTest::newRow("registered, gross") << int(PaymentState::Registered) << false << "" << "1750";
    QTest::newRow("registered by the unit, net") << int(PaymentState::Registered) << true << "N" << "1200";
}

void TestBalance::paymentSumQueries()
{
    QFETCH(int, state);
    QFETCH(bool, unit);
    QFETCH(QString, bruto);
    QFETCH(QString, expected);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    const QString insert = QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, "
                                          "MULTAS, MODOUE, PAGTO, AGENDADO) VALUES (?, ?, ?, ?, 1, '2026-03-01', 'OF1', ?, ?, ?, ?, ?)");
    const QVariant d(QDate(2026, 3, 5));
    const QVariant none = null(QMetaType::QDate);
    // The last two values are the payment date and the schedule date. The four rows cover both
    // dates, paid only, scheduled only, and neither.
    QVERIFY(db.exec(insert, kKey + QVariantList{"1", "1000", "100", "U", d, d}));
    QVERIFY(db.exec(insert, kKey + QVariantList{"2", "400", null(QMetaType::QString), "E", d, none}));
    QVERIFY(db.exec(insert, kKey + QVariantList{"3", "300", null(QMetaType::QString), "U", none, d}));
    QVERIFY(db.exec(insert, kKey + QVariantList{"4", "50", null(QMetaType::QString), "E", none, none}));
    // Same contract number and entity but the year before, so it is kept out by the year alone.
    // Its 7777 would stand out in any total.
    QVERIFY(db.exec(insert, {2025, kKey[1], kKey[2], "9", "7777", null(QMetaType::QString), "U", d, d}));  // another contract

    QueryDataset q(paymentSumsStatement(PaymentState(state), unit));
    q.setConnectionName(conn.connectionName());
    // The total's field has another name in the scheduled statement; the same name is used to
    // declare, calculate and read it.
    const QString total = state == int(PaymentState::Scheduled) ? QStringLiteral("TOTAGENDA") : QStringLiteral("TOTPAGO");
    declarePaymentSumsTotal(q, total);
    // The callback refers to the local name and flag, so they have to outlive the open dataset.
    q.onCalcFields = [&](Dataset& s) { calculatePaymentSumsTotal(s, total, bruto); };
    q.setParam(QStringLiteral("vAno"), kKey[0]);
    q.setParam(QStringLiteral("vContrato"), kKey[1]);
    q.setParam(QStringLiteral("vEntidade"), kKey[2]);
    // Set for each row, also where the unit plays no part; in those rows the payments marked E
    // still count.
    q.setParam(QStringLiteral("vModou"), QStringLiteral("U"));
    QVERIFY2(q.open(), qPrintable(q.lastError().message));
    QCOMPARE(shown(q, total), amount(expected));
}

void TestBalance::availabilityIndex_data()
{
    QTest::addColumn<QVariant>("utilizado");
    QTest::addColumn<QVariant>("contratual");
    QTest::addColumn<double>("irf");
    // The index is the used amount as a percentage of the contract's value: 1000 of 3000 gives
    // 33.33.
    QTest::newRow("a third") << QVariant(1000.0) << QVariant(3000.0) << 100.0 / 3.0;
    QTest::newRow("all used") << QVariant(2500.5) << QVariant(2500.5) << 100.0;
    // Going over the value is shown as it is, 150, and not held at 100.
    QTest::newRow("more than the value") << QVariant(1500.0) << QVariant(1000.0) << 150.0;
    // A value of 0, a negative one and an empty one all give 0, so there is no division by zero
    // and no negative index.
    QTest::newRow("value 0") << QVariant(10.0) << QVariant(0.0) << 0.0;
    QTest::newRow("negative value") << QVariant(10.0) << QVariant(-5.0) << 0.0;
    QTest::newRow("nothing used") << QVariant() << QVariant(1000.0) << 0.0;
    QTest::newRow("no value") << QVariant(10.0) << QVariant() << 0.0;
}

void TestBalance::availabilityIndex()
{
    QFETCH(QVariant, utilizado);
    QFETCH(QVariant, contratual);
    QFETCH(double, irf);
    // A table in memory with the input fields and two calculated ones, so the rule is tested
    // without a database.
    MemoryTable t({Field::make(QStringLiteral("ANO"), FieldType::Integer), Field::make(QStringLiteral("Utilizado"), FieldType::Float),
                   Field::make(QStringLiteral("Contratual"), FieldType::Float), Field::calc(QStringLiteral("AgendadosT"), FieldType::Float),
                   Field::calc(QStringLiteral("IRF"), FieldType::Float)},
                  {QStringLiteral("ANO")});
    t.onCalcFields = [](Dataset& d) { calculateAvailabilityRow(d); };
    QVERIFY(t.open());
    QVERIFY(t.append());
    t.setValue(QStringLiteral("ANO"), 2026);
    t.setValue(QStringLiteral("Utilizado"), utilizado);
    t.setValue(QStringLiteral("Contratual"), contratual);
    // The filler's own totals are left as it set them.
    t.setCalculated(QStringLiteral("AgendadosT"), 42.0);
    // Posting must leave the row with its index and also keep the 42 set by hand, which shows that
    // the calculation does not touch fields that are not its own.
    QVERIFY(t.post());
    // Compared with a small tolerance because 100 / 3 has no exact binary form and the two sides
    // may differ in the last bits.
    QVERIFY(std::fabs(t.asFloat(QStringLiteral("IRF")) - irf) < 1e-9);
    QCOMPARE(t.asFloat(QStringLiteral("AgendadosT")), 42.0);
}

// Starts a core application without a user interface, which is enough here as no widgets are used.
QTEST_GUILESS_MAIN(TestBalance)
#include "tst_balance.moc"
