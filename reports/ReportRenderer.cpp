/*
 * Turns report layouts and their datasets into printed pages: a section's rows become a flat list
 * of measured blocks, the list is cut into page ranges, and a page is drawn by walking its range.
 * Laying out can stop and resume: layOut takes a section through startSection, buildBlocks and
 * placeBlocks, and the Section remembers how far it got, so rows fetched later carry on from
 * there. The page list and reading state change inside const methods, so asking for a page or the
 * page count may read rows. Measuring and drawing are separate passes that must follow the same
 * rules, or bands would overlap.
 */
#include "ReportRenderer.h"

#include "pdf/PdfDocument.h"
#include "ReportCanvas.h"
#include "ReportPreview.h"
#include "ReportText.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// A function-local static is built on first use, so a handler can be set before main without
// depending on initialisation order. It comes back by reference because the setter assigns through
// it.
ReportPreviewHandler& previewHandler()
{
    static ReportPreviewHandler handler;
    return handler;
}

constexpr double kCaptionRatio = 0.75;   // captions are three quarters of the band's size
constexpr double kLogoWidth = 30;        // mm
constexpr double kLogoHeight = 15;
constexpr double kCompanyPoints = 10;
constexpr double kSmallPoints = 8;
// A one-line text a little wider than its frame is set smaller, down to this share of its size,
// before it is cut: a heading or a date keeps all its characters.
constexpr double kNarrowestShare = 0.8;
constexpr int kMaxDepth = 8;             // sub-lists nested deeper than this see no further parent
constexpr int kReadSlice = 2000;         // rows read at a time when the whole report is wanted at once

// Layouts speak millimetres and canvases speak points, 72 to the inch of 25.4 mm: an A4 width of
// 210 mm gives about 595.3 points.
double mm(double millimetres)
{
    return millimetres * 72.0 / 25.4;
}

// An empty side adds no space, and a text that already ends in one gets no second: "Total:" with
// "5" gives "Total: 5", and so does "Total: " with "5".
QString joined(const QString& text, const QString& value)
{
    if (text.isEmpty())
        return value;
    if (value.isEmpty())
        return text;
    return text.endsWith(QLatin1Char(' ')) ? text + value : text + QLatin1Char(' ') + value;
}

// Child rows are matched on the text of their key values: a number read as an integer in one
// dataset and as a float in the other still matches.
QString keyOf(const Dataset& data, int row, const QVector<int>& fields)
{
    QString key;
    for (int idx : fields) {
        const QVariant v = idx >= 0 ? data.value(row, idx) : QVariant();
        // Fifteen significant digits print 5.0 as "5", like the integer, and drop binary noise, so
        // 0.1 + 0.2 reads "0.3".
        if (v.typeId() == QMetaType::Double)
            key += QString::number(v.toDouble(), 'g', 15);
        else if (v.typeId() == qMetaTypeId<Money>())
            key += v.value<Money>().format();
        else
            key += v.toString();
        // The separator closes each value, so the keys "a", "bc" and "ab", "c" stay different. A
        // missing field adds an empty value but still its separator, which keeps the later parts
        // in position.
        key += QChar(0x1f);
    }
    return key;
}

// One line of text in a frame of `width` from `left`, placed by its alignment.
void placeLine(ReportCanvas& canvas, const QString& text, Qt::Alignment align, double left, double top, double width,
               double points, bool bold)
{
    if (text.isEmpty())
        return;
    // Left alignment needs no measuring. The text is expected to be fitted or wrapped already: a
    // wider one would start to the left of its frame when right-aligned or centred.
    double x = left;
    if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double tw = ReportTextMetrics::width(text, points, bold);
        x = align & Qt::AlignRight ? left + width - tw : left + (width - tw) / 2;
    }
    canvas.text(x, top, points, bold, text);
}

// A band without conditional lines or growing items has the same height for any row. startSection
// measures such bands once, which spares a measurement per row in long reports.
bool isFixed(const ReportBand& band)
{
    for (const ReportLine& l : band.lines) {
        if (l.condition.isSet())
            return false;
        for (const ReportItem& i : l.items)
            if (i.grows)
                return false;
    }
    return true;
}

} // namespace

// One band to print: a group header or footer, a detail row, a sub-list's band or the summary.
struct ReportRenderer::Block {
    // Points into the layout held by the Section, so that layout must not change once blocks
    // exist.
    const ReportBand* band = nullptr;
    const Dataset* data = nullptr;
    const QVector<int>* set = nullptr;   // the rows aggregated (a sub-list's child rows); null: [first, last]
    int row = -1;
    int first = 0;
    int last = -1;
    int parent = -1;     // the block of the parent row of a sub-list's band
    int keepUntil = -1;  // the last block that must share this one's page
    int keepShort = -1;  // the same when the whole does not fit on a page
    // Measured when the block is built, then used both to place it and to draw it.
    float height = 0;
    bool shaded = false;
};

// The child rows of one sub-list, read once per print, by the key of their parent.
struct ChildIndex {
    // Null when the sources hold no dataset under the list's name; addSubLists then skips the
    // list.
    const Dataset* data = nullptr;
    QVector<int> parentFields;   // in the parent's dataset
    // Row numbers are in ascending order within a key, so children print in their dataset's order.
    QHash<QString, QVector<int>> rows;
};

// One section's layout, data and progress, from the first row built to the last page placed.
// Blocks refer to one another by index because the list grows, and point to bands and child rows
// held here.
struct ReportRenderer::Section {
    ReportLayout layout;
    const Dataset* data = nullptr;
    ReportSources sources;
    QVector<int> groupFields;
    // Keyed by the address of the sub-list inside the layout above, which is another reason that
    // layout must stay put.
    QHash<const ReportSubList*, ChildIndex> children;
    QVector<Block> blocks;
    QPageLayout page;           // its own size, orientation and margins
    double pageWidth = 0;       // printable area, points
    double pageHeight = 0;
    double headerHeight = 0;
    int firstPage = 0;
    int pageCount = 0;

    // Where laying out stands, so that rows read later carry on from it.
    bool started = false;
    // Set once the section's rows are all in; from then on layOut passes the section over, so its
    // summary is added only once.
    bool complete = false;
    int rowsLaid = 0;                  // rows whose bands are built
    int openLevels = 0;                // the groups (outermost first) the last row built leaves open
    QVector<int> groupStart, groupFirstBlock;
    QVector<double> groupHeaderHeight, groupFooterHeight;   // fixed heights; -1: measured per row
    double detailHeight = -1;
    int detailCount = 0;
    // before[i] is the height of the blocks ahead of block i, so blocks a to b take before[b + 1]
    // - before[a]. Heights 10, 20, 30 give 0, 10, 30, 60, and blocks 1 to 2 take 60 - 10 = 50.
    QVector<double> before{0};         // heights of the blocks summed from the first
    int placed = 0;                    // blocks placed on pages
    int pageFirst = 0;                 // first block of the page being filled
    // Counts from the top of the printable area, so it starts at the header's height and not at
    // zero.
    double y = 0;                      // where the page being filled has reached
};

// What an item's text and a line's condition see while a band is measured or drawn.
struct ReportRenderer::Context {
    const Section* section = nullptr;
    const Dataset* data = nullptr;
    int row = -1;
    int first = 0;
    int last = -1;
    const QVector<int>* set = nullptr;
    // Null for headings, which belong to no row: their line conditions are then not tested and the
    // lines all print.
    const ReportRow* rowRef = nullptr;
};

ReportRenderer::ReportRenderer(const ReportLayout& layout, const Dataset& data, const ReportHeader& header,
                               const ReportSources& sources)
    : ReportRenderer(ReportDocument{layout.title, {ReportSection{layout, &data, sources}}}, header)
{
}

ReportRenderer::ReportRenderer(const ReportDocument& document, const ReportHeader& header)
    : m_header(header)
    , m_title(document.title)
{
    // The time is fixed here, so pages drawn later, or drawn twice, carry the same one.
    if (!m_header.printedAt.isValid())
        m_header.printedAt = QDateTime::currentDateTime();
    for (const ReportSection& in : document.sections) {
        auto s = std::make_unique<Section>();
        s->layout = in.layout;
        s->data = in.data;
        s->sources = in.sources;
        // A group field the dataset lacks is kept as -1. Such a group never breaks by itself: it
        // opens at the first row and again only when a group outside it changes.
        for (const ReportGroup& g : s->layout.groups)
            s->groupFields.append(s->data ? s->data->fieldIndex(g.field) : -1);
        s->page = QPageLayout(QPageSize(QPageSize::A4), s->layout.orientation, s->layout.margins, QPageLayout::Millimeter);
        // The drawing origin is the corner of the printable area. Margins are left to the canvas
        // or the device.
        const QRectF paint = s->page.paintRect(QPageLayout::Point);
        s->pageWidth = paint.width();
        s->pageHeight = paint.height();
        m_sections.push_back(std::move(s));
    }
    if (m_title.isEmpty() && !m_sections.empty())
        m_title = m_sections.front()->layout.title;
}

ReportRenderer::~ReportRenderer() = default;

const ReportLayout& ReportRenderer::layout() const
{
    // Static, because the caller gets a reference that must outlive this call.
    static const ReportLayout none;
    return m_sections.empty() ? none : m_sections.front()->layout;
}

const Dataset& ReportRenderer::data() const
{
    // Needs at least one section, and that section must have a dataset.
    return *m_sections.front()->data;
}

QString ReportRenderer::title() const
{
    return m_title;
}

QPageLayout ReportRenderer::pageLayout() const
{
    if (m_sections.empty())
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, ReportLayout().margins, QPageLayout::Millimeter);
    return m_sections.front()->page;
}

QPageLayout ReportRenderer::pageLayout(int page) const
{
    // A page's section is known only once the page is placed, so this may lay out, and may read
    // the remaining rows. A page out of range gets the first section's layout.
    ensurePage(page);
    if (page < 0 || page >= m_pages.size())
        return pageLayout();
    return m_sections[m_pages[page].section]->page;
}

QString ReportRenderer::itemText(const ReportItem& item, int row, int first, int last) const
{
    if (m_sections.empty())
        return {};
    // Evaluates the item against the first section. Both ends of the row range are included, and a
    // single row aggregates over itself with first and last equal to it.
    Context c;
    c.section = m_sections.front().get();
    c.data = c.section->data;
    c.row = row;
    c.first = first;
    c.last = last;
    return text(item, c);
}

namespace ReportFit {

double itemPoints(const ReportItem& item, const ReportBand& band)
{
    return item.pointSize > 0 ? item.pointSize : band.pointSize;
}

double captionPoints(const ReportBand& band)
{
    // Small bands keep readable captions: a band of 10 points gives 7.5, while one of 6 gives 5
    // instead of 4.5. lineHeight and drawBand work out the same size.
    return qMax(5.0, band.pointSize * kCaptionRatio);
}

QString printed(const ReportItem& item, const QString& value)
{
    return joined(item.text, value);
}

double fittingPoints(const QString& text, double width, double points, bool bold)
{
    const double needed = ReportTextMetrics::width(text, points, bold);
    if (needed <= width || needed <= 0)
        return points;
    // With a width of 100, a text needing 110 at 10 points is set at about 9.1. One needing 150
    // would want 6.7 but stops at 8, is still too wide, and is cut by the caller.
    return qMax(points * kNarrowestShare, points * width / needed);
}

bool fits(const ReportItem& item, const ReportBand& band, const QString& value)
{
    const QString t = printed(item, value);
    // Repeats the sizes and widths drawItem uses, so the answer agrees with what is printed; a
    // change in one belongs in the other. A tick box gives up its square and a 1.5 mm gap before
    // its text.
    double points = itemPoints(item, band);
    double room = mm(item.width);
    if (item.kind == ReportItemKind::TickBox)
        room -= ReportTextMetrics::lineHeight(points, item.bold) * 0.75 + mm(1.5);
    else if (item.kind == ReportItemKind::Text && !item.grows)
        points = fittingPoints(t, room, points, item.bold);
    // fitted hands the text back unchanged when it has room, so any difference means characters
    // were cut.
    return ReportTextMetrics::fitted(t, room, points, item.bold) == t;
}

bool captionFits(const ReportItem& item, const ReportBand& band)
{
    return item.caption.isEmpty()
        || ReportTextMetrics::fitted(item.caption, mm(item.width), captionPoints(band), false) == item.caption;
}

} // namespace ReportFit

QString ReportRenderer::text(const ReportItem& item, const Context& c) const
{
    // The item's kind is looked at first, then an aggregate, then a computed value, then a plain
    // field; the first that applies gives the value. Whatever it yields goes after the item's
    // fixed text.
    const Dataset* data = c.data;
    if (item.kind == ReportItemKind::Signature)
        return item.text;
    if (item.kind == ReportItemKind::DateLine)
        return joined(item.text, QStringLiteral("____/____/________"));
    if (item.kind == ReportItemKind::TickBox)
        return item.text;
    QString value;
    if (item.aggregate != ReportAggregate::None && data) {
        const int idx = item.field.isEmpty() ? -1 : data->fieldIndex(item.field);
        int count = 0;
        Money total;
        auto take = [&](int r) {
            const QVariant v = idx >= 0 ? data->value(r, idx) : QVariant();
            if (item.aggregate == ReportAggregate::Count) {
                // Without a field index Count takes in every row; with one it takes only rows
                // where the field is not null. Over the values 5, null, 7 that is 3 against 2.
                if (idx < 0 || !v.isNull())
                    ++count;
                return;
            }
            if (v.isNull())
                return;
            // A report total beyond the amounts held shows as such, never as another sum.
            total += moneyFromValue(v).value_or(Money());
        };
        if (item.aggregate == ReportAggregate::Sum && idx < 0) {
            // a sum of a field the rows do not have is zero
        } else if (c.set) {
            // A sub-list's summary adds up its child rows, which need not be neighbours in their
            // dataset, so they come as a list and not as a range.
            for (int r : *c.set)
                take(r);
        } else {
            // The default range, 0 to -1, runs over no row, so a sum in the headings or in the
            // summary of an empty report is zero.
            for (int r = c.first; r <= c.last; ++r)
                take(r);
        }
        if (item.aggregate == ReportAggregate::Count)
            value = QString::number(count);
        else
            value = item.format.isEmpty() ? Formats::amount(total) : Formats::number(total, item.format);
    } else if (item.compute && data) {
        // The callback gets the row number unchecked: it can be -1 in headings or in a summary
        // with no rows.
        value = item.compute(*data, c.row);
    } else if (!item.field.isEmpty() && data && c.row >= 0 && c.row < data->recordCount()) {
        const int idx = data->fieldIndex(item.field);
        if (idx >= 0) {
            if (item.richText)
                value = reportRichText(data->value(c.row, idx));
            else if (!item.format.isEmpty())
                value = Formats::display(data->value(c.row, idx), item.format);
            else
                value = data->displayText(c.row, idx);
        }
    }
    return joined(item.text, value);
}

double ReportRenderer::itemHeight(const ReportItem& item, double points, const Context& c) const
{
    const double line = ReportTextMetrics::lineHeight(points, item.bold);
    switch (item.kind) {
    case ReportItemKind::Signature:
        return 3 * line;   // room to sign, the rule, the name
    case ReportItemKind::TickBox:
    case ReportItemKind::DateLine:
        return line;
    case ReportItemKind::Text:
        break;
    }
    if (!item.grows)
        return line;
    const QString t = text(item, c);
    // An empty growing item still takes one line, so the band does not shrink around it.
    if (t.isEmpty())
        return line;
    // drawItem wraps again with the same text, width and size, so the room counted here is the
    // room it fills: three wrapped lines of 12 points make 36.
    return line * ReportTextMetrics::wrapped(t, mm(item.width), points, item.bold).size();
}

double ReportRenderer::lineHeight(const ReportLine& line, double bandPoints, const Context& c, double* captionHeight) const
{
    // One caption anywhere in the line reserves the caption strip for the whole line, so the
    // items' values start level whether or not they have a caption of their own.
    double caption = 0;
    double tallest = 0;
    for (const ReportItem& item : line.items) {
        const double points = item.pointSize > 0 ? item.pointSize : bandPoints;
        if (!item.caption.isEmpty())
            caption = ReportTextMetrics::lineHeight(qMax(5.0, bandPoints * kCaptionRatio), false);
        tallest = qMax(tallest, itemHeight(item, points, c));
    }
    if (captionHeight)
        *captionHeight = caption;
    return caption + tallest;
}

double ReportRenderer::bandHeight(const ReportBand& band, const Context& c) const
{
    // Padding counts above and below. The same condition test is made in drawBand: a line counted
    // here but left out there would leave a gap, and the reverse would run into the next band.
    double h = 2 * mm(band.padding) + mm(band.ruleAbove) + mm(band.ruleBelow);
    for (const ReportLine& line : band.lines)
        if (!c.rowRef || line.condition.holds(*c.rowRef))
            h += lineHeight(line, band.pointSize, c, nullptr);
    return h;
}

void ReportRenderer::addSubLists(Section& s, const QVector<ReportSubList>& lists, const Dataset& data, int row,
                                 int parentBlock) const
{
    // The chain of parent rows, for conditions that look at the row a sub-list belongs to.
    ReportRow chain[kMaxDepth] = {};
    // Walks up from parentBlock, so when the nesting is deeper than the chain the nearest rows are
    // kept. parentBlock must be a real block, which makes the depth at least 1.
    int depth = 0;
    for (int b = parentBlock; b >= 0 && depth < kMaxDepth; b = s.blocks[b].parent)
        ++depth;
    {
        // Filled from the end backwards, so chain[0] is the outermost row and the last entry is
        // the parent itself.
        int at = depth - 1;
        for (int b = parentBlock; b >= 0 && at >= 0; b = s.blocks[b].parent, --at)
            chain[at] = ReportRow(s.blocks[b].data, s.blocks[b].row, &s.sources.options, nullptr);
        // Linked in a second pass from the outside in, since a row takes the address of its
        // parent's entry and that entry must already be in place.
        for (int i = 1; i < depth; ++i)
            chain[i] = ReportRow(chain[i].data(), chain[i].row(), &s.sources.options, &chain[i - 1]);
    }
    const ReportRow& parentRow = chain[depth - 1];

    for (const ReportSubList& list : lists) {
        if (!list.condition.holds(parentRow))
            continue;
        const auto indexed = s.children.constFind(&list);
        if (indexed == s.children.constEnd() || !indexed->data)
            continue;
        const ChildIndex& index = *indexed;
        const auto found = index.rows.constFind(keyOf(data, row, index.parentFields));
        // Static because the summary block of a list printed without rows keeps a pointer to it
        // after this call returns.
        static const QVector<int> none;
        const QVector<int>& rows = found == index.rows.constEnd() ? none : *found;
        // A list marked always prints its title, headings and summary even with no child rows.
        if (rows.isEmpty() && !list.always)
            continue;
        const int start = int(s.blocks.size());
        // Measures the band with the same row and parents renderPage will give it, then appends
        // it. It returns an index and not a pointer, since later appends, here or in nested lists,
        // may move the blocks.
        auto add = [&](const ReportBand& band, int r, const QVector<int>* set, bool shaded, int parent) {
            Block b;
            b.band = &band;
            b.data = index.data;
            b.set = set;
            b.row = r;
            b.parent = parent;
            b.shaded = shaded;
            Context c;
            c.section = &s;
            c.data = index.data;
            c.row = r;
            c.set = set;
            ReportRow self(index.data, r, &s.sources.options, &parentRow);
            c.rowRef = &self;
            b.height = float(bandHeight(band, c));
            s.blocks.append(b);
            return int(s.blocks.size()) - 1;
        };
        QVector<int> heads;
        // The title can show fields of the first child row; with no rows it gets -1 and no field
        // values. Headings always get -1.
        if (!list.title.isEmpty())
            heads << add(list.title, rows.value(0, -1), nullptr, false, parentBlock);
        if (!list.headings.isEmpty())
            heads << add(list.headings, -1, nullptr, false, parentBlock);
        int firstDetail = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (list.detail.isEmpty())
                break;
            // Shades the second, fourth and later even rows, starting afresh under each parent.
            const int b = add(list.detail, rows[i], nullptr, list.detail.shade.isValid() && i % 2 == 1, parentBlock);
            if (firstDetail < 0)
                firstDetail = b;
            // Nested lists go straight after their row, before its next sibling, because block
            // order is print order. The row's own block becomes their parent.
            if (!list.subLists.isEmpty())
                addSubLists(s, list.subLists, *index.data, rows[i], b);
        }
        // The summary stands on the last child row and aggregates over the whole list of rows. The
        // pointer holds because startSection finished the index before any block was built.
        if (!list.summary.isEmpty())
            add(list.summary, rows.value(rows.size() - 1, -1), &rows, false, parentBlock);
        const int end = int(s.blocks.size()) - 1;
        // The title and headings stay with the first child row (or the summary when there is none).
        const int keepHead = firstDetail >= 0 ? firstDetail : end;
        for (int h : heads) {
            s.blocks[h].keepUntil = s.blocks[h].keepShort = keepHead;
        }
        // Asks for the whole list on one page and keeps the title's smaller demand as the
        // fallback. With the title at block 10, headings at 11 and rows from 12 to 40, keepUntil
        // is 40 and keepShort stays 12.
        if (list.keepTogether && end >= start) {
            s.blocks[start].keepShort = qMax(s.blocks[start].keepShort, start);
            s.blocks[start].keepUntil = end;
        }
    }
}

void ReportRenderer::startSection(Section& s) const
{
    s.started = true;
    s.blocks.clear();
    // Comes before any placing, as the first page is filled from under the header.
    s.headerHeight = headerHeight(s);
    s.y = s.headerHeight;
    // A section without a dataset has no blocks, yet layOut still gives it one page with just the
    // header.
    if (!s.data)
        return;
    const ReportLayout& layout = s.layout;

    // The child datasets are indexed once by the key of their parent rows.
    std::function<void(const QVector<ReportSubList>&, const Dataset&)> index = [&](const QVector<ReportSubList>& lists,
                                                                                  const Dataset& parent) {
        for (const ReportSubList& list : lists) {
            ChildIndex ci;
            ci.data = s.sources.datasets.value(list.source);
            if (ci.data) {
                QVector<int> childFields;
                for (int k = 0; k < list.keys.size(); ++k) {
                    ci.parentFields << parent.fieldIndex(list.keys[k]);
                    // A child key not given takes the name of the parent's key at the same
                    // position.
                    childFields << ci.data->fieldIndex(list.childKeys.value(k, list.keys[k]));
                }
                for (int r = 0; r < ci.data->recordCount(); ++r)
                    ci.rows[keyOf(*ci.data, r, childFields)].append(r);
                // This child dataset is the parent of the lists nested in it, so their parent key
                // fields are looked up here.
                index(list.subLists, *ci.data);
            }
            s.children.insert(&list, ci);
        }
    };
    s.children.clear();
    index(layout.subLists, *s.data);

    const int levels = int(layout.groups.size());
    s.groupStart.fill(0, levels);
    s.groupFirstBlock.fill(-1, levels);
    Context fixedContext;
    fixedContext.section = &s;
    fixedContext.data = s.data;
    // Measured without a row, which is enough for a band where nothing depends on one; -1 leaves
    // the others to be measured row by row.
    s.detailHeight = isFixed(layout.detail) ? bandHeight(layout.detail, fixedContext) : -1;
    s.groupHeaderHeight.fill(-1, levels);
    s.groupFooterHeight.fill(-1, levels);
    for (int l = 0; l < levels; ++l) {
        if (isFixed(layout.groups[l].header))
            s.groupHeaderHeight[l] = bandHeight(layout.groups[l].header, fixedContext);
        if (isFixed(layout.groups[l].footer))
            s.groupFooterHeight[l] = bandHeight(layout.groups[l].footer, fixedContext);
    }
}

void ReportRenderer::buildBlocks(Section& s, bool allRead) const
{
    if (!s.data)
        return;
    const Dataset& data = *s.data;
    const ReportLayout& layout = s.layout;
    // With 2000 rows in and more to come, 1999 are built: the last one cannot tell yet which
    // groups end with it.
    const int rows = data.recordCount();
    // A row's group footers wait for the next row while rows are still coming.
    const int ready = allRead ? rows : rows - 1;
    const int levels = int(layout.groups.size());
    QVector<int>& groupStart = s.groupStart;
    QVector<int>& groupFirstBlock = s.groupFirstBlock;
    // Rows laid out in one go have their room made at once; rows coming in slices let the list grow.
    if (s.rowsLaid == 0 && allRead)
        s.blocks.reserve(ready + 2 * levels + 1);
    // Looks at the row before, so it must not be called for row 0. Grouped by region then city, a
    // new city gives 1 and a new region gives 0, which closes the city too even if its name is the
    // same.
    auto changedLevel = [&](int row) {
        // The outermost level whose value differs from the previous row's; levels when none.
        for (int l = 0; l < levels; ++l) {
            const int idx = s.groupFields[l];
            if (idx >= 0 && compareValues(data.value(row, idx), data.value(row - 1, idx)) != 0)
                return l;
        }
        return levels;
    };
    auto measured = [&](const ReportBand& band, double known, int row, int first, int last) {
        if (known >= 0)
            return known;
        Context c;
        c.section = &s;
        c.data = &data;
        c.row = row;
        c.first = first;
        c.last = last;
        ReportRow self(&data, row, &s.sources.options);
        c.rowRef = &self;
        return bandHeight(band, c);
    };
    QVector<int> pendingHeaders;
    for (int row = s.rowsLaid; row < ready; ++row) {
        // The first row opens all levels; a later one reopens the changed level and those inside
        // it.
        const int from = row == 0 ? 0 : changedLevel(row);
        for (int l = from; l < levels; ++l) {
            groupStart[l] = row;
            // Taken before the header is added, so for a group without a header it is the next
            // block, be it an inner header or the detail row.
            groupFirstBlock[l] = int(s.blocks.size());
            const ReportGroup& g = layout.groups[l];
            if (!g.header.isEmpty()) {
                Block b;
                b.band = &g.header;
                b.data = &data;
                b.row = b.first = b.last = row;
                b.height = float(measured(g.header, s.groupHeaderHeight[l], row, row, row));
                if (g.keepHeaderWithRow)
                    pendingHeaders << int(s.blocks.size());
                s.blocks.append(b);
            }
        }
        Block d;
        d.band = &layout.detail;
        d.data = &data;
        d.row = d.first = d.last = row;
        d.height = float(measured(layout.detail, s.detailHeight, row, row, row));
        // The counter lives in the Section, so striping runs on across groups and across slices of
        // rows.
        d.shaded = layout.detail.shade.isValid() && s.detailCount++ % 2 == 1;
        s.blocks.append(d);
        const int detailBlock = int(s.blocks.size()) - 1;
        // The headers opened by this row move to the next page with it, so none is left alone at
        // the foot of a page.
        for (int h : pendingHeaders)
            s.blocks[h].keepUntil = s.blocks[h].keepShort = detailBlock;
        pendingHeaders.clear();
        if (!layout.subLists.isEmpty())
            addSubLists(s, layout.subLists, data, row, detailBlock);
        // Past the last row the answer is 0, which closes all groups. While rows are still coming
        // the loop stops one row short, so the next row is there to compare.
        const int closes = row + 1 < rows ? changedLevel(row + 1) : 0;
        s.openLevels = closes;
        // Footers come from the innermost group outwards, the reverse of their headers.
        for (int l = levels - 1; l >= closes; --l) {
            const ReportGroup& g = layout.groups[l];
            if (!g.footer.isEmpty()) {
                Block b;
                b.band = &g.footer;
                b.data = &data;
                b.row = row;
                b.first = groupStart[l];
                b.last = row;
                b.height = float(measured(g.footer, s.groupFooterHeight[l], row, groupStart[l], row));
                s.blocks.append(b);
            }
            // Runs after the footer is added, so the footer is kept with its group. An outer group
            // without a header shares its first block with the inner one, hence the larger of the
            // two ends.
            if (g.keepTogether && groupFirstBlock[l] >= 0 && groupFirstBlock[l] < s.blocks.size()) {
                Block& first = s.blocks[groupFirstBlock[l]];
                first.keepShort = qMax(first.keepShort, groupFirstBlock[l]);
                first.keepUntil = qMax(first.keepUntil, int(s.blocks.size()) - 1);
            }
        }
    }
    // Before any row arrives ready is -1, and the count must not drop below zero.
    s.rowsLaid = qMax(s.rowsLaid, ready);
    // The summary takes in the whole report, so it waits for the last row. With no rows its range
    // is 0 to -1 and its sums are zero.
    if (allRead && !layout.summary.isEmpty()) {
        Block b;
        b.band = &layout.summary;
        b.data = &data;
        b.row = rows - 1;
        b.first = 0;
        b.last = rows - 1;
        b.height = float(measured(layout.summary, -1, rows - 1, 0, rows - 1));
        s.blocks.append(b);
    }
}

double ReportRenderer::headerHeight(const Section& s) const
{
    const double company = ReportTextMetrics::lineHeight(kCompanyPoints, true);
    const double title = ReportTextMetrics::lineHeight(s.layout.titlePointSize, true);
    const double small = ReportTextMetrics::lineHeight(kSmallPoints, false);
    // Adds up the same steps drawPageHeader takes, and the two must change together: this sum
    // decides where the first band of a page starts. The logo and the three text lines stand side
    // by side, so the taller counts.
    double top = qMax(m_header.logo.isNull() ? 0.0 : mm(kLogoHeight), company + 2 * small);
    top += mm(1) + title + m_header.labels.size() * small + mm(1.5);
    if (!s.layout.headings.isEmpty()) {
        Context c;
        c.section = &s;
        c.data = s.data;
        top += bandHeight(s.layout.headings, c);
    }
    return top;
}

// The blocks whose place is known for good: everything once every row is in; before that, those
// before a group still open that must not break (its end decides where it starts).
int ReportRenderer::settledBlocks(const Section& s) const
{
    if (s.complete || !s.data)
        return int(s.blocks.size());
    int settled = int(s.blocks.size());
    // If an open group that must stay whole starts at block 40 of 90, only the first 40 can be
    // placed. Without such a group all built blocks can be, since a header is built together with
    // the row it is kept with.
    for (int l = 0; l < s.openLevels; ++l)
        if (s.layout.groups[l].keepTogether && s.groupFirstBlock.value(l, -1) >= 0)
            settled = qMin(settled, s.groupFirstBlock[l]);
    return settled;
}

void ReportRenderer::placeBlocks(Section& s, int si, int end) const
{
    const QVector<Block>& blocks = s.blocks;
    // Heights summed from the first block, so that what must stay together is measured at once.
    s.before.resize(blocks.size() + 1);
    for (int i = s.placed; i < blocks.size(); ++i)
        s.before[i + 1] = s.before[i] + blocks[i].height;
    const double room = s.pageHeight - s.headerHeight;
    for (int i = s.placed; i < end; ++i) {
        double need = blocks[i].height;
        if (blocks[i].keepUntil > i) {
            // Tries the whole run first, then the short one, then the block alone. With 600 points
            // of room, a group of 700 whose header and first row take 40 asks for 40, so it starts
            // here if those fit and breaks further on.
            need = s.before[blocks[i].keepUntil + 1] - s.before[i];
            if (need > room && blocks[i].keepShort > i)
                need = s.before[blocks[i].keepShort + 1] - s.before[i];
            else if (need > room)
                need = blocks[i].height;
        }
        // A page takes at least one block before it can break, so a block taller than the page is
        // placed anyway and leaves no empty page before it.
        if (s.pageFirst < i && s.y + need > s.pageHeight) {
            // Only full pages are recorded here. The page still being filled is left to layOut,
            // which closes it when the section ends.
            m_pages.append(PageRef{si, s.pageFirst, i});
            s.pageFirst = i;
            s.y = s.headerHeight;
        }
        s.y += blocks[i].height;
    }
    s.placed = qMax(s.placed, end);
}

void ReportRenderer::layOut(bool allRead) const
{
    for (int si = 0; si < int(m_sections.size()); ++si) {
        Section& s = *m_sections[si];
        if (s.complete)
            continue;
        if (!s.started) {
            startSection(s);
            // Right because earlier sections are complete by now and have all their pages in the
            // list.
            s.firstPage = int(m_pages.size());
        }
        // Only the first section's rows may still be coming.
        const bool rowsIn = allRead || si > 0;
        buildBlocks(s, rowsIn);
        s.complete = rowsIn;
        placeBlocks(s, si, settledBlocks(s));
        // Later sections must wait, or their pages would come before the rest of this one's.
        if (!s.complete)
            return;
        // The last page takes whatever is left, even nothing, so a section has at least one page.
        m_pages.append(PageRef{si, s.pageFirst, int(s.blocks.size())});
        s.pageCount = int(m_pages.size()) - s.firstPage;
    }
}

void ReportRenderer::paginate() const
{
    // Whatever needs the whole report waits for the rest of the rows.
    while (m_reading)
        readStep(kReadSlice);
    layOut(true);
}

bool ReportRenderer::readStep(int rows) const
{
    if (!m_reading)
        return false;
    if (m_reading->fetchMore(rows) < 0)
        m_readFailed = true;
    // Cleared before laying out, because that is what tells layOut the rows are all in and lets
    // the last footers and the summary be built.
    if (!m_reading->isFetching())
        m_reading = nullptr;
    layOut(!m_reading);
    return m_reading != nullptr;
}

void ReportRenderer::followReading(Dataset& data)
{
    // Rows can be followed only for the first section's own dataset while it is still being
    // fetched; in any other case the report is laid out at once.
    if (m_sections.empty() || m_sections.front()->data != &data || !data.isFetching()) {
        layOut(true);
        return;
    }
    m_reading = &data;
    // Places the rows already loaded, so the first pages can be shown before reading goes on.
    layOut(false);
}

bool ReportRenderer::readSome(int rows)
{
    return readStep(rows);
}

void ReportRenderer::ensurePage(int page) const
{
    // A page already laid out is drawn while the rows after it are still being read.
    if (m_reading && page >= 0 && page < m_pages.size())
        return;
    paginate();
}

int ReportRenderer::pagesReady() const
{
    // Never reads rows: while reading goes on it gives the pages so far, whereas pageCount first
    // reads to the end.
    if (!m_reading)
        layOut(true);
    return int(m_pages.size());
}

int ReportRenderer::pageCount() const
{
    paginate();
    return int(m_pages.size());
}

void ReportRenderer::drawItem(ReportCanvas& canvas, const ReportItem& item, double left, double top, double height,
                              double points, const Context& c) const
{
    const double width = mm(item.width);
    const double line = ReportTextMetrics::lineHeight(points, item.bold);
    const QString t = text(item, c);
    auto place = [&](const QString& s, double y, double x0, double w) {
        placeLine(canvas, s, item.align, x0, y, w, points, item.bold);
    };
    switch (item.kind) {
    case ReportItemKind::TickBox: {
        const double side = line * 0.75;
        // The box is centred in the line's height: a line of 12 gives a side of 9, set 1.5 below
        // the top.
        const QRectF box(left, top + (line - side) / 2, side, side);
        canvas.strokeRect(box, 0.6);
        // A tick condition takes precedence over the field's value. Without a row the box stays
        // empty.
        const bool ticked = item.tick.isSet() ? (c.rowRef && item.tick.holds(*c.rowRef))
                                              : c.rowRef && reportTruth(c.rowRef->value(item.field));
        if (ticked) {
            const double mark = points * 0.8;
            const double markWidth = ReportTextMetrics::width(QStringLiteral("X"), mark, true);
            canvas.text(box.center().x() - markWidth / 2, box.center().y() - ReportTextMetrics::lineHeight(mark, true) / 2, mark,
                        true, QStringLiteral("X"));
        }
        place(ReportTextMetrics::fitted(t, width - side - mm(1.5), points, item.bold), top, left + side + mm(1.5),
              width - side - mm(1.5));
        return;
    }
    case ReportItemKind::Signature: {
        // Two lines are left to sign in and the name goes just under the rule, within the three
        // lines itemHeight reserves.
        const double ruleAt = top + 2 * line;
        canvas.line(QPointF(left, ruleAt), QPointF(left + width, ruleAt), 0.6);
        place(ReportTextMetrics::fitted(t, width, points, item.bold), ruleAt + line * 0.1, left, width);
        return;
    }
    case ReportItemKind::DateLine:
    case ReportItemKind::Text:
        break;
    }
    Q_UNUSED(height);
    if (item.grows) {
        double y = top;
        for (const QString& l : ReportTextMetrics::wrapped(t, width, points, item.bold)) {
            place(l, y, left, width);
            y += line;
        }
        return;
    }
    // Shrinks the text first and cuts it only if the smallest size allowed is still too wide.
    const double fitting = ReportFit::fittingPoints(t, width, points, item.bold);
    placeLine(canvas, ReportTextMetrics::fitted(t, width, fitting, item.bold), item.align, left, top, width, fitting,
              item.bold);
}

void ReportRenderer::drawBand(ReportCanvas& canvas, const ReportBand& band, double y, double height, const Context& c,
                              bool shaded) const
{
    const double pageWidth = c.section->pageWidth;
    // The order matters: the shade covers the background, and rules and text go on top of both.
    if (band.background.isValid())
        canvas.fillRect(QRectF(0, y, pageWidth, height), band.background);
    if (shaded)
        canvas.fillRect(QRectF(0, y, pageWidth, height), band.shade);
    if (band.ruleAbove > 0)
        canvas.fillRect(QRectF(0, y, pageWidth, mm(band.ruleAbove)), Qt::black);
    double at = y + mm(band.ruleAbove) + mm(band.padding);
    const double captionPoints = qMax(5.0, band.pointSize * kCaptionRatio);
    for (const ReportLine& line : band.lines) {
        if (c.rowRef && !line.condition.holds(*c.rowRef))
            continue;
        double captionHeight = 0;
        // Asked again for the caption's share, which the block does not store. The context is the
        // one the band was measured with, so the total agrees.
        const double h = lineHeight(line, band.pointSize, c, &captionHeight);
        for (const ReportItem& item : line.items) {
            if (!item.caption.isEmpty())
                placeLine(canvas, ReportTextMetrics::fitted(item.caption, mm(item.width), captionPoints, false), item.align,
                          mm(item.left), at, mm(item.width), captionPoints, false);
            const double points = item.pointSize > 0 ? item.pointSize : band.pointSize;
            drawItem(canvas, item, mm(item.left), at + captionHeight, h - captionHeight, points, c);
        }
        at += h;
    }
    if (band.ruleBelow > 0)
        canvas.fillRect(QRectF(0, y + height - mm(band.ruleBelow), pageWidth, mm(band.ruleBelow)), Qt::black);
}

void ReportRenderer::drawPageHeader(ReportCanvas& canvas, const Section& s, int page) const
{
    const double company = ReportTextMetrics::lineHeight(kCompanyPoints, true);
    const double title = ReportTextMetrics::lineHeight(s.layout.titlePointSize, true);
    const double small = ReportTextMetrics::lineHeight(kSmallPoints, false);
    double textLeft = 0;
    if (!m_header.logo.isNull()) {
        canvas.image(QRectF(0, 0, mm(kLogoWidth), mm(kLogoHeight)), m_header.logo);
        textLeft = mm(kLogoWidth + 2);
    }
    canvas.text(textLeft, 0, kCompanyPoints, true, m_header.company);
    auto right = [&](const QString& t, double y) {
        canvas.text(s.pageWidth - ReportTextMetrics::width(t, kSmallPoints, false), y, kSmallPoints, false, t);
    };
    right(m_header.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), 0);
    // Until the last row is read the count is not known: the page says so rather than guess.
    right(m_reading ? QStringLiteral("Página %1 (contando as páginas...)").arg(page + 1)
                    : QStringLiteral("Página %1 de %2").arg(page + 1).arg(m_pages.size()),
          small);

    // Back to the height headerHeight works out, so the title starts below both the logo and the
    // company lines.
    double y = qMax(m_header.logo.isNull() ? 0.0 : mm(kLogoHeight), company + 2 * small) + mm(1);
    const double titleWidth = ReportTextMetrics::width(s.layout.title, s.layout.titlePointSize, true);
    canvas.text((s.pageWidth - titleWidth) / 2, y, s.layout.titlePointSize, true, s.layout.title);
    y += title;
    for (const QString& label : m_header.labels) {
        canvas.text(0, y, kSmallPoints, false, label);
        y += small;
    }
    y += mm(0.5);
    canvas.fillRect(QRectF(0, y, s.pageWidth, mm(0.4)), Qt::black);
    y += mm(1);
    if (!s.layout.headings.isEmpty()) {
        // No row is given, as in headerHeight, so the headings take the same height here as was
        // reserved for them.
        Context c;
        c.section = &s;
        c.data = s.data;
        drawBand(canvas, s.layout.headings, y, bandHeight(s.layout.headings, c), c, false);
    }
}

void ReportRenderer::renderPage(int page, ReportCanvas& canvas) const
{
    ensurePage(page);
    if (page < 0 || page >= m_pages.size())
        return;
    const PageRef& ref = m_pages[page];
    const Section& s = *m_sections[ref.section];
    canvas.beginPage();
    drawPageHeader(canvas, s, page);
    double y = s.headerHeight;
    for (int i = ref.first; i < ref.end; ++i) {
        const Block& b = s.blocks[i];
        // The row and its parents, for the lines' conditions.
        ReportRow chain[kMaxDepth + 1] = {};
        // Rebuilds the chain of parents used for measuring, with one more place for the block's
        // own row. A different chain could let other lines through and the band would no longer
        // fill its stored height.
        int depth = 0;
        for (int p = b.parent; p >= 0 && depth < kMaxDepth; p = s.blocks[p].parent)
            ++depth;
        int at = depth - 1;
        for (int p = b.parent; p >= 0 && at >= 0; p = s.blocks[p].parent, --at)
            chain[at] = ReportRow(s.blocks[p].data, s.blocks[p].row, &s.sources.options);
        for (int k = 1; k < depth; ++k)
            chain[k] = ReportRow(chain[k].data(), chain[k].row(), &s.sources.options, &chain[k - 1]);
        chain[depth] = ReportRow(b.data, b.row, &s.sources.options, depth > 0 ? &chain[depth - 1] : nullptr);
        Context c;
        c.section = &s;
        c.data = b.data;
        c.row = b.row;
        c.first = b.first;
        c.last = b.last;
        c.set = b.set;
        c.rowRef = &chain[depth];
        drawBand(canvas, *b.band, y, b.height, c, b.shaded);
        y += b.height;
    }
}

bool ReportRenderer::render(QPagedPaintDevice* device)
{
    // The page count goes on every page, so reading must be over before the first is drawn.
    paginate();
    // Each section prints in its own orientation: the device takes the page's layout before the
    // page is started.
    device->setPageLayout(pageLayout(0));
    QPainter p;
    if (!p.begin(device))
        return false;
    // Canvas units are points and the painter's are device dots: at 600 dpi a point is about 8.33
    // dots.
    const double scale = device->logicalDpiX() / 72.0;
    // Starts at 1 because beginning the painter already opens the first page, whose layout was set
    // above.
    int next = 1;
    PainterCanvas canvas(p, scale, QPointF(0, 0), [&] {
        const QPageLayout wanted = pageLayout(next++);
        // The layout must be set before newPage, as Qt applies it to the page about to start.
        if (!wanted.isEquivalentTo(device->pageLayout()))
            device->setPageLayout(wanted);
        return device->newPage();
    });
    for (int page = 0; page < pageCount(); ++page)
        renderPage(page, canvas);
    return p.end();
}

bool ReportRenderer::writePdf(const QString& path, QString* error)
{
    paginate();
    PdfDocument pdf;
    pdf.setTitle(m_title);
    pdf.setCreator(QStringLiteral("Velmora"));
    // One canvas per section, as sections may differ in page size and margins; they all write to
    // the same document.
    std::vector<PdfCanvas> canvases;
    canvases.reserve(m_sections.size());
    for (const auto& s : m_sections) {
        const QRectF full = s->page.fullRect(QPageLayout::Point);
        const QRectF paint = s->page.paintRect(QPageLayout::Point);
        canvases.emplace_back(pdf, full.width(), full.height(), paint.left(), paint.top());
    }
    // Pages go out in report order, whichever canvas they use, so the sections follow one another
    // in the file.
    for (int p = 0; p < pageCount(); ++p)
        renderPage(p, canvases[m_pages[p].section]);
    QString why;
    if (!pdf.save(path, &why)) {
        if (error)
            *error = QStringLiteral("O relatório não pôde ser gravado em %1: %2.").arg(path, why);
        return false;
    }
    return true;
}

void setReportPreviewHandler(ReportPreviewHandler handler)
{
    // A later call replaces the handler, and an empty one brings the built-in preview back.
    previewHandler() = std::move(handler);
}

bool showPrintPreview(ReportRenderer& renderer, QWidget* parent)
{
    ReportPreview preview(renderer, parent);
    // Blocks until the preview is closed. The result is true however the user closed it.
    preview.exec();
    return true;
}

bool previewReport(const ReportLayout& layout, const Dataset& data, const ReportHeader& header, QWidget* parent,
                   const ReportSources& sources)
{
    // The renderer lives only for this call, so a handler must be done with it before returning.
    ReportRenderer renderer(layout, data, header, sources);
    if (previewHandler())
        return previewHandler()(renderer, parent);
    return showPrintPreview(renderer, parent);
}

bool previewDocument(const ReportDocument& document, const ReportHeader& header, QWidget* parent)
{
    ReportRenderer renderer(document, header);
    return previewRenderer(renderer, parent);
}

bool previewRenderer(ReportRenderer& renderer, QWidget* parent)
{
    // The renderer belongs to the caller, so it may be one that is still following rows being
    // read.
    if (previewHandler())
        return previewHandler()(renderer, parent);
    return showPrintPreview(renderer, parent);
}
