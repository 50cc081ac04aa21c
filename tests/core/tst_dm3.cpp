/*
 * Exercises the TDM3 datasets end to end: opening, posting and deleting rows, calculated figures,
 * filtering, ordering and display formats. Each test function builds a Module of its own and
 * connects it before seeding rows or opening a dataset, as both go through that connection. Rows
 * enter either by plain SQL on m.db or through the dataset itself, and the results are read back
 * and compared with expected values. A slot whose name ends in _data fills the table for the slot
 * of the same name, which Qt Test runs once for each row.
 */
#include "ModuleFixture.h"
#include "data/DM3.h"
#include "data/RegisterFields.h"
#include "db/Database.h"
#include "values/Formats.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Handed to fillSampleRow for the round trip. The checks there take the key values back from that
// call, so no assertion repeats this number.
const int kSampleInteger = 7;

// The default X matches none of the rows seeded by SQL in this file. It does have to agree with
// what fillSampleRow stores in the filtered columns: everyTableOpensPostsAndDeletes opens with the
// defaults, refreshes and still expects to see its row.
struct Module : ModuleFixture<TDM3> {
    // Opens a dataset on the tender, item group and entity given (each takes those it names).
    TableDataset* open(const QString& name, const QString& numero = QStringLiteral("X"),
                       const QString& lote = QStringLiteral("X"), const QString& entidade = QStringLiteral("X"))
    {
        return openWith(name, {{QStringLiteral("NUMERO"), numero},
                               {QStringLiteral("LOTE"), lote},
                               {QStringLiteral("ENTIDADE"), entidade}});
    }
};

// An empty cell in a test table becomes an invalid QVariant, which stands for NULL when bound.
// Other figures stay text, so 0.07 is not rounded through a double on its way to the database.
QVariant amount(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Keeps no members between slots. Exact counts such as recordCount() == 1, repeated for data rows
// that insert the same key, rely on every Module starting with empty tables.
class TestDM3 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTableOpensPostsAndDeletes_data();
    void everyTableOpensPostsAndDeletes();
    void tenderProductFigures_data();
    void tenderProductFigures();
    void tenderProductFiguresFollowEdits();
    void bidTotal_data();
    void bidTotal();
    void datasetsShowTheirTenderInOrder();
    void displayFormatsAndMasks_data();
    void displayFormatsAndMasks();
};

void TestDM3::everyTableOpensPostsAndDeletes_data()
{
    // QFETCH finds these columns by name, but the rows below stream their values by position, so a
    // new column needs its value at the same place in each row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("table");
    QTest::newRow("tenders") << "TblLicitacoes" << "dsLicitacoes" << "LICITACAO";
    QTest::newRow("item groups") << "TblDataLicita" << "dsdataLicita" << "DATALICITA";
    // The windows know the two product datasets by crossed data source names.
    QTest::newRow("products of a group") << "TblLotesLicita" << "DsLoteEntidade" << "LOTELICITA";
    QTest::newRow("bids of a participant") << "TblLotesEntida" << "dsLotesLicita" << "LOTEENTIDADE";
    // Shares LOTEENTIDADE with the row above, so the table name cannot identify the dataset; the
    // lookup by data source has to tell the two apart.
    QTest::newRow("every bid") << "TblLotesEntidade2" << "DsLotesEntidade2" << "LOTEENTIDADE";
    QTest::newRow("participants") << "TblEntidadeLicita" << "dsEntidaLicita" << "ENTIDADELICITA";
    QTest::newRow("bidding modalities") << "TblProcessos" << "DsProcessos" << "PROCESSO";
}

// Looks the dataset up by name, then by its data source, and expects the same pointer both times,
// so a crossed mapping fails before any row is written. The write half then checks each step from
// the dataset's side and from the database's.
void TestDM3::everyTableOpensPostsAndDeletes()
{
    QFETCH(QString, name);
    QFETCH(QString, dataSource);
    QFETCH(QString, table);
    Module m;
    QCOMPARE(m.dm->objectName(), QStringLiteral("DM3"));
    QVERIFY(m.connect());
    TableDataset* t = m.dm->table(name);
    QVERIFY2(t, qPrintable(name));
    QCOMPARE(t->table(), table);
    QCOMPARE(m.dm->dataSourceName(name), dataSource);
    QCOMPARE(m.dm->datasetBySource(dataSource), t);
    QVERIFY(m.open(name));
    // Has to be empty before the append, or the count of 1 after the refresh would not prove that
    // the posted row came back.
    QVERIFY(t->isEmpty());

    // The order is append, fill, post: the values go into the new row that append() opens, and
    // nothing is stored until post().
    QVERIFY(t->append());
    QString refused;
    // Returns the key it wrote as names and values, which the SQL count, locate() and the check
    // after the delete all reuse. Anything it could not set comes back as text in refused, checked
    // before the key is relied on.
    const SampleKey key = fillSampleRow(t, kSampleInteger, &refused);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(key.names, t->keyFields());
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    // Stored and committed: the test's own connection reads it at once.
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, key.where());
    QCOMPARE(m.db.scalar(countSql, key.values).toInt(), 1);
    QVERIFY(t->refresh());
    QCOMPARE(t->recordCount(), 1);
    QVERIFY(t->locate(key.names, key.values));
    QVERIFY(t->remove());
    // Counting over the test's own connection shows that remove() was committed too, not just
    // dropped from the dataset's rows.
    QCOMPARE(m.db.scalar(countSql, key.values).toInt(), 0);
    // Checked last so that it covers the whole round trip: an error that was reported while the
    // calls still returned success fails here.
    QVERIFY(m.reported.isEmpty());
}

void TestDM3::tenderProductFigures_data()
{
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("fornecido");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("totalF");
    QTest::addColumn<double>("resta");
    QTest::newRow("all known") << "100" << "40" << "2.50" << 250.0 << "100.0000" << 60.0;
    // Needs all four decimals: 3.33 x 0.07 = 0.2331 and 1.11 x 0.07 = 0.0777. Rounding to cents
    // would give 0.23 and 0.08.
    QTest::newRow("cents") << "3.33" << "1.11" << "0.07" << 0.2331 << "0.0777" << 2.22;
    QTest::newRow("nothing supplied yet") << "10" << "" << "1.25" << 12.5 << "0.0000" << 10.0;
    // What remains may go below zero: 0 - 4 = -4, not clamped to 0.
    QTest::newRow("no quantity tendered") << "" << "4" << "2.50" << 0.0 << "10.0000" << -4.0;
    // A missing value zeroes both totals but leaves RESTA alone, since 10 - 4 = 6 does not involve
    // it.
    QTest::newRow("no value awarded") << "10" << "4" << "" << 0.0 << "0.0000" << 6.0;
    QTest::newRow("nothing but the product") << "" << "" << "" << 0.0 << "0.0000" << 0.0;
}

// Seeds the row by SQL, so the figures have to be worked out when a stored row is loaded.
// tenderProductFiguresFollowEdits takes the other path, through setValue().
void TestDM3::tenderProductFigures()
{
    QFETCH(QString, quantidade);
    QFETCH(QString, fornecido);
    QFETCH(QString, valor);
    QFETCH(double, total);
    QFETCH(QString, totalF);
    QFETCH(double, resta);
    Module m;
    QVERIFY(m.connect());
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO LOTELICITA (NUMERO, LOTE, PRODUTO, QUANTIDADE, FORNECIDO, VALOR) "
                                     "VALUES ('PE-12/2026', '1', 'Papel A4', ?, ?, ?)"),
                      {amount(quantidade), amount(fornecido), amount(valor)}));
    // Tender and group repeat those of the INSERT because the dataset selects by them; the count
    // below makes sure there is a row to read the figures from.
    TableDataset* t = m.open(QStringLiteral("TblLotesLicita"), QStringLiteral("PE-12/2026"), QStringLiteral("1"));
    QVERIFY(t);
    QCOMPARE(t->recordCount(), 1);
    // Figures that cannot be worked out show 0, never an empty cell.
    for (const char* f : {"TOTAL", "TOTALF", "RESTA"})
        QVERIFY2(!t->isNull(QLatin1String(f)), f);
    // QCOMPARE allows doubles a small relative difference, so 3.33 - 1.11 need not be bit for bit
    // 2.22. An expected 0.0 leaves no such room and is met only by exactly zero.
    QCOMPARE(t->asFloat(QStringLiteral("TOTAL")), total);
    // Compared as text, which makes the four decimals part of the expectation: 100.0000, not 100.
    QCOMPARE(t->asMoney(QStringLiteral("TOTALF")).toPlainString(), totalF);
    QCOMPARE(t->asFloat(QStringLiteral("RESTA")), resta);
}

void TestDM3::tenderProductFiguresFollowEdits()
{
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("TblLotesLicita"), QStringLiteral("PE-12/2026"), QStringLiteral("1"));
    QVERIFY(t);
    QVERIFY(t->append());
    // NUMERO and LOTE repeat the parameters given to open(); under another tender or group the row
    // would be gone after reopen().
    t->setValue(QStringLiteral("NUMERO"), QStringLiteral("PE-12/2026"));
    t->setValue(QStringLiteral("LOTE"), QStringLiteral("1"));
    t->setValue(QStringLiteral("PRODUTO"), QStringLiteral("Toner"));
    t->setValue(QStringLiteral("QUANTIDADE"), QStringLiteral("100"));
    t->setValue(QStringLiteral("VALOR"), QStringLiteral("2.50"));
    // Read before post() and with FORNECIDO still unset: 100 x 2.50 = 250, and 100 - 0 = 100
    // remain.
    QCOMPARE(t->asFloat(QStringLiteral("TOTAL")), 250.0);
    QCOMPARE(t->asFloat(QStringLiteral("RESTA")), 100.0);
    t->setValue(QStringLiteral("FORNECIDO"), QStringLiteral("40"));
    QCOMPARE(t->asMoney(QStringLiteral("TOTALF")), *Money::parse(u"100"));
    QCOMPARE(t->asFloat(QStringLiteral("RESTA")), 60.0);
    QVERIFY(t->post());
    // Reads the row back from the database, so the same three figures now have to come from what
    // was stored rather than from the edit.
    QVERIFY(t->reopen());
    QCOMPARE(t->asFloat(QStringLiteral("TOTAL")), 250.0);
    QCOMPARE(t->asMoney(QStringLiteral("TOTALF")), *Money::parse(u"100"));
    QCOMPARE(t->asFloat(QStringLiteral("RESTA")), 60.0);
}

void TestDM3::bidTotal_data()
{
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<double>("total");
    // 12.50 x 3.10 = 38.75; with either factor missing, the rows below expect 0.
    QTest::newRow("both") << "12.50" << "3.10" << 38.75;
    QTest::newRow("no quantity") << "" << "3.10" << 0.0;
    QTest::newRow("no value") << "12.50" << "" << 0.0;
}

void TestDM3::bidTotal()
{
    QFETCH(QString, quantidade);
    QFETCH(QString, valor);
    QFETCH(double, total);
    Module m;
    QVERIFY(m.connect());
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO LOTEENTIDADE (VINCULO, ENTIDADE, NUMERO, LOTE, PRODUTO, QUANTIDADE, VALOR) "
                                     "VALUES (1, 'Papelaria Sul', 'PE-12/2026', '1', 'Papel A4', ?, ?)"),
                      {amount(quantidade), amount(valor)}));
    // No group is given although the bid lies in group 1, and the bid is still expected: this
    // dataset is narrowed by tender and participant.
    TableDataset* bids = m.open(QStringLiteral("TblLotesEntida"), QStringLiteral("PE-12/2026"), QString(),
                                QStringLiteral("Papelaria Sul"));
    QVERIFY(bids);
    QCOMPARE(bids->recordCount(), 1);
    // Tested apart from the figure because a plain 0.0 cannot say whether the cell was empty.
    QVERIFY(!bids->isNull(QStringLiteral("Total")));
    QCOMPARE(bids->asFloat(QStringLiteral("Total")), total);
    // The list of every bid, used to edit the tie-break index, has no total.
    TableDataset* every = m.open(QStringLiteral("TblLotesEntidade2"));
    QVERIFY(every);
    QCOMPARE(every->recordCount(), 1);
    QVERIFY(!every->hasField(QStringLiteral("Total")));
}

void TestDM3::datasetsShowTheirTenderInOrder()
{
    Module m;
    QVERIFY(m.connect());
    // Group 3 goes in before group 1 and has the earlier date, so neither insertion order nor date
    // order yields the expected 1, 3. The PE-13/2026 row must be filtered out.
    for (const auto& [numero, lote, data] : {std::tuple{"PE-12/2026", "3", QDate(2026, 3, 1)},
                                             std::tuple{"PE-12/2026", "1", QDate(2026, 3, 5)},
                                             std::tuple{"PE-13/2026", "1", QDate(2026, 4, 1)}})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO DATALICITA (NUMERO, LOTE, DATA) VALUES (?, ?, ?)"),
                          {QLatin1String(numero), QLatin1String(lote), data}));
    // VINCULO runs against both the alphabet and the insertion order: Zeta has 1 and Alfa 2, so
    // Zeta must come first.
    for (const auto& [entidade, numero, vinculo] : {std::tuple{"Alfa", "PE-12/2026", 2}, std::tuple{"Zeta", "PE-12/2026", 1},
                                                    std::tuple{"Beta", "PE-13/2026", 3}})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO ENTIDADELICITA (ENTIDADE, NUMERO, VINCULO) VALUES (?, ?, ?)"),
                          {QLatin1String(entidade), QLatin1String(numero), vinculo}));
    // Alfa's products go in as Caneta, Borracha and must come out sorted by name; Zeta's bid must
    // not show among them.
    for (const auto& [entidade, produto] : {std::pair{"Alfa", "Caneta"}, std::pair{"Alfa", "Borracha"},
                                            std::pair{"Zeta", "Caneta"}})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO LOTEENTIDADE (VINCULO, ENTIDADE, NUMERO, LOTE, PRODUTO) "
                                         "VALUES (1, ?, 'PE-12/2026', '1', ?)"),
                          {QLatin1String(entidade), QLatin1String(produto)}));

    // Moves the dataset's cursor and leaves it at the end. An empty dataset gives an empty list.
    auto column = [](Dataset* d, const QString& field) {
        QStringList out;
        for (d->first(); !d->eof(); d->next())
            out << d->asString(field);
        return out;
    };
    TableDataset* lots = m.open(QStringLiteral("TblDataLicita"), QStringLiteral("PE-12/2026"));
    QVERIFY(lots);
    QCOMPARE(column(lots, QStringLiteral("LOTE")), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    TableDataset* participants = m.open(QStringLiteral("TblEntidadeLicita"), QStringLiteral("PE-12/2026"));
    QVERIFY(participants);
    QCOMPARE(column(participants, QStringLiteral("ENTIDADE")), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alfa")}));
    TableDataset* bids = m.open(QStringLiteral("TblLotesEntida"), QStringLiteral("PE-12/2026"), QString(), QStringLiteral("Alfa"));
    QVERIFY(bids);
    QCOMPARE(column(bids, QStringLiteral("PRODUTO")), (QStringList{QStringLiteral("Borracha"), QStringLiteral("Caneta")}));
    TableDataset* every = m.open(QStringLiteral("TblLotesEntidade2"));
    QVERIFY(every);
    QCOMPARE(every->recordCount(), 3);
}

void TestDM3::displayFormatsAndMasks_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("mask");
    // Expected masks pass through the same conversion, so the test checks which mask a field
    // carries, not how the conversion writes it.
    const QString dateMask = Formats::inputMask(QStringLiteral("!99/99/0000;1;_"));
    QTest::newRow("group time") << "TblDataLicita" << "HORA" << QVariant(QTime(9, 5)) << "09:05"
                                << Formats::inputMask(QStringLiteral("!90:00;1;_"));
    // 4 May makes a swap visible: day first gives 04/05, month first 05/04.
    QTest::newRow("group date") << "TblDataLicita" << "DATA" << QVariant(QDate(2026, 5, 4)) << "04/05/2026" << dateMask;
    QTest::newRow("tender closing") << "TblLicitacoes" << "DTFINALIZA" << QVariant(QDate(2026, 12, 1)) << "01/12/2026"
                                    << dateMask;
    // Unit values show three decimals, while the quantity further down shows two.
    QTest::newRow("awarded unit value") << "TblLotesLicita" << "VALOR" << QVariant(QStringLiteral("1234.5")) << "1,234.500"
                                        << QString();
    QTest::newRow("offered unit value") << "TblLotesEntida" << "VALOR" << QVariant(QStringLiteral("0.25")) << "0.250"
                                        << QString();
    QTest::newRow("quantity") << "TblLotesLicita" << "QUANTIDADE" << QVariant(QStringLiteral("1500")) << "1,500.00"
                              << QString();
}

void TestDM3::displayFormatsAndMasks()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(QString, mask);
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(dataset);
    QVERIFY(t);
    QVERIFY(t->append());
    QVERIFY(t->setValue(field, value));
    QCOMPARE(t->displayText(field), shown);
    QCOMPARE(t->field(field)->editMask, mask);
    // The row was only a place to hold the value; it has no key filled in and is dropped unposted.
    t->cancel();
}

QTEST_GUILESS_MAIN(TestDM3)
#include "tst_dm3.moc"
