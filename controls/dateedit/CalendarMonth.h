#pragma once

#include <QDate>
#include <QPoint>
#include <QString>
#include <Qt>

// The month page of the date edits' calendar: 6 rows of 7 days under a row of day names,
// starting on the Sunday on or before the 1st. Everything follows from the current date.
namespace CalendarMonth {

inline constexpr int Columns = 7;
inline constexpr int DayRows = 6;   // rows 1..6; row 0 holds the day names

// The date of the first cell (row 1, column 0).
QDate FirstCellDate(const QDate& current);
// The date shown in a cell of the page of `current` (row 1..6, column 0..6).
QDate CellDate(const QDate& current, int row, int column);
// Column (x) and row (y) of the current date's cell.
QPoint CellOf(const QDate& current);
// "Março/2026".
QString Caption(const QDate& current);
// The month arrows: step +1 or -1 months; with Shift the year moves, with Ctrl ten years.
// The day is kept but limited to the length of the target month.
QDate Step(const QDate& current, int step, Qt::KeyboardModifiers modifiers);
// Moving the selected cell by rows and columns without leaving the grid; the date of the
// cell reached (it may belong to a neighbouring month).
QDate MoveInGrid(const QDate& current, int rows, int columns);

} // namespace CalendarMonth
