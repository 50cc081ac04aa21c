/*
 * Turns a stored text, RTF or plain, into a QTextDocument, a plain string or one grid line. The
 * readers ask isRtf first; plain text takes a short path, while RTF goes through a Parser that
 * pushes runs and paragraph ends into a sink. A run arrives before the paragraphEnd that carries
 * its paragraph's format, so both sinks fill an open paragraph and settle it at the mark. What a
 * sink has gathered is complete once parse has returned, and only then do result() and finish()
 * run.
 */
#include "rtf/RichText.h"

#include "rtf/RtfParser.h"
#include "values/Win1252.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace Rtf {

namespace {

// Twips to the document's pixels (96 per inch), the unit of QTextBlockFormat's margins.
qreal twipsToPixels(int twips) { return twips / 15.0; }

// Keeps the text and drops the formats. "{\rtf1 one\par two}" arrives as "one", a paragraph end,
// "two" and a last paragraph end, and result() joins them as "one", CR LF, "two".
class PlainTextSink : public Sink {
public:
    void text(const QString& text, const CharFormat&) override
    {
        m_current += text;
    }
    void paragraphEnd(const ParaFormat&) override
    {
        m_paragraphs.append(m_current);
        m_current.clear();
    }
    QString result()
    {
        if (!m_current.isEmpty())
            paragraphEnd({});
        QString all = m_paragraphs.join(QStringLiteral("\r\n"));
        // The parser delivers \line as U+2028 inside a run, so these breaks are still in the
        // joined text.
        all.replace(QChar(0x2028), QStringLiteral("\r\n"));
        return all;
    }

private:
    QStringList m_paragraphs;
    QString m_current;
};

// Builds the document at one cursor that stays in the last block: text goes in first, then
// paragraphEnd formats that block and opens the next. The parser must outlive this sink, which
// looks up fonts and colours in it while the parse is still going on.
class DocumentSink : public Sink {
public:
    DocumentSink(const Parser& parser, QTextDocument* document)
        : m_parser(parser)
        , m_document(document)
        , m_cursor(document)
    {
    }

    void text(const QString& text, const CharFormat& format) override
    {
        // charFormat also clears m_pendingBlock: with this text, the block opened by the last mark
        // belongs to the document.
        const QTextCharFormat f = charFormat(format);
        // A paragraph's own format (its list marker's font) is that of its first run.
        if (m_cursor.atBlockStart() && m_cursor.block().length() <= 1)
            m_cursor.setBlockCharFormat(f);
        m_cursor.insertText(text, f);
        m_empty = false;
    }

    void paragraphEnd(const ParaFormat& format) override
    {
        QTextBlockFormat block;
        switch (format.alignment) {
        // AlignAbsolute keeps left and right from being swapped in right-to-left paragraphs.
        case Alignment::Left: block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
        case Alignment::Center: block.setAlignment(Qt::AlignHCenter); break;
        case Alignment::Right: block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case Alignment::Justify: block.setAlignment(Qt::AlignJustify); break;
        }
        // At 15 twips a pixel, an indent of 720 twips becomes 48 pixels.
        block.setLeftMargin(twipsToPixels(format.leftTwips));
        block.setRightMargin(twipsToPixels(format.rightTwips));
        block.setTextIndent(twipsToPixels(format.firstLineTwips));
        block.setTopMargin(twipsToPixels(format.spaceBeforeTwips));
        block.setBottomMargin(twipsToPixels(format.spaceAfterTwips));
        if (!format.tabsTwips.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            for (int t : format.tabsTwips)
                tabs.append(QTextOption::Tab(twipsToPixels(t), QTextOption::LeftTab));
            block.setTabPositions(tabs);
        }
        // This replaces the whole block format, list membership included, so it has to come before
        // the block joins a list.
        m_cursor.setBlockFormat(block);
        if (format.list != ListKind::None) {
            const auto style = format.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
            const int indent = format.listLevel + 1;
            // Neighbouring paragraphs of the same kind and level share one QTextList, which makes
            // their numbers run on. A change of either, or a paragraph outside lists, leads to a
            // new list.
            if (m_list && m_listStyle == style && m_listIndent == indent) {
                m_list->add(m_cursor.block());
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(style);
                listFormat.setIndent(indent);
                m_list = m_cursor.createList(listFormat);
                m_listStyle = style;
                m_listIndent = indent;
            }
            // The list's own indent stands for the RTF hanging indent.
            QTextBlockFormat inList = m_cursor.blockFormat();
            // Starting from the cursor's format, not from block, keeps the list membership just
            // set.
            inList.setLeftMargin(0);
            inList.setTextIndent(0);
            m_cursor.setBlockFormat(inList);
        } else {
            m_list = nullptr;
        }
        m_lastBlockFormat = block;
        // The default block format keeps the new block from inheriting this one's list and
        // margins; its own mark will set them.
        m_cursor.insertBlock(QTextBlockFormat(), m_cursor.charFormat());
        m_pendingBlock = true;
    }

    void finish()
    {
        // Every paragraph ended with a mark, as rich-edit controls write it: the block the last
        // mark opened is not part of the text.
        if (m_pendingBlock) {
            m_cursor.deletePreviousChar();
        }
    }

private:
    QTextCharFormat charFormat(const CharFormat& f)
    {
        m_pendingBlock = false;
        QTextCharFormat c;
        c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
        c.setFontItalic(f.italic);
        c.setFontUnderline(f.underline);
        c.setFontStrikeOut(f.strike);
        if (const Font* font = m_parser.font(f.font); font && !font->name.isEmpty())
            c.setFontFamilies({font->name});
        c.setFontPointSize(f.halfPoints / 2.0);
        const QVector<Color>& colors = m_parser.colors();
        // Index 0, an index past the table and an automatic entry leave the colour unset, so the
        // document's default shows.
        if (f.color > 0 && f.color < colors.size() && !colors[f.color].automatic) {
            const Color& k = colors[f.color];
            c.setForeground(QColor(k.red, k.green, k.blue));
        }
        if (f.highlight > 0 && f.highlight < colors.size() && !colors[f.highlight].automatic) {
            const Color& k = colors[f.highlight];
            c.setBackground(QColor(k.red, k.green, k.blue));
        }
        if (f.superscript > 0)
            c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (f.superscript < 0)
            c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return c;
    }

    const Parser& m_parser;
    QTextDocument* m_document;
    QTextCursor m_cursor;
    QTextList* m_list = nullptr;
    QTextListFormat::Style m_listStyle = QTextListFormat::ListDisc;
    int m_listIndent = 0;
    QTextBlockFormat m_lastBlockFormat;
    bool m_pendingBlock = false;
    bool m_empty = true;
};

} // namespace

bool isRtf(const QByteArray& bytes)
{
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

bool isRtf(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

QByteArray storedBytes(const QString& text)
{
    if (const auto bytes = Win1252::encode(text))
        return *bytes;
    // Text that did not come from the column: RTF keeps its markup in ASCII, so UTF-8 costs at
    // most the odd character of a plain run.
    return text.toUtf8();
}

void read(const QByteArray& bytes, QTextDocument* document)
{
    document->clear();
    if (!isRtf(bytes)) {
        QString text = Win1252::decode(bytes);
        // The pair goes first; otherwise the CR of a CR LF would become a line break of its own.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        document->setPlainText(text);
        return;
    }
    Parser parser(bytes);
    DocumentSink sink(parser, document);
    parser.parse(sink);
    sink.finish();
}

} // namespace Rtf

QString RichtToStr(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    if (!Rtf::isRtf(text))
        return Win1252::decode(text);
    Rtf::Parser parser(text);
    Rtf::PlainTextSink sink;
    parser.parse(sink);
    return sink.result();
}

// Plain text returns untouched, so characters outside Windows-1252 survive; only RTF is turned
// back into bytes for the parser.
QString RichtToStr(const QString& text)
{
    if (!Rtf::isRtf(text))
        return text;
    return RichtToStr(Rtf::storedBytes(text));
}

QString Rtf::displayLine(const QString& text)
{
    if (!isRtf(text))
        return text;
    QString plain = RichtToStr(text);
    // Replacing the pair first gives one blank per break, not two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    plain.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return plain.trimmed();
}
