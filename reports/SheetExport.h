#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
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
    bool blankRowInCalc = true;   // false: the Calc headings right under the lines, as in Excel
    int excelDataGap = 0;         // empty rows between the headings and the first row in Excel
};

// One cell of a sheet laid out cell by cell: its place (both counted from 0, column A row 1 being
// (0, 0)), its value and the kind the value is handed over with. A null text, integer, amount or
// number is written as an empty text or 0 by whoever plans it; a null date is not written.
struct SheetPlanCell {
    int row = 0;
    int column = 0;
    QVariant value;
    SheetValue type = SheetValue::Text;
};
using SheetPlan = QVector<SheetPlanCell>;

// ExportaPlanilha: writes the content and the rows of `data` (none when it is not open) as a new
// .xlsx workbook in the work area, opens it with the desktop's spreadsheet program when there is
// one and tells where it is. A dataset opened on its first rows (Dataset::openFirst) has the rest
// read in steps while the sheet is written, each step in place of the one before (it ends holding
// the last step); a reading that fails half way leaves no file, closes the dataset and is told
// with `readFailure`. Failures are told through the prompter with the
// layout's own message; the path written is returned (empty on failure).
class SheetExport {
public:
    // The longest text a cell of the sheet format holds; longer ones are written up to it.
    static constexpr int kCellLimit = 32767;

    using Opener = std::function<bool(const QString& path)>;
    // Tests replace the desktop hand-off; the default runs xdg-open when the desktop has a
    // spreadsheet program.
    static void setOpener(Opener opener);
    // Where the workbooks go (default: "Planilhas" in the data folder, a new file each time).
    static void setFolder(const QString& folder);
    static QString folder();

    // Rows read at a time from a dataset that is still reading.
    static constexpr int kReadStep = 2000;

    static QString ExportaPlanilha(const SheetContent& content, Dataset* data, SheetLayout layout, Prompter* prompter,
                                   const QString& readFailure = {});

    // Writes the cells as a new .xlsx workbook in the export folder; the path, empty when it
    // could not be written. Calc: every cell holds the value's text (integers as plain digits,
    // dates "dd/mm/yyyy", amounts and numbers "#,###,###,##0.00"); Excel: numbers stay numbers and
    // dates are dates shown "dd/mm/yyyy". A text longer than a cell holds is cut to kCellLimit
    // and its cell ("C7") added to `cut`. Nothing is told to the user.
    static QString writePlan(const SheetPlan& cells, SheetLayout layout, QStringList* cut = nullptr);
    // Hands a written workbook to the desktop's spreadsheet program (or the tests' opener); false
    // when there is none or it did not take the file.
    static bool openWorkbook(const QString& path);
    // The end of an export that wrote `path`: the workbook opened, then one message with where the
    // file is, whether it could be opened, and the cells whose text was cut.
    static void deliver(const QString& path, const QStringList& cut, Prompter* prompter);
    static QString endMessage(const QString& path, bool opened, const QStringList& cut);

    // First row of the headings (0-based) and of the data in a layout.
    static int headingRow(const SheetContent& content, SheetLayout layout);
    static QString failureMessage(SheetLayout layout);
};
