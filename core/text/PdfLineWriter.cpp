// The PDF form of the line files, drawn with Qt's PDF writer. Kept apart from the text writer so
// that the PDF back end can change without touching the callers of TextFiles::writePdf.
#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

namespace TextFiles {

namespace {

constexpr qreal Margin = 32;
constexpr qreal Leading = 14;
constexpr qreal BoxWidth = 596 - 2 * Margin;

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
        QPdfWriter pdf(partial);
        pdf.setCreator(QString::fromLatin1(Maker));
        pdf.setDocumentXmpMetadata(xmpMetadata());
        pdf.setResolution(72);   // one unit a point
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            fail(error, QStringLiteral("Não foi possível criar ") + shown);
            QFile::remove(partial);
            return false;
        }
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(12);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &pdf);
        const qreal ascent = metrics.ascent();
        // A page is printed after every 56 lines and once more after the last line, so a text
        // that fills its last page exactly ends with an empty page.
        int onPage = 0;
        for (const QString& line : lines) {
            if (onPage == PdfLinesPerPage) {
                pdf.newPage();
                onPage = 0;
            }
            const QPointF at(Margin, Margin + ascent + onPage * Leading);
            const qreal width = metrics.horizontalAdvance(line);
            if (width > BoxWidth) {
                painter.save();
                painter.translate(at);
                painter.scale(BoxWidth / width, 1);
                painter.drawText(QPointF(0, 0), line);
                painter.restore();
            } else {
                painter.drawText(at, line);
            }
            ++onPage;
        }
        if (onPage == PdfLinesPerPage)
            pdf.newPage();
        if (!painter.end()) {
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
