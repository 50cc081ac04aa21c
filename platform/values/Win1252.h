#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text blobs and old Pele.ini files hold Windows-1252 bytes.
namespace Win1252 {

QString decode(const QByteArray& bytes);
// nullopt when the text holds a character that Windows-1252 cannot represent:
// the caller reports it instead of storing a silent "?".
std::optional<QByteArray> encode(const QString& text);
// The first character of text that Windows-1252 cannot hold, or a null QChar.
QChar firstUnencodable(const QString& text);

} // namespace Win1252
