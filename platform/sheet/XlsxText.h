#pragma once

#include <QString>
#include <QStringView>

// The workbook format's escape inside cell texts: "_xHHHH_" (four hexadecimal digits, either
// case, after a small x) stands for the UTF-16 unit HHHH, which is how a character XML cannot
// carry is written, and how a spreadsheet program reads every such sequence back. A text that
// holds one literally must have its underscore written as "_x005F_".
namespace XlsxText {

// The units of one escape in the file: a text takes at most this many for each of its own.
constexpr int kEscapeLength = 7;

// `text` as it must be handed to libxlsxwriter so that a spreadsheet program reads it back
// unchanged: the underscore of every escape-looking sequence escaped, and the characters the
// writer cannot see or does not escape (U+0000, U+FFFE, U+FFFF) escaped. The writer escapes the
// other control characters itself.
QString escaped(QStringView text);

// How many units of the beginning of `text` fit in `limit` units once escaped (a writer counts its
// limit on the escaped text).
qsizetype fittingLength(QStringView text, qsizetype limit);

// A cell's text as the file holds it, read back as a spreadsheet program reads it: each escape
// decoded once, from left to right ("_x005F_x0041_" is "_x0041_").
QString decoded(QStringView text);

} // namespace XlsxText
