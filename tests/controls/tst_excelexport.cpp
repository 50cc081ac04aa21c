/*
 * Exports small in-memory tables to .xlsx through ExcelExport and checks the written files by
 * reading them back. The check takes its own route: the unzip program extracts the XML parts,
 * QXmlStreamReader parses them, and readWorkbook joins shared strings, styles and sheet cells into
 * one Workbook that the tests query by cell reference. Styles and shared strings are read before
 * the sheet, because a cell holds just indexes into them. The tests share one temporary folder and
 * the list m_errors, which an error sink installed at the start fills and cleanup empties after
 * each test. One test also reads its file through XlsxReader.
 */
#include "excelexport/ExcelExport.h"

#include "ReadBack.h"
#include "db/Dataset.h"
#include "sheet/XlsxReader.h"
#include "values/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

namespace {

// ---- reading an .xlsx back ------------------------------------------------------------------

QByteArray zipEntry(const QString& archive, const QString& entry)
{
    // With -p, unzip writes the raw bytes of the entry to standard output, so nothing is unpacked
    // to disk. A failed start, a run over 30 seconds, a crash and a non-zero exit code (such as
    // for an entry that isn't there) all give an empty array, which callers can't tell from an
    // empty entry.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

struct Font {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString color;   // "FFRRGGBB"
};

// One cellXfs entry with its fontId and numFmtId already resolved, so tests compare names and
// format codes instead of indexes that depend on the writer's order.
struct CellStyle {
    Font font;
    QString numberFormat;   // format code, "" for General
    int rotation = 0;
};

struct Cell {
    QString type;    // "s" shared string, "" number, ...
    QString value;   // text for strings, the number's text otherwise; empty for blanks
    // Separates a cell that is present but blank, holding a style and no v element, from one whose
    // text is empty; value is empty in both cases.
    bool hasValue = false;
    CellStyle style;
};

// A col element covers the inclusive, 1-based range min to max, so one entry can stand for several
// neighbouring columns.
struct Column {
    int min = 0;
    int max = 0;
    double width = 0;
};

struct Workbook {
    // Stays false on each early return of readWorkbook, so a test must check it before trusting
    // that the other members were filled.
    bool ok = false;
    QString sheetName;
    QHash<QString, Cell> cells;   // "A1" -> cell
    QVector<Column> columns;
    int rowCount = 0;

    // A reference that isn't in the sheet gives a default Cell, which looks like an unstyled
    // blank. Where presence itself matters, ask cells.contains instead.
    const Cell cell(const QString& ref) const { return cells.value(ref); }
};

// Returns the styles in cellXfs order, since the s attribute of a cell is a position in that list.
// A single pass is enough because the format puts number formats and fonts before cellXfs; an xf
// met earlier than its font would resolve to a default one.
QVector<CellStyle> readStyles(const QByteArray& xml)
{
    // Id 0 is General and is seeded with an empty code. Other ids that the file doesn't declare
    // come out as "builtin:" plus the number, for example "builtin:14", so a built-in format can't
    // be mistaken for General.
    QHash<int, QString> numberFormats{{0, QString()}};
    QVector<Font> fonts;
    QVector<CellStyle> styles;
    QXmlStreamReader r(xml);
    // The flags limit matches to the right section. Elements such as color also occur in borders,
    // and xf also occurs in cellStyleXfs; counting those would shift the indexes that cells refer
    // to.
    bool inFonts = false, inCellXfs = false;
    Font font;
    CellStyle style;
    bool inXf = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto name = r.name();
        const auto a = r.attributes();
        if (r.isStartElement()) {
            if (name == u"numFmt")
                numberFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (name == u"fonts")
                inFonts = true;
            else if (name == u"cellXfs")
                inCellXfs = true;
            else if (inFonts && name == u"font")
                font = Font();
            else if (inFonts && name == u"b")
                font.bold = true;
            else if (inFonts && name == u"i")
                font.italic = true;
            else if (inFonts && name == u"u")
                font.underline = true;
            else if (inFonts && name == u"sz")
                font.size = a.value(QLatin1String("val")).toDouble();
            else if (inFonts && name == u"color")
                font.color = a.value(QLatin1String("rgb")).toString();
            else if (inFonts && name == u"name")
                font.name = a.value(QLatin1String("val")).toString();
            else if (inCellXfs && name == u"xf") {
                inXf = true;
                style = CellStyle();
                // The font is copied by position. An index outside the list gives a default Font,
                // which then fails the name checks in the tests.
                style.font = fonts.value(a.value(QLatin1String("fontId")).toInt());
                style.numberFormat = numberFormats.value(a.value(QLatin1String("numFmtId")).toInt(),
                                                         QStringLiteral("builtin:") + a.value(QLatin1String("numFmtId")).toString());
            } else if (inXf && name == u"alignment")
                style.rotation = a.value(QLatin1String("textRotation")).toInt();
        } else if (r.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"cellXfs")
                inCellXfs = false;
            else if (inFonts && name == u"font")
                fonts.append(font);
            else if (inCellXfs && name == u"xf") {
                // Appended at the end tag because the rotation comes from the alignment child of
                // xf. For a self-closed xf the stream reader reports an end element too, so
                // entries without alignment keep their place in the list.
                styles.append(style);
                inXf = false;
            }
        }
    }
    return styles;
}

// Loads the first worksheet part along with the workbook's sheet name. Missing parts and malformed
// shared strings return early with ok false, while an error in the sheet XML is caught at the end.
Workbook readWorkbook(const QString& path)
{
    Workbook wb;
    const QByteArray sheetXml = zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray workbookXml = zipEntry(path, QStringLiteral("xl/workbook.xml"));
    if (sheetXml.isEmpty() || workbookXml.isEmpty())
        return wb;

    // Texts as a spreadsheet program reads them, from well-formed XML only.
    QStringList shared;
    {
        QXmlStreamReader r(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString text;
        bool inSi = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si") {
                // The text is gathered over the whole si element because a rich text string splits
                // into several t runs; clearing it here keeps the previous string out.
                inSi = true;
                text.clear();
            } else if (r.isStartElement() && r.name() == u"t" && inSi) {
                // Decoding comes after the XML parser has resolved entities, and works on each t
                // element separately. readElementText also consumes the closing tag of t, so the
                // loop goes on after it.
                text += ReadBack::spreadsheetText(r.readElementText());
            } else if (r.isEndElement() && r.name() == u"si") {
                // Empty strings are appended as well: a cell refers to its text by position, so
                // skipping one would shift all that follow.
                shared << text;
                inSi = false;
            }
        }
        // atEnd also turns true on a parse error, so leaving the loop doesn't prove that the part
        // was read whole.
        if (r.hasError())
            return wb;
    }
    const QVector<CellStyle> styles = readStyles(zipEntry(path, QStringLiteral("xl/styles.xml")));
    {
        QXmlStreamReader r(workbookXml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"sheet")
                wb.sheetName = r.attributes().value(QLatin1String("name")).toString();
        }
    }
    QXmlStreamReader r(sheetXml);
    QString ref;
    Cell cell;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            // Counts the row elements present, not the highest row number, so a gap between rows
            // wouldn't show here.
            ++wb.rowCount;
        } else if (r.isStartElement() && r.name() == u"col") {
            const auto a = r.attributes();
            wb.columns.append(Column{a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt(), a.value(QLatin1String("width")).toDouble()});
        } else if (r.isStartElement() && r.name() == u"c") {
            const auto a = r.attributes();
            ref = a.value(QLatin1String("r")).toString();
            // Starting from a fresh Cell keeps the value and hasValue of the previous cell from
            // leaking into a blank one, which has no v element to overwrite them.
            cell = Cell();
            cell.type = a.value(QLatin1String("t")).toString();
            // A cell without an s attribute converts to 0 and gets the first style, which is the
            // default the format prescribes.
            cell.style = styles.value(a.value(QLatin1String("s")).toInt());
        } else if (r.isStartElement() && r.name() == u"v") {
            cell.value = r.readElementText();
            cell.hasValue = true;
            // For type "s" the v element holds an index, not the text. An index out of range gives
            // an empty string, with hasValue still true.
            if (cell.type == u"s")
                cell.value = shared.value(cell.value.toInt());
        } else if (r.isEndElement() && r.name() == u"c") {
            // Stored at the end tag, once style and value are both known. A repeated reference
            // would replace the earlier cell, so the size of the hash counts distinct positions.
            wb.cells.insert(ref, cell);
        }
    }
    wb.ok = !r.hasError();
    return wb;
}

// Days since 1899-12-30, the spreadsheet's serial date (for dates from March 1900 on).
double serial(const QDate& d, const QTime& t = QTime(0, 0))
{
    // The whole part counts days and the fraction is the share of the day gone by: 2024-03-15
    // gives 45366, and 2025-01-02 at 06:00 gives 45659.25.
    return QDate(1899, 12, 30).daysTo(d) + t.msecsSinceStartOfDay() / 86400000.0;
}

// String fields get a size of 40 and other types 0. With no label given, f.label stays empty,
// which is how a test asks for the field name as the heading.
Field field(const QString& name, FieldType type, const QString& label = {})
{
    Field f = Field::make(name, type, type == FieldType::String ? 40 : 0);
    f.label = label;
    return f;
}

// An opener that only counts.
struct Opened {
    // Gathers the path of each call, so a test can check both how often the opener ran and for
    // which file.
    QStringList paths;
    // The result handed back to the exporter; false plays a program that couldn't be started. It
    // is read at the time of the call, so it may change after opener() was passed on.
    bool answer = true;
    ExcelExport::Opener opener()
    {
        // The lambda keeps a pointer to this object, so the Opened must stay alive and in place
        // for as long as the exporter may call it.
        return [this](const QString& p) {
            paths << p;
            return answer;
        };
    }
};

} // namespace

// Qt Test runs the private slots as tests, except for initTestCase, cleanup and the _data slots,
// which supply the rows for the test of the same name.
class TestExcelExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void columnLetter_data();
    void columnLetter();
    void sheetName_data();
    void sheetName();
    void typedCellsReadBack();
    void everyColumnAtItsPosition();
    void emptyDatasetKeepsTitleFont();
    void columnWidths_data();
    void columnWidths();
    void closedDatasetDoesNothing();
    void unwritableFileIsReported();
    void openerFailureIsReported();
    void eachExecuteWritesANewFile();
    void escapeLookingTextsReadBack_data();
    void escapeLookingTextsReadBack();

private:
    // Removed with its contents when the test object is destroyed. Tests pick different file names
    // in it, or delete the old file first, so that one export can't be taken for another.
    QTemporaryDir m_dir;
    QStringList m_errors;
};

void TestExcelExport::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip all the tests. Without unzip each read
    // would come back empty and look like a broken export.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
             "the unzip program reads the workbooks back");
    QVERIFY(m_dir.isValid());
    // The sink is set on the class, not on one exporter, so this single call covers the exporters
    // that the tests create later.
    ExcelExport::setErrorSink([this](const QString& m) { m_errors << m; });
}

void TestExcelExport::cleanup()
{
    // Qt Test calls this after each test function and each data row, even a failed one. The tests
    // that expect exactly one message, or none, depend on it.
    m_errors.clear();
}

// Letters count in base 26 without a zero digit, so the rows sit where a digit rolls over. 702 is
// 26*26 + 26, "ZZ"; 703 is 676 + 26 + 1, "AAA"; 1378 is 676 + 26*26 + 26, "AZZ". Zero and negative
// numbers are expected to give "A".
void TestExcelExport::columnLetter_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "A";
    QTest::newRow("negative") << -3 << "A";
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("704") << 704 << "AAB";
    QTest::newRow("1378") << 1378 << "AZZ";
    QTest::newRow("last column of a sheet") << 16384 << "XFD";
}

void TestExcelExport::columnLetter()
{
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(ExcelExport::ColumnLetter(n), name);
}

void TestExcelExport::sheetName_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");
    QTest::newRow("dataset name") << "qMostraRenova" << "qMostraRenova";
    QTest::newRow("accents and blanks stay") << "Relação de pagamentos" << "Relação de pagamentos";
    // Each forbidden character becomes one underscore, so the name keeps its length.
    QTest::newRow("forbidden characters") << "a/b\\c:d*e?f[g]h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("31 characters at most") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    // Excel refuses an apostrophe at either end of a sheet name but accepts one inside, hence the
    // different results in this row and the next.
    QTest::newRow("apostrophes at the ends") << "'Contratos'" << "Contratos";
    QTest::newRow("apostrophe inside stays") << "D'Ávila" << "D'Ávila";
    QTest::newRow("empty") << "" << "";
}

void TestExcelExport::sheetName()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QCOMPARE(ExcelExport::SheetName(wanted), name);
}

// Follows one full row and one nearly empty row from the table to the file, covering headings,
// value types, number formats, fonts and blanks.
void TestExcelExport::typedCellsReadBack()
{
    // OBS and FOTO are expected to be left out, so later fields move left: VALOR is the fourth
    // field but lands in column C. ANO has no label and tests the fallback to the field name.
    MemoryTable table({field("CONTRATO", FieldType::String, "Contrato"), field("OBS", FieldType::Text, "Observação"),
                       field("ANO", FieldType::Integer), field("VALOR", FieldType::Money, "Valor"),
                       field("DATA", FieldType::Date, "Data"), field("TAXA", FieldType::Float, "Taxa"),
                       field("HORA", FieldType::Time, "Hora"), field("QUANDO", FieldType::DateTime, "Quando"),
                       field("FOTO", FieldType::Blob, "Foto")});
    table.setObjectName(QStringLiteral("qMostraRenova"));
    QVERIFY(table.open());
    QVERIFY(table.append());
    table.setValue(QStringLiteral("CONTRATO"), QStringLiteral("12/2024 – Manutenção"));
    table.setValue(QStringLiteral("OBS"), QStringLiteral("memo"));
    table.setValue(QStringLiteral("ANO"), 2024);
    // Four decimals are stored although the cell format shows two, so the check below proves that
    // the file keeps the full amount.
    table.setValue(QStringLiteral("VALOR"), QVariant::fromValue(*Money::parse(u"1234567.8912")));
    table.setValue(QStringLiteral("DATA"), QDate(2024, 3, 15));
    table.setValue(QStringLiteral("TAXA"), 1.5);
    table.setValue(QStringLiteral("HORA"), QTime(18, 30));
    table.setValue(QStringLiteral("QUANDO"), QDateTime(QDate(2025, 1, 2), QTime(6, 0)));
    QVERIFY(table.post());
    QVERIFY(table.append());
    // The other fields of this record are never set; they supply the blank cells checked in row 3.
    table.setValue(QStringLiteral("CONTRATO"), QStringLiteral("13/2024"));
    QVERIFY(table.post());
    // The cursor is put on the first of two records. An export that walked through the table and
    // left the cursor at the end would then fail the recNo comparison.
    table.first();
    const int current = table.recNo();

    ExcelExport exporter;
    Opened opened;
    exporter.setOpener(opened.opener());
    exporter.setDataset(&table);
    exporter.setFileName(m_dir.filePath(QStringLiteral("typed.xlsx")));
    QFont titles(QStringLiteral("Arial"));
    titles.setPointSize(12);
    titles.setBold(true);
    exporter.setFontTitles(titles);
    exporter.setFontTitlesColor(QColor(255, 0, 0));
    exporter.setOrientationTitles(45);
    QFont data(QStringLiteral("Courier New"));
    data.setPointSize(9);
    data.setItalic(true);
    exporter.setFontData(data);
    QVERIFY(exporter.Execute());
    QCOMPARE(exporter.LastError(), QString());
    // Exactly one call to the opener, with the path of the file just written.
    QCOMPARE(opened.paths, QStringList{exporter.fileName()});
    QCOMPARE(exporter.LastFile(), exporter.fileName());
    QCOMPARE(table.recNo(), current);

    const Workbook wb = readWorkbook(exporter.fileName());
    QVERIFY(wb.ok);
    QCOMPARE(wb.sheetName, QStringLiteral("qMostraRenova"));
    // One heading row plus two records.
    QCOMPARE(wb.rowCount, 3);
    QCOMPARE(exporter.ExportedFields(),
             (QStringList{"CONTRATO", "ANO", "VALOR", "DATA", "TAXA", "HORA", "QUANDO"}));

    // Header: labels, the field name where there is none; memo and binary fields left out.
    const QStringList headers{"Contrato", "ANO", "Valor", "Data", "Taxa", "Hora", "Quando"};
    for (int c = 0; c < headers.size(); ++c) {
        // ColumnLetter counts from 1 while the list counts from 0; the appended character is the
        // row number, giving "A1" for the first heading.
        const Cell h = wb.cell(ExcelExport::ColumnLetter(c + 1) + u'1');
        QCOMPARE(h.type, QStringLiteral("s"));
        QCOMPARE(h.value, headers[c]);
        QCOMPARE(h.style.font.name, QStringLiteral("Arial"));
        QCOMPARE(h.style.font.size, 12.0);
        QVERIFY(h.style.font.bold);
        QVERIFY(!h.style.font.italic);
        // Opaque alpha FF comes first, then red, green and blue: QColor(255, 0, 0) gives FF FF 00
        // 00.
        QCOMPARE(h.style.font.color, QStringLiteral("FFFF0000"));
        QCOMPARE(h.style.rotation, 45);
    }
    // Seven exported fields end at column G, so a cell in H would mean that a memo or binary field
    // slipped in.
    QVERIFY(!wb.cells.contains(QStringLiteral("H1")));

    const Cell contrato = wb.cell(QStringLiteral("A2"));
    QCOMPARE(contrato.type, QStringLiteral("s"));
    QCOMPARE(contrato.value, QStringLiteral("12/2024 – Manutenção"));
    QCOMPARE(contrato.style.font.name, QStringLiteral("Courier New"));
    QCOMPARE(contrato.style.font.size, 9.0);
    QVERIFY(contrato.style.font.italic);
    QVERIFY(!contrato.style.font.bold);
    QCOMPARE(contrato.style.rotation, 0);

    const Cell ano = wb.cell(QStringLiteral("B2"));
    // An empty type means a number, the format's default when the t attribute is absent. The year
    // must not arrive as text.
    QCOMPARE(ano.type, QString());
    QCOMPARE(ano.value.toDouble(), 2024.0);

    const Cell valor = wb.cell(QStringLiteral("C2"));
    QCOMPARE(valor.type, QString());
    // QCOMPARE compares doubles with a small relative tolerance, so a difference in the last
    // binary digit between the file's text and this literal doesn't matter.
    QCOMPARE(valor.value.toDouble(), 1234567.8912);
    QCOMPARE(valor.style.numberFormat, QStringLiteral("#,###,###,##0.00"));

    // A date is a number (its serial) shown with a date format, not a text.
    const Cell date = wb.cell(QStringLiteral("D2"));
    QCOMPARE(date.type, QString());
    QCOMPARE(date.value.toDouble(), serial(QDate(2024, 3, 15)));
    QCOMPARE(date.style.numberFormat, QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(date.style.font.name, QStringLiteral("Courier New"));

    QCOMPARE(wb.cell(QStringLiteral("E2")).value.toDouble(), 1.5);
    const Cell hora = wb.cell(QStringLiteral("F2"));
    // A time alone is just the fraction of a day: 18:30 is 18.5 hours of 24, about 0.7708.
    QCOMPARE(hora.value.toDouble(), 18.5 / 24.0);
    QCOMPARE(hora.style.numberFormat, QStringLiteral("hh:mm"));
    const Cell quando = wb.cell(QStringLiteral("G2"));
    QCOMPARE(quando.value.toDouble(), serial(QDate(2025, 1, 2), QTime(6, 0)));
    QCOMPARE(quando.style.numberFormat, QStringLiteral("dd/mm/yyyy hh:mm"));

    // Empty values are empty cells that still carry the data font.
    QCOMPARE(wb.cell(QStringLiteral("A3")).value, QStringLiteral("13/2024"));
    for (const char* ref : {"B3", "C3", "D3", "G3"}) {
        const Cell blank = wb.cell(QString::fromLatin1(ref));
        // Presence is checked separately because cell() would also return a blank without a value
        // for a reference missing from the sheet.
        QVERIFY2(wb.cells.contains(QString::fromLatin1(ref)), ref);
        QVERIFY(!blank.hasValue);
        QCOMPARE(blank.style.font.name, QStringLiteral("Courier New"));
    }
}

// Uses 705 columns so that the references pass from one letter to two at column 27 and from two to
// three at 703. A wrong letter would put a value under another heading.
void TestExcelExport::everyColumnAtItsPosition()
{
    QVector<Field> fields;
    for (int i = 1; i <= 705; ++i)
        fields.append(field(QStringLiteral("F%1").arg(i), FieldType::String));
    MemoryTable table(fields);
    table.setObjectName(QStringLiteral("largo"));
    QVERIFY(table.open());
    QVERIFY(table.append());
    for (int i = 1; i <= 705; ++i)
        table.setValue(QStringLiteral("F%1").arg(i), QStringLiteral("v%1").arg(i));
    QVERIFY(table.post());

    ExcelExport exporter;
    // This test installs no opener, unlike those that leave this setting alone.
    exporter.setExcelVisible(false);
    exporter.setDataset(&table);
    exporter.setFileName(m_dir.filePath(QStringLiteral("wide.xlsx")));
    QVERIFY(exporter.Execute());
    const Workbook wb = readWorkbook(exporter.fileName());
    QVERIFY(wb.ok);
    // 705 headings and 705 values make 1410. Because the hash keeps one cell per reference, the
    // count also proves that no two columns got the same letters.
    QCOMPARE(wb.cells.size(), 2 * 705);
    const QList<QPair<QString, int>> checks{{"A", 1}, {"Z", 26}, {"AA", 27}, {"AZ", 52}, {"BA", 53},
                                            {"ZZ", 702}, {"AAA", 703}, {"AAB", 704}, {"AAC", 705}};
    for (const auto& [column, n] : checks) {
        // Names and values carry the column number, so the text itself tells which field landed in
        // the cell.
        QCOMPARE(wb.cell(column + u'1').value, QStringLiteral("F%1").arg(n));
        QCOMPARE(wb.cell(column + u'2').value, QStringLiteral("v%1").arg(n));
    }
}

// With no records the file must still be written, holding the heading row alone in the title font
// and not in the data font.
void TestExcelExport::emptyDatasetKeepsTitleFont()
{
    MemoryTable table({field("ANO", FieldType::Integer, "Ano"), field("CONTRATO", FieldType::String, "Contrato")});
    table.setObjectName(QStringLiteral("qVazio"));
    QVERIFY(table.open());
    ExcelExport exporter;
    exporter.setExcelVisible(false);
    exporter.setDataset(&table);
    exporter.setFileName(m_dir.filePath(QStringLiteral("empty.xlsx")));
    QFont titles(QStringLiteral("Arial"));
    titles.setBold(true);
    exporter.setFontTitles(titles);
    // This value is not taken as an angle; the headings are expected to come back with a rotation
    // of 90.
    exporter.setOrientationTitles(-4171);   // upward
    QFont data(QStringLiteral("Courier New"));
    exporter.setFontData(data);
    QVERIFY(exporter.Execute());
    const Workbook wb = readWorkbook(exporter.fileName());
    QVERIFY(wb.ok);
    QCOMPARE(wb.rowCount, 1);
    // Two headings and nothing else: no blank data row may be written for an empty table.
    QCOMPARE(wb.cells.size(), 2);
    for (const char* ref : {"A1", "B1"}) {
        const Cell h = wb.cell(QString::fromLatin1(ref));
        QCOMPARE(h.style.font.name, QStringLiteral("Arial"));
        QVERIFY(h.style.font.bold);
        QCOMPARE(h.style.rotation, 90);
    }
    QCOMPARE(wb.cell(QStringLiteral("B1")).value, QStringLiteral("Contrato"));
}

void TestExcelExport::columnWidths_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("ownWidth");
    // The enum travels as int, a type Qt Test can store without registration, and is cast back in
    // the test. The width matters just for the own-width row.
    QTest::newRow("default") << int(ExcelExport::cwDefault) << 0;
    QTest::newRow("own width") << int(ExcelExport::cwOwnerWidth) << 20;
    QTest::newRow("auto fit") << int(ExcelExport::cwAutoFit) << 0;
}

void TestExcelExport::columnWidths()
{
    QFETCH(int, style);
    QFETCH(int, ownWidth);
    MemoryTable table({field("A", FieldType::String), field("DESCRICAO", FieldType::String, "Descrição"),
                       field("V", FieldType::Money)});
    QVERIFY(table.open());
    QVERIFY(table.append());
    table.setValue(QStringLiteral("A"), QStringLiteral("x"));
    table.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("Aquisição de material de expediente para o setor"));
    table.setValue(QStringLiteral("V"), 1234567.5);
    QVERIFY(table.post());
    ExcelExport exporter;
    exporter.setExcelVisible(false);
    exporter.setDataset(&table);
    exporter.setStyleColumnWidth(ExcelExport::TStyleColumnWidth(style));
    exporter.setColumnWidth(ownWidth);
    // The table has no object name here, so the sheet name can come from this setting alone.
    exporter.setWorksheetName(QStringLiteral("Larguras"));
    // The style number in the name gives each data row its own file.
    exporter.setFileName(m_dir.filePath(QStringLiteral("widths%1.xlsx").arg(style)));
    QVERIFY(exporter.Execute());
    const Workbook wb = readWorkbook(exporter.fileName());
    QVERIFY(wb.ok);
    QCOMPARE(wb.sheetName, QStringLiteral("Larguras"));

    // Looks a column up by range, since one col element may cover several. A result of 0 means
    // that no element covers the column.
    auto widthOf = [&](int column) {
        for (const Column& c : wb.columns)
            if (column >= c.min && column <= c.max)
                return c.width;
        return 0.0;
    };
    switch (style) {
    case ExcelExport::cwDefault:
        // The default style writes no col elements at all, which leaves the widths to the
        // spreadsheet program.
        QVERIFY(wb.columns.isEmpty());
        break;
    case ExcelExport::cwOwnerWidth:
        for (int c = 1; c <= 3; ++c) {
            // A fraction above the requested 20 is accepted, a whole unit isn't.
            QVERIFY(widthOf(c) >= 20.0);
            QVERIFY(widthOf(c) < 21.0);
        }
        // Column 4 lies past the last field, so the own width must not spread over the rest of the
        // sheet.
        QCOMPARE(widthOf(4), 0.0);
        break;
    case ExcelExport::cwAutoFit:
        // Fitted to the longest text: the description, then the amount "1,234,567.50", then "A".
        QVERIFY(widthOf(2) > 48.0);
        // The description has 48 characters and the formatted amount 12, so each column must be
        // wider than its text, and the three widths must keep the order of the text lengths.
        QVERIFY(widthOf(3) > 12.0 && widthOf(3) < widthOf(2));
        QVERIFY(widthOf(1) > 0.0 && widthOf(1) < widthOf(3));
        break;
    }
}

// A missing or closed dataset is a quiet refusal: Execute returns false, but no file, no message
// and no call to the opener may follow.
void TestExcelExport::closedDatasetDoesNothing()
{
    MemoryTable table({field("A", FieldType::String)});
    ExcelExport exporter;
    Opened opened;
    exporter.setOpener(opened.opener());
    const QString path = m_dir.filePath(QStringLiteral("closed.xlsx"));
    exporter.setFileName(path);
    QVERIFY(!exporter.Execute());   // no dataset
    exporter.setDataset(&table);
    QVERIFY(!exporter.Execute());   // not open
    QVERIFY(!QFile::exists(path));
    QVERIFY(opened.paths.isEmpty());
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(exporter.LastError(), QString());
}

// The table is open, so Execute gets past the refusal tested above and fails at writing, because
// the folder doesn't exist and isn't expected to be created.
void TestExcelExport::unwritableFileIsReported()
{
    MemoryTable table({field("A", FieldType::String)});
    QVERIFY(table.open());
    ExcelExport exporter;
    Opened opened;
    exporter.setOpener(opened.opener());
    exporter.setDataset(&table);
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/x.xlsx"));
    exporter.setFileName(path);
    QVERIFY(!exporter.Execute());
    QCOMPARE(m_errors.size(), 1);
    // Just the beginning is compared, which leaves the message free to go on after the path.
    QVERIFY(m_errors.first().startsWith(QStringLiteral("Não foi possível gravar a planilha \"%1\"").arg(path)));
    // The sink and LastError must carry the same text, and the opener must not run for a file that
    // was never written.
    QCOMPARE(exporter.LastError(), m_errors.first());
    QVERIFY(opened.paths.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestExcelExport::openerFailureIsReported()
{
    MemoryTable table({field("A", FieldType::String)});
    QVERIFY(table.open());
    ExcelExport exporter;
    Opened opened;
    opened.answer = false;
    exporter.setOpener(opened.opener());
    exporter.setDataset(&table);
    exporter.setFileName(m_dir.filePath(QStringLiteral("unopened.xlsx")));
    QVERIFY(!exporter.Execute());
    QCOMPARE(opened.paths.size(), 1);
    // A failed opener makes Execute return false, yet the finished workbook stays on disk and the
    // message names its path, so the user can still open it by hand.
    QVERIFY(QFile::exists(exporter.fileName()));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().contains(exporter.fileName()));
}

void TestExcelExport::eachExecuteWritesANewFile()
{
    MemoryTable table({field("A", FieldType::String, "Coluna")});
    table.setObjectName(QStringLiteral("qMostraCA"));
    QVERIFY(table.open());
    ExcelExport exporter;
    Opened opened;
    exporter.setOpener(opened.opener());
    exporter.setDataset(&table);
    // Without a file name, in "Planilhas" of the data folder, as files of the user's.
    qputenv("VELMORA_HOME", m_dir.path().toUtf8());
    QVERIFY(exporter.Execute());
    // Run again at once with the same settings: the second file must get a name of its own even
    // when both are written in the same moment.
    QVERIFY(exporter.Execute());
    // Ends the redirection, so that later tests don't inherit this data folder.
    qunsetenv("VELMORA_HOME");
    QCOMPARE(opened.paths.size(), 2);
    QVERIFY(opened.paths[0] != opened.paths[1]);
    const QString workArea = QDir(m_dir.path()).filePath(QStringLiteral("Planilhas"));
    // An ordinary file made in the same folder shows which permissions new files get here. An
    // export with narrower ones, as temporary files usually have, would fail the comparison below.
    QFile plain(QDir(workArea).filePath(QStringLiteral("comum.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& p : opened.paths) {
        QCOMPARE(QFileInfo(p).absolutePath(), workArea);
        QCOMPARE(QFileInfo(p).permissions(), QFileInfo(plain.fileName()).permissions());
        QVERIFY(QFileInfo(p).fileName().startsWith(QStringLiteral("qMostraCA-")));
        QVERIFY(p.endsWith(QStringLiteral(".xlsx")));
        const Workbook wb = readWorkbook(p);
        QVERIFY(wb.ok);
        QCOMPARE(wb.sheetName, QStringLiteral("qMostraCA"));
        QCOMPARE(wb.cell(QStringLiteral("A1")).value, QStringLiteral("Coluna"));
        QFile::remove(p);
    }
}

// The workbook format writes characters XML can't carry as _xHHHH_, four hex digits between
// underscores. Text that merely looks like this must be protected: written as it stands, "_x0041_"
// would be read as "A". The near misses, such as "_x41_" and "_x004", must survive unchanged too.
void TestExcelExport::escapeLookingTextsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("escapes among words") << "_x0041_ e _x000D_";
    QTest::newRow("an escape alone") << "_x0041_";
    QTest::newRow("an escaped underscore") << "a_x005F_b";
    QTest::newRow("carriage return's escape") << "_x000D_";
    QTest::newRow("lower-case hex") << "_x004a_";
    QTest::newRow("upper-case hex") << "_x004A_";
    QTest::newRow("capital X") << "_X0041_";
    QTest::newRow("two digits") << "_x41_";
    // The middle underscore could close the first escape or open the second. A reader that
    // consumes it with the first one would turn an unprotected text into "Ax0042_".
    QTest::newRow("escapes sharing an underscore") << "_x0041_x0042_";
    QTest::newRow("two underscores") << "__x0041_";
    QTest::newRow("cut short") << "_x004";
    // An XML parser turns a raw carriage return into a line feed, so it survives only if it is
    // written in escaped form.
    QTest::newRow("carriage return") << "a\rb";
    QTest::newRow("line ends") << "linha 1\r\nlinha 2\n";
    // The literal is split because a hex escape takes as many hex digits as follow, and "b" is one
    // of them. XML 1.0 doesn't allow this character even as a numeric reference.
    QTest::newRow("control character") << "a\x01" "b";
    QTest::newRow("carriage return before an escape") << "\r_x000D_";
    // Built from QChar(0), since a plain C string would end at the null character.
    QTest::newRow("null character") << QStringLiteral("a%1b").arg(QChar(0));
    QTest::newRow("noncharacter") << QStringLiteral("a%1b").arg(QChar(0xFFFE));
}

// What a field holds reads back the same, as a heading and as a cell, through a strict XML
// reading decoded as a spreadsheet program decodes it, and through the importer's reader.
void TestExcelExport::escapeLookingTextsReadBack()
{
    QFETCH(QString, text);
    // The same text serves as heading and as value, so both ways into the file are tested at once.
    MemoryTable table({field("TEXTO", FieldType::String, text)});
    QVERIFY(table.open());
    QVERIFY(table.append());
    table.setValue(QStringLiteral("TEXTO"), text);
    QVERIFY(table.post());
    ExcelExport exporter;
    exporter.setExcelVisible(false);
    exporter.setDataset(&table);
    exporter.setFileName(m_dir.filePath(QStringLiteral("escapes.xlsx")));
    // The data rows reuse one path; deleting the old file keeps a previous row's export from being
    // read in its place.
    QFile::remove(exporter.fileName());
    QVERIFY2(exporter.Execute(), qPrintable(exporter.LastError()));

    const Workbook wb = readWorkbook(exporter.fileName());
    QVERIFY(wb.ok);
    QCOMPARE(wb.cell(QStringLiteral("A1")).value, text);
    // Text must remain a shared string, whatever it looks like.
    QCOMPARE(wb.cell(QStringLiteral("A2")).type, QStringLiteral("s"));
    QCOMPARE(wb.cell(QStringLiteral("A2")).value, text);

    XlsxReader reader;
    QVERIFY2(reader.open(exporter.fileName()), qPrintable(reader.errorString()));
    SheetRow row;
    // Rows come in sheet order, heading first and then the record. text() counts columns from 0,
    // so 0 is column A.
    QVERIFY(reader.readRow(row));
    QCOMPARE(row.text(0), text);
    QVERIFY(reader.readRow(row));
    QCOMPARE(row.text(0), text);
}

// The tests build QFont objects, which need a GUI application, so the variant without one wouldn't
// do. The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
