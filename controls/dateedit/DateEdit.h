#pragma once

#include "dateedit/ButtonEdit.h"

#include <QDate>

// The embedded button of the plain date edit.
class TEvBtnDateEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The plain date edit (no data link): holds a date of its own. Free typing is completed and
// repaired when the control is left ("5/3" becomes the 5th of March of this year); "C" or the
// button opens the month calendar. The report windows read DateText ("00/00/0000" for no date).
class TXDateEdit : public ButtonEdit {
    Q_OBJECT
    Q_PROPERTY(bool AssumeDefault READ assumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool AutoHideCalendar READ autoHideCalendar WRITE setAutoHideCalendar)
    Q_PROPERTY(QChar BaseChar READ baseChar WRITE setBaseChar)
    Q_PROPERTY(bool Century READ century WRITE setCentury)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(int OverCentury READ overCentury WRITE setOverCentury)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setEditAlignment)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString DateText READ dateText WRITE setDateText)
    Q_PROPERTY(QDate DateValue READ dateValue WRITE setDateValue)
public:
    explicit TXDateEdit(QWidget* parent = nullptr);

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
    void setEditAlignment(Qt::Alignment alignment);

    // The date as "dd/mm/yyyy" ("dd/mm/yy" without century); "00/00/0000" when there is none.
    QString dateText() const;
    // Completes the text given and holds its date (no date when it is empty or not valid).
    void setDateText(const QString& text);
    // A null date means no date.
    QDate dateValue() const { return m_value; }
    void setDateValue(const QDate& date);

    QString unfocusedText() const override;

    void ShowCalendar();
    // The calendar's choice.
    void calendarChose(const QDate& date);

public Q_SLOTS:
    void EmbeddedButtonClick() override;

Q_SIGNALS:
    // Replaces the beep when a date is refused.
    void OnDateError();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterControl() override;
    bool exitControl() override;

private:
    QString completed(const QString& text) const;
    QDate valueOfText(const QString& text) const;
    QString inputMaskText() const;
    void applyMask();
    void showValue();
    void DateError();

    QDate m_value;
    bool m_assumeDefault = true;
    bool m_autoHideCalendar = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_century = true;
    int m_overCentury = 0;
    bool m_maskApplied = false;
    bool m_showing = false;
};
