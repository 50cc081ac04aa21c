#pragma once

#include <QList>
#include <QString>

#include <memory>

// One cell of a worksheet: its value and the text the spreadsheet shows for it.
struct SheetCell {
    enum class Type { Empty, Number, Text, Boolean, Error };
    Type type = Type::Empty;
    QString value;        // as the file stores it: the number's digits, the text, "1"/"0", "#N/A"
    QString formatCode;   // the cell's number format
    QString text;         // what the cell shows (see NumberFormat)
};

// One row as the file holds it; cells by column, 0 = A. A row the file leaves out is empty.
struct SheetRow {
    int number = 0;   // 1-based
    QList<SheetCell> cells;

    // The shown text of a column, "" for a cell the row does not hold.
    QString text(int column) const { return column < cells.size() ? cells[column].text : QString(); }
};

// Reads the first worksheet (in the workbook's tab order) of an .xlsx file row by row. The
// shared strings and the number formats are read when opening; the sheet itself is streamed from
// the archive, so memory does not grow with the number of rows.
class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // false with errorString() when the file is not a workbook that can be read.
    bool open(const QString& path);
    QString errorString() const;
    // The name of the sheet being read.
    QString sheetName() const;

    // The next row the sheet holds (rows it leaves out are skipped: compare numbers). false at the
    // end of the sheet, and on a damaged file, which errorString() then tells.
    bool readRow(SheetRow& row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
