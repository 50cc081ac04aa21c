#pragma once

#include <QChar>
#include <QString>

// The four-function calculator of the numeric edits, evaluated strictly left to right
// (2 + 3 x 4 = gives 20). The data-aware and the plain edit each have their own variant,
// which differ only in what CE, C and the C/L keys clear.
class CalculatorEngine {
public:
    enum class Variant { DataAware, Plain };
    // What a key asks of the window around the engine.
    enum class Request { None, Ok, Cancel };

    static constexpr int EntryLength = 14;
    static constexpr QChar Multiply = QChar(0x00D7);   // ×
    static constexpr QChar Divide = QChar(0x00F7);     // ÷
    static constexpr QChar MiddleDot = QChar(0x00B7);  // · the separator button
    static inline const QString ErrorText = QStringLiteral("E");

    explicit CalculatorEngine(Variant variant = Variant::DataAware);

    // A fresh start on a number: the accumulator takes it and the display shows it.
    void open(double value);
    void reset();

    // A typed character (or the first character of a button's caption).
    Request key(QChar c);

    // The buttons.
    void appendEntry(QChar c);        // digits, the separator and Backspace
    void operatorButton(QChar op);    // "+", "-", "×", "÷"
    void resultButton();              // "=" and Enter
    void signButton();                // "±"
    void percentButton();             // "%"
    void clearEntryButton();          // "CE"
    void clearButton();               // "C"

    const QString& display() const { return m_display; }
    bool showsError() const { return m_display == ErrorText; }
    double accumulator() const { return m_accumulator; }
    const QString& entry() const { return m_entry; }
    QChar pendingOperator() const { return m_operator; }
    Variant variant() const { return m_variant; }

private:
    double entryValue() const;
    void compute();
    void showAccumulator();
    void clearEntry();

    Variant m_variant;
    double m_accumulator = 0.0;
    QString m_entry;
    QChar m_operator;          // null when none is pending
    bool m_entered = false;    // a character was appended since the last operator
    QString m_display = QStringLiteral("0");
};
