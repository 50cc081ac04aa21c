#pragma once

#include "numedit/NumberEdit.h"

// The embedded button of the plain numeric edit.
class TEvBtnNumEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The plain numeric edit (no data link): its number is Value, set and read by the window.
// Right-aligned; the calculator opens on "C" or the button.
class TXNumEdit : public NumberEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setEditAlignment)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit TXNumEdit(QWidget* parent = nullptr);

    // The number of the text (its digits, the first separator and a leading minus; 0 for none).
    double value() const { return ValorTexto(); }
    // Shows the number with the edit's decimals (or ZeroLength's padding); selected when focused.
    void setValue(double value);
    // The same with an exact amount.
    Money moneyValue() const { return moneyText(); }
    void setMoneyValue(const Money& value);

    bool enabledBtn() const;
    void setEnabledBtn(bool on);
    void setEditAlignment(Qt::Alignment alignment);

    QString unfocusedText() const override;

    void ShowCalculator() override;
    void calculatorOk(const QString& display) override;

public Q_SLOTS:
    void EmbeddedButtonClick() override;

protected:
    void enterControl() override;
    bool exitControl() override;
    bool rangeFails(double value) const override;
    bool isDataAware() const override { return false; }
    bool beginEdit() override { return !isReadOnly(); }
    bool canPaste() const override { return !isReadOnly(); }
    void refreshText() override;

private:
    void showNumber(const QString& number);
};
