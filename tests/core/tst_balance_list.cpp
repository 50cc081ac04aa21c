// The balances of a whole list of contracts, read with grouped statements, against the contract
// row's own calculation, on a generated database.
#include "DatabaseGenerator.h"
#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "db/Dataset.h"

#include <QSqlQuery>
#include <QTest>
#include <cmath>

namespace {

// Both ways of calculating get this same day, so figures that depend on the date can be compared
// and do not change from one run to the next.
const QDate kToday(2026, 6, 15);

// The totals a contract list shows. They are compared in every test that reads a list as well as
// in the grouped one.
const QStringList kListFields{"TINICIO", "TFINAL", "TEMPO", "RESTA", "VALOR", "TOTPAGO", "TOTAGENDADOS", "TOTPROG",
                              "TOTPROGP", "TOTEMBARQUE", "TOTEMBARQUEP", "TOTUTILIZADO", "TOTREGISTRADOS", "IRF",
                              "TOTALEMPENHADO", "TOTALPARAEMPENHAR"};
// The unit and entity parts of the totals. The contract row and the full grouped reading have
// them; the list dataset does not.
const QStringList kPartFields{"TOTPAG_U", "TOTPAG_E", "TOTREG_U", "TOTREG_E", "TOTAG_U", "TOTAG_E"};

// A missing amount becomes an empty text, so it never compares equal to a zero. Comparing plain
// texts also leaves no room for rounding.
QString money(const std::optional<Money>& m)
{
    return m ? m->toPlainString() : QString();
}

QString integer(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : QString();
}

// The figures as the contract row shows them, field by field.
QHash<QString, QString> texts(const ContractFigures& f)
{
    return {{"TINICIO", integer(f.tinicio)},
            {"TFINAL", integer(f.tfinal)},
            {"TEMPO", f.tempo},
            {"RESTA", QString::number(f.resta)},
            {"VALOR", money(f.valor)},
            {"TOTPAGO", money(f.totPago)},
            {"TOTAGENDADOS", money(f.totAgendados)},
            {"TOTPROG", money(f.totProg)},
            {"TOTPROGP", money(f.totProgP)},
            {"TOTEMBARQUE", money(f.totEmbarque)},
            {"TOTEMBARQUEP", money(f.totEmbarqueP)},
            {"TOTUTILIZADO", money(f.totUtilizado)},
            {"TOTREGISTRADOS", money(f.totRegistrados)},
            {"IRF", QString::number(f.irf, 'g', 17)},
            {"TOTALEMPENHADO", money(f.totalEmpenhado)},
            {"TOTALPARAEMPENHAR", money(f.totalParaEmpenhar)},
            {"TOTPAG_U", money(f.totPagU)},
            {"TOTPAG_E", money(f.totPagE)},
            {"TOTREG_U", money(f.totRegU)},
            {"TOTREG_E", money(f.totRegE)},
            {"TOTAG_U", money(f.totAgU)},
            {"TOTAG_E", money(f.totAgE)}};
}

// The counterpart of texts() for a dataset row. Money and doubles must be written in the same form
// in both, or equal figures would be reported as different.
QString text(const Dataset& d, int row, const QString& field)
{
    const QVariant v = d.value(row, d.fieldIndex(field));
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Results are matched by this key and not by row number, as the readings need not deliver
// contracts in the same order.
ContractKey keyAt(const Dataset& d, int row)
{
    return ContractKey::make(d.value(row, d.fieldIndex(QStringLiteral("ANO"))),
                             d.value(row, d.fieldIndex(QStringLiteral("CONTRATO"))).toString(),
                             d.value(row, d.fieldIndex(QStringLiteral("ENTIDADE"))).toString());
}

// Every contract's figures as the contract row computes them, one contract at a time.
QHash<ContractKey, QHash<QString, QString>> perRecord(const QSqlDatabase& conn)
{
    TableDataset t(QStringLiteral("REGISTRO"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")});
    t.setConnectionName(conn.connectionName());
    // The balance fields have to be declared and the calculation attached before open(), so that
    // they are there when the rows are read.
    declareContractBalanceFields(t);
    t.onCalcFields = [&](Dataset& d) { CalculaSaldoContrato(d, conn, kToday); };
    QHash<ContractKey, QHash<QString, QString>> all;
    // A failed opening returns an empty result; initTestCase() then stops on the number of
    // contracts.
    if (!t.open())
        return all;
    for (int r = 0; r < t.recordCount(); ++r) {
        QHash<QString, QString>& row = all[keyAt(t, r)];
        for (const QString& f : kListFields + kPartFields)
            row.insert(f, text(t, r, f));
    }
    return all;
}

} // namespace

// One generated database is filled once and shared, and the grouped readings are held against the
// figures saved from it at the start. The slots run in the order declared, which matters because
// one of them changes payments.
class TestBalanceList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void generatedDatabaseCoversEveryOption();
    void generatorIsReproducible();
    void groupedBalancesEqualThePerRecordOnes();
    void listDatasetEqualsThePerRecordFigures_data();
    void listDatasetEqualsThePerRecordFigures();
    // Pays some of the shared payments. From then on the saved figures of that contract are out of
    // date, so tests that compare every contract have to stand above it.
    void shortListIsReadContractByContract();
    void sumsTooLargeAreToldForTheirContractOnly();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db, so it is destroyed first and this handle is gone before the database
    // object is.
    QSqlDatabase m_conn;
    QHash<ContractKey, QHash<QString, QString>> m_perRecord;
};

// Runs once before the other slots; if it fails, none of them is run.
void TestBalanceList::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_conn = m_db->connect();
    GeneratorOptions o;
    o.contracts = 400;
    o.payments = 4000;
    // A fixed seed gives every run the same rows, so a difference that is reported can be
    // reproduced.
    o.seed = 7;
    o.reference = kToday;
    GeneratedCounts counts;
    QString error;
    QVERIFY2(DatabaseGenerator::fill(m_conn, o, &counts, &error), qPrintable(error));
    QCOMPARE(counts.contracts, 400);
    QCOMPARE(counts.payments, 4000);
    // Taken straight after filling, before any test changes a payment. The size check also shows
    // that no two contracts share a key, since those would fall together in the hash.
    m_perRecord = perRecord(m_conn);
    QCOMPARE(m_perRecord.size(), 400);
}

void TestBalanceList::generatedDatabaseCoversEveryOption()
{
    // The comparison below is only worth something if every branch of the rules has rows.
    auto count = [&](const char* sql) { return m_db->scalar(QString::fromUtf8(sql)).toLongLong(); };
    // The values 0 to 5 must each occur. Below, an empty value and 7, which lies outside that
    // range, are asked for as well.
    for (int agpg = 0; agpg <= 5; ++agpg)
        QVERIFY2(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERAAGPG = ?"), {agpg}).toInt() > 0,
                 qPrintable(QString::number(agpg)));
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERAAGPG IS NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERAAGPG = 7") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERABRUTO = 'N'") > 0);
    // Small and capital letters are counted apart, so that both ways of calculating are compared
    // on each spelling.
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERABRUTO = 'n'") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE CONSIDERABRUTO IS NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO R JOIN TIPO T ON T.TIPO = R.TIPO "
                  "WHERE T.UTILIZAEMBARQUE = 'S' AND R.CONSIDERAEMBARQ = 1") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO R JOIN TIPO T ON T.TIPO = R.TIPO "
                  "WHERE T.UTILIZAEMBARQUE = 'S' AND R.CONSIDERAEMBARQ = 2") > 0);
    // IS DISTINCT FROM also counts types whose flag is empty; with a plain "not equal" those rows
    // would drop out.
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO R JOIN TIPO T ON T.TIPO = R.TIPO "
                  "WHERE T.UTILIZAEMBARQUE IS DISTINCT FROM 'S' AND R.CONSIDERAEMBARQ = 1") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE DTFINAL IS NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE ATIVO = 1") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM REGISTRO WHERE TOTALCT IS NULL OR TOTALCT = 0") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM PAGAMENTOS WHERE MODOUE = 'U'") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM PAGAMENTOS WHERE MODOUE IS NULL OR MODOUE = 'u'") > 0);
    // Scheduled but not yet paid: the rows shortListIsReadContractByContract looks for.
    QVERIFY(count("SELECT COUNT(*) FROM PAGAMENTOS WHERE AGENDADO IS NOT NULL AND PAGTO IS NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM PAGAMENTOS WHERE OUTRADEDUCAO IS NOT NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM NOTAEMPENHO WHERE EVENTO IS NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM NOTAEMPENHO WHERE EVENTO = 'Anulação'") > 0);
    // The blanks around the word are intended: the two calculations must agree on such a value
    // too. 'Outro' below does the same for an event that is neither of the other two.
    QVERIFY(count("SELECT COUNT(*) FROM NOTAEMPENHO WHERE EVENTO = ' Reforço '") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM NOTAEMPENHO WHERE EVENTO = 'Outro'") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM PROGRAMAPAG WHERE PAGTO IS NOT NULL") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM RESTRITO") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM ADITIVOS") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM GARANTIAS2") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM RECURSOS") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM EVENTOS") > 0);
}

void TestBalanceList::generatorIsReproducible()
{
    GeneratorOptions o;
    o.contracts = 60;
    o.seed = 99;
    // One text that sums up three tables: row counts, sums, the highest invoice number and the
    // list of contracts. COALESCE is needed because joining a null makes the whole piece null, and
    // LIST would then leave that contract out.
    const QString digest = QStringLiteral(
        "SELECT (SELECT COUNT(*) || '/' || SUM(VALOR) || '/' || SUM(OUTRADEDUCAO) || '/' || MAX(NOTAFISCAL) FROM PAGAMENTOS) || "
        "(SELECT '|' || COUNT(*) || '/' || SUM(TOTALCT) || '/' || LIST(CONTRATO || ENTIDADE || COALESCE(CONSIDERAAGPG, -1)) "
        "FROM REGISTRO) || (SELECT '|' || COUNT(*) || '/' || SUM(VALOR) FROM NOTAEMPENHO) FROM RDB$DATABASE");
    QStringList digests;
    // The first two runs must agree and the third must differ. Without the third, a generator that
    // ignored its seed would pass.
    for (quint64 seed : {quint64(99), quint64(99), quint64(100)}) {
        // A new database for each run, so rows from the run before cannot enter the digest.
        TestDatabase db;
        QSqlDatabase conn = db.connect();
        o.seed = seed;
        QString error;
        QVERIFY2(DatabaseGenerator::fill(conn, o, nullptr, &error), qPrintable(error));
        digests << db.scalar(digest).toString();
    }
    // Checked first, because digests that are all empty would also be equal.
    QVERIFY(!digests[0].isEmpty());
    QCOMPARE(digests[1], digests[0]);
    QVERIFY(digests[2] != digests[0]);
}

// Equal sizes and every key found mean that both sides hold the same contracts. Then all 22
// figures, 16 of the list and 6 parts, are compared for each.
void TestBalanceList::groupedBalancesEqualThePerRecordOnes()
{
    QString error;
    const auto all = computeContractBalances(m_conn, kToday, BalanceDetail::Full, {}, {}, &error);
    QVERIFY2(all, qPrintable(error));
    QCOMPARE(all->size(), m_perRecord.size());
    int withPayments = 0;
    for (const ContractBalanceRow& row : *all) {
        QVERIFY(m_perRecord.contains(row.key));
        const QHash<QString, QString> expected = m_perRecord.value(row.key);
        const QHash<QString, QString> got = texts(row.figures);
        for (const QString& f : kListFields + kPartFields)
            QVERIFY2(got.value(f) == expected.value(f),
                     qPrintable(QStringLiteral("%1 %2: grouped %3, per record %4").arg(row.key.contrato, f, got.value(f), expected.value(f))));
        // An absent total counts as zero here. More than 300 of the 400 contracts must have
        // something registered, so the agreement above does not rest on empty ones.
        if (!row.figures.totRegistrados.value_or(Money()).isZero())
            ++withPayments;
    }
    QVERIFY(withPayments > 300);

    // A condition of the caller's keeps only its contracts, with the same figures.
    const auto closed = computeContractBalances(m_conn, kToday, BalanceDetail::Full, QStringLiteral("ATIVO = ?"), {1});
    QVERIFY(closed && !closed->isEmpty());
    for (const ContractBalanceRow& row : *closed) {
        QCOMPARE(row.terms.ativo.value_or(-1), 1);
        QCOMPARE(texts(row.figures).value(QStringLiteral("VALOR")), m_perRecord.value(row.key).value(QStringLiteral("VALOR")));
    }
}

void TestBalanceList::listDatasetEqualsThePerRecordFigures_data()
{
    QTest::addColumn<int>("reading");
    // All three ways of reading have to give the same list; the enum is passed as an int and cast
    // back in the test.
    QTest::newRow("grouped") << int(ContractListBalance::Reading::Grouped);
    QTest::newRow("automatic") << int(ContractListBalance::Reading::Automatic);
    QTest::newRow("contract by contract") << int(ContractListBalance::Reading::PerContract);
}

void TestBalanceList::listDatasetEqualsThePerRecordFigures()
{
    QFETCH(int, reading);
    QueryDataset list(QStringLiteral("select * from REGISTRO"));
    list.setObjectName(QStringLiteral("qRegistros"));
    list.setConnectionName(m_conn.connectionName());
    ContractListBalance* calc = installContractListBalance(list, [&] { return m_conn; }, [] { return kToday; });
    // The way of reading is chosen before open(), as the balances are worked out while the list is
    // read.
    calc->setReading(ContractListBalance::Reading(reading));
    QVERIFY2(list.open(), qPrintable(list.lastError().message));
    QCOMPARE(list.recordCount(), m_perRecord.size());
    // The list shows the totals only: no look-ups, no unit and entity parts.
    QVERIFY(!list.hasField(QStringLiteral("TOTPAG_U")));
    QVERIFY(!list.hasField(QStringLiteral("SIMBOLO")));
    QVERIFY(list.field(QStringLiteral("VALOR"))->calculated);
    // The statement has no ORDER BY, so the expected figures are looked up by the key of each row.
    for (int r = 0; r < list.recordCount(); ++r) {
        const QHash<QString, QString> expected = m_perRecord.value(keyAt(list, r));
        for (const QString& f : kListFields)
            QVERIFY2(text(list, r, f) == expected.value(f),
                     qPrintable(QStringLiteral("row %1 %2: list %3, per record %4").arg(r).arg(f, text(list, r, f), expected.value(f))));
    }
    // Reading the rows again gives the same figures.
    QVERIFY(list.refresh());
    const int last = list.recordCount() - 1;
    QCOMPARE(text(list, last, QStringLiteral("VALOR")), m_perRecord.value(keyAt(list, last)).value(QStringLiteral("VALOR")));
}

void TestBalanceList::shortListIsReadContractByContract()
{
    // The selected-contracts list reopens the query on one contract.
    QSqlQuery q(m_conn);
    // Picks a contract with at least one payment scheduled and not yet paid, and with option 0.
    // The last check of this test relies on that choice: paying must change VALOR.
    QVERIFY(q.exec(QStringLiteral("SELECT FIRST 1 ANO, CONTRATO, ENTIDADE FROM REGISTRO WHERE CONSIDERAAGPG = 0 "
                                  "AND EXISTS (SELECT 1 FROM PAGAMENTOS P WHERE P.ANO = REGISTRO.ANO AND P.CONTRATO = "
                                  "REGISTRO.CONTRATO AND P.ENTIDADE = REGISTRO.ENTIDADE AND P.AGENDADO IS NOT NULL "
                                  "AND P.PAGTO IS NULL)")));
    QVERIFY(q.next());
    const QVariantList key{q.value(0), q.value(1), q.value(2)};
    QueryDataset one(QStringLiteral("select * from REGISTRO where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE"));
    one.setConnectionName(m_conn.connectionName());
    // The way of reading is left at its default, as it would be in ordinary use.
    installContractListBalance(one, [&] { return m_conn; }, [] { return kToday; });
    one.setParam(QStringLiteral("ANO"), key[0]);
    one.setParam(QStringLiteral("CONTRATO"), key[1]);
    one.setParam(QStringLiteral("ENTIDADE"), key[2]);
    QVERIFY(one.open());
    QCOMPARE(one.recordCount(), 1);
    const QHash<QString, QString> expected = m_perRecord.value(keyAt(one, 0));
    for (const QString& f : kListFields)
        QCOMPARE(text(one, 0, f), expected.value(f));

    // A payment paid since shows when the list is read again, whatever way it is read.
    const QString before = text(one, 0, QStringLiteral("TOTAGENDADOS"));
    // All open scheduled payments of the contract are paid on their scheduled day, so nothing
    // stays scheduled.
    QVERIFY(m_db->exec(QStringLiteral("UPDATE PAGAMENTOS SET PAGTO = AGENDADO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                      "AND AGENDADO IS NOT NULL AND PAGTO IS NULL"),
                       key));
    // The open dataset keeps the figures it has read; the change shows only after refresh().
    QCOMPARE(text(one, 0, QStringLiteral("TOTAGENDADOS")), before);
    QVERIFY(one.refresh());
    QCOMPARE(text(one, 0, QStringLiteral("TOTAGENDADOS")), Money().toPlainString());
    // The expected value was saved before the payments were made. It must differ now, which shows
    // that the refresh did not reuse old sums.
    QVERIFY(text(one, 0, QStringLiteral("VALOR")) != expected.value(QStringLiteral("VALOR")));
}

// A contract whose payments add up beyond what the database sums (64 bits of cents) stops a
// grouped reading: the list is then read contract by contract, that contract and one whose sums
// pass the amounts held show "grande demais", and every other contract keeps its exact figures.
void TestBalanceList::sumsTooLargeAreToldForTheirContractOnly()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    // In cents, 110 such payments make 9.9e18, more than the 9.22e18 a signed 64-bit number holds.
    // Two of them make only 1.8e17 cents, which the database can still add; it is the amount of
    // 1.8e15 that is too large to be held.
    const QString large = QStringLiteral("900000000000000.00");
    const QList<QPair<QString, QStringList>> contracts{
        {QStringLiteral("1/2026"), QStringList(110, large)},
        {QStringLiteral("2/2026"), {large, large}},
        {QStringLiteral("3/2026"), {QStringLiteral("123456789012345.67"), QStringLiteral("0.01")}}};
    for (const auto& [contrato, payments] : contracts) {
        QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT, CONSIDERAAGPG, ATIVO) "
                                       "VALUES (2026, ?, 'Prefeitura', 1000, 1, 0)"),
                        {contrato}));
        for (int i = 0; i < payments.size(); ++i)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, VALOR, PAGTO) "
                                           "VALUES (2026, ?, 'Prefeitura', ?, 1, '2026-03-01', CAST(? AS VARCHAR(40)), "
                                           "'2026-03-10')"),
                            {contrato, QString::number(i + 1), payments[i]}));
    }
    const QString tooLarge = Money::overflowText();
    // For the third contract, 123456789012345.67 + 0.01 gives the .68 paid. VALOR is 1000 less
    // that sum, and IRF is the paid share of 1000 in per cent, which is the sum divided by ten.
    const QHash<QString, QStringList> expected{  // TOTPAGO, VALOR, IRF
        {QStringLiteral("1/2026"), {tooLarge, tooLarge, QString()}},
        {QStringLiteral("2/2026"), {tooLarge, tooLarge, QString()}},
        {QStringLiteral("3/2026"), {QStringLiteral("123456789012345.6800"), QStringLiteral("-123456789011345.6800"),
                                    QStringLiteral("12345678901234.568")}}};
    // A total that is too large leaves no finite percentage; it is written as an empty text so
    // that it can stand in the same expected row.
    auto irfText = [](double irf) { return std::isfinite(irf) ? QString::number(irf, 'g', 17) : QString(); };

    const auto all = computeContractBalances(conn, kToday, BalanceDetail::Full);
    QVERIFY(all && all->size() == 3);
    for (const ContractBalanceRow& row : *all)
        QCOMPARE((QStringList{money(row.figures.totPago), money(row.figures.valor), irfText(row.figures.irf)}),
                 expected.value(row.key.contrato));

    QueryDataset list(QStringLiteral("select * from REGISTRO order by CONTRATO"));
    list.setConnectionName(conn.connectionName());
    // The grouped reading is asked for by name, so this goes through the switch to reading
    // contract by contract and does not depend on how an automatic choice would fall.
    installContractListBalance(list, [&] { return conn; }, [] { return kToday; })
        ->setReading(ContractListBalance::Reading::Grouped);
    QVERIFY2(list.open(), qPrintable(list.lastError().message));
    QCOMPARE(list.recordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const QStringList want = expected.value(keyAt(list, r).contrato);
        // The third expected text is IRF, which is compared only for the direct calculation above.
        QCOMPARE((QStringList{text(list, r, QStringLiteral("TOTPAGO")), text(list, r, QStringLiteral("VALOR"))}), want.mid(0, 2));
        // The display groups the digits and shows two decimals, where the plain text has four. A
        // total that is too large shows its message unchanged.
        QCOMPARE(list.displayText(r, list.fieldIndex(QStringLiteral("TOTPAGO"))),
                 want[0] == tooLarge ? tooLarge : QStringLiteral("123,456,789,012,345.68"));
    }
}

QTEST_GUILESS_MAIN(TestBalanceList)
#include "tst_balance_list.moc"
