#include "FramedGridPdf.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

bool writeFramedGridPdf(const QString& path, const FramedGridDocument& doc, const QVector<QStringList>& rows,
                        QString* error)
{
    {
        // QPdfWriter does not tell why it could not write; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setCreator(doc.creator);
    writer.setTitle(doc.title);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = QStringLiteral("O arquivo não pôde ser criado.");
        return false;
    }
    const double mm = writer.resolution() / 25.4;
    const double pageWidth = writer.pageLayout().paintRectPixels(writer.resolution()).width();
    const QString family = QStringLiteral("DejaVu Sans");
    auto font = [&](double points, bool bold) {
        QFont f(family);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const int perPage = qMax(1, doc.rowsPerPage);
    const int pages = qMax(1, int((rows.size() + perPage - 1) / perPage));
    const double rowHeight = 7.5 * mm;
    const double pad = 1.2 * mm;
    QVector<double> lefts;
    double x = 0;
    for (double w : doc.widths) {
        lefts << x;
        x += w * mm;
    }
    const double gridWidth = qMin(x, pageWidth);

    auto cell = [&](double top, int column, const QString& text, const QFont& f) {
        const QRectF r(lefts[column] + pad, top, doc.widths[column] * mm - 2 * pad, rowHeight);
        p.setFont(f);
        const QString shown = QFontMetricsF(f, &writer).elidedText(text, Qt::ElideRight, r.width());
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shown);
    };

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        double y = 0;
        p.setPen(QPen(Qt::black, 0.3 * mm));
        p.setFont(font(14, true));
        p.drawText(QRectF(0, y, pageWidth, 9 * mm), Qt::AlignLeft | Qt::AlignVCenter, doc.title);
        y += 9 * mm;
        p.setFont(font(10, false));
        p.drawText(QRectF(0, y, pageWidth, 6 * mm), Qt::AlignLeft | Qt::AlignVCenter, doc.company);
        p.setFont(font(8, false));
        p.drawText(QRectF(0, y, pageWidth, 6 * mm), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));
        y += 8 * mm;
        p.drawLine(QPointF(0, y), QPointF(pageWidth, y));
        y += 2 * mm;
        const QFont captionFont = font(7, true);
        for (int c = 0; c < doc.captions.size() && c < lefts.size(); ++c)
            cell(y, c, doc.captions[c], captionFont);
        y += rowHeight;

        const QFont rowFont = font(8, false);
        p.setPen(QPen(Qt::black, 0.2 * mm));
        for (int i = 0; i < perPage; ++i) {
            const int index = page * perPage + i;
            const double top = y + i * rowHeight;
            if (index >= rows.size())
                continue;   // a blank row, without its frame
            p.drawRect(QRectF(0, top, gridWidth, rowHeight));
            const QStringList& texts = rows[index];
            for (int c = 0; c < texts.size() && c < lefts.size(); ++c)
                cell(top, c, texts[c], rowFont);
        }
    }
    return p.end();
}
