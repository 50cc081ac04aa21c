#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// A folder on a full disk: a small tmpfs mounted over a temporary folder and filled up. Where
// the machine cannot mount one (no privileges), the process's file-size limit is lowered
// instead while `fill()` is in force, so that every write that would grow a file fails in the
// kernel just as on a full disk (EFBIG instead of ENOSPC; the signal it raises is ignored).
class FullDisk {
public:
    // `size`: the room of the disk before fill(), for files written while there is room.
    explicit FullDisk(const QString& size = QStringLiteral("64k"))
    {
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                                QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path()})
                    == 0;
    }
    ~FullDisk()
    {
        release();
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    bool isTmpfs() const { return m_mounted; }

    // From now on nothing more fits.
    void fill()
    {
        if (m_mounted) {
            QFile filler(filePath(QStringLiteral(".filler")));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(1024, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            return;
        }
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit none = m_old;
        none.rlim_cur = 0;
        m_limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Room again (the filler goes, or the limit is lifted).
    void release()
    {
        if (m_mounted)
            QFile::remove(filePath(QStringLiteral(".filler")));
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
            m_limited = false;
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};
