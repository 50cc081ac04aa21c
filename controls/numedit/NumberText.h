#pragma once

#include <QChar>
#include <QString>

// The texts of the numeric edits. Numbers travel between them as decimal text
// ("-1234.56", "0"), so that an amount is never rounded through a binary float.
namespace NumberText {

// The digits and the first decimal separator of a text, in order, read as a number and
// negated when the text begins with "-"; thousands separators, blanks, other signs and
// letters are skipped. Answers the exact decimal text: no leading zeros, no trailing zeros
// after the point, "0" when there is no digit.
QString CollectNumberText(const QString& text, QChar decimalSeparator);
QString CollectNumberText(const QString& text);
// The same number as a float, for the calculator and the floating-point properties.
double ParseNumberText(const QString& text, QChar decimalSeparator);
double ParseNumberText(const QString& text);

// The shortest decimal text of a float, with at most 15 significant digits, never in
// exponent form; "0" for zero.
QString PlainText(double value);
// A decimal text (as CollectNumberText answers) with exactly `decimals` decimals, rounded
// half away from zero, without thousands separators ("fixed text").
QString FixedText(const QString& number, int decimals);
// The same with thousands separators ("separated text").
QString SeparatedText(const QString& number, int decimals);
// The last n characters of a longer text, or the text left-padded with "0" to n characters.
QString ZeroPad(const QString& text, int length);
// The digits of a text only (sign and separator dropped).
QString DigitsOnly(const QString& text);

bool IsNegative(const QString& number);
bool IsZero(const QString& number);

} // namespace NumberText
