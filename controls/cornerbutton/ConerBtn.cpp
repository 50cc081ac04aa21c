/*
 * Paints a push button with one corner cut off, a small triangle symbol, and a glyph with caption.
 * The setters store a property and ask for a repaint; paintEvent() then works from back to front:
 * parent colour, filled shape, focus frame, bevel, symbol, glyph and caption, dotted focus
 * outline. The point functions share the same cut length, so fill, bevel and symbol fit together
 * for a given rectangle and corner. drawShape() picks plain shape, bevel or dotted lines from its
 * flags.
 */
#include "cornerbutton/ConerBtn.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVariant>

ConerBtn::ConerBtn(QWidget* parent)
    : QPushButton(parent)
    , m_color(palette().color(QPalette::Base))
{
    // Everything is painted here; nothing of the style's button shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ConerBtn::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    update();
}

void ConerBtn::setPlaceConer(TPlaceConer p)
{
    if (m_placeConer == p)
        return;
    m_placeConer = p;
    update();
}

void ConerBtn::setSymbolState(TSymbolState s)
{
    if (m_symbolState == s)
        return;
    m_symbolState = s;
    update();
}

void ConerBtn::setSymbolColorOpen(const QColor& c)
{
    if (m_symbolColorOpen == c)
        return;
    m_symbolColorOpen = c;
    update();
}

void ConerBtn::setSymbolColorClose(const QColor& c)
{
    if (m_symbolColorClose == c)
        return;
    m_symbolColorClose = c;
    update();
}

void ConerBtn::setTransparent(bool t)
{
    if (m_transparent == t)
        return;
    m_transparent = t;
    update();
}

void ConerBtn::setGlyph(const QImage& strip)
{
    // setImage() counts the images afresh, which replaces a number given earlier through
    // setNumGlyphs().
    m_glyph.setImage(strip);
    updateGeometry();
    update();
}

void ConerBtn::setNumGlyphs(int n)
{
    if (m_glyph.numGlyphs() == n)
        return;
    m_glyph.setNumGlyphs(n);
    update();
}

void ConerBtn::setButtonLayout(BitButton::TButtonLayout l)
{
    if (m_layout == l)
        return;
    m_layout = l;
    update();
}

void ConerBtn::setMargin(int m)
{
    if (m_margin == m)
        return;
    m_margin = m;
    update();
}

void ConerBtn::setSpacing(int s)
{
    if (m_spacing == s)
        return;
    m_spacing = s;
    update();
}

int ConerBtn::cutLength(const QRect& r)
{
    // A third of the shorter side, rounded down: 90 x 30 gives 10.
    return std::min(r.width() / 3, r.height() / 3);
}

QPolygon ConerBtn::outlinePoints(const QRect& r, TPlaceConer place)
{
    // R and B lie one past the last pixel, hence the R - 1 and B - 1. For 90 x 30 at the origin
    // with pcTopLeft, u is 10 and the points are (10,0), (89,0), (89,29), (0,29) and (0,10); the
    // polygon closes along the slanted edge.
    const int L = r.x(), T = r.y(), R = r.x() + r.width(), B = r.y() + r.height(), u = cutLength(r);
    switch (place) {
    case pcTopLeft: return QPolygon({{L + u, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}, {L, T + u}});
    case pcTopRight: return QPolygon({{L, T}, {R - u, T}, {R - 1, T + u}, {R - 1, B - 1}, {L, B - 1}});
    case pcBottomLeft: return QPolygon({{L, T}, {R - 1, T}, {R - 1, B - 1}, {L + u, B - 1}, {L, B - u}});
    case pcBottomRight: return QPolygon({{L, T}, {R - 1, T}, {R - 1, B - u}, {R - u, B - 1}, {L, B - 1}});
    case pcNone: break;
    }
    return QPolygon({{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}});
}

QPolygon ConerBtn::lightPolyline(const QRect& r, TPlaceConer place)
{
    // The lit half of the bevel runs from bottom left to top right. A cut at the top belongs to
    // it, so its slanted edge is light; a cut at the bottom is left to darkPolyline().
    const int L = r.x(), T = r.y(), R = r.x() + r.width(), B = r.y() + r.height(), u = cutLength(r);
    switch (place) {
    case pcTopLeft: return QPolygon({{L, B - 1}, {L, T + u}, {L + u, T}, {R - 1, T}});
    case pcTopRight: return QPolygon({{L, B - 1}, {L, T}, {R - u, T}, {R - 1, T + u}});
    case pcBottomLeft: return QPolygon({{L, B - u}, {L, T}, {R - 1, T}});
    case pcBottomRight:
    case pcNone: break;
    }
    return QPolygon({{L, B - 1}, {L, T}, {R - 1, T}});
}

QPolygon ConerBtn::darkPolyline(const QRect& r, TPlaceConer place)
{
    // Starts where lightPolyline() ends and finishes where it began, so the two halves close the
    // outline without a gap.
    const int L = r.x(), T = r.y(), R = r.x() + r.width(), B = r.y() + r.height(), u = cutLength(r);
    switch (place) {
    case pcTopRight: return QPolygon({{R - 1, T + u}, {R - 1, B - 1}, {L, B - 1}});
    case pcBottomLeft: return QPolygon({{R - 1, T}, {R - 1, B - 1}, {L + u, B - 1}, {L, B - u}});
    case pcBottomRight: return QPolygon({{R - 1, T}, {R - 1, B - u}, {R - u, B - 1}, {L, B - 1}});
    case pcTopLeft:
    case pcNone: break;
    }
    return QPolygon({{R - 1, T}, {R - 1, B - 1}, {L, B - 1}});
}

QPolygon ConerBtn::symbolPoints(const QRect& r, TPlaceConer place)
{
    const int L = r.x(), T = r.y(), R = r.x() + r.width(), B = r.y() + r.height(), u = cutLength(r);
    // The triangle sits in the corner across from the cut one, vertically.
    switch (place) {
    // With 90 x 30 this gives (6,14), (6,24) and (16,24). The middle point is the right angle in
    // all four cases, which lets drawSymbol() take the first and last as the ends of the
    // hypotenuse.
    case pcTopLeft: return QPolygon({{L + 6, B - u - 6}, {L + 6, B - 6}, {L + u + 6, B - 6}});
    case pcTopRight: return QPolygon({{R - 6, B - u - 6}, {R - 6, B - 6}, {R - u - 6, B - 6}});
    case pcBottomLeft: return QPolygon({{L + u + 6, T + 6}, {L + 6, T + 6}, {L + 6, T + u + 6}});
    case pcBottomRight: return QPolygon({{R - u - 6, T + 6}, {R - 6, T + 6}, {R - 6, T + u + 6}});
    case pcNone: break;
    }
    return {};
}

bool ConerBtn::parentColor(QColor& color) const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return false;
    // A parent of our own that publishes its colour gives it; any other its background.
    const QVariant published = parent->property("Color");
    if (published.isValid() && published.canConvert<QColor>()) {
        color = published.value<QColor>();
        // An invalid published colour counts as none, so paintEvent() leaves the background
        // unpainted instead of falling back to the palette.
        return color.isValid();
    }
    color = parent->palette().color(parent->backgroundRole());
    return true;
}

void ConerBtn::drawShape(QPainter& p, const QRect& r, int flags) const
{
    if (flags == 0) {
        const QPolygon outline = outlinePoints(r, m_placeConer);
        if (m_transparent)
            p.drawPolyline(outline);
        else
            p.drawPolygon(outline);
        return;
    }
    const QPalette& pal = palette();
    QPen lightPen, darkPen;
    // Compared as a whole value, ahead of the test for the pushed bit, because it replaces the
    // DFCS flags and is not combined with them.
    if (flags == DottedOutline) {
        lightPen = QPen(pal.color(QPalette::Shadow), 0, Qt::DotLine);
        darkPen = lightPen;
    } else if (flags & DFCS_PUSHED) {
        lightPen = QPen(pal.color(QPalette::Dark), 0);
        darkPen = lightPen;
    } else {
        lightPen = QPen(pal.color(QPalette::Light), 0);
        darkPen = QPen(pal.color(QPalette::Dark), 0);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(lightPen);
    p.drawPolyline(lightPolyline(r, m_placeConer));
    p.setPen(darkPen);
    p.drawPolyline(darkPolyline(r, m_placeConer));
}

void ConerBtn::drawSymbol(QPainter& p, const QRect& r, int flags) const
{
    const QPolygon points = symbolPoints(r, m_placeConer);
    if (points.isEmpty())
        return;
    const bool pushed = flags & DFCS_PUSHED;
    const QPalette& pal = palette();
    // Light outline with a dark hypotenuse looks raised; swapped while pressed it looks sunken.
    p.setPen(QPen(pal.color(pushed ? QPalette::Dark : QPalette::Light), 0));
    p.setBrush(m_symbolState == ssOpen ? m_symbolColorOpen : m_symbolColorClose);
    p.drawPolygon(points);
    p.setPen(QPen(pal.color(pushed ? QPalette::Light : QPalette::Dark), 0));
    p.drawLine(points.at(0), points.at(2));
}

void ConerBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QRect r = rect();

    QColor background;
    if (parentColor(background)) {
        p.setPen(QPen(background, 0));
        p.setBrush(background);
        p.fillRect(r, background);
    }
    if (!m_transparent) {
        p.setBrush(m_color);
        drawShape(p, r, 0);
    }

    const bool down = isDown();
    const bool focused = hasFocus();
    const BitButton::GlyphState state = !isEnabled() ? BitButton::bsDisabled
                                        : down       ? BitButton::bsDown
                                                     : BitButton::bsUp;
    if (focused) {
        p.setPen(QPen(palette().color(QPalette::Shadow), 0));
        p.setBrush(Qt::NoBrush);
        drawShape(p, r, 0);
        // The bevel moves in by one pixel so that it does not paint over the focus frame.
        r.adjust(1, 1, -1, -1);
    }

    int flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (down)
        flags |= DFCS_PUSHED;
    if (!isEnabled())
        flags |= DFCS_INACTIVE;
    drawShape(p, r, flags);

    p.setFont(font());
    // Shifted after the bevel is drawn, so that the symbol, glyph and caption move by one pixel
    // while the button's edge stays put.
    if (down)
        r.translate(1, 1);
    if (m_placeConer != pcNone && m_symbolState != ssNone)
        drawSymbol(p, r, flags);

    m_glyph.draw(p, r, QPoint(0, 0), text(), m_layout, m_margin, m_spacing, state, m_transparent, palette());

    if (focused) {
        // Taken from rect() and not from r, which may have been shrunk and shifted by now. The cut
        // is worked out anew: 82 x 22 inside 90 x 30 has a cut of 7 instead of 10.
        const QRect inner = rect().adjusted(4, 4, -4, -4);
        drawShape(p, inner, DottedOutline);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // initFrom() fills in the widget's full rectangle, so the smaller one has to be set after
        // it.
        option.rect = inner;
        option.backgroundColor = m_color;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}
