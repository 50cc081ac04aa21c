#pragma once

#include <QString>
#include <QStringList>

// The files an update replaces, all in the program folder (the folder of the running program).
struct UpdateTargets {
    QString folder;
    QString programName;       // the running program's file, e.g. "velmora"
    QString backupName;        // the previous program file kept after an update
    QString fieldProgramName;  // the field-adding program delivered in the archive
};

// Unpacking of the update archive (zip) into the program folder.
namespace UpdateArchive {

// Lists the files of the archive (relative paths with "/"). The whole archive is refused when
// one entry names an absolute path, a drive, a ".." step, a link or any other special file,
// or cannot be read.
bool inspect(const QString& zipPath, QStringList* files, QString* error);

// Keeps the program file as the backup (replacing an older backup), removes the previous
// field-adding program and unpacks every file of the archive into the folder. Everything is
// unpacked into a staging folder inside the program folder first and then moved into place;
// on any failure every move is undone, so that the folder is as it was before the call.
// The archive must hold the program file, or nothing is touched.
bool install(const QString& zipPath, const UpdateTargets& targets, QString* error);

} // namespace UpdateArchive
