#include "AlertLog.h"

#include "values/Win1252.h"

#include <QSaveFile>

namespace AlertLog {

QString line(const QDateTime& when, const QString& message)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char(' ') + message;
}

bool save(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& l : lines) {
        if (const auto encoded = Win1252::encode(l)) {
            bytes += *encoded;
        } else {
            for (const QChar c : l)
                bytes += Win1252::encode(QString(c)).value_or(QByteArray("?"));
        }
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace AlertLog
