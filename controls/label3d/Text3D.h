#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

// Caption drawing shared by the 3D label and the banner: a caption rotated about its own
// centre with a raised, recessed or shadowed look.
namespace Text3D {
Q_NAMESPACE

enum TAlinhamento { AtaLeftJustify, AtaCenter };
Q_ENUM_NS(TAlinhamento)

// A3dResit is the recessed look.
enum T3DEffectShort { A3dNormal, A3dResit, A3dRaised, A3dShadowed };
Q_ENUM_NS(T3DEffectShort)

struct Caption {
    QString text;
    int angle = 0;                  // degrees, counter-clockwise
    TAlinhamento alignment = AtaCenter;
    T3DEffectShort effect = A3dNormal;
    QColor color;                   // the caption itself
    QColor lightShade;
    QColor darkShade;               // also the shadow
    int hShadeOffset = 5;
    int vShadeOffset = -5;          // negative is up
};

// Width and height of the caption, unrotated, in the font.
QSize textSize(const QFont& font, const QString& text);

// Top-left corner of the caption's (rotated) text cell that centres it on the control; with
// AtaLeftJustify the corner moves to an edge for the angles 0, 90, 180, -90 (and 360, -180, -360).
QPoint textOrigin(const QSize& control, const QSize& text, int angle, TAlinhamento alignment);

// Corners of the box of the given size rotated like a caption and centred on the control.
QPolygon rotatedBox(const QSize& control, const QSize& box, int angle);

// Shades first, then the caption, in the painter's font and background mode.
void drawCaption(QPainter& painter, const QSize& control, const Caption& caption);

} // namespace Text3D
