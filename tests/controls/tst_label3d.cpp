/*
 * Checks a caption label with 3D shades in two ways: by calling its style object and geometry
 * function directly, and by painting it and measuring the pixels. The painted tests run prepare(),
 * change the style, grab the label on a coloured parent with render(), and then find each colour's
 * bounding box with boxOf(). That works because font smoothing is off and the colours differ, so a
 * pixel can be told from its neighbours by exact comparison. The style tests count OnChange
 * signals, since the label should be repainted for visible changes and not for others.
 */
#include "label3d/XLabel3D.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Text3D;

namespace {

// These four must stay different from one another, because boxOf() tells the layers apart by exact
// colour. The two shades are the default colours of LabelStyle.
const QColor Background(0, 0, 160);
const QColor Ink(0, 0, 0);
const QColor DarkShade(128, 128, 128);
const QColor LightShade(255, 255, 255);

// Bounding box of the pixels of one colour.
QRect boxOf(const QImage& image, const QColor& colour)
{
    // Starts as a null rectangle, and uniting with a null rectangle gives the other one, so the
    // first hit sets the box. If the colour does not occur the result stays empty, which the
    // callers use as "not drawn".
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A label on a parent of a known colour, painted without font smoothing so that every pixel is
// the background, a shade or the ink.
QImage render(XLabel3D& label)
{
    QWidget parent;
    parent.resize(label.size());
    QPalette pp = parent.palette();
    pp.setColor(QPalette::Window, Background);
    parent.setPalette(pp);
    parent.setAutoFillBackground(true);
    label.setParent(&parent);
    // setParent() hides a widget, and grab() leaves hidden children out, so without this call only
    // the background would be in the image.
    label.show();
    const QImage image = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The label belongs to the caller's stack. Were it still a child when the local parent is
    // destroyed at the end of this function, the parent would delete it.
    label.setParent(nullptr);
    return image;
}

// Sets the size in pixels and not in points, so the caption does not grow with the screen's
// resolution. The font and palette are changed as copies and set back, which keeps the label's
// other settings, such as bold.
void prepare(XLabel3D& label, const QSize& size)
{
    label.resize(size);
    QFont f = label.font();
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(16);
    label.setFont(f);
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, Ink);
    label.setPalette(p);
    label.setCaption(QStringLiteral("REGISTROS"));
}

} // namespace

class TestLabel3D : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void angleNormalised_data();
    void angleNormalised();
    void textOrigin_data();
    void textOrigin();
    void effects_data();
    void effects();
    void rotatedUpwardsFromBottom();
    void opaqueLabelDrawsBoxAndDropsEffect();
    void lightShadeLock();
    void offsetsRepaintOnlyWhenShadowed();
    void assignCopiesEveryProperty();
};

void TestLabel3D::defaults()
{
    XLabel3D label;
    QVERIFY(label.transparent());
    QCOMPARE(label.alignment(), AtaCenter);
    QVERIFY(label.font().bold());
    QCOMPARE(label.font().family(), QStringLiteral("Arial"));
    const LabelStyle* s = label.labelStyle();
    QCOMPARE(s->angle(), 0);
    QCOMPARE(s->aStyle3D(), A3dRaised);
    QCOMPARE(s->aShadeRightBottom(), QColor(128, 128, 128));
    QCOMPARE(s->aShadeLeftTop(), QColor(255, 255, 255));
    QVERIFY(!s->aShadeLTSet());
    QCOMPARE(s->aHShadeOffSet(), 5);
    QCOMPARE(s->aVShadeOffSet(), -5);
}

// Angles from 0 to 359 are kept; others become 0 and are not wrapped round: 400 gives 0, not 40,
// and -90 gives 0, not 270.
void TestLabel3D::angleNormalised_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("90") << 90 << 90;
    QTest::newRow("359") << 359 << 359;
    QTest::newRow("360") << 360 << 0;
    QTest::newRow("400") << 400 << 0;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("-90") << -90 << 0;
}

void TestLabel3D::angleNormalised()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    LabelStyle s;
    // Starts from 45, so that a result of 0 shows the setter stored 0 and did not just ignore the
    // value.
    s.setAngle(45);
    s.setAngle(given);
    QCOMPARE(s.angle(), kept);
}

void TestLabel3D::textOrigin_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QPoint>("origin");
    // Control 200 x 100, caption 80 x 20.
    QTest::newRow("0 centred") << 0 << int(AtaCenter) << QPoint(60, 40);
    QTest::newRow("0 left") << 0 << int(AtaLeftJustify) << QPoint(0, 40);
    // Text running upwards takes 20 pixels across and 80 up: x is (200 - 20) / 2 = 90, and y
    // starts at (100 + 80) / 2 = 90, below the middle.
    QTest::newRow("90 centred") << 90 << int(AtaCenter) << QPoint(90, 90);
    QTest::newRow("90 left starts at the bottom") << 90 << int(AtaLeftJustify) << QPoint(90, 100);
    // Upside down, the text starts at its right end: x is (200 + 80) / 2 = 140 and y is (100 + 20)
    // / 2 = 60.
    QTest::newRow("180 centred") << 180 << int(AtaCenter) << QPoint(140, 60);
    QTest::newRow("180 left") << 180 << int(AtaLeftJustify) << QPoint(200, 60);
    QTest::newRow("-180 left") << -180 << int(AtaLeftJustify) << QPoint(200, 60);
    // 270 and -90 are the same direction but not the same case: left alignment moves the start to
    // 0 for -90, while 270 keeps the centred (100 - 80) / 2 = 10.
    QTest::newRow("270 left stays centred") << 270 << int(AtaLeftJustify) << QPoint(110, 10);
    QTest::newRow("-90 left") << -90 << int(AtaLeftJustify) << QPoint(110, 0);
    QTest::newRow("360 left") << 360 << int(AtaLeftJustify) << QPoint(0, 40);
    // Half the caption is 40 x 10. Turned by 45 degrees that is 35.36 across and 21.21 up, cut to
    // 35 and 21, so the start is 100 - 35 = 65 and 50 + 21 = 71. Rounding the exact 64.64 down
    // would give 64 instead.
    QTest::newRow("45 cut toward zero") << 45 << int(AtaCenter) << QPoint(65, 71);
    QTest::newRow("45 left unchanged") << 45 << int(AtaLeftJustify) << QPoint(65, 71);
}

void TestLabel3D::textOrigin()
{
    QFETCH(int, angle);
    QFETCH(int, alignment);
    QFETCH(QPoint, origin);
    // Qualified because this test method has the same name and would hide the function. The angle
    // goes in unchanged, so negative values and 360 reach the geometry, which LabelStyle would
    // have turned into 0.
    QCOMPARE(Text3D::textOrigin(QSize(200, 100), QSize(80, 20), angle, TAlinhamento(alignment)), origin);
}

void TestLabel3D::effects_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QPoint>("darkOffset");
    QTest::addColumn<QPoint>("lightOffset");   // (0,0): no light shade
    QTest::newRow("raised") << int(A3dRaised) << QPoint(1, 1) << QPoint(-1, -1);
    QTest::newRow("recessed") << int(A3dResit) << QPoint(-1, -1) << QPoint(1, 1);
    // (5, -5) are the style's default shade offsets: right and up.
    QTest::newRow("shadowed") << int(A3dShadowed) << QPoint(5, -5) << QPoint(0, 0);
    QTest::newRow("normal") << int(A3dNormal) << QPoint(0, 0) << QPoint(0, 0);
}

void TestLabel3D::effects()
{
    QFETCH(int, effect);
    QFETCH(QPoint, darkOffset);
    QFETCH(QPoint, lightOffset);
    XLabel3D label;
    prepare(label, QSize(200, 60));
    label.labelStyle()->setAStyle3D(T3DEffectShort(effect));
    const QImage image = render(label);
    const QRect ink = boxOf(image, Ink);
    const QRect dark = boxOf(image, DarkShade);
    const QRect light = boxOf(image, LightShade);
    QVERIFY(!ink.isEmpty());
    // The caption is centred on the control.
    QVERIFY(qAbs(ink.center().x() - 100) <= 3);
    QVERIFY(qAbs(ink.center().y() - 30) <= 6);

    // Only the edge that sticks out can be measured, because the caption covers much of the shade.
    // With offset (1, 1) the shade's right and bottom edges lie one pixel beyond the ink's; with
    // (-1, -1) it is the left and top ones. A failed check leaves just the lambda.
    auto checkShade = [&](const QRect& shade, QPoint offset) {
        if (offset.isNull()) {
            QVERIFY(shade.isEmpty());
            return;
        }
        QVERIFY(!shade.isEmpty());
        // The edge the shade sticks out of lies offset pixels beyond the caption's.
        if (offset.x() > 0)
            QCOMPARE(shade.right(), ink.right() + offset.x());
        else
            QCOMPARE(shade.left(), ink.left() + offset.x());
        if (offset.y() > 0)
            QCOMPARE(shade.bottom(), ink.bottom() + offset.y());
        else
            QCOMPARE(shade.top(), ink.top() + offset.y());
    };
    checkShade(dark, darkOffset);
    checkShade(light, lightOffset);
}

// Uses a tall, narrow control, so that the turned caption fits. textSize() gives the caption
// before turning, which is why its width is compared with the height of the ink.
void TestLabel3D::rotatedUpwardsFromBottom()
{
    XLabel3D label;
    prepare(label, QSize(60, 200));
    label.labelStyle()->setAStyle3D(A3dNormal);
    label.labelStyle()->setAngle(90);
    label.setAlignment(AtaLeftJustify);
    const QSize text = Text3D::textSize(label.font(), label.caption());
    const QRect ink = boxOf(render(label), Ink);
    // Turned a quarter: as tall as the caption is wide, starting at the bottom edge.
    QVERIFY(ink.height() > ink.width());
    QVERIFY(ink.bottom() >= 200 - 4);
    QVERIFY(qAbs(ink.height() - text.width()) <= 4);
    QVERIFY(ink.top() >= 200 - text.width() - 4);
    // Horizontally centred on the control.
    QVERIFY(qAbs(ink.center().x() - 30) <= 6);
}

void TestLabel3D::opaqueLabelDrawsBoxAndDropsEffect()
{
    XLabel3D label;
    prepare(label, QSize(200, 60));
    label.setColor(QColor(255, 255, 0));
    label.setTransparent(false);
    // Switching transparency off leaves the style alone; painting is what resets it to A3dNormal.
    // The check is therefore made on both sides of render().
    QCOMPARE(label.labelStyle()->aStyle3D(), A3dRaised);
    const QImage image = render(label);
    QCOMPARE(label.labelStyle()->aStyle3D(), A3dNormal);

    // The box is 10 pixels wider and 7 higher than the caption and centred on (100, 30), from
    // which the sample points are worked out.
    const QSize box = Text3D::textSize(label.font(), label.caption()) + QSize(10, 7);
    const int top = 30 - box.height() / 2;
    const int left = 100 - box.width() / 2;
    QCOMPARE(image.pixelColor(100, top), QColor(Qt::black));            // outline
    QCOMPARE(image.pixelColor(100, top + 2), QColor(255, 255, 0));      // inside the box, above the text
    QCOMPARE(image.pixelColor(left + 2, 30), QColor(255, 255, 0));
    QCOMPARE(image.pixelColor(1, 1), Background);                       // the rest is not painted
    QVERIFY(boxOf(image, DarkShade).isEmpty());
    QVERIFY(!boxOf(image, Ink).isEmpty());
}

// The lock makes the light shade white but remembers the colour set before, and gives it back when
// released. A signal is due just when the visible colour changes.
void TestLabel3D::lightShadeLock()
{
    LabelStyle s;
    QSignalSpy spy(&s, &LabelStyle::OnChange);
    s.setAShadeLeftTop(QColor(255, 0, 0));
    QCOMPARE(spy.count(), 1);

    s.setAShadeLTSet(true);
    QCOMPARE(s.aShadeLeftTop(), QColor(255, 255, 255));
    QCOMPARE(spy.count(), 2);                    // raised: the light shade shows, repaint
    s.setAShadeLeftTop(QColor(0, 0, 255));       // ignored while locked
    QCOMPARE(s.aShadeLeftTop(), QColor(255, 255, 255));
    QCOMPARE(spy.count(), 2);

    s.setAShadeLTSet(false);
    QCOMPARE(s.aShadeLeftTop(), QColor(255, 0, 0));
    QCOMPARE(spy.count(), 3);                    // the red shade is back on screen too

    // Locking a white shade changes nothing visible.
    LabelStyle white;
    QSignalSpy whiteSpy(&white, &LabelStyle::OnChange);
    white.setAShadeLTSet(true);
    white.setAShadeLTSet(false);
    QCOMPARE(whiteSpy.count(), 0);

    // A shadowed caption has no light shade.
    LabelStyle shadowed;
    // Style and colour are set before the spy is attached, so that it counts the lock alone.
    shadowed.setAStyle3D(A3dShadowed);
    shadowed.setAShadeLeftTop(QColor(255, 0, 0));
    QSignalSpy shadowedSpy(&shadowed, &LabelStyle::OnChange);
    shadowed.setAShadeLTSet(true);
    QCOMPARE(shadowed.aShadeLeftTop(), QColor(255, 255, 255));
    QCOMPARE(shadowedSpy.count(), 0);
}

void TestLabel3D::offsetsRepaintOnlyWhenShadowed()
{
    LabelStyle s;
    QSignalSpy spy(&s, &LabelStyle::OnChange);
    // A raised caption does not use the offsets, so they are stored without a signal and take
    // effect when the style becomes shadowed.
    s.setAHShadeOffSet(3);
    s.setAVShadeOffSet(3);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(s.aHShadeOffSet(), 3);
    s.setAStyle3D(A3dShadowed);
    QCOMPARE(spy.count(), 1);
    s.setAHShadeOffSet(4);
    s.setAVShadeOffSet(4);
    s.setAVShadeOffSet(4);
    // One signal for the style, one for each offset changed to 4; setting the same 4 again adds
    // none.
    QCOMPARE(spy.count(), 3);
}

void TestLabel3D::assignCopiesEveryProperty()
{
    LabelStyle source;
    // The values differ from the defaults, so a property left out of the copy would show.
    source.setAngle(90);
    source.setAStyle3D(A3dResit);
    source.setAShadeRightBottom(QColor(1, 2, 3));
    source.setAShadeLeftTop(QColor(4, 5, 6));
    source.setAShadeLTSet(true);
    source.setAHShadeOffSet(7);
    source.setAVShadeOffSet(8);

    XLabel3D label;
    // Attached to the label's own style before the assignment. That it still counts afterwards
    // shows the values are copied into that object and the object is not replaced.
    QSignalSpy spy(label.labelStyle(), &LabelStyle::OnChange);
    label.setLabelStyle(source);
    const LabelStyle* s = label.labelStyle();
    QCOMPARE(s->angle(), 90);
    QCOMPARE(s->aStyle3D(), A3dResit);
    QCOMPARE(s->aShadeRightBottom(), QColor(1, 2, 3));
    QCOMPARE(s->aShadeLeftTop(), QColor(255, 255, 255));
    QVERIFY(s->aShadeLTSet());
    QCOMPARE(s->aHShadeOffSet(), 7);
    QCOMPARE(s->aVShadeOffSet(), 8);
    QVERIFY(spy.count() >= 1);
    // The colour behind the lock is the source's visible one (white): unlocking keeps white.
    label.labelStyle()->setAShadeLTSet(false);
    QCOMPARE(s->aShadeLeftTop(), QColor(255, 255, 255));
}

QTEST_MAIN(TestLabel3D)
#include "tst_label3d.moc"
