// A listing's preview laid out while its rows are still being read, on a generated database of a
// few thousand payments: the first page shows from the first rows, and when the last row is in
// the pages, the page count and the totals are those of a layout made over every row at once.
#include "DatabaseGenerator.h"
#include "PaymentListings.h"
#include "ReportCanvas.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "startup/SharedState.h"
#include "values/Money.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything a page draws, in order, with its place: two pages compare equal only when they hold
// the same texts, rules and shading at the same places.
class RecordingCanvas : public ReportCanvas {
public:
    QStringList pages;
    void beginPage() override { pages << QString(); }
    void text(double x, double top, double points, bool bold, const QString& t) override
    {
        add(QStringLiteral("T %1 %2 %3 %4 %5").arg(x, 0, 'f', 2).arg(top, 0, 'f', 2).arg(points).arg(bold).arg(t));
    }
    void fillRect(const QRectF& r, const QColor& c) override { add(QStringLiteral("F %1 %2").arg(rect(r), c.name())); }
    void strokeRect(const QRectF& r, double w) override { add(QStringLiteral("S %1 %2").arg(rect(r)).arg(w)); }
    void line(const QPointF& a, const QPointF& b, double w) override
    {
        add(QStringLiteral("L %1 %2 %3 %4 %5").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(w));
    }
    void image(const QRectF& r, const QImage&) override { add(QStringLiteral("I %1").arg(rect(r))); }

private:
    static QString rect(const QRectF& r)
    {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x(), 0, 'f', 2).arg(r.y(), 0, 'f', 2).arg(r.width(), 0, 'f', 2).arg(r.height(), 0, 'f', 2);
    }
    void add(const QString& s) { pages.last() += s + QLatin1Char('\n'); }
};

// A page with its count left out: "Página 3", wherever the count's width puts it.
QString withoutCount(QString page)
{
    static const QRegularExpression count(QStringLiteral("^T [0-9.]+ ([0-9.]+ 8 0 Página \\d+)(?: de \\d+| \\(contando as páginas\\.\\.\\.\\))$"),
                                          QRegularExpression::MultilineOption);
    return page.replace(count, QStringLiteral("\\1"));
}

QStringList drawnPages(const ReportRenderer& r, int count, int from = 0)
{
    RecordingCanvas canvas;
    for (int p = from; p < count; ++p)
        r.renderPage(p, canvas);
    return canvas.pages;
}

ListingDeclaration paymentsDeclaration()
{
    for (const ListingWindow& w : paymentListings())
        if (w.id == QLatin1String("TForm54"))
            return w.declare();
    return {};
}

// The payments report with the groups kept whole on a page when they fit, so that a group still
// open while the rows come holds its pages back.
ReportLayout keptGroups(ReportLayout layout, bool inner)
{
    layout.groups[inner ? 1 : 0].keepTogether = true;
    return layout;
}

ReportLayout shadedAndGrowing(ReportLayout layout)
{
    layout.detail.shade = QColor(0xee, 0xee, 0xee);
    layout.detail.lines[0].items[3].grows = true;   // the service, wrapped over as many lines as it needs
    layout.detail.lines.append(ReportLine{{ReportItem::value(QStringLiteral("NOTAFISCAL"), 0, 60).prefixed(QStringLiteral("NF:"))},
                                          ReportCondition::filled(QStringLiteral("PAGTO"))});
    return layout;
}

} // namespace

class TestStreamedPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void listingPreviewShowsPageOneBeforeTheLastRow();
    void pagesLaidOutAsRowsComeEqualTheOnePassLayout_data();
    void pagesLaidOutAsRowsComeEqualTheOnePassLayout();
    void wholeReportReadsTheRestAndAnEarlyCloseLeavesNoPartList();
    void exportReadInStepsWritesEveryRowOnceInOrder();

private:
    std::unique_ptr<ListingReportWindow> paymentsWindow();
    QString paymentsStatement() const;

    std::unique_ptr<TestDatabase> m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    qint64 m_payments = 0;
};

void TestStreamedPreview::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QString error;
    QSqlDatabase c = m_db->connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    GeneratorOptions o;
    o.contracts = 150;
    o.payments = 3000;
    o.seed = 11;
    QVERIFY2(DatabaseGenerator::fill(c, o, nullptr, &error), qPrintable(error));
    m_payments = m_db->scalar(QStringLiteral("select count(*) from PAGAMENTOS")).toLongLong();
    QCOMPARE(m_payments, 3000);
    installListingHooks(m_prompter, m_dir.path());
}

void TestStreamedPreview::cleanupTestCase()
{
    removeListingHooks();
}

void TestStreamedPreview::cleanup()
{
    setReportPreviewHandler({});
    m_prompter.clear();
}

// "Relação de pagamentos" for the generator's first administrator (granted every unit), every
// payment by its delivery date.
std::unique_ptr<ListingReportWindow> TestStreamedPreview::paymentsWindow()
{
    auto w = showListingAs(m_state, QStringLiteral("usuario001"), QStringLiteral("A"),
                           [&] { return std::make_unique<ListingReportWindow>(paymentsDeclaration(), m_state, m_connection); });
    if (!w)
        return nullptr;
    w->radio(QStringLiteral("RadioGroup1"), 0)->setChecked(true);
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(1900, 1, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2100, 12, 31));
    return w;
}

QString TestStreamedPreview::paymentsStatement() const
{
    return QStringLiteral("select count(*) from PAGAMENTOS where DATAENTREGA is not null");
}

void TestStreamedPreview::listingPreviewShowsPageOneBeforeTheLastRow()
{
    auto w = paymentsWindow();
    QVERIFY(w);
    const qint64 listed = m_db->scalar(paymentsStatement()).toLongLong();
    QVERIFY2(listed > 2 * ListingReportWindow::kPreviewFirstRows, qPrintable(QString::number(listed)));

    int rowsAtFirstPage = -1;
    QString firstPageHeader, statusWhileReading, statusAtEnd;
    bool completeAtFirstPage = true;
    int drawnBeforeEnd = 0;
    QStringList streamed;
    ReportLayout layout;
    ReportHeader header;
    setReportPreviewHandler([&](ReportRenderer& r, QWidget* parent) {
        ReportPreview preview(r, parent);
        preview.show();
        if (!QTest::qWaitForWindowExposed(&preview))
            return false;
        // The page on screen while the rows are read.
        preview.grab();
        completeAtFirstPage = r.isComplete();
        rowsAtFirstPage = w->query()->recordCount();
        drawnBeforeEnd = preview.pagesDrawn();
        statusWhileReading = preview.statusText();
        const QStringList page = drawnPages(r, 1);
        firstPageHeader = page.value(0);
        saveScreenshot(preview, QStringLiteral("PreviaLendo.png"));
        QSignalSpy finished(&preview, &ReportPreview::readingFinished);
        if (!finished.wait(60000))
            return false;
        statusAtEnd = preview.statusText();
        streamed = drawnPages(r, r.pagesReady());
        layout = r.layout();
        header = r.header();
        return true;
    });
    QVERIFY(w->Imprime());
    QVERIFY(!completeAtFirstPage);
    QVERIFY2(rowsAtFirstPage < listed, qPrintable(QString::number(rowsAtFirstPage)));
    QVERIFY(drawnBeforeEnd >= 1);
    QCOMPARE(statusWhileReading, QStringLiteral("Página 1 (contando as páginas...)"));
    QVERIFY2(firstPageHeader.contains(QStringLiteral("Página 1 (contando as páginas...)")), qPrintable(firstPageHeader));
    QVERIFY(m_prompter.texts().isEmpty());

    // Every row was read into the window's query, as a preview of rows read at once had it.
    QCOMPARE(w->query()->recordCount(), listed);
    QVERIFY(!w->query()->isFetching());

    // The same pages, count and totals as one pass over the rows read at once.
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->recordCount(), listed);
    ReportRenderer whole(layout, *w->query(), header);
    QCOMPARE(streamed.size(), whole.pageCount());
    QVERIFY(streamed.size() > 20);
    QCOMPARE(statusAtEnd, QStringLiteral("Página 1 de %1").arg(streamed.size()));
    const QStringList once = drawnPages(whole, whole.pageCount());
    for (int p = 0; p < once.size(); ++p)
        QCOMPARE(streamed[p], once[p]);
    QVERIFY(once.last().contains(QStringLiteral("Total Geral")));
    QVERIFY(once.first().contains(QStringLiteral("Página 1 de %1").arg(once.size())));
}

void TestStreamedPreview::pagesLaidOutAsRowsComeEqualTheOnePassLayout_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("slice");
    QTest::newRow("payments report, one row at a time") << 0 << 1;
    QTest::newRow("payments report, slices of 97 rows") << 0 << 97;
    QTest::newRow("units kept whole") << 1 << 13;
    QTest::newRow("entities kept whole") << 2 << 5;
    QTest::newRow("shaded rows, growing items, conditional lines") << 3 << 31;
    QTest::newRow("no groups, no summary") << 4 << 50;
}

void TestStreamedPreview::pagesLaidOutAsRowsComeEqualTheOnePassLayout()
{
    QFETCH(int, variant);
    QFETCH(int, slice);
    const ReportLayout payments = paymentsDeclaration().report;
    ReportLayout layout = payments;
    switch (variant) {
    case 1: layout = keptGroups(payments, false); break;
    case 2: layout = keptGroups(payments, true); break;
    case 3: layout = shadedAndGrowing(payments); break;
    case 4:
        layout.groups.clear();
        layout.summary = ReportBand();
        break;
    default: break;
    }
    const QString sql = QStringLiteral(
        "select Pagamentos.*, Registro.UnidadeNegocio, Registro.Processo2, Moeda.Simbolo from Pagamentos "
        "join Registro on Registro.Ano = Pagamentos.Ano and Registro.Contrato = Pagamentos.Contrato and "
        "Registro.Entidade = Pagamentos.Entidade left join Moeda on Moeda.Descricao = Registro.Moeda "
        "order by Registro.UnidadeNegocio, Pagamentos.Entidade, Pagamentos.Ano, Pagamentos.Contrato, Pagamentos.NotaFiscal, "
        "Pagamentos.Seq, Pagamentos.Data");
    ReportHeader header;
    header.company = QStringLiteral("PREFEITURA DE TESTE");
    header.labels = {QStringLiteral("Período: todos ")};
    header.printedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 0));

    QueryDataset all(sql);
    all.setConnectionName(m_connection);
    QVERIFY(all.open());
    QCOMPARE(all.recordCount(), m_payments);
    ReportRenderer whole(layout, all, header);
    const QStringList once = drawnPages(whole, whole.pageCount());

    QueryDataset coming(sql);
    coming.setConnectionName(m_connection);
    QVERIFY(coming.openFirst(slice));
    QCOMPARE(coming.recordCount(), slice);
    QVERIFY(coming.isFetching());
    ReportRenderer streamed(layout, coming, header);
    streamed.followReading(coming);
    QVERIFY(!streamed.isComplete());
    // A page once laid out is final but for its count; the pages only grow.
    int checked = 0;
    while (streamed.readSome(slice)) {
        const int ready = streamed.pagesReady();
        QVERIFY(ready >= checked);
        QVERIFY(ready <= once.size());
        // The new pages, and the last one checked again.
        const int from = qMax(0, checked - 1);
        const QStringList now = drawnPages(streamed, ready, from);
        for (int p = from; p < ready; ++p) {
            const QString& page = now[p - from];
            QVERIFY(page.contains(QStringLiteral("Página %1 (contando as páginas...)\n").arg(p + 1)));
            QCOMPARE(withoutCount(page), withoutCount(once[p]));
            QVERIFY(withoutCount(page) != page);
        }
        checked = ready;
    }
    QVERIFY(checked > 0);
    QVERIFY(streamed.isComplete());
    QVERIFY(!streamed.readFailed());
    QCOMPARE(coming.recordCount(), m_payments);
    QCOMPARE(streamed.pagesReady(), once.size());
    QCOMPARE(streamed.pageCount(), whole.pageCount());
    QCOMPARE(drawnPages(streamed, once.size()), once);
}

void TestStreamedPreview::wholeReportReadsTheRestAndAnEarlyCloseLeavesNoPartList()
{
    // A preview that asks for the whole report (a PDF) reads the rest at once; so does one closed
    // half way: neither leaves a shorter list behind.
    auto w = paymentsWindow();
    QVERIFY(w);
    const qint64 listed = m_db->scalar(paymentsStatement()).toLongLong();
    const QString path = m_dir.filePath(QStringLiteral("pagamentos.pdf"));
    int pages = 0;
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
        pages = r.pageCount();
        return r.writePdf(path);
    });
    QVERIFY(w->Imprime());
    QCOMPARE(w->query()->recordCount(), listed);
    QVERIFY(pages > 20);
    QVERIFY(ReadBack::pdfText(path).contains(QStringLiteral("Página %1 de %1").arg(pages)));

    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.pagesReady() > 0 && !r.isComplete(); });
    QVERIFY(w->Imprime());
    QVERIFY(!w->query()->isOpen());
    QVERIFY(m_prompter.texts().isEmpty());
}

// An export longer than a step of its reading: each step replaces the one before in the query,
// and the sheet holds every row of the list once, in the list's order, with its calculated values.
void TestStreamedPreview::exportReadInStepsWritesEveryRowOnceInOrder()
{
    auto w = paymentsWindow();
    QVERIFY(w);
    QVERIFY(w->Filtro());
    const Dataset& once = *w->query();
    const int listed = once.recordCount();
    QVERIFY2(listed > SheetExport::kReadStep, qPrintable(QString::number(listed)));
    // Contract, invoice, the entity's code (a look-up) and the value (the row's total), per row.
    QStringList expected;
    for (int r = 0; r < listed; ++r)
        expected << QStringList{once.value(r, once.fieldIndex(QStringLiteral("CONTRATO"))).toString(),
                                once.value(r, once.fieldIndex(QStringLiteral("NOTAFISCAL"))).toString(),
                                once.value(r, once.fieldIndex(QStringLiteral("CODIGO"))).toString(),
                                QString::number(once.value(r, once.fieldIndex(QStringLiteral("TOTAL"))).value<Money>().toDouble(), 'f', 2)}
                        .join(QLatin1Char('|'));
    w->query()->close();

    w->calcBox()->setChecked(false);
    const QString path = w->Exporta();
    QVERIFY2(!path.isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('\n'))));
    // What is left of a list read through in steps is no list.
    QVERIFY(!w->query()->isOpen());
    const auto cells = ReadBack::xlsxCells(path);
    // The headings in row 4 of the Excel layout, the rows from row 5 on.
    QCOMPARE(cells.value(QStringLiteral("B4")).value, QStringLiteral("Contrato"));
    QStringList written;
    for (int row = 5; cells.contains(QStringLiteral("A%1").arg(row)); ++row)
        written << QStringList{cells.value(QStringLiteral("B%1").arg(row)).value, cells.value(QStringLiteral("O%1").arg(row)).value,
                               cells.value(QStringLiteral("I%1").arg(row)).value,
                               QString::number(cells.value(QStringLiteral("U%1").arg(row)).value.toDouble(), 'f', 2)}
                       .join(QLatin1Char('|'));
    QCOMPARE(written.size(), listed);
    for (int r = 0; r < listed; ++r)
        QCOMPARE(written[r], expected[r]);
}

QTEST_MAIN(TestStreamedPreview)
#include "tst_streamedpreview.moc"
