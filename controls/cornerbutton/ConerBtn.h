#pragma once

#include "cornerbutton/BitButtonGlyph.h"

#include <QColor>
#include <QPolygon>
#include <QPushButton>

// A bit button that paints itself: one corner of its face may be cut off diagonally, a small
// coloured triangle (open or closed symbol) may sit near a corner, the face may be left unfilled,
// and the surroundings take the parent's colour so that the cut corner shows the background.
// Glyph strip, caption, Layout, Margin and Spacing behave as on a bit button.
class ConerBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(bool Flat READ isFlat WRITE setFlat)
    Q_PROPERTY(TPlaceConer PlaceConer READ placeConer WRITE setPlaceConer)
    Q_PROPERTY(TSymbolState SymbolState READ symbolState WRITE setSymbolState)
    Q_PROPERTY(QColor SymbolColorOpen READ symbolColorOpen WRITE setSymbolColorOpen)
    Q_PROPERTY(QColor SymbolColorClose READ symbolColorClose WRITE setSymbolColorClose)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(QImage Glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(int NumGlyphs READ numGlyphs WRITE setNumGlyphs)
    Q_PROPERTY(BitButton::TButtonLayout Layout READ buttonLayout WRITE setButtonLayout)
    Q_PROPERTY(int Margin READ margin WRITE setMargin)
    Q_PROPERTY(int Spacing READ spacing WRITE setSpacing)
public:
    enum TPlaceConer { pcNone, pcTopLeft, pcTopRight, pcBottomLeft, pcBottomRight };
    Q_ENUM(TPlaceConer)
    enum TSymbolState { ssNone, ssOpen, ssClose };
    Q_ENUM(TSymbolState)

    // Edge drawing flags (the values of the system's frame-control flags).
    static constexpr int DFCS_BUTTONPUSH = 16;
    static constexpr int DFCS_INACTIVE = 256;
    static constexpr int DFCS_PUSHED = 512;
    static constexpr int DFCS_ADJUSTRECT = 8192;
    static constexpr int DottedOutline = -1;

    explicit ConerBtn(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    TPlaceConer placeConer() const { return m_placeConer; }
    void setPlaceConer(TPlaceConer p);
    TSymbolState symbolState() const { return m_symbolState; }
    void setSymbolState(TSymbolState s);
    QColor symbolColorOpen() const { return m_symbolColorOpen; }
    void setSymbolColorOpen(const QColor& c);
    QColor symbolColorClose() const { return m_symbolColorClose; }
    void setSymbolColorClose(const QColor& c);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool t);
    QImage glyph() const { return m_glyph.image(); }
    void setGlyph(const QImage& strip);
    int numGlyphs() const { return m_glyph.numGlyphs(); }
    void setNumGlyphs(int n);
    BitButton::TButtonLayout buttonLayout() const { return m_layout; }
    void setButtonLayout(BitButton::TButtonLayout l);
    int margin() const { return m_margin; }
    void setMargin(int m);
    int spacing() const { return m_spacing; }
    void setSpacing(int s);

    // Length of the cut along each edge of r: a third of the shorter side.
    static int cutLength(const QRect& r);
    // r is taken with exclusive right and bottom edges (x + width, y + height), as the
    // point tables are written.
    static QPolygon outlinePoints(const QRect& r, TPlaceConer place);
    static QPolygon lightPolyline(const QRect& r, TPlaceConer place);
    static QPolygon darkPolyline(const QRect& r, TPlaceConer place);
    // Right triangle of the symbol, 6 pixels in from two edges; empty for pcNone.
    static QPolygon symbolPoints(const QRect& r, TPlaceConer place);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawShape(QPainter& p, const QRect& r, int flags) const;
    void drawSymbol(QPainter& p, const QRect& r, int flags) const;
    bool parentColor(QColor& color) const;

    QColor m_color;
    TPlaceConer m_placeConer = pcNone;
    TSymbolState m_symbolState = ssClose;
    QColor m_symbolColorOpen = QColor(255, 0, 0);
    QColor m_symbolColorClose = QColor(128, 0, 0);
    bool m_transparent = false;
    BitButton::Glyph m_glyph;
    BitButton::TButtonLayout m_layout = BitButton::blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
};
