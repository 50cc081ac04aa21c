// The workbook reader: the first sheet's shown texts, from files written by LibreOffice (.xlsx,
// and .xls converted back by LibreOffice) and by libxlsxwriter (inline strings).
#include "HostileWorkbooks.h"
#include "Workbooks.h"
#include "sheet/LegacyWorkbook.h"
#include "sheet/XlsxReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Grid = QList<QStringList>;

// Every row of the first sheet as its shown texts, six columns.
Grid readGrid(const QString& path, QString* sheetName = nullptr, QString* error = nullptr)
{
    XlsxReader reader;
    Grid grid;
    // A file that cannot be opened gives an empty grid, so a caller that expects rows has to look
    // at the error text to learn why there are none.
    if (!reader.open(path)) {
        if (error)
            *error = reader.errorString();
        return grid;
    }
    if (sheetName)
        *sheetName = reader.sheetName();
    SheetRow row;
    while (reader.readRow(row)) {
        QStringList texts;
        // Six columns are always asked for, so a row with fewer filled cells yields empty texts at
        // its end, as the third row of kExpected shows.
        for (int c = 0; c < 6; ++c)
            texts << row.text(c);
        grid << texts;
    }
    // readRow returns false both at the end of the sheet and at damage. Only the error text read
    // after the loop tells the two apart, and the rows collected before the damage are still
    // returned.
    if (error)
        *error = reader.errorString();
    return grid;
}

// The texts are what the cell shows, not what it stores: 0.1234 under "0.0%" becomes "12,3%", and
// the serial day 45356 becomes "05/03/2024". 1234567.891 has no format, so it gets a decimal comma
// but no thousands separators.
const Grid kExpected = {
    {"Código", "Descrição curta", "Valor", "Percentual", "Data", "Ativo"},
    {"A-1", "Ação de graças", "-R$ 1.500,00", "12,3%", "05/03/2024", "VERDADEIRO"},
    {"1234567,891", "Parafuso", "1.234,50", "", "", "FALSO"},
};

} // namespace

// The workbooks compared with kExpected are made once in initTestCase and only read afterwards.
// Tests that need a damaged or oversized file write their own into the same folder.
class WorkbookReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameTexts_data();
    void sameTexts();
    void firstSheetInTabOrder();
    void notAWorkbook();
    void legacyWithoutLibreOffice();
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void partCountedWhileInflating_data();
    void partCountedWhileInflating();
    void sharedStringsProgress();
    void escapesDecoded();

private:
    // Removed with everything in it when the test object is destroyed, so the paths below are
    // valid only while this object lives.
    QTemporaryDir m_dir;
    QString m_fromLibreOffice;
    QString m_legacy;
    QString m_inline;
};

void WorkbookReaderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString fods = QFINDTESTDATA("fixtures/produtos.fods");
    QVERIFY(!fods.isEmpty());
    const QString profile = m_dir.filePath(QStringLiteral("perfil"));
    m_fromLibreOffice = Workbooks::convert(fods, QStringLiteral("xlsx"), m_dir.path(), profile);
    m_legacy = Workbooks::convert(fods, QStringLiteral("xls"), m_dir.path(), profile);
    // A failure here ends the whole run, since Qt Test runs no test function after a failed
    // initTestCase. A missing soffice is therefore reported once, not by each test that uses the
    // paths.
    QVERIFY2(!m_fromLibreOffice.isEmpty() && !m_legacy.isEmpty(), "soffice could not convert the fixture");

    using namespace Workbooks;
    m_inline = m_dir.filePath(QStringLiteral("inline.xlsx"));
    // The same rows as the fixture, as raw values with number formats. They must change together
    // with kExpected and produtos.fods, because sameTexts holds all three sources to one grid.
    const QList<Row> sheet = {
        {text("Código"), text("Descrição curta"), text("Valor"), text("Percentual"), text("Data"), text("Ativo")},
        {text("A-1"), text("Ação de graças"), number(-1500, "[$R$-416]\\ #,##0.00"), number(0.1234, "0.0%"),
         number(45356, "dd/mm/yyyy"), {true, {}}},
        {number(1234567.891), text("Parafuso"), number(1234.5, "#,##0.00"), {}, {}, {false, {}}},
    };
    // The second sheet holds a text that kExpected lacks, so a reader that took the wrong sheet
    // would be noticed.
    QVERIFY(write(m_inline, {sheet, {{text("não é esta")}}}, true, {"Produtos", "Outra"}));
    // Looks into the written part itself. Without this check the "inline" row could pass on shared
    // strings and leave inline ones untested.
    QVERIFY(readPart(m_inline, QStringLiteral("xl/worksheets/sheet1.xml")).contains("t=\"inlineStr\""));
}

void WorkbookReaderTest::sameTexts_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("xlsx by LibreOffice") << "libreoffice";
    QTest::newRow("xls through LibreOffice") << "legacy";
    QTest::newRow("libxlsxwriter, inline strings") << "inline";
}

void WorkbookReaderTest::sameTexts()
{
    QFETCH(QString, which);
    // The legacy case leaves the path empty here, since its readable file exists only after the
    // conversion below.
    QString path = which == u"libreoffice" ? m_fromLibreOffice : which == u"inline" ? m_inline : QString();
    // Declared outside the block so that the converter is still alive while the file it returned
    // is being read.
    LegacyWorkbook legacy;
    if (which == u"legacy") {
        QVERIFY(LegacyWorkbook::isLegacy(m_legacy));
        path = legacy.convert(m_legacy);
        QVERIFY2(!path.isEmpty(), qPrintable(legacy.errorString()));
    }
    QVERIFY(!LegacyWorkbook::isLegacy(path));
    QString sheet, error;
    const Grid grid = readGrid(path, &sheet, &error);
    // Compared before the grid, so that an unreadable file fails with its reason and not with a
    // mere difference of rows.
    QCOMPARE(error, QString());
    QCOMPARE(sheet, QStringLiteral("Produtos"));
    QCOMPARE(grid, kExpected);
}

void WorkbookReaderTest::firstSheetInTabOrder()
{
    // Excel keeps sheetN.xml when the user drags a tab, and reorders the workbook's list.
    using namespace Workbooks;
    const QString path = m_dir.filePath(QStringLiteral("reordered.xlsx"));
    // "segunda" goes into sheet1.xml under the name "Outra" and "primeira" into sheet2.xml under
    // "Produtos". Once the list is swapped, the first tab is the one stored in sheet2.xml, so a
    // reader that went by part names would return "segunda".
    QVERIFY(write(path, {{{text("segunda")}}, {{text("primeira")}}}, false, {"Outra", "Produtos"}));
    QByteArray workbook = readPart(path, QStringLiteral("xl/workbook.xml"));
    const QRegularExpression sheets(QStringLiteral("(<sheet [^>]*/>)(<sheet [^>]*/>)"));
    const QString swapped = QString::fromUtf8(workbook).replace(sheets, QStringLiteral("\\2\\1"));
    // A pattern that matched nothing would leave the list as it was; this stops the test there,
    // before it blames the reader.
    QVERIFY(swapped != QString::fromUtf8(workbook));
    QVERIFY(replacePart(path, QStringLiteral("xl/workbook.xml"), swapped.toUtf8()));

    QString sheet;
    const Grid grid = readGrid(path, &sheet);
    QCOMPARE(sheet, QStringLiteral("Produtos"));
    QCOMPARE(grid.value(0).value(0), QStringLiteral("primeira"));
}

void WorkbookReaderTest::notAWorkbook()
{
    const QString path = m_dir.filePath(QStringLiteral("texto.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Código;Descrição\n1;x\n");
    // Closing writes out the buffered bytes before the reader opens the same path.
    f.close();
    QString error;
    QVERIFY(readGrid(path, nullptr, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("O arquivo texto.xlsx não é uma planilha do Excel que possa ser lida."));

    // A sheet cut short: the rows before the damage are read, then the damage is told.
    const QString cut = m_dir.filePath(QStringLiteral("cortada.xlsx"));
    QVERIFY(Workbooks::write(cut, {{{Workbooks::text("a")}, {Workbooks::text("b")}}}));
    const QByteArray sheetXml = Workbooks::readPart(cut, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The archive stays sound and only the XML stops, just before row 2 and without its closing
    // tags. Row 1 is complete, hence the single row expected below.
    QVERIFY(Workbooks::replacePart(cut, QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml.left(sheetXml.indexOf("<row r=\"2\""))));
    const Grid grid = readGrid(cut, nullptr, &error);
    QCOMPARE(grid.size(), 1);
    QVERIFY2(error.startsWith(QStringLiteral("A planilha \"Sheet1\" está danificada")), qPrintable(error));
}

void WorkbookReaderTest::legacyWithoutLibreOffice()
{
    // The argument names a program that should not exist on any machine. The .xls handed over is
    // the good one from initTestCase, so the missing program is the only cause of failure.
    LegacyWorkbook legacy(QStringLiteral("velmora-sem-libreoffice"));
    QCOMPARE(legacy.convert(m_legacy), QString());
    QCOMPARE(legacy.errorString(), LegacyWorkbook::missingMessage());
    QVERIFY(legacy.errorString().contains(QStringLiteral("libreoffice-calc-nogui")));
}

void WorkbookReaderTest::hostileWorkbooks_data()
{
    QTest::addColumn<int>("index");
    const QList<HostileWorkbooks::Case> cases = HostileWorkbooks::cases();
    // The row carries an index and the test calls cases() again to look it up, so cases() has to
    // return the same list in the same order each time.
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

void WorkbookReaderTest::hostileWorkbooks()
{
    // Refused at the first limit passed, with the limit named; the rows before it may have been
    // read (an importer drops them), never one after.
    QFETCH(int, index);
    const HostileWorkbooks::Case c = HostileWorkbooks::cases().at(index);
    const QString path = m_dir.filePath(QStringLiteral("hostil.xlsx"));
    QVERIFY(HostileWorkbooks::write(path, c));
    XlsxReader reader;
    QList<int> rows;
    // A limit may be passed while opening or only while reading rows. Both ways end at the same
    // checks, because failure() and errorString() are asked after either.
    if (reader.open(path)) {
        SheetRow row;
        while (reader.readRow(row))
            rows << row.number;
    }
    QCOMPARE(reader.failure(), XlsxReader::Failure::BeyondLimits);
    QCOMPARE(reader.errorString(), QStringLiteral("O arquivo hostil.xlsx passa dos limites de uma planilha do Excel: %1.").arg(c.refusal));
    QVERIFY(rows.isEmpty() || rows == (QList<int>{1, 2}));
}

void WorkbookReaderTest::partCountedWhileInflating_data()
{
    QTest::addColumn<bool>("understated");
    QTest::newRow("told by the directory") << false;
    QTest::newRow("directory understates it") << true;
}

void WorkbookReaderTest::partCountedWhileInflating()
{
    // Texts of an ordinary size, too many bytes of them: the part's size is what is refused,
    // whatever the archive's directory says of it.
    QFETCH(bool, understated);
    using namespace HostileWorkbooks;
    // Each entry is 42 bytes, so 300000 of them make about 12.6 million bytes, roughly three times
    // the limit of 4 MB set below.
    const Part strings = {{}, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
                          "<si><t>abcdefghijklmnopqrstuvwxyz</t></si>", 300000, "</sst>"};
    const QString path = m_dir.filePath(QStringLiteral("textos.xlsx"));
    // The third field of Case names the part whose size the directory understates; an empty name
    // leaves the directory truthful.
    QVERIFY(write(path, Case{"", workbook({}, &strings), understated ? QStringLiteral("xl/sharedStrings.xml") : QString(), {}}));
    XlsxReader reader;
    XlsxLimits limits;
    limits.partBytes = qint64(4) << 20;
    reader.setLimits(limits);
    QVERIFY(!reader.open(path));
    QCOMPARE(reader.failure(), XlsxReader::Failure::BeyondLimits);
    QCOMPARE(reader.errorString(), QStringLiteral("O arquivo textos.xlsx passa dos limites de uma planilha do Excel: "
                                                  "a parte xl/sharedStrings.xml tem mais de 4 MB descompactada."));

    // Within the limits the same workbook reads.
    XlsxReader within;
    // A reader with default limits accepts the very same file, the understated one included, which
    // shows that the lowered partBytes caused the refusal.
    QVERIFY2(within.open(path), qPrintable(within.errorString()));
}

void WorkbookReaderTest::sharedStringsProgress()
{
    using namespace HostileWorkbooks;
    const Part strings = {{}, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
                          "<si><t>abcdefghijklmnopqrstuvwxyz</t></si>", 100000, "</sst>"};
    const QString path = m_dir.filePath(QStringLiteral("progresso.xlsx"));
    QVERIFY(write(path, Case{"", workbook({}, &strings), {}, {}}));

    XlsxReader reader;
    QList<int> told;
    reader.setSharedStringsProgress([&told](int percent) {
        told << percent;
        return true;
    });
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QVERIFY(told.size() > 10);
    // Equal neighbours are allowed: a percentage may be told twice, but it may never go back.
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QCOMPARE(told.last(), 100);
    SheetRow row;
    QVERIFY(reader.readRow(row) && reader.readRow(row));
    QCOMPARE(row.text(1), QStringLiteral("Produto"));

    // Given up part-way, like the rows.
    XlsxReader cancelled;
    int calls = 0;
    // Answers true twice and false on the third call. The count must then stay at 3, so the reader
    // may not call again once it has been told to stop.
    cancelled.setSharedStringsProgress([&calls](int) { return ++calls < 3; });
    QVERIFY(!cancelled.open(path));
    QCOMPARE(calls, 3);
    QCOMPARE(cancelled.failure(), XlsxReader::Failure::Cancelled);
    QCOMPARE(cancelled.errorString(), QStringLiteral("A leitura do arquivo progresso.xlsx foi interrompida."));
}

// Texts as a spreadsheet program writes them: a character XML cannot carry, and the underscore of
// a literal escape, as "_xHHHH_"; read as the program meant them, in shared texts (across runs),
// inline texts and a formula's text, and a text at the cell limit however long it is escaped.
void WorkbookReaderTest::escapesDecoded()
{
    using namespace HostileWorkbooks;
    // In the second entry the escape ends one run and "x0041_b" begins the next. Joined,
    // "a_x005F_x0041_b" reads as "a_x0041_b"; decoding the result a second time would wrongly give
    // "aAb".
    const Part strings = {{}, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<si><t>_x0041_ e _x000D_</t></si>"
                              "<si><r><t>a_x005F_</t></r><r><t>x0041_b</t></r></si>", {}, 0, "</sst>"};
    // Seven characters for each carriage return make 229369 escaped characters that stand for
    // 32767, so the cell limit has to be measured on the decoded text.
    const QByteArray escapedReturns = QByteArray("_x000D_").repeated(32767);
    // Numbering starts at 3 because the helper's workbook already has two rows. A capital X or
    // only two digits is no escape, while the hex digits may be in either case. In F3 the
    // underscore that closes "_x0041_" is used up and cannot open another escape, so "x0042_"
    // stays literal.
    const Part rows = {{}, "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\" t=\"s\"><v>1</v></c>"
                           "<c r=\"C3\" t=\"inlineStr\"><is><t>_X0041_ _x41_ _x004a_ _x004A_</t></is></c>"
                           "<c r=\"D3\" t=\"str\"><f>CHAR(13)&amp;\"x\"</f><v>_x000D_x</v></c>"
                           "<c r=\"E3\" t=\"inlineStr\"><is><t>_x005F_x005F_</t></is></c>"
                           "<c r=\"F3\" t=\"inlineStr\"><is><t>_x0041_x0042_</t></is></c></row>"
                           "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>" + escapedReturns + "</t></is></c></row>",
                       {}, 0, {}};
    const QString path = m_dir.filePath(QStringLiteral("escapes.xlsx"));
    QVERIFY(write(path, Case{"", workbook(rows, &strings), {}, {}}));
    QString error;
    const Grid grid = readGrid(path, nullptr, &error);
    QCOMPARE(error, QString());
    // Checked before the rows are indexed, since grid[3] must exist.
    QCOMPARE(grid.size(), 4);
    QCOMPARE(grid[2], (QStringList{"A e \r", "a_x0041_b", "_X0041_ _x41_ J J", "\rx", "_x005F_", "Ax0042_"}));
    QCOMPARE(grid[3][0], QString(32767, QLatin1Char('\r')));
}

// Creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(WorkbookReaderTest)
#include "tst_workbookreader.moc"
