#pragma once

#include <QString>
#include <QStringList>

// The line files the programs hand to their users and mails: the contract statement and the alert
// lists. One writer for the text form and one for the PDF form, so every such file has the same
// bytes and the same pages whichever program or window wrote it.
namespace TextFiles {

inline constexpr int PdfLinesPerPage = 56;

// s padded on the right with blanks to `width` characters, or cut to its first `width`.
QString AjustaStr(const QString& s, int width);

// Writes the lines to a text file: Windows-1252, CR LF after every line, the last one included
// (UTF-8 with a byte-order mark when a line holds a character Windows-1252 has not). The file is
// written under a temporary name and renamed over the target once complete, so no reader ever
// sees half of it and a failure keeps what was there.
bool writeText(const QStringList& lines, const QString& path, QString* error = nullptr);

// Writes the lines as a PDF: A4, margins of 32 points, Arial 12 with a leading of 14, 56 lines a
// page; when the lines fill the last page exactly, an empty page follows. A line wider than the
// 530-point text box is condensed to fit it, so nothing is cut and the page count stays that of
// the lines. Creator and author (in the XMP metadata) are "Quorvane". Also written under a
// temporary name and renamed.
bool writePdf(const QStringList& lines, const QString& path, QString* error = nullptr);

} // namespace TextFiles
