/*
 * Measures report texts against the frames they are printed in, without printing a page.
 * headingsAndValuesFit_data() makes one row per listing id and a second for a listing whose layout
 * its options can change. headingsAndValuesFit() finds the declaration again by that id, copies
 * its layout, switches the options on if asked, and hands it to cutTexts(). From there checkBand()
 * and the recursive checkSubLists() walk the bands and add each misfit to one shared list, so a
 * single failure names all the texts of a listing that are cut.
 */
#include "AbcCurveListings.h"
#include "AdjustmentEvaluationListings.h"
#include "AmendmentImportListings.h"
#include "ChildRecordListings.h"
#include "ContractFilingListings.h"
#include "ContractPhasesReport.h"
#include "ContractsSignedListings.h"
#include "ListingModule.h"
#include "ManagerListings.h"
#include "PaymentListings.h"
#include "RegisterListings.h"
#include "ReportRenderer.h"
#include "UsedAvailableListings.h"

#include <QRegularExpression>
#include <QTest>

namespace {

struct Declared {
    QString id;
    ListingDeclaration declaration;
};

// Every listing window the program registers, with its declaration.
QVector<Declared> everyListing()
{
    const QVector<ListingModule> modules{paymentListings(),        contractsSignedListings(), managerListings(),
                                         amendmentImportListings(), registerListings(),        childRecordListings(),
                                         abcCurveListings(),        contractFilingListings(),  adjustmentEvaluationListings(),
                                         usedAvailableListings()};
    QVector<Declared> all;
    for (const ListingModule& module : modules) {
        for (const ListingWindow& w : module)
            all.append({w.id, w.declare()});
    }
    // contractPhasesListing() returns a bare declaration rather than a module of windows, so its
    // id is written here by hand.
    all.append({QStringLiteral("TForm116"), contractPhasesListing()});
    return all;
}

// What a column of a kind typically holds at its usual widest (an amount of hundreds of thousands);
// empty for free text, whose length no column can promise.
QString typicalValue(const ReportItem& item)
{
    // The tests below run from the special to the general and the first match wins, so their order
    // matters. The field name is compared in capitals, whatever case the layout uses.
    const QString field = item.field.toUpper();
    // Comes first because a count may be taken over a date or amount field, yet prints only a
    // small number.
    if (item.aggregate == ReportAggregate::Count)
        return QStringLiteral("9.999");
    const bool dateFormat = item.format.contains(QLatin1String("dd"), Qt::CaseInsensitive);
    if (dateFormat || field == QLatin1String("DATA") || field.startsWith(QLatin1String("DT")))
        return QStringLiteral("31/12/2026");
    // Must precede the amount test: a TAXA field with the format 0.00 is measured as 99.99, not as
    // 123,456.78.
    if (field.contains(QLatin1String("TAXA")))
        return QStringLiteral("99.99");   // a rate or an exchange rate
    if (item.aggregate == ReportAggregate::Sum || item.format.contains(QLatin1String("0.00")))
        return QStringLiteral("123,456.78");
    if (field.contains(QLatin1String("CEP")))
        return QStringLiteral("70000-000");
    if (field.contains(QLatin1String("FONE")) || field.contains(QLatin1String("FAX"))
        || field.contains(QLatin1String("CELULAR")))
        return QStringLiteral("(61) 99999-8888");
    // Matches by part of the name, so a field such as CNPJCPF is measured with the longer of the
    // two numbers.
    if (field.contains(QLatin1String("CNPJ")))
        return QStringLiteral("12.345.678/0001-90");
    if (field == QLatin1String("CPF"))
        return QStringLiteral("123.456.789-09");
    // An empty answer makes checkBand() pass over the column.
    return {};
}

// A label's words without the dot leaders that run on to its value ("Total ........").
QString withoutLeader(QString text)
{
    // Needs at least three dots, so "Total ........" becomes "Total" while an abbreviation ending
    // in one dot keeps it.
    static const QRegularExpression leader(QStringLiteral("\\s*\\.{3,}[.\\s]*$"));
    text.remove(leader);
    return text;
}

void checkBand(const QString& where, const ReportBand& band, QStringList& cut)
{
    for (const ReportLine& line : band.lines) {
        for (const ReportItem& item : line.items) {
            // Captions are checked before the skip below, so they count for growing, rich text and
            // computed items too.
            if (!ReportFit::captionFits(item, band))
                cut << QStringLiteral("%1: caption \"%2\" in %3 mm").arg(where, item.caption).arg(item.width);
            if (item.kind != ReportItemKind::Text || item.grows || item.richText || item.compute)
                continue;
            // An item without a field prints its own fixed text. It is copied because the band is
            // const and only the measured text loses its dots.
            if (item.field.isEmpty()) {
                ReportItem label = item;
                label.text = withoutLeader(item.text);
                if (!ReportFit::fits(label, band, QString()))
                    cut << QStringLiteral("%1: heading \"%2\" in %3 mm").arg(where, label.text).arg(item.width);
                continue;
            }
            const QString typical = typicalValue(item);
            if (!typical.isEmpty() && !ReportFit::fits(item, band, typical))
                cut << QStringLiteral("%1: %2 \"%3\" in %4 mm")
                           .arg(where, item.field, ReportFit::printed(item, typical))
                           .arg(item.width);
        }
    }
}

// Sub-lists may nest, so the path grows with each level, as in "id/source/source detail", and the
// message shows where the text sits.
void checkSubLists(const QString& where, const QVector<ReportSubList>& lists, QStringList& cut)
{
    for (const ReportSubList& s : lists) {
        const QString at = where + QLatin1Char('/') + s.source;
        checkBand(at + QStringLiteral(" title"), s.title, cut);
        checkBand(at + QStringLiteral(" headings"), s.headings, cut);
        checkBand(at + QStringLiteral(" detail"), s.detail, cut);
        checkBand(at + QStringLiteral(" summary"), s.summary, cut);
        checkSubLists(at, s.subLists, cut);
    }
}

QStringList cutTexts(const QString& id, const ReportLayout& r)
{
    QStringList cut;
    checkBand(id + QStringLiteral(" headings"), r.headings, cut);
    for (const ReportGroup& g : r.groups) {
        checkBand(id + QStringLiteral(" group ") + g.field + QStringLiteral(" header"), g.header, cut);
        checkBand(id + QStringLiteral(" group ") + g.field + QStringLiteral(" footer"), g.footer, cut);
    }
    checkBand(id + QStringLiteral(" detail"), r.detail, cut);
    checkBand(id + QStringLiteral(" summary"), r.summary, cut);
    checkSubLists(id, r.subLists, cut);
    return cut;
}

// The panel with every box ticked, so that the layout shows all it can show.
ListingValues everythingOn(const ListingDeclaration& d)
{
    ListingValues values;
    // A choice filter takes its first option, index 0, because true would mean nothing as an
    // index.
    for (const ListingFilter& f : d.filters)
        values.insert(f.valueKey(), f.kind == ListingFilter::Kind::Choice ? QVariant(0) : QVariant(true));
    return values;
}

} // namespace

// Every listing's headings and a typical value of each column (a date, an amount, a CEP, a
// telephone, a CNPJ) fit their frames in the report font, as the renderer sets a text a little
// too wide: the printed report cuts nothing of them.
class TestListingWidths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headingsAndValuesFit_data();
    void headingsAndValuesFit();
};

void TestListingWidths::headingsAndValuesFit_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("allOn");
    const QVector<Declared> all = everyListing();
    // Guards against an emptied registry, with which the test would have almost nothing to check
    // and still pass.
    QVERIFY(all.size() > 20);
    for (const Declared& d : all) {
        QTest::newRow(qPrintable(d.id)) << d.id << false;
        // Without adjustReport the options cannot alter the layout, and the test function would
        // have nothing to call.
        if (d.declaration.adjustReport)
            QTest::newRow(qPrintable(d.id + QStringLiteral(" with every option"))) << d.id << true;
    }
}

void TestListingWidths::headingsAndValuesFit()
{
    QFETCH(QString, id);
    QFETCH(bool, allOn);
    for (const Declared& d : everyListing()) {
        if (d.id != id)
            continue;
        // A copy, since adjustReport() changes the layout it is given.
        ReportLayout layout = d.declaration.report;
        if (allOn)
            d.declaration.adjustReport(layout, everythingOn(d.declaration));
        const QStringList cut = cutTexts(id, layout);
        if (!cut.isEmpty())
            QFAIL(qPrintable(QStringLiteral("cut:\n  ") + cut.join(QStringLiteral("\n  "))));
        return;
    }
    // Reached only when no declaration carries the row's id.
    QFAIL("listing not found");
}

QTEST_MAIN(TestListingWidths)
#include "tst_listingwidths.moc"
