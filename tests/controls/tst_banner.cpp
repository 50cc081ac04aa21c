/*
 * Renders an XBanner into an image and checks its colours, gradient bands, caption and shadow
 * pixel by pixel. Most checks follow one path: set the size and colours, call render(), then
 * compare single pixels with values worked out by hand or by a small formula. The rounding that
 * places the bands and steps the colours is also tested on its own through mulDiv(). No slot
 * leaves state for another, so they can run in any order.
 */
#include "banner/XBanner.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// grab() paints the widget without it having been shown. The tests index the image by widget
// coordinates, which holds at a device pixel ratio of 1.
QImage render(XBanner& banner)
{
    return banner.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestBanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void mulDivRounds_data();
    void mulDivRounds();
    void smallBannerFirstAndLastRows();
    void everyRowOfATallBanner_data();
    void everyRowOfATallBanner();
    void verticalBands();
    void captionOverGradient();
    void onPaintFiresAfterPainting();
};

void TestBanner::defaults()
{
    XBanner banner;
    QCOMPARE(banner.size(), QSize(260, 40));
    QCOMPARE(banner.colorOf(), QColor(0, 0, 255));
    QCOMPARE(banner.colorFor(), QColor(255, 255, 255));
    QVERIFY(banner.horizontal());
    QCOMPARE(banner.style3D(), Text3D::A3dNormal);
    QCOMPARE(banner.alignment(), Text3D::AtaCenter);
    QCOMPARE(banner.shadeRightBottom(), QColor(128, 128, 128));
    QCOMPARE(banner.shadeLeftTop(), QColor(255, 255, 255));
    QCOMPARE(banner.aHShadeOffSet(), 5);
    QCOMPARE(banner.aVShadeOffSet(), -5);
    banner.setAngle(400);
    QCOMPARE(banner.angle(), 400);   // kept as given
}

// Rounding is to the nearest whole number with halves going away from zero: 1 * 1 / 2 gives 1 and
// -1 * 1 / 2 gives -1. The rows with 22 and 256 are band tops of the 22-pixel banner below, and
// those with 63 and 255 are its colour steps from 192 to 255.
void TestBanner::mulDivRounds_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    QTest::newRow("below half") << 5 << 22 << 256 << 0;     // 0.43
    QTest::newRow("above half") << 6 << 22 << 256 << 1;     // 0.52
    QTest::newRow("exactly half") << 1 << 1 << 2 << 1;
    QTest::newRow("negative half") << -1 << 1 << 2 << -1;
    QTest::newRow("channel step") << 250 << 63 << 255 << 62;   // 61.76
    QTest::newRow("whole") << 255 << 63 << 255 << 63;
}

void TestBanner::mulDivRounds()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(XBanner::mulDiv(a, b, c), result);
}

void TestBanner::smallBannerFirstAndLastRows()
{
    // Silver to white, 22 pixels high: 256 bands, most of them empty. Row 0 is band 5 (the last
    // band whose top rounds to 0), row 21 is band 250.
    XBanner banner;
    banner.resize(260, 22);
    banner.setColorOf(QColor(192, 192, 192));
    banner.setColorFor(QColor(255, 255, 255));
    const QImage image = render(banner);
    for (int x : {0, 130, 259}) {
        // Band 5 adds round(5 * 63 / 255) = 1 to 192, and band 250 adds round(61.76) = 62, so
        // neither end of a small banner shows its exact end colour.
        QCOMPARE(image.pixelColor(x, 0), QColor(193, 193, 193));
        QCOMPARE(image.pixelColor(x, 21), QColor(254, 254, 254));
    }
    int empty = 0;
    for (int band = 0; band < 256; ++band)
        empty += XBanner::bandRect(banner.size(), true, band).isEmpty() ? 1 : 0;
    // Each of the 22 rows belongs to exactly one band, so 22 bands have a height and the other 234
    // are empty.
    QCOMPARE(empty, 256 - 22);
}

void TestBanner::everyRowOfATallBanner_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::newRow("blue to white") << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("descending") << QColor(200, 100, 50) << QColor(10, 20, 30);
    QTest::newRow("mixed directions") << QColor(0, 255, 128) << QColor(255, 0, 128);
}

void TestBanner::everyRowOfATallBanner()
{
    // 256 rows: row i is band i, start + round(i * |d| / 255) in the direction of the end.
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    XBanner banner;
    // With 256 rows each band is one pixel high, so no band is skipped and both exact end colours
    // appear.
    banner.resize(10, 256);
    banner.setColorOf(from);
    banner.setColorFor(to);
    const QImage image = render(banner);
    QCOMPARE(image.pixelColor(5, 0), from);
    QCOMPARE(image.pixelColor(5, 255), to);
    auto channel = [](int s, int e, int i) {
        const int d = std::abs(e - s);
        // Integer form of round(i * d / 255). For red from 200 to 10, d is 190, and row 1 gives
        // (380 + 255) / 510 = 1, so 199 is expected.
        const int step = (2 * i * d + 255) / 510;   // nearest, halves up
        return s < e ? s + step : s - step;
    };
    for (int i = 0; i < 256; ++i) {
        const QColor expected(channel(from.red(), to.red(), i), channel(from.green(), to.green(), i),
                              channel(from.blue(), to.blue(), i));
        QCOMPARE(image.pixelColor(5, i), expected);
    }
}

void TestBanner::verticalBands()
{
    XBanner banner;
    // The same 22 pixels as in the small banner, now along x, so the first and last columns must
    // show the same two colours as its first and last rows.
    banner.resize(22, 10);
    banner.setHorizontal(false);
    banner.setColorOf(QColor(192, 192, 192));
    banner.setColorFor(QColor(255, 255, 255));
    const QImage image = render(banner);
    for (int y : {0, 9}) {
        QCOMPARE(image.pixelColor(0, y), QColor(193, 193, 193));
        QCOMPARE(image.pixelColor(21, y), QColor(254, 254, 254));
    }
}

void TestBanner::captionOverGradient()
{
    XBanner banner;
    banner.resize(260, 40);
    banner.setColorOf(QColor(192, 192, 192));
    // Equal end colours make the gradient flat. Together with the font that is not antialiased,
    // this lets exact black stand for the caption and exact red for its shadow.
    banner.setColorFor(QColor(192, 192, 192));
    QFont f = banner.font();
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(16);
    banner.setFont(f);
    QPalette p = banner.palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    banner.setPalette(p);
    banner.setCaption(QStringLiteral("CADASTRAMENTO DE MINUTA"));
    banner.setStyle3D(Text3D::A3dShadowed);
    banner.setShadeRightBottom(QColor(255, 0, 0));
    const QImage image = render(banner);
    QRect ink, shadow;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(0, 0, 0))
                ink |= QRect(x, y, 1, 1);
            else if (image.pixelColor(x, y) == QColor(255, 0, 0))
                shadow |= QRect(x, y, 1, 1);
        }
    QVERIFY(!ink.isEmpty());
    QVERIFY(qAbs(ink.center().x() - 130) <= 3);
    // The default offsets 5 and -5 move the shadow right and up. Only its right and top edges are
    // compared, as they stick out beyond the caption; the other two can be covered by it.
    QCOMPARE(shadow.right(), ink.right() + 5);
    QCOMPARE(shadow.top(), ink.top() - 5);
}

void TestBanner::onPaintFiresAfterPainting()
{
    XBanner banner;
    QSignalSpy spy(&banner, &XBanner::OnPaint);
    render(banner);
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
