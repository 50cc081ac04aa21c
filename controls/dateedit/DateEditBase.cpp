#include "dateedit/DateEditBase.h"

#include "dateedit/DateText.h"
#include "dateedit/EditFeedback.h"
#include "values/Formats.h"

#include <QKeyEvent>

#include <QDate>

#include <algorithm>

DateEditBase::DateEditBase(EditButton* button, const QString& glyphResource, QWidget* parent)
    : ButtonEdit(button, glyphResource, parent)
{
}

void DateEditBase::setBaseChar(QChar blank)
{
    if (blank.isNull())
        return;
    m_baseChar = blank;
    formatChanged();
}

void DateEditBase::setCentury(bool on)
{
    m_century = on;
    formatChanged();
}

bool DateEditBase::enabledBtn() const
{
    return embeddedButton()->isEnabled();
}

void DateEditBase::setEnabledBtn(bool on)
{
    embeddedButton()->setEnabled(on);
}

void DateEditBase::setOverCentury(int pivot)
{
    m_overCentury = std::clamp(pivot, 0, 99);
}

QString DateEditBase::completed(const QString& text) const
{
    return DateText::CompleteDateText(text, m_overCentury, QDate::currentDate().year());
}

const QString DateEditBase::kInvalidDate = QStringLiteral("Data inválida");
const QString DateEditBase::kDateCharacters = QStringLiteral("Digite a data só com números e barras (dd/mm/aaaa)");

void DateEditBase::DateError()
{
    const bool ownHandler = isSignalAssigned("OnDateError()");
    if (ownHandler)
        Q_EMIT OnDateError();
    refuse(kInvalidDate, EditFeedback::Sound::Beep, ownHandler);
    selectAll();
    setFocus();
}

bool DateEditBase::refusesCharacter(QChar typed)
{
    // Letters and signs would be dropped silently when the date is completed on leaving: the
    // date kept would be a part of what was typed.
    if (typed.isNull() || !typed.isPrint() || typed.isDigit() || typed == Formats::DateSeparator
        || typed == DateText::TypedSeparator || typed == QLatin1Char(' '))
        return false;
    refuse(kDateCharacters);
    return true;
}

bool DateEditBase::isNonexistent(const QString& completedText) const
{
    return DateText::IsNonexistentDate(completedText, QDate::currentDate().year());
}

bool DateEditBase::typeInPlace(QKeyEvent* event, QChar typed)
{
    // As in a masked "dd/mm/yyyy" edit: a digit takes the place of the character under the
    // cursor (stepping over a separator), the separator comes by itself once the day or the
    // month has its two digits, and a separator (or a blank) typed where one stands steps over it.
    Q_UNUSED(event);
    const QChar separator = Formats::DateSeparator;
    if (typed == QLatin1Char(' '))
        typed = separator;
    const bool digit = typed.isDigit();
    if (isReadOnly() || (!digit && typed != separator))
        return false;
    if (hasSelectedText())
        del();
    const int width = century() ? 10 : 8;
    QString t = text();
    int at = cursorPosition();
    if (at < t.size() && t.at(at) == separator) {
        if (!digit) {
            setCursorPosition(at + 1);
            return true;
        }
        ++at;
    }
    if (!digit) {
        if (t.count(separator) >= 2)
            return true;   // a date has two separators
        t.insert(at, typed);
    } else if (at < t.size()) {
        t.replace(at, 1, typed);
    } else {
        const int sectionStart = t.lastIndexOf(separator) + 1;
        if (t.count(separator) < 2 && at - sectionStart >= 2) {
            t.insert(at, separator);
            ++at;
        }
        if (t.size() >= width)
            return true;   // the date is full: nothing more goes in
        t.insert(at, typed);
    }
    setText(t);
    setCursorPosition(at + 1);
    return true;
}
