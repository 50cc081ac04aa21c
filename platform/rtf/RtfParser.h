#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>

// The rich text kept in the text columns: RTF as the Windows rich-edit control and word
// processors write it. The parser walks it once and hands the text, with the character and
// paragraph formatting in force, to a sink; destinations it does not show (pictures, style
// sheets, document information, fields' instructions, anything marked \*) are skipped whole.
// Malformed or truncated input never fails: the parser yields what it could read.
namespace Rtf {

struct Color {
    bool automatic = true;   // the entry with no components: the reader's default colour
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct Font {
    QString name;
    int charset = 0;
    int codePage = 1252;
};

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;          // index into the font table; -1: the document's default
    int halfPoints = 24;    // \fs
    int color = 0;          // index into the colour table; 0: automatic
    int highlight = 0;      // index into the colour table; 0: none
    bool hidden = false;    // \v: kept out of the text
    int superscript = 0;    // 1 super, -1 sub
    bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Center, Right, Justify };
enum class ListKind { None, Bullet, Numbered };

struct ParaFormat {
    Alignment alignment = Alignment::Left;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstLineTwips = 0;
    int spaceBeforeTwips = 0;
    int spaceAfterTwips = 0;
    QList<int> tabsTwips;
    ListKind list = ListKind::None;
    int listLevel = 0;
    bool operator==(const ParaFormat&) const = default;
};

// What the parser hands out. Text may hold '\t' and QChar::LineSeparator (a line break inside
// the paragraph); each paragraph ends with paragraphEnd.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void text(const QString& text, const CharFormat& format) = 0;
    virtual void paragraphEnd(const ParaFormat& format) = 0;
};

// Where the visible text stands in the source, for tools that rewrite the RTF in place (the
// template merge): each visible character of the body with the bytes of the token that gave it.
// `afterWord` tells that a control word ends right before the token without its delimiting
// blank, so text put there must begin with a blank or it would lengthen that word.
class SourceObserver {
public:
    virtual ~SourceObserver() = default;
    virtual void character(QChar c, int begin, int end, bool afterWord) = 0;
    // A paragraph, a table cell or a row ended: text on either side is not one run.
    virtual void boundary() = 0;
};

class Parser {
public:
    explicit Parser(const QByteArray& rtf);
    // Walks the whole input; the last paragraph is handed out even when no \par ends it.
    void parse(Sink& sink);
    void parse(Sink& sink, SourceObserver* observer);

    const QVector<Font>& fonts() const { return m_fonts; }
    const QVector<Color>& colors() const { return m_colors; }
    int defaultFont() const { return m_defaultFont; }
    // The font of a format's index (the default font for -1), or null.
    const Font* font(int index) const;

    // Groups nested deeper than this are skipped whole (bounds memory on hostile input).
    static constexpr int MaxDepth = 512;

private:
    enum class Dest { Text, FontTable, FontEntry, ColorTable, Skip, ListText, Pn, UnicodeAlt };
    struct State {
        Dest dest = Dest::Text;
        CharFormat chars;
        ParaFormat para;
        int ucSkip = 1;
        bool starred = false;   // a \* opened this group
    };

    void controlWord(const QByteArray& word, bool hasParam, int param);
    // The kinds of control word; those that answer say whether the word was theirs.
    bool destinationWord(const QByteArray& word);
    void fontTableWord(const QByteArray& word, bool hasParam, int param);
    void colorTableWord(const QByteArray& word, int param);
    bool documentWord(const QByteArray& word, bool hasParam, int param);
    bool textWord(const QByteArray& word, int param);
    void controlSymbol(char c);
    void byteIn(char byte);           // a byte of text in the current code page
    void charIn(QChar c);             // a character already decoded
    void flushBytes();
    void flushText();
    void endParagraph();
    void beginGroup();
    void endGroup();
    int codePageNow() const;
    QString decode(const QByteArray& bytes, int codePage) const;
    void setDestination(Dest dest);
    void commitFont();
    void takePendingCell();

    const QByteArray m_in;
    int m_pos = 0;
    Sink* m_sink = nullptr;
    QVector<State> m_stack;
    State m_state;
    int m_skippedDepth = 0;          // groups beyond MaxDepth
    int m_skipChars = 0;             // fallback characters still to drop after \u
    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    QVector<Font> m_fonts;
    QHash<int, int> m_fontIndex;     // \fN -> position in m_fonts
    QVector<Color> m_colors;
    Color m_pendingColor;
    bool m_colorStarted = false;
    Font m_pendingFont;
    int m_pendingFontNumber = -1;
    QByteArray m_bytes;              // undecoded bytes of the current run
    int m_bytesCodePage = 1252;
    QString m_text;                  // decoded text of the current run
    CharFormat m_textFormat;
    bool m_paragraphHasContent = false;
    bool m_cellPending = false;      // a cell ended: a tab goes before the next text
    SourceObserver* m_observer = nullptr;
    int m_tokenStart = 0;            // first byte of the token being read
    int m_wordEnd = -1;              // end of the last control word read without its blank
    void observe(QChar c);
    QString m_listText;              // text of \listtext / \pntext: tells a bullet from a number
};

} // namespace Rtf
