#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

namespace {
bool writableFolder(const QString& dir)
{
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}
} // namespace

QString path()
{
    const QString env = qEnvironmentVariable("VELMORA_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        // A portable install keeps everything next to the programs, as the Windows
        // installation did; a system install (/usr/bin) is not writable and falls through.
        if (writableFolder(exeDir))
            return exeDir;
    }
    const QString home = QDir::homePath() + QStringLiteral("/.local/share/velmora");
    QDir().mkpath(home);
    return home;
}

QString iniPath()
{
    return path() + QStringLiteral("/Pele.ini");
}

bool isServerLocation(const QString& location)
{
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString host = location.left(colon);
    // "C:\x" and "C:/x" are drive letters, not hosts.
    if (host.size() == 1 && host[0].isLetter())
        return false;
    return !host.contains(QLatin1Char('\\')) && !host.startsWith(QLatin1Char('/'));
}

bool isWindowsPath(const QString& location)
{
    const QString value = location.trimmed();
    if (value.startsWith(QLatin1String("\\\\")))
        return true;
    // A one-letter "host" is a drive, whatever follows its colon ("C:x.fdb" is relative to a drive).
    return value.size() >= 2 && value[0].isLetter() && value[0].unicode() < 128 && value[1] == QLatin1Char(':');
}

QString resolve(const QString& iniValue)
{
    const QString value = iniValue.trimmed();
    if (value.isEmpty() || isServerLocation(value) || isWindowsPath(value))
        return value;
    QString local = value;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(local))
        return QDir::cleanPath(local);
    return QDir::cleanPath(path() + QLatin1Char('/') + local);
}

} // namespace DataFolder
