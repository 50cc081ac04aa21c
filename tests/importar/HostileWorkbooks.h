/*
 * Builds small .xlsx archives whose parts unpack to far more, or declare far more, than a reader
 * should accept. cases() describes each workbook as a list of parts, write() hands the list to
 * writeArchive(), and libzip calls detail::generate() back for the text of each part while it
 * compresses. Only the short pieces of a part are held in memory, never its whole text. Where a
 * case asks for it, understateSize() then patches the finished file, so it has to run after the
 * archive is closed. Each case also carries the text of the refusal expected from the reader.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <algorithm>
#include <cstring>

// Workbooks made to break a reader: parts whose unpacked text is far larger than the archive,
// generated while they are compressed so that neither the test nor the benchmark holds them.
namespace HostileWorkbooks {

// A part of the archive: `head`, then `unit` `repeat` times, then `tail`.
struct Part {
    QString name;
    QByteArray head;
    QByteArray unit;
    // 0 leaves the middle out, and the part is then just head and tail.
    qint64 repeat = 0;
    QByteArray tail;

    // The length of the unpacked text. generate() ends its output here and also announces this
    // number to libzip, so both must come from the same sum.
    qint64 size() const { return head.size() + unit.size() * repeat + tail.size(); }
};

namespace detail {

// The reading state of one part, passed to generate() as its user data. It has its own copy of the
// part, and libzip's source owns it from the moment the source is made until ZIP_SOURCE_FREE.
struct Generator {
    Part part;
    qint64 position = 0;
};

// The callback behind zip_source_function: libzip sends a command, and the meaning of data, length
// and the result depends on it. The text is never put together; each read works out from the
// position alone which piece it is in, and copies from there.
inline zip_int64_t generate(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto* g = static_cast<Generator*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // A source may be opened more than once, and each reading has to start at the first byte.
        g->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        const qint64 total = g->part.size();
        // Where the repeated units stop and the tail begins, counted from the start of the text.
        const qint64 unitsEnd = g->part.head.size() + g->part.unit.size() * g->part.repeat;
        zip_uint64_t written = 0;
        // One turn copies at most to the end of the current piece, so a buffer is filled over
        // several turns. Each branch has at least one byte available, which keeps the loop moving.
        while (written < length && g->position < total) {
            const qint64 pos = g->position;
            const char* from;
            qint64 available;
            if (pos < g->part.head.size()) {
                from = g->part.head.constData() + pos;
                available = g->part.head.size() - pos;
            } else if (pos < unitsEnd) {
                // With a head of 10 bytes and a unit of 4 repeated 3 times, position 17 is offset
                // (17 - 10) % 4 = 3, which leaves 1 byte before the unit starts again. An empty
                // unit makes unitsEnd equal to the head's size, so this branch is not reached and
                // nothing is divided by zero.
                const qint64 offset = (pos - g->part.head.size()) % g->part.unit.size();
                from = g->part.unit.constData() + offset;
                available = g->part.unit.size() - offset;
            } else {
                from = g->part.tail.constData() + (pos - unitsEnd);
                available = total - pos;
            }
            const qint64 n = std::min<qint64>(available, qint64(length - written));
            std::memcpy(out + written, from, size_t(n));
            written += zip_uint64_t(n);
            g->position += n;
        }
        // 0 tells libzip that the text has ended; it comes out when the position has reached the
        // total.
        return zip_int64_t(written);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(g->part.size());
        // libzip looks only at the fields flagged as valid, so the size counts only with this bit.
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        // The matching delete for the new in writeArchive(); g must not be touched after it.
        delete g;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. Seeking is not in it, so libzip reads the text from start to end.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace detail

// Writes an archive of the parts (deflated at the fastest level).
inline bool writeArchive(const QString& path, const QList<Part>& parts)
{
    QFile::remove(path);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const Part& part : parts) {
        // The source takes over the new Generator. Once zip_file_add succeeds, the source in turn
        // belongs to the archive and must not be freed here.
        zip_source_t* src = zip_source_function(z, detail::generate, new detail::Generator{part, 0});
        const zip_int64_t index = src ? zip_file_add(z, part.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // After a failed add the source still belongs to the caller. zip_discard then drops
            // the archive, with the sources already added, and writes nothing.
            if (src)
                zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The parts are generated and compressed only now, so an error while reading or writing them
    // shows up here and not in the loop.
    return zip_close(z) == 0;
}

// A part whose whole text is given: all of it is the head, and nothing is repeated.
inline Part fixed(const QString& name, const QByteArray& content)
{
    return {name, content, {}, 0, {}};
}

// A workbook of one sheet, "Produtos": row 1 the headings, row 2 a product stored by itself, then
// `rows` (the XML of the rest of sheetData); with `sharedStrings`, that part as the shared texts.
inline QList<Part> workbook(const Part& rows, const Part* sharedStrings = nullptr)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<Part> parts;
    parts << fixed(QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    parts << fixed(QStringLiteral("_rels/.rels"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    parts << fixed(QStringLiteral("xl/workbook.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + " xmlns:r=\"" + rel + "\">"
                   "<sheets><sheet name=\"Produtos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The relationship and the part itself go together: both are left out when there are no shared
    // texts.
    if (sharedStrings)
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts << fixed(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels + "</Relationships>");
    if (sharedStrings) {
        // A copy, so that giving it its name in the archive leaves the caller's part as it was.
        Part strings = *sharedStrings;
        strings.name = QStringLiteral("xl/sharedStrings.xml");
        parts << strings;
    }
    // The copy keeps the unit and its repeat count from rows; only the name, head and tail are
    // replaced, with the caller's head and tail kept inside the sheet's own XML.
    Part sheet = rows;
    sheet.name = QStringLiteral("xl/worksheets/sheet1.xml");
    // Rows 1 and 2 are complete before the caller's head starts, so a row without a number in the
    // caller's XML is row 3. The refusals in cases() that name "linha 3" depend on this.
    sheet.head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>"
                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Código</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>H1</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>Produto</t></is></c>"
                 "<c r=\"F2\" t=\"inlineStr\"><is><t>1,00</t></is></c></row>" + rows.head;
    sheet.tail = rows.tail + "</sheetData></worksheet>";
    parts << sheet;
    return parts;
}

// Makes the archive's directory (and the part's local header) say that `part` unpacks to
// `size` bytes, as a forged file would.
inline bool understateSize(const QString& path, const QString& part, quint32 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = f.readAll();
    const QByteArray name = part.toUtf8();
    // Zip headers store numbers with the lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    auto put32 = [&data](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // The bytes go through quint8 because char may be signed, and a byte from 0x80 up would
    // otherwise spoil the upper half.
    auto get16 = [&data](qsizetype at) { return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8)); };
    int patched = 0;
    // "PK" opens each zip header, but it can also turn up in compressed data, so the two bytes
    // after it and the part's name must match as well. The 46 bytes are the fixed length of a
    // directory entry, which also covers the 30 of a local header.
    for (qsizetype at = 0; (at = data.indexOf("PK", at)) >= 0 && at + 46 <= data.size(); ++at) {
        if (data[at + 2] == 3 && data[at + 3] == 4 && data.mid(at + 30, get16(at + 26)) == name) {
            put32(at + 22, size);   // local header
            ++patched;
        } else if (data[at + 2] == 1 && data[at + 3] == 2 && data.mid(at + 46, get16(at + 28)) == name) {
            put32(at + 24, size);   // central directory
            ++patched;
        }
    }
    f.seek(0);
    // Exactly one local header and one directory entry are expected; with any other count the file
    // is left untouched. The patch keeps the length, so writing from the start replaces the whole
    // content.
    return patched == 2 && f.write(data) == data.size();
}

// The hostile workbooks of the importer's tests and benchmark: each row is a name, the parts, and
// the part whose size the directory understates (none when "").
struct Case {
    const char* name;
    QList<Part> parts;
    QString understated;
    QString refusal;   // the limit the reader names
};

// One row holding the same cell many times. The attributes bring their own leading blank: "
// r=\"3\"" gives <row r="3">, and an empty text gives <row>.
inline Part inlineRow(const QByteArray& rowAttributes, const QByteArray& cell, qint64 cells)
{
    return {{}, "<row" + rowAttributes + ">", cell, cells, "</row>"};
}

inline QList<Case> cases()
{
    // The sheet then has only its two ordinary rows, so a refusal can come only from the shared
    // texts.
    const Part noRows;
    const QByteArray sstHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // 64 KB times 4800 is 300 MB in a single text, above the limit of 256 MB, while only one block
    // of 64 KB is held here.
    const Part hugeString = {{}, sstHead + "<si><t>", QByteArray(64 * 1024, 'x'), 300 * 16, "</t></si></sst>"};
    const Part longString = {{}, sstHead + "<si><t>", QByteArray(1000, 'x'), 40, "</t></si></sst>"};
    const Part manyStrings = {{}, sstHead, "<si><t>a</t></si>", 5 * 1000 * 1000, "</sst>"};
    // chopped(1) takes off the closing ">" so that the count can be added to the tag. Only 1000
    // texts follow, so it is the declared 20000000 that has to bring the refusal.
    const Part countedStrings = {{}, sstHead.chopped(1) + " uniqueCount=\"20000000\">", "<si><t>a</t></si>", 1000, "</sst>"};
    const QByteArray cell = "<c t=\"inlineStr\"><is><t>x</t></is></c>";
    // Most numbers lie a little past the limit named in the refusal: 20000 cells against 16.384,
    // row 1048577 against 1.048.576, 40 times 1000 characters against 32.767. The cells that
    // repeat A3 never leave the first column, so they have to be counted apart from the columns.
    // The 1000 nested elements are never closed, and the limit of 64 levels is met long before the
    // closing tags that do not match.
    return {
        {"huge shared string", workbook(noRows, &hugeString), {}, "a parte xl/sharedStrings.xml tem mais de 256 MB descompactada"},
        {"huge shared string, directory understated", workbook(noRows, &hugeString), QStringLiteral("xl/sharedStrings.xml"),
         "um trecho de XML de mais de 1 MB sem marcação"},
        {"shared string longer than a cell", workbook(noRows, &longString), {}, "um texto com mais de 32.767 caracteres"},
        {"many shared strings", workbook(noRows, &manyStrings), {}, "mais de 4.194.304 textos compartilhados"},
        {"many shared strings, counted in the file", workbook(noRows, &countedStrings), {}, "mais de 4.194.304 textos compartilhados"},
        {"row without cell references", workbook(inlineRow({}, cell, 20000)), {}, "mais de 16.384 colunas na linha 3"},
        {"cells repeating one reference", workbook(inlineRow(" r=\"3\"", "<c r=\"A3\" t=\"inlineStr\"><is><t>x</t></is></c>", 20000)), {},
         "mais de 16.384 células na linha 3"},
        {"long column reference", workbook(inlineRow(" r=\"3\"", "<c r=\"AAAAAAAAAAAA3\" t=\"inlineStr\"><is><t>x</t></is></c>", 1)), {},
         "a referência de célula \"AAAAAAAAAAAA3\", além da última coluna (XFD), na linha 3"},
        {"row beyond the last", workbook(inlineRow(" r=\"1048577\"", cell, 1)), {}, "mais de 1.048.576 linhas"},
        {"cell longer than a cell", workbook({{}, "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>", QByteArray(1000, 'y'), 40,
                                              "</t></is></c></row>"}), {}, "um texto com mais de 32.767 caracteres"},
        {"elements nested deeper than a sheet", workbook({{}, "<row r=\"3\"><c r=\"A3\">", "<x>", 1000, "</c></row>"}), {},
         "elementos uns dentro dos outros em mais de 64 níveis"},
    };
}

// Writes a case; false when it could not be made.
inline bool write(const QString& path, const Case& c)
{
    // The understated part claims 1000 bytes, far fewer than it unpacks to, so a reader that
    // trusts the directory is not warned by it.
    return writeArchive(path, c.parts) && (c.understated.isEmpty() || understateSize(path, c.understated, 1000));
}

} // namespace HostileWorkbooks
