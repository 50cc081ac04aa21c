#pragma once

#include "dateedit/ButtonEdit.h"
#include "numedit/NumberKeyChain.h"
#include "values/Money.h"

// What the two numeric edits share: the key filter that keeps the text a number with at most
// Decimals decimals fitting the visible width, the fixed text while focused and the
// thousands-separated text when not, ZeroLength, the range check and the calculator.
class NumberEdit : public ButtonEdit {
    Q_OBJECT
    Q_PROPERTY(bool AutoHideCalculator READ autoHideCalculator WRITE setAutoHideCalculator)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(int ZeroLength READ zeroLength WRITE setZeroLength)
public:
    bool autoHideCalculator() const { return m_autoHideCalculator; }
    void setAutoHideCalculator(bool on) { m_autoHideCalculator = on; }
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    int zeroLength() const { return m_zeroLength; }
    void setZeroLength(int length);

    // The number of the current text, exact ("-1234.5"; "0" for none).
    QString numberText() const;
    // The same as a float (the number read by the key filter's rules); NaN while the edit shows
    // an amount that overflowed.
    double ValorTexto() const;
    // The same as an exact amount (rounded half-even past the fourth decimal); an overflow for a
    // number beyond the amounts held, or while the edit shows one.
    Money moneyText() const;
    // The edit shows an amount that overflowed (Money::overflowText()), which is no number: it is
    // never shown, read or written as one (0 least of all) until a number is typed over it.
    bool showsOverflow() const;

    // The range check: the edit's range handler (else the reason shown with a beep), all text
    // selected and the focus kept when the number is out of range. A number beyond the amounts
    // the program holds is refused as too large, whatever the range.
    bool CheckValueRange();

    // What the range check and the other refusals of the edit say.
    static const QString kAboveLimit;
    static const QString kBelowLimit;
    static const QString kNoUndo;

    virtual void ShowCalculator() = 0;
    // The calculator's OK with the text of its display.
    virtual void calculatorOk(const QString& display) = 0;

Q_SIGNALS:
    // Replaces the beep when the value is out of range.
    void OnOutOfRange();

protected:
    NumberEdit(EditButton* button, const QString& glyphResource, QWidget* parent);

    virtual bool rangeFails(double value) const = 0;
    virtual bool isDataAware() const = 0;
    // Whether a key may change the text now (the data link edits, or the edit is writable).
    virtual bool beginEdit() = 0;
    // Whether a paste may run now.
    virtual bool canPaste() const = 0;
    // Esc in the data-aware edit: the field's value comes back.
    virtual void restoreField() {}
    // Keys outside the filter (navigation, Delete, function keys); true when handled.
    virtual bool keyDown(QKeyEvent* event) { Q_UNUSED(event); return false; }
    // The text shown while focused for a number: ZeroLength's padded form or the fixed text.
    QString editText(const QString& number) const;
    // The text shown while not focused: padded, separated or fixed.
    QString displayText(const QString& number) const;

    void keyPressEvent(QKeyEvent* event) override;
    void menuAction(MenuAction action) override;

    void pasteNumber();
    NumberKeys::Options chainOptions();
    // Called when the decimals or the padding changed, to show the number anew.
    virtual void refreshText() = 0;

private:
    NumberKeys::EditState editState() const;
    void applyState(const NumberKeys::EditState& state);
    bool fits(const NumberKeys::EditState& state, QChar key) const;

    bool m_autoHideCalculator = true;
    int m_decimals = 2;
    double m_maxValue = 0.0;
    double m_minValue = 0.0;
    bool m_showSeparator = true;
    int m_zeroLength = 0;
};
