#pragma once

#include "ReportLayout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QVector>
#include <functional>
#include <memory>

class Dataset;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Lays a described report out over the rows of an open dataset and paints it on any paged
// device: the preview's printer, a real printer or a PDF writer. The rows are walked once to
// measure the bands (kept as one height per band, never as pictures), then once more to paint
// page after page, so what is held does not grow with the pages already written.
class ReportRenderer {
public:
    ReportRenderer(const ReportLayout& layout, const Dataset& data, const ReportHeader& header);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    const ReportLayout& layout() const { return m_layout; }
    const Dataset& data() const { return m_data; }
    const ReportHeader& header() const { return m_header; }

    // The page size, orientation and margins of the layout, for a printer or writer.
    QPageLayout pageLayout() const;
    // Pages on this device (lays the report out for it).
    int paginate(QPagedPaintDevice* device);
    int pageCount() const { return int(m_pageStarts.size()); }
    // Paints every page; false when the device cannot be painted on.
    bool render(QPagedPaintDevice* device);
    // Writes the report into a PDF file; false (and *error) when the file cannot be written.
    bool writePdf(const QString& path, QString* error = nullptr);

    // The text of one item for one row (the value with its pattern, a rich text's text, the
    // aggregate over rows [first, last] for sums and counts).
    QString itemText(const ReportItem& item, int row, int first, int last) const;

private:
    struct Block;
    struct Metrics;
    double mm(double millimetres) const;
    QFont font(double points, bool bold) const;
    double bandHeight(const ReportBand& band, int row, int first, int last) const;
    double itemHeight(const ReportItem& item, const QString& text, double points) const;
    void buildBlocks();
    void drawPageHeader(QPainter& p, int page) const;
    double drawBand(QPainter& p, const ReportBand& band, double y, double height, int row, int first, int last) const;
    const ReportBand& bandOf(const Block& b) const;
    void drawLine(QVector<QGlyphRun>& glyphs, const QFont& font, const QRectF& rect, Qt::Alignment align,
                  const QString& text) const;

    ReportLayout m_layout;
    const Dataset& m_data;
    ReportHeader m_header;
    QPagedPaintDevice* m_device = nullptr;
    double m_dpmm = 1;           // device pixels per millimetre
    double m_pageWidth = 0;      // paintable area, px
    double m_pageHeight = 0;
    double m_headerHeight = 0;   // page header with the headings, px
    QVector<Block> m_blocks;
    QVector<int> m_pageStarts;   // first block of each page
    QVector<int> m_groupFields;  // field index per group level
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
    };
    mutable QHash<QString, Shaped> m_shaped;   // single lines already shaped, by font, width and text
    std::unique_ptr<Metrics> m_metrics;
};

// Where a report asked for on screen goes: the real one opens the print preview maximised; tests
// install one that writes the PDF instead. Returns what the handler returns (false: nothing shown).
using ReportPreviewHandler = std::function<bool(ReportRenderer& renderer, QWidget* parent)>;
void setReportPreviewHandler(ReportPreviewHandler handler);
bool previewReport(const ReportLayout& layout, const Dataset& data, const ReportHeader& header, QWidget* parent);
// The screen preview itself (QPrintPreviewDialog, maximised; print and PDF from there).
bool showPrintPreview(ReportRenderer& renderer, QWidget* parent);
