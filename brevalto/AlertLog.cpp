/*
 * Formats log lines and saves them by encoding the whole text in memory first, then swapping the
 * file in one step.
 */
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
            // Character by character, a pair of surrogates being one character: one "?" each.
            for (qsizetype i = 0; i < l.size(); ++i) {
                const bool pair = l.at(i).isHighSurrogate() && i + 1 < l.size() && l.at(i + 1).isLowSurrogate();
                const QString one = l.mid(i, pair ? 2 : 1);
                // With the loop's own ++i this steps over both halves, so a pair outside the code
                // page yields one "?", not two.
                i += pair ? 1 : 0;
                bytes += Win1252::encode(one).value_or(QByteArray("?"));
            }
        }
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // An existing log stays as it was until commit succeeds; a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace AlertLog
