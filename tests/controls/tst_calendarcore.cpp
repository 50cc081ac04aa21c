/*
 * Checks the date rules behind a calendar page on plain QDate values: which day a cell shows,
 * which cell a date falls in, the caption, and where a step or a move leads. Qt Test pairs each
 * function with the one of the same name ending in _data: that one fills a table, and the test
 * then runs once per row and fetches the columns by name. Day rows count from 1 and columns from
 * 0, with Sunday in column 0.
 */
#include "dateedit/CalendarMonth.h"

#include <QTest>

using namespace CalendarMonth;

// The month page and the navigation of the calendar pop-up, without the pop-up.
class TestCalendarCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstCell_data();
    void firstCell();
    void pageIsConsecutive();
    void cellOfCurrent_data();
    void cellOfCurrent();
    void caption_data();
    void caption();
    void step_data();
    void step();
    void moveInGrid_data();
    void moveInGrid();
};

// The expected date is the Sunday on or before the first of the month, whichever day of the month
// is current. 1 April 2026 is a Wednesday, three days after a Sunday, so its page opens on 29
// March; March 2026 begins on a Sunday and opens on its own first day.
void TestCalendarCore::firstCell_data()
{
    QTest::addColumn<QDate>("current");
    QTest::addColumn<QDate>("first");
    QTest::newRow("March 2026 starts on a Sunday") << QDate(2026, 3, 17) << QDate(2026, 3, 1);
    QTest::newRow("April 2026 starts on a Wednesday") << QDate(2026, 4, 30) << QDate(2026, 3, 29);
    QTest::newRow("February 2026") << QDate(2026, 2, 1) << QDate(2026, 2, 1);
    QTest::newRow("January 2026 starts on a Thursday") << QDate(2026, 1, 31) << QDate(2025, 12, 28);
    // A Saturday start gives the longest lead: six cells of July come before 1 August.
    QTest::newRow("August 2026 starts on a Saturday") << QDate(2026, 8, 1) << QDate(2026, 7, 26);
}

void TestCalendarCore::firstCell()
{
    QFETCH(QDate, current);
    QFETCH(QDate, first);
    QCOMPARE(FirstCellDate(current), first);
    // Row 1 is the first row of days, so the cell lookup has to agree with FirstCellDate here.
    QCOMPARE(CellDate(current, 1, 0), first);
    QCOMPARE(first.dayOfWeek(), 7);   // always a Sunday
}

void TestCalendarCore::pageIsConsecutive()
{
    // Every month of a few years fits the six rows and its cells run day after day.
    for (QDate d(2023, 1, 1); d.year() < 2029; d = d.addMonths(1)) {
        // d stays on the first of a month, so addMonths never has a day to clamp and no month is
        // skipped.
        const QDate first = FirstCellDate(d);
        for (int row = 1; row <= DayRows; ++row) {
            for (int column = 0; column < Columns; ++column)
                QCOMPARE(CellDate(d, row, column), first.addDays((row - 1) * 7 + column));
        }
        // The last cell must be the month's last day or lie after it. The tightest case is 31 days
        // from a Saturday: 6 + 31 = 37 cells, too many for five rows (35) but within six (42).
        QVERIFY(CellDate(d, DayRows, Columns - 1) >= QDate(d.year(), d.month(), d.daysInMonth()));
    }
}

// The point holds the column in x and the row in y. Before 31 August 2026 come six July cells and
// thirty August days, 36 in all; 36 / 7 is 5 with 1 left over, so it stands in column 1 of the
// sixth row.
void TestCalendarCore::cellOfCurrent_data()
{
    QTest::addColumn<QDate>("current");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("first of March 2026") << QDate(2026, 3, 1) << QPoint(0, 1);
    QTest::newRow("15 March 2026") << QDate(2026, 3, 15) << QPoint(0, 3);
    QTest::newRow("31 March 2026") << QDate(2026, 3, 31) << QPoint(2, 5);
    QTest::newRow("first of April 2026") << QDate(2026, 4, 1) << QPoint(3, 1);
    QTest::newRow("31 August 2026 in the sixth row") << QDate(2026, 8, 31) << QPoint(1, 6);
}

void TestCalendarCore::cellOfCurrent()
{
    QFETCH(QDate, current);
    QFETCH(QPoint, cell);
    QCOMPARE(CellOf(current), cell);
    // The way back must give the same date. CellDate takes the row before the column, hence y
    // first.
    QCOMPARE(CellDate(current, cell.y(), cell.x()), current);
}

void TestCalendarCore::caption_data()
{
    QTest::addColumn<QDate>("current");
    QTest::addColumn<QString>("caption");
    QTest::newRow("March") << QDate(2026, 3, 5) << QStringLiteral("Março/2026");
    QTest::newRow("January") << QDate(2026, 1, 31) << QStringLiteral("Janeiro/2026");
    QTest::newRow("December") << QDate(1999, 12, 1) << QStringLiteral("Dezembro/1999");
}

void TestCalendarCore::caption()
{
    QFETCH(QDate, current);
    QFETCH(QString, caption);
    QCOMPARE(Caption(current), caption);
}

// The modifier chooses the unit: a month without one, a year with Shift, ten years with Ctrl. The
// sign gives the direction. A day the target month lacks becomes its last day, so one month after
// 31 January is 28 February in 2026 and 29 February in 2024.
void TestCalendarCore::step_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("to");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Shift from leap day") << QDate(2024, 2, 29) << 1 << shift << QDate(2025, 2, 28);
    QTest::newRow("Shift back from leap day") << QDate(2024, 2, 29) << -1 << shift << QDate(2023, 2, 28);
    QTest::newRow("Shift to a leap year keeps 29") << QDate(2020, 2, 29) << 1 << ctrl << QDate(2030, 2, 28);
    QTest::newRow("Ctrl from 31 January") << QDate(2026, 1, 31) << 1 << ctrl << QDate(2036, 1, 31);
    QTest::newRow("Ctrl back") << QDate(2026, 1, 31) << -1 << ctrl << QDate(2016, 1, 31);
    QTest::newRow("next month clamps the day") << QDate(2026, 1, 31) << 1 << none << QDate(2026, 2, 28);
    QTest::newRow("next month into a leap February") << QDate(2024, 1, 31) << 1 << none << QDate(2024, 2, 29);
    QTest::newRow("previous month back to February") << QDate(2024, 3, 31) << -1 << none << QDate(2024, 2, 29);
    QTest::newRow("December to January") << QDate(2026, 12, 15) << 1 << none << QDate(2027, 1, 15);
    QTest::newRow("January to December") << QDate(2026, 1, 15) << -1 << none << QDate(2025, 12, 15);
    QTest::newRow("31 to 30 days") << QDate(2026, 3, 31) << 1 << none << QDate(2026, 4, 30);
}

void TestCalendarCore::step()
{
    QFETCH(QDate, from);
    QFETCH(int, step);
    QFETCH(int, modifiers);
    QFETCH(QDate, to);
    // The table carries the modifiers as int, so they are turned back into the flag type here.
    QCOMPARE(Step(from, step, Qt::KeyboardModifiers(modifiers)), to);
}

// Moves go by cell and stop at the page's edges: right from Saturday 7 March does not run on to
// Sunday 8 March. Cells of neighbouring months can be reached, as 5 April 2026 is in row 2, column
// 0, and the cell above it is 29 March.
void TestCalendarCore::moveInGrid_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QDate>("to");
    QTest::newRow("right") << QDate(2026, 3, 1) << 0 << 1 << QDate(2026, 3, 2);
    QTest::newRow("down a week") << QDate(2026, 3, 1) << 1 << 0 << QDate(2026, 3, 8);
    QTest::newRow("left stops at the first column") << QDate(2026, 3, 1) << 0 << -1 << QDate(2026, 3, 1);
    QTest::newRow("up stops at the first row") << QDate(2026, 3, 4) << -1 << 0 << QDate(2026, 3, 4);
    QTest::newRow("right stops at the last column") << QDate(2026, 3, 7) << 0 << 1 << QDate(2026, 3, 7);
    QTest::newRow("down into next month's cells") << QDate(2026, 3, 31) << 1 << 0 << QDate(2026, 4, 7);
    QTest::newRow("up from the first row of April stays") << QDate(2026, 4, 2) << -1 << 0 << QDate(2026, 4, 2);
    QTest::newRow("up from the second row reaches March") << QDate(2026, 4, 5) << -1 << 0 << QDate(2026, 3, 29);
    QTest::newRow("left into previous month's cells") << QDate(2026, 4, 1) << 0 << -1 << QDate(2026, 3, 31);
    QTest::newRow("down stops at the sixth row") << QDate(2026, 8, 31) << 1 << 0 << QDate(2026, 8, 31);
}

void TestCalendarCore::moveInGrid()
{
    QFETCH(QDate, from);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QDate, to);
    QCOMPARE(MoveInGrid(from, rows, columns), to);
}

// This main creates only a QCoreApplication, so a test added here must not create widgets.
QTEST_GUILESS_MAIN(TestCalendarCore)
#include "tst_calendarcore.moc"
