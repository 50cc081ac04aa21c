#pragma once

#include <QString>
#include <functional>

// Opens a file or an address with the desktop's program for it. A missing file or folder and a
// missing program are told with the system's Portuguese messages; success shows nothing.
// Returns the message shown ("" on success). `runner` starts xdg-open with an argument list and
// returns its exit code (-2 when it could not start); tests replace it.
using OpenRunner = std::function<int(const QString& program, const QStringList& arguments)>;
QString ExecFile(const QString& pathOrAddress, const OpenRunner& runner = {});
// The same hand-off without telling: the message ExecFile would show ("" on success).
QString desktopOpenProblem(const QString& pathOrAddress, const OpenRunner& runner = {});
// Whether the desktop names a program for files of `mimeType` (xdg-mime's default): without one,
// xdg-open would hand the file to whatever comes last in its list, a web browser at best.
bool desktopHasProgramFor(const QString& mimeType);

// Size of a file in bytes; -1 when there is no such file.
qint64 tbFileSize(const QString& path);
// Lower-case Portuguese name of a month 1..12 ("março"); "" outside that range.
QString NomeMes(int month);
