#pragma once

#include "label3d/Text3D.h"

#include <QColor>
#include <QObject>
#include <QWidget>

// How the 3D label draws its caption: angle, effect and shade colours. OnChange repaints the
// label that owns it.
class LabelStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Angle READ angle WRITE setAngle NOTIFY OnChange)
    Q_PROPERTY(Text3D::T3DEffectShort AStyle3D READ aStyle3D WRITE setAStyle3D NOTIFY OnChange)
    Q_PROPERTY(QColor AShadeRightBottom READ aShadeRightBottom WRITE setAShadeRightBottom NOTIFY OnChange)
    Q_PROPERTY(QColor AShadeLeftTop READ aShadeLeftTop WRITE setAShadeLeftTop NOTIFY OnChange)
    Q_PROPERTY(bool AShadeLTSet READ aShadeLTSet WRITE setAShadeLTSet NOTIFY OnChange)
    Q_PROPERTY(int AHShadeOffSet READ aHShadeOffSet WRITE setAHShadeOffSet NOTIFY OnChange)
    Q_PROPERTY(int AVShadeOffSet READ aVShadeOffSet WRITE setAVShadeOffSet NOTIFY OnChange)
public:
    explicit LabelStyle(QObject* parent = nullptr);

    int angle() const { return m_angle; }
    // Angles below 0 or from 360 up become 0.
    void setAngle(int degrees);
    Text3D::T3DEffectShort aStyle3D() const { return m_style3D; }
    void setAStyle3D(Text3D::T3DEffectShort effect);
    QColor aShadeRightBottom() const { return m_shadeRightBottom; }
    void setAShadeRightBottom(const QColor& color);
    QColor aShadeLeftTop() const { return m_shadeLeftTop; }
    // Ignored while AShadeLTSet holds the light shade at white.
    void setAShadeLeftTop(const QColor& color);
    bool aShadeLTSet() const { return m_shadeLTSet; }
    // True keeps the light shade white (the colour it had is saved); False gives it back.
    void setAShadeLTSet(bool set);
    int aHShadeOffSet() const { return m_hShadeOffset; }
    void setAHShadeOffSet(int offset);
    int aVShadeOffSet() const { return m_vShadeOffset; }
    void setAVShadeOffSet(int offset);

    // Copies every property of other through the setters, in declaration order, then OnChange.
    void Assign(const LabelStyle& other);

Q_SIGNALS:
    void OnChange();

private:
    int m_angle = 0;
    Text3D::T3DEffectShort m_style3D = Text3D::A3dRaised;
    QColor m_shadeRightBottom = QColor(128, 128, 128);
    QColor m_shadeLeftTop = QColor(255, 255, 255);
    QColor m_savedShadeLeftTop = QColor(255, 255, 255);
    bool m_shadeLTSet = false;
    int m_hShadeOffset = 5;
    int m_vShadeOffset = -5;
};

// A caption in a bold font, rotated and with a 3-D effect, for titles of panels. Transparent
// (the default) draws only the caption; otherwise a box of the label's Color, rotated like the
// caption, is drawn under it and the caption has no effect.
class XLabel3D : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(LabelStyle* Style READ labelStyle)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(Text3D::TAlinhamento Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
public:
    explicit XLabel3D(QWidget* parent = nullptr);
    ~XLabel3D() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    LabelStyle* labelStyle() const { return m_style; }
    // Assigning a whole style copies it into the label's own and repaints.
    void setLabelStyle(const LabelStyle& style);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    Text3D::TAlinhamento alignment() const { return m_alignment; }
    void setAlignment(Text3D::TAlinhamento alignment);
    QColor color() const;
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabelStyle* m_style;
    QString m_caption;
    bool m_transparent = true;
    Text3D::TAlinhamento m_alignment = Text3D::AtaCenter;
};
