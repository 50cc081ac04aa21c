#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The folder of the alert list files: lembretes/ of the data folder, the same for the main program,
// the alerts program and the importer, so a list has one place whichever program wrote it.
//
// Both the main program and the alerts program empty this folder and write into it, and the alerts
// program attaches what it finds there to its mails. So that neither reads a list the other is
// writing or has just removed, every caller follows one protocol:
//   1. take an AlertListFolderLock (it waits a bounded time for the other program);
//   2. only while holding it: PreparaPastaLembretes, the list exports, and the use of the files
//      (the mails that attach or inline them, or the opening of a list by the user's viewer);
//   3. let the lock go (its destructor) once the send is over or the list has been opened.
// A caller that could not take the lock within its bound writes nothing and tells its user (or its
// log) AlertListFolderLock::errorText(). The lock is lembretes.lock beside the folder, never inside
// it, so emptying the folder does not touch it; a lock left by a program that died is taken over.
namespace AlertListFolder {

// The folder's path (data folder + "/lembretes").
QString path();
// The lock file beside the folder.
QString lockFilePath();
// Deletes every file of the folder, then creates the folder (with any missing parent) when it does
// not exist. A file that cannot be deleted adds "Não consegui excluir " + its path to *error (one line
// each) and the others are still deleted; false when any file stayed or the folder cannot be created.
bool PreparaPastaLembretes(QString* error = nullptr);

} // namespace AlertListFolder

// Holds the folder's lock for its lifetime (see the protocol above).
class AlertListFolderLock {
public:
    // Waits at most waitMs for the other program to let go.
    explicit AlertListFolderLock(int waitMs = 30000);
    ~AlertListFolderLock();
    AlertListFolderLock(const AlertListFolderLock&) = delete;
    AlertListFolderLock& operator=(const AlertListFolderLock&) = delete;

    bool isLocked() const;
    // Why the lock was not taken (empty when it was).
    QString errorText() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
    QString m_error;
};
