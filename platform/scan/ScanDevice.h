#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// A scanner as the scanning window sees it: the devices there are, the options of one device
// and the pages one acquisition yields. The SANE layer is one implementation; tests give one
// of their own without any scanner.

struct ScanDeviceInfo {
    QString name;     // what open() takes ("test:0", "epson2:libusb:001:004")
    QString vendor;
    QString model;
    QString type;
    QString label() const
    {
        const QString what = (vendor + QLatin1Char(' ') + model).trimmed();
        return what.isEmpty() ? name : what + QStringLiteral(" (") + name + QLatin1Char(')');
    }
};

// One option of an open device that the user may set.
struct ScanOption {
    enum class Kind { Bool, Int, Fixed, String };
    QString name;          // "mode", "resolution", "source"
    QString title;         // for the user
    QString description;
    QString unit;          // "dpi", "mm", "%" or empty
    Kind kind = Kind::Int;
    QVariant value;        // bool, int, double or QString
    QVariantList choices;  // a list of allowed values; empty: see min/max
    bool hasRange = false;
    double min = 0, max = 0, step = 0;
};

// Reports the progress of an acquisition (page from 1, percent of that page); false cancels it.
using ScanProgress = std::function<bool(int page, int percent)>;

class ScanDevice {
public:
    virtual ~ScanDevice() = default;
    virtual QString name() const = 0;
    // The options the user may set now (they can change after a setOption).
    virtual QList<ScanOption> options() = 0;
    // False and *error when the device refuses the value.
    virtual bool setOption(const QString& name, const QVariant& value, QString* error) = 0;
    // Acquires every page the device gives in one go (one for a flatbed, the pages of a feeder).
    // An empty list with *error empty means the user cancelled or the feeder was empty.
    virtual QList<QImage> acquire(const ScanProgress& progress, QString* error) = 0;
};

class ScanBackend {
public:
    virtual ~ScanBackend() = default;
    virtual QList<ScanDeviceInfo> devices(QString* error) = 0;
    virtual std::unique_ptr<ScanDevice> open(const QString& deviceName, QString* error) = 0;
};

// The backend the scanning window uses: the process's SANE backend unless one was set.
ScanBackend& scanBackend();
// Replaces it (nullptr: back to SANE); the caller keeps ownership.
void setScanBackend(ScanBackend* backend);
