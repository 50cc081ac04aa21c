/*
 * Does the calendar page's date arithmetic without keeping state: FirstCellDate() anchors the
 * page, and CellDate() and CellOf() both count from it, so painting, clicks and key moves agree on
 * which cell holds which date.
 */
#include "dateedit/CalendarMonth.h"

#include "dateedit/DateText.h"
#include "values/Formats.h"

#include <algorithm>

namespace CalendarMonth {

QDate FirstCellDate(const QDate& current)
{
    const QDate first(current.year(), current.month(), 1);
    // Sunday counts as 1: 1 April 2026 is a Wednesday, 4, so the page starts 3 days earlier, on 29
    // March.
    return first.addDays(1 - Formats::sundayFirstDayOfWeek(first));
}

QDate CellDate(const QDate& current, int row, int column)
{
    return FirstCellDate(current).addDays((row - 1) * Columns + column);
}

QPoint CellOf(const QDate& current)
{
    const qint64 offset = FirstCellDate(current).daysTo(current);
    // 15 April 2026 lies 17 days after 29 March: column 3, row 3.
    return QPoint(int(offset % Columns), int(offset / Columns) + 1);
}

QString Caption(const QDate& current)
{
    // The month names already start with a capital letter.
    return Formats::monthName(current.month()) + QLatin1Char('/')
        + QStringLiteral("%1").arg(current.year(), 4, 10, QLatin1Char('0'));
}

QDate Step(const QDate& current, int step, Qt::KeyboardModifiers modifiers)
{
    int year = current.year();
    int month = current.month();
    if (modifiers & Qt::ShiftModifier) {
        year += step;
    } else if (modifiers & Qt::ControlModifier) {
        year += 10 * step;
    } else {
        month += step;
        while (month > 12) {
            month -= 12;
            ++year;
        }
        while (month < 1) {
            month += 12;
            --year;
        }
    }
    // Limited only once month and year are final: 31 January plus one month gives 28 or 29
    // February.
    const int day = std::min(current.day(), DateText::MonthLength(month, year));
    return QDate(year, month, day);
}

QDate MoveInGrid(const QDate& current, int rows, int columns)
{
    const QPoint cell = CellOf(current);
    const int column = std::clamp(cell.x() + columns, 0, Columns - 1);
    const int row = std::clamp(cell.y() + rows, 1, DayRows);
    return CellDate(current, row, column);
}

} // namespace CalendarMonth
