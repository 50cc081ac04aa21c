/*
 * Turns a Qt text document into RTF bytes in one pass over its blocks and fragments. Each block
 * yields its paragraph controls, then one brace group per fragment holding that run's character
 * controls and escaped text. Fonts and colours get their numbers the first time a run or list
 * marker refers to them, in tables shared by the whole pass. The header that lists them is
 * therefore built last and put in front of the body.
 */
#include "rtf/RtfWriter.h"

#include <QColor>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace Rtf {

namespace {

// RTF measures in twips, 1440 to the inch, so 15 per pixel means 96 pixels per inch: a 40 pixel
// margin becomes 600.
int pixelsToTwips(qreal pixels) { return qRound(pixels * 15.0); }

QByteArray number(qint64 n) { return QByteArray::number(n); }

// Text of a run: RTF's own characters escaped, the rest in code page 1252 or Unicode.
void appendText(QByteArray& out, QStringView text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The blank ends the control word and the reader swallows it; without it a tab before
            // "le" would read as \table.
            out += "\\tab ";
        } else if (u == 0x2028 || u == '\n' || u == '\r') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            continue;   // control characters and embedded objects (pictures) are not kept
        } else {
            const QByteArray bytes = encoder.encode(QStringView(&c, 1));
            // A '?' here can only be the encoder's replacement, since a real one took the ASCII
            // branch above. An é encodes to the single byte E9 and is written as \'e9.
            if (!encoder.hasError() && bytes.size() == 1 && bytes != "?") {
                static const char hex[] = "0123456789abcdef";
                const auto b = static_cast<unsigned char>(bytes[0]);
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                encoder.resetState();
                // \u takes a signed 16-bit number; surrogate halves go one by one.
                out += "\\u" + number(qint16(u)) + "?";
            }
        }
    }
}

// Hands out font and colour numbers by position. Entries are only appended, so a number already
// written into the body stays valid.
class Tables {
public:
    int font(const QString& family)
    {
        const int i = m_fonts.indexOf(family);
        if (i >= 0)
            return i;
        m_fonts.append(family);
        return int(m_fonts.size()) - 1;
    }
    int color(const QColor& c)
    {
        // The alpha byte is dropped, so colours that differ only in opacity share one entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        const int i = m_colors.indexOf(rgb);
        if (i >= 0)
            return i + 1;   // entry 0 is the automatic colour
        m_colors.append(rgb);
        return int(m_colors.size());
    }
    // Leaves the outer \rtf1 group open for the body; write() closes it. Entries added after this
    // call would be missing from the tables.
    QByteArray header() const
    {
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            // The bullet of the lists is the Symbol font's own character set.
            const bool symbol = m_fonts[i] == QLatin1String("Symbol");
            out += "{\\f" + number(i) + (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
            appendText(out, m_fonts[i]);
            out += ";}";
        }
        // The lone ';' is entry 0, without components, so the first colour added answers to \cf1.
        out += "}\r\n{\\colortbl ;";
        for (QRgb rgb : m_colors)
            out += "\\red" + number(qRed(rgb)) + "\\green" + number(qGreen(rgb)) + "\\blue" + number(qBlue(rgb)) + ";";
        out += "}\r\n";
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

QString familyOf(const QTextCharFormat& format, const QTextDocument* document)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document->defaultFont().family();
}

int halfPointsOf(const QTextCharFormat& format, const QTextDocument* document)
{
    // Zero when the format sets no point size; the default font in turn gives -1 when it is sized
    // in pixels, hence the two fallbacks. 10.5 points become \fs21.
    qreal points = format.fontPointSize();
    if (points <= 0)
        points = document->defaultFont().pointSizeF();
    if (points <= 0)
        points = 10;
    return qBound(2, qRound(points * 2), 3276);
}

// Writes only the attributes that are on. This relies on the caller opening a new group for each
// run, so that nothing carries over from the run before.
QByteArray charControls(const QTextCharFormat& f, const QTextDocument* document, Tables& tables)
{
    QByteArray out = "\\f" + number(tables.font(familyOf(f, document))) + "\\fs" + number(halfPointsOf(f, document));
    if (f.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    if (f.fontStrikeOut())
        out += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        out += "\\cf" + number(tables.color(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        out += "\\highlight" + number(tables.color(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    return out;
}

QByteArray paragraphControls(const QTextBlock& block, const QTextDocument* document, Tables& tables)
{
    // \pard resets the paragraph to its defaults, which is why left alignment and zero measures
    // below need no control word.
    const QTextBlockFormat f = block.blockFormat();
    QByteArray out = "\\pard";
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\qc";
    else if (a & Qt::AlignJustify)
        out += "\\qj";
    else if ((a & Qt::AlignRight) || ((a & Qt::AlignTrailing) && !(a & Qt::AlignAbsolute)))
        out += "\\qr";
    int left = pixelsToTwips(f.leftMargin());
    int first = pixelsToTwips(f.textIndent());
    if (QTextList* list = block.textList()) {
        const QTextListFormat lf = list->format();
        // Qt counts list indents from 1, RTF levels from 0.
        const int level = qMax(0, lf.indent() - 1);
        const bool bullet = lf.style() == QTextListFormat::ListDisc || lf.style() == QTextListFormat::ListCircle
                         || lf.style() == QTextListFormat::ListSquare;
        const int symbol = tables.font(QStringLiteral("Symbol"));
        // The marker as text for readers without list support, then the rich-edit numbering.
        if (bullet) {
            out += "{\\pntext\\f" + number(symbol) + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + number(symbol)
                 + "\\pnindent360{\\pntxtb\\'b7}}";
        } else {
            out += "{\\pntext " + number(list->itemNumber(block) + 1) + ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1"
                   "\\pnindent360{\\pntxta.}}";
        }
        out += "\\ilvl" + number(level);
        // The marker hangs in the 360 twips left of the text: with no margins of its own, a level
        // 0 item gets \li360\fi-360 and a level 1 item \li720\fi-360.
        left += 360 * (level + 1);
        first -= 360;
    }
    if (left)
        out += "\\li" + number(left);
    if (first)
        out += "\\fi" + number(first);
    if (const int right = pixelsToTwips(f.rightMargin()))
        out += "\\ri" + number(right);
    if (const int before = pixelsToTwips(f.topMargin()))
        out += "\\sb" + number(before);
    if (const int after = pixelsToTwips(f.bottomMargin()))
        out += "\\sa" + number(after);
    for (const QTextOption::Tab& tab : f.tabPositions())
        out += "\\tx" + number(pixelsToTwips(tab.position));
    Q_UNUSED(document);
    return out;
}

} // namespace

QByteArray write(const QTextDocument* document)
{
    Tables tables;
    // Must come before any other font is asked for: the default font has to be number 0, which the
    // header names with \deff0.
    tables.font(document->defaultFont().family());
    QByteArray body;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        body += paragraphControls(block, document, tables);
        body += ' ';
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // The blank separates the last control word from the text; without it \fs24 followed
            // by the text "12" would read as \fs2412.
            body += '{' + charControls(fragment.charFormat(), document, tables) + ' ';
            appendText(body, fragment.text());
            body += '}';
            empty = false;
        }
        if (empty)
            body += '{' + charControls(block.charFormat(), document, tables) + ' ' + '}';
        body += "\\par\r\n";
    }
    // The body has to be complete here, since building it is what filled the tables.
    return tables.header() + "\\viewkind4\\uc1\r\n" + body + "}\r\n";
}

} // namespace Rtf
