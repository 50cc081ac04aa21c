#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class Dataset;

// A report is described, never painted by hand: a page header (company, title, labels, date and
// page count), column headings, nested groups with header and footer bands, a detail band, and a
// summary. Positions and sizes are millimetres from the left margin; text sizes are points.

// What a report item sums or counts over the rows of its group (or of the report, in the summary;
// of the parent row's child rows, in a sub-list's summary).
enum class ReportAggregate { None, Count, Sum };

// The row a band is printed for, as conditions and computed items see it.
class ReportRow {
public:
    ReportRow() = default;
    ReportRow(const Dataset* data, int row, const QVariantMap* options, const ReportRow* parent = nullptr)
        : m_data(data), m_row(row), m_options(options), m_parent(parent) {}
    const Dataset* data() const { return m_data; }
    int row() const { return m_row; }
    // The field's value on this row; null when there is no row or no such field.
    QVariant value(const QString& field) const;
    // A report option chosen by the caller ("Incluir aditivos"); invalid when not given.
    QVariant option(const QString& name) const { return m_options ? m_options->value(name) : QVariant(); }
    // The row a sub-list's child row belongs to; null for the report's own rows.
    const ReportRow* parent() const { return m_parent; }

private:
    const Dataset* m_data = nullptr;
    int m_row = -1;
    const QVariantMap* m_options = nullptr;
    const ReportRow* m_parent = nullptr;
};

// Whether a line, an item or a sub-list prints for a row. An empty condition always holds.
struct ReportCondition {
    std::function<bool(const ReportRow&)> test;
    bool holds(const ReportRow& row) const { return !test || test(row); }
    bool isSet() const { return bool(test); }

    // The report option is on (true, a non-zero number, "S").
    static ReportCondition option(const QString& name);
    // The field is neither null nor blank.
    static ReportCondition filled(const QString& field);
    static ReportCondition equals(const QString& field, const QVariant& value);
    static ReportCondition when(std::function<bool(const ReportRow&)> test) { return ReportCondition{std::move(test)}; }
    ReportCondition operator!() const;
};

// What an item draws: text (a value, a label, an aggregate), or a printed-form element.
enum class ReportItemKind : quint8 {
    Text,
    TickBox,     // a square ticked when `field` holds a true value (or `tick` holds); `text` beside it
    Signature,   // room to sign, a rule and `text` (the signer) centred under it
    DateLine     // "`text` ____/____/________"
};

// True for the values a row uses to say yes: true, a non-zero number, "S", "T", "X", "1".
bool reportTruth(const QVariant& value);

struct ReportItem {
    QString field;        // dataset field shown; empty: `text` alone
    QString text;         // fixed text; before the value when both are given ("Total: 12")
    QString caption;      // small caption printed above the value (a captioned line)
    double left = 0;      // mm from the left margin
    double width = 40;    // mm
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    double pointSize = 0; // 0: the band's size
    bool grows = false;   // wraps over as many lines as it needs; the band grows with it
    bool richText = false;// the field holds a rich-text document (shown as its text)
    // Display pattern ("dd/mm/yyyy", "#,###,###,##0.00"); empty: the dataset's display text.
    QString format;
    ReportAggregate aggregate = ReportAggregate::None;
    // The value computed from a row instead of read from `field`.
    std::function<QString(const Dataset&, int row)> compute;
    ReportItemKind kind = ReportItemKind::Text;
    ReportCondition tick;          // a tick box ticked by a condition rather than by `field`

    static ReportItem tickBox(const QString& field, const QString& label, double left, double width)
    {
        ReportItem i = value(field, left, width);
        i.text = label;
        i.kind = ReportItemKind::TickBox;
        return i;
    }
    static ReportItem signature(const QString& signer, double left, double width)
    {
        ReportItem i = label(signer, left, width);
        i.kind = ReportItemKind::Signature;
        i.align = Qt::AlignHCenter;
        return i;
    }
    static ReportItem dateLine(const QString& text, double left, double width)
    {
        ReportItem i = label(text, left, width);
        i.kind = ReportItemKind::DateLine;
        return i;
    }

    // Shorthands for the common kinds of item.
    static ReportItem value(const QString& field, double left, double width, const QString& caption = {})
    {
        ReportItem i;
        i.field = field;
        i.left = left;
        i.width = width;
        i.caption = caption;
        return i;
    }
    static ReportItem label(const QString& text, double left, double width)
    {
        ReportItem i;
        i.text = text;
        i.left = left;
        i.width = width;
        return i;
    }
    static ReportItem count(const QString& text, const QString& field, double left, double width)
    {
        ReportItem i = value(field, left, width);
        i.text = text;
        i.aggregate = ReportAggregate::Count;
        return i;
    }
    static ReportItem sum(const QString& text, const QString& field, double left, double width)
    {
        ReportItem i = value(field, left, width);
        i.text = text;
        i.aggregate = ReportAggregate::Sum;
        i.align = Qt::AlignRight;
        i.format = QStringLiteral("#,###,###,##0.00");
        return i;
    }
    ReportItem& bolded() { bold = true; return *this; }
    ReportItem& prefixed(const QString& label) { text = label; return *this; }
    ReportItem& growing() { grows = true; return *this; }
    ReportItem& rich() { richText = true; grows = true; return *this; }
    ReportItem& right() { align = Qt::AlignRight; return *this; }
    ReportItem& formatted(const QString& pattern) { format = pattern; return *this; }
};

// One line of a band: its items side by side; the line is as tall as its tallest item (plus the
// caption row when an item has a caption).
struct ReportLine {
    QVector<ReportItem> items;
    ReportCondition condition;   // the line takes no room when it does not hold
};

struct ReportBand {
    QVector<ReportLine> lines;
    double pointSize = 8;
    double ruleAbove = 0;       // width of a rule above the band in mm; 0: none
    double ruleBelow = 0;
    QColor background;          // invalid: none
    double padding = 0.8;       // mm above and below the lines
    QColor shade;               // detail bands: filled behind every second row; invalid: none
    bool isEmpty() const { return lines.isEmpty() && ruleAbove <= 0 && ruleBelow <= 0; }

    static ReportBand of(std::initializer_list<ReportItem> items)
    {
        ReportBand b;
        b.lines.append(ReportLine{QVector<ReportItem>(items), {}});
        return b;
    }
};

// Rows are grouped while `field` keeps its value; the rows must come ordered by it.
struct ReportGroup {
    QString field;
    ReportBand header;        // printed before the group's first row, with its values
    ReportBand footer;        // printed after its last row; aggregates cover the group
    bool keepHeaderWithRow = true;
    bool keepTogether = false;   // the whole group starts a new page rather than break (when it fits on one)
};

// The child rows of each row (a contract's amendments, a payment's taxes): read once per print
// from the dataset the caller names in ReportSources, matched on key fields, printed after the
// row's detail band.
struct ReportSubList {
    QString source;           // name of the dataset in ReportSources::datasets
    QStringList keys;         // fields of the parent row
    QStringList childKeys;    // the child's fields matched to them, in order; empty: the same names
    ReportBand title;         // before the first child row
    ReportBand headings;      // under the title
    ReportBand detail;        // one per child row
    ReportBand summary;       // after the last child row; aggregates cover the child rows
    QVector<ReportSubList> subLists;   // the child rows' own child rows
    bool always = false;      // title, headings and summary printed even when there is no child row
    bool keepTogether = false;   // the row's whole sub-list starts a new page rather than break
    ReportCondition condition;   // evaluated on the parent row
};

struct ReportLayout {
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};   // mm
    double titlePointSize = 12;
    QString fontFamily = QStringLiteral("DejaVu Sans");

    ReportBand headings;              // column headings under the page header, on every page
    QVector<ReportGroup> groups;      // outermost first
    ReportBand detail;                // one per row
    QVector<ReportSubList> subLists;  // after each row's detail band, in order
    ReportBand summary;               // after the last row; aggregates cover every row
};

// What one print brings besides its main rows: the datasets of the sub-lists by name, and the
// report options the caller's panel chose (read by conditions through ReportRow::option).
struct ReportSources {
    QHash<QString, const Dataset*> datasets;
    QVariantMap options;
};

// One part of a document of several sections: its own layout and rows.
struct ReportSection {
    ReportLayout layout;
    const Dataset* data = nullptr;
    ReportSources sources;
};

// Several sections printed one after the other, each from a new page, the pages counted over the
// whole document. Each section keeps its own orientation and margins.
struct ReportDocument {
    QString title;                    // the document's name (file, print job)
    QVector<ReportSection> sections;
};

// What the page header shows that does not come from the rows.
struct ReportHeader {
    QString company;        // RAZAO of the settings row
    QImage logo;            // LOGO of the settings row; null: none
    QStringList labels;     // period and filter lines under the title
    QDateTime printedAt;    // invalid: now
};
