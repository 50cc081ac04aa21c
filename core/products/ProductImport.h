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
// other programs see the products at once and a failure loses nothing stored before it.

// A row that was left out, and why.
struct LeftOutRow {
    int row = 0;   // the sheet's row number
    QString reason;
};

struct ProductImportResult {
    bool finished = false;   // every data row was read and the transaction committed
    QString error;           // why the import stopped, when it did
    int inserted = 0;
    int updated = 0;
    QList<LeftOutRow> leftOut;
};

// The text made of the decimal digits of `text` only, in their order.
QString SoNumeros(const QString& text);

// VALORBASE from the shown text of column F: its digits read as a number of cents, so that
// "R$ 1.500,00" is 1500.00, "1500" is 15.00 and "-20,00" is 20.00. Nothing, with the reason, when
// the text has no digit or more than the column can hold.
std::optional<Money> valueFromShownText(const QString& text, QString* reason = nullptr);

// The list of the rows left out, one line per row, for the user.
QString leftOutMessage(const QList<LeftOutRow>& rows);

class ProductImport {
public:
    explicit ProductImport(QSqlDatabase db) : m_db(std::move(db)) {}

    // Told every few rows the sheet row reached (0 while an .xls is being converted); false stops
    // the import there (what was stored is committed).
    std::function<bool(int row)> progress;
    // LibreOffice's launcher, for .xls files.
    QString officeProgram = QStringLiteral("soffice");

    ProductImportResult run(const QString& workbookPath);

private:
    QSqlDatabase m_db;
};
