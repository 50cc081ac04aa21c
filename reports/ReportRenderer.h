#pragma once

#include "ReportLayout.h"

#include <QHash>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class Dataset;
class QPagedPaintDevice;
class QWidget;
class ReportCanvas;

// Whether a text fits the frame of an item as the renderer draws it (a text wider than its frame
// is cut): the item's width against the text's width in the report font at the item's size.
namespace ReportFit {
// The size an item's text is set in, within a band.
double itemPoints(const ReportItem& item, const ReportBand& band);
// The size of the small captions above captioned values, within a band.
double captionPoints(const ReportBand& band);
// The size a one-line text is set in to fit `width` points: its own size, or smaller down to a
// fifth less when it is a little too wide (it is cut only beyond that).
double fittingPoints(const QString& text, double width, double points, bool bold);
// Whether `text` drawn for `item` (its fixed text before it, as printed) fits its width.
bool fits(const ReportItem& item, const ReportBand& band, const QString& value);
// Whether the item's caption fits over it.
bool captionFits(const ReportItem& item, const ReportBand& band);
// The text printed for an item holding `value` (the item's fixed text, then the value).
QString printed(const ReportItem& item, const QString& value);
} // namespace ReportFit

// Lays a described report (or a document of several sections) out over the rows of open datasets
// and draws it on a ReportCanvas: the screen preview and printers through QPainter, PDF files
// through libharu. The rows are walked once to measure the bands (kept as one height per band,
// never as pictures); any page is then drawn on its own, so the preview draws only the pages it
// shows and a file is written page after page. The first section's rows may still be coming
// (followReading): the pages are then laid out as the rows arrive, the same pages a layout of all
// the rows at once gives.
class ReportRenderer {
public:
    ReportRenderer(const ReportLayout& layout, const Dataset& data, const ReportHeader& header,
                   const ReportSources& sources = {});
    ReportRenderer(const ReportDocument& document, const ReportHeader& header);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    // The first section's layout and rows.
    const ReportLayout& layout() const;
    const Dataset& data() const;
    const ReportHeader& header() const { return m_header; }
    QString title() const;

    // The page size, orientation and margins of the first section, for a printer or writer.
    QPageLayout pageLayout() const;
    // Those of one page (0-based): each section keeps its own.
    QPageLayout pageLayout(int page) const;
    // The pages of the whole document (lays it out the first time, reading the rows still to come).
    int pageCount() const;
    // Draws one page (0-based), starting it on the canvas. A page not laid out yet waits for the
    // rest of the rows; one laid out is drawn at once, "(contando as páginas...)" in place of the
    // count until the last row is in.
    void renderPage(int page, ReportCanvas& canvas) const;

    // The first section's dataset was opened on its first rows (Dataset::openFirst): the layout
    // follows it as readSome() reads the rest. A dataset read whole is laid out at once.
    void followReading(Dataset& data);
    // Reads up to `rows` more rows and lays them out; false once every row is in.
    bool readSome(int rows);
    // Every row is in and the page count is final.
    bool isComplete() const { return m_reading == nullptr; }
    // The reading stopped on an error: the pages hold only the rows read before it.
    bool readFailed() const { return m_readFailed; }
    // The pages laid out so far: their rows and bands are final (all pages once complete).
    int pagesReady() const;
    // Paints every page on a printer; false when it cannot be painted on.
    bool render(QPagedPaintDevice* device);
    // Writes the document into a PDF file; false (and *error) when the file cannot be written.
    bool writePdf(const QString& path, QString* error = nullptr);

    // The text of one item for one row of the first section (the value with its pattern, a rich
    // text's text, the aggregate over rows [first, last] for sums and counts).
    QString itemText(const ReportItem& item, int row, int first, int last) const;

private:
    struct Block;
    struct Section;
    struct Context;
    struct PageRef {
        int section;
        int first;   // blocks [first, end)
        int end;
    };
    void paginate() const;
    void ensurePage(int page) const;
    void layOut(bool allRead) const;
    bool readStep(int rows) const;
    void startSection(Section& s) const;
    void buildBlocks(Section& s, bool allRead) const;
    int settledBlocks(const Section& s) const;
    void placeBlocks(Section& s, int si, int end) const;
    void addSubLists(Section& s, const QVector<ReportSubList>& lists, const Dataset& data, int row, int parentBlock) const;
    double headerHeight(const Section& s) const;
    double bandHeight(const ReportBand& band, const Context& c) const;
    double lineHeight(const ReportLine& line, double bandPoints, const Context& c, double* captionHeight) const;
    double itemHeight(const ReportItem& item, double points, const Context& c) const;
    QString text(const ReportItem& item, const Context& c) const;
    void drawPageHeader(ReportCanvas& canvas, const Section& s, int page) const;
    void drawBand(ReportCanvas& canvas, const ReportBand& band, double y, double height, const Context& c, bool shaded) const;
    void drawItem(ReportCanvas& canvas, const ReportItem& item, double left, double top, double height, double points,
                  const Context& c) const;

    std::vector<std::unique_ptr<Section>> m_sections;
    ReportHeader m_header;
    QString m_title;
    mutable QVector<PageRef> m_pages;
    mutable Dataset* m_reading = nullptr;   // the first section's dataset while rows are left
    mutable bool m_readFailed = false;
};

// Where a report asked for on screen goes: the real one opens the preview maximised; tests install
// one that writes the PDF instead. Returns what the handler returns (false: nothing shown).
using ReportPreviewHandler = std::function<bool(ReportRenderer& renderer, QWidget* parent)>;
void setReportPreviewHandler(ReportPreviewHandler handler);
bool previewReport(const ReportLayout& layout, const Dataset& data, const ReportHeader& header, QWidget* parent,
                   const ReportSources& sources = {});
bool previewDocument(const ReportDocument& document, const ReportHeader& header, QWidget* parent);
// A renderer made by the caller (one following a reading) to the handler or the screen preview.
bool previewRenderer(ReportRenderer& renderer, QWidget* parent);
// The screen preview itself (maximised, at page width; print and PDF from there).
bool showPrintPreview(ReportRenderer& renderer, QWidget* parent);
