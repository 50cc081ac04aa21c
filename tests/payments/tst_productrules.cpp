/*
 * Checks the product rules beneath the windows: search, line figures, filters, ordering and two
 * reports. QTest calls init() before every data row and cleanup() after it, so a row starts from
 * the four catalogue products alone. Tests add contract lines and requests through addLine() and
 * addRequest(), the line first because a request copies its line's code, and then call the code
 * under test on m_conn. The price and ordering rules work on in-memory lists from offer(),
 * compared as text through described(). The report tests go from rows to table to PDF and read the
 * PDF back as text or pixels.
 */
#include "ReadBack.h"
#include "TestDatabase.h"

#include "ProductReports.h"
#include "ReportRenderer.h"
#include "data/ContractFields.h"
#include "db/Dataset.h"
#include "products/ContractProducts.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

// Some data columns carry QList<EntityProductRow>; declaring the element type lets Qt hold that
// list for addColumn and QFETCH.
Q_DECLARE_METATYPE(EntityProductRow)

// The catalogue's search, the printed values of a contract's product lines and the products by
// entity, on a fresh database; the two product reports read back from their PDF.
class ProductRulesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void search_data();
    void search();
    void printedFigures_data();
    void printedFigures();
    void remainderFilter();
    void lineRemovedWithItsRequests();
    void activeContracts_data();
    void activeContracts();
    void lowestPriceOnly_data();
    void lowestPriceOnly();
    void orders_data();
    void orders();
    void contractReport();
    void entityReportBandsEvenRows();

private:
    bool addLine(int reg, const QString& contrato, const QString& entidade, const QString& licitacao, const QString& codigo,
                 const QVariant& valor, const QVariant& quantidade);
    bool addRequest(int reg, int numero, const QVariant& valor, const QVariant& solicitada, const QVariant& fornecida);

    // Owns the database of the running test. m_conn is declared after it, so even without
    // cleanup() the handle would be destroyed before the database.
    std::unique_ptr<TestDatabase> m_db;
    QSqlDatabase m_conn;
};

namespace {

const QString kEntidade = QStringLiteral("ACME LTDA");

// Builds one in-memory row for the price and ordering tests. Fields not passed here, such as the
// unit, keep their defaults.
EntityProductRow offer(const QString& entidade, const QString& contrato, const QString& codigo, const QString& descricao,
                       const char* valor)
{
    EntityProductRow r;
    r.entidade = entidade;
    r.contrato = contrato;
    r.codigo = codigo;
    r.descricao = descricao;
    // The parse result is dereferenced unchecked, so valor has to be a literal that Money can
    // read, with a point as its decimal separator as in "4.001".
    r.valorUnit = *Money::parse(QString::fromLatin1(valor));
    return r;
}

// "entity/contract/code@price" of each row, in order.
QStringList described(const QList<EntityProductRow>& rows)
{
    // Two decimals are printed, so 4.001 reads as 4.00 here. A row kept by mistake still shows,
    // because its entity and contract stand in the text as well.
    QStringList out;
    for (const EntityProductRow& r : rows)
        out << QStringLiteral("%1/%2/%3@%4").arg(r.entidade, r.contrato, r.codigo).arg(r.valorUnit.toDouble(), 0, 'f', 2);
    return out;
}

} // namespace

// QVERIFY returns from init() on the first failure, and QTest then skips the test function for
// that row.
void ProductRulesTest::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_conn = m_db->connect();
    QVERIFY(m_conn.isOpen());
    // The four are picked for the search: "abc" occurs in two codes (XABC1 and abc) and in one
    // description (Caixa abcd), in different cases, while P3 has it nowhere.
    for (const auto& [codigo, descricao, unidade] :
         QList<std::tuple<QString, QString, QString>>{{"XABC1", "Zinco em barra", "KG"},
                                                      {"CX-9", "Caixa abcd", "UN"},
                                                      {"P3", "Parafuso sextavado", "CT"},
                                                      {"abc", "Arruela lisa", "UN"}})
        QVERIFY(m_db->insert("PRODUTOS", {{"CODIGO", codigo}, {"DESCRICAO", descricao}, {"UNIDADE", unidade}, {"NCM", "7318"}}));
}

void ProductRulesTest::cleanup()
{
    // Lets go of the connection handle first, so that none is still held when the database object
    // is destroyed on the next line.
    m_conn = QSqlDatabase();
    m_db.reset();
}

// The year is fixed at 2026, which the contract keys in the tests must match. Price and quantity
// are variants, so a test can pass whole numbers or fractions. Returns false when the insert
// fails.
bool ProductRulesTest::addLine(int reg, const QString& contrato, const QString& entidade, const QString& licitacao,
                               const QString& codigo, const QVariant& valor, const QVariant& quantidade)
{
    return m_db->insert("PRODCONTRATO", {{"REGPRODUTO", reg}, {"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", entidade},
                                          {"LICITACAO", licitacao}, {"CODIGO", codigo}, {"VALORUNIT", valor},
                                          {"QUANTIDADE", quantidade}});
}

// Contract, entity, tender and date are constants, whatever the line holds: contractReport() gives
// its lines tender PE-01 while their requests say L1. Those requests still count in the expected
// figures, so REGPRODUTO is what ties a request to its line here.
bool ProductRulesTest::addRequest(int reg, int numero, const QVariant& valor, const QVariant& solicitada, const QVariant& fornecida)
{
    // Read from the stored line, which therefore has to be inserted before its requests.
    const QVariant codigo = m_db->scalar("select CODIGO from PRODCONTRATO where REGPRODUTO = ?", {reg});
    return m_db->insert("SOLICPROD", {{"REGPRODUTO", reg}, {"REGFORNECE", numero}, {"ANO", 2026}, {"CONTRATO", "C1"},
                                       {"ENTIDADE", kEntidade}, {"LICITACAO", "L1"}, {"CODIGO", codigo},
                                       {"DATA", QDate(2026, 3, 1)}, {"VALORUNIT", valor}, {"SOLICITADA", solicitada},
                                       {"FORNECIDA", fornecida}});
}

void ProductRulesTest::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Ordered by the short description, whatever matched.
    QTest::newRow("code or description, any case") << "abc" << QStringList{"abc", "CX-9", "XABC1"};
    // The blanks are dropped and the case ignored, so the three products found are the same as for
    // "abc".
    QTest::newRow("blanks around, capitals") << "  ABC " << QStringList{"abc", "CX-9", "XABC1"};
    QTest::newRow("part of a code") << "x-9" << QStringList{"CX-9"};
    QTest::newRow("part of a description") << "SEXTA" << QStringList{"P3"};
    // No text means no filter. The order shown follows Arruela, Caixa, Parafuso, Zinco, not the
    // codes.
    QTest::newRow("empty lists every product") << "" << QStringList{"abc", "CX-9", "P3", "XABC1"};
    QTest::newRow("nothing found") << "zzz" << QStringList{};
}

void ProductRulesTest::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    QueryDataset rows(ProductSearch::statement());
    rows.setConnectionName(m_conn.connectionName());
    // The typed text goes through pattern() before it is bound, so trimming, case and partial
    // matching are tested together with the statement that uses the result.
    rows.setParam(QStringLiteral("produto"), ProductSearch::pattern(typed));
    QVERIFY(rows.open());
    QStringList found;
    for (rows.first(); !rows.eof(); rows.next())
        found << rows.value(QStringLiteral("CODIGO")).toString();
    QCOMPARE(found, codes);
}

void ProductRulesTest::printedFigures_data()
{
    // Requests: (price, requested, supplied) each. Window: the figures the contract's lines show
    // (contractual price, rounded to cents); print: the printed list's (mean request price once
    // there is a request, nothing rounded).
    QTest::addColumn<double>("valorUnit");
    QTest::addColumn<double>("quantidade");
    // The request lists differ in length per row; an empty one stands for a line that nobody has
    // requested from yet.
    QTest::addColumn<QList<QList<double>>>("requests");
    QTest::addColumn<QList<double>>("window");   // FORNECIDO SOLICITADO QTRESTAC VLQTDADE VLRESTAC VLFORNECIDO VLSOLICITA VLTOTAL
    QTest::addColumn<QList<double>>("printed");  // the same eight and VLMEDIO

    // 3 x 1.235 = 3.705. The window shows 3.70, so the product is rounded and not the price (1.24
    // x 3 would give 3.72), and this half cent goes down. The print keeps 3.705, and its mean
    // price is 0 for want of requests.
    QTest::newRow("no requests") << 1.235 << 3.0 << QList<QList<double>>{}
                                 << QList<double>{0, 0, 3, 3.70, 3.70, 0, 0, 0}
                                 << QList<double>{0, 0, 3, 3.705, 3.705, 0, 0, 0, 0};
    // Supplied goods leave the requested figure: 30 - 20 = 10 still requested, and 100 - 30 = 70
    // remain. The mean is (2.00 + 3.00) / 2 = 2.50, not weighted by quantity, so 20 x 2.50 = 50
    // supplied and 10 x 2.50 = 25 requested in both views. They part on the contracted amount: 100
    // x 2.20 = 220 in the window, 100 x 2.50 = 250 in print.
    QTest::newRow("requested and supplied at two prices")
        << 2.2 << 100.0 << QList<QList<double>>{{2.00, 30, 0}, {3.00, 0, 20}}
        << QList<double>{20, 10, 70, 220.00, 154.00, 50, 25, 75}
        << QList<double>{20, 10, 70, 250.0, 175.0, 50, 25, 75, 2.5};
    // The remainder may go below zero and is not cut off: 10 - 15 = -5, worth -5 x 4.00 = -20 in
    // the window and -5 x 5.00 = -25 in print.
    QTest::newRow("requests beyond the quantity")
        << 4.0 << 10.0 << QList<QList<double>>{{5.00, 15, 12}}
        << QList<double>{12, 3, -5, 40.00, -20.00, 60, 15, 75}
        << QList<double>{12, 3, -5, 50.0, -25.0, 60, 15, 75, 5.0};
}

void ProductRulesTest::printedFigures()
{
    QFETCH(double, valorUnit);
    QFETCH(double, quantidade);
    QFETCH(QList<QList<double>>, requests);
    QFETCH(QList<double>, window);
    QFETCH(QList<double>, printed);
    QVERIFY(m_db->insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C1"}, {"ENTIDADE", kEntidade}}));
    QVERIFY(addLine(1, "C1", kEntidade, "L1", "P3", valorUnit, quantidade));
    // Requests are numbered from 1 in the order of the data row; the inner lists are read by
    // position as price, requested, supplied.
    int n = 0;
    for (const QList<double>& r : requests)
        QVERIFY(addRequest(1, ++n, r[0], r[1], r[2]));

    // The window's figures, as the contract's product lines calculate them.
    TableDataset lines(QStringLiteral("PRODCONTRATO"), {QStringLiteral("REGPRODUTO")});
    lines.setConnectionName(m_conn.connectionName());
    ContractFields::declareProductLineFields(lines);
    // The fields get a function that returns the connection rather than the connection itself.
    // Both field calls come before open(), so the calculated fields exist once the record is read.
    ContractFields::installProductLineFields(lines, [this] { return m_conn; });
    QVERIFY(lines.open());
    QCOMPARE(lines.recordCount(), 1);
    // Same order as the "window" column, since the loop below pairs the two by index.
    const QStringList names{"FORNECIDO", "SOLICITADO", "QTRESTAC", "VLQTDADE", "VLRESTAC", "VLFORNECIDO", "VLSOLICITA", "VLTOTAL"};
    // A tolerance of 1e-9 absorbs floating-point noise yet still tells 3.70 from 3.705, which is
    // the difference between the two views.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(qAbs(lines.asMoney(names[i]).toDouble() - window[i]) < 1e-9,
                 qPrintable(names[i] + QStringLiteral(" = ") + QString::number(lines.asMoney(names[i]).toDouble())));

    // Starts as false, so the check after the call passes only if printedLines() reports success
    // itself.
    bool ok = false;
    const QList<PrintedProductLine> list =
        ContractProducts::printedLines(m_conn, {2026, QStringLiteral("C1"), kEntidade}, false, &ok);
    QVERIFY(ok);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].descricao, QStringLiteral("Parafuso sextavado"));
    const PrintLineFigures& f = list[0].figures;
    // The order has to follow the "printed" column: the eight figures of the window and then the
    // mean price, which makes nine.
    const QList<double> got{f.fornecido, f.solicitado, f.qtRestac, f.vlQtdade, f.vlRestac, f.vlFornecido, f.vlSolicita, f.vlTotal, f.vlMedio};
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got[i] - printed[i]) < 1e-9, qPrintable(QStringLiteral("printed %1: %2").arg(i).arg(got[i], 0, 'f', 6)));
}

// Five lines cover a remainder above, at and below zero: 10 - 4 = 6, 10 - 10 = 0, 5 - 8 = -3, 7 -
// 0 = 7 and 0 - 0 = 0.
void ProductRulesTest::remainderFilter()
{
    QVERIFY(m_db->insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C1"}, {"ENTIDADE", kEntidade}}));
    QVERIFY(addLine(1, "C1", kEntidade, "L1", "P3", 2, 10));      // 4 requested: 6 left
    QVERIFY(addLine(2, "C1", kEntidade, "L1", "XABC1", 2, 10));   // all requested
    QVERIFY(addLine(3, "C1", kEntidade, "L2", "CX-9", 2, 5));     // more than contracted
    QVERIFY(addLine(4, "C1", kEntidade, "L2", "abc", 2, 7));      // no request
    QVERIFY(addLine(5, "C1", kEntidade, "L2", "P3", 2, 0));       // nothing contracted
    QVERIFY(addRequest(1, 1, 2, 4, 0));
    // Just 4 of the 10 were supplied, yet nothing remains: the remainder counts what was
    // requested, delivered or not.
    QVERIFY(addRequest(2, 2, 2, 10, 4));
    QVERIFY(addRequest(3, 3, 2, 8, 0));
    QVERIFY(addLine(6, "C2", kEntidade, "L1", "P3", 2, 10));      // another contract
    // Gives the line numbers in the order they are returned, so the comparisons fix the sequence
    // of the printed lines as well as their choice.
    auto codes = [this](bool onlyRemainder) {
        QStringList out;
        for (const PrintedProductLine& l : ContractProducts::printedLines(m_conn, {2026, QStringLiteral("C1"), kEntidade}, onlyRemainder))
            out << QString::number(l.regProduto);
        return out;
    };
    QCOMPARE(codes(false), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(codes(true), (QStringList{"1", "4"}));
}

void ProductRulesTest::lineRemovedWithItsRequests()
{
    QVERIFY(addLine(1, "C1", kEntidade, "L1", "P3", 2, 10));
    QVERIFY(addLine(2, "C1", kEntidade, "L1", "CX-9", 2, 10));
    QVERIFY(addRequest(1, 1, 2, 4, 0));
    QVERIFY(addRequest(1, 2, 2, 0, 4));
    QVERIFY(addRequest(2, 3, 2, 1, 0));
    // removeLine() answers with a string, and an empty one means that the removal succeeded.
    QCOMPARE(ContractProducts::removeLine(m_conn, 1), QString());
    QCOMPARE(m_db->scalar("select count(*) from PRODCONTRATO where REGPRODUTO = 1").toInt(), 0);
    QCOMPARE(m_db->scalar("select count(*) from SOLICPROD where REGPRODUTO = 1").toInt(), 0);
    QCOMPARE(m_db->scalar("select count(*) from SOLICPROD where REGPRODUTO = 2").toInt(), 1);
}

void ProductRulesTest::activeContracts_data()
{
    QTest::addColumn<bool>("onlyActive");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("contracts");
    // An empty user stands for no restriction by business unit.
    QTest::newRow("every contract") << false << QString() << QStringList{"ABERTO", "ENCERRADO", "SUSPENSO"};
    // ATIVO 1 is a closed phase; a suspended contract (999) is still printed.
    QTest::newRow("only active") << true << QString() << QStringList{"ABERTO", "SUSPENSO"};
    // The user is allowed OBRAS alone, so SUSPENSO, which belongs to SAUDE, is left out. The
    // closed contract stays, as onlyActive is off.
    QTest::newRow("a user's business units only") << false << QStringLiteral("joana") << QStringList{"ABERTO", "ENCERRADO"};
}

void ProductRulesTest::activeContracts()
{
    QFETCH(bool, onlyActive);
    QFETCH(QString, user);
    QFETCH(QStringList, contracts);
    const QList<std::tuple<QString, int, QString>> rows{{"ABERTO", 0, "OBRAS"}, {"ENCERRADO", 1, "OBRAS"}, {"SUSPENSO", 999, "SAUDE"}};
    int reg = 0;
    for (const auto& [contrato, ativo, unidade] : rows) {
        QVERIFY(m_db->insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", kEntidade}, {"ATIVO", ativo},
                                          {"UNIDADENEGOCIO", unidade}}));
        QVERIFY(addLine(++reg, contrato, kEntidade, "L1", "P3", 2, 1));
    }
    // Present in every data row, also those with an empty user, which shows that one user's
    // restriction does not leak into an unrestricted query.
    QVERIFY(m_db->insert("RESTRITO", {{"USUARIO", "joana"}, {"UNIDADENEGOCIO", "OBRAS"}}));
    // This contract is open, so in the rows without a user its entity is the one thing that keeps
    // it out of the result.
    QVERIFY(m_db->insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "OUTRA"}, {"ENTIDADE", "BETA SA"}, {"ATIVO", 0}}));
    QVERIFY(addLine(++reg, "OUTRA", "BETA SA", "L1", "P3", 2, 1));   // an entity not ticked

    EntityProductQuery query;
    query.entities = {kEntidade};
    query.onlyActive = onlyActive;
    query.restrictToUser = user;
    bool ok = false;
    const QList<EntityProductRow> found = EntityProducts::rows(m_conn, query, &ok);
    QVERIFY(ok);
    QStringList got;
    for (const EntityProductRow& r : found) {
        got << r.contrato;
        // The line stores the code P3 and no description, so this text has to come from the
        // catalogue.
        QCOMPARE(r.descricao, QStringLiteral("Parafuso sextavado"));
    }
    QCOMPARE(got, contracts);
}

void ProductRulesTest::lowestPriceOnly_data()
{
    QTest::addColumn<QList<EntityProductRow>>("rows");
    QTest::addColumn<QStringList>("lowest");   // code@price of lowestPrices
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("the cheaper of two entities")
        << QList<EntityProductRow>{offer("A", "1", "X", "x", "5.00"), offer("B", "2", "X", "x", "4.00")}
        << QStringList{"X@4.00"} << QStringList{"B/2/X@4.00"};
    // Ties at the lowest price all stay. The third offer is 0.001 dearer and goes, although it
    // would print as 4.00 too: prices are compared in full, not at cents.
    QTest::newRow("equal lowest offers all stay")
        << QList<EntityProductRow>{offer("A", "1", "X", "x", "4.00"), offer("B", "2", "X", "x", "4.00"),
                                   offer("C", "3", "X", "x", "4.001")}
        << QStringList{"X@4.00"} << QStringList{"A/1/X@4.00", "B/2/X@4.00"};
    // Entity A wins X at 3.00 and B wins Y at 8.50, so one entity's rows can be partly kept. The
    // survivors stay in their input order.
    QTest::newRow("each code on its own")
        << QList<EntityProductRow>{offer("A", "1", "X", "x", "3.00"), offer("A", "1", "Y", "y", "9.00"),
                                   offer("B", "2", "Y", "y", "8.50"), offer("B", "2", "X", "x", "3.50")}
        << QStringList{"X@3.00", "Y@8.50"} << QStringList{"A/1/X@3.00", "B/2/Y@8.50"};
}

void ProductRulesTest::lowestPriceOnly()
{
    QFETCH(QList<EntityProductRow>, rows);
    QFETCH(QStringList, lowest);
    QFETCH(QStringList, kept);
    const QHash<QString, Money> prices = EntityProducts::lowestPrices(rows);
    QStringList got;
    for (auto it = prices.cbegin(); it != prices.cend(); ++it)
        got << QStringLiteral("%1@%2").arg(it.key()).arg(it.value().toDouble(), 0, 'f', 2);
    // QHash iterates in no defined order, so the entries are sorted before they are compared with
    // the expected list.
    got.sort();
    QCOMPARE(got, lowest);
    // Shortens the list in place; QFETCH made a local copy, so the data row is not touched.
    EntityProducts::keepLowestOnly(rows);
    QCOMPARE(described(rows), kept);
}

void ProductRulesTest::orders_data()
{
    // Contracts, codes and descriptions sort differently on purpose: code X is Parafuso and Y is
    // Arruela, so ordering by code puts Y last and ordering by description puts it first.
    const QList<EntityProductRow> rows{offer("B", "9", "X", "Parafuso", "5.00"), offer("A", "7", "Y", "Arruela", "2.00"),
                                       offer("C", "8", "X", "Parafuso", "4.00"), offer("A", "6", "X", "Parafuso", "4.50")};
    QTest::addColumn<QList<EntityProductRow>>("rows");
    // Kept as an int, which needs no metatype of its own, and cast back to the enum in orders().
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("priceSecond");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("entity, ties in their order") << rows << int(EntityProductOrder::Entidade) << false
                                                 << QStringList{"A/7/Y@2.00", "A/6/X@4.50", "B/9/X@5.00", "C/8/X@4.00"};
    QTest::newRow("contract") << rows << int(EntityProductOrder::Contrato) << false
                              << QStringList{"A/6/X@4.50", "A/7/Y@2.00", "C/8/X@4.00", "B/9/X@5.00"};
    // Without the price as second key the three X rows keep their input order B, C, A, so the sort
    // has to be stable.
    QTest::newRow("code") << rows << int(EntityProductOrder::Codigo) << false
                          << QStringList{"B/9/X@5.00", "C/8/X@4.00", "A/6/X@4.50", "A/7/Y@2.00"};
    // Within X the prices now decide: 4.00, 4.50, 5.00. Y stays last although 2.00 is the lowest
    // of all, as the price ranks below the code.
    QTest::newRow("code, then price") << rows << int(EntityProductOrder::Codigo) << true
                                      << QStringList{"C/8/X@4.00", "A/6/X@4.50", "B/9/X@5.00", "A/7/Y@2.00"};
    QTest::newRow("description") << rows << int(EntityProductOrder::Descricao) << false
                                 << QStringList{"A/7/Y@2.00", "B/9/X@5.00", "C/8/X@4.00", "A/6/X@4.50"};
    QTest::newRow("description, then price") << rows << int(EntityProductOrder::Descricao) << true
                                             << QStringList{"A/7/Y@2.00", "C/8/X@4.00", "A/6/X@4.50", "B/9/X@5.00"};
}

void ProductRulesTest::orders()
{
    QFETCH(QList<EntityProductRow>, rows);
    QFETCH(int, order);
    QFETCH(bool, priceSecond);
    QFETCH(QStringList, ordered);
    EntityProducts::order(rows, EntityProductOrder(order), priceSecond);
    QCOMPARE(described(rows), ordered);
}

void ProductRulesTest::contractReport()
{
    QVERIFY(m_db->insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C1"}, {"ENTIDADE", kEntidade}}));
    QVERIFY(addLine(1, "C1", kEntidade, "PE-01", "P3", 2.2, 100));
    QVERIFY(addLine(2, "C1", kEntidade, "PE-01", "CX-9", 10, 3));
    QVERIFY(addLine(3, "C1", kEntidade, "N/C", "XABC1", 1.5, 4));
    QVERIFY(addRequest(1, 1, 2.00, 30, 0));
    QVERIFY(addRequest(1, 2, 3.00, 0, 20));
    // The renderer is given *table, so the table is held in a local that lives until the PDF has
    // been written.
    const std::unique_ptr<MemoryTable> table =
        ProductReports::contractProductsTable(ContractProducts::printedLines(m_conn, {2026, QStringLiteral("C1"), kEntidade}, false));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("contrato.pdf"));
    ReportRenderer renderer(ProductReports::contractProductsLayout(), *table, ReportHeader{QStringLiteral("EMPRESA MODELO"), {}, {}, {}});
    QVERIFY(renderer.writePdf(pdf));
    // simplified() turns each run of blanks and line breaks into one space, so a whole printed row
    // can be matched as one string whatever the column gaps.
    const QString text = ReadBack::pdfText(pdf).simplified();
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE PRODUTOS DO CONTRATO")));
    QVERIFY(text.contains(QStringLiteral("LICITAÇÃO: PE-01")));
    QVERIFY(text.contains(QStringLiteral("LICITAÇÃO: N/C")));
    QVERIFY(text.contains(QStringLiteral("VALOR MÉDIO")));
    // Line 1 at its mean request price 2.50: 250.00 contracted, 25.00 requested, 50.00 supplied,
    // 175.00 left; line 2 without requests at its own price: 30.00 contracted and left.
    QVERIFY(text.contains(QStringLiteral("Parafuso sextavado CT 2.20 100 250.00 10 25.00 20 50.00 70 175.00 2.50")));
    QVERIFY(text.contains(QStringLiteral("Caixa abcd UN 10.00 3 30.00 0 0.00 0 0.00 3 30.00 0.00")));
    // Each tender's totals, then the report's.
    QVERIFY(text.contains(QStringLiteral("TOTAIS DA LICITAÇÃO ................................ 280.00 25.00 50.00 205.00")));
    QVERIFY(text.contains(QStringLiteral("TOTAIS DA LICITAÇÃO ................................ 6.00 0.00 0.00 6.00")));
    // The sums of both tenders: 280.00 + 6.00 = 286.00 and 205.00 + 6.00 = 211.00.
    QVERIFY(text.contains(QStringLiteral("TOTAIS ..................................................... 286.00 25.00 50.00 211.00")));
    // The tenders follow the lines and not the alphabet, which would put N/C first. Both texts
    // were found above, so neither index is -1.
    QVERIFY(text.indexOf(QStringLiteral("PE-01")) < text.indexOf(QStringLiteral("N/C")));
}

void ProductRulesTest::entityReportBandsEvenRows()
{
    QList<EntityProductRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows << offer(QStringLiteral("ENTIDADE %1").arg(i), QStringLiteral("CT-%1").arg(i), QStringLiteral("P%1").arg(i),
                      QStringLiteral("Produto %1").arg(i), "1.25");
    const std::unique_ptr<MemoryTable> table = ProductReports::entityProductsTable(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("entidades.pdf"));
    ReportRenderer renderer(ProductReports::entityProductsLayout(), *table, ReportHeader{QStringLiteral("EMPRESA MODELO"), {}, {}, {}});
    QVERIFY(renderer.writePdf(pdf));
    const QString text = ReadBack::pdfText(pdf).simplified();
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE ENTIDADES x PRODUTOS")));
    // A single arg(i) fills every %1, giving for row 2 "P2 Produto 2 1.25 ENTIDADE 2 CT-2".
    for (int i = 1; i <= 5; ++i)
        QVERIFY(text.contains(QStringLiteral("P%1 Produto %1 1.25 ENTIDADE %1 CT-%1").arg(i)));

    // The page as a picture: a grey band (211) behind rows 2 and 4 only.
    QProcess raster;
    // At 72 dpi one pixel is one PDF point, so the rows of the picture can be compared directly
    // with the text positions from pdftotext. With -singlefile the picture gets no page number in
    // its name.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("entidades"))});
    QVERIFY(raster.waitForFinished(60000) && raster.exitCode() == 0);
    const QImage page(dir.filePath(QStringLiteral("entidades.png")));
    QVERIFY(!page.isNull());
    const int x = 300;   // right of the descriptions, left of the prices
    QList<int> bandStarts;
    bool inBand = false;
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(x, y);
        // Red may be off by up to 3 from 211 to allow for rendering, but the three channels have
        // to be equal, which rules out tinted pixels.
        const bool grey = qAbs(c.red() - 211) < 4 && c.red() == c.green() && c.green() == c.blue();
        // Records the first grey pixel of a run; inBand keeps the rest of the same band from
        // counting again.
        if (grey && !inBand)
            bandStarts << y;
        inBand = grey;
    }
    QCOMPARE(bandStarts.size(), 2);
    // Where the rows' texts stand: the bands hold the second and the fourth.
    const QString bbox = ReadBack::toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Finds the word in the -bbox output, then goes back to the nearest yMin before it, which
    // belongs to the same word element. The 6 skips the characters of yMin=" itself. The word has
    // to be on the page, which the text check above has settled for these contracts.
    auto rowTop = [&bbox](const QString& word) {
        const int at = bbox.indexOf(QStringLiteral(">%1</word>").arg(word));
        const int yMin = bbox.lastIndexOf(QStringLiteral("yMin=\""), at);
        return bbox.mid(yMin + 6, bbox.indexOf(QLatin1Char('"'), yMin + 6) - yMin - 6).toDouble();
    };
    // Indexes 0 and 1 rely on the size check above. Up to 6 points are allowed because a band
    // starts at the edge of its row and the text a little apart from it.
    for (const auto& [band, row] : QList<QPair<int, QString>>{{0, "CT-2"}, {1, "CT-4"}})
        QVERIFY2(qAbs(bandStarts[band] - rowTop(row)) < 6, qPrintable(QStringLiteral("band %1 at %2, row %3 at %4")
                                                                        .arg(band).arg(bandStarts[band]).arg(row).arg(rowTop(row))));
}

// The test class is defined in this .cpp, so the moc output is included below it; without it the
// slots could not be found or linked.
QTEST_MAIN(ProductRulesTest)
#include "tst_productrules.moc"
