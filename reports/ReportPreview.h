#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QVector>

class QLabel;
class QScrollArea;
class QTimer;
class ReportRenderer;

// The screen preview of a report: opens maximised at page width and draws only the pages in
// sight (a few kept as pictures), so the first page shows at once whatever the report's length.
// A report whose rows are still coming shows the pages laid out so far and reads the rest in
// short slices between the user's events; the page count follows when the last row is in.
// Print and PDF from its tool bar.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportRenderer& renderer, QWidget* parent = nullptr);

    // Device pixels per point of the pages shown.
    double scale() const { return m_scale; }
    bool fitsWidth() const { return m_fitWidth; }
    // The page at the top of the view (0-based).
    int currentPage() const;
    void showPage(int page);
    void zoomBy(double factor);
    void fitWidth();
    void fitPage();
    // The picture of one page at the current scale.
    QImage pageImage(int page);
    // How many page pictures were drawn so far (pages out of sight are not drawn).
    int pagesDrawn() const { return m_drawn; }
    // The status shown beside the page buttons ("Página 1 de 12").
    QString statusText() const;
    // Rows of the report are still being read.
    bool isReading() const;

    bool printReport();
    bool savePdf();

Q_SIGNALS:
    // More pages were laid out while the rows are read.
    void pagesAdded(int pagesReady);
    // The last row was read (or the reading failed): the page count is final.
    void readingFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ReportPreviewPages;
    void relayout();
    void updateStatus();
    // One slice of the rows still to read, laid out; the pages and the count follow.
    void readSlice();
    void readingEnded();
    // The page shown at height y of the column of pages.
    int pageAt(int y) const;
    ReportRenderer& m_renderer;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pages = nullptr;
    QLabel* m_status = nullptr;
    double m_scale = 1;
    bool m_fitWidth = true;
    bool m_fitPage = false;
    QVector<int> m_tops;   // where each page starts in the column, and where the column ends
    QHash<int, QImage> m_cache;
    QList<int> m_recent;
    int m_drawn = 0;
    QTimer* m_reader = nullptr;
    QElapsedTimer m_sinceRelayout;
};
