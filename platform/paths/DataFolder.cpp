#include "DataFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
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

QString sheetFolder()
{
    const QString folder = path() + QStringLiteral("/Planilhas");
    QDir().mkpath(folder);
    return folder;
}

QString newFile(const QString& folder, const QString& stem, const QString& suffix, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("a pasta %1 não pôde ser criada").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString base = stem + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString name = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix;
        QFile file(QDir(folder).filePath(name));
        // NewOnly never takes over a file another export has just made; the permissions are the
        // umask's, as for any file the user makes (a temporary file would be the owner's alone).
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (file.error() != QFileDevice::OpenError || !file.exists()) {
            if (error)
                *error = file.errorString();
            return {};
        }
    }
    if (error)
        *error = QStringLiteral("nomes esgotados");
    return {};
}

} // namespace DataFolder
