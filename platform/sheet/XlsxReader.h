#pragma once

#include <QList>
#include <QString>

#include <functional>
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
    // Whether some cell of the row, kept or not, holds a value other than blanks.
    bool filled = false;

    // The shown text of a column, "" for a cell the row does not hold.
    QString text(int column) const { return column < cells.size() ? cells[column].text : QString(); }
};

// What the reader accepts of a workbook. The first four are the spreadsheet format's own limits;
// the others keep a hostile file from making the reader hold more than a few buffers beyond the
// shared texts, and are far above what any real workbook needs.
struct XlsxLimits {
    int rows = 1048576;
    int columns = 16384;                          // up to column XFD
    int cellChars = 32767;
    int numberFormatChars = 255;
    int cellFormats = 65490;                      // number formats and cell formats of the styles
    int sharedStrings = 4 * 1048576;
    qint64 partBytes = qint64(256) << 20;         // unpacked, a part read whole (shared texts, styles, ...)
    qint64 sheetBytes = qint64(2) << 30;          // unpacked, the sheet (read as a stream)
    qint64 markupBytes = qint64(1) << 20;         // one tag, or one text between two tags
    int depth = 64;                               // elements inside elements
};

// Reads the first worksheet (in the workbook's tab order) of an .xlsx file row by row. The
// shared strings and the number formats are read when opening; the sheet itself is streamed from
// the archive, so memory does not grow with the number of rows.
class XlsxReader {
public:
    enum class Failure { None, NotWorkbook, Damaged, BeyondLimits, Cancelled };

    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    void setLimits(const XlsxLimits& limits);
    // Only the first `columns` columns are kept in the rows (the others are still read and
    // checked against the limits); all of them by default.
    void setKeptColumns(int columns);
    // Told how far the shared texts have been read (0-100) while opening; false gives up the opening.
    void setSharedStringsProgress(std::function<bool(int percent)> progress);

    // false with errorString() when the file is not a workbook that can be read, or is beyond the limits.
    bool open(const QString& path);
    QString errorString() const;
    Failure failure() const;
    // The name of the sheet being read.
    QString sheetName() const;

    // The next row the sheet holds (rows it leaves out are skipped: compare numbers). false at the
    // end of the sheet, and on a damaged file or one beyond the limits, which errorString() then tells.
    bool readRow(SheetRow& row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
