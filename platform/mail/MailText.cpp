/*
 * Escapes plain text into HTML, then encodes HTML as single bytes; the second step leaves markup
 * characters alone, so escaping must come first.
 */
#include "MailText.h"

#include <QList>

namespace MailText {

QString htmlFromText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r':
            // Steps over the LF of a CR LF pair, which would otherwise add a second break.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>\r\n");
            break;
        case '\n': out += QLatin1String("<br>\r\n"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray latin1Html(const QString& html)
{
    QByteArray out;
    out.reserve(html.size());
    // Whole code points join surrogate pairs: U+1F600 becomes one reference, &#128512;, not two
    // halves.
    const QList<uint> codes = html.toUcs4();
    for (uint code : codes) {
        if (code < 0x100)
            out += char(code);
        else
            out += "&#" + QByteArray::number(code) + ';';
    }
    return out;
}

} // namespace MailText
