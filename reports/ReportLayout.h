#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Dataset;

// A report is described, never painted by hand: a page header (company, title, labels, date and
// page count), column headings, nested groups with header and footer bands, a detail band, and a
// summary. Positions and sizes are millimetres from the left margin; text sizes are points.

// What a report item sums or counts over the rows of its group (or of the report, in the summary).
enum class ReportAggregate { None, Count, Sum };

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
    ReportItem& growing() { grows = true; return *this; }
    ReportItem& rich() { richText = true; grows = true; return *this; }
    ReportItem& right() { align = Qt::AlignRight; return *this; }
    ReportItem& formatted(const QString& pattern) { format = pattern; return *this; }
};

// One line of a band: its items side by side; the line is as tall as its tallest item (plus the
// caption row when an item has a caption).
struct ReportLine {
    QVector<ReportItem> items;
};

struct ReportBand {
    QVector<ReportLine> lines;
    double pointSize = 8;
    double ruleAbove = 0;       // width of a rule above the band in mm; 0: none
    double ruleBelow = 0;
    QColor background;          // invalid: none
    double padding = 0.8;       // mm above and below the lines
    bool isEmpty() const { return lines.isEmpty() && ruleAbove <= 0 && ruleBelow <= 0; }

    static ReportBand of(std::initializer_list<ReportItem> items)
    {
        ReportBand b;
        b.lines.append(ReportLine{QVector<ReportItem>(items)});
        return b;
    }
};

// Rows are grouped while `field` keeps its value; the rows must come ordered by it.
struct ReportGroup {
    QString field;
    ReportBand header;        // printed before the group's first row, with its values
    ReportBand footer;        // printed after its last row; aggregates cover the group
    bool keepHeaderWithRow = true;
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
    ReportBand summary;               // after the last row; aggregates cover every row
};

// What the page header shows that does not come from the rows.
struct ReportHeader {
    QString company;        // RAZAO of the settings row
    QImage logo;            // LOGO of the settings row; null: none
    QStringList labels;     // period and filter lines under the title
    QDateTime printedAt;    // invalid: now
};
