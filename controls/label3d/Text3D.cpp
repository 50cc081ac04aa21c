/*
 * Computes where a rotated caption sits on a control and paints it there with its effect.
 * drawCaption measures the text in the painter's font, gets the corner of the text cell from
 * textOrigin, and has drawAt paint the shades and then the caption itself. rotatedBox uses the
 * same corner formula as the centred case of textOrigin, so a box and a caption at one angle are
 * laid around the same centre. Nothing is kept between calls.
 */
#include "label3d/Text3D.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace Text3D {

namespace {

struct Rotation {
    double c;
    double s;
};

Rotation rotation(int angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// Cuts toward zero, as the placement formulas are written.
int trunc(double v)
{
    return int(std::trunc(v));
}

void drawAt(QPainter& painter, QPoint origin, int angle, const QString& text, const QColor& color)
{
    painter.save();
    painter.translate(origin);
    painter.rotate(-angle);   // counter-clockwise on the screen
    painter.setPen(color);
    // drawText places the baseline, so moving down by the ascent, along the turned axes, brings
    // the top of the cell to origin.
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    painter.restore();
}

} // namespace

QSize textSize(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    return {fm.horizontalAdvance(text), fm.height()};
}

// The corner lies half the width left of the centre and half the height above it, then is turned
// with y growing downward. A 200 x 100 control with an 80 x 20 text at 90 degrees gives x = 100 -
// 0 - 10 = 90 and y = 40 + 50 - 0 = 90, from where the text runs upward.
QPoint textOrigin(const QSize& control, const QSize& text, int angle, TAlinhamento alignment)
{
    const auto [c, s] = rotation(angle);
    const double w = text.width();
    const double h = text.height();
    const int cx = control.width() / 2;
    const int cy = control.height() / 2;
    int x = cx - trunc(w / 2 * c) - trunc(h / 2 * s);
    int y = trunc(w / 2 * s) + cy - trunc(h / 2 * c);
    // Only the coordinate along the text moves to an edge; the other stays centred. Angles not
    // listed keep the centred corner.
    if (alignment == AtaLeftJustify) {
        switch (angle) {
        case 0:
        case 360:
        case -360: x = 0; break;
        case 90: y = control.height(); break;
        case 180:
        case -180: x = control.width(); break;
        case -90: y = 0; break;
        default: break;
        }
    }
    return {x, y};
}

// The corners go round the box in order, from the unturned top left to the bottom left, so the
// outline does not cross itself.
QPolygon rotatedBox(const QSize& control, const QSize& box, int angle)
{
    const auto [c, s] = rotation(angle);
    const double w = box.width();
    const double h = box.height();
    const int cx = control.width() / 2;
    const int cy = control.height() / 2;
    return QPolygon({
        {cx - trunc(w / 2 * c) - trunc(h / 2 * s), trunc(w / 2 * s) + cy - trunc(h / 2 * c)},
        {trunc(w / 2 * c) + cx - trunc(h / 2 * s), cy - trunc(w / 2 * s) - trunc(h / 2 * c)},
        {trunc(w / 2 * c) + cx + trunc(h / 2 * s), cy + trunc(h / 2 * c) - trunc(w / 2 * s)},
        {cx + trunc(h / 2 * s) - trunc(w / 2 * c), trunc(w / 2 * s) + cy + trunc(h / 2 * c)},
    });
}

void drawCaption(QPainter& painter, const QSize& control, const Caption& caption)
{
    const QSize size = textSize(painter.font(), caption.text);
    const QPoint origin = textOrigin(control, size, caption.angle, caption.alignment);
    switch (caption.effect) {
    case A3dResit:
        drawAt(painter, origin + QPoint(1, 1), caption.angle, caption.text, caption.lightShade);
        drawAt(painter, origin - QPoint(1, 1), caption.angle, caption.text, caption.darkShade);
        break;
    case A3dRaised:
        drawAt(painter, origin - QPoint(1, 1), caption.angle, caption.text, caption.lightShade);
        drawAt(painter, origin + QPoint(1, 1), caption.angle, caption.text, caption.darkShade);
        break;
    case A3dShadowed:
        drawAt(painter, origin + QPoint(caption.hShadeOffset, caption.vShadeOffset), caption.angle, caption.text,
               caption.darkShade);
        break;
    case A3dNormal:
        break;
    }
    drawAt(painter, origin, caption.angle, caption.text, caption.color);
}

} // namespace Text3D
