#include "dateedit/DateEditBase.h"

#include "dateedit/DateText.h"
#include "dateedit/EditFeedback.h"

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

void DateEditBase::DateError()
{
    if (isSignalAssigned("OnDateError()"))
        Q_EMIT OnDateError();
    else
        EditFeedback::beep();
    selectAll();
}
