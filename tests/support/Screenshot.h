#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves what the user sees of a window as a PNG named `name` when VELMORA_GRAB_DIR names a folder,
// so that a developer can look at the windows a test builds; a plain test run writes nothing.
inline void saveScreenshot(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELMORA_GRAB_DIR");
    if (!dir.isEmpty())
        window.grab().save(QDir(dir).filePath(name));
}
