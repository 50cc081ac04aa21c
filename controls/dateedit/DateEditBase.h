#pragma once

#include "dateedit/ButtonEdit.h"

#include <QChar>

class QKeyEvent;
#include <QString>

// What the plain and the data-aware date edits share: how typed text is completed (OverCentury),
// the options of the repair on exit (AssumeDefault, BaseChar, Century) and of the calendar
// (AutoHideCalendar), the switch of the button, and how a refused date is told (OnDateError,
// else a beep).
class DateEditBase : public ButtonEdit {
    Q_OBJECT
    Q_PROPERTY(bool AssumeDefault READ assumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool AutoHideCalendar READ autoHideCalendar WRITE setAutoHideCalendar)
    Q_PROPERTY(QChar BaseChar READ baseChar WRITE setBaseChar)
    Q_PROPERTY(bool Century READ century WRITE setCentury)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(int OverCentury READ overCentury WRITE setOverCentury)
public:
    bool assumeDefault() const { return m_assumeDefault; }
    void setAssumeDefault(bool on) { m_assumeDefault = on; }
    bool autoHideCalendar() const { return m_autoHideCalendar; }
    void setAutoHideCalendar(bool on) { m_autoHideCalendar = on; }
    QChar baseChar() const { return m_baseChar; }
    void setBaseChar(QChar blank);
    bool century() const { return m_century; }
    void setCentury(bool on);
    bool enabledBtn() const;
    void setEnabledBtn(bool on);
    int overCentury() const { return m_overCentury; }
    void setOverCentury(int pivot);

    // What a refused date says when the window gives no OnDateError of its own.
    static const QString kInvalidDate;
    // What a character that a date cannot hold says.
    static const QString kDateCharacters;

Q_SIGNALS:
    // Replaces the message when a date is refused.
    void OnDateError();

protected:
    DateEditBase(EditButton* button, const QString& glyphResource, QWidget* parent);

    // The typed text with day and month padded and a short or missing year filled in from this
    // year, OverCentury choosing the century of a two-digit year.
    QString completed(const QString& text) const;
    // A refused date: OnDateError or the message through EditFeedback, the text selected to be
    // typed over and the focus kept.
    void DateError();
    // A completed text naming a day or month that does not exist (31/02, 10/13): refused, never
    // repaired into another date.
    bool isNonexistent(const QString& completedText) const;
    // A printable character that no date holds (a letter, a sign) is refused with its reason;
    // true when it was.
    bool refusesCharacter(QChar typed);
    // A typed digit or separator put in place as a masked edit does; false when the key is
    // left to the plain edit.
    bool typeInPlace(QKeyEvent* event, QChar typed);
    // BaseChar or Century changed how a date is written: the edit shows its date anew.
    virtual void formatChanged() = 0;

private:
    bool m_assumeDefault = true;
    bool m_autoHideCalendar = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_century = true;
    int m_overCentury = 0;
};
