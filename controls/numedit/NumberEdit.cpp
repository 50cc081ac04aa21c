/*
 * Keeps a line edit's text a number by letting the key chain decide before the widget changes. A
 * key press copies text, caret and selection into an EditState, NumberKeys::Press works on that
 * copy, and its Result says whether to forward the key, click the button, refuse, apply the copy
 * or run a clipboard action. The exact and float readings parse the text anew after ruling out the
 * overflow text. The derived edits decide what is writable and which range applies.
 */
#include "numedit/NumberEdit.h"

#include "dateedit/EditFeedback.h"
#include "db/Dataset.h"
#include "numedit/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <limits>

NumberEdit::NumberEdit(EditButton* button, const QString& glyphResource, QWidget* parent)
    : ButtonEdit(button, glyphResource, parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void NumberEdit::setDecimals(int decimals)
{
    // A negative count is taken as 0, which makes the chain refuse the separator.
    m_decimals = std::max(0, decimals);
    refreshText();
}

void NumberEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

void NumberEdit::setZeroLength(int length)
{
    length = std::max(0, length);
    if (m_zeroLength == length)
        return;
    m_zeroLength = length;
    refreshText();
}

QString NumberEdit::numberText() const
{
    return NumberText::CollectNumberText(text());
}

double NumberEdit::ValorTexto() const
{
    // NaN keeps an overflow from being taken for 0 in later arithmetic.
    if (showsOverflow())
        return std::numeric_limits<double>::quiet_NaN();
    return NumberText::ParseNumberText(text());
}

bool NumberEdit::showsOverflow() const
{
    return text() == Money::overflowText();
}

Money NumberEdit::moneyText() const
{
    if (showsOverflow())
        return Money::overflow();
    bool tooLarge = false;
    const std::optional<Money> m = Money::parse(numberText(), &tooLarge);
    // The flag is looked at before the empty result, or a number that is too large would turn into
    // the default amount.
    return tooLarge ? Money::overflow() : m.value_or(Money());
}

QString NumberEdit::editText(const QString& number) const
{
    // Padding wins over Decimals: "42" with ZeroLength 6 gives "000042", while without it and with
    // 2 decimals the result is "42.00".
    if (m_zeroLength != 0)
        return NumberText::ZeroPad(number, m_zeroLength);
    return NumberText::FixedText(number, m_decimals);
}

QString NumberEdit::displayText(const QString& number) const
{
    if (m_zeroLength != 0)
        return NumberText::ZeroPad(number, m_zeroLength);
    return m_showSeparator ? NumberText::SeparatedText(number, m_decimals)
                           : NumberText::FixedText(number, m_decimals);
}

const QString NumberEdit::kAboveLimit = QStringLiteral("Valor acima do limite");
const QString NumberEdit::kBelowLimit = QStringLiteral("Valor abaixo do limite");
const QString NumberEdit::kNoUndo = QStringLiteral("Desfazer não está disponível neste campo");

bool NumberEdit::CheckValueRange()
{
    // A number beyond every amount the program holds would be read back as another one.
    bool tooLarge = false;
    // Only the flag matters here; the parsed amount is dropped.
    Money::parse(numberText(), &tooLarge);
    if (tooLarge) {
        refuse(tooLargeText());
        selectAll();
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
        return false;
    }
    const double value = ValorTexto();
    if (!rangeFails(value))
        return true;
    const bool ownHandler = isSignalAssigned("OnOutOfRange()");
    if (ownHandler)
        Q_EMIT OnOutOfRange();
    // Above the top bound, or below the bottom one (a lone bottom bound refuses everything else).
    const bool above = maxValue() != 0.0 ? value > maxValue() : value >= minValue();
    // With bounds 10 and 100, 150 is above and 5 is below. With MinValue 10 and MaxValue 0, 15
    // reaches the bottom bound and is reported as above.
    refuse(above ? kAboveLimit : kBelowLimit, EditFeedback::Sound::Beep, ownHandler);
    // With everything selected, the next digit typed replaces the refused number.
    selectAll();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    return false;
}

NumberKeys::EditState NumberEdit::editState() const
{
    NumberKeys::EditState s;
    s.text = text();
    if (hasSelectedText()) {
        // The caret can stand at either end of a selection, but the chain counts from its start.
        s.cursor = selectionStart();
        s.selectionLength = int(selectedText().size());
    } else {
        s.cursor = cursorPosition();
    }
    return s;
}

void NumberEdit::applyState(const NumberKeys::EditState& s)
{
    // setText moves the caret to the end, so the caret or the selection is set after it.
    if (s.text != text())
        setText(s.text);
    if (s.selectionLength > 0)
        setSelection(s.cursor, s.selectionLength);
    else
        setCursorPosition(s.cursor);
}

bool NumberEdit::fits(const NumberKeys::EditState& state, QChar key) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    const int clientWidth = width() - 2 * frame;
    const int buttonWidth = showButton() ? height() - 2 * frame + 1 : 0;
    const int leftMargin = 2 + textMargins().left();
    const QFontMetrics fm(font());
    // A width of 100, a height of 20, a frame of 1, no text margin and a visible button leave 98 -
    // 19 - 4 - 3 = 72 pixels. A text 66 wide then has 6 left, and a digit 7 wide is refused. The
    // whole text is measured, so the answer suits only a key that is inserted without replacing a
    // selection.
    const int free = clientWidth - buttonWidth - 2 * leftMargin - fm.horizontalAdvance(state.text) - 3;
    return free >= fm.horizontalAdvance(key);
}

NumberKeys::Options NumberEdit::chainOptions()
{
    NumberKeys::Options o;
    o.decimals = m_decimals;
    o.dataAware = isDataAware();
    o.buttonEnabled = embeddedButton()->isEnabled();
    // The chain reads 0 as no limit, so QLineEdit's default of 32767 is passed as that.
    o.maxLength = maxLength() >= 32767 ? 0 : maxLength();
    // Both callbacks hold a pointer to this edit, so the options are built for one key or paste
    // and must not outlive it.
    o.fits = [this](const NumberKeys::EditState& s, QChar key) { return fits(s, key); };
    o.beginEdit = [this] { return beginEdit(); };
    return o;
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    QChar typed = typedCharacter(event);
    // The keypad's decimal key gives "," on Brazilian layouts; it always means the separator.
    if ((event->modifiers() & Qt::KeypadModifier) && typed == QLatin1Char(','))
        typed = QLatin1Char('.');
    if (typed.isNull()) {
        // Keys without a character skip the chain; the derived edit gets them first and QLineEdit
        // takes what is left.
        if (keyDown(event))
            return;
        // Undo and redo would bring back texts the filter never saw: refused like any other key.
        if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            refuse(kNoUndo);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    NumberKeys::EditState s = editState();
    const NumberKeys::Result r = NumberKeys::Press(s, typed, chainOptions());
    if (r.forwardToForm) {
        // On Esc the chain's copy still holds the old text, so it is not applied. The field's
        // value is put back before the window sees the key.
        if (r.restoreField) {
            restoreField();
            selectAll();
        }
        forwardToWindow(event);
        return;
    }
    if (r.clickButton) {
        EmbeddedButtonClick();
        return;
    }
    if (!r.reason.isEmpty())
        refuse(r.reason, r.beep ? EditFeedback::Sound::Beep : EditFeedback::Sound::Silent);
    else if (r.beep)
        EditFeedback::beep();
    if (r.changed)
        applyState(s);
    // Cut and paste arrive here only after the chain has had beginEdit's consent; copy needs none.
    switch (r.clipboard) {
    case NumberKeys::Result::Clipboard::Copy:
        copy();
        break;
    case NumberKeys::Result::Clipboard::Cut:
        cut();
        break;
    case NumberKeys::Result::Clipboard::Paste:
        pasteNumber();
        break;
    case NumberKeys::Result::Clipboard::None:
        break;
    }
}

void NumberEdit::pasteNumber()
{
    if (!canPaste())
        return;
    const QClipboard* clipboard = QApplication::clipboard();
    const QString pasted = clipboard ? clipboard->text() : QString();
    if (pasted.isEmpty())
        return;
    NumberKeys::EditState s = editState();
    // The chain types the paste into an empty state, so it replaces the whole text wherever the
    // caret was: "5" pasted into "120" leaves "5".
    const NumberKeys::Result r = NumberKeys::PasteNumber(s, pasted, chainOptions());
    if (!r.reason.isEmpty()) {
        // Nothing of a paste that cannot go in whole: the text stays as it was.
        refuse(r.reason, r.beep ? EditFeedback::Sound::Beep : EditFeedback::Sound::Silent);
        return;
    }
    applyState(s);
}

void NumberEdit::menuAction(MenuAction action)
{
    switch (action) {
    case MenuAction::Paste:
        pasteNumber();
        break;
    case MenuAction::Cut:
        // The menu does not pass through Press, so cut and delete ask for consent themselves.
        if (beginEdit())
            cut();
        break;
    case MenuAction::Delete:
        if (beginEdit())
            del();
        break;
    case MenuAction::Undo:
    case MenuAction::Redo:
        refuse(kNoUndo);
        break;
    }
}
