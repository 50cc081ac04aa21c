/*
 * Keeps the look of a rotated caption in a style object and paints the caption from it. The style
 * setters emit OnChange when a value that matters to the picture changes, and the label connects
 * that signal to update(), so a change made through the style repaints without further calls. On
 * each paint the label copies its style, alignment and palette colours into a Text3D::Caption and
 * hands it to drawCaption.
 */
#include "label3d/XLabel3D.h"

#include <QPainter>

namespace {
const QColor White(255, 255, 255);
}

LabelStyle::LabelStyle(QObject* parent)
    : QObject(parent)
{
}

void LabelStyle::setAngle(int degrees)
{
    if (degrees < 0 || degrees >= 360)
        degrees = 0;
    if (m_angle == degrees)
        return;
    m_angle = degrees;
    Q_EMIT OnChange();
}

void LabelStyle::setAStyle3D(Text3D::T3DEffectShort effect)
{
    if (m_style3D == effect)
        return;
    m_style3D = effect;
    Q_EMIT OnChange();
}

void LabelStyle::setAShadeRightBottom(const QColor& color)
{
    if (m_shadeRightBottom == color)
        return;
    m_shadeRightBottom = color;
    Q_EMIT OnChange();
}

void LabelStyle::setAShadeLeftTop(const QColor& color)
{
    if (m_shadeLeftTop == color || m_shadeLTSet)
        return;
    m_shadeLeftTop = color;
    Q_EMIT OnChange();
}

void LabelStyle::setAShadeLTSet(bool set)
{
    // This return also protects the saved colour: a second true would save the white put in by the
    // first, and switching off could no longer restore the old shade.
    if (m_shadeLTSet == set)
        return;
    m_shadeLTSet = set;
    if (set) {
        m_savedShadeLeftTop = m_shadeLeftTop;
        m_shadeLeftTop = White;
    } else {
        m_shadeLeftTop = m_savedShadeLeftTop;
    }
    // The light shade shows only in the raised and recessed looks, and changes only when the
    // saved colour was not white; then the label is repainted, switching on as well as off.
    if ((m_style3D == Text3D::A3dResit || m_style3D == Text3D::A3dRaised) && m_savedShadeLeftTop != White)
        Q_EMIT OnChange();
}

void LabelStyle::setAHShadeOffSet(int offset)
{
    if (m_hShadeOffset == offset)
        return;
    m_hShadeOffset = offset;
    // Only the shadowed look reads the offsets, so in the other looks the new value is stored
    // without a repaint.
    if (m_style3D == Text3D::A3dShadowed)
        Q_EMIT OnChange();
}

void LabelStyle::setAVShadeOffSet(int offset)
{
    if (m_vShadeOffset == offset)
        return;
    m_vShadeOffset = offset;
    if (m_style3D == Text3D::A3dShadowed)
        Q_EMIT OnChange();
}

void LabelStyle::Assign(const LabelStyle& other)
{
    setAngle(other.angle());
    setAStyle3D(other.aStyle3D());
    setAShadeRightBottom(other.aShadeRightBottom());
    // The colour goes in before the flag, because its setter does nothing once the flag is on.
    setAShadeLeftTop(other.aShadeLeftTop());
    setAShadeLTSet(other.aShadeLTSet());
    setAHShadeOffSet(other.aHShadeOffSet());
    setAVShadeOffSet(other.aVShadeOffSet());
    // Emitted even when no setter reported a change, for instance when only an offset differs and
    // the look is not shadowed.
    Q_EMIT OnChange();
}

XLabel3D::XLabel3D(QWidget* parent)
    : QWidget(parent)
    , m_style(new LabelStyle(this))
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    setFont(f);
    // The style is a child of the label, so the connection and both objects end together.
    connect(m_style, &LabelStyle::OnChange, this, qOverload<>(&QWidget::update));
}

XLabel3D::~XLabel3D() = default;

void XLabel3D::setCaption(const QString& text)
{
    if (m_caption == text)
        return;
    m_caption = text;
    // The size hint depends on the text, so the layout must ask for it again.
    updateGeometry();
    update();
}

void XLabel3D::setLabelStyle(const LabelStyle& style)
{
    m_style->Assign(style);
    update();
}

void XLabel3D::setTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    update();
}

void XLabel3D::setAlignment(Text3D::TAlinhamento alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
}

// The box colour lives in the palette's Window role, not in a field of its own; the caption takes
// WindowText from the same palette.
QColor XLabel3D::color() const
{
    return palette().color(QPalette::Window);
}

void XLabel3D::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    update();
}

// Measured on the unrotated caption, with the same 10 and 7 pixels of margin as the box in
// paintEvent: a text of 80 x 16 asks for 90 x 23.
QSize XLabel3D::sizeHint() const
{
    const QSize text = Text3D::textSize(font(), m_caption);
    return text + QSize(10, 7);
}

void XLabel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    // Switching the style here emits OnChange and so asks for one more paint. In that paint the
    // look is already plain, the setter returns early, and the repainting stops.
    if (!m_transparent) {
        // An opaque label has no room for shades: its style is switched to the plain look for
        // good, and a box of its colour, rotated like the caption, is laid under the text.
        m_style->setAStyle3D(Text3D::A3dNormal);
        const QSize box = Text3D::textSize(font(), m_caption) + QSize(10, 7);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(color());
        p.drawPolygon(Text3D::rotatedBox(size(), box, m_style->angle()));
        // The text cell is filled too, in the same colour as the box around it.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(color());
    }
    Text3D::Caption c;
    c.text = m_caption;
    c.angle = m_style->angle();
    c.alignment = m_alignment;
    c.effect = m_style->aStyle3D();
    c.color = palette().color(QPalette::WindowText);
    c.lightShade = m_style->aShadeLeftTop();
    c.darkShade = m_style->aShadeRightBottom();
    c.hShadeOffset = m_style->aHShadeOffSet();
    c.vShadeOffset = m_style->aVShadeOffSet();
    Text3D::drawCaption(p, size(), c);
}
