/*
 * Exercises the plain and the data-aware numeric edit as live widgets, with real focus changes,
 * key events and the clipboard. A typical test opens a Window, sets the edit's options, calls
 * enter, types, and moves the focus to the neighbour, since leaving the edit is what checks the
 * range and takes over the value. The data-aware tests bind the edit to a table from Amounts and
 * then look at the row's state and stored amount as well as the text. Refused keys are counted in
 * m_beeps, which init resets and feeds through a beep handler.
 */
#include "EditFixtures.h"
#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "numedit/Calculator.h"
#include "numedit/DBNumEdit.h"
#include "numedit/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// The numeric edits get room for their widest numbers.
template <class Edit>
struct Window : EditWindow<Edit> {
    // The base class depends on the template parameter, so its name and its Order have to be
    // written out with <Edit>.
    Window()
        : EditWindow<Edit>(EditWindow<Edit>::Order::NeighbourFirst, 300)
    {
    }
};

} // namespace

// The numeric edits as widgets: formats, the key filter, the range, paste and the data link.
class TestNumEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and for table-driven tests around
    // each row, so the beep count starts at zero for every row.
    void init();
    void cleanup();

    void plainFormats_data();
    void plainFormats();
    void plainTyping_data();
    void plainTyping();
    void keyAtCaretInWidget();
    void widthLimitDropsSilently();
    void plainRange_data();
    void plainRange();
    void pasteGoesThroughTheFilter();
    void signKeyOnReadOnlyPlainEdit();
    void letterCOpensCalculator();

    void typingStoresExactAmount_data();
    void typingStoresExactAmount();
    void otherFieldTypes();
    void dataAwareFormats();
    void outOfRangeKeepsFocusAndBlocksPost();
    void dataAwareRangeBounds_data();
    void dataAwareRangeBounds();
    void escRestoresField();
    void browsingRowRefusesTextChanges();
    void pasteStartsEditing();
    void clickKeyAndLetterOpenCalculator();
    void overflowedAmountIsNeverShownAsANumber();

private:
    int m_beeps = 0;
};

void TestNumEdits::init()
{
    m_beeps = 0;
    // The handler captures this object, so cleanup has to take it out again before the object is
    // gone.
    EditFeedback::setBeepHandler([this] { ++m_beeps; });
}

void TestNumEdits::cleanup()
{
    EditFeedback::setBeepHandler({});
    // A failed check returns from the test at once and skips its own closePopup. Closing the
    // calculators here keeps an open one from reaching into the next test.
    if (TFrmXNumEdit::Exists())
        TFrmXNumEdit::Instance()->closePopup();
    if (TFrmXDBNumEdit::Exists())
        TFrmXDBNumEdit::Instance()->closePopup();
}

// The focused text has no thousands commas, so it can be edited as typed; they appear only in the
// unfocused form.
void TestNumEdits::plainFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<int>("zeroLength");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("unfocused");
    QTest::newRow("thousands when not focused") << 1234.5 << 2 << true << 0 << "1234.50" << "1,234.50";
    QTest::newRow("negative millions") << -1234567.891 << 2 << true << 0 << "-1234567.89" << "-1,234,567.89";
    QTest::newRow("no separator") << 1234.5 << 2 << false << 0 << "1234.50" << "1234.50";
    // The double nearest to 2.675 is slightly smaller, and rounding it in binary would give 2.67.
    // The edit rounds the decimal text instead.
    QTest::newRow("decimal rounding, not binary") << 2.675 << 2 << true << 0 << "2.68" << "2.68";
    QTest::newRow("three decimals") << 0.125 << 3 << true << 0 << "0.125" << "0.125";
    // A zero length overrides decimals and separator: 42 shows as 00042 in both forms, not as
    // 42.00.
    QTest::newRow("zero-padded") << 42.0 << 2 << true << 5 << "00042" << "00042";
    QTest::newRow("zero-padded, cut") << 1234567.0 << 0 << true << 5 << "34567" << "34567";
}

void TestNumEdits::plainFormats()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, separator);
    QFETCH(int, zeroLength);
    QFETCH(QString, focused);
    QFETCH(QString, unfocused);
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.edit->setDecimals(decimals);
    w.edit->setShowSeparator(separator);
    w.edit->setZeroLength(zeroLength);
    w.edit->setValue(value);
    // The plain edit's text() is the ungrouped form even before it is entered; the grouped form
    // has to be asked for through unfocusedText().
    QCOMPARE(w.edit->text(), focused);
    QCOMPARE(w.edit->unfocusedText(), unfocused);
    w.enter();
    QCOMPARE(w.edit->text(), focused);
    // Entering selects the whole number, so the first key typed replaces it.
    QCOMPARE(w.edit->selectedText(), focused);
}

void TestNumEdits::plainTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("beeps");
    QTest::newRow("third decimal beeps") << "12.345" << "12.34" << 12.34 << 1;
    QTest::newRow("comma types the separator") << "1,5" << "1.5" << 1.5 << 0;
    QTest::newRow("letters beep") << "1a2" << "12" << 12.0 << 1;
    QTest::newRow("sign typed last") << "5-" << "-5" << -5.0 << 0;
    QTest::newRow("backspace") << "123\b" << "12" << 12.0 << 0;
    // The \x01 is a marker for the loop below, not a key. It must stay last or be followed by a
    // separate literal, because a hex escape would swallow digits written right after it.
    QTest::newRow("separator cuts the decimals") << "12345\x01" << "12.34" << 12.34 << 0;
}

void TestNumEdits::plainTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, beeps);
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.enter();
    for (const QChar c : typed) {
        if (c == QChar(1)) {   // the separator typed with the caret after the second digit
            // With the caret at 2, the point splits 12345 into "12." and "345", and two decimals
            // leave 12.34.
            w.edit->setCursorPosition(2);
            QTest::keyClicks(w.edit, QStringLiteral("."));
        } else {
            w.type(QString(c));
        }
    }
    QCOMPARE(w.edit->text(), text);
    // The beeps are compared before the focus moves, so the count covers the typed keys alone.
    QCOMPARE(m_beeps, beeps);
    // The value is compared after leaving the edit, once the typed text has been taken over.
    w.focusNeighbour();
    QCOMPARE(w.edit->value(), value);
}

void TestNumEdits::keyAtCaretInWidget()
{
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.enter();
    w.edit->setText(QStringLiteral("12.34"));
    w.edit->setCursorPosition(4);
    QTest::keyClicks(w.edit, QStringLiteral("9"));
    // The 4 gave way and the 9 took its place, as two decimals are the limit here: 12.34, 12.3,
    // 12.39.
    QCOMPARE(w.edit->text(), QStringLiteral("12.39"));
    QCOMPARE(w.edit->cursorPosition(), 5);
    w.edit->setCursorPosition(0);
    QTest::keyClicks(w.edit, QStringLiteral("."));
    // The existing separator is kept and the caret jumps from 0 to just behind it.
    QCOMPARE(w.edit->cursorPosition(), 3);
    // Backspace in a full decimal part: the last decimal makes way first, then the key deletes.
    w.edit->setCursorPosition(4);
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QCOMPARE(w.edit->text(), QStringLiteral("12."));
    QCOMPARE(w.edit->cursorPosition(), 3);
    QCOMPARE(m_beeps, 0);
}

void TestNumEdits::widthLimitDropsSilently()
{
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.edit->setMinimumWidth(0);
    w.edit->setFixedWidth(60);
    w.enter();
    w.type(QStringLiteral("1234567890123456"));
    // How many digits fit depends on the font, so the length is only bounded: some keys must have
    // been dropped, and at least three must have gone in.
    QVERIFY(w.edit->text().size() < 16);
    QVERIFY(w.edit->text().size() >= 3);
    // The text has to be the beginning of what was typed; a digit dropped in the middle with later
    // ones accepted would make a different number.
    QVERIFY(QStringLiteral("1234567890123456").startsWith(w.edit->text()));
    QCOMPARE(m_beeps, 0);
    // Over a selection the key still goes in.
    w.edit->selectAll();
    w.type(QStringLiteral("7"));
    QCOMPARE(w.edit->text(), QStringLiteral("7"));
}

void TestNumEdits::plainRange_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Two zeros together mean that there is no range at all, so even a negative number passes.
    QTest::newRow("no bounds") << 0.0 << 0.0 << "-99999" << true;
    QTest::newRow("inside") << 10.0 << 100.0 << "50" << true;
    QTest::newRow("above") << 10.0 << 100.0 << "150" << false;
    QTest::newRow("below") << 10.0 << 100.0 << "5" << false;
    // Once either bound is set, the plain edit applies both. With minimum 10 and maximum 0 no
    // number fits, so 50 is refused as being above 0.
    QTest::newRow("a lone minimum refuses everything") << 10.0 << 0.0 << "50" << false;
    // The minimum left at 0 counts as a real bound here, which is why -5 is refused.
    QTest::newRow("a lone maximum refuses negatives") << 0.0 << 100.0 << "5-" << false;
}

void TestNumEdits::plainRange()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.edit->setMinValue(minimum);
    w.edit->setMaxValue(maximum);
    QSignalSpy outOfRange(w.edit, &NumberEdit::OnOutOfRange);
    // OnExit must stay silent on a refusal, so code that reacts to it never sees a number out of
    // range.
    QSignalSpy exits(w.edit, &ButtonEdit::OnExit);
    w.enter();
    w.type(typed);
    w.focusNeighbour();
    QCOMPARE(w.edit->hasFocus(), !accepted);
    QCOMPARE(outOfRange.count(), accepted ? 0 : 1);
    QCOMPARE(exits.count(), accepted ? 1 : 0);
    QCOMPARE(m_beeps, 0);   // the handler replaces the beep
    // The refused number is selected as a whole, so the user can type the right one straight over
    // it.
    if (!accepted)
        QCOMPARE(w.edit->selectedText(), w.edit->text());
}

void TestNumEdits::pasteGoesThroughTheFilter()
{
    QClipboard* clipboard = QApplication::clipboard();
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.enter();
    clipboard->setText(QStringLiteral("R$ 1,234.56"));
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    // The currency sign and the blank are skipped and the comma is taken as grouping, the same
    // rules as in PasteNumber.
    QCOMPARE(w.edit->text(), QStringLiteral("1234.56"));
    QCOMPARE(w.edit->cursorPosition(), 7);
    // A third decimal would be lost: the paste is refused whole, with its reason.
    clipboard->setText(QStringLiteral("R$ 1,234.567"));
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("1234.56"));
    QCOMPARE(w.edit->lastRefusal(), NumberKeys::Reasons::TooManyDecimals(2));
    clipboard->setText(QStringLiteral("-7"));
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    // The caret stood at the end with nothing selected, yet the old number is gone: a paste
    // replaces the whole text.
    QCOMPARE(w.edit->text(), QStringLiteral("-7"));
    clipboard->setText(QStringLiteral("nada"));
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.edit->text(), QStringLiteral("0"));
}

// Read-only on a line edit stops typing but not changes made by code. A key that the edit handles
// itself, such as the sign, therefore needs its own check, and neither the sign nor the digit may
// get through.
void TestNumEdits::signKeyOnReadOnlyPlainEdit()
{
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.edit->setValue(12);
    w.edit->setReadOnly(true);
    w.enter();
    w.edit->setCursorPosition(1);
    w.type(QStringLiteral("-5"));
    QCOMPARE(w.edit->text(), QStringLiteral("12.00"));
    QCOMPARE(w.edit->value(), 12.0);
}

void TestNumEdits::letterCOpensCalculator()
{
    Window<TXNumEdit> w;
    QVERIFY(w.ready());
    w.edit->setValue(1500.5);
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("C"));
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    QVERIFY(calc->isVisible());
    // The calculator gets the plain number without the padding zero, while the edit keeps its two
    // decimals and the letter does not enter the text.
    QCOMPARE(calc->displayText(), QStringLiteral("1500.5"));
    QCOMPARE(w.edit->text(), QStringLiteral("1500.50"));
    calc->closePopup();

    w.edit->setEnabledBtn(false);
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("C"));
    QVERIFY(!calc->isVisible());
    // With the button disabled the letter is just a refused key. The count of one also shows that
    // opening the calculator before made no beep.
    QCOMPARE(m_beeps, 1);
}

// The expected amounts are whole cents in a qint64, so the comparison involves no rounding of a
// double.
void TestNumEdits::typingStoresExactAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << "1234.56" << qint64(123456) << "1,234.56";
    QTest::newRow("negative cents") << "0.07-" << qint64(-7) << "-0.07";
    // Backspace on the freshly entered edit deletes the selected text, and the empty edit is
    // stored as zero, not as a null field.
    QTest::newRow("cleared is zero") << "\b" << qint64(0) << "0.00";
    QTest::newRow("largest amount") << "999999999999.99" << qint64(99999999999999) << "999,999,999,999.99";
    QTest::newRow("comma decimal") << "10,1" << qint64(1010) << "10.10";
}

void TestNumEdits::typingStoresExactAmount()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(w.ready());
    // Unlike the plain edit, the data-aware one shows the grouped form in text() until it is
    // entered.
    QCOMPARE(w.edit->text(), QStringLiteral("1,234,567.89"));
    // While the row is only browsed, the edit reports read-only; the first key below still puts
    // the row into edit.
    QVERIFY(w.edit->isReadOnly());
    w.enter();
    QCOMPARE(w.edit->text(), QStringLiteral("1234567.89"));
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    w.type(typed);
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    w.focusNeighbour();
    QVERIFY(w.other->hasFocus());
    const QVariant stored = data.table.value(QStringLiteral("TOTALCT"));
    // The type is checked before the amount, so a double that happens to hold the same number does
    // not pass for Money.
    QCOMPARE(stored.metaType(), QMetaType::fromType<Money>());
    QCOMPARE(stored.value<Money>(), Money::fromCents(cents));
    QCOMPARE(w.edit->text(), shown);
    QVERIFY(data.table.post());
    QCOMPARE(data.total(), Money::fromCents(cents));
}

void TestNumEdits::otherFieldTypes()
{
    Amounts data;
    Window<TXDBNumEdit> count;
    count.bind(data.table, QStringLiteral("QTDE"));
    count.edit->setDecimals(0);
    QVERIFY(count.ready());
    QCOMPARE(count.edit->text(), QStringLiteral("3"));
    count.enter();
    count.type(QStringLiteral("42"));
    count.focusNeighbour();
    // Comparing with a QVariant checks the type too: the integer field has to receive a qint64,
    // not a double.
    QCOMPARE(data.table.value(QStringLiteral("QTDE")), QVariant(qint64(42)));

    // Both windows share one table, and the row is still in edit from the count above when the
    // grade is typed.
    Window<TXDBNumEdit> grade;
    grade.bind(data.table, QStringLiteral("NOTA"));
    grade.edit->setDecimals(1);
    QVERIFY(grade.ready());
    QCOMPARE(grade.edit->text(), QStringLiteral("7.5"));
    grade.enter();
    grade.type(QStringLiteral("9.2"));
    grade.focusNeighbour();
    QCOMPARE(data.table.value(QStringLiteral("NOTA")).toDouble(), 9.2);
}

void TestNumEdits::dataAwareFormats()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(w.ready());
    QVERIFY(w.edit->alignment() & Qt::AlignRight);
    QCOMPARE(w.edit->unfocusedText(), QStringLiteral("1,234,567.89"));
    w.edit->setShowSeparator(false);
    QCOMPARE(w.edit->unfocusedText(), QStringLiteral("1234567.89"));
    w.edit->setDecimals(4);
    // The four decimals show at once, and text() stays grouped although the separator was switched
    // off for unfocusedText().
    QCOMPARE(w.edit->text(), QStringLiteral("1,234,567.8900"));
    w.edit->setZeroLength(5);
    // Zero length keeps the last five characters of 1234567.89, the point included, and ignores
    // the four decimals set before.
    QCOMPARE(w.edit->text(), QStringLiteral("67.89"));
    QCOMPARE(w.edit->unfocusedText(), QStringLiteral("67.89"));

    data.table.close();
    // Without an open table there is no row to show, so the text is empty and not 0.
    QVERIFY(w.edit->unfocusedText().isEmpty());
}

void TestNumEdits::outOfRangeKeepsFocusAndBlocksPost()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    // The default minimum of 0 stays in place; only the upper bound matters for the 150 typed
    // below.
    w.edit->setMaxValue(100);
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("150"));
    w.focusNeighbour();
    QVERIFY(w.edit->hasFocus());
    // Nothing is connected to OnOutOfRange here, so the refusal is signalled by the beep.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(w.edit->selectedText(), QStringLiteral("150"));

    // The window's save: the edit refuses, nothing is posted and the row stays in edit.
    const bool saved = FieldDataLink::UpdateRecord(&data.table) && data.table.post();
    // UpdateRecord answers false while an edit holds a number it refuses, and the && then keeps
    // post from being called at all.
    QVERIFY(!saved);
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    // The refused 150 was never written to the row, so the total is still the old amount.
    QCOMPARE(data.total(), Money::fromCents(123456789));
    QVERIFY(w.edit->hasFocus());

    w.edit->selectAll();
    w.type(QStringLiteral("80"));
    w.focusNeighbour();
    QVERIFY(w.other->hasFocus());
    // With 80 in range the same two steps pass, and the order matters: the edits hand over their
    // text first, then the row is posted.
    QVERIFY(FieldDataLink::UpdateRecord(&data.table) && data.table.post());
    QCOMPARE(data.table.state(), Dataset::State::Browse);
    QCOMPARE(data.total(), Money::fromInt(80));
}

void TestNumEdits::dataAwareRangeBounds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // A lone minimum bounds only from below in the data-aware edit.
    QTest::newRow("at the minimum") << "10" << true;
    QTest::newRow("far above") << "5000" << true;
    QTest::newRow("below") << "5" << false;
}

void TestNumEdits::dataAwareRangeBounds()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    // The maximum stays at 0, which here means no upper bound: 5000 passes, whereas the plain edit
    // with a lone minimum refuses everything.
    w.edit->setMinValue(10);
    QSignalSpy outOfRange(w.edit, &NumberEdit::OnOutOfRange);
    QVERIFY(w.ready());
    w.enter();
    w.type(typed);
    w.focusNeighbour();
    QCOMPARE(w.other->hasFocus(), accepted);
    QCOMPARE(outOfRange.count(), accepted ? 0 : 1);
}

void TestNumEdits::escRestoresField()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("5"));
    QCOMPARE(w.edit->text(), QStringLiteral("5"));
    QTest::keyClick(w.edit, Qt::Key_Escape);
    // The field's amount comes back without commas, because the edit still has the focus.
    QCOMPARE(w.edit->text(), QStringLiteral("1234567.89"));
    QCOMPARE(w.edit->selectedText(), w.edit->text());
    QCOMPARE(m_beeps, 0);
    w.focusNeighbour();
    QCOMPARE(data.total(), Money::fromCents(123456789));
}

void TestNumEdits::browsingRowRefusesTextChanges()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    // Without auto-edit a key may not put the browsed row into edit, so the text has to stay as it
    // is.
    w.edit->setAutoEdit(false);
    QVERIFY(w.ready());
    w.enter();
    w.edit->setCursorPosition(3);
    // One key of each kind that changes text: sign, digit, backspace and separator. The caret
    // inside the number makes each of them able to do harm if let through.
    w.type(QStringLiteral("-9\b."));
    QCOMPARE(w.edit->text(), QStringLiteral("1234567.89"));
    QCOMPARE(data.table.state(), Dataset::State::Browse);
    w.focusNeighbour();
    QVERIFY(w.other->hasFocus());
    QCOMPARE(data.total(), Money::fromCents(123456789));

    // A read-only link on an edited row: the same.
    w.edit->setDataReadOnly(true);
    w.edit->setAutoEdit(true);
    // The row is put into edit beforehand, so the read-only link alone has to keep the keys out.
    QVERIFY(data.table.edit());
    w.enter();
    w.type(QStringLiteral("-9"));
    // The grouped form stays even after entering, unlike the first half, where the text lost its
    // commas.
    QCOMPARE(w.edit->text(), QStringLiteral("1,234,567.89"));
}

void TestNumEdits::pasteStartsEditing()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(w.ready());
    QApplication::clipboard()->setText(QStringLiteral("2,500.5"));
    w.enter();
    QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
    // The paste itself puts the browsed row into edit; no key has been typed before it.
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    // The pasted number is not padded while the edit has the focus, so a single decimal stays.
    QCOMPARE(w.edit->text(), QStringLiteral("2500.5"));
    w.focusNeighbour();
    // Leaving the edit writes the amount to the row, 2500.50 as 250050 cents, without a post.
    QCOMPARE(data.total(), Money::fromCents(250050));
}

void TestNumEdits::clickKeyAndLetterOpenCalculator()
{
    Amounts data;
    Window<TXDBNumEdit> w;
    w.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(w.ready());
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("c"));   // the button is not allowed: a refused key
    QCOMPARE(m_beeps, 1);
    // Exists is asked first, so the check also holds when no calculator has been created yet.
    QVERIFY(!TFrmXDBNumEdit::Exists() || !TFrmXDBNumEdit::Instance()->isVisible());

    w.edit->setEnabledBtn(true);
    QTest::keyClick(w.edit, Qt::Key_F8);   // F8 waits for the row to be edited
    QVERIFY(!TFrmXDBNumEdit::Exists() || !TFrmXDBNumEdit::Instance()->isVisible());
    QVERIFY(data.table.edit());
    QTest::keyClick(w.edit, Qt::Key_F8);
    QVERIFY(TFrmXDBNumEdit::Instance()->isVisible());
    TFrmXDBNumEdit::Instance()->closePopup();

    // The popup has been closed, so the edit is entered again before the letter is sent to it.
    w.enter();
    QTest::keyClicks(w.edit, QStringLiteral("C"));
    QVERIFY(TFrmXDBNumEdit::Instance()->isVisible());
    // The calculator shows the number without thousands commas, even though the edit's unfocused
    // form has them.
    QCOMPARE(TFrmXDBNumEdit::Instance()->displayText(), QStringLiteral("1234567.89"));
}

// A sum that went beyond the amounts held (a balance figure, a total set by the window) shows as
// such in both edits, focused or not, and never reads as 0 until a number is typed over it.
void TestNumEdits::overflowedAmountIsNeverShownAsANumber()
{
    Amounts data;
    Field twice = Field::calc(QStringLiteral("DOBRO"), FieldType::Money);
    twice.scale = 2;
    data.table.addCalculatedField(twice);
    // The calculation is in place before TOTALCT is raised to the maximum; doubling that goes
    // beyond what Money holds and gives an overflowed amount.
    data.table.onCalcFields = [](Dataset& d) {
        d.setCalculated(QStringLiteral("DOBRO"), QVariant::fromValue(d.asMoney(QStringLiteral("TOTALCT")) * qint64(2)));
    };
    QVERIFY(data.table.edit());
    QVERIFY(data.table.setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(Money::max())));
    QVERIFY(data.table.post());
    Window<TXDBNumEdit> bound;
    bound.bind(data.table, QStringLiteral("DOBRO"));
    QVERIFY(bound.ready());
    QCOMPARE(bound.edit->text(), Money::overflowText());
    QCOMPARE(bound.edit->unfocusedText(), Money::overflowText());
    // Entering and leaving without typing must not parse the overflow text, since a text without
    // digits would be read as 0.
    bound.enter();
    bound.focusNeighbour();
    QCOMPARE(bound.edit->unfocusedText(), Money::overflowText());
    QVERIFY(!bound.edit->moneyText().isValid());

    Window<TXNumEdit> plain;
    QVERIFY(plain.ready());
    // One cent above the maximum is the smallest overflow; the sum has to turn invalid rather than
    // wrap round to a negative amount.
    plain.edit->setMoneyValue(Money::max() + Money::fromCents(1));
    QCOMPARE(plain.edit->text(), Money::overflowText());
    QCOMPARE(plain.edit->unfocusedText(), Money::overflowText());
    plain.enter();
    plain.focusNeighbour();
    QCOMPARE(plain.edit->text(), Money::overflowText());
    QVERIFY(!plain.edit->moneyValue().isValid());
    // value() returns a double, which has no overflow text, so NaN tells the caller that there is
    // no number.
    QVERIFY(std::isnan(plain.edit->value()));
    // A number typed over it is a number again.
    plain.enter();
    // Entering has selected the overflow text, so the 5 replaces it as a whole.
    plain.type(QStringLiteral("5"));
    plain.focusNeighbour();
    QCOMPARE(plain.edit->moneyValue(), Money::fromInt(5));
    QCOMPARE(plain.edit->unfocusedText(), QStringLiteral("5.00"));
}

// These tests need real widgets and a clipboard, so the full application object is created here.
QTEST_MAIN(TestNumEdits)
#include "tst_numedits.moc"
