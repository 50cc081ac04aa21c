#pragma once

#include <QByteArray>

class QTextDocument;

namespace Rtf {

// The document as RTF that the Windows rich-edit control, Word and LibreOffice read: ANSI
// code page 1252, characters outside ASCII as \'hh, characters outside 1252 as \uN with a '?'
// fallback; paragraphs with alignment, indents, spacing and tab stops, bulleted and numbered
// lists in the rich-edit (\pn) form, and runs with font, size, colour, highlight, bold,
// italic, underline and strike-out. Every paragraph ends with \par, as rich-edit writes it.
QByteArray write(const QTextDocument* document);

} // namespace Rtf
