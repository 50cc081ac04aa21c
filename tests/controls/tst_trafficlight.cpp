/*
 * Checks the traffic light pictures and the widget that shows them. One data-driven test samples
 * pixels of the four resource images, and the widget tests then take those same images as the
 * picture to expect. Each widget test builds its own StopLightSensor, so no light state passes
 * between them.
 */
#include "trafficlight/StopLightSensor.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

// Colour at the centre of each lamp (red at the top, yellow in the middle, green at the bottom).
struct Lamps {
    QColor red, yellow, green;
};

Lamps lampsOf(const QImage& image)
{
    // Column 10 is the middle of a picture 21 pixels wide; the caller checks the size first, so
    // all three points lie inside.
    return {image.pixelColor(10, 8), image.pixelColor(10, 21), image.pixelColor(10, 34)};
}

int brightness(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

} // namespace

class TestTrafficLight : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resourcesDrawn_data();
    void resourcesDrawn();
    void startsUnknown();
    void statePicture_data();
    void statePicture();
    void sameStateDoesNotReload();
};

void TestTrafficLight::resourcesDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lit");   // 0 red, 1 yellow, 2 green, -1 none
    QTest::newRow("STOP_UNKNOWN") << "STOP_UNKNOWN" << -1;
    QTest::newRow("STOP_RED") << "STOP_RED" << 0;
    QTest::newRow("STOP_YELLOW") << "STOP_YELLOW" << 1;
    QTest::newRow("STOP_GREEN") << "STOP_GREEN" << 2;
}

void TestTrafficLight::resourcesDrawn()
{
    QFETCH(QString, name);
    QFETCH(int, lit);
    const QImage image(QStringLiteral(":/") + name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), QSize(21, 43));
    const Lamps lamps = lampsOf(image);
    const QColor bright[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
    const QColor shown[] = {lamps.red, lamps.yellow, lamps.green};
    for (int i = 0; i < 3; ++i) {
        // With lit at -1 no index matches, so all three lamps must be dim. A dim lamp's channels
        // must sum to less than its full colour's: under 510 for yellow, under 255 for red or
        // green.
        if (i == lit)
            QCOMPARE(shown[i], bright[i]);
        else
            QVERIFY(brightness(shown[i]) < brightness(bright[i]));
    }
    // A grey frame around a dark housing.
    QCOMPARE(image.pixelColor(0, 0), QColor(128, 128, 128));
    // Dark means a channel sum under 192, an average below 64.
    QVERIFY(brightness(image.pixelColor(2, 1)) < 3 * 64);
}

void TestTrafficLight::startsUnknown()
{
    StopLightSensor light;
    QCOMPARE(light.state(), StopLightSensor::slUNKNOWN);
    QCOMPARE(light.size(), QSize(23, 43));
    QVERIFY(light.alignment() & Qt::AlignHCenter);
    // QImage equality also compares formats, so both sides are converted to one format first.
    QCOMPARE(light.pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(":/STOP_UNKNOWN")).convertToFormat(QImage::Format_RGB32));
}

void TestTrafficLight::statePicture_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("resource");
    QTest::newRow("red") << int(StopLightSensor::slRED) << "STOP_RED";
    QTest::newRow("yellow") << int(StopLightSensor::slYELLOW) << "STOP_YELLOW";
    QTest::newRow("green") << int(StopLightSensor::slGREEN) << "STOP_GREEN";
    QTest::newRow("back to unknown") << int(StopLightSensor::slUNKNOWN) << "STOP_UNKNOWN";
}

void TestTrafficLight::statePicture()
{
    QFETCH(int, state);
    QFETCH(QString, resource);
    StopLightSensor light;
    // Passing through red and green makes the last row a real return to unknown, not the starting
    // state.
    light.setState(StopLightSensor::slRED);
    light.setState(StopLightSensor::slGREEN);
    light.setState(StopLightSensor::TStopLights(state));
    QCOMPARE(light.state(), StopLightSensor::TStopLights(state));
    QCOMPARE(StopLightSensor::resourceName(light.state()), resource);
    QCOMPARE(light.pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(":/") + resource).convertToFormat(QImage::Format_RGB32));
}

void TestTrafficLight::sameStateDoesNotReload()
{
    StopLightSensor light;
    light.setState(StopLightSensor::slYELLOW);
    // Copies of a pixmap share its cache key and a newly loaded one gets another, so an equal key
    // shows the picture was kept.
    const qint64 loaded = light.pixmap().cacheKey();
    light.setState(StopLightSensor::slYELLOW);
    QCOMPARE(light.pixmap().cacheKey(), loaded);
    // The counter-check: a real change must give a new key.
    light.setState(StopLightSensor::slGREEN);
    QVERIFY(light.pixmap().cacheKey() != loaded);
}

QTEST_MAIN(TestTrafficLight)
#include "tst_trafficlight.moc"
