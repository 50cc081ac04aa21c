#pragma once

#include "values/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The product workbook: from row 2 of its first sheet until column A (trimmed) is empty, each row
// is a product, A code, B short description, C full description, D NCM, E unit, F value, each
// taken as the sheet shows it. A code already in the catalogue (compared exactly, case counting)
// is updated, any other inserted. One import is one transaction, committed when it ends, so the
// other programs see the products at once and a damaged sheet loses nothing stored before the
// damage; a workbook beyond the reader's limits stores nothing at all. A code longer than its
// column is left out (cut, it could become another product's code); other texts are cut to their
// columns and the row is named. When a row below the one that ends the reading holds anything,
// the end message says where the reading ended.

// A row of the sheet named in the end message, and why: left out, or stored with a text cut.
struct LeftOutRow {
    int row = 0;   // the sheet's row number
    QString reason;
};

struct ProductImportResult {
    bool finished = false;   // every data row was read and the transaction committed
    QString error;           // why the import stopped, when it did
    // The rows before a damage in the sheet were stored and committed (the error tells the damage).
    bool partial = false;
    int inserted = 0;
    int updated = 0;
    int lastRow = 0;         // the last sheet row read whole (0 before any data row)
    // The row whose empty code ended the reading, when some row below it holds anything (0 otherwise).
    int stopRow = 0;
    QList<LeftOutRow> leftOut;
    QList<LeftOutRow> cut;   // stored, with a text cut to its column
};

// The text made of the decimal digits of `text` only, in their order.
QString SoNumeros(const QString& text);

// VALORBASE from the shown text of column F: its digits read as a number of cents, so that
// "R$ 1.500,00" is 1500.00. That reading is faithful only for a non-negative amount shown with two
// decimals (either separator style, grouped or not, with a currency text around it); anything else
// (no or other decimals, a sign, a percent, scientific notation, no digit, more than the column
// holds) gives nothing and the reason, with the text seen.
std::optional<Money> valueFromShownText(const QString& text, QString* reason = nullptr);

// What the user is told at the end of an import: how it ended, what it stored, and the rows left
// out or cut, one line per row.
QString importMessage(const ProductImportResult& result);

class ProductImport {
public:
    explicit ProductImport(QSqlDatabase db) : m_db(std::move(db)) {}

    // Told every few rows the sheet row reached (0 while an .xls is being converted); false stops
    // the import there (what was stored is committed).
    std::function<bool(int row)> progress;
    // Told how far the workbook's shared texts have been read (0-100) before the rows; false stops
    // there, with nothing stored.
    std::function<bool(int percent)> textsProgress;
    // LibreOffice's launcher, for .xls files.
    QString officeProgram = QStringLiteral("soffice");

    ProductImportResult run(const QString& workbookPath);

private:
    QSqlDatabase m_db;
};
