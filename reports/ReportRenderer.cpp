#include "ReportRenderer.h"

#include "ReportText.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <array>

namespace {

ReportPreviewHandler& previewHandler()
{
    static ReportPreviewHandler handler;
    return handler;
}

constexpr double kCaptionRatio = 0.75;   // captions are three quarters of the band's size
constexpr double kLogoWidth = 30;        // mm
constexpr double kLogoHeight = 15;

QString joined(const QString& text, const QString& value)
{
    if (text.isEmpty())
        return value;
    if (value.isEmpty())
        return text;
    return text.endsWith(QLatin1Char(' ')) ? text + value : text + QLatin1Char(' ') + value;
}

} // namespace

// One band to print: a group header or footer, a detail row or the summary.
struct ReportRenderer::Block {
    enum Kind : quint8 { Header, Detail, Footer, Summary };
    Kind kind = Detail;
    qint16 level = 0;   // group level for headers and footers
    int row = 0;        // the row whose values it shows (a footer: the group's last row)
    int first = 0;      // a footer's or summary's first row (aggregates)
    float height = 0;   // px
};

// Fonts and their metrics for the device, made once per size and weight.
struct ReportRenderer::Metrics {
    struct Entry {
        double points;
        bool bold;
        QFont font;
        QFontMetricsF metrics;
    };
    QVector<Entry> entries;
};

ReportRenderer::ReportRenderer(const ReportLayout& layout, const Dataset& data, const ReportHeader& header)
    : m_layout(layout)
    , m_data(data)
    , m_header(header)
    , m_metrics(std::make_unique<Metrics>())
{
    if (!m_header.printedAt.isValid())
        m_header.printedAt = QDateTime::currentDateTime();
    for (const ReportGroup& g : m_layout.groups)
        m_groupFields.append(m_data.fieldIndex(g.field));
}

ReportRenderer::~ReportRenderer() = default;

QPageLayout ReportRenderer::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), m_layout.orientation, m_layout.margins, QPageLayout::Millimeter);
}

double ReportRenderer::mm(double millimetres) const
{
    return millimetres * m_dpmm;
}

QFont ReportRenderer::font(double points, bool bold) const
{
    for (const Metrics::Entry& e : m_metrics->entries)
        if (e.points == points && e.bold == bold)
            return e.font;
    QFont f(m_layout.fontFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    m_metrics->entries.append({points, bold, f, QFontMetricsF(f, m_device)});
    return f;
}

double ReportRenderer::itemHeight(const ReportItem& item, const QString& text, double points) const
{
    font(points, item.bold);
    for (const Metrics::Entry& e : m_metrics->entries)
        if (e.points == points && e.bold == item.bold) {
            if (!item.grows || text.isEmpty())
                return e.metrics.height();
            const QRectF r = e.metrics.boundingRect(QRectF(0, 0, mm(item.width), 1e9),
                                                    Qt::TextWordWrap | int(item.align), text);
            return qMax(e.metrics.height(), r.height());
        }
    return 0;
}

QString ReportRenderer::itemText(const ReportItem& item, int row, int first, int last) const
{
    QString value;
    if (item.aggregate == ReportAggregate::Count) {
        const int idx = item.field.isEmpty() ? -1 : m_data.fieldIndex(item.field);
        int count = 0;
        for (int r = first; r <= last; ++r)
            if (idx < 0 || !m_data.value(r, idx).isNull())
                ++count;
        value = QString::number(count);
    } else if (item.aggregate == ReportAggregate::Sum) {
        const int idx = m_data.fieldIndex(item.field);
        Money total;
        for (int r = first; idx >= 0 && r <= last; ++r) {
            const QVariant v = m_data.value(r, idx);
            if (v.isNull())
                continue;
            if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>())
                total += v.value<Money>();
            else
                total += Money::fromDouble(v.toDouble()).value_or(Money());
        }
        value = item.format.isEmpty() ? Formats::amount(total) : Formats::number(total, item.format);
    } else if (item.compute) {
        value = item.compute(m_data, row);
    } else if (!item.field.isEmpty() && row >= 0 && row < m_data.recordCount()) {
        const int idx = m_data.fieldIndex(item.field);
        if (idx >= 0) {
            if (item.richText)
                value = reportRichText(m_data.value(row, idx));
            else if (!item.format.isEmpty())
                value = Formats::display(m_data.value(row, idx), item.format);
            else
                value = m_data.displayText(row, idx);
        }
    }
    return joined(item.text, value);
}

double ReportRenderer::bandHeight(const ReportBand& band, int row, int first, int last) const
{
    double h = 2 * mm(band.padding) + mm(band.ruleAbove) + mm(band.ruleBelow);
    for (const ReportLine& line : band.lines) {
        double caption = 0;
        double tallest = 0;
        for (const ReportItem& item : line.items) {
            const double points = item.pointSize > 0 ? item.pointSize : band.pointSize;
            if (!item.caption.isEmpty())
                caption = qMax(caption, itemHeight(ReportItem(), QString(), qMax(5.0, band.pointSize * kCaptionRatio)));
            const QString text = item.grows ? itemText(item, row, first, last) : QString();
            tallest = qMax(tallest, itemHeight(item, text, points));
        }
        h += caption + tallest;
    }
    return h;
}

const ReportBand& ReportRenderer::bandOf(const Block& b) const
{
    switch (b.kind) {
    case Block::Header: return m_layout.groups[b.level].header;
    case Block::Footer: return m_layout.groups[b.level].footer;
    case Block::Summary: return m_layout.summary;
    case Block::Detail: break;
    }
    return m_layout.detail;
}

void ReportRenderer::buildBlocks()
{
    m_blocks.clear();
    const int rows = m_data.recordCount();
    const int levels = int(m_layout.groups.size());
    QVector<int> groupStart(levels, 0);
    // Bands whose height does not depend on the row are measured once.
    auto fixed = [](const ReportBand& b) {
        for (const ReportLine& l : b.lines)
            for (const ReportItem& i : l.items)
                if (i.grows)
                    return false;
        return true;
    };
    const bool detailFixed = fixed(m_layout.detail);
    const double detailHeight = detailFixed ? bandHeight(m_layout.detail, 0, 0, 0) : 0;
    QVector<double> headerHeight(levels, -1), footerHeight(levels, -1);
    for (int l = 0; l < levels; ++l) {
        if (fixed(m_layout.groups[l].header))
            headerHeight[l] = bandHeight(m_layout.groups[l].header, 0, 0, 0);
        if (fixed(m_layout.groups[l].footer))
            footerHeight[l] = bandHeight(m_layout.groups[l].footer, 0, 0, 0);
    }
    m_blocks.reserve(rows + 2 * levels + 1);
    auto changedLevel = [&](int row) {
        // The outermost level whose value differs from the previous row's; levels when none.
        for (int l = 0; l < levels; ++l) {
            const int idx = m_groupFields[l];
            if (idx >= 0 && compareValues(m_data.value(row, idx), m_data.value(row - 1, idx)) != 0)
                return l;
        }
        return levels;
    };
    for (int row = 0; row < rows; ++row) {
        const int from = row == 0 ? 0 : changedLevel(row);
        for (int l = from; l < levels; ++l) {
            groupStart[l] = row;
            if (!m_layout.groups[l].header.isEmpty()) {
                const double h = headerHeight[l] >= 0 ? headerHeight[l] : bandHeight(m_layout.groups[l].header, row, row, row);
                m_blocks.append(Block{Block::Header, qint16(l), row, row, float(h)});
            }
        }
        m_blocks.append(Block{Block::Detail, 0, row, row,
                              float(detailFixed ? detailHeight : bandHeight(m_layout.detail, row, row, row))});
        const int closes = row + 1 < rows ? changedLevel(row + 1) : 0;
        for (int l = levels - 1; l >= closes; --l) {
            if (m_layout.groups[l].footer.isEmpty())
                continue;
            const double h = footerHeight[l] >= 0 ? footerHeight[l] : bandHeight(m_layout.groups[l].footer, row, groupStart[l], row);
            m_blocks.append(Block{Block::Footer, qint16(l), row, groupStart[l], float(h)});
        }
    }
    if (!m_layout.summary.isEmpty())
        m_blocks.append(Block{Block::Summary, 0, rows - 1, 0, float(bandHeight(m_layout.summary, rows - 1, 0, rows - 1))});
}

int ReportRenderer::paginate(QPagedPaintDevice* device)
{
    m_device = device;
    m_metrics->entries.clear();
    m_shaped.clear();
    m_dpmm = device->logicalDpiX() / 25.4;
    m_pageWidth = device->width();
    m_pageHeight = device->height();

    // Page header: logo and company, title, labels, rule, headings.
    const QFontMetricsF company(font(10, true), device);
    const QFontMetricsF title(font(m_layout.titlePointSize, true), device);
    const QFontMetricsF small(font(8, false), device);
    double top = qMax(m_header.logo.isNull() ? 0.0 : mm(kLogoHeight), company.height() + 2 * small.height());
    top += mm(1) + title.height() + m_header.labels.size() * small.height() + mm(1.5);
    if (!m_layout.headings.isEmpty())
        top += bandHeight(m_layout.headings, -1, 0, -1);
    m_headerHeight = top;

    buildBlocks();
    m_pageStarts.clear();
    m_pageStarts.append(0);
    double y = m_headerHeight;
    for (int i = 0; i < m_blocks.size(); ++i) {
        double need = m_blocks[i].height;
        // A group header stays on the page of its first row.
        if (m_blocks[i].kind == Block::Header && m_layout.groups[m_blocks[i].level].keepHeaderWithRow) {
            for (int j = i + 1; j < m_blocks.size(); ++j) {
                need += m_blocks[j].height;
                if (m_blocks[j].kind == Block::Detail)
                    break;
            }
        }
        const bool pageHasBlocks = m_pageStarts.last() < i;
        if (pageHasBlocks && y + need > m_pageHeight) {
            m_pageStarts.append(i);
            y = m_headerHeight;
        }
        y += m_blocks[i].height;
    }
    return pageCount();
}

void ReportRenderer::drawLine(QVector<QGlyphRun>& glyphs, const QFont& f, const QRectF& r, Qt::Alignment align,
                              const QString& text) const
{
    if (text.isEmpty())
        return;
    // One line of text is shaped once and drawn as glyphs: most texts repeat on every row
    // (captions, names, types), and shaping is what costs. A value wider than its frame is cut
    // at the frame, as the old reports did.
    const QString key = QString::number(f.pointSizeF()) + (f.bold() ? u'b' : u'n') + QString::number(int(r.width())) + u'|' + text;
    auto it = m_shaped.constFind(key);
    if (it == m_shaped.constEnd()) {
        QString shown = text;
        const QFontMetricsF fm(f, m_device);
        if (fm.horizontalAdvance(shown) > r.width()) {
            int n = shown.size();
            while (n > 0 && fm.horizontalAdvance(shown.left(n)) > r.width())
                --n;
            shown = shown.left(n);
        }
        QTextLayout layout(shown, f, m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e9);
        layout.endLayout();
        Shaped shaped;
        shaped.runs = layout.glyphRuns();
        shaped.width = line.isValid() ? line.naturalTextWidth() : 0;
        if (m_shaped.size() > 50000)
            m_shaped.clear();
        it = m_shaped.insert(key, shaped);
    }
    double x = r.left();
    if (align & Qt::AlignRight)
        x = r.right() - it->width;
    else if (align & Qt::AlignHCenter)
        x = r.left() + (r.width() - it->width) / 2;
    // The glyphs of a band are gathered per font and drawn in one go: each drawing call has a
    // cost of its own on the PDF device, whatever the number of glyphs.
    for (const QGlyphRun& run : it->runs) {
        QGlyphRun* into = nullptr;
        for (QGlyphRun& g : glyphs)
            if (g.rawFont() == run.rawFont()) {
                into = &g;
                break;
            }
        if (!into) {
            glyphs.append(QGlyphRun());
            into = &glyphs.last();
            into->setRawFont(run.rawFont());
        }
        QVector<quint32> indexes = into->glyphIndexes();
        QVector<QPointF> positions = into->positions();
        indexes += run.glyphIndexes();
        const QPointF offset(x, r.top());
        for (const QPointF& at : run.positions())
            positions.append(at + offset);
        into->setGlyphIndexes(indexes);
        into->setPositions(positions);
    }
}

double ReportRenderer::drawBand(QPainter& p, const ReportBand& band, double y, double height, int row, int first, int last) const
{
    const double left = 0;
    if (band.background.isValid())
        p.fillRect(QRectF(left, y, m_pageWidth, height), band.background);
    if (band.ruleAbove > 0)
        p.fillRect(QRectF(left, y, m_pageWidth, mm(band.ruleAbove)), Qt::black);
    double at = y + mm(band.ruleAbove) + mm(band.padding);
    const double captionPoints = qMax(5.0, band.pointSize * kCaptionRatio);
    QVector<QGlyphRun> glyphs;
    for (const ReportLine& line : band.lines) {
        bool hasCaption = false;
        double tallest = 0;
        QVector<QString> texts;
        texts.reserve(line.items.size());
        for (const ReportItem& item : line.items) {
            hasCaption = hasCaption || !item.caption.isEmpty();
            texts.append(row < 0 && item.field.isEmpty() ? item.text : itemText(item, row, first, last));
            const double points = item.pointSize > 0 ? item.pointSize : band.pointSize;
            tallest = qMax(tallest, itemHeight(item, item.grows ? texts.last() : QString(), points));
        }
        double captionHeight = 0;
        if (hasCaption) {
            const QFont cf = font(captionPoints, false);
            captionHeight = itemHeight(ReportItem(), QString(), captionPoints);
            for (const ReportItem& item : line.items)
                if (!item.caption.isEmpty())
                    drawLine(glyphs, cf, QRectF(left + mm(item.left), at, mm(item.width), captionHeight), item.align, item.caption);
        }
        for (int i = 0; i < line.items.size(); ++i) {
            const ReportItem& item = line.items[i];
            const double points = item.pointSize > 0 ? item.pointSize : band.pointSize;
            const QFont f = font(points, item.bold);
            const QRectF r(left + mm(item.left), at + captionHeight, mm(item.width), tallest);
            if (item.grows && texts[i].contains(QLatin1Char('\n'))) {
                p.setFont(f);
                p.drawText(r, int(item.align) | Qt::AlignTop | Qt::TextWordWrap, texts[i]);
            } else if (item.grows && QFontMetricsF(f, m_device).horizontalAdvance(texts[i]) > r.width()) {
                p.setFont(f);
                p.drawText(r, int(item.align) | Qt::AlignTop | Qt::TextWordWrap, texts[i]);
            } else {
                drawLine(glyphs, f, r, item.align, texts[i]);
            }
        }
        at += captionHeight + tallest;
    }
    for (const QGlyphRun& g : glyphs)
        p.drawGlyphRun(QPointF(0, 0), g);
    if (band.ruleBelow > 0)
        p.fillRect(QRectF(left, y + height - mm(band.ruleBelow), m_pageWidth, mm(band.ruleBelow)), Qt::black);
    return y + height;
}

void ReportRenderer::drawPageHeader(QPainter& p, int page) const
{
    const QFont companyFont = font(10, true);
    const QFont titleFont = font(m_layout.titlePointSize, true);
    const QFont smallFont = font(8, false);
    const QFontMetricsF company(companyFont, m_device);
    const QFontMetricsF title(titleFont, m_device);
    const QFontMetricsF small(smallFont, m_device);

    double textLeft = 0;
    if (!m_header.logo.isNull()) {
        p.drawImage(QRectF(0, 0, mm(kLogoWidth), mm(kLogoHeight)), m_header.logo);
        textLeft = mm(kLogoWidth + 2);
    }
    p.setFont(companyFont);
    p.drawText(QRectF(textLeft, 0, m_pageWidth * 0.6, company.height()), Qt::AlignLeft | Qt::AlignTop, m_header.company);

    p.setFont(smallFont);
    const QString when = m_header.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString pages = QStringLiteral("Página %1 de %2").arg(page + 1).arg(pageCount());
    p.drawText(QRectF(0, 0, m_pageWidth, small.height()), Qt::AlignRight | Qt::AlignTop, when);
    p.drawText(QRectF(0, small.height(), m_pageWidth, small.height()), Qt::AlignRight | Qt::AlignTop, pages);

    double y = qMax(m_header.logo.isNull() ? 0.0 : mm(kLogoHeight), company.height() + 2 * small.height()) + mm(1);
    p.setFont(titleFont);
    p.drawText(QRectF(0, y, m_pageWidth, title.height()), Qt::AlignHCenter | Qt::AlignTop, m_layout.title);
    y += title.height();
    p.setFont(smallFont);
    for (const QString& label : m_header.labels) {
        p.drawText(QRectF(0, y, m_pageWidth, small.height()), Qt::AlignLeft | Qt::AlignTop, label);
        y += small.height();
    }
    y += mm(0.5);
    p.fillRect(QRectF(0, y, m_pageWidth, mm(0.4)), Qt::black);
    y += mm(1);
    if (!m_layout.headings.isEmpty())
        drawBand(p, m_layout.headings, y, bandHeight(m_layout.headings, -1, 0, -1), -1, 0, -1);
}

bool ReportRenderer::render(QPagedPaintDevice* device)
{
    paginate(device);
    QPainter p;
    if (!p.begin(device))
        return false;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0)
            device->newPage();
        drawPageHeader(p, page);
        double y = m_headerHeight;
        const int end = page + 1 < pageCount() ? m_pageStarts[page + 1] : int(m_blocks.size());
        for (int i = m_pageStarts[page]; i < end; ++i) {
            const Block& b = m_blocks[i];
            y = drawBand(p, bandOf(b), y, b.height, b.row, b.first, b.row);
        }
    }
    return p.end();
}

bool ReportRenderer::writePdf(const QString& path, QString* error)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = probe.errorString();
        return false;
    }
    probe.close();
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(m_layout.title);
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setPageLayout(pageLayout());
    if (!render(&writer)) {
        if (error)
            *error = QStringLiteral("O relatório não pôde ser gravado em %1.").arg(path);
        return false;
    }
    return true;
}

void setReportPreviewHandler(ReportPreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

bool showPrintPreview(ReportRenderer& renderer, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(renderer.layout().title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(renderer.layout().title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&renderer](QPrinter* target) { renderer.render(target); });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
    return true;
}

bool previewReport(const ReportLayout& layout, const Dataset& data, const ReportHeader& header, QWidget* parent)
{
    ReportRenderer renderer(layout, data, header);
    if (previewHandler())
        return previewHandler()(renderer, parent);
    return showPrintPreview(renderer, parent);
}
