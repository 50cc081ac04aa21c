#pragma once

#include "label3d/Text3D.h"

#include <QColor>
#include <QWidget>

// A title bar: a gradient of 256 bands from ColorOf to ColorFor (top to bottom, or left to
// right when not Horizontal) with a caption drawn like the 3D label's.
class XBanner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Angle READ angle WRITE setAngle)
    Q_PROPERTY(QColor ColorOf READ colorOf WRITE setColorOf)
    Q_PROPERTY(QColor ColorFor READ colorFor WRITE setColorFor)
    Q_PROPERTY(bool Horizontal READ horizontal WRITE setHorizontal)
    Q_PROPERTY(Text3D::T3DEffectShort Style3D READ style3D WRITE setStyle3D)
    Q_PROPERTY(Text3D::TAlinhamento Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QColor ShadeRightBottom READ shadeRightBottom WRITE setShadeRightBottom)
    Q_PROPERTY(QColor ShadeLeftTop READ shadeLeftTop WRITE setShadeLeftTop)
    Q_PROPERTY(bool ShadeLTSet READ shadeLTSet WRITE setShadeLTSet)
    Q_PROPERTY(int AHShadeOffSet READ aHShadeOffSet WRITE setAHShadeOffSet)
    Q_PROPERTY(int AVShadeOffSet READ aVShadeOffSet WRITE setAVShadeOffSet)
public:
    explicit XBanner(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    int angle() const { return m_angle; }
    void setAngle(int degrees);   // any value, kept as given
    QColor colorOf() const { return m_colorOf; }
    void setColorOf(const QColor& color);
    QColor colorFor() const { return m_colorFor; }
    void setColorFor(const QColor& color);
    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal);
    Text3D::T3DEffectShort style3D() const { return m_style3D; }
    void setStyle3D(Text3D::T3DEffectShort effect);
    Text3D::TAlinhamento alignment() const { return m_alignment; }
    void setAlignment(Text3D::TAlinhamento alignment);
    QColor shadeRightBottom() const { return m_shadeRightBottom; }
    void setShadeRightBottom(const QColor& color);
    QColor shadeLeftTop() const { return m_shadeLeftTop; }
    void setShadeLeftTop(const QColor& color);
    bool shadeLTSet() const { return m_shadeLTSet; }
    void setShadeLTSet(bool set);
    int aHShadeOffSet() const { return m_hShadeOffset; }
    void setAHShadeOffSet(int offset);
    int aVShadeOffSet() const { return m_vShadeOffset; }
    void setAVShadeOffSet(int offset);

    // Colour of band i (0..255) and its rectangle in a control of the given size: each channel
    // goes from the start to the end value in 255 steps, each band covers 1/256 of the size,
    // both rounded to the nearest integer (so many bands of a small banner are empty).
    static QColor bandColor(const QColor& from, const QColor& to, int band);
    static QRect bandRect(const QSize& size, bool horizontal, int band);
    // a * b / c rounded to the nearest integer, halves away from zero.
    static int mulDiv(int a, int b, int c);

    QSize sizeHint() const override { return {260, 40}; }

Q_SIGNALS:
    // At the end of every paint.
    void OnPaint();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    int m_angle = 0;
    QColor m_colorOf = QColor(0, 0, 255);
    QColor m_colorFor = QColor(255, 255, 255);
    bool m_horizontal = true;
    Text3D::T3DEffectShort m_style3D = Text3D::A3dNormal;
    Text3D::TAlinhamento m_alignment = Text3D::AtaCenter;
    QColor m_shadeRightBottom = QColor(128, 128, 128);
    QColor m_shadeLeftTop = QColor(255, 255, 255);
    QColor m_savedShadeLeftTop = QColor(255, 255, 255);
    bool m_shadeLTSet = false;
    int m_hShadeOffset = 5;
    int m_vShadeOffset = -5;
};
