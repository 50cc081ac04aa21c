#include "ReportText.h"

#include "values/Win1252.h"

namespace {

// Keeps the visible text of an RTF document: groups of destinations ({\fonttbl ...}, {\*\...})
// are skipped, \par and \line break lines, \'hh is a Windows-1252 byte, \uN a Unicode character.
QString plainFromRtf(const QByteArray& rtf)
{
    QByteArray bytes;
    QString out;
    auto flush = [&] {
        if (!bytes.isEmpty()) {
            out += Win1252::decode(bytes);
            bytes.clear();
        }
    };
    int depth = 0;
    int skipFrom = -1;   // depth at which a skipped destination began
    int ucSkip = 0;      // fallback characters to drop after \uN
    const int n = rtf.size();
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        const bool skipping = skipFrom >= 0;
        if (c == '{') {
            ++depth;
            // "{\*\dest" and the font, colour, style and info tables hold no visible text.
            static const char* const tables[] = {"\\fonttbl", "\\colortbl", "\\stylesheet", "\\info", "\\*", "\\pict", "\\header", "\\footer"};
            if (!skipping)
                for (const char* t : tables)
                    if (rtf.mid(i + 1).startsWith(t)) {
                        skipFrom = depth;
                        break;
                    }
            continue;
        }
        if (c == '}') {
            if (skipFrom == depth)
                skipFrom = -1;
            --depth;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c == '\\' && i + 1 < n) {
            const char d = rtf[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                if (!skipping)
                    bytes.append(d);
                ++i;
                continue;
            }
            if (d == '\'' && i + 3 < n) {
                bool ok = false;
                const char byte = char(rtf.mid(i + 2, 2).toInt(&ok, 16));
                if (ok && !skipping) {
                    if (ucSkip > 0)
                        --ucSkip;
                    else
                        bytes.append(byte);
                }
                i += 3;
                continue;
            }
            int j = i + 1;
            while (j < n && ((rtf[j] >= 'a' && rtf[j] <= 'z') || (rtf[j] >= 'A' && rtf[j] <= 'Z')))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < n && (rtf[k] == '-' || (rtf[k] >= '0' && rtf[k] <= '9'))) {
                ++k;
                while (k < n && rtf[k] >= '0' && rtf[k] <= '9')
                    ++k;
            }
            const QByteArray arg = rtf.mid(j, k - j);
            if (k < n && rtf[k] == ' ')
                ++k;
            i = k - 1;
            if (skipping)
                continue;
            if (word == "par" || word == "line") {
                flush();
                out += QLatin1Char('\n');
            } else if (word == "tab") {
                flush();
                out += QLatin1Char('\t');
            } else if (word == "u" && !arg.isEmpty()) {
                flush();
                int code = arg.toInt();
                if (code < 0)
                    code += 65536;
                out += QChar(char16_t(code));
                ucSkip = 1;
            }
            continue;
        }
        if (!skipping) {
            if (ucSkip > 0) {
                --ucSkip;
                continue;
            }
            bytes.append(c);
        }
    }
    flush();
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace

QString reportRichText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.startsWith("{\\rtf"))
            return plainFromRtf(bytes);
        return Win1252::decode(bytes);
    }
    const QString text = value.toString();
    if (text.startsWith(QLatin1String("{\\rtf")))
        return plainFromRtf(text.toLatin1());
    return text;
}
