#include "dateedit/DateEdit.h"

#include "dateedit/DateCalendar.h"
#include "dateedit/DateText.h"
#include "dateedit/EditFeedback.h"
#include "values/Formats.h"

#include <QKeyEvent>

TXDateEdit::TXDateEdit(QWidget* parent)
    : ButtonEdit(new TEvBtnDateEdit, QStringLiteral(":/DATEED_CALEN"), parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        // A date shown by the edit itself is already the value; only typing changes it.
        if (!m_showing)
            m_value = valueOfText(text());
    });
}

QString TXDateEdit::completed(const QString& text) const
{
    return DateText::CompleteDateText(text, m_overCentury, QDate::currentDate().year());
}

QDate TXDateEdit::valueOfText(const QString& text) const
{
    return DateText::DateOf(completed(text));
}

void TXDateEdit::setBaseChar(QChar blank)
{
    if (blank.isNull())
        return;
    m_baseChar = blank;
    if (m_maskApplied)
        applyMask();
    showValue();
    update();
}

void TXDateEdit::setCentury(bool on)
{
    m_century = on;
    if (m_maskApplied)
        applyMask();
    showValue();
    update();
}

bool TXDateEdit::enabledBtn() const
{
    return embeddedButton()->isEnabled();
}

void TXDateEdit::setEnabledBtn(bool on)
{
    embeddedButton()->setEnabled(on);
}

void TXDateEdit::setOverCentury(int pivot)
{
    m_overCentury = std::clamp(pivot, 0, 99);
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
        return m_century ? QStringLiteral("00/00/0000") : QStringLiteral("00/00/00");
    return DateText::FormatDate(m_value, m_century);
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
        + (m_century ? QStringLiteral("00") : QString()) + QLatin1Char(';') + m_baseChar;
}

void TXDateEdit::applyMask()
{
    const QDate value = valueOfText(text());
    m_showing = true;
    setInputMask(QString());
    clear();
    setInputMask(inputMaskText());
    setText(value.isValid() ? DateText::FormatDate(value, m_century) : QString());
    m_showing = false;
    m_value = value;
}

void TXDateEdit::showValue()
{
    m_showing = true;
    if (!m_value.isValid()) {
        setInputMask(QString());
        setText(QString());
    } else {
        setText(DateText::FormatDate(m_value, m_century));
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

void TXDateEdit::DateError()
{
    if (isSignalAssigned("OnDateError()"))
        Q_EMIT OnDateError();
    else
        EditFeedback::beep();
    selectAll();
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
        if (!empty)
            setText(DateText::FixDate(s, QDate::currentDate(), m_century));
        m_maskApplied = false;
    } else if (!m_assumeDefault) {
        DateError();
        return false;
    } else {
        setText(DateText::FixDate(s, QDate::currentDate(), m_century));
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
    TFrmDateEdit::Instance()->open(this, m_value.isValid() ? m_value : QDate::currentDate());
}

void TXDateEdit::calendarChose(const QDate& date)
{
    takeFocusFromPopup();
    setDateValue(date);
    selectAll();
}
