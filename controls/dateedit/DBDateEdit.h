#pragma once

#include "dateedit/DataAwareEdit.h"
#include "dateedit/DateEditBase.h"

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
class TXDBDateEdit : public DataAwareEdit<DateEditBase> {
    Q_OBJECT
    Q_PROPERTY(QKeySequence ClickKey READ clickKey WRITE setClickKey)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(Dataset* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool Pesquisa READ pesquisa WRITE setPesquisa)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)
public:
    explicit TXDBDateEdit(QWidget* parent = nullptr);

    QString unfocusedText() const override;

    void ShowCalendar();
    // The calendar's choice.
    void calendarChose(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool exitControl() override;
    void menuAction(MenuAction action) override;
    void dataChange() override;
    bool updateData() override;
    void showPopup() override { ShowCalendar(); }
    void formatChanged() override;
};
