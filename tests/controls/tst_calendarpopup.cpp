/*
 * Drives the calendar pop-up through real windows: an edit opens it, key and mouse events move its
 * current date, and the checks read back both the calendar and the edit. Moving about changes the
 * calendar alone; the edit receives the date when it is accepted with Enter or a double-click. One
 * calendar instance passes from opener to opener, so the tests rely on it being closed between
 * them. The placement test is the exception and works on numbers only.
 */
#include "EditFixtures.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateCalendar.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// The calendar pop-up: one instance for every edit, usable from a modal dialog, its keys and
// its placement.
class TestCalendarPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void opensUnblockedFromModalDialog();
    void oneInstanceFollowsItsOpener();
    void survivesTheOpenersDeletion();
    void navigationKeys_data();
    void navigationKeys();
    void arrowClicksWithModifiers_data();
    void arrowClicksWithModifiers();
    void clickOnAnotherMonthTurnsThePage();
    void enterWritesEscDoesNot();
    void hidesWhenItLosesActivation_data();
    void hidesWhenItLosesActivation();
    void dragsByItsCaption();
    void placement_data();
    void placement();
};

// Qt Test calls this after each test function and each data row, also when a check has failed and
// left the function early. Without it a calendar left open would still be there when the next test
// starts.
void TestCalendarPopup::cleanup()
{
    // Exists() is asked first, so Instance() is used only for a calendar that is already there.
    if (TFrmDateEdit::Exists())
        TFrmDateEdit::Instance()->closePopup();
    if (TFrmDBDateEdit::Exists())
        TFrmDBDateEdit::Instance()->closePopup();
}

// While a modal dialog is open, Qt blocks input to other windows unless they descend from that
// dialog. The test therefore checks the calendar's parent, and then shows with real keys that the
// calendar can be reached while a window without a parent cannot.
void TestCalendarPopup::opensUnblockedFromModalDialog()
{
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->setDateValue(QDate(2026, 3, 15));
    m.edit->setFocus();
    // Typing the letter c in the edit opens the calendar, with no call to ShowCalendar().
    QTest::keyClicks(m.edit, QStringLiteral("c"));
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->parentWidget(), m.dialog);
    QCOMPARE(calendar->caption(), QStringLiteral("Março/2026"));

    // The way of telling: a window of no one is blocked by the dialog and gets no keys.
    KeyWindow stranger;
    stranger.setWindowFlags(Qt::Tool);
    stranger.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stranger));
    systemKey(&stranger, Qt::Key_A);
    // This is the control for the checks below: where nothing is blocked at all, keys reaching the
    // calendar would say nothing about its parent.
    QCOMPARE(stranger.keys, QList<int>{});

    // The calendar is not blocked: keys reach it and Enter writes the day into the edit.
    systemKey(calendar, Qt::Key_Right);
    QCOMPARE(calendar->currentDate(), QDate(2026, 3, 16));
    systemKey(calendar, Qt::Key_Return);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(m.edit->dateValue(), QDate(2026, 3, 16));
    // Enter has to end at the calendar; it must not close the dialog behind it as well.
    QVERIFY(m.dialog->isVisible());
}

// Two dialogs open the calendar in turn. The pointer must stay the same while parent and owner
// both change: the parent keeps the calendar usable over the modal dialog, and the owner is the
// edit that opened it.
void TestCalendarPopup::oneInstanceFollowsItsOpener()
{
    ModalDialog<TXDateEdit> first;
    QVERIFY(first.ready());
    first.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    QCOMPARE(calendar->parentWidget(), first.dialog);
    QCOMPARE(calendar->owner(), first.edit);
    calendar->closePopup();
    // The first dialog lives until the end of the function, so it is hidden to leave the second as
    // the one in use.
    first.dialog->hide();

    ModalDialog<TXDateEdit> second;
    QVERIFY(second.ready());
    second.edit->ShowCalendar();
    QCOMPARE(TFrmDateEdit::Instance(), calendar);
    QCOMPARE(calendar->parentWidget(), second.dialog);
    QCOMPARE(calendar->owner(), second.edit);
    QVERIFY(calendar->isVisible());

    // The data-aware edits have their own calendar.
    QVERIFY(!TFrmDBDateEdit::Exists() || static_cast<QWidget*>(TFrmDBDateEdit::Instance()) != calendar);
}

// A QObject deletes its children, so a calendar still parented to the dialog would be destroyed
// with it. It has to be hidden and without a parent once the opener is gone, and the next opener
// must get the same instance.
void TestCalendarPopup::survivesTheOpenersDeletion()
{
    // QPointer becomes null if the calendar is deleted, so the first check after the block fails
    // cleanly instead of reading a dangling pointer.
    QPointer<TFrmDateEdit> calendar;
    {
        ModalDialog<TXDateEdit> m;
        QVERIFY(m.ready());
        m.edit->ShowCalendar();
        calendar = TFrmDateEdit::Instance();
        QVERIFY(calendar->isVisible());
        m.dialog->close();
    }
    QVERIFY(calendar);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(calendar->parentWidget(), nullptr);

    ModalDialog<TXDateEdit> again;
    QVERIFY(again.ready());
    again.edit->ShowCalendar();
    QCOMPARE(TFrmDateEdit::Instance(), calendar.data());
}

// The caption column shows that the page follows the date: Down from 31 March 2026 lands on 7
// April, and the caption changes to April with it.
void TestCalendarPopup::navigationKeys_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("caption");
    const int none = Qt::NoModifier;
    QTest::newRow("Shift+Right from a leap day") << QDate(2024, 2, 29) << int(Qt::Key_Right) << int(Qt::ShiftModifier)
                                                 << QDate(2025, 2, 28) << "Fevereiro/2025";
    QTest::newRow("Ctrl+Right from 31 January") << QDate(2026, 1, 31) << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                                << QDate(2036, 1, 31) << "Janeiro/2036";
    QTest::newRow("Shift+Left") << QDate(2026, 3, 15) << int(Qt::Key_Left) << int(Qt::ShiftModifier)
                                << QDate(2025, 3, 15) << "Março/2025";
    QTest::newRow("Page Down clamps the day") << QDate(2026, 1, 31) << int(Qt::Key_PageDown) << none
                                              << QDate(2026, 2, 28) << "Fevereiro/2026";
    QTest::newRow("Page Up") << QDate(2026, 1, 15) << int(Qt::Key_PageUp) << none << QDate(2025, 12, 15)
                             << "Dezembro/2025";
    QTest::newRow("Down a week") << QDate(2026, 3, 15) << int(Qt::Key_Down) << none << QDate(2026, 3, 22)
                                 << "Março/2026";
    QTest::newRow("Down into April's cells") << QDate(2026, 3, 31) << int(Qt::Key_Down) << none
                                             << QDate(2026, 4, 7) << "Abril/2026";
    QTest::newRow("Left at the first column stays") << QDate(2026, 3, 1) << int(Qt::Key_Left) << none
                                                    << QDate(2026, 3, 1) << "Março/2026";
    // 7 March 2026 is a Saturday, in the last column. Tab runs on to Sunday in the next row, while
    // Left in the row above stops at the page's edge.
    QTest::newRow("Tab to the next day") << QDate(2026, 3, 7) << int(Qt::Key_Tab) << none << QDate(2026, 3, 8)
                                         << "Março/2026";
}

void TestCalendarPopup::navigationKeys()
{
    QFETCH(QDate, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, to);
    QFETCH(QString, caption);
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->setDateValue(from);
    m.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    systemKey(calendar, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(calendar->currentDate(), to);
    QCOMPARE(calendar->caption(), caption);
    QCOMPARE(m.edit->dateValue(), from);   // nothing is written until chosen
}

// The arrows are 30 pixels wide: x = 5 lies in the left half, which goes back, and x = 22 in the
// right half, which goes forward. The start is 29 February 2024, so a step into a year without
// that day ends on 28 February.
void TestCalendarPopup::arrowClicksWithModifiers_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("to");
    QTest::newRow("next month") << 22 << int(Qt::NoModifier) << QDate(2024, 3, 29);
    QTest::newRow("previous month") << 5 << int(Qt::NoModifier) << QDate(2024, 1, 29);
    QTest::newRow("next year") << 22 << int(Qt::ShiftModifier) << QDate(2025, 2, 28);
    QTest::newRow("ten years back") << 5 << int(Qt::ControlModifier) << QDate(2014, 2, 28);
}

void TestCalendarPopup::arrowClicksWithModifiers()
{
    QFETCH(int, x);
    QFETCH(int, modifiers);
    QFETCH(QDate, to);
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->setDateValue(QDate(2024, 2, 29));
    m.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    auto* arrows = calendar->findChild<QWidget*>(QStringLiteral("UpDownMonth"));
    QVERIFY(arrows);
    // The click positions in the table hold for this size only. A changed size should fail here
    // and not later as a puzzling date.
    QCOMPARE(arrows->size(), QSize(30, 13));
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(x, 6));
    QCOMPARE(calendar->currentDate(), to);
}

// A single click on a day of another month makes it current and turns the page; the double-click
// then writes it and closes the calendar.
void TestCalendarPopup::clickOnAnotherMonthTurnsThePage()
{
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->setDateValue(QDate(2026, 4, 15));
    m.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    auto* grid = calendar->findChild<CalendarGrid*>(QStringLiteral("StrGrid"));
    QVERIFY(grid);
    // April 2026 begins on a Wednesday: the first cell is 29 March, shown grey.
    QTest::mouseClick(grid, Qt::LeftButton, {}, CalendarGrid::cellRect(1, 0).center());
    QCOMPARE(calendar->currentDate(), QDate(2026, 3, 29));
    QCOMPARE(calendar->caption(), QStringLiteral("Março/2026"));
    // The page has turned to March by now, and this cell would be 1 March. The value written is
    // still 29 March, so the double-click accepts the current date and does not choose again from
    // the cell under the pointer.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, CalendarGrid::cellRect(1, 0).center());
    QVERIFY(!calendar->isVisible());
    QCOMPARE(m.edit->dateValue(), QDate(2026, 3, 29));
}

void TestCalendarPopup::enterWritesEscDoesNot()
{
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->setDateValue(QDate(2026, 3, 15));
    m.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    // The current day moves to 22 March first, so a value written by mistake would differ from the
    // 15 March expected below. The close button is tested the same way.
    systemKey(calendar, Qt::Key_Down);
    systemKey(calendar, Qt::Key_Escape);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(m.edit->dateValue(), QDate(2026, 3, 15));
    QVERIFY(m.dialog->isVisible());   // Esc closed the calendar only

    // The close button closes without writing too.
    m.edit->ShowCalendar();
    systemKey(calendar, Qt::Key_Down);
    QTest::mouseClick(calendar->findChild<QWidget*>(QStringLiteral("BtnClose")), Qt::LeftButton);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(m.edit->dateValue(), QDate(2026, 3, 15));

    // Today when the edit has no date.
    m.edit->setDateValue(QDate());
    // The edit now holds a null date, which gives the calendar no day to start from.
    m.edit->ShowCalendar();
    QCOMPARE(calendar->currentDate(), QDate::currentDate());
}

void TestCalendarPopup::hidesWhenItLosesActivation_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("auto-hide") << true;
    QTest::newRow("stays") << false;
}

// The edit's auto-hide setting decides what happens when the user turns back to the window: the
// calendar closes with it and stays open without it.
void TestCalendarPopup::hidesWhenItLosesActivation()
{
    QFETCH(bool, autoHide);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TXDateEdit;
    auto* other = new QLineEdit;
    // The layout makes both edits children of the window, which deletes them; the window itself is
    // on the stack.
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setAutoHideCalendar(autoHide);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    // Changes of activation arrive as events, so they are processed before the active window is
    // read. The same holds after the window is activated again.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), calendar);
    // The user goes back to the window (which counts as active all along while its calendar is).
    window.activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(calendar->isVisible(), !autoHide);
}

void TestCalendarPopup::dragsByItsCaption()
{
    ModalDialog<TXDateEdit> m;
    QVERIFY(m.ready());
    m.edit->ShowCalendar();
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    const QPoint before = calendar->pos();
    drag(calendar->findChild<QWidget*>(QStringLiteral("PanMonth")), QPoint(20, 8), QPoint(30, 12));
    // The window moves by the full (30, 12), whatever point was gripped. The last argument of
    // drag() is thus a distance; as an end point it would give only (10, 4) from (20, 8).
    QCOMPARE(calendar->pos(), before + QPoint(30, 12));
}

// Below, the calendar starts 2 pixels left of the edit and 3 above its lower edge: 100 - 2 = 98
// and 100 + 22 - 3 = 119. Right-aligned, it ends 2 pixels inside the edit's right edge: 900 + 120
// - 2 - 179 = 839. Above, it ends 2 pixels over the edit's top: 700 - 2 - 131 = 567.
void TestCalendarPopup::placement_data()
{
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPoint>("position");
    // Edit 120 x 22, calendar 179 x 131, desktop 1024 x 768.
    QTest::newRow("below, left-aligned") << QPoint(100, 100) << QPoint(98, 119);
    // Left-aligned, the calendar would end at 898 + 179 = 1077, beyond the 1024 of the desktop.
    QTest::newRow("near the right edge: right-aligned") << QPoint(900, 100) << QPoint(839, 119);
    // Below the edit, it would end at 719 + 131 = 850, beyond the 768 of the desktop.
    QTest::newRow("near the bottom: above") << QPoint(100, 700) << QPoint(98, 567);
    QTest::newRow("bottom right corner") << QPoint(900, 700) << QPoint(839, 567);
    // Counted from the edit's origin the sums come out even: 845 + 179 = 1024 and 637 + 131 = 768.
    QTest::newRow("exactly fitting stays below") << QPoint(845, 637) << QPoint(843, 656);
}

void TestCalendarPopup::placement()
{
    QFETCH(QPoint, origin);
    QFETCH(QPoint, position);
    const QSize calendar = CalendarPopup::ReferenceSize;
    // Sizes and desktop are all passed in, so the result does not depend on the screen the test
    // runs on.
    QCOMPARE(ButtonEdit::PopupPosition(origin, QSize(120, 22), calendar, calendar, QRect(0, 0, 1024, 768)), position);
}

// The tests create widgets, so this main has to set up a full QApplication.
QTEST_MAIN(TestCalendarPopup)
#include "tst_calendarpopup.moc"
