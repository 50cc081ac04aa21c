/*
 * Cuts one state's picture out of a strip of glyphs and paints it with a caption. draw() measures
 * the caption, has calcLayout() place both boxes, then paints the result of stateImage() and after
 * it the text. The strip and its image count are shared by these steps: setImage() derives the
 * count from the proportions, so a count set by hand has to follow it.
 */
#include "cornerbutton/BitButtonGlyph.h"

#include <QFontMetrics>
#include <QPainter>

namespace BitButton {

int glyphCount(const QImage& strip)
{
    if (strip.isNull() || strip.height() == 0)
        return 1;
    // Images are taken as square: 32 x 16 gives 2, while 80 x 16 would give 5, over the limit, and
    // counts as a single image.
    if (strip.width() % strip.height() == 0) {
        const int n = strip.width() / strip.height();
        if (n >= 1 && n <= 4)
            return n;
    }
    return 1;
}

Layout calcLayout(const QRect& client, const QPoint& offset, const QSize& glyphSize, const QSize& textSize,
                  TButtonLayout layout, int margin, int spacing)
{
    const int clientW = client.width();
    const int clientH = client.height();
    const bool sideBySide = layout == blGlyphLeft || layout == blGlyphRight;
    QPoint glyph;
    QPoint text;

    // Side by side: both centred vertically; stacked: both centred horizontally.
    if (sideBySide) {
        glyph.setY((clientH - glyphSize.height() + 1) / 2);
        text.setY((clientH - textSize.height() + 1) / 2);
    } else {
        glyph.setX((clientW - glyphSize.width() + 1) / 2);
        text.setX((clientW - textSize.width() + 1) / 2);
    }

    // With one of the two missing there is no gap to keep, and a spacing of -1 becomes 0 as well,
    // so the remaining one is centred when margin is -1.
    if (textSize.width() == 0 || glyphSize.width() == 0)
        spacing = 0;

    if (margin == -1) {
        if (spacing == -1) {
            const int total = sideBySide ? glyphSize.width() + textSize.width() : glyphSize.height() + textSize.height();
            // Thirds go before, between and after the pair. Client width 100, glyph 16 and text 40
            // leave 44, so margin and spacing are 14 and the last 16 pixels stay at the far end.
            margin = ((sideBySide ? clientW : clientH) - total) / 3;
            spacing = margin;
        } else {
            const int total = sideBySide ? glyphSize.width() + spacing + textSize.width()
                                         : glyphSize.height() + spacing + textSize.height();
            // With spacing 4 the same pair takes 60 of 100, and (40 + 1) / 2 puts the margin at
            // 20; the added 1 rounds an odd remainder up.
            margin = ((sideBySide ? clientW : clientH) - total + 1) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin of 10 leaves 100 - 26 - 40 = 34 beyond the glyph, and half of it, 17,
        // parts the text from the glyph.
        if (sideBySide)
            spacing = (clientW - (margin + glyphSize.width()) - textSize.width()) / 2;
        else
            spacing = (clientH - (margin + glyphSize.height()) - textSize.height()) / 2;
    }

    switch (layout) {
    case blGlyphLeft:
        glyph.setX(margin);
        text.setX(glyph.x() + glyphSize.width() + spacing);
        break;
    case blGlyphRight:
        glyph.setX(clientW - margin - glyphSize.width());
        text.setX(glyph.x() - spacing - textSize.width());
        break;
    case blGlyphTop:
        glyph.setY(margin);
        text.setY(glyph.y() + glyphSize.height() + spacing);
        break;
    case blGlyphBottom:
        glyph.setY(clientH - margin - glyphSize.height());
        text.setY(glyph.y() - spacing - textSize.height());
        break;
    }

    Layout result;
    // Up to here positions count from the client's own corner.
    result.glyphPos = glyph + client.topLeft() + offset;
    result.textBounds = QRect(text + client.topLeft() + offset, textSize);
    return result;
}

void Glyph::setImage(const QImage& strip)
{
    m_strip = strip.convertToFormat(QImage::Format_ARGB32);
    m_numGlyphs = glyphCount(m_strip);
}

void Glyph::setNumGlyphs(int count)
{
    m_numGlyphs = qBound(1, count, 4);
}

QSize Glyph::glyphSize() const
{
    if (m_strip.isNull())
        return {0, 0};
    return {m_strip.width() / m_numGlyphs, m_strip.height()};
}

QColor Glyph::transparentColor() const
{
    if (m_strip.isNull())
        return {};
    return m_strip.pixelColor(0, m_strip.height() - 1);
}

QImage Glyph::stateImage(GlyphState state, bool transparent, const QPalette& palette) const
{
    if (m_strip.isNull())
        return {};
    const QSize size = glyphSize();
    const QRgb key = transparentColor().rgb();
    int index = int(state);
    const bool emboss = state == bsDisabled && m_numGlyphs < 2;
    // bsDown on a strip of 2 has index 2, past the last image at 1, and would copy from outside
    // the strip.
    if (index >= m_numGlyphs)
        index = 0;
    const QImage source = m_strip.copy(index * size.width(), 0, size.width(), size.height());

    QImage out(size, QImage::Format_ARGB32);
    out.fill(transparent ? QColor(Qt::transparent) : palette.color(QPalette::Button));
    if (emboss) {
        // The shape is every pixel that is neither transparent nor white: once in the highlight
        // colour one pixel down and right, then in the shadow colour on top.
        const QRgb light = palette.color(QPalette::Light).rgb();
        const QRgb dark = palette.color(QPalette::Dark).rgb();
        auto inShape = [&](int x, int y) {
            const QRgb p = source.pixel(x, y);
            // Alpha is masked off for the colour tests because key is fully opaque while strip
            // pixels may not be.
            return (p & 0xFFFFFF) != (key & 0xFFFFFF) && (p & 0xFFFFFF) != 0xFFFFFF && qAlpha(p) != 0;
        };
        // A shape pixel in the last row or column gets no highlight, as its shifted copy would
        // fall outside the image.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (inShape(x, y) && x + 1 < size.width() && y + 1 < size.height())
                    out.setPixel(x + 1, y + 1, light);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (inShape(x, y))
                    out.setPixel(x, y, dark);
        return out;
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            if ((p & 0xFFFFFF) != (key & 0xFFFFFF) && qAlpha(p) != 0)
                out.setPixel(x, y, p);
        }
    return out;
}

void Glyph::draw(QPainter& painter, const QRect& client, const QPoint& offset, const QString& caption,
                 TButtonLayout layout, int margin, int spacing, GlyphState state, bool transparent,
                 const QPalette& palette) const
{
    const QFontMetrics fm(painter.font());
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    // Measured with the mnemonic flag so that the & takes no width, matching how the text is drawn
    // below.
    const QSize textSize = caption.isEmpty() ? QSize(0, 0) : fm.size(Qt::TextShowMnemonic, caption);
    const Layout placed = calcLayout(client, offset, glyphSize(), textSize, layout, margin, spacing);

    if (!m_strip.isNull())
        painter.drawImage(placed.glyphPos, stateImage(state, transparent, palette));

    if (caption.isEmpty())
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    if (state == bsDisabled) {
        painter.setPen(palette.color(QPalette::Light));
        painter.drawText(placed.textBounds.translated(1, 1), flags, caption);
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawText(placed.textBounds, flags, caption);
    } else {
        painter.setPen(palette.color(QPalette::ButtonText));
        painter.drawText(placed.textBounds, flags, caption);
    }
    painter.restore();
}

} // namespace BitButton
