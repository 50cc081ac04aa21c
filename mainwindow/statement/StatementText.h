#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The plain text of a stored text column of the statement (a rich-text or a plain
// Windows-1252 value).
namespace StatementText {

QString plainText(const QByteArray& stored);
QString plainText(const QVariant& stored);

} // namespace StatementText
