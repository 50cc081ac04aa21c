/*
 * Checks the report renderer by writing small made-up reports to PDF and reading their text back.
 * A memory table of payments, one fixed layout and one fixed header go into a ReportRenderer; each
 * test varies the number of rows, the units or the text and looks at the pages that result. Page
 * counts are read after the report has been written or shown. Other tests cover the turning of
 * stored rich text into plain text, the replaceable preview handler, the preview window and a path
 * that can't be written.
 */
#include "ReadBack.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "ReportText.h"
#include "db/Dataset.h"
#include "values/Money.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Rows of payments by unit: UNIDADE, NUMERO, VALOR, TEXTO.
std::unique_ptr<MemoryTable> payments(int perUnit, const QStringList& units, const QString& text = {})
{
    // The table is keyed by unit and number, and the rows are added unit by unit, so each group's
    // rows stand together.
    auto t = std::make_unique<MemoryTable>(QVector<Field>{Field::make(QStringLiteral("UNIDADE"), FieldType::String, 50),
                                                          Field::make(QStringLiteral("NUMERO"), FieldType::Integer),
                                                          Field::make(QStringLiteral("VALOR"), FieldType::Money),
                                                          Field::make(QStringLiteral("TEXTO"), FieldType::Text)},
                                           QStringList{QStringLiteral("UNIDADE"), QStringLiteral("NUMERO")});
    t->open();
    // The number runs on across units: with 3 rows each, the first unit gets 1 to 3 and the second
    // 4 to 6. That makes each default text unique.
    int n = 0;
    for (const QString& unit : units)
        for (int i = 0; i < perUnit; ++i) {
            t->append();
            t->setValue(QStringLiteral("UNIDADE"), unit);
            t->setValue(QStringLiteral("NUMERO"), ++n);
            // Every row is worth 10.50, so totals follow from the row count: 3 rows give 31.50, 6
            // rows give 63.00.
            t->setValue(QStringLiteral("VALOR"), QVariant::fromValue(Money::fromCents(1050)));
            t->setValue(QStringLiteral("TEXTO"), text.isEmpty() ? QStringLiteral("linha %1").arg(n) : text);
            t->post();
        }
    return t;
}

// Count and sum appear both in the group footer and in the summary; the band they sit in decides
// which rows they cover. The footer says "Total:" and the summary "Total geral:", so a search for
// one doesn't hit the other.
ReportLayout paymentsLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE TESTE");
    r.headings = ReportBand::of({ReportItem::label(QStringLiteral("Número"), 0, 30), ReportItem::label(QStringLiteral("Texto"), 32, 100),
                                 ReportItem::label(QStringLiteral("Valor"), 150, 30).right()});
    r.headings.ruleBelow = 0.3;
    ReportGroup g;
    g.field = QStringLiteral("UNIDADE");
    g.header = ReportBand::of({ReportItem::value(QStringLiteral("UNIDADE"), 0, 150).bolded()});
    g.header.background = QColor(0xdd, 0xdd, 0xdd);
    g.footer = ReportBand::of({ReportItem::count(QStringLiteral("Pagamentos da unidade:"), QStringLiteral("NUMERO"), 0, 80),
                               ReportItem::sum(QStringLiteral("Total:"), QStringLiteral("VALOR"), 120, 60)});
    r.groups.append(g);
    // Only TEXTO may grow. A long text makes its row taller, which the page count test relies on.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("NUMERO"), 0, 30),
                               ReportItem::value(QStringLiteral("TEXTO"), 32, 100).growing(),
                               ReportItem::value(QStringLiteral("VALOR"), 150, 30).formatted(QStringLiteral("#,###,###,##0.00")).right()});
    r.summary = ReportBand::of({ReportItem::count(QStringLiteral("Total de registros:"), QStringLiteral("NUMERO"), 0, 80),
                                ReportItem::sum(QStringLiteral("Total geral:"), QStringLiteral("VALOR"), 120, 60)});
    return r;
}

// The print time is fixed so that its text can be checked, and the logo is painted here so that no
// image file is needed.
ReportHeader header()
{
    ReportHeader h;
    h.company = QStringLiteral("PREFEITURA DE TESTE");
    h.labels = {QStringLiteral("Período: todos ")};
    h.printedAt = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    h.logo = logo;
    return h;
}

} // namespace

class TestReportLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfHoldsHeaderGroupsAndTotals();
    void everyRowPrintedOnceOverManyPages();
    void growingTextMakesTheBlockTaller();
    void emptyReportStillHasHeaderAndSummary();
    void richTextIsShownAsItsText_data();
    void richTextIsShownAsItsText();
    void previewHandlerReceivesTheReport();
    void previewOpensMaximisedAtPageWidth();
    void unwritablePdfIsAnError();

private:
    QTemporaryDir m_dir;
};

void TestReportLayer::pdfHoldsHeaderGroupsAndTotals()
{
    auto data = payments(3, {QStringLiteral("ALMOXARIFADO"), QStringLiteral("OBRAS")});
    ReportRenderer renderer(paymentsLayout(), *data, header());
    const QString path = m_dir.filePath(QStringLiteral("grupos.pdf"));
    QString error;
    QVERIFY2(renderer.writePdf(path, &error), qPrintable(error));
    QCOMPARE(renderer.pageCount(), 1);
    const QString text = ReadBack::pdfText(path);
    // The expected texts hold accented letters as UTF-8 bytes, hence fromUtf8 before the search.
    for (const char* expected : {"RELAÇÃO DE TESTE", "PREFEITURA DE TESTE", "Período: todos", "04/03/2026 10:20:30",
                                 "Página 1 de 1", "ALMOXARIFADO", "OBRAS", "Número", "Valor"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Each group's footer counts and sums its own rows; the summary covers all of them.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Pagamentos da unidade: 3"))), 2);
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Total: 31\\.50"))), 2);
    QVERIFY(text.contains(QStringLiteral("Total de registros: 6")));
    QVERIFY(text.contains(QStringLiteral("Total geral: 63.00")));
    // Groups come in the rows' order: the first unit's rows before the second unit's header.
    QVERIFY(text.indexOf(QStringLiteral("linha 3")) < text.indexOf(QStringLiteral("OBRAS")));
    // Together with the line above, this places the second unit's header exactly between rows 3
    // and 4.
    QVERIFY(text.indexOf(QStringLiteral("OBRAS")) < text.indexOf(QStringLiteral("linha 4")));
}

// 2 units of 150 rows make 300 numbered lines. Finding each exactly once shows that page breaks
// neither lose nor repeat a row.
void TestReportLayer::everyRowPrintedOnceOverManyPages()
{
    auto data = payments(150, {QStringLiteral("A UNIDADE"), QStringLiteral("B UNIDADE")});
    ReportRenderer renderer(paymentsLayout(), *data, header());
    const QString path = m_dir.filePath(QStringLiteral("paginas.pdf"));
    QVERIFY(renderer.writePdf(path));
    const int pages = renderer.pageCount();
    QVERIFY(pages > 3);
    const QString text = ReadBack::pdfText(path);
    // pdftotext ends each page with a form feed. The empty piece after the last one is skipped, or
    // there would be one page too many.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        QVERIFY(pageTexts[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages)));
        QVERIFY(pageTexts[p].contains(QStringLiteral("RELAÇÃO DE TESTE")));
        QVERIFY2(pageTexts[p].contains(QStringLiteral("Número")), "headings repeat on every page");
    }
    // The word boundaries keep "linha 1" from also matching "linha 10" or "linha 100".
    for (int n = 1; n <= 300; ++n)
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\blinha %1\\b").arg(n))), 1);
    QVERIFY(pageTexts.last().contains(QStringLiteral("Total de registros: 300")));
    QVERIFY(text.contains(QStringLiteral("Pagamentos da unidade: 150")));
}

// Both reports have 20 rows and differ only in the text, one line against twelve, so the extra
// pages can only come from taller rows.
void TestReportLayer::growingTextMakesTheBlockTaller()
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("parágrafo %1 da descrição").arg(i);
    auto shortRows = payments(20, {QStringLiteral("U")});
    auto longRows = payments(20, {QStringLiteral("U")}, lines.join(QLatin1Char('\n')));
    ReportRenderer shortReport(paymentsLayout(), *shortRows, header());
    ReportRenderer longReport(paymentsLayout(), *longRows, header());
    const QString shortPath = m_dir.filePath(QStringLiteral("curto.pdf"));
    const QString longPath = m_dir.filePath(QStringLiteral("longo.pdf"));
    QVERIFY(shortReport.writePdf(shortPath));
    QVERIFY(longReport.writePdf(longPath));
    QCOMPARE(shortReport.pageCount(), 1);
    QVERIFY(longReport.pageCount() > 1);
    const QString text = ReadBack::pdfText(longPath);
    // The twelfth paragraph is the last of each row; finding it 20 times shows that no text was
    // cut off.
    QCOMPARE(text.count(QStringLiteral("parágrafo 12 da descrição")), 20);
    QCOMPARE(text.count(QStringLiteral("parágrafo 1 da descrição")), 20);
}

// Without rows there is no group at all, yet the summary must still print a count of 0 and a sum
// of 0.00 on a single page.
void TestReportLayer::emptyReportStillHasHeaderAndSummary()
{
    auto data = payments(0, {});
    ReportRenderer renderer(paymentsLayout(), *data, header());
    const QString path = m_dir.filePath(QStringLiteral("vazio.pdf"));
    QVERIFY(renderer.writePdf(path));
    QCOMPARE(renderer.pageCount(), 1);
    const QString text = ReadBack::pdfText(path);
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE TESTE")));
    QVERIFY(text.contains(QStringLiteral("Total de registros: 0")));
    QVERIFY(text.contains(QStringLiteral("Total geral: 0.00")));
}

void TestReportLayer::richTextIsShownAsItsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Bytes that don't start as RTF are taken as single-byte text, where \xe7 is "ç".
    QTest::newRow("plain bytes") << QVariant(QByteArray("Fase iniciada em mar\xe7o")) << QString::fromUtf8("Fase iniciada em março");
    // The font and colour tables must not leak into the text, \par becomes a line break, and the
    // one at the very end leaves nothing behind.
    QTest::newRow("rtf") << QVariant(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                                                "\\f0\\fs20 Primeira linha\\par Segunda \\'e9 \\b negrito\\b0\\par}"))
                         << QString::fromUtf8("Primeira linha\nSegunda é negrito");
    QTest::newRow("rtf escapes") << QVariant(QByteArray("{\\rtf1 chave \\{ e barra \\\\ \\u8364? fim}"))
                                 << QString::fromUtf8("chave { e barra \\ € fim");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("já é texto")) << QStringLiteral("já é texto");
}

void TestReportLayer::richTextIsShownAsItsText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(reportRichText(value), text);
}

void TestReportLayer::previewHandlerReceivesTheReport()
{
    auto data = payments(2, {QStringLiteral("U")});
    QString seenTitle;
    int seenPages = 0;
    // The handler captures local variables by reference, so it must not stay installed after this
    // function; it is taken out right after the call.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
        seenTitle = r.layout().title;
        QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
        const bool ok = r.writePdf(path);
        seenPages = r.pageCount();
        return ok;
    });
    QVERIFY(previewReport(paymentsLayout(), *data, header(), nullptr));
    setReportPreviewHandler({});
    QCOMPARE(seenTitle, QStringLiteral("RELAÇÃO DE TESTE"));
    QCOMPARE(seenPages, 1);
}

void TestReportLayer::previewOpensMaximisedAtPageWidth()
{
    // Enough rows for well over 20 pages, so that drawing all of them would clearly show in
    // pagesDrawn().
    auto data = payments(1500, {QStringLiteral("U")});
    ReportRenderer renderer(paymentsLayout(), *data, header());
    ReportPreview preview(renderer);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Lets the resizing that follows maximising be handled before anything is measured.
    QCoreApplication::processEvents();
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QVERIFY(preview.fitsWidth());
    // At page width: the page picture fills the view's width but for the margins around it.
    auto* view = preview.findChild<QWidget*>(QStringLiteral("PreviewPages"));
    QVERIFY(view);
    const int pageWidth = preview.pageImage(0).width();
    // A view 1000 wide accepts a page of more than 850 and up to 1000. The measured width is
    // printed on failure.
    QVERIFY2(pageWidth > view->width() * 0.85 && pageWidth <= view->width(), qPrintable(QString::number(pageWidth)));
    // Only the pages in sight are drawn, however long the report.
    QVERIFY(renderer.pageCount() > 20);
    QVERIFY2(preview.pagesDrawn() <= 3, qPrintable(QString::number(preview.pagesDrawn())));
    // Pages count from 0, so the last one is pageCount() - 1.
    preview.showPage(renderer.pageCount() - 1);
    QCOMPARE(preview.currentPage(), renderer.pageCount() - 1);
}

// filePath only puts the name together and the folders "nao/existe" are never created, so the file
// can't be opened. The renderer must return false and give a reason.
void TestReportLayer::unwritablePdfIsAnError()
{
    auto data = payments(1, {QStringLiteral("U")});
    ReportRenderer renderer(paymentsLayout(), *data, header());
    QString error;
    QVERIFY(!renderer.writePdf(m_dir.filePath(QStringLiteral("nao/existe/r.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestReportLayer)
#include "tst_reportlayer.moc"
