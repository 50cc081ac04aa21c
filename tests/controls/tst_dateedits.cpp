/*
 * Drives the plain date edit and the data-aware one as a user would, with focus, keys and clicks
 * in a real window, and checks the text, the date and the dataset's row. What is typed stays in
 * the edit until the focus leaves or the window asks for pending text; then it is completed and
 * either taken or refused, and a refusal keeps the focus. The feedback handlers and the calendar
 * popups are shared by the whole process, so init() and cleanup() reset them around each case. A
 * case binds the edit, waits for the window to be ready, and only then types.
 */
#include "EditFixtures.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateCalendar.h"
#include "dateedit/DateEdit.h"
#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives the year as text, since the cases join it to an expected date or cut digits from it. The
// widgets take no current year from these tests, so the expected value follows the clock.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

QVector<Field> dateFields()
{
    return {Field::make(QStringLiteral("ID"), FieldType::Integer), Field::make(QStringLiteral("DTINICIO"), FieldType::Date)};
}

// A memory table with two rows of dates, browsing the first.
struct Dates {
    MemoryTable table{dateFields(), {QStringLiteral("ID")}};
    // The second row is a leap day, so the two rows differ in day, month and year, and a text left
    // over from the wrong row shows at once.
    Dates()
    {
        table.open();
        table.append();
        table.setValue(QStringLiteral("ID"), 1);
        table.setValue(QStringLiteral("DTINICIO"), QDate(2026, 3, 15));
        table.post();
        table.append();
        table.setValue(QStringLiteral("ID"), 2);
        table.setValue(QStringLiteral("DTINICIO"), QDate(2024, 2, 29));
        table.post();
        table.first();
    }
    // Reads the current record, including a value written by the edit but not yet posted; several
    // cases look at it before post().
    QVariant date() const { return table.value(QStringLiteral("DTINICIO")); }
};

} // namespace

// The date edits as widgets: typing, leaving, errors, keys and the data link.
class TestDateEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void plainTypingCompletesOnExit_data();
    void plainTypingCompletesOnExit();
    void plainValueAndText();
    void plainPivot();
    void refusedDateKeepsFocus_data();
    void refusedDateKeepsFocus();
    void enterAndEscGoToTheWindow();
    void clickSelectsAll();
    void letterCOpensCalendarWithHiddenButton();
    void buttonHandlerReplacesCalendar();

    void typingStoresInDataset_data();
    void typingStoresInDataset();
    void autoEditOffLeavesRowAlone();
    void readOnlyLinkTakesNoKeys_data();
    void readOnlyLinkTakesNoKeys();
    void escRestoresField();
    void rowMoveReloads();
    void unfinishedEntryPaintsBlank();
    void pendingTextWrittenBeforePost();
    void clickKeyOpensCalendarWhileEditing();
    void calendarChoiceIsStored();
    void nonexistentDatesAreRefused_data();
    void nonexistentDatesAreRefused();
    void typingOverwritesPositionByPosition_data();
    void typingOverwritesPositionByPosition();

private:
    // Beeps since the last init(), counted by the handler installed there.
    int m_beeps = 0;
};

// Runs before each data row as well as each plain case, so the count starts at 0 for every set of
// values. The handler stands in for the real beep.
void TestDateEdits::init()
{
    m_beeps = 0;
    EditFeedback::setBeepHandler([this] { ++m_beeps; });
}

// Runs after a failed case too, so a popup or handler left behind by an early return does not
// reach the next one. Exists() is asked first, so Instance() is called only for a calendar that is
// already there.
void TestDateEdits::cleanup()
{
    EditFeedback::setBeepHandler({});
    EditFeedback::setRefusalHandler({});
    if (TFrmDateEdit::Exists())
        TFrmDateEdit::Instance()->closePopup();
    if (TFrmDBDateEdit::Exists())
        TFrmDBDateEdit::Instance()->closePopup();
}

// Entering the edit selects its whole value, so the single backspace of the "cleared" row removes
// all of it.
void TestDateEdits::plainTypingCompletesOnExit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dateText");
    QTest::newRow("points as separators") << "15.3.26" << "15/03/2026";
    QTest::newRow("day and month") << "5/3" << "05/03/" + thisYear();
    QTest::newRow("leap day") << "29/2/2024" << "29/02/2024";
    QTest::newRow("cleared") << "\b" << "00/00/0000";
    QTest::newRow("zeros") << "0/0" << "00/00/0000";
    QTest::newRow("letters refused") << "1x5/3y/2026" << "15/03/2026";
}

void TestDateEdits::plainTypingCompletesOnExit()
{
    QFETCH(QString, typed);
    QFETCH(QString, dateText);
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    // A date that none of the rows expects, so a row cannot pass because the typing had no effect.
    w.edit->setDateValue(QDate(2001, 1, 1));
    w.enter();
    QCOMPARE(w.edit->selectedText(), w.edit->text());   // entering selects the whole value
    w.type(typed);
    w.tabOut();
    QVERIFY(w.other->hasFocus());
    QCOMPARE(w.edit->dateText(), dateText);
    // Only the letters are refused, each with its reason (and the beep).
    const auto letters = std::count_if(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetter(); });
    // "1x5/3y/2026" has two letters and must beep twice. Points, slashes and the backspace are not
    // letters and must not beep.
    QCOMPARE(m_beeps, int(letters));
    QCOMPARE(w.edit->lastRefusal(), letters ? DateEditBase::kDateCharacters : QString());
}

void TestDateEdits::plainValueAndText()
{
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    w.other->setFocus();
    // With no date, dateText() gives zeros, dateValue() is invalid and the text shown without
    // focus is empty, so a user sees a blank field and not zeros.
    QCOMPARE(w.edit->dateText(), QStringLiteral("00/00/0000"));
    QVERIFY(!w.edit->dateValue().isValid());
    QVERIFY(w.edit->unfocusedText().isEmpty());

    w.edit->setDateText(QStringLiteral("1/2/7"));
    // The short year takes the first three digits of the current one: in 2026, "202" and "7" make
    // 2027.
    QCOMPARE(w.edit->dateValue(), QDate(thisYear().left(3).append(QLatin1Char('7')).toInt(), 2, 1));
    w.edit->setDateText(QStringLiteral("31/2/2026"));   // not repaired: no date
    QVERIFY(!w.edit->dateValue().isValid());
    QCOMPARE(w.edit->dateText(), QStringLiteral("00/00/0000"));

    w.edit->setCentury(false);
    w.edit->setDateValue(QDate(1999, 12, 31));
    QCOMPARE(w.edit->text(), QStringLiteral("31/12/99"));
    // The edit shows "99" but still knows 1999. Completing the shown text in a current year of the
    // 2000s would give 2099.
    QCOMPARE(w.edit->dateValue(), QDate(1999, 12, 31));
    QCOMPARE(w.edit->dateText(), QStringLiteral("31/12/99"));
}

// With a pivot of 50, 75 is above it and goes back to 1975, while 45 stays at 2045. The second
// entry replaces the first, because entering the edit selects the old date.
void TestDateEdits::plainPivot()
{
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    w.edit->setOverCentury(50);
    w.enter();
    w.type(QStringLiteral("1/2/75"));
    w.tabOut();
    QCOMPARE(w.edit->dateValue(), QDate(1975, 2, 1));
    w.enter();
    w.type(QStringLiteral("1/2/45"));
    w.tabOut();
    QCOMPARE(w.edit->dateValue(), QDate(2045, 2, 1));
}

void TestDateEdits::refusedDateKeepsFocus_data()
{
    QTest::addColumn<bool>("handler");
    QTest::newRow("with OnDateError") << true;
    QTest::newRow("beep") << false;
}

// A refused date is reported in one way, not two: a listener on OnDateError gets the error and
// there is no beep, and without a listener there is one beep.
void TestDateEdits::refusedDateKeepsFocus()
{
    QFETCH(bool, handler);
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    w.edit->setAssumeDefault(false);
    int errors = 0;
    if (handler)
        connect(w.edit, &TXDateEdit::OnDateError, this, [&errors] { ++errors; });
    QSignalSpy exits(w.edit, &ButtonEdit::OnExit);
    w.enter();
    w.type(QStringLiteral("31/2/2026"));
    w.tabOut();
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(errors, handler ? 1 : 0);
    QCOMPARE(m_beeps, handler ? 0 : 1);
    // The refused text is left in place and wholly selected, so the user can type over it.
    // Meanwhile the edit counts as holding no date, and OnExit has not been sent.
    QCOMPARE(w.edit->selectedText(), w.edit->displayText());
    QCOMPARE(exits.count(), 0);
    QCOMPARE(w.edit->dateText(), QStringLiteral("00/00/0000"));

    // Corrected, it lets go.
    w.edit->selectAll();
    w.type(QStringLiteral("28/2/2026"));
    w.tabOut();
    QVERIFY(w.other->hasFocus());
    QCOMPARE(exits.count(), 1);
    QCOMPARE(w.edit->dateValue(), QDate(2026, 2, 28));
}

// Return and Esc must pass through an edit in which nothing was typed, so the window can use them
// for its own keys. The list kept by the fixture's window shows which ones reached it. Esc after
// typing is another matter, see escRestoresField().
void TestDateEdits::enterAndEscGoToTheWindow()
{
    EditWindow<TXDateEdit> plain;
    QVERIFY(plain.ready());
    plain.enter();
    QTest::keyClick(plain.edit, Qt::Key_Return);
    QTest::keyClick(plain.edit, Qt::Key_Escape);
    QCOMPARE(plain.window.keys, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));

    Dates data;
    EditWindow<TXDBDateEdit> aware;
    aware.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(aware.ready());
    aware.enter();
    QTest::keyClick(aware.edit, Qt::Key_Return);
    QTest::keyClick(aware.edit, Qt::Key_Escape);
    QCOMPARE(aware.window.keys, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));

    // In a dialog, Esc reaches the dialog, which closes.
    QDialog dialog;
    auto* edit = new TXDateEdit(&dialog);
    dialog.show();
    // A widget gets the keyboard focus only in an active window, so the focus is set after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestDateEdits::clickSelectsAll()
{
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    w.edit->setDateValue(QDate(2026, 3, 15));
    // The focus is put elsewhere first, since it is the click that brings the focus which must
    // select everything.
    w.other->setFocus();
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(10, w.edit->height() / 2));
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->selectedText(), QStringLiteral("15/03/2026"));
    // A second click inside the focused edit places the caret.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(10, w.edit->height() / 2));
    QVERIFY(!w.edit->hasSelectedText());
}

void TestDateEdits::letterCOpensCalendarWithHiddenButton()
{
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    QVERIFY(!w.edit->showButton());
    w.edit->setDateValue(QDate(2026, 3, 15));
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("c"));
    TFrmDateEdit* calendar = TFrmDateEdit::Instance();
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->owner(), w.edit);
    QCOMPARE(calendar->currentDate(), QDate(2026, 3, 15));
    QCOMPARE(w.edit->text(), QStringLiteral("15/03/2026"));   // the letter was swallowed
    // Closed before the second half, or the calendar would still be visible from the first. The
    // pointer is used again below, so the popup object must outlive its closing.
    calendar->closePopup();

    // A disabled button turns the letter into an ordinary (refused) key.
    w.edit->setEnabledBtn(false);
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("C"));
    QVERIFY(!calendar->isVisible());
}

// A listener on OnBtnClick takes the place of the calendar. The signal spy is itself that
// listener: it connects to the signal, and that alone must keep the calendar from opening.
void TestDateEdits::buttonHandlerReplacesCalendar()
{
    EditWindow<TXDateEdit> w;
    QVERIFY(w.ready());
    w.edit->setShowButton(true);
    QSignalSpy clicks(w.edit, &ButtonEdit::OnBtnClick);
    QTest::mouseClick(w.edit->embeddedButton(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!TFrmDateEdit::Exists() || !TFrmDateEdit::Instance()->isVisible());
}

// "15 03 2026" and "15032026" give a full date here, while CompleteDateText alone would read only
// a day from them. The data-aware edit has to place the separators while the user types.
void TestDateEdits::typingStoresInDataset_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    const QDate today = QDate::currentDate();
    QTest::newRow("points as separators") << "15.3.26" << QDate(2026, 3, 15);
    QTest::newRow("blanks as separators") << "15 03 2026" << QDate(2026, 3, 15);
    QTest::newRow("digits only") << "15032026" << QDate(2026, 3, 15);
    QTest::newRow("day and month this year") << "5/3" << QDate(today.year(), 3, 5);
    QTest::newRow("letters dropped") << "1a/2b/2026" << QDate(2026, 2, 1);
    QTest::newRow("cleared is null") << "\b" << QDate();
    QTest::newRow("zeros are null") << "00/00/0000" << QDate();
}

void TestDateEdits::typingStoresInDataset()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    // The table is declared before the window in these cases, so the bound edit is destroyed first
    // and never outlives its data.
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    QCOMPARE(w.edit->text(), QStringLiteral("15/03/2026"));
    // An edit on a browsing row counts as read-only until a key puts the row in edit. So
    // isReadOnly() by itself does not mean that typing is impossible.
    QVERIFY(w.edit->isReadOnly());
    w.enter();
    w.type(typed);
    QCOMPARE(data.table.state(), Dataset::State::Edit);   // the first keystroke started editing
    QVERIFY(!w.edit->isReadOnly());
    w.tabOut();
    QVERIFY(w.other->hasFocus());
    // Leaving the edit has written the value into the row, which is still being edited; post()
    // stores it afterwards. Clearing the edit must give a null value, and the edit then shows
    // nothing instead of zeros.
    QCOMPARE(data.date().toDate(), stored);
    QCOMPARE(data.date().isNull() || !data.date().isValid(), !stored.isValid());
    QVERIFY(data.table.post());
    QCOMPARE(data.table.value(QStringLiteral("DTINICIO")).toDate(), stored);
    QCOMPARE(w.edit->text(), stored.isValid() ? stored.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TestDateEdits::autoEditOffLeavesRowAlone()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    // Without auto-edit a key may not start editing, so both the text and the browsing state must
    // stay as they were until the window calls edit() itself.
    w.edit->setAutoEdit(false);
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("1/1/2020"));
    QCOMPARE(w.edit->text(), QStringLiteral("15/03/2026"));
    QCOMPARE(data.table.state(), Dataset::State::Browse);

    // Once the window puts the row in edit, typing goes in.
    QVERIFY(data.table.edit());
    w.edit->selectAll();
    w.type(QStringLiteral("1/1/2020"));
    w.tabOut();
    QCOMPARE(data.date().toDate(), QDate(2020, 1, 1));
}

// Two ways to forbid changes: on the link, tried both with the row already in edit and while
// browsing, and on the dataset, where the row cannot be edited at all.
void TestDateEdits::readOnlyLinkTakesNoKeys_data()
{
    QTest::addColumn<bool>("linkReadOnly");
    QTest::addColumn<bool>("rowEdited");
    QTest::newRow("read-only link on an edited row") << true << true;
    QTest::newRow("read-only link on a browsing row") << true << false;
    QTest::newRow("read-only dataset") << false << false;
}

void TestDateEdits::readOnlyLinkTakesNoKeys()
{
    QFETCH(bool, linkReadOnly);
    QFETCH(bool, rowEdited);
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    if (linkReadOnly)
        w.edit->setDataReadOnly(true);
    else
        data.table.setReadOnly(true);
    QVERIFY(w.ready());
    if (rowEdited)
        QVERIFY(data.table.edit());
    QVERIFY(w.edit->isReadOnly());
    w.enter();
    w.type(QStringLiteral("1/1/2020"));
    // Besides typed characters, tries the other ways to change the value: Delete, the letter that
    // opens the calendar, and F8.
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClicks(w.edit, QStringLiteral("c"));
    QTest::keyClick(w.edit, Qt::Key_F8);
    QCOMPARE(w.edit->text(), QStringLiteral("15/03/2026"));
    w.tabOut();
    QCOMPARE(data.date().toDate(), QDate(2026, 3, 15));
    // The state must be the one before the keys. Keys that are not taken must neither start an
    // edit nor end one.
    QCOMPARE(data.table.state(), rowEdited ? Dataset::State::Edit : Dataset::State::Browse);
    if (linkReadOnly)
        QVERIFY(!TFrmDBDateEdit::Exists() || !TFrmDBDateEdit::Instance()->isVisible());
}

void TestDateEdits::escRestoresField()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("1/1/2020"));
    // The text stands as typed, "1/1/2020"; it is completed on leaving and not before.
    QCOMPARE(w.edit->text(), QStringLiteral("1/1/2020"));
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.edit->text(), QStringLiteral("15/03/2026"));
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    // Leaving after Esc must not bring the dropped text back into the row.
    w.tabOut();
    QCOMPARE(data.date().toDate(), QDate(2026, 3, 15));
}

void TestDateEdits::rowMoveReloads()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    // The edit follows the record by itself: the second row shows its leap day, a new row is
    // blank, and cancelling the new row returns to the second.
    data.table.next();
    QCOMPARE(w.edit->text(), QStringLiteral("29/02/2024"));
    QVERIFY(data.table.insert());
    QVERIFY(w.edit->text().isEmpty());
    data.table.cancel();
    QCOMPARE(w.edit->text(), QStringLiteral("29/02/2024"));
}

void TestDateEdits::unfinishedEntryPaintsBlank()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    QCOMPARE(w.edit->unfocusedText(), QStringLiteral("15/03/2026"));
    QVERIFY(data.table.edit());
    // setText() puts the text in without key presses, so the rules for typed characters do not
    // come into it. "99/99" can be no date and is painted blank, while "5/3/2026" is one and is
    // painted as it stands.
    w.edit->setText(QStringLiteral("99/99"));
    QVERIFY(w.edit->unfocusedText().isEmpty());
    w.edit->setText(QStringLiteral("5/3/2026"));
    QCOMPARE(w.edit->unfocusedText(), QStringLiteral("5/3/2026"));
}

void TestDateEdits::pendingTextWrittenBeforePost()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    w.edit->setAssumeDefault(false);
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("7/7/2027"));
    // The window saves without leaving the edit.
    QVERIFY(FieldDataLink::UpdateRecord(&data.table));
    // UpdateRecord has made the edit write its text into the row although the focus never left it.
    // Without that call post() would not be given the new date by this route.
    QVERIFY(data.table.post());
    QCOMPARE(data.date().toDate(), QDate(2027, 7, 7));

    // A refused entry stops the save; the row stays in edit.
    w.edit->selectAll();
    w.type(QStringLiteral("31/2/2026"));
    // A false result tells the window not to go on to post(). The row keeps 7 July 2027, the last
    // date that was taken, and the one beep comes from this refusal.
    QVERIFY(!FieldDataLink::UpdateRecord(&data.table));
    QCOMPARE(m_beeps, 1);
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    QCOMPARE(data.date().toDate(), QDate(2027, 7, 7));
}

void TestDateEdits::clickKeyOpensCalendarWhileEditing()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    w.enter();
    // F8 does not start editing, unlike a typed digit; the row has to be in edit already.
    QTest::keyClick(w.edit, Qt::Key_F8);   // browsing: F8 does nothing
    QVERIFY(!TFrmDBDateEdit::Exists() || !TFrmDBDateEdit::Instance()->isVisible());
    QVERIFY(data.table.edit());
    QTest::keyClick(w.edit, Qt::Key_F8);
    QVERIFY(TFrmDBDateEdit::Instance()->isVisible());
    QCOMPARE(TFrmDBDateEdit::Instance()->currentDate(), QDate(2026, 3, 15));
}

void TestDateEdits::calendarChoiceIsStored()
{
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    w.edit->ShowCalendar();   // auto-edit: the calendar opens on a browsing row
    TFrmDBDateEdit* calendar = TFrmDBDateEdit::Instance();
    QVERIFY(calendar->isVisible());
    // One month on from 15 March is 15 April. Choosing it closes the calendar, returns the focus
    // and sets the text; the field is checked after the edit is left.
    calendar->stepMonth(1, Qt::NoModifier);
    calendar->chooseCurrent();
    QVERIFY(!calendar->isVisible());
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->text(), QStringLiteral("15/04/2026"));
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    w.tabOut();
    QCOMPARE(data.date().toDate(), QDate(2026, 4, 15));
}

// main() needs only the class declaration above, so it can stand before the remaining cases.
QTEST_MAIN(TestDateEdits)

// A day or month that does not exist is refused with the message, in both edits: the focus stays,
// nothing is stored, and no other date is made of it.
void TestDateEdits::nonexistentDatesAreRefused_data()
{
    QTest::addColumn<bool>("aware");
    QTest::addColumn<QString>("typed");
    // Each text is tried in both edits. The one without separators is added for the data-aware
    // edit alone, which places them itself.
    for (bool aware : {false, true}) {
        const char* kind = aware ? "data-aware " : "plain ";
        QTest::newRow(qPrintable(QString::fromLatin1(kind) + "31/02/2027")) << aware << "31/02/2027";
        QTest::newRow(qPrintable(QString::fromLatin1(kind) + "31/4")) << aware << "31/4";
        QTest::newRow(qPrintable(QString::fromLatin1(kind) + "month 13")) << aware << "10/13/2026";
    }
    QTest::newRow("data-aware digits only") << true << "31022027";
}

void TestDateEdits::nonexistentDatesAreRefused()
{
    QFETCH(bool, aware);
    QFETCH(QString, typed);
    QStringList said;
    // Collects the messages, so a case can check that there was exactly one and which. cleanup()
    // removes the handler.
    EditFeedback::setRefusalHandler([&said](QWidget*, const QString& message) { said << message; });
    Dates data;
    // Generic because the two windows are different types. A failing QVERIFY in here leaves only
    // the lambda, so the checks after the call still run.
    const auto refuse = [&](auto& w) {
        QVERIFY(w.ready());
        w.enter();
        w.type(typed);
        w.tabOut();
        QVERIFY(w.edit->hasFocus());
    };
    if (aware) {
        EditWindow<TXDBDateEdit> w;
        w.bind(data.table, QStringLiteral("DTINICIO"));
        refuse(w);
        QCOMPARE(said, QStringList{DateEditBase::kInvalidDate});
        // Nor does the row take it when it is saved.
        QVERIFY(!data.table.post());
        QCOMPARE(data.table.value(QStringLiteral("DTINICIO")).toDate(), QDate(2026, 3, 15));
    } else {
        EditWindow<TXDateEdit> w;
        refuse(w);
        QCOMPARE(said, QStringList{DateEditBase::kInvalidDate});
        QCOMPARE(w.edit->dateText(), QStringLiteral("00/00/0000"));
    }
    QCOMPARE(m_beeps, 0);
}

// Typing into a filled date replaces it position by position, as a masked edit does.
void TestDateEdits::typingOverwritesPositionByPosition_data()
{
    // Positions in "15/03/2026": the day starts at 0, the month at 3 and the year at 6. Typing
    // "05" at 3 changes just the month and gives 15/05/2026.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("whole date from the start") << 0 << "17/12/2027" << QDate(2027, 12, 17);
    QTest::newRow("digits only from the start") << 0 << "17122027" << QDate(2027, 12, 17);
    QTest::newRow("month in the middle") << 3 << "05" << QDate(2026, 5, 15);
    QTest::newRow("year at its place") << 6 << "2028" << QDate(2028, 3, 15);
}

void TestDateEdits::typingOverwritesPositionByPosition()
{
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    Dates data;
    EditWindow<TXDBDateEdit> w;
    w.bind(data.table, QStringLiteral("DTINICIO"));
    QVERIFY(w.ready());
    w.enter();
    // Entering has selected the whole date, and typing over a selection would replace all of it.
    w.edit->deselect();
    w.edit->setCursorPosition(cursor);
    w.type(typed);
    // Checked before leaving the edit: the text is already a full date, so nothing was pushed
    // along or left over while typing.
    QCOMPARE(w.edit->text(), stored.toString(QStringLiteral("dd/MM/yyyy")));
    w.tabOut();
    QCOMPARE(data.date().toDate(), stored);
}

#include "tst_dateedits.moc"
