/*
 * Decides whether a text from the database names something the desktop may open, and hands it over
 * only then. The text is tried as an address first and as a path second; the outcome carries
 * either the argument for ExecFile or the message for the user. A refusal ends at the prompter and
 * ExecFile is not reached.
 */
#include "StoredPaths.h"

#include "Prompter.h"

#include <QFileInfo>
#include <algorithm>
#include <QUrl>

namespace {
const QString kNotFound = QStringLiteral("O arquivo especificado não foi encontrado.");
const QString kNotAllowed
    = QStringLiteral("Somente arquivos existentes neste computador ou endereços http/https podem ser abertos.");
}

StoredTarget classifyStoredTarget(const QString& stored)
{
    const QString text = stored.trimmed();
    StoredTarget t;
    if (text.isEmpty()) {
        t.message = kNotFound;
        return t;
    }
    // "scheme:..." with a scheme of two letters or more is an address; "C:\..." is a drive letter.
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 1 ? text.left(colon).toLower() : QString();
    // The empty test stands first: all_of is true for an empty range, and front() needs at least
    // one character.
    const bool schemeLike = !scheme.isEmpty()
        && std::all_of(scheme.begin(), scheme.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'; })
        && scheme.front().isLetter();
    if (schemeLike) {
        const QUrl url(text, QUrl::TolerantMode);
        // An http text without a host, such as "http:", fails here and is refused by the next
        // test.
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.isValid() && !url.host().isEmpty()) {
            t.kind = StoredTargetKind::WebAddress;
            t.argument = QString::fromLatin1(url.toEncoded());
            return t;
        }
        if (scheme != QLatin1String("file")) {
            t.message = kNotAllowed;
            return t;
        }
        // file: addresses name a local file like any path.
        const QString local = url.isValid() ? url.toLocalFile() : QString();
        const QFileInfo info(local);
        if (local.isEmpty() || !info.isFile()) {
            t.message = kNotFound;
            return t;
        }
        t.kind = StoredTargetKind::LocalFile;
        t.argument = info.absoluteFilePath();
        return t;
    }
    QString path = text;
    // On Linux a backslash is an ordinary character in a file name, so "docs\a.pdf" would
    // otherwise be sought as one name.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    if (!info.isFile()) {
        t.message = kNotFound;
        return t;
    }
    t.kind = StoredTargetKind::LocalFile;
    t.argument = info.absoluteFilePath();
    return t;
}

QString openStoredTarget(const QString& stored, const OpenRunner& runner)
{
    const StoredTarget t = classifyStoredTarget(stored);
    if (t.kind == StoredTargetKind::Refused) {
        if (Prompter* p = Prompter::instance())
            p->warning(t.message);
        return t.message;
    }
    return ExecFile(t.argument, runner);
}
