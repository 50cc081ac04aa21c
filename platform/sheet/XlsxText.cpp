#include "XlsxText.h"

namespace {

using XlsxText::kEscapeLength;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The unit an escape at `at` stands for, or -1 when none starts there.
int escapeAt(QStringView text, qsizetype at)
{
    if (text.size() - at < kEscapeLength || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void appendEscape(QString& out, char16_t unit)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1String("_x");
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(unit >> shift) & 0xF]);
    out += QLatin1Char('_');
}

// Whether the unit at `at` is written escaped: every underscore that would start an escape,
// overlapping ones too ("_x0041_x0042_" holds two), and the units XML cannot carry that the
// writer leaves as they are.
bool needsEscape(QStringView text, qsizetype at)
{
    const char16_t u = text[at].unicode();
    return u == u'_' ? escapeAt(text, at) >= 0 : u == 0 || u == 0xFFFE || u == 0xFFFF;
}

} // namespace

QString XlsxText::escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (needsEscape(text, i))
            appendEscape(out, text[i].unicode());
        else
            out += text[i];
    }
    return out;
}

qsizetype XlsxText::fittingLength(QStringView text, qsizetype limit)
{
    // An escape cut off at the end would no longer be escaped: counting it whole errs on the short side.
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        length += needsEscape(text, i) ? kEscapeLength : 1;
        if (length > limit)
            return i;
    }
    return text.size();
}

QString XlsxText::decoded(QStringView text)
{
    if (!text.contains(QLatin1String("_x")))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int unit = escapeAt(text, i);
        if (unit >= 0) {
            out += QChar(char16_t(unit));
            i += kEscapeLength;
        } else {
            out += text[i++];
        }
    }
    return out;
}
