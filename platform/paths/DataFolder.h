#pragma once

#include <QString>

// The one folder that holds Pele.ini, Dados/, lembretes/, Skins/, logerros.txt and the
// work files of all three programs: VELMORA_HOME when set, else the folder of the
// executables when it is writable, else ~/.local/share/velmora.
namespace DataFolder {

QString path();
// Pele.ini in the data folder.
QString iniPath();
// A path as written in Pele.ini ("Dados\VELMORA.FDB", "/srv/x.fdb", "server:C:\x.fdb"):
// backslashes become "/" for local files and a relative one is taken from the data folder.
// Server locations are returned unchanged, since the path belongs to the server's machine, and
// so are Windows paths (see isWindowsPath), which name no file here.
QString resolve(const QString& iniPath);
// Whether a location is a path of a Windows machine: a drive ("C:\Dados\X.FDB", "C:/x", "C:X.FDB")
// or a network share ("\\servidor\dados\x.fdb"), as older Pele.ini files hold them.
bool isWindowsPath(const QString& location);
// Whether a database location names a Firebird server ("host:path" or "host/port:path").
bool isServerLocation(const QString& location);

// The work area where the programs leave the workbooks they write for the user: "Planilhas" in
// the data folder, made when missing.
QString sheetFolder();
// Creates a new, empty file in `folder` named `stem`, the moment ("-yyyyMMdd-hhmmss") and
// `suffix` (".xlsx"), with "-2", "-3", ... when that name is taken, readable as any file the user
// makes; the path, or empty with the reason in `error`.
QString newFile(const QString& folder, const QString& stem, const QString& suffix, QString* error = nullptr);

} // namespace DataFolder
