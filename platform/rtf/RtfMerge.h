#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Fills "#name#" placeholders of an RTF document with plain-text values, on the RTF source
// itself: everything that is not a replaced placeholder (tables, pictures, page set-up, the
// formatting of the text around) passes byte for byte.
namespace Rtf {

// A placeholder is found in the visible text of one paragraph (or table cell), whatever runs,
// groups or escapes it is spread over; it takes the format of its first character. Each
// paragraph is scanned once from left to right and the scan goes on after each inserted value,
// so a value holding a placeholder is never filled again. Keys are the whole placeholders,
// "#" included ("#campo7#"); unknown ones stay as they are.
QByteArray mergePlaceholders(const QByteArray& rtf, const QHash<QString, QString>& values);

// Plain text as RTF body text: `\`, `{`, `}` escaped, characters of code page 1252 beyond ASCII
// as \'hh, others as \uN with a '?' fallback, line breaks as \line and tabs as \tab.
QByteArray escapeText(const QString& text);

} // namespace Rtf
