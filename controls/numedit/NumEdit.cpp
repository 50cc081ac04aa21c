/*
 * The text of the edit is the only place its number lives: setting a value formats it into the
 * text, and reading it parses the text back. Entering and leaving the control rewrite the text in
 * its editing form, while the separated form is only handed out by unfocusedText and not stored.
 * The overflow text passes through these steps untouched.
 */
#include "numedit/NumEdit.h"

#include "numedit/Calculator.h"
#include "numedit/NumberText.h"

TXNumEdit::TXNumEdit(QWidget* parent)
    : NumberEdit(new TEvBtnNumEdit, QStringLiteral(":/NUMED_CALC"), parent)
{
}

void TXNumEdit::setValue(double value)
{
    // PlainText gives "0" for a NaN or an infinity, so either is shown as zero.
    showNumber(NumberText::PlainText(value));
}

void TXNumEdit::setMoneyValue(const Money& value)
{
    if (!value.isValid()) {
        setText(Money::overflowText());
        update();
        return;
    }
    showNumber(NumberText::CollectNumberText(value.toPlainString()));
}

void TXNumEdit::showNumber(const QString& number)
{
    setText(editText(number));
    if (hasFocus())
        selectAll();
    update();
}

void TXNumEdit::refreshText()
{
    if (showsOverflow())
        return;
    if (zeroLength() != 0) {
        // Padding keeps the digits only (an integer code).
        setMaxLength(zeroLength());
        setText(NumberText::ZeroPad(NumberText::DigitsOnly(text()), zeroLength()));
        if (hasFocus())
            selectAll();
        update();
        return;
    }
    // QLineEdit's default limit comes back before the number is shown, or a limit left by padding
    // would cut it.
    setMaxLength(32767);
    showNumber(numberText());
}

bool TXNumEdit::enabledBtn() const
{
    return embeddedButton()->isEnabled();
}

void TXNumEdit::setEnabledBtn(bool on)
{
    embeddedButton()->setEnabled(on);
}

void TXNumEdit::setEditAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

QString TXNumEdit::unfocusedText() const
{
    return showsOverflow() ? text() : displayText(numberText());
}

bool TXNumEdit::rangeFails(double value) const
{
    // Bounds of 0 and 0 mean no range. A NaN passes below, as it compares false with both bounds.
    if (minValue() == 0.0 && maxValue() == 0.0)
        return false;
    return value > maxValue() || value < minValue();
}

void TXNumEdit::enterControl()
{
    if (!showsOverflow())
        setText(editText(numberText()));
    selectAll();
}

bool TXNumEdit::exitControl()
{
    if (!showsOverflow())
        setText(editText(numberText()));
    if (!CheckValueRange())
        return false;
    update();
    return true;
}

void TXNumEdit::EmbeddedButtonClick()
{
    if (isSignalAssigned("OnBtnClick()"))
        Q_EMIT OnBtnClick();
    else
        ShowCalculator();
}

void TXNumEdit::ShowCalculator()
{
    TFrmXNumEdit::Instance()->open(this, ValorTexto());
}

void TXNumEdit::calculatorOk(const QString& display)
{
    takeFocusFromPopup();
    // A read-only edit shows a value it was given; the calculator does not change it.
    if (!isReadOnly()) {
        setText(display);
        // numberText reads the edit's own text, so the display has to be put there first.
        showNumber(numberText());
    }
    selectAll();
}
