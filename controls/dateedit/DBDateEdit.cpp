/*
 * Ties a freely typed date text to a dataset field through m_link. Field changes arrive in
 * dataChange() and are shown without counting as edits; a key that changes the text first asks the
 * link to start editing, since the edit is read-only until then. On exit the text is completed,
 * checked and rewritten, then leaveField() has the link store it through updateData(), and a
 * refusal keeps the control from being left.
 */
#include "dateedit/DBDateEdit.h"

#include "dateedit/DateCalendar.h"
#include "dateedit/DateText.h"
#include "values/Formats.h"

#include <QKeyEvent>

TXDBDateEdit::TXDBDateEdit(QWidget* parent)
    : DataAwareEdit(new TEvBtnDBDateEdit, QStringLiteral(":/DBDATEED_CALEN"), QStringLiteral(":/DBDATEED_PESQ"),
                    parent)
{
}

void TXDBDateEdit::formatChanged()
{
    m_link->reset();
}

void TXDBDateEdit::dataChange()
{
    const Field* f = m_link->field();
    QString shown;
    if (f && m_link->isActive()) {
        const QVariant v = m_link->dataset()->value(f->name);
        if (v.isValid() && !v.isNull()) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            shown = Formats::date(d);
        }
    }
    showFieldText(shown);
}

QString TXDBDateEdit::unfocusedText() const
{
    const QString s = completed(text());
    // Tests the completed text but returns the typed one; an empty or invalid date shows as
    // nothing.
    return DateText::IsValidDate(s) && !DateText::IsEmptyDate(s) ? text() : QString();
}

bool TXDBDateEdit::updateData()
{
    const Field* f = m_link->field();
    if (!f)
        return true;
    const QString s = completed(text());
    QVariant value;
    if (DateText::IsEmptyDate(s)) {
        value = QVariant();
    } else if (DateText::IsValidDate(s) || (assumeDefault() && !isNonexistent(s))) {
        // The century is requested here whatever century() says, because this text is only turned
        // into a date and never shown.
        value = DateText::DateOf(DateText::FixDate(s, QDate::currentDate(), true));
    } else {
        DateError();
        return false;
    }
    return m_link->dataset()->setValue(f->name, value);
}

bool TXDBDateEdit::exitControl()
{
    const QString s = completed(text());
    const bool empty = DateText::IsEmptyDate(s);
    // Runs before leaveField(), so updateData() reads the completed text; an unchanged text is not
    // set again.
    const auto showFixed = [this, &s] {
        const QString fixed = DateText::FixDate(s, QDate::currentDate(), century());
        if (fixed != text())
            setText(fixed);
    };
    if (DateText::IsValidDate(s) || empty) {
        if (!empty)
            showFixed();
    } else if (!assumeDefault() || isNonexistent(s)) {
        // A part left out is filled in from today; a day or month that does not exist is the
        // user's to mend, never guessed into another date.
        DateError();
        return false;
    } else {
        showFixed();
    }
    return leaveField();
}

void TXDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (linkKeyDown(event))
        return;
    QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed == QChar(13)) {
        forwardToWindow(event);
        return;
    }
    if (typed == QChar(27)) {
        // The field's stored value comes back; the window still sees the key.
        m_link->reset();
        selectAll();
        forwardToWindow(event);
        return;
    }
    if (handleButtonLetter(event))
        return;
    if (refusesCharacter(typed))
        return;
    // Noted before TypedChar() replaces the character, since the branch below must know what was
    // really typed.
    const bool asSeparator = typed == DateText::TypedSeparator;
    typed = DateText::TypedChar(typed);
    const char16_t u = typed.unicode();
    // 8, 22 and 24 are the control characters of Backspace, Ctrl+V and Ctrl+X.
    const bool changesText = u == 8 || u == 22 || u == 24 || (u >= '0' && u <= '9') || u == ' ' || typed == Formats::DateSeparator;
    if (changesText && !m_link->edit())
        return;   // the row cannot be edited: the read-only edit takes no key
    if (typeInPlace(event, typed))
        return;
    if (asSeparator) {
        // The original event still carries the typed character, so a new one with the replaced
        // character goes to QLineEdit.
        QKeyEvent separator(event->type(), Qt::Key_Slash, event->modifiers(), QString(typed));
        QLineEdit::keyPressEvent(&separator);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TXDBDateEdit::menuAction(MenuAction action)
{
    if (action == MenuAction::Cut || action == MenuAction::Paste || action == MenuAction::Delete)
        m_link->edit();
    ButtonEdit::menuAction(action);
}

void TXDBDateEdit::ShowCalendar()
{
    if (!popupAllowed())
        return;
    // A partial date is completed first; if no valid date results, the calendar opens on today.
    const QDate current = DateText::DateOf(completed(text()));
    TFrmDBDateEdit::Instance()->open(this, current.isValid() ? current : QDate::currentDate());
}

void TXDBDateEdit::calendarChose(const QDate& date)
{
    takePopupChoice(DateText::FormatDate(date, century()));
}
