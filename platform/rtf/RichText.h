#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Rich text as the text columns keep it: RTF bytes (code page 1252, \'hh and \u escapes), or
// plain Windows-1252 text written by a plain memo.
namespace Rtf {

// Whether the bytes are RTF (an "{\rtf" header, blanks allowed before it).
bool isRtf(const QByteArray& bytes);
bool isRtf(const QString& text);

// The stored value as bytes: a dataset's text column arrives decoded from Windows-1252, and
// the reader wants the bytes back.
QByteArray storedBytes(const QString& text);

// Fills the document with the rich text (replacing what it held): paragraphs, bold, italic,
// underline, strike-out, font name and size, colours, alignment, indents, tab stops, bullets
// and numbering. Plain text fills it line by line. Never fails; malformed or truncated RTF
// gives what could be read.
void read(const QByteArray& bytes, QTextDocument* document);

// What one line of a grid shows of a text column: rich text as its plain text with the line
// breaks made blanks; any other text as it is.
QString displayLine(const QString& text);

} // namespace Rtf

// The plain text of a stored rich text: paragraphs and line breaks become CR LF (as the memo
// controls of the Windows programs give it), no break after the last paragraph; list markers,
// hidden text and skipped destinations are left out. Plain text comes back as it is, decoded
// from Windows-1252; an empty value gives an empty text.
QString RichtToStr(const QByteArray& text);
QString RichtToStr(const QString& text);
