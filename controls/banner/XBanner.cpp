/*
 * Paints a two-colour gradient with a caption on top. The setters only store a value and ask for a
 * repaint; paintEvent then fills the bands through bandRect and bandColor and hands the caption
 * settings to Text3D. Both helpers are static and round through mulDiv, so the gradient depends
 * only on the size, the direction and the two colours.
 */
#include "banner/XBanner.h"

#include <QPainter>
#include <cstdlib>

namespace {
const QColor White(255, 255, 255);
}

XBanner::XBanner(QWidget* parent)
    : QWidget(parent)
{
    resize(260, 40);
}

void XBanner::setCaption(const QString& text)
{
    m_caption = text;
    update();
}

void XBanner::setAngle(int degrees)
{
    m_angle = degrees;
    update();
}

void XBanner::setColorOf(const QColor& color)
{
    m_colorOf = color;
    update();
}

void XBanner::setColorFor(const QColor& color)
{
    m_colorFor = color;
    update();
}

void XBanner::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    update();
}

void XBanner::setStyle3D(Text3D::T3DEffectShort effect)
{
    m_style3D = effect;
    update();
}

void XBanner::setAlignment(Text3D::TAlinhamento alignment)
{
    m_alignment = alignment;
    update();
}

void XBanner::setShadeRightBottom(const QColor& color)
{
    if (m_shadeRightBottom == color)
        return;
    m_shadeRightBottom = color;
    update();
}

void XBanner::setShadeLeftTop(const QColor& color)
{
    // While ShadeLTSet is on, a new colour is ignored, so the forced white stays and the saved
    // colour remains the one to restore.
    if (m_shadeLeftTop == color || m_shadeLTSet)
        return;
    m_shadeLeftTop = color;
    update();
}

void XBanner::setShadeLTSet(bool set)
{
    if (m_shadeLTSet == set)
        return;
    m_shadeLTSet = set;
    if (set) {
        // The current colour must be saved before white replaces it, since switching off restores
        // it from there. The early return above keeps a second "on" from saving the white itself.
        m_savedShadeLeftTop = m_shadeLeftTop;
        m_shadeLeftTop = White;
    } else {
        m_shadeLeftTop = m_savedShadeLeftTop;
    }
    if ((m_style3D == Text3D::A3dResit || m_style3D == Text3D::A3dRaised) && m_savedShadeLeftTop != White)
        update();
}

void XBanner::setAHShadeOffSet(int offset)
{
    if (m_hShadeOffset == offset)
        return;
    m_hShadeOffset = offset;
    // Only the shadowed style repaints for an offset; under another style the value is just kept.
    if (m_style3D == Text3D::A3dShadowed)
        update();
}

void XBanner::setAVShadeOffSet(int offset)
{
    if (m_vShadeOffset == offset)
        return;
    m_vShadeOffset = offset;
    if (m_style3D == Text3D::A3dShadowed)
        update();
}

int XBanner::mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits so that it cannot overflow int. Rounding works on absolute
    // values and the sign comes back last: -5 * 1 / 2 gives (5 + 1) / 2 = 3, so -3.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -q : q);
}

QColor XBanner::bandColor(const QColor& from, const QColor& to, int band)
{
    auto channel = [band](int start, int end) {
        // The distance is rounded without its sign, so rising and falling channels step alike.
        // From 200 to 100, band 128 moves mulDiv(128, 100, 255) = 50 and gives 150; band 255 lands
        // exactly on the end value.
        const int d = std::abs(end - start);
        const int direction = start < end ? 1 : -1;
        return start + mulDiv(band, d, 255) * direction;
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

QRect XBanner::bandRect(const QSize& size, bool horizontal, int band)
{
    if (horizontal) {
        // A band ends where the next one starts, so there are no gaps or overlaps. At height 40,
        // bands 0 to 2 are empty and band 3 runs from 0 to 1.
        const int top = mulDiv(band, size.height(), 256);
        const int bottom = mulDiv(band + 1, size.height(), 256);
        return QRect(0, top, size.width(), bottom - top);
    }
    const int left = mulDiv(band, size.width(), 256);
    const int right = mulDiv(band + 1, size.width(), 256);
    return QRect(left, 0, right - left, size.height());
}

void XBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int band = 0; band < 256; ++band) {
        const QRect r = bandRect(size(), m_horizontal, band);
        if (!r.isEmpty())
            p.fillRect(r, bandColor(m_colorOf, m_colorFor, band));
    }

    p.setFont(font());
    Text3D::Caption c;
    c.text = m_caption;
    c.angle = m_angle;
    c.alignment = m_alignment;
    c.effect = m_style3D;
    c.color = palette().color(QPalette::WindowText);
    c.lightShade = m_shadeLeftTop;
    c.darkShade = m_shadeRightBottom;
    c.hShadeOffset = m_hShadeOffset;
    c.vShadeOffset = m_vShadeOffset;
    Text3D::drawCaption(p, size(), c);

    Q_EMIT OnPaint();
}
