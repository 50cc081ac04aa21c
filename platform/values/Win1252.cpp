#include "Win1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Win1252 {

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QChar firstUnencodable(const QString& text)
{
    // ICU replaces what it cannot map instead of failing, so check by round trip:
    // whole text first (the usual, clean case), then character by character.
    QStringEncoder whole("windows-1252");
    const QByteArray bytes = whole.encode(text);
    if (!whole.hasError() && decode(bytes) == text)
        return QChar();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        QStringEncoder one("windows-1252");
        const QByteArray b = one.encode(QString(c));
        if (one.hasError() || b.size() != 1 || decode(b) != QString(c))
            return c;
    }
    return QChar();
}

std::optional<QByteArray> encode(const QString& text)
{
    if (!firstUnencodable(text).isNull())
        return std::nullopt;
    QStringEncoder encoder("windows-1252");
    return QByteArray(encoder.encode(text));
}

} // namespace Win1252
