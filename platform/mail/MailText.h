#pragma once

#include <QByteArray>
#include <QString>

// Texts of the outgoing mail.
namespace MailText {

// The product name: the SMTP sender's name and the subject of its messages.
inline constexpr const char* ProductName = "Quorvane";

// A plain text made safe inside HTML: "&", "<" and ">" escaped, every line break kept as a
// "<br>" followed by the break itself (the senders pass fixed-width lists line by line).
QString htmlFromText(const QString& text);

// An HTML text in ISO-8859-1 bytes; a character outside it is written as a numeric character
// reference, so nothing is lost and nothing becomes "?".
QByteArray latin1Html(const QString& html);

} // namespace MailText
