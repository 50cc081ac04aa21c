#include "TextFiles.h"

#include "values/Win1252.h"

#include <QSaveFile>

namespace TextFiles {

QString AjustaStr(const QString& s, int width)
{
    if (width <= 0)
        return {};
    return s.size() >= width ? s.left(width) : s + QString(width - s.size(), QLatin1Char(' '));
}

bool writeText(const QStringList& lines, const QString& path, QString* error)
{
    const QString whole = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes;
    if (const std::optional<QByteArray> ansi = Win1252::encode(whole))
        bytes = *ansi;
    else
        bytes = QByteArray("\xEF\xBB\xBF") + whole.toUtf8();
    // QSaveFile writes a temporary file beside the target and renames it over the target on commit.
    // It is flushed before the commit: a buffered write that fails (full disk) must not replace
    // the file, and Qt 6.4 commits after such a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError || !file.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar ") + path + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFiles
