#pragma once

#include "dateedit/DataAwareEdit.h"
#include "numedit/NumberEdit.h"

// The embedded button of the data-aware numeric edit.
class TEvBtnDBNumEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The data-aware numeric edit: the money and quantity edit of the windows. It shows one numeric
// field of the current row (a money field is held exactly), writes it back when the control is
// left or the row is posted, and refuses to let go of a value outside MinValue..MaxValue (the
// focus stays and the post stops). Digits, the separator, Backspace, paste and cut put the
// dataset in edit when auto-edit allows.
class TXDBNumEdit : public DataAwareEdit<NumberEdit> {
    Q_OBJECT
    Q_PROPERTY(QKeySequence ClickKey READ clickKey WRITE setClickKey)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(Dataset* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(bool Pesquisa READ pesquisa WRITE setPesquisa)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)
public:
    explicit TXDBNumEdit(QWidget* parent = nullptr);

    // Allows the embedded button (enabled while a field is bound).
    bool enabledBtn() const { return m_enabledBtn; }
    void setEnabledBtn(bool on);

    QString unfocusedText() const override;

    void ShowCalculator() override;
    void calculatorOk(const QString& display) override;

protected:
    bool exitControl() override;
    QColor unfocusedTextColor() const override;
    bool rangeFails(double value) const override;
    bool isDataAware() const override { return true; }
    bool beginEdit() override;
    bool canPaste() const override;
    void restoreField() override;
    bool keyDown(QKeyEvent* event) override;
    void refreshText() override;
    void dataChange() override;
    bool updateData() override;
    void showPopup() override { ShowCalculator(); }
    bool buttonAllowed() const override { return m_enabledBtn; }

private:
    QString fieldNumber() const;
    // The field holds an amount that overflowed (a sum too large): shown as such, never as 0.
    bool fieldOverflowed() const;

    bool m_enabledBtn = false;
};
