#pragma once

#include "dateedit/PopupWindow.h"
#include "numedit/CalculatorEngine.h"

class QLabel;
class QAbstractButton;

// The pocket calculator of the numeric edits: "Calculadora", a tool window that stays on top.
// Its buttons never take the focus, so every key typed reaches the calculator's key handling
// (digits, the separator, + - * / = Enter % Backspace Esc and the letters C, L, O, T).
class CalculatorPopup : public PopupWindow {
    Q_OBJECT
public:
    CalculatorEngine& engine() { return m_engine; }
    QString displayText() const;

    // Opens on the edit's number (reset, the accumulator takes the number).
    void open(ButtonEdit* edit, double value);
    // One character through the calculator (a key, or the first character of a button).
    void CalcKey(QChar c);
    void BtnOKClick();
    void BtnCancelClick();

protected:
    CalculatorPopup(CalculatorEngine::Variant variant, QPalette::ColorRole displayInk, const QSize& reference);
    virtual void writeBack(const QString& display) = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractButton* addButton(const QString& name, const QString& caption, const QRect& where, const QColor& ink);
    void refresh();

    CalculatorEngine m_engine;
    QLabel* m_display = nullptr;
    QSize m_reference;
};

// The calculator of the plain numeric edits; one instance, created on first use.
class TFrmXNumEdit : public CalculatorPopup {
    Q_OBJECT
public:
    static TFrmXNumEdit* Instance();
    static bool Exists();

protected:
    bool autoHide() const override;
    void writeBack(const QString& display) override;

private:
    TFrmXNumEdit();
};

// The calculator of the data-aware numeric edits; one instance, created on first use.
class TFrmXDBNumEdit : public CalculatorPopup {
    Q_OBJECT
public:
    static TFrmXDBNumEdit* Instance();
    static bool Exists();

protected:
    bool autoHide() const override;
    void writeBack(const QString& display) override;

private:
    TFrmXDBNumEdit();
};
