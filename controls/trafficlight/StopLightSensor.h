#pragma once

#include <QLabel>

// A traffic light picture: unknown (all lamps dimmed), red, yellow or green.
class StopLightSensor : public QLabel {
    Q_OBJECT
    Q_PROPERTY(TStopLights State READ state WRITE setState)
public:
    enum TStopLights { slUNKNOWN, slRED, slYELLOW, slGREEN };
    Q_ENUM(TStopLights)

    explicit StopLightSensor(QWidget* parent = nullptr);

    TStopLights state() const { return m_state; }
    // Loads the picture of the new state; the same state again changes nothing.
    void setState(TStopLights state);

    // Resource name of a state's picture: "STOP_UNKNOWN", "STOP_RED", "STOP_YELLOW", "STOP_GREEN".
    static QString resourceName(TStopLights state);

private:
    void loadPicture();

    TStopLights m_state = slUNKNOWN;
};
