/*
 * Assembles a per-user copy of the system's Firebird 3 files with the server mode set to
 * SuperClassic, then points the process environment at it. prepare() compares the stamp file in
 * the root with kStamp and calls build() only when they differ. build() fills a temporary sibling
 * folder, writes the stamp as its last file, and renames the folder into place, so a matching
 * stamp marks a root whose copy steps all succeeded. The environment variables are set only after
 * that.
 */
#include "FirebirdEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace FirebirdEnvironment {

namespace {

// Bump when the layout of the private root changes, so old roots are rebuilt.
constexpr auto kStamp = "velmora-firebird-root 1 SuperClassic\n";

// The override is returned as it stands, while a searched folder counts only if it contains
// plugins. Scan hits come before the two fixed paths: /usr/lib/x86_64-linux-gnu/firebird, for
// example, yields the candidate /usr/lib/x86_64-linux-gnu/firebird/3.0. An empty result means
// nothing was found.
QString findFirebirdLibDir()
{
    const QString env = qEnvironmentVariable("VELMORA_FIREBIRD_SOURCE");
    if (!env.isEmpty())
        return env;
    QStringList candidates;
    QDirIterator it(QStringLiteral("/usr/lib"), {QStringLiteral("firebird")}, QDir::Dirs, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString d = it.next() + QStringLiteral("/3.0");
        if (QFileInfo::exists(d + QStringLiteral("/plugins")))
            candidates << d;
    }
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins")))
            return c;
    return {};
}

// Copies the files of src into dst, following links: the engine refuses a symlinked intl folder.
bool copyTree(const QString& src, const QString& dst)
{
    // The destination should start out empty, because QFile::copy refuses to overwrite an existing
    // file. The first failure stops the recursion and leaves a partial tree, which build()
    // deletes.
    if (!QDir().mkpath(dst))
        return false;
    const QDir dir(src);
    for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = dst + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (!copyTree(e.absoluteFilePath(), target))
                return false;
        } else if (!QFile::copy(e.canonicalFilePath(), target)) {
            return false;
        }
    }
    return true;
}

// A missing file and an empty one both give an empty string; callers rely on this to try the /etc
// copy or to treat the stamp as not matching.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Writing empty text counts as success, since zero bytes written still passes the check.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}

bool build(const QString& root, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString lib = findFirebirdLibDir();
    if (lib.isEmpty())
        return fail(QStringLiteral("Firebird 3 não está instalado (pasta de plugins não encontrada)."));
    QString conf = readText(lib + QStringLiteral("/firebird.conf"));
    if (conf.isEmpty())
        conf = readText(QStringLiteral("/etc/firebird/3.0/firebird.conf"));
    // The process id keeps concurrent builders apart: root firebird3 and pid 4321 give
    // firebird3.tmp.4321. Being next to the root lets the final step be a plain rename. A leftover
    // folder from an earlier process with the same id is cleared first.
    const QString tmp = root + QStringLiteral(".tmp.%1").arg(QCoreApplication::applicationPid());
    QDir(tmp).removeRecursively();
    if (!QDir().mkpath(tmp))
        return fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(tmp));
    conf += QStringLiteral("\n# Added by Velmora: several programs share one embedded database file.\n"
                           "ServerMode = SuperClassic\n");
    // From here each step runs only if the previous ones succeeded, so one cleanup block below
    // handles every failure.
    bool ok = writeText(tmp + QStringLiteral("/firebird.conf"), conf);
    QString plugins = readText(lib + QStringLiteral("/plugins.conf"));
    if (plugins.isEmpty())
        plugins = readText(QStringLiteral("/etc/firebird/3.0/plugins.conf"));
    ok = ok && writeText(tmp + QStringLiteral("/plugins.conf"), plugins);
    ok = ok && QFile::copy(QFileInfo(lib + QStringLiteral("/firebird.msg")).canonicalFilePath(),
                           tmp + QStringLiteral("/firebird.msg"));
    ok = ok && copyTree(lib + QStringLiteral("/plugins"), tmp + QStringLiteral("/plugins"));
    ok = ok && copyTree(lib + QStringLiteral("/intl"), tmp + QStringLiteral("/intl"));
    if (ok && !QFileInfo::exists(tmp + QStringLiteral("/intl/fbintl.conf")))
        ok = QFile::copy(QStringLiteral("/etc/firebird/3.0/fbintl.conf"), tmp + QStringLiteral("/intl/fbintl.conf"));
    ok = ok && QDir().mkpath(tmp + QStringLiteral("/lock"));
    ok = ok && writeText(tmp + QStringLiteral("/velmora.stamp"), QString::fromLatin1(kStamp));
    if (!ok) {
        QDir(tmp).removeRecursively();
        return fail(QStringLiteral("Não foi possível preparar a configuração do Firebird em %1.").arg(root));
    }
    // Another process may have finished first; theirs is as good as ours and may be in use.
    if (readText(root + QStringLiteral("/velmora.stamp")) == QString::fromLatin1(kStamp)) {
        QDir(tmp).removeRecursively();
        return true;
    }
    // The rename cannot replace a filled folder, so an outdated root has to go first.
    QDir(root).removeRecursively();
    if (!QDir().rename(tmp, root)) {
        QDir(tmp).removeRecursively();
        // Another process can put its root in place between the removal and the rename; a matching
        // stamp there still counts as success.
        if (readText(root + QStringLiteral("/velmora.stamp")) != QString::fromLatin1(kStamp))
            return fail(QStringLiteral("Não foi possível preparar a configuração do Firebird em %1.").arg(root));
    }
    return true;
}

} // namespace

// A relative override is resolved against the current directory, so the exported paths are
// absolute.
QString rootPath()
{
    const QString env = qEnvironmentVariable("VELMORA_FIREBIRD_ROOT");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/velmora/firebird3");
}

bool prepare(QString* error)
{
    // Set only on success, so a failed call can be retried later in the same process.
    static bool done = false;
    if (done)
        return true;
    const QString root = rootPath();
    QDir().mkpath(QFileInfo(root).absolutePath());
    if (readText(root + QStringLiteral("/velmora.stamp")) != QString::fromLatin1(kStamp)) {
        if (!build(root, error))
            return false;
    }
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(root + QStringLiteral("/lock")));
    done = true;
    return true;
}

} // namespace FirebirdEnvironment
