#include "rtf/RtfMerge.h"

#include "rtf/RtfParser.h"
#include "values/Win1252.h"

#include <QVector>
#include <algorithm>

namespace Rtf {

namespace {

struct Visible {
    QChar c;
    int begin;
    int end;
    bool afterWord;
};

struct Edit {
    int begin;
    int end;
    QByteArray bytes;
};

class NoSink final : public Sink {
public:
    void text(const QString&, const CharFormat&) override {}
    void paragraphEnd(const ParaFormat&) override {}
};

// Collects the visible characters of each paragraph and turns the placeholders found in them
// into edits of the source.
class PlaceholderFinder final : public SourceObserver {
public:
    explicit PlaceholderFinder(const QHash<QString, QString>& values)
        : m_values(values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_longest = std::max(m_longest, int(it.key().size()));
    }

    void character(QChar c, int begin, int end, bool afterWord) override
    {
        m_run.append({c, begin, end, afterWord});
    }

    void boundary() override
    {
        scan();
        m_run.clear();
    }

    QVector<Edit> edits;

private:
    void scan()
    {
        QString text;
        text.reserve(m_run.size());
        for (const Visible& v : m_run)
            text.append(v.c);
        qsizetype i = text.indexOf(QLatin1Char('#'));
        while (i >= 0) {
            const qsizetype close = text.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                return;
            const qsizetype length = close - i + 1;
            if (length <= m_longest) {
                const auto value = m_values.constFind(text.mid(i, length));
                if (value != m_values.constEnd()) {
                    replace(int(i), int(close), *value);
                    i = text.indexOf(QLatin1Char('#'), close + 1);
                    continue;
                }
            }
            // The closing mark may open the next placeholder ("##campo1#").
            i = close;
        }
    }

    // The value goes where the first character stood, so it keeps that character's format;
    // the other characters' own tokens go, and the control words and groups between them stay,
    // so the document's groups remain balanced.
    void replace(int first, int last, const QString& value)
    {
        for (int k = first; k <= last; ++k) {
            const Visible& v = m_run[k];
            QByteArray bytes = v.afterWord ? QByteArray(" ") : QByteArray();
            if (k == first)
                bytes += escapeText(value);
            edits.append({v.begin, v.end, bytes});
        }
    }

    const QHash<QString, QString>& m_values;
    int m_longest = 0;
    QVector<Visible> m_run;
};

} // namespace

QByteArray escapeText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\r') {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue;
            out += "\\line ";
        } else if (u == '\n' || u == 0x2028 || u == 0x2029) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;   // control characters have no place in the text
        } else if (u < 0x80) {
            out += char(u);
        } else if (const auto b = Win1252::encode(QString(c)); b && b->size() == 1) {
            out += "\\'" + QByteArray::number(uchar(b->at(0)), 16).rightJustified(2, '0');
        } else {
            // In a group of its own so the one-character fallback count never leaks out.
            out += "{\\uc1\\u" + QByteArray::number(qint16(u)) + "?}";
        }
    }
    return out;
}

QByteArray mergePlaceholders(const QByteArray& rtf, const QHash<QString, QString>& values)
{
    if (values.isEmpty())
        return rtf;
    PlaceholderFinder finder(values);
    NoSink sink;
    Parser(rtf).parse(sink, &finder);
    if (finder.edits.isEmpty())
        return rtf;
    std::sort(finder.edits.begin(), finder.edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    QByteArray out;
    out.reserve(rtf.size() + finder.edits.size() * 16);
    int at = 0;
    for (const Edit& e : std::as_const(finder.edits)) {
        if (e.begin < at)
            continue;   // never happens: each character is replaced at most once
        out.append(rtf.constData() + at, e.begin - at);
        out += e.bytes;
        at = e.end;
    }
    out.append(rtf.constData() + at, rtf.size() - at);
    return out;
}

} // namespace Rtf
