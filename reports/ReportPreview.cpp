/*
 * Shows a report as a scrolled column of page pictures, and prints it or saves it as PDF. While
 * rows are still to come, a timer has the renderer read them in slices. relayout() turns the pages
 * ready so far into a scale and a list of page tops, on which painting, scrolling and the current
 * page all depend. Painting takes its pictures from pageImage(), which keeps the latest ones
 * drawn. Those pictures fit one scale only, so a change of scale must empty the cache.
 */
#include "ReportPreview.h"

#include "Prompter.h"
#include "ReportCanvas.h"
#include "ReportRenderer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kGap = 12;        // px between pages and around them
constexpr int kCachedPages = 8;
// Rows are read in slices this long, so that the preview answers the user between them, and the
// column of pages grows at most this often while they are read.
constexpr int kSliceMs = 30;
constexpr int kSliceRows = 250;
constexpr int kRelayoutMs = 250;
} // namespace

// The column of pages: as tall as all of them, painting those in the exposed area only.
class ReportPreviewPages : public QWidget {
public:
    explicit ReportPreviewPages(ReportPreview& preview)
        : QWidget(nullptr)
        , m_preview(preview)
    {
        // paintEvent() fills the whole exposed rectangle itself, so Qt need not clear it first; a
        // part left unpainted would show stale pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const int first = m_preview.pageAt(event->rect().top());
        const int last = m_preview.pageAt(event->rect().bottom());
        for (int i = first; i <= last && i < m_preview.m_tops.size(); ++i) {
            const QImage image = m_preview.pageImage(i);
            // A page narrower than the column is centred; a wider one starts kGap from the left
            // edge.
            p.drawImage(QPoint(qMax(kGap, (width() - image.width()) / 2), m_preview.m_tops[i]), image);
        }
    }

private:
    ReportPreview& m_preview;
};

ReportPreview::ReportPreview(ReportRenderer& renderer, QWidget* parent)
    : QDialog(parent)
    , m_renderer(renderer)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(renderer.title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    bar->addAction(QStringLiteral("Imprimir"), this, [this] { printReport(); });
    bar->addAction(QStringLiteral("Salvar PDF"), this, [this] { savePdf(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Largura da página"), this, [this] { fitWidth(); });
    bar->addAction(QStringLiteral("Página inteira"), this, [this] { fitPage(); });
    bar->addAction(QStringLiteral("Ampliar"), this, [this] { zoomBy(1.25); });
    bar->addAction(QStringLiteral("Reduzir"), this, [this] { zoomBy(0.8); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Primeira"), this, [this] { showPage(0); });
    bar->addAction(QStringLiteral("Anterior"), this, [this] { showPage(currentPage() - 1); });
    bar->addAction(QStringLiteral("Próxima"), this, [this] { showPage(currentPage() + 1); });
    bar->addAction(QStringLiteral("Última"), this, [this] { showPage(m_renderer.pagesReady() - 1); });
    bar->addSeparator();
    m_status = new QLabel(bar);
    bar->addWidget(m_status);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fechar"), this, &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewPages"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pages = new ReportPreviewPages(*this);
    m_scroll->setWidget(m_pages);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateStatus(); });

    // Comes after m_scroll and m_pages are made, because resizeEvent() calls relayout(), which
    // uses both.
    resize(1024, 720);
    setWindowState(windowState() | Qt::WindowMaximized);
    relayout();
    if (!m_renderer.isComplete()) {
        m_reader = new QTimer(this);
        // With interval 0 the timer fires each time the event loop has dealt with its pending
        // events, so clicks and repaints get their turn between slices.
        m_reader->setInterval(0);
        connect(m_reader, &QTimer::timeout, this, [this] { readSlice(); });
        m_reader->start();
    }
}

bool ReportPreview::isReading() const
{
    return m_reader && m_reader->isActive();
}

void ReportPreview::readSlice()
{
    const int before = m_renderer.pagesReady();
    QElapsedTimer slice;
    slice.start();
    // The clock is checked between batches, so at least one batch is read per slice and the last
    // one may run past kSliceMs.
    while (!m_renderer.isComplete() && slice.elapsed() < kSliceMs)
        m_renderer.readSome(kSliceRows);
    if (m_renderer.isComplete()) {
        readingEnded();
        return;
    }
    const int ready = m_renderer.pagesReady();
    // The first pages show at once; later ones wait until kRelayoutMs has passed since the last
    // relayout made here. Pages added 100 ms after it stay hidden until a later slice adds more
    // past 250 ms, or until readingEnded() lays out everything.
    if (ready != before && (!m_sinceRelayout.isValid() || m_sinceRelayout.elapsed() >= kRelayoutMs || before == 0)) {
        relayout();
        m_sinceRelayout.start();
        Q_EMIT pagesAdded(ready);
    }
}

void ReportPreview::readingEnded()
{
    // Also reached from printReport() and savePdf() while the timer is running. Left active, its
    // next tick would find the renderer complete and end the reading a second time.
    if (m_reader)
        m_reader->stop();
    // The pages drawn while the rows were read say that the count was still being made.
    m_cache.clear();
    m_recent.clear();
    relayout();
    Q_EMIT pagesAdded(m_renderer.pagesReady());
    Q_EMIT readingFinished();
    // A list that could not be read whole is not shown as if it were shorter.
    if (m_renderer.readFailed())
        reject();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    relayout();
}

void ReportPreview::relayout()
{
    // Sections may differ in orientation: fitting goes by the widest and the tallest page.
    const int pages = m_renderer.pagesReady();
    // Seeded from the report's own layout, so that fitting has a size to divide by while no page
    // is ready.
    QSizeF widest = m_renderer.pageLayout().fullRect(QPageLayout::Point).size();
    QVector<QSizeF> sizes(pages);
    for (int i = 0; i < pages; ++i) {
        sizes[i] = m_renderer.pageLayout(i).fullRect(QPageLayout::Point).size();
        widest = widest.expandedTo(sizes[i]);
    }
    const int viewWidth = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int viewHeight = m_scroll->viewport()->height();
    double scale = m_scale;
    // With viewWidth 1024 and a page 595 points wide, (1024 - 24) / 595 gives about 1.68 pixels
    // per point. The floor of 0.1 keeps the scale positive when the window is smaller than the
    // gaps.
    if (m_fitWidth)
        scale = qMax(0.1, (viewWidth - 2.0 * kGap) / widest.width());
    else if (m_fitPage)
        scale = qMax(0.1, (viewHeight - 2.0 * kGap) / widest.height());
    // An unchanged scale keeps the pictures, so pages added during reading do not force those in
    // sight to be drawn again.
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        m_cache.clear();
        // Must be emptied together with m_cache: a page number left behind would later evict that
        // page's new picture too early.
        m_recent.clear();
    }
    // Two pages 800 pixels tall give the tops 12 and 824 and the end mark 1636.
    m_tops.resize(pages + 1);
    int y = kGap;
    for (int i = 0; i < pages; ++i) {
        m_tops[i] = y;
        y += qRound(sizes[i].height() * m_scale) + kGap;
    }
    m_tops[pages] = y;
    m_pages->resize(qMax(qRound(widest.width() * m_scale) + 2 * kGap, viewWidth), y);
    m_pages->update();
    updateStatus();
}

int ReportPreview::pageAt(int y) const
{
    if (m_tops.size() < 2)
        return 0;
    // The last page whose top is at or above y.
    const auto it = std::upper_bound(m_tops.constBegin(), m_tops.constEnd() - 1, y);
    // The end mark is left out of the search. With tops 12 and 824, y = 820 falls in the gap and
    // still gives page 0, y = 824 gives page 1, and the bounds hold a y above the first page or
    // below the last to a real page.
    return qBound(0, int(it - m_tops.constBegin()) - 1, int(m_tops.size()) - 2);
}

int ReportPreview::currentPage() const
{
    // kGap is added because showPage() stops that far above the page: for a top of 824 the bar
    // stands at 812, which would otherwise count as the page before.
    return qBound(0, pageAt(m_scroll->verticalScrollBar()->value() + kGap), qMax(0, m_renderer.pagesReady() - 1));
}

void ReportPreview::showPage(int page)
{
    page = qBound(0, page, qMax(0, m_renderer.pagesReady() - 1));
    m_scroll->verticalScrollBar()->setValue(page < m_tops.size() ? m_tops[page] - kGap : 0);
    updateStatus();
}

void ReportPreview::zoomBy(double factor)
{
    // Taken before relayout() moves the page tops, so that showPage() can return to the same page
    // afterwards.
    const int page = currentPage();
    m_fitWidth = m_fitPage = false;
    m_scale = qBound(0.2, m_scale * factor, 8.0);
    // relayout() will find m_scale already changed and see no difference, so the pictures of the
    // old scale have to be dropped here.
    m_cache.clear();
    m_recent.clear();
    relayout();
    showPage(page);
}

void ReportPreview::fitWidth()
{
    const int page = currentPage();
    m_fitWidth = true;
    m_fitPage = false;
    relayout();
    showPage(page);
}

void ReportPreview::fitPage()
{
    const int page = currentPage();
    m_fitWidth = false;
    m_fitPage = true;
    relayout();
    showPage(page);
}

QImage ReportPreview::pageImage(int page)
{
    auto it = m_cache.constFind(page);
    if (it != m_cache.constEnd())
        return *it;
    const QPageLayout layout = m_renderer.pageLayout(page);
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    QImage image(qRound(full.width() * m_scale), qRound(full.height() * m_scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is copied into the cache and
        // returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The canvas takes its origin in device pixels: a printable area starting 18 points in, at
        // scale 2, begins at pixel 36.
        PainterCanvas canvas(p, m_scale, paint.topLeft() * m_scale);
        m_renderer.renderPage(page, canvas);
    }
    ++m_drawn;
    m_cache.insert(page, image);
    m_recent.append(page);
    // The picture drawn longest ago goes first, however recently it was shown, since a cache hit
    // does not touch m_recent. The ninth page drawn evicts the first.
    while (m_recent.size() > kCachedPages)
        m_cache.remove(m_recent.takeFirst());
    return image;
}

QString ReportPreview::statusText() const
{
    if (!m_renderer.isComplete())
        return QStringLiteral("Página %1 (contando as páginas...)").arg(currentPage() + 1);
    return QStringLiteral("Página %1 de %2").arg(currentPage() + 1).arg(m_renderer.pagesReady());
}

void ReportPreview::updateStatus()
{
    if (m_status)
        m_status->setText(statusText());
}

bool ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the report's own paper and orientation.
    printer.setPageLayout(m_renderer.pageLayout());
    printer.setDocName(m_renderer.title());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Printing needs every row: the rest are read first.
    const bool printed = m_renderer.render(&printer);
    if (isReading())
        readingEnded();
    return printed;
}

bool ReportPreview::savePdf()
{
    Prompter* prompter = Prompter::instance();
    if (!prompter)
        return false;
    QString path = prompter->saveFileName(QStringLiteral("Salvar PDF"), QString(), QStringLiteral("Arquivos PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    // The ending is compared without regard to case: "lista.PDF" stays as it is, "lista" becomes
    // "lista.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QString error;
    // The outcome is kept while readingEnded() brings the preview up to date, which may also close
    // it if the rows could not be read; the user is told the result after that.
    const bool written = m_renderer.writePdf(path, &error);
    if (isReading())
        readingEnded();
    if (!written) {
        prompter->error(error);
        return false;
    }
    prompter->information(QStringLiteral("Relatório gravado em %1.").arg(path));
    return true;
}
