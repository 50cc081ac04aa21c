#pragma once

#include "dateedit/ButtonEdit.h"
#include "dateedit/DataAwareEdit.h"

#include <QDate>

// The embedded button of the data-aware date edit.
class TEvBtnDBDateEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The data-aware date edit: shows one date field of a dataset's current row and writes it back
// when the control is left (or the row is posted). It is read-only while the dataset does not
// edit the row; the first digit, separator, Backspace, paste, cut or Delete puts the dataset in
// edit when auto-edit allows. Typing is free and completed on exit like the plain date edit.
class TXDBDateEdit : public DataAwareEdit<ButtonEdit> {
    Q_OBJECT
    Q_PROPERTY(bool AssumeDefault READ assumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool AutoHideCalendar READ autoHideCalendar WRITE setAutoHideCalendar)
    Q_PROPERTY(QChar BaseChar READ baseChar WRITE setBaseChar)
    Q_PROPERTY(bool Century READ century WRITE setCentury)
    Q_PROPERTY(QKeySequence ClickKey READ clickKey WRITE setClickKey)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(Dataset* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(int OverCentury READ overCentury WRITE setOverCentury)
    Q_PROPERTY(bool Pesquisa READ pesquisa WRITE setPesquisa)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)
public:
    explicit TXDBDateEdit(QWidget* parent = nullptr);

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

    QString unfocusedText() const override;

    void ShowCalendar();
    // The calendar's choice.
    void calendarChose(const QDate& date);

Q_SIGNALS:
    // Replaces the beep when a date is refused.
    void OnDateError();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool exitControl() override;
    void menuAction(MenuAction action) override;
    void dataChange() override;
    bool updateData() override;
    void showPopup() override { ShowCalendar(); }

private:
    QString completed(const QString& text) const;
    void DateError();

    bool m_assumeDefault = true;
    bool m_autoHideCalendar = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_century = true;
    int m_overCentury = 0;
};
