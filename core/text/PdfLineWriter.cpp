// The PDF form of the line files, written through the same PDF writer as the reports. Kept apart
// from the text writer so that the PDF back end can change without touching the callers of
// TextFiles::writePdf.
#include "TextFiles.h"

#include "pdf/PdfDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TextFiles {

namespace {

constexpr double PageWidth = 595.276;   // A4, points
constexpr double PageHeight = 841.89;
constexpr double Margin = 32;
constexpr double Leading = 14;
constexpr double BoxWidth = 596 - 2 * Margin;
constexpr double Points = 12;

const char Maker[] = "Quorvane";

QByteArray xmpMetadata()
{
    return QByteArrayLiteral(
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:creator><rdf:Seq><rdf:li>Quorvane</rdf:li></rdf:Seq></dc:creator>\n"
        "<xmp:CreatorTool>Quorvane</xmp:CreatorTool>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>");
}

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool writePdf(const QStringList& lines, const QString& path, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Written beside the target and moved over it at the end, so a failure keeps the last one
    // and no reader sees a half-written document.
    const QString partial = path + QStringLiteral(".part");
    {
        // Arial's widths, in the free face that has them.
        PdfDocument pdf(PdfFamily::LiberationSans);
        pdf.setCreator(QString::fromLatin1(Maker));
        pdf.setXmpMetadata(xmpMetadata());
        if (!pdf.isValid()) {
            fail(error, QStringLiteral("Não foi possível criar ") + shown);
            return false;
        }
        const PdfFontMetrics& metrics = PdfFontMetrics::of(false, PdfFamily::LiberationSans);
        const double ascent = metrics.ascent(Points);
        // A page is printed after every 56 lines and once more after the last line, so a text
        // that fills its last page exactly ends with an empty page.
        pdf.beginPage(PageWidth, PageHeight);
        int onPage = 0;
        for (const QString& line : lines) {
            if (onPage == PdfLinesPerPage) {
                pdf.beginPage(PageWidth, PageHeight);
                onPage = 0;
            }
            const double width = metrics.width(line, Points);
            pdf.text(Margin, Margin + ascent + onPage * Leading, false, Points, line,
                     width > BoxWidth ? BoxWidth / width : 1.0);
            ++onPage;
        }
        if (onPage == PdfLinesPerPage)
            pdf.beginPage(PageWidth, PageHeight);
        if (!pdf.save(partial)) {
            fail(error, QStringLiteral("Não foi possível gravar ") + shown);
            QFile::remove(partial);
            return false;
        }
    }
    if (QFileInfo(partial).size() == 0) {
        fail(error, QStringLiteral("Não foi possível gravar ") + shown);
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        fail(error, QStringLiteral("Não foi possível gravar ") + shown);
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace TextFiles
