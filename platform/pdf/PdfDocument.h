#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>

// PDF files written straight through libharu, without Qt's GUI: pages are described in points
// from the top-left corner of the page, text in DejaVu Sans (embedded, Windows-1252 encoded, so
// that every Portuguese character reads back from the file exactly).
//
// Kept GUI-free so that every program writing PDFs (reports, statements, alert lists, framed
// grids) shares one writer, and the measuring of text does not depend on a screen or a printer.

// The typefaces a document embeds: DejaVu Sans for reports and grids; Liberation Sans (Arial's
// widths) for the line files, whose pages have always been set in Arial.
enum class PdfFamily { DejaVuSans, LiberationSans };

// Widths and heights of one face of the embedded font, the same numbers the file's reader uses.
class PdfFontMetrics {
public:
    // Regular or bold face of the family.
    static const PdfFontMetrics& of(bool bold, PdfFamily family = PdfFamily::DejaVuSans);

    double ascent(double points) const { return m_ascent * points; }
    double descent(double points) const { return m_descent * points; }   // positive
    double lineHeight(double points) const { return (m_ascent + m_descent) * points; }
    double width(QStringView text, double points) const;
    double charWidth(QChar c, double points) const;

    // The file of the face, for writers and painters that load it themselves.
    QString fontFile() const { return m_file; }

private:
    PdfFontMetrics() = default;
    std::array<float, 256> m_widths{};   // em fractions by Windows-1252 code
    double m_ascent = 0.9;
    double m_descent = 0.25;
    QString m_file;
    friend struct PdfFontLoader;
};

// The Windows-1252 byte of a character; '?' for what the encoding cannot hold.
char pdfWinAnsi(QChar c);

class PdfDocument {
public:
    explicit PdfDocument(PdfFamily family = PdfFamily::DejaVuSans);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // False when the library could not start or a font could not be loaded (see errorText()).
    bool isValid() const;
    QString errorText() const;

    void setTitle(const QString& title);
    void setCreator(const QString& creator);
    // An XMP packet filed as the document's metadata stream.
    void setXmpMetadata(const QByteArray& xmp);

    // A new page of that size in points; what follows is drawn on it.
    void beginPage(double width, double height);
    int pageCount() const;

    // Text whose baseline starts at (x, baseline); `stretch` scales it horizontally (1: as designed).
    void text(double x, double baseline, bool bold, double points, QStringView text, double stretch = 1);
    void fillRect(double x, double y, double width, double height, int red, int green, int blue);
    void strokeRect(double x, double y, double width, double height, double lineWidth);
    void line(double x1, double y1, double x2, double y2, double lineWidth);
    // An image given as 8-bit RGB rows (3 bytes a pixel, no padding); `key` names it so that one
    // picture repeated on every page is stored once.
    void image(double x, double y, double width, double height, const QByteArray& rgb, int pixelWidth, int pixelHeight,
               qint64 key);
    // The image of that key is stored already (image() then needs no pixels).
    bool hasImage(qint64 key) const;

    // Writes the file; false with *error when it cannot be written.
    bool save(const QString& path, QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
