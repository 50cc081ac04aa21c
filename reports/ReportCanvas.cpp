/*
 * Measures text and draws text, boxes, lines and images for report pages on either a QPainter or a
 * PDF document. Both canvases place text by the top of its line and add the ascent from the shared
 * PDF font metrics to reach the baseline, so breaks and positions agree between the two outputs.
 * PainterCanvas scales and shifts page coordinates to the device, while PdfCanvas only adds its
 * left and top offsets. Drawing follows a beginPage call for each page.
 */
#include "ReportCanvas.h"

#include "pdf/PdfDocument.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

namespace ReportTextMetrics {

double lineHeight(double points, bool bold)
{
    return PdfFontMetrics::of(bold).lineHeight(points);
}

double ascent(double points, bool bold)
{
    return PdfFontMetrics::of(bold).ascent(points);
}

double width(const QString& text, double points, bool bold)
{
    return PdfFontMetrics::of(bold).width(text, points);
}

// Adds up character widths and cuts before the first character that passes the edge. The 1e-6
// keeps rounding from cutting text that exactly fills the width.
QString fitted(const QString& text, double width, double points, bool bold)
{
    const PdfFontMetrics& m = PdfFontMetrics::of(bold);
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        w += m.charWidth(text[i], points);
        if (w > width + 1e-6)
            return text.left(i);
    }
    return text;
}

// Breaks greedily at spaces, one paragraph per newline. Empty paragraphs keep their line: "a\n\nb"
// gives three lines, and an empty text gives one empty line.
QStringList wrapped(const QString& text, double width, double points, bool bold)
{
    const PdfFontMetrics& m = PdfFontMetrics::of(bold);
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QString line;
        double lineWidth = 0;
        const double space = m.charWidth(QLatin1Char(' '), points);
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            QString word = words[i];
            double wordWidth = m.width(word, points);
            // Only the paragraph's first word goes without a space before it; leading or doubled
            // spaces arrive as empty words and so keep their width.
            const double joined = line.isEmpty() && i == 0 ? wordWidth : lineWidth + space + wordWidth;
            if (joined <= width + 1e-6) {
                line += (i == 0 ? QString() : QStringLiteral(" ")) + word;
                lineWidth = joined;
                continue;
            }
            if (!line.isEmpty() || i > 0)
                lines << line;
            // A word wider than the frame is broken where it reaches the edge.
            while (wordWidth > width + 1e-6) {
                QString head = fitted(word, width, points, bold);
                // When even one character is wider than the frame, it is taken anyway, so the word
                // shrinks and the loop moves on.
                if (head.isEmpty())
                    head = word.left(1);
                lines << head;
                word = word.mid(head.size());
                wordWidth = m.width(word, points);
            }
            // The rest of a broken word opens the next line, and following words may still join
            // it.
            line = word;
            lineWidth = wordWidth;
        }
        lines << line;
    }
    return lines;
}

} // namespace ReportTextMetrics

PainterCanvas::PainterCanvas(QPainter& painter, double scale, QPointF origin, std::function<bool()> newPage)
    : m_painter(painter)
    , m_scale(scale)
    , m_origin(origin)
    , m_newPage(std::move(newPage))
{
}

// The painter already stands on its first page, so newPage runs only from the second call on.
void PainterCanvas::beginPage()
{
    if (m_started && m_newPage)
        m_newPage();
    m_started = true;
}

QRectF PainterCanvas::device(const QRectF& r) const
{
    return QRectF(m_origin.x() + r.x() * m_scale, m_origin.y() + r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
}

void PainterCanvas::text(double x, double top, double points, bool bold, const QString& text)
{
    if (text.isEmpty())
        return;
    // The font is sized in device pixels so that it matches the measures whatever the device's
    // resolution; kerning and hinting are off, as in the PDF, so widths match the measures too.
    QFont f(QStringLiteral("DejaVu Sans"));
    const double dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 72;
    // For 10 points at scale 2 on a 96 dpi device this sets 15 points, which the device draws as
    // 20 pixels.
    f.setPointSizeF(points * m_scale * 72.0 / dpi);
    f.setBold(bold);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    m_painter.setFont(f);
    m_painter.setPen(Qt::black);
    const double baseline = top + ReportTextMetrics::ascent(points, bold);
    m_painter.drawText(QPointF(m_origin.x() + x * m_scale, m_origin.y() + baseline * m_scale), text);
}

void PainterCanvas::fillRect(const QRectF& rect, const QColor& color)
{
    m_painter.fillRect(device(rect), color);
}

void PainterCanvas::strokeRect(const QRectF& rect, double lineWidth)
{
    // Saving and restoring keeps this pen and the empty brush from leaking into later drawing.
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, lineWidth * m_scale));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(device(rect));
    m_painter.restore();
}

void PainterCanvas::line(const QPointF& from, const QPointF& to, double lineWidth)
{
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, lineWidth * m_scale));
    m_painter.drawLine(m_origin + from * m_scale, m_origin + to * m_scale);
    m_painter.restore();
}

void PainterCanvas::image(const QRectF& rect, const QImage& image)
{
    m_painter.drawImage(device(rect), image);
}

PdfCanvas::PdfCanvas(PdfDocument& pdf, double pageWidth, double pageHeight, double left, double top)
    : m_pdf(pdf)
    , m_pageWidth(pageWidth)
    , m_pageHeight(pageHeight)
    , m_left(left)
    , m_top(top)
{
}

void PdfCanvas::beginPage()
{
    m_pdf.beginPage(m_pageWidth, m_pageHeight);
}

void PdfCanvas::text(double x, double top, double points, bool bold, const QString& text)
{
    m_pdf.text(m_left + x, m_top + top + ReportTextMetrics::ascent(points, bold), bold, points, text);
}

void PdfCanvas::fillRect(const QRectF& rect, const QColor& color)
{
    m_pdf.fillRect(m_left + rect.x(), m_top + rect.y(), rect.width(), rect.height(), color.red(), color.green(), color.blue());
}

void PdfCanvas::strokeRect(const QRectF& rect, double lineWidth)
{
    m_pdf.strokeRect(m_left + rect.x(), m_top + rect.y(), rect.width(), rect.height(), lineWidth);
}

void PdfCanvas::line(const QPointF& from, const QPointF& to, double lineWidth)
{
    m_pdf.line(m_left + from.x(), m_top + from.y(), m_left + to.x(), m_top + to.y(), lineWidth);
}

void PdfCanvas::image(const QRectF& rect, const QImage& image)
{
    if (image.isNull())
        return;
    // An image the document already holds under its cache key is placed by that key alone, with no
    // bytes or pixel size, which spares converting it again.
    if (m_pdf.hasImage(image.cacheKey())) {
        m_pdf.image(m_left + rect.x(), m_top + rect.y(), rect.width(), rect.height(), {}, 0, 0, image.cacheKey());
        return;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    bytes.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Rows are copied one by one because QImage pads scan lines to 4 bytes: 5 pixels take 15 bytes
    // plus one of padding, which must stay out of the packed data.
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    m_pdf.image(m_left + rect.x(), m_top + rect.y(), rect.width(), rect.height(), bytes, rgb.width(), rgb.height(),
                image.cacheKey());
}
