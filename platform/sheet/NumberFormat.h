#pragma once

#include <QString>

// What a spreadsheet cell shows: its value put through the cell's number format, the way the
// spreadsheet program draws it in a column wide enough for it (no "###" for a narrow column,
// and a fill character "*x" repeated zero times). Colours and conditions are ignored: the
// sections are picked by the sign of the value alone.
//
// The separators are fixed, never the machine's: "." between thousands, "," before decimals,
// and "dd/mm/yyyy" for the built-in short date. Month and day names are Portuguese.
namespace NumberFormat {

// The format code of a built-in format id (0 "General", 14 the short date, ...); the built-in
// currency and accounting formats are the Brazilian ones ("R$"). Unknown ids give "General".
QString builtInCode(int id);

// A number shown with a format code; `date1904` tells the workbook's date system.
QString formatNumber(double value, const QString& code, bool date1904 = false);
// A text shown with a format code (its text section or an "@" section; otherwise as it is).
QString formatText(const QString& text, const QString& code);
// TRUE and FALSE as the Portuguese spreadsheet shows them.
QString formatBoolean(bool value);

} // namespace NumberFormat
