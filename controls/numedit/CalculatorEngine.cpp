/*
 * Works on an accumulator, an entry kept as text and one pending operator. Characters build up the
 * entry; an operator or the result button folds it into the accumulator through compute, shows the
 * outcome and empties the entry. The flag m_entered tells a freshly typed operand from an operator
 * pressed again. For 2 + 3 × 4 = the accumulator runs 2, 5, 20.
 */
#include "numedit/CalculatorEngine.h"

#include "numedit/NumberText.h"
#include "values/Formats.h"

#include <algorithm>
#include <cmath>

CalculatorEngine::CalculatorEngine(Variant variant)
    : m_variant(variant)
{
}

void CalculatorEngine::reset()
{
    m_accumulator = 0.0;
    m_entry.clear();
    m_operator = QChar();
    m_entered = false;
}

void CalculatorEngine::open(double value)
{
    // The entry stays empty, so an operator pressed next works on the opened number: open on 5,
    // then + 2 = gives 7.
    reset();
    m_accumulator = value;
    m_display = NumberText::PlainText(value);
}

double CalculatorEngine::entryValue() const
{
    // An entry left as a lone "-" or separator counts as 0, like an empty one.
    return NumberText::ParseNumberText(m_entry);
}

CalculatorEngine::Request CalculatorEngine::key(QChar c)
{
    const QChar separator = Formats::DecimalSeparator;
    if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == MiddleDot)
        c = separator;
    const char16_t u = c.unicode();
    if (c == QChar(8) || (u >= '0' && u <= '9')) {
        appendEntry(c);
    } else if (c == separator) {
        if (!m_entry.contains(separator))
            appendEntry(c);
    } else if (u == 13 || c == QLatin1Char('=')) {
        resultButton();
    } else if (u == 27) {
        clearEntryButton();
    } else if (c == QLatin1Char('%')) {
        percentButton();
    } else if (c == QLatin1Char('*') || c == Multiply) {
        operatorButton(Multiply);
    } else if (c == QLatin1Char('/') || c == Divide) {
        operatorButton(Divide);
    } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        operatorButton(c);
    } else if (c == QLatin1Char('C') || c == QLatin1Char('c')) {
        // In the plain variant C asks the window to cancel and L clears; in the data-aware one C
        // clears and L does nothing.
        if (m_variant == Variant::Plain)
            return Request::Cancel;
        clearButton();
    } else if ((c == QLatin1Char('L') || c == QLatin1Char('l')) && m_variant == Variant::Plain) {
        clearButton();
    } else if (c == QLatin1Char('O') || c == QLatin1Char('o')) {
        return Request::Ok;
    } else if (c == QLatin1Char('T') || c == QLatin1Char('t')) {
        signButton();
    }
    return Request::None;
}

void CalculatorEngine::appendEntry(QChar c)
{
    if (c == QChar(8)) {
        if (m_entry.isEmpty())
            return;
        m_entry.chop(1);
        m_display = m_entry.isEmpty() ? QStringLiteral("0") : m_entry;
        return;
    }
    // The limit counts the separator and a leading minus as well as digits; further characters are
    // ignored.
    if (m_entry.size() >= EntryLength)
        return;
    m_entry += c;
    m_entered = true;
    m_display = m_entry;
}

void CalculatorEngine::clearEntry()
{
    m_entry.clear();
}

void CalculatorEngine::compute()
{
    const double v = entryValue();
    if (m_operator == QLatin1Char('-')) {
        m_accumulator -= v;
    } else if (m_operator == QLatin1Char('+')) {
        m_accumulator += v;
    } else if (m_operator == Divide) {
        if (v == 0.0) {
            // Division by zero drops the whole calculation; the error text is set after reset and
            // stays until the display is next replaced.
            reset();
            m_display = ErrorText;
        } else {
            m_accumulator /= v;
        }
    } else if (m_operator == Multiply) {
        m_accumulator *= v;
    }
}

void CalculatorEngine::showAccumulator()
{
    // Keeps the error left by compute, which would otherwise be overwritten with the 0 of the
    // reset accumulator.
    if (showsError())
        return;
    // Written so that infinity and NaN fail the test too and show the error.
    if (std::fabs(m_accumulator) < 1e15)
        m_display = NumberText::PlainText(m_accumulator);
    else
        m_display = ErrorText;
}

void CalculatorEngine::operatorButton(QChar op)
{
    // With a typed operand and a pending operator, the earlier operation is finished first. With
    // no operator pending, the entry becomes the accumulator. An operator pressed right after
    // another only replaces it: 5 + × 3 = gives 15.
    if (m_entered && !m_operator.isNull()) {
        compute();
        showAccumulator();
        clearEntry();
    } else if (m_accumulator == 0.0 || !m_entry.isEmpty()) {
        m_accumulator = entryValue();
        clearEntry();
    }
    m_operator = op;
    m_entered = false;
}

void CalculatorEngine::resultButton()
{
    if (!m_entered || m_operator.isNull())
        return;
    compute();
    showAccumulator();
    clearEntry();
    m_operator = QChar();
    m_entered = false;
}

void CalculatorEngine::signButton()
{
    if (m_accumulator != 0.0 && m_entry.isEmpty()) {
        m_accumulator = -m_accumulator;
        showAccumulator();
    } else if (!m_entry.isEmpty()) {
        if (m_entry.startsWith(QLatin1Char('-')))
            m_entry.remove(0, 1);
        else
            m_entry.prepend(QLatin1Char('-'));
        m_display = m_entry;
    }
}

void CalculatorEngine::percentButton()
{
    if (m_entry.isEmpty())
        return;
    // The percentage is taken of the accumulator and becomes the new operand: 200 + 10 % puts 20
    // in the entry, and = then gives 220.
    QString text = NumberText::PlainText(entryValue() / 100.0 * m_accumulator);
    // The entry holds 14 characters: only decimals are given up for that, never whole digits.
    const qsizetype point = text.indexOf(Formats::DecimalSeparator);
    const qsizetype wholeLength = point < 0 ? text.size() : point;
    text.truncate(std::max<qsizetype>(EntryLength, wholeLength));
    m_entry = text;
    m_display = m_entry;
}

void CalculatorEngine::clearEntryButton()
{
    // CE and C swap their roles between the variants: here the data-aware one drops everything,
    // while the plain one keeps accumulator and operator, so 8 + 5 CE 3 = gives 11.
    if (m_variant == Variant::DataAware) {
        reset();
    } else {
        clearEntry();
    }
    m_display = QStringLiteral("0");
}

void CalculatorEngine::clearButton()
{
    if (m_variant == Variant::DataAware) {
        clearEntry();
    } else {
        reset();
    }
    m_display = QStringLiteral("0");
}
