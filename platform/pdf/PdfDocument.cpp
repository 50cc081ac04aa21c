#include "PdfDocument.h"

#include <QFile>
#include <QHash>
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_conf.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <zlib.h>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char* const kFontFiles[2][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}};

const char* fontFile(PdfFamily family, bool bold)
{
    return kFontFiles[family == PdfFamily::LiberationSans ? 1 : 0][bold ? 1 : 0];
}

// The characters Windows-1252 places at 0x80-0x9f; the rest of its first 256 codes are Latin-1's.
constexpr char16_t kHigh[32] = {0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013,
                                0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178};

void HPDF_STDCALL recordError(HPDF_STATUS error, HPDF_STATUS detail, void* user);

struct ErrorSink {
    HPDF_STATUS error = 0;
    HPDF_STATUS detail = 0;
};

void HPDF_STDCALL recordError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    auto* sink = static_cast<ErrorSink*>(user);
    if (sink && sink->error == 0) {
        sink->error = error;
        sink->detail = detail;
    }
}

QString describe(const ErrorSink& sink)
{
    if (sink.error == HPDF_FILE_OPEN_ERROR || sink.error == HPDF_FILE_IO_ERROR)
        return QStringLiteral("o arquivo não pôde ser gravado");
    if (sink.error == HPDF_TTF_CANNOT_EMBEDDING_FONT || sink.error == HPDF_INVALID_TTC_FILE
        || sink.error == HPDF_TTF_INVALID_FOMAT || sink.error == HPDF_TTF_MISSING_TABLE)
        return QStringLiteral("a fonte do documento não pôde ser carregada");
    return QStringLiteral("erro 0x%1 (%2) ao montar o PDF").arg(uint(sink.error), 4, 16, QLatin1Char('0')).arg(uint(sink.detail));
}

// A page's content already compressed says so itself (libharu drops a /Filter entry of a stream
// it does not compress).
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream stream)
{
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

} // namespace

char pdfWinAnsi(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xa0 && u <= 0xff))
        return char(u);
    if (u == 0)
        return ' ';
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return char(0x80 + i);
    return '?';
}

struct PdfFontLoader {
    static PdfFontMetrics load(bool bold, PdfFamily family)
    {
        PdfFontMetrics m;
        m.m_file = QString::fromLatin1(fontFile(family, bold));
        ErrorSink sink;
        HPDF_Doc pdf = HPDF_New(recordError, &sink);
        if (!pdf)
            return m;
        const char* name = HPDF_LoadTTFontFromFile(pdf, fontFile(family, bold), HPDF_FALSE);
        HPDF_Font font = name ? HPDF_GetFont(pdf, name, "WinAnsiEncoding") : nullptr;
        if (font) {
            m.m_ascent = HPDF_Font_GetAscent(font) / 1000.0;
            m.m_descent = -HPDF_Font_GetDescent(font) / 1000.0;
            for (int b = 0; b < 256; ++b) {
                const HPDF_BYTE byte = HPDF_BYTE(b);
                m.m_widths[b] = float(HPDF_Font_TextWidth(font, &byte, 1).width / 1000.0);
            }
        }
        HPDF_Free(pdf);
        return m;
    }
};

const PdfFontMetrics& PdfFontMetrics::of(bool bold, PdfFamily family)
{
    if (family == PdfFamily::LiberationSans) {
        static const PdfFontMetrics regular = PdfFontLoader::load(false, family);
        static const PdfFontMetrics boldFace = PdfFontLoader::load(true, family);
        return bold ? boldFace : regular;
    }
    static const PdfFontMetrics regular = PdfFontLoader::load(false, family);
    static const PdfFontMetrics boldFace = PdfFontLoader::load(true, family);
    return bold ? boldFace : regular;
}

double PdfFontMetrics::charWidth(QChar c, double points) const
{
    return m_widths[uchar(pdfWinAnsi(c))] * points;
}

double PdfFontMetrics::width(QStringView text, double points) const
{
    double w = 0;
    for (QChar c : text)
        w += m_widths[uchar(pdfWinAnsi(c))];
    return w * points;
}

struct PdfDocument::Private {
    ErrorSink sink;
    HPDF_Doc pdf = nullptr;
    HPDF_Font fonts[2] = {nullptr, nullptr};
    HPDF_Page page = nullptr;
    double pageHeight = 0;
    int pages = 0;
    bool inText = false;
    int textFont = -1;
    double textSize = 0;
    double textStretch = 1;
    bool fillBlack = true;
    QHash<qint64, HPDF_Image> images;
    QByteArray buffer;
    QByteArray plain;    // a page's content, gathered to be packed
    QByteArray packed;
    HPDF_Dict resources = nullptr;   // one resource dictionary for every page
    HPDF_Dict fontResources = nullptr;
    HPDF_Dict imageResources = nullptr;

    // Every page names the same two faces and the same pictures: one dictionary of resources,
    // filed once, serves them all, instead of a dictionary of its own per page (about a quarter
    // of what a page holds in memory until the file is saved).
    void shareResources()
    {
        if (!resources) {
            HPDF_Dict shared = HPDF_Dict_New(pdf->mmgr);
            if (!shared || HPDF_Xref_Add(pdf->xref, shared) != HPDF_OK)
                return;
            HPDF_Array procSet = HPDF_Array_New(pdf->mmgr);
            HPDF_Dict fonts = HPDF_Dict_New(pdf->mmgr);
            HPDF_Dict images = HPDF_Dict_New(pdf->mmgr);
            if (!procSet || !fonts || !images || HPDF_Dict_Add(shared, "ProcSet", procSet) != HPDF_OK
                || HPDF_Dict_Add(shared, "Font", fonts) != HPDF_OK || HPDF_Dict_Add(shared, "XObject", images) != HPDF_OK)
                return;
            for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"})
                HPDF_Array_Add(procSet, HPDF_Name_New(pdf->mmgr, name));
            resources = shared;
            fontResources = fonts;
            imageResources = images;
        }
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        if (HPDF_Dict_Add(page, "Resources", resources) != HPDF_OK)
            return;
        attr->fonts = fontResources;
        attr->xobjects = imageResources;
    }

    // A finished page's content is compressed at once rather than when the file is saved, so
    // that a long report holds a few kilobytes per page instead of its whole text. zlib's fastest
    // level: the pages are line after line of the same operators, which it packs nearly as well
    // as the default level in a third of the time.
    void packPage()
    {
        if (!page)
            return;
        endText();
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        HPDF_Dict contents = attr ? attr->contents : nullptr;
        if (!contents || !contents->stream || !(contents->filter & HPDF_STREAM_FILTER_FLATE_DECODE) || contents->write_fn)
            return;
        HPDF_Stream raw = contents->stream;
        if (raw->type != HPDF_STREAM_MEMORY)
            return;
        plain.resize(qsizetype(raw->size));
        const HPDF_UINT chunk = HPDF_MemStream_GetBufSize(raw);
        HPDF_UINT left = raw->size;
        for (HPDF_UINT i = 0, at = 0; left > 0; ++i) {
            HPDF_UINT length = 0;
            const HPDF_BYTE* bytes = HPDF_MemStream_GetBufPtr(raw, i, &length);
            if (!bytes)
                return;
            const HPDF_UINT take = qMin(left, chunk);
            memcpy(plain.data() + at, bytes, take);
            at += take;
            left -= take;
        }
        uLongf size = compressBound(uLong(plain.size()));
        packed.resize(qsizetype(size));
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                      uLong(plain.size()), Z_BEST_SPEED) != Z_OK)
            return;
        // One block of exactly the packed size: nothing wasted per page while the document grows.
        HPDF_Stream stream = HPDF_MemStream_New(pdf->mmgr, qMax<HPDF_UINT>(HPDF_UINT(size), 16));
        if (!stream)
            return;
        if (HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(packed.constData()), HPDF_UINT(size)) != HPDF_OK) {
            HPDF_Stream_Free(stream);
            return;
        }
        HPDF_Stream_Free(raw);
        contents->stream = stream;
        attr->stream = stream;
        contents->filter = HPDF_STREAM_FILTER_NONE;
        contents->write_fn = writeFlateFilter;
    }
    void endText()
    {
        if (inText) {
            ops.append("ET\n");
            inText = false;
        }
        flush();
    }
    void black()
    {
        if (!fillBlack) {
            ops.append("0 0 0 rg\n");
            fillBlack = true;
        }
    }

    // The library's operator calls clear a 512-byte buffer byte by byte and format each number
    // on their own: the operators of text and shapes, nine in ten of a report's, are written here
    // instead and handed to the page's stream in one piece, in order with the library's own.
    QByteArray ops;
    bool told[2][256] = {};   // the codes each face was told of, so that their glyphs and widths are filed
    QByteArray fontNames[2];  // each face's name in the resources all pages share
    double lineX = 0;         // where the current line of text starts, inside BT ... ET
    double lineY = 0;

    void flush()
    {
        if (ops.isEmpty() || !page)
            return;
        auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(ops.constData()), HPDF_UINT(ops.size()));
        ops.resize(0);
    }
    void number(double v)
    {
        char digits[32];
        const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
        char* end = r.ptr;
        if (memchr(digits, '.', size_t(end - digits))) {
            while (end[-1] == '0')
                --end;
            if (end[-1] == '.')
                --end;
        }
        if (end - digits == 2 && digits[0] == '-' && digits[1] == '0')
            ops.append('0');
        else
            ops.append(digits, end - digits);
        ops.append(' ');
    }
    void literal(const QByteArray& bytes)
    {
        ops.append('(');
        for (char c : bytes) {
            const uchar u = uchar(c);
            if (c == '(' || c == ')' || c == '\\') {
                ops.append('\\');
                ops.append(c);
            } else if (u < 0x20) {
                const char octal[4] = {'\\', char('0' + (u >> 6)), char('0' + ((u >> 3) & 7)), char('0' + (u & 7))};
                ops.append(octal, 4);
            } else {
                ops.append(c);
            }
        }
        ops.append(')');
    }
};

PdfDocument::PdfDocument(PdfFamily family)
    : d(std::make_unique<Private>())
{
    d->pdf = HPDF_New(recordError, &d->sink);
    if (!d->pdf)
        return;
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_ALL);
    // Pages are filed under intermediate nodes so that the tree stays shallow on long reports.
    HPDF_SetPagesConfiguration(d->pdf, 64);
    for (int bold = 0; bold < 2; ++bold) {
        const char* name = HPDF_LoadTTFontFromFile(d->pdf, fontFile(family, bold), HPDF_TRUE);
        d->fonts[bold] = name ? HPDF_GetFont(d->pdf, name, "WinAnsiEncoding") : nullptr;
    }
}

PdfDocument::~PdfDocument()
{
    if (d->pdf)
        HPDF_Free(d->pdf);
}

bool PdfDocument::isValid() const
{
    return d->pdf && d->fonts[0] && d->fonts[1] && d->sink.error == 0;
}

QString PdfDocument::errorText() const
{
    if (!d->pdf)
        return QStringLiteral("a biblioteca de PDF não pôde ser iniciada");
    return describe(d->sink);
}

void PdfDocument::setTitle(const QString& title)
{
    if (d->pdf)
        HPDF_SetInfoAttr(d->pdf, HPDF_INFO_TITLE, title.toLatin1().constData());
}

void PdfDocument::setCreator(const QString& creator)
{
    if (d->pdf)
        HPDF_SetInfoAttr(d->pdf, HPDF_INFO_CREATOR, creator.toLatin1().constData());
}

void PdfDocument::setXmpMetadata(const QByteArray& xmp)
{
    if (!d->pdf || !d->pdf->catalog)
        return;
    // Left uncompressed, as XMP wants, so that any tool finds the packet in the file.
    HPDF_Dict stream = HPDF_DictStream_New(d->pdf->mmgr, d->pdf->xref);
    if (!stream)
        return;
    stream->filter = HPDF_STREAM_FILTER_NONE;
    HPDF_Dict_AddName(stream, "Type", "Metadata");
    HPDF_Dict_AddName(stream, "Subtype", "XML");
    HPDF_Stream_Write(stream->stream, reinterpret_cast<const HPDF_BYTE*>(xmp.constData()), HPDF_UINT(xmp.size()));
    HPDF_Dict_Add(d->pdf->catalog, "Metadata", stream);
}

void PdfDocument::beginPage(double width, double height)
{
    if (!d->pdf)
        return;
    d->packPage();
    d->page = HPDF_AddPage(d->pdf);
    if (!d->page)
        return;
    d->shareResources();
    HPDF_Page_SetWidth(d->page, HPDF_REAL(width));
    HPDF_Page_SetHeight(d->page, HPDF_REAL(height));
    d->pageHeight = height;
    d->textFont = -1;
    d->textStretch = 1;
    d->fillBlack = true;
    ++d->pages;
}

int PdfDocument::pageCount() const
{
    return d->pages;
}

void PdfDocument::text(double x, double baseline, bool bold, double points, QStringView text, double stretch)
{
    if (!d->page || text.isEmpty())
        return;
    const int face = bold ? 1 : 0;
    QByteArray& bytes = d->buffer;
    bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = pdfWinAnsi(text[i]);
        bytes[i] = c;
        if (!d->told[face][uchar(c)]) {
            // Measuring a code through the font files its glyph and its width in the document.
            const HPDF_BYTE code = HPDF_BYTE(c);
            HPDF_Font_TextWidth(d->fonts[face], &code, 1);
            d->told[face][uchar(c)] = true;
        }
    }
    if (!d->inText) {
        d->ops.append("BT\n");
        d->inText = true;
        d->lineX = d->lineY = 0;
    }
    d->black();
    if (face != d->textFont || points != d->textSize) {
        // Named once when the pages share their resources; otherwise on each page that uses it.
        if (d->fontNames[face].isEmpty() || !d->resources) {
            const char* name = HPDF_Page_GetLocalFontName(d->page, d->fonts[face]);
            d->fontNames[face] = QByteArray("/") + (name ? name : "F1") + ' ';
        }
        d->ops.append(d->fontNames[face]);
        d->number(points);
        d->ops.append("Tf\n");
        d->textFont = face;
        d->textSize = points;
    }
    if (stretch != d->textStretch) {
        d->number(stretch * 100);
        d->ops.append("Tz\n");
        d->textStretch = stretch;
    }
    // Moved from the start of the previous line (shorter than placing each line afresh), on
    // positions rounded as written so that no error adds up along the page.
    const double atX = std::round(x * 100) / 100;
    const double atY = std::round((d->pageHeight - baseline) * 100) / 100;
    d->number(atX - d->lineX);
    d->number(atY - d->lineY);
    d->ops.append("Td\n");
    d->lineX = atX;
    d->lineY = atY;
    d->literal(bytes);
    d->ops.append(" Tj\n");
}

void PdfDocument::fillRect(double x, double y, double width, double height, int red, int green, int blue)
{
    if (!d->page)
        return;
    d->endText();
    if (red == 0 && green == 0 && blue == 0) {
        d->black();
    } else {
        d->number(red / 255.0);
        d->number(green / 255.0);
        d->number(blue / 255.0);
        d->ops.append("rg\n");
        d->fillBlack = false;
    }
    d->number(x);
    d->number(d->pageHeight - y - height);
    d->number(width);
    d->number(height);
    d->ops.append("re f\n");
}

void PdfDocument::strokeRect(double x, double y, double width, double height, double lineWidth)
{
    if (!d->page)
        return;
    d->endText();
    d->number(lineWidth);
    d->ops.append("w ");
    d->number(x);
    d->number(d->pageHeight - y - height);
    d->number(width);
    d->number(height);
    d->ops.append("re S\n");
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double lineWidth)
{
    if (!d->page)
        return;
    d->endText();
    d->number(lineWidth);
    d->ops.append("w ");
    d->number(x1);
    d->number(d->pageHeight - y1);
    d->ops.append("m ");
    d->number(x2);
    d->number(d->pageHeight - y2);
    d->ops.append("l S\n");
}

void PdfDocument::image(double x, double y, double width, double height, const QByteArray& rgb, int pixelWidth,
                        int pixelHeight, qint64 key)
{
    if (!d->page)
        return;
    HPDF_Image img = d->images.value(key);
    if (!img) {
        if (pixelWidth <= 0 || pixelHeight <= 0 || rgb.size() < qsizetype(pixelWidth) * pixelHeight * 3)
            return;
        img = HPDF_LoadRawImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE*>(rgb.constData()), HPDF_UINT(pixelWidth),
                                       HPDF_UINT(pixelHeight), HPDF_CS_DEVICE_RGB, 8);
        if (!img)
            return;
        d->images.insert(key, img);
    }
    d->endText();
    d->flush();
    HPDF_Page_DrawImage(d->page, img, HPDF_REAL(x), HPDF_REAL(d->pageHeight - y - height), HPDF_REAL(width),
                        HPDF_REAL(height));
}

bool PdfDocument::hasImage(qint64 key) const
{
    return d->images.contains(key);
}

bool PdfDocument::save(const QString& path, QString* error)
{
    {
        // The library says only that it failed; the file system says why.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    if (!isValid()) {
        if (error)
            *error = errorText();
        return false;
    }
    if (d->pages == 0)
        beginPage(595.276, 841.89);
    d->packPage();
    if (HPDF_SaveToFile(d->pdf, QFile::encodeName(path).constData()) != HPDF_OK || d->sink.error != 0) {
        if (error)
            *error = errorText();
        return false;
    }
    return true;
}
