#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The alerts program's log of steps and errors, kept while it runs and saved to logerros.txt when
// its window is closed.
namespace AlertLog {

// "dd/mm/yyyy hh:mm:ss message": fixed formats, whatever the machine's locale.
QString line(const QDateTime& when, const QString& message);

// Replaces `path` with the lines in Windows-1252, each ended by CR LF. A character the code page
// cannot hold is written as "?", so that one odd character never costs the whole log.
bool save(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace AlertLog
