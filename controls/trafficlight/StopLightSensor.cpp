/*
 * Shows the picture of the current state as the label's pixmap, reloaded from the resources when
 * the state changes.
 */
#include "trafficlight/StopLightSensor.h"

#include <QImage>
#include <QPixmap>

StopLightSensor::StopLightSensor(QWidget* parent)
    : QLabel(parent)
{
    resize(23, 43);
    setAlignment(Qt::AlignCenter);
    // setState would return early for the initial slUNKNOWN, so the first picture is loaded
    // directly.
    loadPicture();
}

QString StopLightSensor::resourceName(TStopLights state)
{
    switch (state) {
    case slRED: return QStringLiteral("STOP_RED");
    case slYELLOW: return QStringLiteral("STOP_YELLOW");
    case slGREEN: return QStringLiteral("STOP_GREEN");
    case slUNKNOWN: break;
    }
    // slUNKNOWN and values outside the enum end up here.
    return QStringLiteral("STOP_UNKNOWN");
}

void StopLightSensor::setState(TStopLights state)
{
    if (m_state == state)
        return;
    m_state = state;
    loadPicture();
}

void StopLightSensor::loadPicture()
{
    setPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/") + resourceName(m_state))));
}
