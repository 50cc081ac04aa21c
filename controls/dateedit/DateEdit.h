#pragma once

#include "dateedit/DateEditBase.h"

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
class TXDateEdit : public DateEditBase {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setEditAlignment)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString DateText READ dateText WRITE setDateText)
    Q_PROPERTY(QDate DateValue READ dateValue WRITE setDateValue)
public:
    explicit TXDateEdit(QWidget* parent = nullptr);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterControl() override;
    bool exitControl() override;
    void formatChanged() override;

private:
    QDate valueOfText(const QString& text) const;
    QString inputMaskText() const;
    void applyMask();
    void showValue();

    QDate m_value;
    bool m_maskApplied = false;
    bool m_showing = false;
};
