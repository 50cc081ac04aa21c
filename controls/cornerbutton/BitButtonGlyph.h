#pragma once

#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QFont;

namespace BitButton {
Q_NAMESPACE

// Where the glyph sits against the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
Q_ENUM_NS(TButtonLayout)

// Image of a glyph strip to show.
enum GlyphState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

// Number of images in a strip: width / height when the width is a multiple of the height and
// the quotient is at most 4, else 1. An empty bitmap holds one (empty) image.
int glyphCount(const QImage& strip);

struct Layout {
    QPoint glyphPos;
    QRect textBounds;
};

// Places glyph and caption inside client (moved by offset). margin -1 centres the pair; spacing
// -1 spreads the free room evenly; spacing counts only when both glyph and caption are there.
Layout calcLayout(const QRect& client, const QPoint& offset, const QSize& glyphSize, const QSize& textSize,
                  TButtonLayout layout, int margin, int spacing);

// A strip of up to four glyph images (up, disabled, down, exclusive) painted the way a bit
// button paints them: the colour of the strip's bottom-left pixel is transparent, a missing
// disabled image is embossed from the up image, a missing down or exclusive image is the up one.
class Glyph {
public:
    void setImage(const QImage& strip);
    const QImage& image() const { return m_strip; }
    int numGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);
    QSize glyphSize() const;
    QColor transparentColor() const;

    // One image of the strip as painted: transparent around the shape, or with the transparent
    // colour replaced by the button face when the button is not transparent.
    QImage stateImage(GlyphState state, bool transparent, const QPalette& palette) const;

    // Glyph and caption into client (mnemonic "&" shown as an underline).
    void draw(QPainter& painter, const QRect& client, const QPoint& offset, const QString& caption,
              TButtonLayout layout, int margin, int spacing, GlyphState state, bool transparent,
              const QPalette& palette) const;

private:
    QImage m_strip;
    int m_numGlyphs = 1;
};

} // namespace BitButton
