/*
 * Lays out a table as a PDF with a fixed number of rows to a page, taking sizes in millimetres and
 * drawing in points. The page count and column positions are worked out first; then each page gets
 * its title, company, page number and captions before its share of the rows. Two local helpers
 * centre text within a height, and cell texts are cut to their column. The file is written at the
 * end by save(), whose result is returned.
 */
#include "FramedGridPdf.h"

#include "pdf/PdfDocument.h"
#include "ReportCanvas.h"

#include <QPageLayout>
#include <QPageSize>

namespace {

double mm(double millimetres)
{
    // One inch is 25.4 mm or 72 points, so 10 mm comes to about 28.35 points.
    return millimetres * 72.0 / 25.4;
}

QString elided(const QString& text, double width, double points, bool bold)
{
    if (ReportTextMetrics::width(text, points, bold) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The room for the ellipsis is taken off first, so the shortened text and its mark fit
    // together.
    return ReportTextMetrics::fitted(text, width - ReportTextMetrics::width(ellipsis, points, bold), points, bold) + ellipsis;
}

} // namespace

bool writeFramedGridPdf(const QString& path, const FramedGridDocument& doc, const QVector<QStringList>& rows,
                        QString* error)
{
    PdfDocument pdf;
    pdf.setCreator(doc.creator);
    pdf.setTitle(doc.title);
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const QRectF full = page.fullRect(QPageLayout::Point);
    const QRectF paint = page.paintRect(QPageLayout::Point);
    PdfCanvas canvas(pdf, full.width(), full.height(), paint.left(), paint.top());
    const double pageWidth = paint.width();

    const int perPage = qMax(1, doc.rowsPerPage);
    // Rounds up: 61 rows at 30 a page give (61 + 29) / 30 = 3 pages, and no rows still give one
    // page with its captions.
    const int pages = qMax(1, int((rows.size() + perPage - 1) / perPage));
    const double rowHeight = mm(7.5);
    const double pad = mm(1.2);
    QVector<double> lefts;
    double x = 0;
    for (double w : doc.widths) {
        lefts << x;
        x += mm(w);
    }
    // The frame is limited to the page, while the columns keep their declared positions.
    const double gridWidth = qMin(x, pageWidth);

    auto cell = [&](double top, int column, const QString& text, double points, bool bold) {
        const double width = mm(doc.widths[column]) - 2 * pad;
        const double lineTop = top + (rowHeight - ReportTextMetrics::lineHeight(points, bold)) / 2;
        canvas.text(lefts[column] + pad, lineTop, points, bold, elided(text, width, points, bold));
    };
    auto line = [&](double top, double height, const QString& text, double points, bool bold, bool right) {
        const double lineTop = top + (height - ReportTextMetrics::lineHeight(points, bold)) / 2;
        const double left = right ? pageWidth - ReportTextMetrics::width(text, points, bold) : 0;
        canvas.text(left, lineTop, points, bold, text);
    };

    for (int p = 0; p < pages; ++p) {
        canvas.beginPage();
        double y = 0;
        line(y, mm(9), doc.title, 14, true, false);
        y += mm(9);
        line(y, mm(6), doc.company, 10, false, false);
        line(y, mm(6), QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages), 8, false, true);
        y += mm(8);
        canvas.line(QPointF(0, y), QPointF(pageWidth, y), mm(0.3));
        y += mm(2);
        // cell() indexes widths and lefts by column, so captions beyond the declared widths are
        // not drawn.
        for (int c = 0; c < doc.captions.size() && c < lefts.size(); ++c)
            cell(y, c, doc.captions[c], 7, true);
        y += rowHeight;
        for (int i = 0; i < perPage; ++i) {
            const int index = p * perPage + i;
            const double top = y + i * rowHeight;
            if (index >= rows.size())
                continue;   // a blank row, without its frame
            canvas.strokeRect(QRectF(0, top, gridWidth, rowHeight), mm(0.2));
            const QStringList& texts = rows[index];
            for (int c = 0; c < texts.size() && c < lefts.size(); ++c)
                cell(top, c, texts[c], 8, false);
        }
    }
    return pdf.save(path, error);
}
