/*
 * Opens the calculator pop-ups from numeric edits inside an application-modal dialog and checks
 * what they show, when they hide and what they write back. A typical test sets a value, opens the
 * calculator by key or by ShowCalculator(), then works it with button clicks or with systemType(),
 * whose keys pass through the window system and so are subject to modal blocking. OK hands the
 * displayed value to the edit; Cancel or an error leaves the edit as it was. There is one
 * calculator per kind, plain and data-aware, and it can outlast a test, so cleanup() closes both.
 */
#include "EditFixtures.h"
#include "dateedit/EditFeedback.h"
#include "db/Dataset.h"
#include "numedit/Calculator.h"
#include "numedit/DBNumEdit.h"
#include "numedit/NumEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// Room for the widest numbers of the tests.
const int kEditWidth = 250;

// Finds the button by its object name. A failed QVERIFY2 returns only from this helper: the test
// is marked as failed, but the caller runs on.
void click(QWidget* calculator, const char* button)
{
    auto* b = calculator->findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// The calculator pop-ups: usable from a modal dialog, one instance per kind, the two variants'
// clear buttons and keys, and what OK writes.
class TestCalculatorPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensUnblockedFromModalDialog();
    void buttonsCompute();
    void clearsDifferByVariant_data();
    void clearsDifferByVariant();
    void errorWritesNothing();
    void cancelWritesNothing();
    void oneInstanceFollowsItsOpener();
    void dataAwareOkStartsEditing();
    void dataAwareNeedsAnEditableRow();
    void hidesWhenItLosesActivation_data();
    void hidesWhenItLosesActivation();
    void dragsByItsPanel();

private:
    int m_beeps = 0;
};

void TestCalculatorPopup::init()
{
    m_beeps = 0;
    // The handler captures this object, so cleanup() takes it out again after each test.
    EditFeedback::setBeepHandler([this] { ++m_beeps; });
}

// Runs after failed tests too, when the dialog local to the test is already destroyed. Asking
// Exists() first covers a calculator that was not opened or that went with its parent dialog.
void TestCalculatorPopup::cleanup()
{
    EditFeedback::setBeepHandler({});
    if (TFrmXNumEdit::Exists())
        TFrmXNumEdit::Instance()->closePopup();
    if (TFrmXDBNumEdit::Exists())
        TFrmXDBNumEdit::Instance()->closePopup();
}

void TestCalculatorPopup::opensUnblockedFromModalDialog()
{
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->setValue(1500.5);
    m.edit->setFocus();
    QTest::keyClicks(m.edit, QStringLiteral("c"));
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    QVERIFY(calc->isVisible());
    // The dialog must be the parent: Qt lets a child window of a modal dialog receive input while
    // it blocks unrelated windows.
    QCOMPARE(calc->parentWidget(), m.dialog);
    QCOMPARE(calc->windowTitle(), QStringLiteral("Calculadora"));
    QCOMPARE(calc->displayText(), QStringLiteral("1500.5"));

    // A control for the test: a parentless window must get no keys. Without it, the keys that
    // reach the calculator below would not show that it escapes the blocking.
    KeyWindow stranger;
    stranger.setWindowFlags(Qt::Tool);
    stranger.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stranger));
    QTest::keyClick(stranger.windowHandle(), 'a');
    QCOMPARE(stranger.keys, QList<int>{});   // a window of no one is blocked by the dialog

    // Return works as equals here and does not close the calculator; only the O key that follows
    // writes 1650.55 to the edit and gives it the focus back.
    systemType(calc, QStringLiteral("+10%\r"));
    QCOMPARE(calc->displayText(), QStringLiteral("1650.55"));
    systemType(calc, QStringLiteral("o"));
    QVERIFY(!calc->isVisible());
    QVERIFY(m.dialog->isVisible());
    QCOMPARE(m.edit->text(), QStringLiteral("1650.55"));
    QCOMPARE(m.edit->value(), 1650.55);
    QVERIFY(m.edit->hasFocus());
}

void TestCalculatorPopup::buttonsCompute()
{
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    for (const char* b : {"Btn2", "BtnAdd", "Btn3", "BtnMult", "Btn4", "BtnRes"})
        click(calc, b);
    QCOMPARE(calc->displayText(), QStringLiteral("20"));   // left to right
    // Goes on from the shown result: 20 / 8 = 2.5, and the sign button makes it -2.5. The next row
    // multiplies that by 1.5 to reach -3.75.
    for (const char* b : {"BtnDiv", "Btn8", "BtnRes", "BtnSgn"})
        click(calc, b);
    QCOMPARE(calc->displayText(), QStringLiteral("-2.5"));
    for (const char* b : {"BtnMult", "Btn1", "BtnSep", "Btn5", "BtnRes"})
        click(calc, b);
    QCOMPARE(calc->displayText(), QStringLiteral("-3.75"));
    click(calc, "BtnOK");
    QCOMPARE(m.edit->text(), QStringLiteral("-3.75"));
}

void TestCalculatorPopup::clearsDifferByVariant_data()
{
    QTest::addColumn<bool>("dataAware");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");
    // 5 + 3, the button, then 2 =: 7 when only the entry went, 2 when all went.
    QTest::newRow("data-aware CE clears all") << true << "BtnCE" << "2";
    QTest::newRow("data-aware C clears the entry") << true << "BtnC" << "7";
    QTest::newRow("plain CE clears the entry") << false << "BtnCE" << "7";
    QTest::newRow("plain C clears all") << false << "BtnC" << "2";
}

void TestCalculatorPopup::clearsDifferByVariant()
{
    QFETCH(bool, dataAware);
    QFETCH(QString, button);
    QFETCH(QString, result);
    // Declared before the dialogs, and so destroyed after them, which keeps the table alive as
    // long as the edit bound to it.
    Amounts data;
    std::unique_ptr<ModalDialog<TXNumEdit>> plain;
    std::unique_ptr<ModalDialog<TXDBNumEdit>> aware;
    // The two kinds are reached through their common base, so the steps after opening are the same
    // for both. Only one of the two dialogs is created per row.
    CalculatorPopup* calc = nullptr;
    if (dataAware) {
        aware = std::make_unique<ModalDialog<TXDBNumEdit>>(kEditWidth);
        aware->bind(data.table, QStringLiteral("TOTALCT"));
        QVERIFY(aware->ready());
        aware->edit->ShowCalculator();
        calc = TFrmXDBNumEdit::Instance();
    } else {
        plain = std::make_unique<ModalDialog<TXNumEdit>>(kEditWidth);
        QVERIFY(plain->ready());
        plain->edit->ShowCalculator();
        calc = TFrmXNumEdit::Instance();
    }
    QVERIFY(calc->isVisible());
    systemType(calc, QStringLiteral("5+3"));
    click(calc, button.toLatin1().constData());
    QCOMPARE(calc->displayText(), QStringLiteral("0"));
    systemType(calc, QStringLiteral("2="));
    QCOMPARE(calc->displayText(), result);

    // The C key: the plain calculator closes, the data-aware one clears the entry.
    systemType(calc, QStringLiteral("9c"));
    // The C key differs from the C button: on the plain calculator the button clears all, while
    // the key closes the pop-up. On the data-aware one both clear the entry, here the 9.
    QCOMPARE(calc->isVisible(), dataAware);
    if (dataAware)
        QCOMPARE(calc->displayText(), QStringLiteral("0"));
}

void TestCalculatorPopup::errorWritesNothing()
{
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->setValue(42);
    m.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    systemType(calc, QStringLiteral("/0="));
    QCOMPARE(calc->displayText(), QStringLiteral("E"));
    // OK on an error still closes the calculator but leaves 42 in the edit. The second half
    // repeats this with an overflow and with the O key in place of the button.
    click(calc, "BtnOK");
    QVERIFY(!calc->isVisible());
    QCOMPARE(m.edit->value(), 42.0);

    m.edit->ShowCalculator();
    systemType(calc, QStringLiteral("999999999999*999999999999\r"));
    QCOMPARE(calc->displayText(), QStringLiteral("E"));
    systemType(calc, QStringLiteral("o"));
    QCOMPARE(m.edit->value(), 42.0);
}

void TestCalculatorPopup::cancelWritesNothing()
{
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->setValue(42);
    m.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    // The calculator has already worked out 84 when it is cancelled, so this shows that a finished
    // result reaches the edit through OK alone.
    systemType(calc, QStringLiteral("*2="));
    click(calc, "BtnCancel");
    QVERIFY(!calc->isVisible());
    QCOMPARE(m.edit->value(), 42.0);
    QVERIFY(m.dialog->isVisible());
}

void TestCalculatorPopup::oneInstanceFollowsItsOpener()
{
    ModalDialog<TXNumEdit> first(kEditWidth);
    QVERIFY(first.ready());
    first.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    QCOMPARE(calc->parentWidget(), first.dialog);
    systemType(calc, QStringLiteral("7"));
    // Closing the dialog hides its child window but destroys neither of them. The first dialog
    // stays in scope to the end of the test, so the same instance can move on to the second one.
    first.dialog->close();
    QVERIFY(!calc->isVisible());

    ModalDialog<TXNumEdit> second(kEditWidth);
    QVERIFY(second.ready());
    second.edit->setValue(3);
    second.edit->ShowCalculator();
    QCOMPARE(TFrmXNumEdit::Instance(), calc);
    QCOMPARE(calc->parentWidget(), second.dialog);
    QCOMPARE(calc->owner(), second.edit);
    // The 7 typed for the first edit must not survive; the display starts from the value of the
    // new owner.
    QCOMPARE(calc->displayText(), QStringLiteral("3"));   // reset on every opening
    // The two kinds keep separate instances. The cast to QWidget* gives both pointers a type in
    // which they can be compared.
    QVERIFY(static_cast<QWidget*>(TFrmXDBNumEdit::Instance()) != calc);
}

void TestCalculatorPopup::dataAwareOkStartsEditing()
{
    Amounts data;
    ModalDialog<TXDBNumEdit> m(kEditWidth);
    m.bind(data.table, QStringLiteral("TOTALCT"));
    QVERIFY(m.ready());
    QCOMPARE(data.table.state(), Dataset::State::Browse);
    m.edit->ShowCalculator();   // auto-edit: opens on a browsing row
    TFrmXDBNumEdit* calc = TFrmXDBNumEdit::Instance();
    QVERIFY(calc->isVisible());
    systemType(calc, QStringLiteral("*2\r"));
    // Twice the 1,234,567.89 of the fixture row.
    QCOMPARE(calc->displayText(), QStringLiteral("2469135.78"));
    systemType(calc, QStringLiteral("o"));
    // OK has put the row into Edit, while the text is still without thousands separators. The
    // field and the formatted text are checked after the focus has moved to the neighbour.
    QCOMPARE(data.table.state(), Dataset::State::Edit);
    QCOMPARE(m.edit->text(), QStringLiteral("2469135.78"));
    m.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(data.total(), Money::fromCents(246913578));
    QCOMPARE(m.edit->text(), QStringLiteral("2,469,135.78"));
}

void TestCalculatorPopup::dataAwareNeedsAnEditableRow()
{
    Amounts data;
    ModalDialog<TXDBNumEdit> m(kEditWidth);
    m.bind(data.table, QStringLiteral("TOTALCT"));
    m.edit->setEnabledBtn(true);
    m.edit->setAutoEdit(false);
    QVERIFY(m.ready());
    m.edit->ShowCalculator();
    // With auto-edit off and the row only browsed, nothing may open. An instance left by an
    // earlier test is allowed as long as it is hidden.
    QVERIFY(!TFrmXDBNumEdit::Exists() || !TFrmXDBNumEdit::Instance()->isVisible());

    // A read-only link ignores its button even on an edited row.
    QVERIFY(data.table.edit());
    m.edit->setDataReadOnly(true);
    m.edit->EmbeddedButtonClick();
    QVERIFY(!TFrmXDBNumEdit::Exists() || !TFrmXDBNumEdit::Instance()->isVisible());
    m.edit->setDataReadOnly(false);
    // The same call on the same edited row, now without the read-only flag, has to open the
    // calculator. This shows that the flag alone held it back in the step before.
    m.edit->EmbeddedButtonClick();
    QVERIFY(TFrmXDBNumEdit::Instance()->isVisible());
}

void TestCalculatorPopup::hidesWhenItLosesActivation_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::newRow("auto-hide") << true;
    QTest::newRow("stays until OK or Cancel") << false;
}

void TestCalculatorPopup::hidesWhenItLosesActivation()
{
    QFETCH(bool, autoHide);
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->setAutoHideCalculator(autoHide);
    m.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    // Delivers the pending activation events. The check after it matters: if the calculator had
    // never been active, it could not lose activation and the test would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), calc);
    m.dialog->activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), m.dialog);
    // With auto-hide the calculator goes as soon as its dialog becomes active; without it, it
    // stays open behind or beside the dialog.
    QCOMPARE(calc->isVisible(), !autoHide);
}

void TestCalculatorPopup::dragsByItsPanel()
{
    ModalDialog<TXNumEdit> m(kEditWidth);
    QVERIFY(m.ready());
    m.edit->ShowCalculator();
    TFrmXNumEdit* calc = TFrmXNumEdit::Instance();
    QWidget* display = calc->findChild<QWidget*>(QStringLiteral("PanDisplay"));
    QVERIFY(display);
    const QPoint before = calc->pos();
    const QPoint from(10, 10);
    // The two axes differ in sign and size, so a swapped or inverted axis would fail the
    // comparison.
    const QPoint by(-25, 40);
    // No release is sent: the window has to follow the mouse while the button is still held.
    pressAndMove(display, from, by);
    QCOMPARE(calc->pos(), before + by);
}

// The pop-ups are widgets, so a full QApplication is needed here.
QTEST_MAIN(TestCalculatorPopup)
#include "tst_calculatorpopup.moc"
