/*
 * Null stored values become empty text, string values pass through unchanged, and other values are
 * decoded as Windows-1252 bytes.
 */
#include "StatementText.h"

#include "values/Win1252.h"

namespace StatementText {

QString plainText(const QByteArray& stored)
{
    return Win1252::decode(stored);
}

QString plainText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return plainText(stored.toByteArray());
}

} // namespace StatementText
