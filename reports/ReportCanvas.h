#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PdfDocument;
class QPainter;

// What the report layer draws with, in points from the top-left corner of the page's printable
// area. Two back ends: a QPainter (the preview, printers) and libharu (every PDF file). Text is
// measured once, by ReportTextMetrics, for both, so that the preview and the file break lines and
// pages at the same places.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    // Starts the next page (the first call starts the first page).
    virtual void beginPage() = 0;
    // One line of text whose box starts at (x, top).
    virtual void text(double x, double top, double points, bool bold, const QString& text) = 0;
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    virtual void strokeRect(const QRectF& rect, double lineWidth) = 0;
    virtual void line(const QPointF& from, const QPointF& to, double lineWidth) = 0;
    virtual void image(const QRectF& rect, const QImage& image) = 0;
};

// The measures of text in the report font (DejaVu Sans, regular and bold), in points.
namespace ReportTextMetrics {
double lineHeight(double points, bool bold);
double ascent(double points, bool bold);
double width(const QString& text, double points, bool bold);
// The longest start of `text` that fits in `width` (a value wider than its frame is cut there).
QString fitted(const QString& text, double width, double points, bool bold);
// `text` broken into lines no wider than `width`: on its own line breaks, then between words,
// inside a word only when the word alone is wider.
QStringList wrapped(const QString& text, double width, double points, bool bold);
} // namespace ReportTextMetrics

// Draws on a QPainter already begun on a device: `scale` device pixels per point, `origin` the
// printable area's top-left corner in device pixels; beginPage() asks `newPage` for every page
// after the first.
class PainterCanvas : public ReportCanvas {
public:
    PainterCanvas(QPainter& painter, double scale, QPointF origin = {}, std::function<bool()> newPage = {});
    void beginPage() override;
    void text(double x, double top, double points, bool bold, const QString& text) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void strokeRect(const QRectF& rect, double lineWidth) override;
    void line(const QPointF& from, const QPointF& to, double lineWidth) override;
    void image(const QRectF& rect, const QImage& image) override;

private:
    QRectF device(const QRectF& r) const;
    QPainter& m_painter;
    double m_scale;
    QPointF m_origin;
    std::function<bool()> m_newPage;
    bool m_started = false;
};

// Writes pages of `pageWidth` × `pageHeight` points into a PdfDocument; the printable area starts
// at (`left`, `top`).
class PdfCanvas : public ReportCanvas {
public:
    PdfCanvas(PdfDocument& pdf, double pageWidth, double pageHeight, double left, double top);
    void beginPage() override;
    void text(double x, double top, double points, bool bold, const QString& text) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void strokeRect(const QRectF& rect, double lineWidth) override;
    void line(const QPointF& from, const QPointF& to, double lineWidth) override;
    void image(const QRectF& rect, const QImage& image) override;

private:
    PdfDocument& m_pdf;
    double m_pageWidth, m_pageHeight, m_left, m_top;
};
