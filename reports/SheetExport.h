#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Dataset;
class Prompter;

// The two sheet layouts of the listing reports. Calc (ExportaBR): every cell is text, an empty row
// between the lines under the title and the headings. Excel (ExportaExcel): cells keep their type
// (numbers, dates), the headings right under the title lines.
enum class SheetLayout { Calc, Excel };

enum class SheetValue { Text, Integer, Date, Money, Float };

struct SheetColumn {
    QString field;
    QString heading;
    SheetValue type = SheetValue::Text;
    QString excelHeading;   // when the Excel layout's heading differs
    QString heading_for(SheetLayout layout) const
    {
        return layout == SheetLayout::Excel && !excelHeading.isEmpty() ? excelHeading : heading;
    }
};

// What a listing writes into its sheet: company name, title, the lines under the title (period,
// filters) per layout, headings and one row per record.
struct SheetContent {
    QString company;
    QString title;
    QStringList lines;
    QVector<SheetColumn> columns;
    bool calcBlankRow = true;   // Calc: an empty row between the lines and the headings
};

// ExportaPlanilha: writes the content and the rows of `data` (none when it is not open) as a new
// .xlsx workbook and opens it with the desktop's spreadsheet program. Failures are told through
// the prompter with the layout's own message; the path written is returned (empty on failure).
class SheetExport {
public:
    using Opener = std::function<bool(const QString& path)>;
    // Tests replace the desktop hand-off; the default runs xdg-open.
    static void setOpener(Opener opener);
    // Where the workbooks go (default: the temporary folder, a new file each time).
    static void setFolder(const QString& folder);

    static QString ExportaPlanilha(const SheetContent& content, const Dataset* data, SheetLayout layout, Prompter* prompter);

    // First row of the headings (0-based) and of the data in a layout.
    static int headingRow(const SheetContent& content, SheetLayout layout);
    static QString failureMessage(SheetLayout layout);
};
