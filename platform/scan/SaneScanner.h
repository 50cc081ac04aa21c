#pragma once

#include "ScanDevice.h"

// Scanners through SANE (libsane). SANE is started on first use and stopped when the program
// ends; every call is made from the thread that uses the window.
class SaneBackend : public ScanBackend {
public:
    SaneBackend() = default;
    ~SaneBackend() override;

    QList<ScanDeviceInfo> devices(QString* error) override;
    std::unique_ptr<ScanDevice> open(const QString& deviceName, QString* error) override;

    // The one instance of the program.
    static SaneBackend& instance();

private:
    bool start(QString* error);
    bool m_started = false;
};
