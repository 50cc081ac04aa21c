/*
 * Reads RTF bytes in one forward pass and reports runs of text and paragraph ends to a Sink and,
 * when asked, the source range of each visible character to an observer. The current formats and
 * destination live in m_state, which an opening brace saves on m_stack and a closing one restores.
 * Control words change that state; text goes through byteIn or charIn, where the destination
 * decides whether it is shown, fills a table or is dropped. Shown bytes wait in m_bytes until they
 * are decoded into m_text, and flushText hands m_text to the sink as one run. The font and colour
 * tables fill up along the way, so a sink can look them up during the parse.
 */
#include "rtf/RtfParser.h"

#include "values/Win1252.h"

#include <QStringDecoder>
#include <algorithm>

namespace Rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The fallback is the document's own code page. With \fcharset238 a font's bytes are read as code
// page 1250, whatever \ansicpg says.
int codePageOfCharset(int charset, int fallback)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return fallback;   // 1 (default), 2 (symbol) and the unknown ones
    }
}

// A null name, which 1252 also gets, sends Parser::decode to the Win1252 table.
const char* codecName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    default: return nullptr;
    }
}

// Destinations shown nowhere: their groups are skipped whole even without \*.
bool isSkippedDestination(const QByteArray& w)
{
    static const char* const names[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "annotation", "fldinst", "themedata",
        "colorschememapping", "latentstyles", "datastore", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "generator", "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "shpinst", "shppict",
        "nonshppict", "author", "operator", "title", "subject", "keywords", "comment", "doccomm",
        "template", "pgdsctbl", "upr", "mmathPr", "atnid", "atnauthor", "atrfstart", "atrfend",
        "private", "userprops", "xmlnstbl", "filetbl", "blipuid", "objdata", "sp", "sn", "sv"};
    for (const char* n : names) {
        if (w == n)
            return true;
    }
    return false;
}

// The character properties a control word sets.
void applyCharacterWord(CharFormat& ch, const QByteArray& w, bool hasParam, int param)
{
    // A bare word switches on, a zero switches off: \b and \b1 give bold, \b0 ends it.
    const bool on = !hasParam || param != 0;
    if (w == "plain") {
        ch = CharFormat{};
    } else if (w == "b") {
        ch.bold = on;
    } else if (w == "i") {
        ch.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth"
               || w == "ulwave" || w == "uldashd" || w == "uldashdd" || w == "ulhair") {
        ch.underline = on;
    } else if (w == "ulnone") {
        ch.underline = false;
    } else if (w == "strike" || w == "striked") {
        ch.strike = on;
    } else if (w == "v") {
        ch.hidden = on;
    } else if (w == "f" && hasParam) {
        ch.font = param;
    } else if (w == "fs" && hasParam) {
        // Half points, so the size stays between 1 and 1638 points; \fs24 is 12 points.
        ch.halfPoints = std::clamp(param, 2, 3276);
    } else if (w == "cf") {
        ch.color = std::max(param, 0);
    } else if (w == "highlight" || w == "cb") {
        ch.highlight = std::max(param, 0);
    } else if (w == "super") {
        ch.superscript = 1;
    } else if (w == "sub") {
        ch.superscript = -1;
    } else if (w == "nosupersub") {
        ch.superscript = 0;
    }
}

// The paragraph properties a control word sets.
void applyParagraphWord(ParaFormat& pa, const QByteArray& w, bool hasParam, int param)
{
    // Bounds both ways at 22 inches (31680 / 1440). A word without a number arrives with 0, so a
    // bare \li clears the indent.
    const int twips = std::clamp(param, -31680, 31680);
    if (w == "pard") {
        pa = ParaFormat{};
    } else if (w == "ql") {
        pa.alignment = Alignment::Left;
    } else if (w == "qc") {
        pa.alignment = Alignment::Center;
    } else if (w == "qr") {
        pa.alignment = Alignment::Right;
    } else if (w == "qj" || w == "qd") {
        pa.alignment = Alignment::Justify;
    } else if (w == "li") {
        pa.leftTwips = twips;
    } else if (w == "ri") {
        pa.rightTwips = twips;
    } else if (w == "fi") {
        pa.firstLineTwips = twips;
    } else if (w == "sb") {
        pa.spaceBeforeTwips = std::max(twips, 0);
    } else if (w == "sa") {
        pa.spaceAfterTwips = std::max(twips, 0);
    } else if (w == "tx" && hasParam) {
        // Repeated stops are dropped and the list is capped, so a long row of \tx words cannot
        // grow it without limit.
        if (pa.tabsTwips.size() < 64 && !pa.tabsTwips.contains(twips))
            pa.tabsTwips.append(twips);
    } else if (w == "ls") {
        // \ls tells only that the paragraph is in a list, not of which kind. Bullet is the first
        // assumption, and endParagraph changes it to Numbered when the label text holds a digit.
        pa.list = param > 0 ? ListKind::Bullet : ListKind::None;
    } else if (w == "ilvl") {
        pa.listLevel = std::clamp(param, 0, 8);
    } else if (w == "pnlvlblt") {
        pa.list = ListKind::Bullet;
    } else if (w == "pnlvlbody" || w == "pndec" || w == "pnlvl") {
        // A bullet already chosen withstands \pndec and \pnlvl, but \pnlvlbody overrides it.
        if (pa.list != ListKind::Bullet || w == "pnlvlbody")
            pa.list = ListKind::Numbered;
    }
}

} // namespace

Parser::Parser(const QByteArray& rtf)
    : m_in(rtf)
{
}

// A negative number stands for the \deff font. The pointer leads into m_fonts, which may move when
// another entry is added, so use it at once and don't keep it.
const Font* Parser::font(int number) const
{
    if (number < 0)
        number = m_defaultFont;
    const auto it = m_fontIndex.constFind(number);
    return it == m_fontIndex.constEnd() ? nullptr : &m_fonts[*it];
}

int Parser::codePageNow() const
{
    const Font* f = font(m_state.chars.font);
    return f ? f->codePage : m_ansiCodePage;
}

// The decoder is new on each call and carries nothing over, so the bytes of a multi-byte character
// have to come in together. A page with no usable decoder is read as Windows-1252.
QString Parser::decode(const QByteArray& bytes, int codePage) const
{
    if (const char* name = codecName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return Win1252::decode(bytes);
}

void Parser::parse(Sink& sink)
{
    parse(sink, nullptr);
}

// Each turn of the loop takes one token: a brace, a control word, a hex escape, a control symbol
// or a plain byte. m_pos moves past the token before anything handles it, so observe can report
// m_tokenStart to m_pos as its range. With no brace in the input, reading starts at 0.
void Parser::parse(Sink& sink, SourceObserver* observer)
{
    m_sink = &sink;
    m_observer = observer;
    const int size = int(m_in.size());
    // Whatever stands before the document's opening brace is not part of it.
    m_pos = std::max<qsizetype>(0, m_in.indexOf('{'));
    while (m_pos < size) {
        const char c = m_in[m_pos];
        m_tokenStart = m_pos;
        if (c == '{') {
            ++m_pos;
            m_skipChars = 0;
            beginGroup();
        } else if (c == '}') {
            ++m_pos;
            m_skipChars = 0;
            endGroup();
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const char n = m_in[m_pos];
            if (isLetter(n)) {
                const int start = m_pos;
                while (m_pos < size && isLetter(m_in[m_pos]))
                    ++m_pos;
                // Words are at most 32 letters; a longer one is garbage and matches nothing.
                const QByteArray word = m_in.mid(start, std::min(m_pos - start, 33));
                bool hasParam = false;
                bool negative = false;
                qint64 param = 0;
                // A minus sign belongs to the word only when a digit follows; otherwise it is left
                // to be read as text.
                if (m_pos < size && m_in[m_pos] == '-' && m_pos + 1 < size && isDigit(m_in[m_pos + 1])) {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < size && isDigit(m_in[m_pos])) {
                    hasParam = true;
                    // Capping at every digit keeps the number within int, negated or not, however
                    // many digits come.
                    param = std::min<qint64>(param * 10 + (m_in[m_pos] - '0'), 1 << 30);
                    ++m_pos;
                }
                // One space after a word belongs to it and is swallowed. Without it, m_wordEnd
                // records that the next token touches the word, and whoever replaces that token
                // must put a space in: "Anna" written straight after \b would read as the word
                // \bAnna.
                if (m_pos < size && m_in[m_pos] == ' ')
                    ++m_pos;
                else
                    m_wordEnd = m_pos;
                const int value = int(negative ? -param : param);
                // This comes before the skip checks because the data must be jumped over even in a
                // skipped group: a brace byte in it would upset the nesting. The length is held to
                // what is left of the input.
                if (word == "bin") {
                    // Binary data: its bytes are never text.
                    m_pos += std::clamp(value, 0, size - m_pos);
                    continue;
                }
                if (m_skippedDepth > 0)
                    continue;
                if (m_skipChars > 0) {
                    --m_skipChars;
                    continue;
                }
                controlWord(word, hasParam, value);
            } else if (n == '\'') {
                ++m_pos;
                // Two hex digits; an escape cut short drops the digits it has.
                int byte = 0;
                int digits = 0;
                while (digits < 2 && m_pos < size && hexValue(m_in[m_pos]) >= 0) {
                    byte = byte * 16 + hexValue(m_in[m_pos]);
                    ++m_pos;
                    ++digits;
                }
                // "\'e9" gives 14 * 16 + 9 = 233. A cut one gives nothing and uses up no fallback
                // character.
                if (digits < 2)
                    byte = -1;
                if (m_skippedDepth > 0 || byte < 0)
                    continue;
                if (m_skipChars > 0) {
                    --m_skipChars;
                    continue;
                }
                byteIn(char(byte));
            } else {
                ++m_pos;
                if (m_skippedDepth > 0)
                    continue;
                if (m_skipChars > 0) {
                    --m_skipChars;
                    continue;
                }
                controlSymbol(n);
            }
        } else {
            ++m_pos;
            // Bare line ends only lay out the source: they are no text and don't count as fallback
            // either.
            if (c == '\r' || c == '\n' || m_skippedDepth > 0)
                continue;
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            byteIn(c);
        }
    }
    // Truncated input: what was read still counts.
    flushText();
    // A last paragraph without a mark is closed here. After a final \par there is no content, so
    // no empty paragraph is added.
    if (m_paragraphHasContent)
        endParagraph();
    // This may follow straight on the boundary from endParagraph, so an observer has to accept one
    // with nothing collected since.
    if (m_observer)
        m_observer->boundary();
    m_sink = nullptr;
    m_observer = nullptr;
}

// The range covers the whole token, so a character written as "\'e9" spans four bytes of the
// source.
void Parser::observe(QChar c)
{
    if (m_observer)
        m_observer->character(c, m_tokenStart, m_pos, m_tokenStart == m_wordEnd);
}

// Past MaxDepth a group is counted but not stacked, and its content is ignored until the matching
// brace. This bounds the memory that deeply nested input can take.
void Parser::beginGroup()
{
    if (m_skippedDepth > 0 || m_stack.size() >= MaxDepth) {
        ++m_skippedDepth;
        return;
    }
    m_stack.append(m_state);
    // A \* mark applies to the group it stands in and must not pass to a nested one.
    m_state.starred = false;
}

void Parser::endGroup()
{
    if (m_skippedDepth > 0) {
        --m_skippedDepth;
        return;
    }
    if (m_stack.isEmpty())
        return;   // a stray closing brace
    // The closing group's state is kept because its destination and list kind are still needed
    // once the outer state is back. No text is flushed here: byteIn and charIn do that when the
    // next character has another format.
    const State inner = m_state;
    m_state = m_stack.takeLast();
    if (inner.dest == Dest::FontEntry || (inner.dest == Dest::FontTable && m_state.dest != Dest::FontTable)) {
        // An entry without its closing ';' still counts.
        commitFont();
    }
    // The old-style numbering group describes the paragraph around it.
    if (inner.dest == Dest::Pn && m_state.dest == Dest::Text)
        m_state.para.list = inner.para.list;
}

// Stores the pending entry, if there is one, and starts a blank one. A pending number of -1 means
// no entry, so the closing brace after "{\f0 Arial;}" commits nothing further.
void Parser::commitFont()
{
    // A font number seen again replaces the earlier entry.
    if (m_pendingFontNumber >= 0 && m_fonts.size() < 4096) {
        m_pendingFont.name = m_pendingFont.name.trimmed();
        const auto it = m_fontIndex.constFind(m_pendingFontNumber);
        if (it != m_fontIndex.constEnd()) {
            m_fonts[*it] = m_pendingFont;
        } else {
            // The index holds the place the entry is about to take, so it must be read before the
            // append.
            m_fontIndex.insert(m_pendingFontNumber, int(m_fonts.size()));
            m_fonts.append(m_pendingFont);
        }
    }
    m_pendingFontNumber = -1;
    m_pendingFont = {};
    m_pendingFont.codePage = m_ansiCodePage;
}

void Parser::setDestination(Dest dest)
{
    m_state.dest = dest;
}

// Sends a word to the first handler that fits the destination. The order matters: \f0 inside the
// font table starts an entry, while in the text it selects a font, and a skipped group must not
// change any format.
void Parser::controlWord(const QByteArray& w, bool hasParam, int param)
{
    const bool starred = m_state.starred;
    m_state.starred = false;
    Dest& dest = m_state.dest;

    if (dest == Dest::Skip) {
        // The Unicode text of an alternative (\upr) group is the text to show.
        if (w == "ud")
            dest = Dest::Text;
        return;
    }
    if (starred) {
        if (w == "pn")
            dest = Dest::Pn;
        else if (w == "ud")
            dest = Dest::Text;
        else
            dest = Dest::Skip;
        return;
    }
    if (destinationWord(w))
        return;
    if (dest == Dest::FontTable || dest == Dest::FontEntry) {
        fontTableWord(w, hasParam, param);
        return;
    }
    if (dest == Dest::ColorTable) {
        colorTableWord(w, param);
        return;
    }
    if (documentWord(w, hasParam, param) || textWord(w, param))
        return;
    // A word may set both a character and a paragraph property.
    applyCharacterWord(m_state.chars, w, hasParam, param);
    applyParagraphWord(m_state.para, w, hasParam, param);
}

bool Parser::destinationWord(const QByteArray& w)
{
    Dest& dest = m_state.dest;
    if (w == "fonttbl") {
        flushText();
        dest = Dest::FontTable;
        return true;
    }
    if (w == "colortbl") {
        flushText();
        dest = Dest::ColorTable;
        // An entry left unfinished by an earlier table must not leak into this one.
        m_colorStarted = false;
        m_pendingColor = {};
        return true;
    }
    if (w == "pntext" || w == "listtext") {
        flushText();
        // The label is kept out of the text and serves only to tell numbers from bullets in
        // endParagraph.
        dest = Dest::ListText;
        m_listText.clear();
        return true;
    }
    if (w == "pn") {
        dest = Dest::Pn;
        return true;
    }
    if (isSkippedDestination(w)) {
        flushText();
        dest = Dest::Skip;
        return true;
    }
    return false;
}

void Parser::fontTableWord(const QByteArray& w, bool hasParam, int param)
{
    if (w == "f") {
        // A new \f also closes an entry that had no ';'.
        commitFont();
        m_pendingFont.codePage = m_ansiCodePage;
        m_pendingFontNumber = param;
        // In "{\fonttbl{\f0 Arial;}}" the entry has a group of its own, whose brace can then
        // commit it. In the flat form "{\fonttbl\f0 Arial;}" the destination stays FontTable, as
        // the group around it is not one.
        if (!m_stack.isEmpty() && m_stack.last().dest == Dest::FontTable)
            m_state.dest = Dest::FontEntry;
    } else if (w == "fcharset") {
        m_pendingFont.charset = param;
        m_pendingFont.codePage = codePageOfCharset(param, m_ansiCodePage);
    } else if (w == "cpg" && hasParam) {
        m_pendingFont.codePage = param;
    }
}

// m_colorStarted tells a black entry from an empty one. In "{\colortbl;\red255\green0\blue0;}"
// entry 0 is automatic and entry 1 is red, the one \cf1 picks.
void Parser::colorTableWord(const QByteArray& w, int param)
{
    const auto component = std::uint8_t(std::clamp(param, 0, 255));
    if (w == "red") {
        m_pendingColor.red = component;
        m_colorStarted = true;
    } else if (w == "green") {
        m_pendingColor.green = component;
        m_colorStarted = true;
    } else if (w == "blue") {
        m_pendingColor.blue = component;
        m_colorStarted = true;
    }
}

bool Parser::documentWord(const QByteArray& w, bool hasParam, int param)
{
    if (w == "ansicpg" && hasParam && param > 0)
        m_ansiCodePage = param;
    else if (w == "ansi")
        m_ansiCodePage = 1252;
    else if (w == "mac")
        m_ansiCodePage = 10000;
    else if (w == "pc")
        m_ansiCodePage = 437;
    else if (w == "pca")
        m_ansiCodePage = 850;
    else if (w == "deff")
        m_defaultFont = param;
    else if (w == "uc")
        m_state.ucSkip = std::clamp(param, 0, 16);
    else
        return false;
    return true;
}

bool Parser::textWord(const QByteArray& w, int param)
{
    const Dest dest = m_state.dest;
    if (w == "par" || w == "sect" || w == "page" || w == "row" || w == "nestrow") {
        // The last cell's tab is dropped here: "a\cell b\cell\row" becomes the paragraph "a", tab,
        // "b".
        m_cellPending = false;
        if (dest == Dest::Text)
            endParagraph();
        return true;
    }
    if (w == "cell" || w == "nestcell") {
        // Cells are told apart by a tab; the last cell of a row adds none.
        if (dest == Dest::Text) {
            m_cellPending = true;
            // A cell ends the observer's run, so a placeholder cannot begin in one cell and end in
            // the next.
            if (m_observer)
                m_observer->boundary();
        }
        return true;
    }
    if (w == "u") {
        const int code = param < 0 ? param + 65536 : param;
        charIn(QChar(char16_t(std::clamp(code, 0, 0xFFFF))));
        m_skipChars = m_state.ucSkip;
        return true;
    }
    // \line becomes U+2028 and not a paragraph end, so the text after it keeps the same paragraph
    // format.
    static const struct { const char* word; char16_t ch; } specials[] = {
        {"line", 0x2028}, {"tab", '\t'}, {"emdash", 0x2014},
        {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005}};
    for (const auto& s : specials) {
        if (w == s.word) {
            charIn(QChar(s.ch));
            return true;
        }
    }
    return false;
}

void Parser::controlSymbol(char c)
{
    switch (c) {
    case '*':
        m_state.starred = true;
        return;
    case '\\':
    case '{':
    case '}':
        charIn(QChar(QLatin1Char(c)));
        return;
    case '~':
        charIn(QChar(0x00A0));
        return;
    case '_':
        charIn(QChar(0x2011));
        return;
    case '\r':
    case '\n':
        // A backslash before a line end is a paragraph mark.
        if (m_state.dest == Dest::Text)
            endParagraph();
        return;
    case '\t':
        charIn(QChar(QLatin1Char('\t')));
        return;
    default:
        return;   // \- (optional hyphen), \: (index entry) and the unknown ones show nothing
    }
}

void Parser::byteIn(char byte)
{
    switch (m_state.dest) {
    case Dest::Text: {
        if (m_state.chars.hidden)
            return;
        // The run collected so far ends where the format changes. This comes before the pending
        // cell's tab, so the tab joins the new run.
        if (!(m_state.chars == m_textFormat))
            flushText();
        takePendingCell();
        const int cp = codePageNow();
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = cp;
        // Bytes are gathered, not decoded singly, because a double-byte character may come as two
        // escapes: "\'82\'a0" in code page 932 is one character.
        m_bytes.append(byte);
        m_paragraphHasContent = true;
        if (m_observer) {
            // A byte of a double-byte code page decodes to nothing alone; it is no placeholder.
            const QString one = decode(QByteArray(1, byte), cp);
            observe(one.isEmpty() ? QChar(QChar::ReplacementCharacter) : one.at(0));
        }
        return;
    }
    case Dest::ListText:
        // The label is only searched for digits, which are the same in Windows-1252, so the font's
        // code page is not needed.
        m_listText += Win1252::decode(QByteArray(1, byte));
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        if (byte == ';') {
            commitFont();
        } else if (m_pendingFontNumber >= 0 && m_pendingFont.name.size() < 128) {
            m_pendingFont.name += Win1252::decode(QByteArray(1, byte));
        }
        return;
    case Dest::ColorTable:
        if (byte == ';') {
            // An empty entry is stored too, so that positions in the table match the numbers \cf
            // uses.
            if (m_colors.size() < 4096) {
                Color c = m_pendingColor;
                c.automatic = !m_colorStarted;
                m_colors.append(c);
            }
            m_pendingColor = {};
            m_colorStarted = false;
        }
        return;
    default:
        return;
    }
}

// Takes a character that needs no decoding. Bytes still waiting came earlier in the source, so
// they are flushed first; otherwise this character would overtake them.
void Parser::charIn(QChar c)
{
    switch (m_state.dest) {
    case Dest::Text:
        if (m_state.chars.hidden)
            return;
        if (!(m_state.chars == m_textFormat))
            flushText();
        takePendingCell();
        flushBytes();
        m_text.append(c);
        m_paragraphHasContent = true;
        observe(c);
        return;
    case Dest::ListText:
        m_listText.append(c);
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        if (m_pendingFontNumber >= 0 && c.unicode() >= 0x20 && m_pendingFont.name.size() < 128)
            m_pendingFont.name.append(c);
        return;
    default:
        return;
    }
}

// The tab between cells is written only when more text follows, which is why a row's last cell
// adds none. It has no token in the source, so the observer is not told of it.
void Parser::takePendingCell()
{
    if (!m_cellPending)
        return;
    m_cellPending = false;
    flushBytes();
    m_text.append(QLatin1Char('\t'));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text += decode(m_bytes, m_bytesCodePage);
    m_bytes.clear();
}

void Parser::flushText()
{
    flushBytes();
    // The run goes out with the format it was collected under, which may no longer be the current
    // one; only afterwards is the current format taken for the next run.
    if (!m_text.isEmpty() && m_sink)
        m_sink->text(m_text, m_textFormat);
    m_text.clear();
    m_textFormat = m_state.chars;
}

void Parser::endParagraph()
{
    // The sink must have the paragraph's last run before it gets the paragraph's end.
    flushText();
    ParaFormat format = m_state.para;
    if (format.list != ListKind::None) {
        // A label such as "1." makes the list numbered; one without digits leaves the kind as it
        // was. Only the copy is changed, so the next paragraph is judged by its own label.
        const bool numbered = std::any_of(m_listText.cbegin(), m_listText.cend(), [](QChar c) { return c.isDigit(); });
        if (numbered)
            format.list = ListKind::Numbered;
    }
    if (m_sink)
        m_sink->paragraphEnd(format);
    if (m_observer)
        m_observer->boundary();
    m_paragraphHasContent = false;
    m_listText.clear();
}

} // namespace Rtf
