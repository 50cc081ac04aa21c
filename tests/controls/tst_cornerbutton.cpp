/*
 * Paints a corner button into an image and compares single pixels with the colour that its
 * geometry calls for; the glyph and layout helpers are also called directly, without a button. The
 * parent's colour is known, so one pixel tells whether the parent, the face, an edge or the symbol
 * shows there. Pixel positions are worked out for fixed button sizes, 19 x 17 and 60 x 45 for
 * most, and must be worked out again if a size changes. Edge colours come from the button's own
 * palette, returned along with the image.
 */
#include "cornerbutton/ConerBtn.h"

#include <QImage>
#include <QTest>

using BitButton::TButtonLayout;

namespace {

// Green for the parent and yellow for the face differ from each other and from the symbol's two
// reds, so a single pixel identifies what was painted.
const QColor ParentColor(0, 128, 0);
const QColor FaceColor(255, 255, 0);

// Both are held by value because the button they come from no longer exists when render() returns.
struct Rendered {
    QImage image;
    QPalette palette;
};

// A button of the given size on a parent of a known colour, rendered as it paints itself.
Rendered render(QSize size, ConerBtn::TPlaceConer place, ConerBtn::TSymbolState symbol, bool down = false,
                bool transparent = false)
{
    QWidget parent;
    QPalette pp = parent.palette();
    pp.setColor(QPalette::Window, ParentColor);
    parent.setPalette(pp);
    parent.resize(200, 200);
    // The parent owns the button and deletes it at the end of the function, so there is no delete
    // here.
    auto* button = new ConerBtn(&parent);
    button->resize(size);
    button->setColor(FaceColor);
    button->setPlaceConer(place);
    button->setSymbolState(symbol);
    button->setTransparent(transparent);
    button->setDown(down);
    // grab() paints the widget without showing it. RGB32 carries no alpha, so its pixels can be
    // compared directly with opaque colours. The palette is read last, after all the setters have
    // run.
    return {button->grab().toImage().convertToFormat(QImage::Format_RGB32), button->palette()};
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

class TestCornerButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void cutCornerShowsParent_data();
    void cutCornerShowsParent();
    void edgesRaisedAndSunken();
    void symbol_data();
    void symbol();
    void symbolOutlineSwapsWhilePressed();
    void transparentFaceKeepsParentColour();
    void parentPublishingColor();
    void glyphCount_data();
    void glyphCount();
    void layout_data();
    void layout();
    void glyphTransparencyAndDisabledImage();
    void glyphAndCaptionMoveWhilePressed();
};

void TestCornerButton::defaults()
{
    ConerBtn b;
    QCOMPARE(b.placeConer(), ConerBtn::pcNone);
    QCOMPARE(b.symbolState(), ConerBtn::ssClose);
    QCOMPARE(b.symbolColorOpen(), QColor(255, 0, 0));
    QCOMPARE(b.symbolColorClose(), QColor(128, 0, 0));
    QVERIFY(!b.transparent());
    QVERIFY(!b.isFlat());
    // A margin of -1 means centred; layout_data() works through what that gives.
    QCOMPARE(b.margin(), -1);
    QCOMPARE(b.spacing(), 4);
    QCOMPARE(b.buttonLayout(), BitButton::blGlyphLeft);
    // Both sizes used here agree with a third of the height, rounded down: 17 / 3 gives 5, and 45
    // / 3 gives the 15 of the larger button.
    QCOMPARE(ConerBtn::cutLength(QRect(0, 0, 19, 17)), 5);
}

// A pixel lies beyond the diagonal when its distances from the corner's two edges add up to less
// than 5. At the top right, (17, 1) is 1 from the right edge at x = 18 and 1 from the top, 2 in
// all. The kept corner is the one diagonally opposite the cut.
void TestCornerButton::cutCornerShowsParent_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QPoint>("cut");         // a pixel beyond the diagonal
    QTest::addColumn<QPoint>("keptCorner");  // a corner pixel that stays part of the face's edge
    // 19 x 17: the cut is 5 pixels along each edge.
    QTest::newRow("top left") << int(ConerBtn::pcTopLeft) << QPoint(1, 1) << QPoint(18, 16);
    QTest::newRow("top right") << int(ConerBtn::pcTopRight) << QPoint(17, 1) << QPoint(0, 16);
    QTest::newRow("bottom left") << int(ConerBtn::pcBottomLeft) << QPoint(1, 15) << QPoint(18, 0);
    QTest::newRow("bottom right") << int(ConerBtn::pcBottomRight) << QPoint(17, 15) << QPoint(0, 0);
}

void TestCornerButton::cutCornerShowsParent()
{
    QFETCH(int, place);
    QFETCH(QPoint, cut);
    QFETCH(QPoint, keptCorner);
    const Rendered r = render(QSize(19, 17), ConerBtn::TPlaceConer(place), ConerBtn::ssNone);
    QCOMPARE(at(r.image, cut.x(), cut.y()), ParentColor);
    QVERIFY(at(r.image, keptCorner.x(), keptCorner.y()) != ParentColor);
    QCOMPARE(at(r.image, 9, 8), FaceColor);

    // The same corner of a plain rectangle belongs to the face.
    const Rendered plain = render(QSize(19, 17), ConerBtn::pcNone, ConerBtn::ssNone);
    QVERIFY(at(plain.image, cut.x(), cut.y()) != ParentColor);
}

void TestCornerButton::edgesRaisedAndSunken()
{
    const Rendered up = render(QSize(60, 45), ConerBtn::pcTopLeft, ConerBtn::ssNone);
    // QColor compares at 16 bits per channel and also compares the colour model. Going through
    // rgb() brings the palette colour to the 8-bit form that a pixel of the image has.
    const QColor light = QColor::fromRgb(up.palette.color(QPalette::Light).rgb());
    const QColor dark = QColor::fromRgb(up.palette.color(QPalette::Dark).rgb());
    QCOMPARE(at(up.image, 30, 0), light);    // top edge
    QCOMPARE(at(up.image, 0, 30), light);    // left edge
    QCOMPARE(at(up.image, 59, 30), dark);    // right edge
    QCOMPARE(at(up.image, 30, 44), dark);    // bottom edge
    // The points on the cut have x + y = 15, and 7 + 8 = 15.
    QCOMPARE(at(up.image, 7, 8), light);     // along the cut, from (0,15) to (15,0)

    const Rendered down = render(QSize(60, 45), ConerBtn::pcTopLeft, ConerBtn::ssNone, true);
    QCOMPARE(at(down.image, 30, 0), dark);
    // Pressed, the top and left edges turn dark. The right and bottom edges stay dark as well and
    // do not change to light, so this is no plain swap of the two colours.
    QCOMPARE(at(down.image, 0, 30), dark);
    QCOMPARE(at(down.image, 59, 30), dark);
    QCOMPARE(at(down.image, 30, 44), dark);
}

void TestCornerButton::symbol_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("symbol");
    QTest::addColumn<QPoint>("inside");   // inside the triangle of a 60 x 45 button (cut 15)
    QTest::addColumn<QColor>("colour");
    // render() does not set the symbol colours, so these are the defaults that defaults() checks.
    const QColor open(255, 0, 0), closed(128, 0, 0);
    // The triangle sits in the corner below or above the cut one.
    QTest::newRow("top left, open") << int(ConerBtn::pcTopLeft) << int(ConerBtn::ssOpen) << QPoint(9, 35) << open;
    QTest::newRow("top left, closed") << int(ConerBtn::pcTopLeft) << int(ConerBtn::ssClose) << QPoint(9, 35) << closed;
    QTest::newRow("top right") << int(ConerBtn::pcTopRight) << int(ConerBtn::ssOpen) << QPoint(50, 35) << open;
    QTest::newRow("bottom left") << int(ConerBtn::pcBottomLeft) << int(ConerBtn::ssClose) << QPoint(9, 9) << closed;
    QTest::newRow("bottom right") << int(ConerBtn::pcBottomRight) << int(ConerBtn::ssOpen) << QPoint(50, 9) << open;
    // With no symbol drawn, the same point shows the plain face, so the face colour is expected.
    QTest::newRow("no symbol state") << int(ConerBtn::pcTopLeft) << int(ConerBtn::ssNone) << QPoint(9, 35) << FaceColor;
    QTest::newRow("no corner, no symbol") << int(ConerBtn::pcNone) << int(ConerBtn::ssOpen) << QPoint(9, 35)
                                          << FaceColor;
}

void TestCornerButton::symbol()
{
    QFETCH(int, place);
    QFETCH(int, symbol);
    QFETCH(QPoint, inside);
    QFETCH(QColor, colour);
    const Rendered r = render(QSize(60, 45), ConerBtn::TPlaceConer(place), ConerBtn::TSymbolState(symbol));
    QCOMPARE(at(r.image, inside.x(), inside.y()), colour);
    // One point cannot prove that nothing was drawn elsewhere. The row without a corner asks for
    // the open symbol, so the whole image is searched for the open colour.
    if (place == ConerBtn::pcNone) {
        for (int y = 0; y < r.image.height(); ++y)
            for (int x = 0; x < r.image.width(); ++x)
                QVERIFY(at(r.image, x, y) != QColor(255, 0, 0));
    }
}

void TestCornerButton::symbolOutlineSwapsWhilePressed()
{
    // pcTopLeft on 60 x 45: legs from (6,24) to (6,39) and (6,39) to (21,39), hypotenuse (6,24)-(21,39).
    const Rendered up = render(QSize(60, 45), ConerBtn::pcTopLeft, ConerBtn::ssOpen);
    const QColor light = QColor::fromRgb(up.palette.color(QPalette::Light).rgb());
    const QColor dark = QColor::fromRgb(up.palette.color(QPalette::Dark).rgb());
    QCOMPARE(at(up.image, 6, 32), light);
    QCOMPARE(at(up.image, 13, 39), light);
    // The hypotenuse from (6,24) to (21,39) has y = x + 18, which gives 31 at x = 13. This side is
    // dark while both legs are light.
    QCOMPARE(at(up.image, 13, 31), dark);
    // Pressed: everything one pixel down and right, colours swapped.
    const Rendered down = render(QSize(60, 45), ConerBtn::pcTopLeft, ConerBtn::ssOpen, true);
    QCOMPARE(at(down.image, 7, 33), dark);
    QCOMPARE(at(down.image, 14, 40), dark);
    QCOMPARE(at(down.image, 14, 32), light);
    // This is the inner point (9, 35) of symbol_data() moved by (1, 1): the filling moves with its
    // outline but keeps its colour.
    QCOMPARE(at(down.image, 10, 36), QColor(255, 0, 0));
}

// render() sets the yellow face colour here too, so green in the middle shows that the face was
// not filled. The light top edge is still drawn.
void TestCornerButton::transparentFaceKeepsParentColour()
{
    const Rendered r = render(QSize(60, 45), ConerBtn::pcNone, ConerBtn::ssNone, false, true);
    QCOMPARE(at(r.image, 30, 20), ParentColor);
    QCOMPARE(at(r.image, 30, 0), QColor::fromRgb(r.palette.color(QPalette::Light).rgb()));
}

// A parent may publish its colour as a property named "Color", and the cut corner then takes it.
// The palette is left at its default here, so the expected colour can come only from the property.
void TestCornerButton::parentPublishingColor()
{
    QWidget parent;
    parent.setProperty("Color", QColor(10, 20, 30));
    auto* button = new ConerBtn(&parent);
    button->resize(19, 17);
    button->setPlaceConer(ConerBtn::pcTopLeft);
    const QImage image = button->grab().toImage();
    QCOMPARE(image.pixelColor(1, 1), QColor(10, 20, 30));
}

// A strip holds as many square images as its width contains its height: 8 / 4 = 2 and 64 / 16 = 4.
// One image is assumed when the division leaves a remainder, when the result is above four (80 /
// 16 = 5) or when it is zero, as for 4 x 8.
void TestCornerButton::glyphCount_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");
    QTest::newRow("8 x 4") << QSize(8, 4) << 2;
    QTest::newRow("16 x 16") << QSize(16, 16) << 1;
    QTest::newRow("64 x 16") << QSize(64, 16) << 4;
    QTest::newRow("80 x 16, five would be too many") << QSize(80, 16) << 1;
    QTest::newRow("not a multiple") << QSize(10, 4) << 1;
    QTest::newRow("narrower than high") << QSize(4, 8) << 1;
    QTest::newRow("empty") << QSize(0, 0) << 1;
}

void TestCornerButton::glyphCount()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    QImage image;
    // For the empty size the image stays null, and the count must still be 1, so a caller can
    // divide by it.
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    QCOMPARE(BitButton::glyphCount(image), count);
}

// Centring rounds with a + 1 before halving. In the first row the pair is 16 + 4 + 40 = 60 wide,
// so the glyph starts at (100 - 60 + 1) / 2 = 20 and the text at 20 + 16 + 4 = 40. Across the
// height, the glyph is at (40 - 16 + 1) / 2 = 12 and the text at (40 - 14 + 1) / 2 = 13.
void TestCornerButton::layout_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QPoint>("glyphPos");
    QTest::addColumn<QRect>("textBounds");
    // Client 100 x 40 at (0,0).
    QTest::newRow("left, centred pair") << int(BitButton::blGlyphLeft) << -1 << 4 << QSize(16, 16) << QSize(40, 14)
                                        << QPoint(20, 12) << QRect(40, 13, 40, 14);
    QTest::newRow("left, margin 2") << int(BitButton::blGlyphLeft) << 2 << 4 << QSize(16, 16) << QSize(40, 14)
                                    << QPoint(2, 12) << QRect(22, 13, 40, 14);
    // The margin counts from the glyph's side: the glyph is at 100 - 2 - 16 = 82, and the text
    // ends 4 pixels before it, at 82 - 4 - 40 = 38.
    QTest::newRow("right, margin 2") << int(BitButton::blGlyphRight) << 2 << 4 << QSize(16, 16) << QSize(40, 14)
                                     << QPoint(82, 12) << QRect(38, 13, 40, 14);
    // With margin and spacing both -1, the free 100 - 16 - 40 = 44 pixels are split into three
    // gaps of 14. The glyph is at 14 and the text at 14 + 16 + 14 = 44.
    QTest::newRow("left, spread evenly") << int(BitButton::blGlyphLeft) << -1 << -1 << QSize(16, 16)
                                         << QSize(40, 14) << QPoint(14, 12) << QRect(44, 13, 40, 14);
    // With the margin fixed, the text is centred in what is left beside the glyph: 100 - 18 - 40 =
    // 42, half of it is 21, and 18 + 21 = 39.
    QTest::newRow("left, margin 2, spacing spread") << int(BitButton::blGlyphLeft) << 2 << -1 << QSize(16, 16)
                                                    << QSize(40, 14) << QPoint(2, 12) << QRect(39, 13, 40, 14);
    // Stacked, the sum runs down the height: 16 + 4 + 14 = 34, so the glyph is at (40 - 34 + 1) /
    // 2 = 3 and the text at 3 + 16 + 4 = 23. Each is centred across the width on its own.
    QTest::newRow("top") << int(BitButton::blGlyphTop) << -1 << 4 << QSize(16, 16) << QSize(40, 14)
                         << QPoint(42, 3) << QRect(30, 23, 40, 14);
    // The glyph rests on the lower edge at 40 - 16 = 24, and the text goes above it at 24 - 4 - 14
    // = 6.
    QTest::newRow("bottom, margin 0") << int(BitButton::blGlyphBottom) << 0 << 4 << QSize(16, 16) << QSize(40, 14)
                                      << QPoint(42, 24) << QRect(30, 6, 40, 14);
    // If the spacing still counted, the glyph would be centred as 20 pixels wide and start at 40.
    // It starts at (100 - 16 + 1) / 2 = 42, and the empty text follows directly at 58.
    QTest::newRow("no caption: spacing ignored") << int(BitButton::blGlyphLeft) << -1 << 4 << QSize(16, 16)
                                                 << QSize(0, 0) << QPoint(42, 12) << QRect(58, 20, 0, 0);
}

void TestCornerButton::layout()
{
    QFETCH(int, layout);
    QFETCH(int, margin);
    QFETCH(int, spacing);
    QFETCH(QSize, glyph);
    QFETCH(QSize, text);
    QFETCH(QPoint, glyphPos);
    QFETCH(QRect, textBounds);
    const BitButton::Layout placed = BitButton::calcLayout(QRect(0, 0, 100, 40), QPoint(0, 0), glyph, text,
                                                           TButtonLayout(layout), margin, spacing);
    QCOMPARE(placed.glyphPos, glyphPos);
    QCOMPARE(placed.textBounds, textBounds);
    // The whole arrangement follows the client rectangle and the offset.
    const BitButton::Layout moved = BitButton::calcLayout(QRect(5, 7, 100, 40), QPoint(1, 1), glyph, text,
                                                          TButtonLayout(layout), margin, spacing);
    // The shift (6, 8) is the rectangle's origin (5, 7) plus the offset (1, 1).
    QCOMPARE(moved.glyphPos, glyphPos + QPoint(6, 8));
    QCOMPARE(moved.textBounds, textBounds.translated(6, 8));
}

void TestCornerButton::glyphTransparencyAndDisabledImage()
{
    // One 4 x 4 image: olive background (the bottom-left pixel), a black 2 x 2 square at (1,1).
    QImage strip(4, 4, QImage::Format_RGB32);
    strip.fill(QColor(128, 128, 0));
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x)
            strip.setPixelColor(x, y, Qt::black);
    BitButton::Glyph glyph;
    glyph.setImage(strip);
    QCOMPARE(glyph.numGlyphs(), 1);
    QCOMPARE(glyph.transparentColor(), QColor(128, 128, 0));
    QPalette pal;
    // Each role gets a colour of its own, so a wrong role in the embossed image or in the filled
    // background shows up as a wrong pixel.
    pal.setColor(QPalette::Light, QColor(250, 250, 250));
    pal.setColor(QPalette::Dark, QColor(100, 100, 100));
    pal.setColor(QPalette::Button, QColor(200, 200, 200));

    const QImage up = glyph.stateImage(BitButton::bsUp, true, pal);
    QCOMPARE(up.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(up.pixelColor(1, 1), QColor(Qt::black));
    // Not transparent: the background becomes the button face.
    const QImage opaque = glyph.stateImage(BitButton::bsUp, false, pal);
    QCOMPARE(opaque.pixelColor(0, 0), QColor(200, 200, 200));
    // Down without its own image shows the up one.
    QCOMPARE(glyph.stateImage(BitButton::bsDown, true, pal), up);
    // Disabled without its own image: embossed, shadow on the shape, highlight one pixel down-right.
    const QImage disabled = glyph.stateImage(BitButton::bsDisabled, true, pal);
    // The shape covers 1 to 2 in both directions, and its highlight 2 to 3. At (2, 2) they overlap
    // and the shadow wins; (3, 3) belongs to the highlight alone; (3, 1) belongs to neither and
    // stays transparent.
    QCOMPARE(disabled.pixelColor(1, 1), QColor(100, 100, 100));
    QCOMPARE(disabled.pixelColor(2, 2), QColor(100, 100, 100));
    QCOMPARE(disabled.pixelColor(3, 3), QColor(250, 250, 250));
    QCOMPARE(disabled.pixelColor(3, 1).alpha(), 0);

    // A two-image strip brings its own disabled image.
    QImage two(8, 4, QImage::Format_RGB32);
    two.fill(QColor(128, 128, 0));
    // The second image starts at x = 4, so this pixel is (1, 1) within it, which is where the
    // disabled image is read below.
    two.setPixelColor(5, 1, QColor(0, 0, 255));
    glyph.setImage(two);
    QCOMPARE(glyph.numGlyphs(), 2);
    QCOMPARE(glyph.glyphSize(), QSize(4, 4));
    // The strip's own image is used as it is: the pixel stays blue and is not embossed.
    QCOMPARE(glyph.stateImage(BitButton::bsDisabled, true, pal).pixelColor(1, 1), QColor(0, 0, 255));
}

void TestCornerButton::glyphAndCaptionMoveWhilePressed()
{
    QImage strip(4, 4, QImage::Format_RGB32);
    strip.fill(QColor(0, 0, 255));
    // The bottom-left pixel names the transparent colour. In a strip that was blue throughout,
    // blue itself would vanish and there would be nothing to find.
    strip.setPixelColor(0, 3, QColor(128, 128, 0));   // the transparent colour
    // The image is searched row by row, so the first blue pixel is the glyph's top-left one.
    // Without any blue the result is (-1, -1), which matches neither expected position.
    auto blueTopLeft = [&](bool down) {
        QWidget parent;
        auto* b = new ConerBtn(&parent);
        b->resize(40, 20);
        b->setGlyph(strip);
        b->setDown(down);
        const QImage image = b->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0, 0, 255))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    // 40 x 20, glyph 4 x 4 centred without caption: at ((40 - 4 + 1) / 2, (20 - 4 + 1) / 2).
    QCOMPARE(blueTopLeft(false), QPoint(18, 8));
    // Pressed, the glyph moves one pixel right and down, the same shift as the corner symbol's.
    QCOMPARE(blueTopLeft(true), QPoint(19, 9));
}

// Painting widgets and reading their palettes needs a QApplication, which this main creates.
QTEST_MAIN(TestCornerButton)
#include "tst_cornerbutton.moc"
