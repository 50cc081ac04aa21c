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
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 12;        // px between pages and around them
constexpr int kCachedPages = 8;
} // namespace

// The column of pages: as tall as all of them, painting those in the exposed area only.
class ReportPreviewPages : public QWidget {
public:
    explicit ReportPreviewPages(ReportPreview& preview)
        : QWidget(nullptr)
        , m_preview(preview)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize pageSize() const
    {
        const QRectF full = m_preview.m_renderer.pageLayout().fullRect(QPageLayout::Point);
        return QSize(qRound(full.width() * m_preview.m_scale), qRound(full.height() * m_preview.m_scale));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QSize page = pageSize();
        const int step = page.height() + kGap;
        const int x = qMax(kGap, (width() - page.width()) / 2);
        const int first = qMax(0, (event->rect().top() - kGap) / step);
        const int last = qMin(m_preview.m_renderer.pageCount() - 1, event->rect().bottom() / step);
        for (int i = first; i <= last; ++i)
            p.drawImage(QPoint(x, kGap + i * step), m_preview.pageImage(i));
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
    bar->addAction(QStringLiteral("Última"), this, [this] { showPage(m_renderer.pageCount() - 1); });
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

    resize(1024, 720);
    setWindowState(windowState() | Qt::WindowMaximized);
    relayout();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    relayout();
}

void ReportPreview::relayout()
{
    const QRectF full = m_renderer.pageLayout().fullRect(QPageLayout::Point);
    const int viewWidth = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int viewHeight = m_scroll->viewport()->height();
    double scale = m_scale;
    if (m_fitWidth)
        scale = qMax(0.1, (viewWidth - 2.0 * kGap) / full.width());
    else if (m_fitPage)
        scale = qMax(0.1, (viewHeight - 2.0 * kGap) / full.height());
    if (!qFuzzyCompare(scale, m_scale)) {
        m_scale = scale;
        m_cache.clear();
        m_recent.clear();
    }
    const QSize page = static_cast<ReportPreviewPages*>(m_pages)->pageSize();
    const int pages = m_renderer.pageCount();
    m_pages->resize(qMax(page.width() + 2 * kGap, viewWidth), kGap + pages * (page.height() + kGap));
    m_pages->update();
    updateStatus();
}

int ReportPreview::currentPage() const
{
    const QSize page = static_cast<const ReportPreviewPages*>(m_pages)->pageSize();
    return qBound(0, m_scroll->verticalScrollBar()->value() / qMax(1, page.height() + kGap), qMax(0, m_renderer.pageCount() - 1));
}

void ReportPreview::showPage(int page)
{
    page = qBound(0, page, qMax(0, m_renderer.pageCount() - 1));
    const QSize size = static_cast<ReportPreviewPages*>(m_pages)->pageSize();
    m_scroll->verticalScrollBar()->setValue(page * (size.height() + kGap));
    updateStatus();
}

void ReportPreview::zoomBy(double factor)
{
    const int page = currentPage();
    m_fitWidth = m_fitPage = false;
    m_scale = qBound(0.2, m_scale * factor, 8.0);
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
    const QPageLayout layout = m_renderer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    QImage image(qRound(full.width() * m_scale), qRound(full.height() * m_scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PainterCanvas canvas(p, m_scale, paint.topLeft() * m_scale);
        m_renderer.renderPage(page, canvas);
    }
    ++m_drawn;
    m_cache.insert(page, image);
    m_recent.append(page);
    while (m_recent.size() > kCachedPages)
        m_cache.remove(m_recent.takeFirst());
    return image;
}

void ReportPreview::updateStatus()
{
    if (m_status)
        m_status->setText(QStringLiteral("Página %1 de %2").arg(currentPage() + 1).arg(m_renderer.pageCount()));
}

bool ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_renderer.pageLayout());
    printer.setDocName(m_renderer.title());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return m_renderer.render(&printer);
}

bool ReportPreview::savePdf()
{
    Prompter* prompter = Prompter::instance();
    if (!prompter)
        return false;
    QString path = prompter->saveFileName(QStringLiteral("Salvar PDF"), QString(), QStringLiteral("Arquivos PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QString error;
    if (!m_renderer.writePdf(path, &error)) {
        prompter->error(error);
        return false;
    }
    prompter->information(QStringLiteral("Relatório gravado em %1.").arg(path));
    return true;
}
