/*
 * Keeps the typed text and the date in m_value in step. Typing reaches m_value through
 * textChanged, while a date set by code or picked in the calendar goes into m_value first and
 * showValue then writes the text, with m_showing raised so that the handler does not read it back.
 * enterControl puts the mask on if it is not there yet, and exitControl completes the text and
 * then accepts, repairs or refuses it.
 */
#include "dateedit/DateEdit.h"

#include "dateedit/DateCalendar.h"
#include "dateedit/DateText.h"
#include "values/Formats.h"

#include <QKeyEvent>

TXDateEdit::TXDateEdit(QWidget* parent)
    : DateEditBase(new TEvBtnDateEdit, QStringLiteral(":/DATEED_CALEN"), parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        // A date shown by the edit itself is already the value; only typing changes it.
        if (!m_showing)
            m_value = valueOfText(text());
    });
}

QDate TXDateEdit::valueOfText(const QString& text) const
{
    return DateText::DateOf(completed(text));
}

void TXDateEdit::formatChanged()
{
    if (m_maskApplied)
        applyMask();
    showValue();
    update();
}

void TXDateEdit::setEditAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

QString TXDateEdit::dateText() const
{
    if (!m_value.isValid())
        return century() ? QStringLiteral("00/00/0000") : QStringLiteral("00/00/00");
    return DateText::FormatDate(m_value, century());
}

void TXDateEdit::setDateText(const QString& text)
{
    m_value = valueOfText(text);
    showValue();
}

void TXDateEdit::setDateValue(const QDate& date)
{
    m_value = date.isValid() ? date : QDate();
    showValue();
}

QString TXDateEdit::inputMaskText() const
{
    const QString sep = Formats::DateSeparator;
    return QStringLiteral("00") + sep + QStringLiteral("00") + sep + QStringLiteral("00")
        + (century() ? QStringLiteral("00") : QString()) + QLatin1Char(';') + baseChar();
}

void TXDateEdit::applyMask()
{
    // The date is read first, because the steps below wipe the text it comes from.
    const QDate value = valueOfText(text());
    m_showing = true;
    setInputMask(QString());
    clear();
    setInputMask(inputMaskText());
    setText(value.isValid() ? DateText::FormatDate(value, century()) : QString());
    m_showing = false;
    m_value = value;
}

void TXDateEdit::showValue()
{
    m_showing = true;
    // Without a date the mask goes too, since a mask would leave its separators standing in an
    // otherwise empty field.
    if (!m_value.isValid()) {
        setInputMask(QString());
        setText(QString());
    } else {
        setText(DateText::FormatDate(m_value, century()));
    }
    m_showing = false;
    if (hasFocus())
        selectAll();
    update();
}

QString TXDateEdit::unfocusedText() const
{
    return m_value.isValid() ? text() : QString();
}

void TXDateEdit::enterControl()
{
    if (!m_maskApplied)
        applyMask();
    selectAll();
    m_maskApplied = true;
    update();
}

bool TXDateEdit::exitControl()
{
    const QString s = completed(text());
    const bool empty = DateText::IsEmptyDate(s);
    if (DateText::IsValidDate(s) || empty) {
        // A valid date keeps its day, month and year here; FixDate only writes it in the form
        // Century asks for. An empty field keeps its text and ends with a null m_value.
        if (!empty)
            setText(DateText::FixDate(s, QDate::currentDate(), century()));
        m_maskApplied = false;
    } else if (!assumeDefault() || isNonexistent(s)) {
        // A day or month that does not exist is the user's to mend, never guessed.
        DateError();
        return false;
    } else {
        // "5/3" completes to "05/03/0000", which is not valid because the year is zero, so it
        // lands here and FixDate supplies this year. A lone "31" also gets the current month, and
        // in April it becomes the 30th.
        setText(DateText::FixDate(s, QDate::currentDate(), century()));
    }
    m_value = valueOfText(text());
    update();
    return true;
}

void TXDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QChar typed = typedCharacter(event);
    if (typed == QChar(13) || typed == QChar(27)) {
        forwardToWindow(event);
        return;
    }
    if (handleButtonLetter(event))
        return;
    if (refusesCharacter(typed))
        return;
    // The separator goes in as a key event of its own, because QLineEdit inserts the text that the
    // event carries.
    if (typed == DateText::TypedSeparator) {
        const QString sep = Formats::DateSeparator;
        QKeyEvent asSeparator(event->type(), Qt::Key_Slash, event->modifiers(), sep);
        QLineEdit::keyPressEvent(&asSeparator);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TXDateEdit::EmbeddedButtonClick()
{
    if (isSignalAssigned("OnBtnClick()"))
        Q_EMIT OnBtnClick();
    else
        ShowCalendar();
}

void TXDateEdit::ShowCalendar()
{
    // A text that names no full date yet, such as "5/3", has left m_value null, so the calendar
    // opens on today.
    TFrmDateEdit::Instance()->open(this, m_value.isValid() ? m_value : QDate::currentDate());
}

void TXDateEdit::calendarChose(const QDate& date)
{
    takeFocusFromPopup();
    setDateValue(date);
    selectAll();
}
