// The import into the product catalogue, on a fixture database, and the importer's window.
#include "ProductImportWindow.h"
#include "FirebirdPeer.h"
#include "Installation.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"
#include "HostileWorkbooks.h"
#include "Workbooks.h"
#include "products/ProductImport.h"
#include "readonly/ReadOnlyLook.h"
#include "sheet/LegacyWorkbook.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace Workbooks;

// The 26 letters after "C-" bring the code to 28 characters, 8 more than the CODIGO column takes.
// A code that is too long leaves its whole row out, whereas the two long texts below are only cut.
const QString kLongCode = QStringLiteral("C-ABCDEFGHIJKLMNOPQRSTUVWXYZ");   // 28 characters
// Ten characters more than the 120 the import keeps of a short description, so the stored text
// must equal left(120).
const QString kLongDescription = QString(130, QLatin1Char('d'));
// Four characters over the 20 kept of an NCM: what gets stored is "7318.15.00-EX-01-ABC".
const QString kLongNcm = QStringLiteral("7318.15.00-EX-01-ABCDEFG");            // 24 characters

// The rows a user's workbook holds: updates, inserts, cut texts, rows that cannot be stored,
// and rows after the first empty code that are never read.
QList<Row> productSheet()
{
    // Position in this list plus one is the sheet row the messages name, with the header as row 1.
    // P1, p1, 42 and CORTES (rows 2, 3, 7 and 8) get stored; rows 4, 5, 6, 9 and 10 are left out;
    // the blanks in row 11 end the reading, so DEPOIS in row 12 never counts. Moving or adding a
    // row means changing productSheetMessage and the expected catalogues as well.
    return {
        {text("Código"), text("Descrição curta"), text("Descrição"), text("NCM"), text("Unidade"), text("Valor")},
        {text("P1"), text("Parafuso novo"), text("Parafuso sextavado M8"), number(73181500), text("UN"),
         number(1500, "\"R$ \"#,##0.00")},
        {text("p1"), text("Porca"), {}, {}, text("CX"), number(1500, "#,##0.00")},
        {text("  " + kLongCode + "  "), text("Longo"), {}, {}, {}, number(1, "0.00")},
        {text("SEM-DESC"), {}, {}, {}, {}, number(10, "0.00")},
        {text("SEM-VALOR"), text("Arruela"), {}, {}, {}, text("sob consulta")},
        {number(42), text("Prego"), {}, {}, {}, number(2.5, "#,##0.00")},
        {text("CORTES"), text(kLongDescription), text("Descrição € completa"), text(kLongNcm), text("UNIDADES-X"), number(20, "0.00")},
        {text("NEGATIVO"), text("Arruela"), {}, {}, {}, number(-20, "0.00")},
        {text("INTEIRO"), text("Prego"), {}, {}, {}, number(1500)},
        {text("   "), text("fim")},
        {text("DEPOIS"), text("não lido"), {}, {}, {}, number(1, "0.00")},
    };
}

// What the import of that sheet tells.
QString productSheetMessage(int inserted, int updated)
{
    // Only the first two counts depend on what the catalogue held before: 3 and 1 when P1 is
    // already there, 4 and 0 when it is empty. The five rows left out and the three cut texts
    // follow from the sheet alone. The code in row 4 is counted as 28 characters although its cell
    // has four blanks around it, so the count is taken after trimming.
    return QStringLiteral("Importação finalizada: %1 incluídos, %2 alterados, 5 deixados de fora\n").arg(inserted).arg(updated)
         + QStringLiteral("Leitura encerrada na linha 11: código vazio; as linhas abaixo não foram lidas.\n"
                          "\n"
                          "Linhas deixadas de fora:\n"
                          "Linha 4: código com 28 caracteres, mais que os 20 da coluna\n"
                          "Linha 5: descrição curta não informada\n"
                          "Linha 6: valor (coluna F) \"sob consulta\" sem algarismos\n"
                          "Linha 9: valor (coluna F) \"-20,00\" com sinal\n"
                          "Linha 10: valor (coluna F) \"1500\" sem casas decimais\n"
                          "\n"
                          "Linhas gravadas com textos cortados:\n"
                          "Linha 8: descrição curta cortada em 120 caracteres, NCM cortado em 20 caracteres, "
                          "unidade cortada em 8 caracteres");
}

// One row of PRODUTOS without its code, which is the key of the map in catalogue(). The fields
// stand in the order that catalogue() and the expected maps fill them by position, so reordering
// them would silently swap texts. The defaulted equality is what lets two whole maps be compared.
struct Product {
    QString descricao, descCompleta, ncm, unidade, valor;
    bool operator==(const Product&) const = default;
};

// Found by QCOMPARE through argument lookup.
[[maybe_unused]] char* toString(const Product& p)
{
    // QtTest releases the returned text with delete[], so it has to come from qstrdup and not
    // point into a temporary.
    const QString text = QStringList{p.descricao, p.descCompleta, p.ncm, p.unidade, p.valor}.join(u'|');
    return qstrdup(text.toUtf8().constData());
}

// The catalogue as a new connection sees it.
QMap<QString, Product> catalogue(TestDatabase& db)
{
    // The map tells upper from lower case, so P1 and p1 remain two products. Its order is by code,
    // which makes the comparisons independent of the order the database returns.
    QMap<QString, Product> out;
    // A connection of its own sees only what has been committed, so an import that forgot to
    // commit would show up here as missing rows.
    QSqlDatabase c = db.connect();
    QSqlQuery q(c);
    // A failed query gives an empty map, which then differs from any expected map that holds
    // products.
    if (!q.exec(QStringLiteral("select CODIGO, DESCRICAO, DESCCOMPLETA, NCM, UNIDADE, VALORBASE from PRODUTOS")))
        return out;
    while (q.next()) {
        const auto value = moneyFromValue(q.value(5));
        // DESCCOMPLETA arrives as bytes and is decoded as Windows-1252, which the "€" in the
        // CORTES row puts to the test. A value that gives no amount becomes the text "null", so it
        // cannot be mistaken for zero.
        out.insert(q.value(0).toString(), {q.value(1).toString(), Win1252::decode(q.value(2).toByteArray()), q.value(3).toString(),
                                           q.value(4).toString(), value ? value->toPlainString() : QStringLiteral("null")});
    }
    return out;
}

} // namespace

// Lets a cell be held in a QVariant, as the values of test data columns are; readingEndIsTold_data
// has a column of whole rows. The macro specialises a template, so it must stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Workbooks::Cell)

class ProductImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void valueFromShownText_data();
    void valueFromShownText();
    void endMessage_data();
    void endMessage();
    void importsIntoCatalogue_data();
    void importsIntoCatalogue();
    void codesAlikeInTheirFirstCharacters();
    void hostileWorkbooksStoreNothing();
    void damagedSheetKeepsRowsBefore_data();
    void damagedSheetKeepsRowsBefore();
    void productDeletedMeanwhile();
    void emptyFirstCodeImportsNothing();
    void readingEndIsTold_data();
    void readingEndIsTold();
    void legacyWithoutLibreOffice();
    void windowWithoutDatabase_data();
    void windowWithoutDatabase();
    void serverThatDoesNotAnswer_data();
    void serverThatDoesNotAnswer();
    void dataFolderOfTheReadme_data();
    void dataFolderOfTheReadme();
    void windowImport();

private:
    // Holds the workbooks that the tests write and is deleted with the test object. Several tests
    // reuse fixed names in it, which works because they run one after another.
    QTemporaryDir m_dir;
    // Path of the workbook made from productSheet(), written once and afterwards only read, by
    // importsIntoCatalogue and windowImport.
    QString m_workbook;
};

void ProductImportTest::initTestCase()
{
    // When a check fails in initTestCase, QtTest skips all the other tests, so none of them runs
    // without the folder or the workbook.
    QVERIFY(m_dir.isValid());
    m_workbook = m_dir.filePath(QStringLiteral("produtos.xlsx"));
    QVERIFY(write(m_workbook, {productSheet()}));
}

void ProductImportTest::valueFromShownText_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");    // "" when the row is left out
    QTest::addColumn<QString>("reason");   // why, after the text seen
    // The two helpers keep the columns exclusive: a stored row has a value and no reason, a row
    // left out has a reason and no value. valueFromShownText relies on that to know which outcome
    // to expect.
    auto stored = [](const char* name, const QString& shown, const QString& value) {
        QTest::newRow(name) << shown << value << QString();
    };
    auto leftOut = [](const char* name, const QString& shown, const QString& reason) {
        QTest::newRow(name) << shown << QString() << reason;
    };
    stored("comma decimals", "1500,00", "1500.00");
    stored("point decimals", "1500.00", "1500.00");
    // With both signs present, the last one marks the decimals and the other one groups the
    // thousands; the next row has the same amount with the signs swapped.
    stored("grouped with points", "1.234.567,89", "1234567.89");
    stored("grouped with commas", "1,234,567.89", "1234567.89");
    stored("currency sign", "R$ 1.500,00", "1500.00");
    stored("accounting blanks", " R$ 1.500,00 ", "1500.00");
    stored("currency after", "2,50 BRL", "2.50");
    stored("euro sign", "€ 2,50", "2.50");
    stored("leading zeros", "000,05", "0.05");
    stored("zero", "0,00", "0.00");
    // Fourteen digits before the decimals are still kept; the row "beyond the amounts kept" has
    // fifteen and is refused.
    stored("largest amount kept", "99.999.999.999.999,99", "99999999999999.99");
    leftOut("no decimals", "1500", "\"1500\" sem casas decimais");
    // A single point followed by three digits counts as grouping, so "1.500" is fifteen hundred
    // without decimals and is refused. The comma is not treated alike: "1,005" further down is
    // refused for having three decimals.
    leftOut("no decimals, grouped", "1.500", "\"1.500\" sem casas decimais");
    leftOut("a thousand and five", "1.005", "\"1.005\" sem casas decimais");
    leftOut("one decimal", "1500,0", "\"1500,0\" com 1 casa decimal");
    leftOut("one decimal, point", "2.5", "\"2.5\" com 1 casa decimal");
    leftOut("three decimals", "1,005", "\"1,005\" com 3 casas decimais");
    leftOut("three decimals, grouped", "1.500,125", "\"1.500,125\" com 3 casas decimais");
    leftOut("negative", "-5,00", "\"-5,00\" com sinal");
    // The sign is found even with the currency between it and the digits, and brackets around the
    // amount count as a sign too. Were either overlooked, a negative amount would be stored as a
    // positive one.
    leftOut("negative currency", "-R$ 1.500,00", "\"-R$ 1.500,00\" com sinal");
    leftOut("negative in brackets", "(1.500,00)", "\"(1.500,00)\" com sinal");
    leftOut("plus sign", "+5,00", "\"+5,00\" com sinal");
    leftOut("scientific", "1E+12", "\"1E+12\" em notação científica");
    leftOut("scientific, small e", "1e308", "\"1e308\" em notação científica");
    leftOut("scientific of General", "1,23457E+11", "\"1,23457E+11\" em notação científica");
    // It does have two decimals before the exponent, so the notation must be recognised before the
    // decimals are judged; otherwise 1,50E+03 could pass as 1,50.
    leftOut("scientific with decimals", "1,50E+03", "\"1,50E+03\" em notação científica");
    leftOut("percent", "12,30%", "\"12,30%\" em percentual");
    leftOut("no digit", "sob consulta", "\"sob consulta\" sem algarismos");
    // The reason quotes the text without its outer blanks, "R$ -", and the dash is not taken for a
    // sign because there are no digits.
    leftOut("accounting zero", " R$ -   ", "\"R$ -\" sem algarismos");
    leftOut("empty", "", "vazio");
    leftOut("beyond the amounts kept", "999999999999999,99", "\"999999999999999,99\" grande demais");
    // The two decimals are right, but the group "50" has only two digits, so the text as a whole
    // does not have the form of an amount.
    leftOut("broken grouping", "1.50,00", "\"1.50,00\" fora da forma de um valor com duas casas decimais");
    leftOut("a date", "05/03/2024", "\"05/03/2024\" fora da forma de um valor com duas casas decimais");
}

void ProductImportTest::valueFromShownText()
{
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QString why;
    // The leading "::" is needed: inside the class, the plain name would find this test slot and
    // not the function it tests.
    const auto money = ::valueFromShownText(shown, &why);
    // The expected text goes through Money::parse so that both sides are written with the same
    // number of decimals. No amount is compared as an empty text.
    QCOMPARE(money ? money->toPlainString() : QString(), value.isEmpty() ? QString() : Money::parse(value)->toPlainString());
    // An accepted text must leave the reason empty, and a refused one must name column F before
    // the reason given in the row.
    QCOMPARE(why, reason.isEmpty() ? QString() : QStringLiteral("valor (coluna F) ") + reason);
}

void ProductImportTest::endMessage_data()
{
    // 0 is an import that ran through, 1 a damage after one product, 2 a damage before any
    // product, 3 a workbook that could not be read at all. endMessage builds its result from this
    // number.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Of the twelve rows left out, ten are listed and the last line counts the other two.
    QTest::newRow("long lists end with a count")
        << 0
        << QStringLiteral("Importação finalizada: 1 incluídos, 0 alterados, 12 deixados de fora\n\nLinhas deixadas de fora:\n"
                          "Linha 2: r\nLinha 3: r\nLinha 4: r\nLinha 5: r\nLinha 6: r\nLinha 7: r\nLinha 8: r\nLinha 9: r\n"
                          "Linha 10: r\nLinha 11: r\n… e mais 2 linhas.");
    // A single product has wording of its own, "Foi gravado 1 produto"; the plural form is checked
    // in damagedSheetKeepsRowsBefore.
    QTest::newRow("one product before a damage")
        << 1
        << QStringLiteral("A planilha \"Produtos\" está danificada: x\nFoi gravado 1 produto (1 incluídos, 0 alterados, 12 deixados "
                          "de fora), das linhas lidas até a linha 14 da planilha; as linhas seguintes não foram lidas.\n\n"
                          "Linhas deixadas de fora:\n"
                          "Linha 2: r\nLinha 3: r\nLinha 4: r\nLinha 5: r\nLinha 6: r\nLinha 7: r\nLinha 8: r\nLinha 9: r\n"
                          "Linha 10: r\nLinha 11: r\n… e mais 2 linhas.");
    QTest::newRow("damage before any product")
        << 2 << QStringLiteral("A planilha \"Produtos\" está danificada: x\nNenhum produto foi gravado.");
    QTest::newRow("a workbook not read tells only why") << 3 << QStringLiteral("O arquivo a.xlsx está danificado.");
}

void ProductImportTest::endMessage()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // The result is filled in by hand, so the wording is tested without a workbook or a database.
    ProductImportResult r;
    if (kind < 2) {
        r.inserted = 1;
        // Rows 2 to 13 are the twelve left out, which makes row 14, the last one read, the row of
        // the one product inserted.
        r.lastRow = 14;
        for (int row = 2; row <= 13; ++row)
            r.leftOut.append({row, QStringLiteral("r")});
    } else {
        r.lastRow = 1;
    }
    if (kind == 1 || kind == 2) {
        r.error = QStringLiteral("A planilha \"Produtos\" está danificada: x");
        // This flag separates the two kinds of error: with it the message goes on to say what was
        // stored, or that nothing was; without it, as for kind 3, the error text stands alone.
        r.partial = true;
    } else if (kind == 3) {
        r.error = QStringLiteral("O arquivo a.xlsx está danificado.");
    }
    QCOMPARE(importMessage(r), message);
}

void ProductImportTest::importsIntoCatalogue_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls through LibreOffice") << "xls";
}

void ProductImportTest::importsIntoCatalogue()
{
    QFETCH(QString, format);
    QString workbook = m_workbook;
    // The .xls is converted from the very same workbook, so both formats must give the same
    // counts, messages and catalogue.
    if (format == u"xls") {
        workbook = convert(m_workbook, format, m_dir.path(), m_dir.filePath(QStringLiteral("perfil")));
        // Guards against a conversion that wrote nothing or another format, after which the row
        // would no longer test the old format.
        QVERIFY2(LegacyWorkbook::isLegacy(workbook), "soffice could not write the .xls");
    }
    TestDatabase db;
    QVERIFY(db.isValid());
    // P1 is there beforehand with other values, so the import has to update it, unit KG to UN
    // included. X9 is not in the sheet and must come out unchanged.
    QVERIFY(db.insert("PRODUTOS", {{"CODIGO", "P1"}, {"DESCRICAO", "Velho"}, {"UNIDADE", "KG"}, {"VALORBASE", "1.00"}}));
    QVERIFY(db.insert("PRODUTOS", {{"CODIGO", "X9"}, {"DESCRICAO", "Intocado"}, {"VALORBASE", "3.00"}}));

    QSqlDatabase connection = db.connect();
    const ProductImportResult result = ProductImport(connection).run(workbook);
    QCOMPARE(result.error, QString());
    QVERIFY(result.finished);
    // Inserted are p1, 42 and CORTES. p1 counts as new although P1 exists, because codes are told
    // apart by case.
    QCOMPARE(result.inserted, 3);
    QCOMPARE(result.updated, 1);
    QCOMPARE(importMessage(result), productSheetMessage(3, 1));

    // Committed at the end of the import: a second connection sees every row at once.
    const QMap<QString, Product> expected = {
        {"P1", {"Parafuso novo", "Parafuso sextavado M8", "73181500", "UN", "1500.0000"}},
        {"p1", {"Porca", "", "", "CX", "1500.0000"}},
        {"42", {"Prego", "", "", "", "2.5000"}},
        {"CORTES", {kLongDescription.left(120), "Descrição € completa", kLongNcm.left(20), "UNIDADES", "20.0000"}},
        {"X9", {"Intocado", "", "", "", "3.0000"}},
    };
    // Comparing the whole map also proves that nothing else got in, neither a row left out nor
    // DEPOIS from below the end.
    QCOMPARE(catalogue(db), expected);

    // The same workbook again changes nothing further.
    const ProductImportResult again = ProductImport(connection).run(workbook);
    QVERIFY(again.finished);
    QCOMPARE(again.inserted, 0);
    // The four products stored by the first run are now all found, so each is an update and none
    // is inserted twice.
    QCOMPARE(again.updated, 4);
    QCOMPARE(again.leftOut.size(), 5);
    QCOMPARE(catalogue(db), expected);
}

void ProductImportTest::codesAlikeInTheirFirstCharacters()
{
    // Cut to the column, both codes would be the product already there.
    TestDatabase db;
    QVERIFY(db.isValid());
    // The code fills the column exactly with its 20 letters, A to T. The first two codes of the
    // sheet begin with the same 20 and go on, to 29 and 26 characters.
    QVERIFY(db.insert("PRODUTOS", {{"CODIGO", "ABCDEFGHIJKLMNOPQRST"}, {"DESCRICAO", "Já cadastrado"}, {"VALORBASE", "7.00"}}));
    const QString path = m_dir.filePath(QStringLiteral("codigos.xlsx"));
    QVERIFY(write(path, {{{text("Código")},
                          {text("ABCDEFGHIJKLMNOPQRST-PARAFUSO"), text("Parafuso"), {}, {}, {}, text("1,00")},
                          {text("ABCDEFGHIJKLMNOPQRST-PORCA"), text("Porca"), {}, {}, {}, text("2,00")},
                          {text("ABCDEFGHIJKLMNOPQRST"), text("Exato"), {}, {}, {}, text("3,00")}}}));
    const ProductImportResult result = ProductImport(db.connect()).run(path);
    QVERIFY(result.finished);
    QCOMPARE(importMessage(result), QStringLiteral("Importação finalizada: 0 incluídos, 1 alterados, 2 deixados de fora\n"
                                                   "\n"
                                                   "Linhas deixadas de fora:\n"
                                                   "Linha 2: código com 29 caracteres, mais que os 20 da coluna\n"
                                                   "Linha 3: código com 26 caracteres, mais que os 20 da coluna"));
    // Only the exact code may change the product. Had a longer code been cut instead, its row
    // would have counted as a further update of this same product.
    const QMap<QString, Product> expected = {{"ABCDEFGHIJKLMNOPQRST", {"Exato", "", "", "", "3.0000"}}};
    QCOMPARE(catalogue(db), expected);
}

void ProductImportTest::hostileWorkbooksStoreNothing()
{
    // Each workbook holds a good product in row 2 before what passes the limits.
    TestDatabase db;
    QVERIFY(db.isValid());
    // One connection and one database serve all the cases, so a product left behind by one case
    // would also make the later counts fail.
    QSqlDatabase connection = db.connect();
    const QString path = m_dir.filePath(QStringLiteral("hostil.xlsx"));
    for (const HostileWorkbooks::Case& c : HostileWorkbooks::cases()) {
        QVERIFY2(HostileWorkbooks::write(path, c), c.name);
        const ProductImportResult result = ProductImport(connection).run(path);
        // The case's name is given as the message because the loop has no data rows that would
        // tell which workbook failed.
        QVERIFY2(!result.finished, c.name);
        QCOMPARE(result.inserted + result.updated, 0);
        QCOMPARE(importMessage(result), QStringLiteral("O arquivo hostil.xlsx passa dos limites de uma planilha do Excel: %1.\n"
                                                       "Nenhum produto foi gravado.").arg(c.refusal));
        // Zero here means that the good product in row 2 was not kept either: passing a limit
        // undoes the import as a whole, unlike a damaged sheet, whose earlier rows stay.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from PRODUTOS")).toInt(), 0);
    }
}

void ProductImportTest::damagedSheetKeepsRowsBefore_data()
{
    QTest::addColumn<bool>("compressedDataDamaged");
    QTest::newRow("sheet cut short") << false;
    QTest::newRow("compressed data damaged") << true;
}

void ProductImportTest::damagedSheetKeepsRowsBefore()
{
    QFETCH(bool, compressedDataDamaged);
    TestDatabase db;
    QVERIFY(db.isValid());
    QList<Row> sheet = {{text("Código")}};
    // Product i lies in sheet row i + 1, because of the header. The code is padded to four digits,
    // D0001 to D3000, so that the order of the texts is the order of the numbers, which
    // max(CODIGO) at the end depends on.
    for (int i = 1; i <= 3000; ++i)
        sheet.append({text(QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'))), text("Produto de catálogo com descrição"),
                      {}, {}, {}, number(i, "#,##0.00")});
    const QString path = m_dir.filePath(QStringLiteral("danificada.xlsx"));
    QVERIFY(write(path, {sheet}));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray xml = readPart(path, part);
    if (compressedDataDamaged) {
        // Bytes in the middle of the deflated sheet overwritten, as a copy broken off mid-file leaves it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        // The name of a part stands in the zip just before its data, and the first occurrence is
        // that one; the directory at the end of the file repeats it later. Counting from there
        // puts the damage inside the sheet's own data.
        const qsizetype name = data.indexOf(part.toUtf8());
        QVERIFY(name > 0);
        const qsizetype at = name + part.size() + 20000;
        // Makes sure that the 64 bytes fit in the file; if the sheet compressed to much less, the
        // test must fail here and not write past the end of the array.
        QVERIFY(at + 64 < data.size());
        for (int i = 0; i < 64; ++i)
            data[at + i] = char(0xA5 ^ i);
        // The array has kept its length, so writing it from the start replaces the file exactly,
        // with no old bytes left behind it.
        f.seek(0);
        f.write(data);
        f.close();
    } else {
        // Everything from row 2781 on is dropped, closing tags included. The last whole row is
        // 2780, which holds product 2779.
        QVERIFY(replacePart(path, part, xml.left(xml.indexOf("<row r=\"2781\""))));
    }
    const ProductImportResult result = ProductImport(db.connect()).run(path);
    QVERIFY(!result.finished);
    QVERIFY(result.partial);
    const int stored = db.scalar(QStringLiteral("select count(*) from PRODUTOS")).toInt();
    // How many rows can still be read before the damaged bytes depends on the compression, so only
    // the bounds are fixed here. The exact number is checked just for the sheet cut short.
    QVERIFY(stored > 0 && stored < 3000);
    QCOMPARE(result.inserted, stored);
    // Every row read was stored, so the last row is the number of products plus one for the
    // header: 2779 products end in row 2780.
    QCOMPARE(result.lastRow, stored + 1);
    if (!compressedDataDamaged)
        QCOMPARE(stored, 2779);
    const QString message = importMessage(result);
    QVERIFY2(message.startsWith(QStringLiteral("A planilha \"Sheet1\" está danificada: ")), qPrintable(message));
    // The first arg replaces both places marked %1, so the number of products stored and the
    // number inserted must agree.
    QVERIFY2(message.endsWith(QStringLiteral("\nForam gravados %1 produtos (%1 incluídos, 0 alterados, 0 deixados de fora), "
                                             "das linhas lidas até a linha %2 da planilha; as linhas seguintes não foram lidas.")
                                  .arg(stored).arg(stored + 1)),
             qPrintable(message));
    // The last row stored is the one the message names.
    QCOMPARE(db.scalar(QStringLiteral("select max(CODIGO) from PRODUTOS")).toString(),
             QStringLiteral("D%1").arg(stored, 4, 10, QLatin1Char('0')));
}

void ProductImportTest::productDeletedMeanwhile()
{
    // The catalogue is read once: a product that the main program deletes during the import
    // must not be counted as updated while nothing was stored.
    TestDatabase db;
    QVERIFY(db.isValid());
    QList<Row> sheet = {{text("Código")}};
    for (int i = 1; i <= 300; ++i) {
        const QString code = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(db.insert("PRODUTOS", {{"CODIGO", code}, {"DESCRICAO", "Antigo"}}));
        sheet.append({text(code), text("Novo"), {}, {}, {}, number(1, "0.00")});
    }
    const QString path = m_dir.filePath(QStringLiteral("trezentos.xlsx"));
    QVERIFY(write(path, {sheet}));
    ProductImport import(db.connect());
    // The delete goes through a second connection, as it would from another program; on the
    // import's own connection it would belong to the import's transaction.
    QSqlDatabase other = db.connect();
    bool deleted = false;
    import.progress = [&](int) -> bool {
        // Runs at the first call of progress, and again at later calls only if a step failed. The
        // flag turns true after the commit and is checked below, so the test cannot pass without
        // the product having really been deleted.
        if (!deleted)
            deleted = other.transaction() && QSqlQuery(other).exec(QStringLiteral("delete from PRODUTOS where CODIGO = 'K250'"))
                   && other.commit();
        return true;
    };
    const ProductImportResult result = import.run(path);
    QVERIFY(deleted);
    QVERIFY(result.finished);
    // 300 products less K250, whichever way the import deals with the missing one.
    QCOMPARE(result.updated, 299);
    // Stored again, or listed when the database refuses it (a snapshot transaction conflicts with
    // the delete): never counted as updated with nothing stored.
    const QVariant description = db.scalar(QStringLiteral("select DESCRICAO from PRODUTOS where CODIGO = 'K250'"));
    if (result.inserted == 1) {
        QCOMPARE(description.toString(), QStringLiteral("Novo"));
    } else {
        // An invalid value means that the query found no row: the product is gone and must
        // therefore be listed, once, under row 251 (250 plus the header).
        QVERIFY(!description.isValid());
        QCOMPARE(result.leftOut.size(), 1);
        QCOMPARE(result.leftOut[0].row, 251);
        QVERIFY(result.leftOut[0].reason.startsWith(QStringLiteral("a base de dados recusou o produto: ")));
    }
}

void ProductImportTest::emptyFirstCodeImportsNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString path = m_dir.filePath(QStringLiteral("vazia.xlsx"));
    // Row 2 has a description but no code, which is enough to end the reading at once. P2 in row 3
    // is not looked at, so it does not appear among the rows left out either.
    QVERIFY(write(path, {{{text("Código")}, {{}, text("sem código")}, {text("P2"), text("Depois"), {}, {}, {}, number(1)}}}));
    const ProductImportResult result = ProductImport(db.connect()).run(path);
    QVERIFY(result.finished);
    QCOMPARE(result.inserted + result.updated, 0);
    QVERIFY(result.leftOut.isEmpty());
    QCOMPARE(importMessage(result), QStringLiteral("Importação finalizada: 0 incluídos, 0 alterados, 0 deixados de fora\n"
                                                   "Leitura encerrada na linha 2: código vazio; as linhas abaixo não foram lidas."));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PRODUTOS")).toInt(), 0);
}

void ProductImportTest::readingEndIsTold_data()
{
    QTest::addColumn<QList<Row>>("below");   // from row 3 on, after a product in row 2
    QTest::addColumn<bool>("inlineStrings");
    QTest::addColumn<int>("stopRow");        // 0: nothing is said of the end
    const Row stop = {text(""), text("sem código")};
    const Row product = {text("P4"), text("Depois"), {}, {}, {}, number(1, "0.00")};
    // Row 3 ends the reading in each.
    QTest::newRow("a product below") << QList<Row>{stop, product} << false << 3;
    QTest::newRow("a product below, texts in the cells") << QList<Row>{stop, product} << true << 3;
    QTest::newRow("a code of blanks") << QList<Row>{{text("   "), text("x")}, product} << false << 3;
    // The empty list stands for row 3, so the product lies in row 4. A row that is absent must end
    // the reading just as one with an empty code does.
    QTest::newRow("a row the file leaves out") << QList<Row>{{}, product} << false << 3;
    // The value stands in the eighth column, beyond the six that the import uses, and two rows
    // below the stop. It still counts as something not read.
    QTest::newRow("an empty row, then a value far right")
        << QList<Row>{stop, {}, {{}, {}, {}, {}, {}, {}, {}, number(7)}} << false << 3;
    // The description beside the empty code lies in the stopping row itself, not below it, so the
    // end is not mentioned.
    QTest::newRow("nothing below") << QList<Row>{stop} << false << 0;
    // Cells holding only blanks or an empty text do not count as content, so nobody is warned
    // about rows with nothing in them.
    QTest::newRow("only blanks below") << QList<Row>{stop, {text("  "), {}, text(" ")}, {}, {text("")}} << false << 0;
    QTest::newRow("the sheet ends") << QList<Row>{} << false << 0;
}

// Reading ends at the first empty code; when anything lies below it, the end message says where
// and why, and the rows below stay out of the catalogue.
void ProductImportTest::readingEndIsTold()
{
    QFETCH(QList<Row>, below);
    QFETCH(bool, inlineStrings);
    QFETCH(int, stopRow);
    // The header and P2 take rows 1 and 2, so the first row of "below" is row 3, the stopRow
    // expected wherever one is told.
    const QList<Row> sheet = QList<Row>{{text("Código")}, {text("P2"), text("Antes"), {}, {}, {}, number(2, "0.00")}} + below;
    const QString path = m_dir.filePath(QStringLiteral("fim.xlsx"));
    QVERIFY(write(path, {sheet}, inlineStrings));
    TestDatabase db;
    QVERIFY(db.isValid());
    const ProductImportResult result = ProductImport(db.connect()).run(path);
    QVERIFY(result.finished);
    QCOMPARE(result.stopRow, stopRow);
    QString message = QStringLiteral("Importação finalizada: 1 incluídos, 0 alterados, 0 deixados de fora");
    if (stopRow > 0)
        message += QStringLiteral("\nLeitura encerrada na linha %1: código vazio; as linhas abaixo não foram lidas.").arg(stopRow);
    QCOMPARE(importMessage(result), message);
    // P2 alone shows both that the row before the end was stored and that P4 from below it was
    // not.
    QCOMPARE(catalogue(db).keys(), QStringList{"P2"});
}

void ProductImportTest::legacyWithoutLibreOffice()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString path = m_dir.filePath(QStringLiteral("antiga.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Eight bytes and 504 zeros fill 512 bytes. There is no workbook inside, but the import takes
    // the file for an old one and gets as far as looking for the office program.
    f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    f.close();
    // The program name set on it next stands for a LibreOffice that is not installed, so the test
    // gives the same result on machines that have it.
    ProductImport import(db.connect());
    import.officeProgram = QStringLiteral("velmora-sem-libreoffice");
    const ProductImportResult result = import.run(path);
    QVERIFY(!result.finished);
    QCOMPARE(result.error, LegacyWorkbook::missingMessage());
}

void ProductImportTest::windowWithoutDatabase_data()
{
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<QString>("message");
    // A second database is listed in Caminho01, and it must not be used in place of the missing
    // first one.
    QTest::newRow("no Caminho00") << QStringList{"[Base Dados]", "Nome00=Base Principal", "Caminho01=/srv/outra.fdb"}
                                  << "Caminho da base não definido!";
    QTest::newRow("empty Caminho00") << QStringList{"[Base Dados]", "Caminho00=  "} << "Caminho da base não definido!";
    // The folder "nada" is never made, so the path is well formed but cannot be opened, which has
    // a message of its own. The shared folder can be used here because initTestCase runs before
    // any data function.
    QTest::newRow("database missing") << QStringList{"[Base Dados]", "Caminho00=" + m_dir.filePath("nada/NADA.FDB")}
                                      << "Base de dados não pode ser aberta!";
}

void ProductImportTest::windowWithoutDatabase()
{
    QFETCH(QStringList, ini);
    QFETCH(QString, message);
    Installation inst(ini);
    QFile file(inst.ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Kept to compare with the file after the window has ended: a start that fails must leave the
    // settings byte for byte as they were.
    const QByteArray before = file.readAll();
    file.close();

    ScriptedPrompter prompter;
    // The prompter must be in place before the window is shown, since the message comes during the
    // start; a real dialog would wait for someone to close it.
    Prompter::setInstance(&prompter);
    ProductImportWindow w;
    // Connected before show(), so that an end signalled during the start is counted too.
    QSignalSpy ended(&w, &ProductImportWindow::ended);
    w.show();
    QTRY_COMPARE(ended.count(), 1);
    // The argument of ended is 1 when the database could not be opened and 0 when the user closes
    // the window, as windowImport checks.
    QCOMPARE(ended.at(0).at(0).toInt(), 1);
    QCOMPARE(prompter.texts(), QStringList{message});
    QVERIFY(!w.isVisible());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    Prompter::setInstance(nullptr);
}

void ProductImportTest::serverThatDoesNotAnswer_data()
{
    // The rows come from a shared helper; the test needs them to have a column "answer" of type
    // FirebirdPeer::Answer.
    addStallingServerRows();
}

// A server that does not answer, whatever it sends, is told within the server deadline, and the
// program ends as without its database.
void ProductImportTest::serverThatDoesNotAnswer()
{
    QFETCH(FirebirdPeer::Answer, answer);
    FirebirdPeer peer(answer);
    QVERIFY(peer.port() > 0);
    // Cuts the wait to 2.5 seconds so that the rows do not each take the full deadline.
    const ShortServerDeadline deadline(2500);
    Installation inst({"[Base Dados]", "Caminho00=" + peer.location()});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ProductImportWindow w;
    QSignalSpy ended(&w, &ProductImportWindow::ended);
    QElapsedTimer clock;
    clock.start();
    w.show();
    // The limit of two minutes is far above the time allowed, so a window that ends too late still
    // gets here and the next line reports the time measured, instead of a bare timeout.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 120000);
    // Up to 7.5 seconds pass: the deadline and 5 seconds of margin for a slow machine.
    QVERIFY2(clock.elapsed() < deadline.ms() + 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ended.at(0).at(0).toInt(), 1);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Base de dados não pode ser aberta!\no servidor 127.0.0.1:%1 não "
                                                          "respondeu").arg(peer.port())});
    // The failed attempt must not leave its named connection registered with Qt.
    QVERIFY(!QSqlDatabase::contains(ProductImportWindow::connectionName()));
    Prompter::setInstance(nullptr);
}

void ProductImportTest::dataFolderOfTheReadme_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("new data folder") << QByteArray();
    QTest::newRow("Pele.ini of the alerts program only") << QByteArray("[TempoAlerta]\r\nTempo=5\r\n");
    // Here the section is written in capitals, its first path is empty and a second database is
    // listed. The preparation has to fill in Caminho00 and keep all the other lines.
    QTest::newRow("database list without its first path")
        << QByteArray("[Firebird]\r\nUsuario=SYSDBA\r\n[BASE DADOS]\r\nCaminho00=\r\nNome01=Outra\r\nCaminho01=/srv/outra.fdb\r\n");
}

// "bash scripts/run.sh importar" (and "... brevalto") prepare the data folder as for the main
// program before starting the program: the database is made when missing and Pele.ini names it,
// so the importer opens it instead of "Caminho da base não definido!".
void ProductImportTest::dataFolderOfTheReadme()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir home;
    if (!ini.isEmpty()) {
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        // The file object goes out of scope with this block, which writes out and closes the file
        // before the script reads it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QProcess prepare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("VELMORA_BUILD_DIR"), QStringLiteral(VELMORA_BUILD_DIR));
    prepare.setProcessEnvironment(env);
    // After "-c" and its script, bash takes the next argument as $0 and the one after as $1, so
    // the second "bash" is only a name and common.sh is what gets sourced. The "set" options turn
    // a failing step into an exit code other than zero, checked below.
    prepare.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; source \"$1\"; prepare_data_folder"),
                                          QStringLiteral("bash"), QStringLiteral(VELMORA_SOURCE_DIR "/scripts/common.sh")});
    QVERIFY(prepare.waitForFinished(180000));
    QVERIFY2(prepare.exitCode() == 0, prepare.readAllStandardError().constData());
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Dados/VELMORA.FDB"))));
    // What was there stays.
    QFile written(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray now = written.readAll();
    // Each line is looked for by itself, so the script may add lines or move them. Trimming drops
    // the "\r" that splitting at "\n" leaves behind. Caminho00 is skipped because filling it in is
    // the purpose of the preparation.
    for (const QByteArray& line : ini.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("Caminho00="))
            QVERIFY2(now.contains(line.trimmed()), line.constData());

    // The environment set above reached only the bash process; the window runs in this one and
    // needs the variable here.
    qputenv("VELMORA_HOME", home.path().toUtf8());
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    {
        // The inner block destroys the window before the prompter is taken away and the variable
        // removed, so it never outlives either.
        ProductImportWindow w;
        QSignalSpy ended(&w, &ProductImportWindow::ended);
        showWindow(w);
        // The false keeps the lookup from opening the connection itself, so this waits for the
        // window to have done it.
        QTRY_VERIFY(QSqlDatabase::database(ProductImportWindow::connectionName(), false).isOpen());
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(" | ")));
        QCOMPARE(QSqlDatabase::database(ProductImportWindow::connectionName(), false).databaseName(),
                 home.filePath(QStringLiteral("Dados/VELMORA.FDB")));
        QVERIFY(ended.isEmpty());
    }
    Prompter::setInstance(nullptr);
    qunsetenv("VELMORA_HOME");
}

void ProductImportTest::windowImport()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Installation inst({"[Base Dados]", "Caminho00=" + db.path()});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ProductImportWindow w;
    QStringList opened;
    // Takes the place of starting a program: the call is only recorded, name first and then the
    // arguments, and 0 is returned to the window.
    w.setOpenRunner([&opened](const QString& program, const QStringList& arguments) {
        opened << program << arguments;
        return 0;
    });
    QSignalSpy ended(&w, &ProductImportWindow::ended);
    showWindow(w);
    QTRY_VERIFY(QSqlDatabase::database(ProductImportWindow::connectionName(), false).isOpen());
    QVERIFY(prompter.texts().isEmpty());

    auto* path = w.findChild<QLineEdit*>(QStringLiteral("Caminho"));
    auto* fields = w.findChild<QListWidget*>(QStringLiteral("Campos"));
    QVERIFY(path && fields);
    QVERIFY(path->isReadOnly());
    QVERIFY(ReadOnlyLook::isShown(path));
    QCOMPARE(fields->count(), 6);
    QCOMPARE(fields->item(5)->text(), QStringLiteral("Valor"));
    QVERIFY(button(w, "Importar")->isEnabled());

    // Enter moves on instead of acting.
    path->setFocus();
    QTRY_VERIFY(path->hasFocus());
    QTest::keyClick(path, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), w.findChild<QToolButton*>(QStringLiteral("Procura")));

    // Importing with no workbook chosen does nothing.
    QTest::mouseClick(button(w, "Importar"), Qt::LeftButton);
    // No message at all is expected, not even one asking for a workbook.
    QVERIFY(prompter.texts().isEmpty());

    prompter.chooseFile(m_workbook);
    w.findChild<QToolButton*>(QStringLiteral("Procura"))->click();
    QCOMPARE(path->text(), m_workbook);
    // Choosing a workbook also opens it for the user to look at, through xdg-open with the path as
    // its only argument.
    QCOMPARE(opened, (QStringList{"xdg-open", m_workbook}));
    // Giving up the dialog keeps the workbook chosen before.
    w.findChild<QToolButton*>(QStringLiteral("Procura"))->click();
    // No second file was scripted, so this click gets no choice, and the path must not be emptied
    // by it.
    QCOMPARE(path->text(), m_workbook);
    saveScreenshot(w, QStringLiteral("importar.png"));

    // Empties the record of what was shown, so that the message of the import is the only one
    // compared below.
    prompter.clear();
    QTest::mouseClick(button(w, "Importar"), Qt::LeftButton);
    // One message, the end and the rows to look at together.
    QCOMPARE(prompter.texts(), QStringList{productSheetMessage(4, 0)});
    // Rows left out or cut make the message a warning, even though the import ran to its end.
    QCOMPARE(prompter.shown().at(0).kind, QStringLiteral("warning"));
    // The database began empty, so the four products stored are all there is, each counted as
    // inserted.
    QCOMPARE(catalogue(db).size(), 4);

    QTest::mouseClick(button(w, "Encerra"), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), 0);
    QVERIFY(!w.isVisible());
    Prompter::setInstance(nullptr);
}

QTEST_MAIN(ProductImportTest)
#include "tst_productimport.moc"
