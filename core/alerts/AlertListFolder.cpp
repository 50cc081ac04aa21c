/*
 * Locates the reminder folder, empties and recreates it, and guards it with a lock file. The
 * folder functions take no lock themselves, so a caller constructs the lock object, checks
 * isLocked() and only then prepares the folder.
 */
#include "AlertListFolder.h"

#include "AlertSelection.h"
#include "paths/DataFolder.h"

#include <QDir>

namespace AlertListFolder {

QString path()
{
    return DataFolder::path() + QStringLiteral("/lembretes");
}

QString lockFilePath()
{
    return DataFolder::path() + QStringLiteral("/lembretes.lock");
}

bool PreparaPastaLembretes(QString* error)
{
    const QString folder = path();
    QStringList failures = ExcluirArquivos(folder);
    // mkpath also succeeds when the folder already exists, so a line is added here only for a real
    // failure, after those of the deletions.
    if (!QDir().mkpath(folder))
        failures << QStringLiteral("Não consegui criar a pasta ") + QDir::toNativeSeparators(folder);
    if (error)
        *error = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}

} // namespace AlertListFolder

AlertListFolderLock::AlertListFolderLock(int waitMs)
    : m_lock(std::make_unique<QLockFile>(AlertListFolder::lockFilePath()))
{
    // A send may hold the lock for minutes; only a holder that is gone makes it stale, never its age.
    m_lock->setStaleLockTime(0);
    // QLockFile waits without limit on a negative timeout, so a negative waitMs is raised to 0,
    // which tries once.
    m_locked = m_lock->tryLock(qMax(0, waitMs));
    if (m_locked)
        return;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        m_error = QStringLiteral("A pasta de lembretes está em uso por outro programa. Tente novamente em instantes.");
        break;
    default:
        m_error = QStringLiteral("Não consegui criar o arquivo de bloqueio ")
                  + QDir::toNativeSeparators(AlertListFolder::lockFilePath());
        break;
    }
}

AlertListFolderLock::~AlertListFolderLock()
{
    if (m_locked)
        m_lock->unlock();
}

bool AlertListFolderLock::isLocked() const
{
    return m_locked;
}

QString AlertListFolderLock::errorText() const
{
    return m_error;
}
