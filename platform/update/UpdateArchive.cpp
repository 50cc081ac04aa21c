/*
 * Checks a zip archive and installs its files into the program folder with a way back. install()
 * first lets inspect() judge all entries, then extract() unpacks them into a staging folder, and
 * only then are files in the program folder touched. From that point each rename and new folder
 * goes through a Journal, whose undo() walks the steps backwards when a later one fails. Old files
 * wait under the staging folder until the end, so they can still be moved back. The order matters:
 * extract() relies on the checks of inspect(), and a target name must be free before a new file is
 * moved to it.
 */
#include "UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <memory>
#include <vector>

namespace {

// Lies inside the program folder so that moving files in and out is normally a plain rename on one
// file system. safeRelativePath() refuses entries that start with this name.
const QString kStaging = QStringLiteral(".velmora-atualizacao");

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The entry's path inside the folder, or "" when it must be refused; `dir` tells a folder entry.
QString safeRelativePath(const QString& name, bool* dir)
{
    QString n = name;
    // Backslashes become slashes before the checks, so that "..\x" is caught by the same ".." test
    // as "../x".
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    *dir = n.endsWith(QLatin1Char('/'));
    // Refuses "C:/x" and also "C:x", which has a drive but no slash.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || drive.match(n).hasMatch() || n.contains(QChar(0)))
        return {};
    QStringList parts;
    // Empty and "." steps are dropped, so "./a//b" gives "a/b", and two spellings of one path
    // compare equal in the file lists.
    for (const QString& p : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            return {};
        if (p != QLatin1String("."))
            parts << p;
    }
    // Nothing is left of a name such as "./". An entry under the staging folder would mix with the
    // files that install() keeps there.
    if (parts.isEmpty() || parts.first() == kStaging)
        return {};
    return parts.join(QLatin1Char('/'));
}

// zip_discard closes the archive without writing anything back, which suits an archive that is
// only read.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

Zip openZip(const QString& path)
{
    // libzip takes an empty file for an empty archive; it is a failed download, not a release.
    if (QFileInfo(path).size() == 0)
        return {};
    int code = 0;
    return Zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
}

struct EntryInfo {
    QString name;
    quint32 externalAttr = 0;
};

bool entryInfo(zip_t* zip, zip_uint64_t index, EntryInfo* info)
{
    // With this flag libzip hands out the name as UTF-8, converting it when it was stored in
    // another encoding, so fromUtf8 below fits.
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (!name || zip_file_get_external_attributes(zip, index, 0, &opsys, &attr) != 0)
        return false;
    info->name = QString::fromUtf8(name);
    info->externalAttr = attr;
    return true;
}

// Unix file type of an entry made on a Unix system: 0 when the archive does not tell.
quint32 fileType(const EntryInfo& info)
{
    // The upper 16 bits hold the Unix mode. A link with mode 0120777 gives 0120000, a plain file
    // with 0100644 gives 0100000.
    return (info.externalAttr >> 16) & 0170000u;
}

// Looks at the nine rwx bits only; file type, setuid, setgid and sticky bits have no effect. Mode
// 0640 gives read and write to the owner and read to the group.
QFile::Permissions unixPermissions(quint32 mode)
{
    QFile::Permissions p;
    const std::pair<quint32, QFile::Permissions> bits[] = {
        {0400, QFile::ReadOwner | QFile::ReadUser}, {0200, QFile::WriteOwner | QFile::WriteUser},
        {0100, QFile::ExeOwner | QFile::ExeUser},   {0040, QFile::ReadGroup},
        {0020, QFile::WriteGroup},                  {0010, QFile::ExeGroup},
        {0004, QFile::ReadOther},                   {0002, QFile::WriteOther},
        {0001, QFile::ExeOther}};
    for (const auto& [bit, perm] : bits) {
        if (mode & bit)
            p |= perm;
    }
    return p;
}

bool inside(const QString& canonicalFolder, const QString& path)
{
    // The canonical path has its links resolved and is empty for a path that does not exist, so
    // such a path counts as outside. The "/" in the comparison keeps "/opt/app2" from passing as a
    // part of "/opt/app".
    const QString c = QFileInfo(path).canonicalFilePath();
    return !c.isEmpty() && (c == canonicalFolder || c.startsWith(canonicalFolder + QLatin1Char('/')));
}

// One change to undo. A Moved step needs both paths to go back; Placed and MadeDir only name what
// has to be deleted and leave `from` empty.
struct Step {
    enum Kind { Moved, Placed, MadeDir } kind;
    QString from;
    QString to;
};

// Carries out the changes in the program folder and records those that succeeded, in order. A
// change made past this class would not be taken back by undo().
class Journal {
public:
    bool move(const QString& from, const QString& to)
    {
        // QFile::rename does not overwrite: it fails when `to` exists. Whoever calls move() or
        // place() must clear the target name first.
        if (!QFile::rename(from, to))
            return false;
        m_steps.push_back({Step::Moved, from, to});
        return true;
    }
    bool place(const QString& staged, const QString& target)
    {
        if (!QFile::rename(staged, target))
            return false;
        m_steps.push_back({Step::Placed, {}, target});
        return true;
    }
    bool makeDir(const QString& path)
    {
        if (!QDir().mkdir(path))
            return false;
        m_steps.push_back({Step::MadeDir, {}, path});
        return true;
    }
    void undo()
    {
        // Backwards, because later steps build on earlier ones. If the program went to the backup
        // name and the new one took its place, the new file is deleted first and then the backup
        // gets its old name back.
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
            switch (it->kind) {
            case Step::Moved:
                // The old name must be free, or the rename on the next line would fail.
                QFile::remove(it->from);
                QFile::rename(it->to, it->from);
                break;
            case Step::Placed:
                QFile::remove(it->to);
                break;
            case Step::MadeDir:
                // rmdir removes only an empty folder; the files placed in it were recorded later
                // and are therefore already gone at this point.
                QDir().rmdir(it->to);
                break;
            }
        }
        m_steps.clear();
    }

private:
    std::vector<Step> m_steps;
};

// Starts from the mode stored in the archive, then makes sure that the owner can read and write
// the file whatever that mode says. The two program files get the execute right even when the
// archive carries no Unix mode.
QFile::Permissions permissionsFor(const EntryInfo& info, bool executable)
{
    QFile::Permissions p = (info.externalAttr >> 16) ? unixPermissions(info.externalAttr >> 16) : QFile::Permissions();
    p |= QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // Without a stored mode a plain file ends as 0644.
    if (!(info.externalAttr >> 16))
        p |= QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        p |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    return p;
}

// Expects an archive that inspect() has accepted, because an empty relative path is not tested
// again here. Returns the unpacked files in `files`; folder entries only create folders in the
// staging area, so an empty folder of the archive does not reach the program folder.
bool extract(zip_t* zip, const QString& stagingNew, const UpdateTargets& t, QStringList* files, QString* error)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        return fail(error, QStringLiteral("não foi possível ler o arquivo de atualização"));
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        EntryInfo info;
        if (!entryInfo(zip, i, &info))
            return fail(error, QStringLiteral("não foi possível ler o arquivo de atualização"));
        bool dir = false;
        const QString rel = safeRelativePath(info.name, &dir);
        const QString dest = stagingNew + QLatin1Char('/') + rel;
        if (dir) {
            if (!QDir().mkpath(dest))
                return fail(error, QStringLiteral("não foi possível criar a pasta %1").arg(rel));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(dest).absolutePath()))
            return fail(error, QStringLiteral("não foi possível criar a pasta de %1").arg(rel));
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip, i, 0));
        QFile out(dest);
        if (!in || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, QStringLiteral("não foi possível descompactar %1").arg(rel));
        char buffer[64 * 1024];
        zip_int64_t n = 0;
        while ((n = zip_fread(in.get(), buffer, sizeof buffer)) > 0) {
            if (out.write(buffer, n) != n)
                return fail(error, QStringLiteral("não foi possível gravar %1").arg(rel));
        }
        // A damaged entry shows up as a read error; a wrong CRC is reported by the read that reaches its end.
        if (n < 0)
            return fail(error, QStringLiteral("o arquivo %1 da atualização está danificado").arg(rel));
        // QFile buffers its writes, so a full disk may show only here and not at write().
        if (!out.flush())
            return fail(error, QStringLiteral("não foi possível gravar %1").arg(rel));
        out.close();
        const bool exe = rel == t.programName || rel == t.fieldProgramName;
        QFile::setPermissions(dest, permissionsFor(info, exe));
        // When a path occurs twice, the later entry has overwritten the earlier one and the path
        // stays in the list once; a second mention would make install() look for a staged file it
        // has already moved.
        if (!files->contains(rel))
            files->append(rel);
    }
    return true;
}

} // namespace

namespace UpdateArchive {

bool inspect(const QString& zipPath, QStringList* files, QString* error)
{
    files->clear();
    const Zip zip = openZip(zipPath);
    if (!zip)
        return fail(error, QStringLiteral("o arquivo de atualização não é um arquivo zip válido"));
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0)
        return fail(error, QStringLiteral("não foi possível ler o arquivo de atualização"));
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        EntryInfo info;
        if (!entryInfo(zip.get(), i, &info))
            return fail(error, QStringLiteral("não foi possível ler o arquivo de atualização"));
        bool dir = false;
        const QString rel = safeRelativePath(info.name, &dir);
        if (rel.isEmpty())
            return fail(error, QStringLiteral("o arquivo de atualização contém um caminho não permitido: %1").arg(info.name));
        const quint32 type = fileType(info);
        // Type 0 passes, since archives made without Unix modes have none; of the others only
        // regular files and folders are accepted.
        if (type != 0 && type != 0100000u && type != 0040000u)
            return fail(error, QStringLiteral("o arquivo de atualização contém um atalho ou arquivo especial: %1").arg(info.name));
        if (!dir && type != 0040000u && !files->contains(rel))
            files->append(rel);
    }
    return true;
}

bool install(const QString& zipPath, const UpdateTargets& t, QString* error)
{
    QStringList listed;
    if (!inspect(zipPath, &listed, error))
        return false;
    if (!listed.contains(t.programName))
        return fail(error, QStringLiteral("o arquivo de atualização não contém o programa %1").arg(t.programName));

    const QString folder = QDir(t.folder).absolutePath();
    // The resolved form is what inside() compares against; it is empty when the folder does not
    // exist.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return fail(error, QStringLiteral("a pasta do programa não existe"));
    const QString staging = folder + QLatin1Char('/') + kStaging;
    const QString stagingNew = staging + QStringLiteral("/novo");
    const QString stagingOld = staging + QStringLiteral("/antigo");
    // Clears what an interrupted earlier run may have left; old files there would block the
    // numbered names used below.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(stagingNew) || !QDir().mkpath(stagingOld))
        return fail(error, QStringLiteral("não foi possível criar a pasta temporária da atualização"));
    // The common way out after the staging folder exists. undo() must run before the folder is
    // deleted, because the files to be moved back lie in it. A null journal means that nothing in
    // the program folder has changed yet.
    auto abandon = [&](Journal* journal, const QString& why) {
        if (journal)
            journal->undo();
        QDir(staging).removeRecursively();
        return fail(error, why);
    };

    QStringList files;
    {
        // The block ends the life of `zip`, so the archive is closed before files in the program
        // folder are moved.
        const Zip zip = openZip(zipPath);
        if (!zip)
            return abandon(nullptr, QStringLiteral("o arquivo de atualização não é um arquivo zip válido"));
        QString why;
        if (!extract(zip.get(), stagingNew, t, &files, &why))
            return abandon(nullptr, why);
    }

    Journal journal;
    const QString program = folder + QLatin1Char('/') + t.programName;
    const QString backup = folder + QLatin1Char('/') + t.backupName;
    const QString fieldProgram = folder + QLatin1Char('/') + t.fieldProgramName;
    // Files set aside are named 0, 1, 2 and so on, so that "a/x" and "b/x" do not collide in one
    // flat folder.
    int aside = 0;
    auto putAside = [&](const QString& path) {
        return journal.move(path, stagingOld + QLatin1Char('/') + QString::number(aside++));
    };
    // The previous backup and field-adding program go away only when the new files are in place.
    for (const QString& old : {backup, fieldProgram}) {
        // exists() follows links and is false for a broken one, which still occupies the name;
        // hence the second test.
        if (QFileInfo(old).exists() || QFileInfo(old).isSymLink()) {
            if (!putAside(old))
                return abandon(&journal, QStringLiteral("não foi possível remover %1").arg(QFileInfo(old).fileName()));
        }
    }
    // The backup name was freed by the loop above, which lets this rename succeed. Without an
    // existing program file there is simply no backup.
    if (QFileInfo::exists(program) && !journal.move(program, backup))
        return abandon(&journal, QStringLiteral("não foi possível guardar a cópia de segurança do programa"));

    for (const QString& rel : files) {
        const QString target = folder + QLatin1Char('/') + rel;
        // Missing folders are made one by one so that a failure removes exactly those.
        const QStringList parts = rel.split(QLatin1Char('/'));
        QString dir = folder;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            dir += QLatin1Char('/') + parts.at(i);
            const QFileInfo fi(dir);
            if (!fi.exists() && !journal.makeDir(dir))
                return abandon(&journal, QStringLiteral("não foi possível criar a pasta %1").arg(dir.mid(folder.size() + 1)));
            // Tested at each level, before going deeper: an existing folder may be a link that
            // leads out of the program folder, and files must not be placed through it.
            if (!inside(canonicalFolder, dir))
                return abandon(&journal, QStringLiteral("%1 fica fora da pasta do programa").arg(rel));
        }
        const QFileInfo existing(target);
        // A real folder is not replaced by a file. A link to a folder is set aside like a file,
        // which leaves the folder it points to alone.
        if (existing.isDir() && !existing.isSymLink())
            return abandon(&journal, QStringLiteral("não foi possível substituir %1: existe uma pasta com esse nome").arg(rel));
        if ((existing.exists() || existing.isSymLink()) && !putAside(target))
            return abandon(&journal, QStringLiteral("não foi possível substituir %1").arg(rel));
        if (!journal.place(stagingNew + QLatin1Char('/') + rel, target))
            return abandon(&journal, QStringLiteral("não foi possível instalar %1").arg(rel));
    }
    // The point of no return: the files set aside are deleted here, and only the program's backup
    // remains.
    QDir(staging).removeRecursively();
    return true;
}

} // namespace UpdateArchive
