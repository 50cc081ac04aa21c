/*
 * Reads the first sheet of an .xlsx workbook one row at a time, inflating each XML part in small
 * chunks so that memory does not grow with the length of the sheet. open() goes through the
 * relationships, the workbook, the shared texts and the styles, in that order, and leaves the
 * sheet part open at its start; each readRow() then pulls tokens from it up to the next row's end.
 * XmlPart does the pulling for all of them, checking sizes, text lengths and nesting as the bytes
 * arrive. One Stop object is shared by the parts: once a limit is passed or the caller cancels,
 * next() returns false everywhere, and the loops unwind to the public method that turns the stop
 * into a message.
 */
#include "XlsxReader.h"

#include "NumberFormat.h"
#include "XlsxText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace {

// zip_discard() closes the archive without writing anything back, which suits one opened for
// reading only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Groups the digits the Brazilian way for the messages, so 1048576 becomes "1.048.576".
QString count(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

// Why the reading stopped early, shared by every part of one workbook.
struct Stop {
    // Empty as long as no limit was passed; any() relies on that, so refuse() needs a text that is
    // not empty.
    QString beyond;          // the limit passed, for the message
    bool cancelled = false;

    bool any() const { return cancelled || !beyond.isEmpty(); }
    void refuse(const QString& what)
    {
        // The first limit passed is kept, so the message names the cause and not something met
        // while the reading unwinds.
        if (beyond.isEmpty())
            beyond = what;
    }
};

// QXmlStreamReader keeps a whole tag, or a whole text between two tags, before it reports it. This
// follows the bytes as they are fed to it and tells when one of these pieces grows beyond a bound,
// before the reader has to hold it.
class MarkupGuard {
public:
    explicit MarkupGuard(qint64 maxBytes) : m_max(maxBytes) {}

    // false when the piece under way is longer than the bound.
    bool feed(const char* data, qsizetype size)
    {
        const char* p = data;
        const char* const end = data + size;
        while (p < end) {
            // Text is skipped in one run up to the next '<', while markup has to go through step()
            // byte by byte.
            if (m_state == Text) {
                const void* lt = std::memchr(p, '<', size_t(end - p));
                const qsizetype run = lt ? static_cast<const char*>(lt) - p : end - p;
                m_length += run;
                // The length carries over from one call to the next, so a text split between
                // chunks is still measured whole: with a bound of 100, 60 bytes at the end of one
                // chunk and 60 at the start of the next give 120, and the second call returns
                // false.
                if (m_length > m_max)
                    return false;
                if (!lt)
                    return true;
                p = static_cast<const char*>(lt) + 1;
                m_state = Open;
                // The '<' has already been consumed here, so it counts as the first byte of the
                // new piece.
                m_length = 1;
                continue;
            }
            step(*p++);
            // When step() has just ended a piece the length is back at 0, so its closing '>' is
            // counted with the text that follows.
            if (++m_length > m_max)
                return false;
        }
        return true;
    }

private:
    // Open is the state right after '<', and Bang the one after "<!" while it is not yet known
    // whether a comment, a CDATA section or a declaration follows. The others last until their own
    // closing mark.
    enum State { Text, Open, Tag, Quoted, Bang, Comment, CData, Instruction, Declaration };

    void endPiece()
    {
        m_state = Text;
        m_length = 0;
    }

    void step(char c)
    {
        switch (m_state) {
        case Text:
            break;
        case Open:
            if (c == '?') {
                m_state = Instruction;
                m_run = 0;
            } else if (c == '!') {
                m_state = Bang;
                m_head.clear();
            } else {
                // The character is already part of the tag, so it is stepped again in the new
                // state instead of being lost.
                m_state = Tag;
                step(c);
            }
            break;
        case Tag:
            // A '>' inside a quoted attribute value does not close the tag: in <a b="x>y"> only
            // the last one does.
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = Quoted;
            } else if (c == '>') {
                endPiece();
            }
            break;
        case Quoted:
            if (c == m_quote)
                m_state = Tag;
            break;
        case Bang: {
            // The characters after "<!" are gathered until they equal one of the two openers or
            // can no longer become one. "[CD" is still a possible CDATA section, while the "D" of
            // "<!DOCTYPE" fits neither and makes it a declaration.
            m_head += c;
            static const QByteArray comment("--"), cdata("[CDATA[");
            if (m_head == comment) {
                m_state = Comment;
                m_run = 0;
            } else if (m_head == cdata) {
                m_state = CData;
                m_run = 0;
            } else if (!comment.startsWith(m_head) && !cdata.startsWith(m_head)) {
                m_state = Declaration;
                m_nesting = 0;
                // Handled again as part of the declaration, since it may itself be a bracket or
                // the closing '>'.
                step(c);
            }
            break;
        }
        case Comment:
            // The run counts the dashes just before this character, so "-->" and "--->" both end
            // the comment. It starts at 0 after the opener, so the dashes of "<!--" do not count
            // towards the end.
            if (c == '>' && m_run >= 2)
                endPiece();
            else
                m_run = c == '-' ? m_run + 1 : 0;
            break;
        case CData:
            // Works as for comments, with brackets: a single ']' followed by '>' is still data.
            if (c == '>' && m_run >= 2)
                endPiece();
            else
                m_run = c == ']' ? m_run + 1 : 0;
            break;
        case Instruction:
            if (c == '>' && m_run > 0)
                endPiece();
            else
                m_run = c == '?' ? 1 : 0;
            break;
        case Declaration:
            // A DOCTYPE may hold declarations of its own between '[' and ']', each with its '>',
            // so only a '>' outside the brackets ends the piece.
            if (c == '[')
                ++m_nesting;
            else if (c == ']')
                --m_nesting;
            else if (c == '>' && m_nesting <= 0)
                endPiece();
            break;
        }
    }

    qint64 m_max;
    qint64 m_length = 0;
    State m_state = Text;
    char m_quote = 0;
    // Closing characters seen in a row just before the current one: '-' in a comment, ']' in
    // CDATA, '?' in an instruction. It is reset on entering each of these states.
    int m_run = 0;
    int m_nesting = 0;
    QByteArray m_head;
};

// An XML part of the archive read as it is inflated: QXmlStreamReader asks for more whenever its
// data runs out, so that a sheet of any length takes a few buffers of memory. The part's unpacked
// size is checked in the archive's directory and counted again while inflating, since the directory
// may say less than the data holds.
class XmlPart {
public:
    XmlPart(zip_t* zip, zip_int64_t index, const XlsxLimits& limits, qint64 maxBytes, Stop* stop)
        : m_guard(limits.markupBytes), m_limits(limits), m_maxBytes(maxBytes), m_stop(stop)
    {
        // locate() gives a negative index for a part that the archive lacks. The object then stays
        // closed, and a caller that goes on to next() without asking isOpen() gets false at once,
        // as feed() has no file to read.
        if (index < 0)
            return;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0) {
            if (st.valid & ZIP_STAT_NAME)
                m_name = QString::fromUtf8(st.name);
            if (st.valid & ZIP_STAT_SIZE) {
                m_declaredSize = qint64(st.size);
                // Refused before the file is opened, so nothing of an oversized part is inflated.
                // The stop is set too, which lets callers tell this from a part that is simply
                // absent.
                if (st.size > zip_uint64_t(maxBytes)) {
                    tooLarge();
                    return;
                }
            }
        }
        m_file.reset(zip_fopen_index(zip, zip_uint64_t(index), 0));
    }

    bool isOpen() const { return m_file != nullptr; }
    QXmlStreamReader& xml() { return m_xml; }
    const XlsxLimits& limits() const { return m_limits; }
    // -1 when the archive's directory gives no size.
    qint64 declaredSize() const { return m_declaredSize; }
    qint64 bytesRead() const { return m_bytesRead; }
    // Called after each piece inflated; false gives up the reading.
    std::function<bool()> onChunk;

    void refuse(const QString& what) { m_stop->refuse(what); }

    // The next token, feeding the reader from the archive; false at the end, on an error, or once
    // the reading was stopped.
    bool next()
    {
        for (;;) {
            if (m_stop->any())
                return false;
            if (m_xml.atEnd() && m_xml.error() == QXmlStreamReader::NoError && m_started)
                return false;
            m_xml.readNext();
            // This error is how QXmlStreamReader asks for more data: after addData(), readNext()
            // resumes where it stopped. Any other result, a real error included, is final for this
            // call.
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_started = true;
                // refuse() sets the stop, which the return below checks, so the element that goes
                // too deep is never handed to the caller.
                if (m_xml.isStartElement() && ++m_depth > m_limits.depth)
                    refuse(QStringLiteral("elementos uns dentro dos outros em mais de %1 níveis").arg(m_limits.depth));
                else if (m_xml.isEndElement())
                    --m_depth;
                return m_xml.error() == QXmlStreamReader::NoError && !m_xml.atEnd() && !m_stop->any();
            }
            if (m_inflated) {
                // All of the part has been read: either it ended after its root element, or it is cut short.
                return false;
            }
            if (!feed())
                return false;
        }
    }

    // Whether the part could not be read to its end (inflating failed or the XML is broken).
    bool failed() const
    {
        if (m_readError)
            return true;
        // When the data ends right after the root element, the reader still reports a premature
        // end because it cannot know that nothing more will come. That counts as complete only if
        // the caller has seen the root close.
        const auto e = m_xml.error();
        return e != QXmlStreamReader::NoError && !(e == QXmlStreamReader::PrematureEndOfDocumentError && m_rootClosed);
    }
    QString failure() const
    {
        return m_readError ? QStringLiteral("os dados compactados não puderam ser lidos até o fim") : m_xml.errorString();
    }
    // To be called on the root's end tag by whoever reads a part to its end and then asks
    // failed(); otherwise a complete part would be taken for a truncated one.
    void rootClosed() { m_rootClosed = true; }

    // The text of the current element up to its end (the reader must be on its start); `sofar`
    // characters of the same cell were read before it. A cell's text (`escaped`) comes as a
    // spreadsheet program reads it, its escapes decoded; the limit counts what it holds then,
    // while the file may spend up to an escape's length on each character.
    QString elementText(qsizetype sofar = 0, bool escaped = false)
    {
        // Gives back an empty text and leaves the stop set, so callers have to look at the stop
        // before they use the result.
        auto tooLong = [this] {
            refuse(QStringLiteral("um texto com mais de %1 caracteres").arg(count(m_limits.cellChars)));
            return QString();
        };
        // Two checks work together for escaped text: this wider bound caps the memory while the
        // raw text is gathered, and the exact limit is applied after decoding, when the text may
        // have become shorter.
        const qsizetype stored = qsizetype(m_limits.cellChars) * (escaped ? XlsxText::kEscapeLength : 1);
        QString text;
        // Text inside nested elements is joined in as well. The loop ends on the element's own end
        // tag, already consumed, so callers that track their own depth must not count this
        // element.
        int depth = 1;
        // next() may also return false midway, on a stop or an error, and the text gathered so far
        // is then returned.
        while (depth > 0 && next()) {
            if (m_xml.isStartElement()) {
                ++depth;
            } else if (m_xml.isEndElement()) {
                --depth;
            } else if (m_xml.isCharacters()) {
                text += m_xml.text();
                if (sofar + text.size() > stored)
                    return tooLong();
            }
        }
        if (escaped) {
            text = XlsxText::decoded(text);
            if (sofar + text.size() > m_limits.cellChars)
                return tooLong();
        }
        return text;
    }

private:
    void tooLarge()
    {
        // The shift turns bytes into whole megabytes: 104857600 >> 20 is 100.
        refuse(QStringLiteral("a parte %1 tem mais de %2 MB descompactada").arg(m_name).arg(count(m_maxBytes >> 20)));
    }

    bool feed()
    {
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        const zip_int64_t n = m_file ? zip_fread(m_file.get(), chunk.data(), zip_uint64_t(chunk.size())) : -1;
        // Also reached with no open file, where n is set to -1 above.
        if (n < 0) {
            m_readError = true;
            return false;
        }
        // The empty chunk still goes through the rest once. If the reader then asks for more
        // again, next() sees this flag and ends instead of reading on.
        if (n == 0)
            m_inflated = true;
        m_bytesRead += n;
        if (m_bytesRead > m_maxBytes) {
            tooLarge();
            return false;
        }
        // The guard has to see the bytes before addData(), or the reader would already be holding
        // the piece that is too long.
        if (!m_guard.feed(chunk.constData(), qsizetype(n))) {
            refuse(QStringLiteral("um trecho de XML de mais de %1 MB sem marcação").arg(count(m_limits.markupBytes >> 20)));
            return false;
        }
        chunk.truncate(qsizetype(n));
        m_xml.addData(chunk);
        m_started = true;
        // Comes after the byte count is updated, so the callback can work out its progress from
        // bytesRead().
        if (onChunk && !onChunk()) {
            m_stop->cancelled = true;
            return false;
        }
        return true;
    }

    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    QXmlStreamReader m_xml;
    MarkupGuard m_guard;
    // A reference, as m_stop is a pointer: both belong to the owner of the part and must outlive
    // it.
    const XlsxLimits& m_limits;
    qint64 m_maxBytes;
    Stop* m_stop;
    QString m_name;
    qint64 m_declaredSize = -1;
    qint64 m_bytesRead = 0;
    int m_depth = 0;
    bool m_inflated = false;
    bool m_readError = false;
    bool m_started = false;
    bool m_rootClosed = false;
};

// An empty text counts as blank too.
bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// A missing attribute gives an empty string, the same as one written empty, so callers test with
// isEmpty().
QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// A relationship id ("r:id"), whatever prefix the file gives its namespace.
QString relationshipId(const QXmlStreamReader& xml)
{
    // An "id" without a namespace is an ordinary attribute and is passed over.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// Column index (0 = A) of a reference such as "AB12"; -1 when it has no letters, -2 when it is
// beyond the last column (read no further than that, so that no length of letters overflows).
int columnOf(QStringView reference, int columns)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Letters are digits from 1 to 26 with no zero. For "AB12", A gives 1, B gives 1 * 26 + 2
        // = 28, the '1' ends the loop, and the result is index 27. Lower-case letters count the
        // same.
        column = column * 26 + (u - u'A' + 1);
        if (column > columns)
            return -2;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

QString lastColumnName(int columns)
{
    QString name;
    // The inverse of columnOf(), from a count: for 28, (28 - 1) % 26 = 1 gives 'B', then n becomes
    // 27 / 26 = 1 and gives 'A' in front, so "AB". Subtracting 1 each time is needed because the
    // letters have no zero.
    for (int n = columns; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString folderOf(const QString& partPath)
{
    // The slash is kept so that a relative target can be appended directly: "xl/workbook.xml"
    // gives "xl/", and a path at the root gives an empty folder.
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : partPath.left(slash + 1);
}

QString relationshipsOf(const QString& partPath)
{
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    return folderOf(partPath) + QStringLiteral("_rels/") + partPath.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target as a path inside the archive.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    // A leading slash means the root of the archive; otherwise the target is relative to the
    // folder. "../media/a.xml" from "xl/sheets/" becomes "xl/media/a.xml", and a ".." with nothing
    // left to remove is dropped.
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == u"..")
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != u".")
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// Serial day number of an ISO date-time, as a number cell would hold it.
double serialOf(const QString& iso, bool date1904)
{
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A text whose full form is not understood may still begin with a usable date, taken at
    // midnight. With neither, the serial is 0.
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        return 0;
    // Day 0 is 30 December 1899 because spreadsheet serials count a 29 February 1900 that never
    // existed, so dates from March 1900 on agree. "2024-01-01T12:00:00" gives 45292 days plus
    // 43200000 / 86400000, which is 45292.5.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = double(base.daysTo(dt.date()));
    return days + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

} // namespace

struct XlsxReader::Private {
    XlsxLimits limits;
    // Negative keeps every column; otherwise only the columns with an index below it are stored.
    int keptColumns = -1;
    std::function<bool(int)> stringsProgress;

    std::unique_ptr<zip_t, ZipCloser> zip;
    QString fileName;
    QString error;
    Failure failure = Failure::None;
    Stop stop;
    QString sheetName;
    bool date1904 = false;
    // The shared texts, one after the other in UTF-8, and where each ends: a few bytes a text
    // beyond the text itself.
    QByteArray stringPool;
    // Text i runs from the end of text i - 1 to its own end: "ab", "" and "c" give the ends 2, 2
    // and 3. The offsets are 32-bit, so they can address a pool of up to 4 GiB.
    QList<quint32> stringEnds;
    QHash<int, QString> customFormats;   // numFmtId -> code
    // A cell's style number is a position in this list, so an entry must never be skipped while
    // reading.
    QList<int> cellFormats;              // cellXfs index -> numFmtId
    QHash<int, QString> formatOfStyle;   // cache of cellXfs index -> code
    // Declared after the archive so that it is destroyed before it, as its open file belongs to
    // the archive.
    std::unique_ptr<XmlPart> sheet;
    bool sheetDone = false;
    // Number of the last row read, from which a row without a number takes its own.
    qint64 lastRow = 0;

    // Starts anew for another file, keeping the settings.
    void reset()
    {
        Private fresh;
        fresh.limits = limits;
        fresh.keptColumns = keptColumns;
        fresh.stringsProgress = std::move(stringsProgress);
        // The move below replaces the archive before it reaches the sheet, so the sheet has to be
        // closed first. It also points to the limits and the stop of this object, which are
        // overwritten.
        sheet.reset();
        *this = std::move(fresh);
    }

    std::unique_ptr<XmlPart> part(zip_int64_t index, qint64 maxBytes)
    {
        // The part keeps the addresses of this object's limits and stop, so this object must stay
        // in place as long as the part lives.
        return std::make_unique<XmlPart>(zip.get(), index, limits, maxBytes, &stop);
    }

    zip_int64_t locate(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        // The exact name wins; names that differ only in case are tried when it is not found.
        zip_int64_t index = zip_name_locate(zip.get(), n.constData(), 0);
        if (index < 0)
            index = zip_name_locate(zip.get(), n.constData(), ZIP_FL_NOCASE);
        return index;
    }

    QString sharedString(qsizetype index) const
    {
        // An index outside the table gives an empty text instead of failing the reading.
        if (index < 0 || index >= stringEnds.size())
            return {};
        const quint32 begin = index == 0 ? 0 : stringEnds[index - 1];
        return QString::fromUtf8(stringPool.constData() + begin, qsizetype(stringEnds[index] - begin));
    }

    // Returns false so that callers can record the failure and leave in one statement.
    bool stopWith(Failure kind, const QString& text)
    {
        failure = kind;
        error = text;
        return false;
    }

    // The message for the limit passed, or the cancelled reading.
    bool stopped()
    {
        if (stop.cancelled)
            return stopWith(Failure::Cancelled, QStringLiteral("A leitura do arquivo %1 foi interrompida.").arg(fileName));
        return stopWith(Failure::BeyondLimits, QStringLiteral("O arquivo %1 passa dos limites de uma planilha do Excel: %2.")
                                                              .arg(fileName, stop.beyond));
    }

    // Relationship id -> target of a part; the type's last path segment is kept as "#type".
    QHash<QString, QString> relationships(const QString& partPath, const QString& relsPath)
    {
        QHash<QString, QString> out;
        const auto rels = part(locate(relsPath), limits.partBytes);
        // A missing relationships part just ends the loop at once and gives an empty map, which
        // leads the callers to their fallbacks.
        while (rels->next()) {
            QXmlStreamReader& x = rels->xml();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const QString target = resolveTarget(folderOf(partPath), attribute(x, QLatin1StringView("Target")));
                out.insert(attribute(x, QLatin1StringView("Id")), target);
                const QString type = attribute(x, QLatin1StringView("Type")).section(QLatin1Char('/'), -1);
                // The first relationship of a type is the one kept, while under a repeated id the
                // last one stays.
                if (!out.contains(QLatin1Char('#') + type))
                    out.insert(QLatin1Char('#') + type, target);
            }
        }
        return out;
    }

    bool readWorkbook(QString* sheetPath, QString* stringsPath, QString* stylesPath)
    {
        QString workbookPath = relationships(QString(), QStringLiteral("_rels/.rels")).value(QStringLiteral("#officeDocument"));
        // Without a usable package relationship, the workbook is looked for in its customary
        // place.
        if (workbookPath.isEmpty() || locate(workbookPath) < 0)
            workbookPath = QStringLiteral("xl/workbook.xml");
        const QHash<QString, QString> rels = relationships(workbookPath, relationshipsOf(workbookPath));
        *stringsPath = rels.value(QStringLiteral("#sharedStrings"));
        *stylesPath = rels.value(QStringLiteral("#styles"));

        const auto workbook = part(locate(workbookPath), limits.partBytes);
        if (!workbook->isOpen())
            return false;
        while (workbook->next()) {
            QXmlStreamReader& x = workbook->xml();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookPr") {
                const QString v = attribute(x, QLatin1StringView("date1904"));
                date1904 = v == u"1" || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == u"sheet") {
                sheetName = attribute(x, QLatin1StringView("name"));
                *sheetPath = rels.value(relationshipId(x));
                // The reading ends at the first sheet listed, so later sheets are never looked at.
                // The date system is known by then, because the format puts workbookPr before the
                // sheets.
                return !sheetPath->isEmpty();
            }
        }
        return false;
    }

    bool readSharedStrings(const QString& path)
    {
        if (path.isEmpty())
            return true;
        const auto strings = part(locate(path), limits.partBytes);
        if (!strings->isOpen())
            return !stop.any();   // a workbook without texts may leave the part out
        // No percentage equals -1, so the first chunk is reported even at 0; after that only
        // changes are.
        int shown = -1;
        strings->onChunk = [&] {
            if (!stringsProgress)
                return true;
            const qint64 total = strings->declaredSize();
            // Held at 99 while reading, since 100 is reported once after the loop: 300 of 1000
            // bytes give 30. With no declared size it stays at 0.
            const int percent = total > 0 ? int(std::min<qint64>(99, strings->bytesRead() * 100 / total)) : 0;
            if (percent == shown)
                return true;
            shown = percent;
            return stringsProgress(percent);
        };
        auto tooMany = [&] {
            strings->refuse(QStringLiteral("mais de %1 textos compartilhados").arg(count(limits.sharedStrings)));
        };
        QString current;
        // Above zero inside a phonetic guide, whose <t> is a reading aid and not part of the text.
        int phonetic = 0;
        while (strings->next()) {
            QXmlStreamReader& x = strings->xml();
            if (x.isStartElement()) {
                if (x.name() == u"si") {
                    current.clear();
                } else if (x.name() == u"rPh") {
                    ++phonetic;
                } else if (x.name() == u"t" && phonetic == 0) {
                    // Passing the length so far makes the limit apply to the whole entry, with all
                    // its formatted runs, and not to each run.
                    current += strings->elementText(current.size(), true);
                } else if (x.name() == u"sst") {
                    // Told before the texts, when the file says how many there are.
                    if (attribute(x, QLatin1StringView("uniqueCount")).toLongLong() > limits.sharedStrings)
                        tooMany();
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"si") {
                    // Counted again here because uniqueCount may be absent, which reads as 0, or
                    // lower than the real number.
                    if (stringEnds.size() >= limits.sharedStrings) {
                        tooMany();
                        break;
                    }
                    // An empty entry is stored too: cells refer to texts by position, and a
                    // skipped one would shift those after it.
                    stringPool += current.toUtf8();
                    stringEnds.append(quint32(stringPool.size()));
                } else if (x.name() == u"rPh") {
                    --phonetic;
                } else if (x.name() == u"sst") {
                    strings->rootClosed();
                }
            }
        }
        // These two stay in memory for as long as rows are read, so the spare room left by their
        // growth is given back.
        stringPool.squeeze();
        stringEnds.squeeze();
        if (stop.any())
            return false;
        if (stringsProgress && !stringsProgress(100)) {
            stop.cancelled = true;
            return false;
        }
        return !strings->failed();
    }

    bool readStyles(const QString& path)
    {
        if (path.isEmpty())
            return true;
        const auto styles = part(locate(path), limits.partBytes);
        if (!styles->isOpen())
            return !stop.any();
        // <xf> also appears under cellStyleXfs, but a cell's style number counts only those in
        // cellXfs; taking both would shift the positions.
        bool inCellXfs = false;
        while (styles->next()) {
            QXmlStreamReader& x = styles->xml();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt") {
                    const QString code = attribute(x, QLatin1StringView("formatCode"));
                    if (code.size() > limits.numberFormatChars)
                        styles->refuse(QStringLiteral("um formato de número com mais de %1 caracteres").arg(limits.numberFormatChars));
                    else if (customFormats.size() >= limits.cellFormats)
                        styles->refuse(QStringLiteral("mais de %1 formatos de número").arg(count(limits.cellFormats)));
                    else
                        customFormats.insert(attribute(x, QLatin1StringView("numFmtId")).toInt(), code);
                } else if (x.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (x.name() == u"xf" && inCellXfs) {
                    if (cellFormats.size() >= limits.cellFormats)
                        styles->refuse(QStringLiteral("mais de %1 formatos de célula").arg(count(limits.cellFormats)));
                    else
                        cellFormats << attribute(x, QLatin1StringView("numFmtId")).toInt();
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"cellXfs")
                    inCellXfs = false;
                else if (x.name() == u"styleSheet")
                    styles->rootClosed();
            }
        }
        return !stop.any() && !styles->failed();
    }

    QString formatCode(int style)
    {
        const auto it = formatOfStyle.constFind(style);
        if (it != formatOfStyle.constEnd())
            return *it;
        // A style outside the list falls back to format 0, "General". This is also what happens
        // when the workbook has no styles part.
        const int id = cellFormats.value(style, 0);
        // A code given by the file comes before the built-in one, even under a built-in id.
        const QString code = customFormats.contains(id) ? customFormats.value(id) : NumberFormat::builtInCode(id);
        formatOfStyle.insert(style, code);
        return code;
    }

    bool keeps(int column) const { return keptColumns < 0 || column < keptColumns; }

    // Reads the cell on whose start the sheet is and stores it in the row.
    void readCell(SheetRow& row, int& column)
    {
        QXmlStreamReader& x = sheet->xml();
        const QString ref = attribute(x, QLatin1StringView("r"));
        // A cell without a reference comes right after the previous one; since readRow() starts
        // the column at -1, the first such cell is column 0. A reference without letters is
        // treated the same way below.
        const int c = ref.isEmpty() ? column + 1 : columnOf(ref, limits.columns);
        if (c == -2) {
            // Only the first 24 characters are quoted, so that a very long reference does not fill
            // the message.
            sheet->refuse(QStringLiteral("a referência de célula \"%1\", além da última coluna (%2), na linha %3")
                              .arg(ref.left(24), lastColumnName(limits.columns), count(row.number)));
            return;
        }
        column = c < 0 ? column + 1 : c;
        // Meant for cells placed by counting, as references beyond the last column have been
        // refused above.
        if (column >= limits.columns) {
            sheet->refuse(QStringLiteral("mais de %1 colunas na linha %2").arg(count(limits.columns), count(row.number)));
            return;
        }
        const QString type = attribute(x, QLatin1StringView("t"));
        const QString style = attribute(x, QLatin1StringView("s"));
        QString value;
        bool hasValue = false;
        int depth = 1;
        // The cell is read to its end tag even when it will not be stored, as readRow() goes on
        // from there. <v> and <is> are consumed whole by the calls below, so only other children,
        // such as a formula, change the depth.
        while (depth > 0 && sheet->next()) {
            if (x.isStartElement()) {
                if (x.name() == u"v") {
                    // A formula's text result is escaped as any cell text.
                    value = sheet->elementText(0, type == u"str");
                    hasValue = true;
                } else if (x.name() == u"is") {
                    value = inlineText();
                    hasValue = true;
                } else {
                    ++depth;
                }
            } else if (x.isEndElement()) {
                --depth;
            }
        }
        // A cell that carries only a style neither fills the row nor takes a place in it.
        if (!hasValue || stop.any())
            return;
        // A cell outside the kept columns can still tell that the row is not blank. Once that is
        // known, its shared text need not be looked up.
        const bool kept = keeps(column);
        if (!kept && row.filled)
            return;   // nothing more to learn from it
        if (type == u"s") {
            bool ok = false;
            // For shared texts the value is an index into the table; anything that is not a whole
            // number gives an empty text.
            const qsizetype index = value.trimmed().toLongLong(&ok);
            value = ok ? sharedString(index) : QString();
        }
        row.filled = row.filled || !isBlank(value);
        if (!kept)
            return;
        SheetCell cell;
        // A missing style attribute converts to 0, so the cell takes the first entry of cellXfs.
        cell.formatCode = formatCode(style.toInt());
        if (type == u"s" || type == u"inlineStr" || type == u"str") {
            cell.type = SheetCell::Type::Text;
            cell.value = value;
            cell.text = NumberFormat::formatText(value, cell.formatCode);
        } else if (type == u"b") {
            cell.type = SheetCell::Type::Boolean;
            cell.value = value.trimmed();
            cell.text = NumberFormat::formatBoolean(cell.value == u"1" || cell.value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (type == u"e") {
            cell.type = SheetCell::Type::Error;
            cell.value = value;
            cell.text = value;
        } else {
            // An empty number is dropped here, as it would otherwise be shown as 0.
            if (value.trimmed().isEmpty())
                return;
            cell.type = SheetCell::Type::Number;
            cell.value = value.trimmed();
            // ISO dates are turned into the serial a number cell would hold, so both kinds go
            // through the same number format.
            const double number = type == u"d" ? serialOf(cell.value, date1904) : cell.value.toDouble();
            cell.text = NumberFormat::formatNumber(number, cell.formatCode, date1904);
        }
        // The row grows only to its last stored cell, and columns skipped on the way hold default
        // cells: A and D alone give four cells. When a reference repeats, the later cell replaces
        // the earlier one.
        if (row.cells.size() <= column)
            row.cells.resize(column + 1);
        row.cells[column] = cell;
    }

    // The text of an inline string (<is>), its runs joined and its phonetic guide left out.
    QString inlineText()
    {
        QXmlStreamReader& x = sheet->xml();
        QString text;
        int depth = 1;
        int phonetic = 0;
        while (depth > 0 && sheet->next()) {
            if (x.isStartElement()) {
                if (x.name() == u"t" && phonetic == 0) {
                    // elementText() consumes the end tag of <t>, so the loop goes on without
                    // raising the depth.
                    text += sheet->elementText(text.size(), true);
                    continue;
                }
                if (x.name() == u"rPh")
                    ++phonetic;
                ++depth;
            } else if (x.isEndElement()) {
                if (x.name() == u"rPh")
                    --phonetic;
                --depth;
            }
        }
        return text;
    }
};

XlsxReader::XlsxReader() : d(std::make_unique<Private>()) {}
// Defined here because std::unique_ptr can delete Private only where the type is complete.
XlsxReader::~XlsxReader() = default;

void XlsxReader::setLimits(const XlsxLimits& limits)
{
    // Kept from one open() to the next, as are the two settings below.
    d->limits = limits;
}

void XlsxReader::setKeptColumns(int columns)
{
    d->keptColumns = columns;
}

void XlsxReader::setSharedStringsProgress(std::function<bool(int)> progress)
{
    // Called during open() with a percentage from 0 to 100; returning false cancels the opening.
    d->stringsProgress = std::move(progress);
}

bool XlsxReader::open(const QString& path)
{
    d->reset();
    d->fileName = QFileInfo(path).fileName();
    const QString notWorkbook = QStringLiteral("O arquivo %1 não é uma planilha do Excel que possa ser lida.").arg(d->fileName);
    if (!QFileInfo(path).isFile())
        return d->stopWith(Failure::NotWorkbook, QStringLiteral("O arquivo %1 não foi encontrado.").arg(path));
    int code = 0;
    d->zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!d->zip)
        return d->stopWith(Failure::NotWorkbook, notWorkbook);
    QString sheetPath, stringsPath, stylesPath;
    const bool found = d->readWorkbook(&sheetPath, &stringsPath, &stylesPath) && d->locate(sheetPath) >= 0;
    // The stop is examined before the result because a passed limit also makes readWorkbook()
    // fail, and would otherwise be reported as a file that is not a workbook. The same order is
    // kept after each step below.
    if (d->stop.any())
        return d->stopped();
    if (!found)
        return d->stopWith(Failure::NotWorkbook, notWorkbook);
    const bool read = d->readSharedStrings(stringsPath) && d->readStyles(stylesPath);
    if (d->stop.any())
        return d->stopped();
    if (!read)
        return d->stopWith(Failure::Damaged, QStringLiteral("O arquivo %1 está danificado.").arg(d->fileName));
    // Opened now, with its own size limit, so that a missing or oversized sheet is reported by
    // open() and not by the first readRow().
    d->sheet = d->part(d->locate(sheetPath), d->limits.sheetBytes);
    if (d->stop.any())
        return d->stopped();
    if (!d->sheet->isOpen())
        return d->stopWith(Failure::NotWorkbook, notWorkbook);
    return true;
}

QString XlsxReader::errorString() const
{
    return d->error;
}

XlsxReader::Failure XlsxReader::failure() const
{
    return d->failure;
}

QString XlsxReader::sheetName() const
{
    return d->sheetName;
}

bool XlsxReader::readRow(SheetRow& row)
{
    // The row is cleared first, so nothing from the previous call remains in it, whatever the
    // result.
    row = SheetRow();
    if (!d->sheet || d->sheetDone)
        return false;
    XmlPart& part = *d->sheet;
    QXmlStreamReader& x = part.xml();
    while (part.next()) {
        // Reading ends with the cell data; what follows it in the part is never parsed, so damage
        // there goes unnoticed.
        if (x.isEndElement() && x.name() == u"sheetData") {
            d->sheetDone = true;
            return false;
        }
        if (!x.isStartElement() || x.name() != u"row")
            continue;
        const QString r = attribute(x, QLatin1StringView("r"));
        // A row without a number follows the last one read: after row 5 it is row 6. Numbers may
        // also jump, and the gap is not filled, so callers should go by row.number and not by
        // counting calls.
        const qint64 number = r.isEmpty() ? d->lastRow + 1 : r.toLongLong();
        if (number > d->limits.rows) {
            part.refuse(QStringLiteral("mais de %1 linhas").arg(count(d->limits.rows)));
            break;
        }
        row.number = int(number);
        d->lastRow = number;
        int column = -1;
        int cells = 0;
        while (part.next()) {
            if (x.isStartElement() && x.name() == u"c") {
                d->readCell(row, column);
                // Counted apart from the columns: cells that repeat a reference take no new column.
                if (++cells > d->limits.columns)
                    part.refuse(QStringLiteral("mais de %1 células na linha %2").arg(count(d->limits.columns), count(row.number)));
            } else if (x.isEndElement() && x.name() == u"row") {
                // Rows without cells are returned as well, with nothing stored and not marked as
                // filled.
                return true;
            }
        }
        // The part ended or was stopped inside the row, so there is no complete row to return.
        break;
    }
    // From here on each call returns false without touching the part. The half-read row is cleared
    // so that the caller does not take it for data.
    d->sheetDone = true;
    row = SheetRow();
    // After a normal end none of these apply and failure() stays at None, which is how a caller
    // tells the last row from an error. A sheet cut short before the end of its cell data counts
    // as damaged.
    if (d->stop.any())
        d->stopped();
    else if (part.failed())
        d->stopWith(Failure::Damaged, QStringLiteral("A planilha \"%1\" está danificada: %2").arg(d->sheetName, part.failure()));
    return false;
}
