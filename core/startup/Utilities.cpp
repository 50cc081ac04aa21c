/*
 * Hands files and addresses to the desktop through the xdg tools and turns their exit codes into
 * messages for the user, next to small helpers for file sizes and month names. The opening path
 * checks a local target on disk first, then calls the runner, then maps its code to a text, where
 * empty means success. The calls to the desktop wait for the started program, so they block the
 * calling thread for up to 25 seconds.
 */
#include "Utilities.h"

#include "Prompter.h"
#include "signals/TerminationSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

int runDetachedOpen(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // The modifier runs in the child between fork and exec, so it has to be set before start().
    p.setChildProcessModifier(&TerminationSignals::unblockInChild);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -2;
    // xdg-open hands the file over and ends; a program that keeps running is fine too.
    if (!p.waitForFinished(15000)) {
        p.setParent(nullptr);
        return 0;
    }
    // A crash has no usable exit code and is reported as 4, which the caller treats as no program
    // having opened the target.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 4;
}

bool isAddress(const QString& text)
{
    const QUrl url(text);
    // A scheme of one letter is taken for a drive: "C:\dados\a.pdf" is a path, while "mailto:"
    // with a recipient is an address.
    return url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file");
}

} // namespace

QString ExecFile(const QString& target, const OpenRunner& runner)
{
    const QString message = desktopOpenProblem(target, runner);
    // Without a Prompter instance nothing is shown, and the returned text is the only sign of the
    // failure.
    if (!message.isEmpty())
        if (Prompter* p = Prompter::instance())
            p->error(message);
    return message;
}

QString desktopOpenProblem(const QString& target, const OpenRunner& runner)
{
    QString message;
    QString local = target;
    if (!isAddress(target)) {
        local.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(local);
        // The folder is tested before the file, so a wrong path and a missing file get different
        // messages; either one keeps the runner from being called.
        if (!info.absoluteDir().exists())
            message = QStringLiteral("O caminho especificado não foi encontrado.");
        else if (!info.exists())
            message = QStringLiteral("O arquivo especificado não foi encontrado.");
    }
    if (message.isEmpty()) {
        const OpenRunner run = runner ? runner : OpenRunner(runDetachedOpen);
        // The target travels as one element of the argument list, so spaces in it need no quoting.
        const int code = run(QStringLiteral("xdg-open"), {local});
        switch (code) {
        case 0: break;
        case 2: message = QStringLiteral("O arquivo especificado não foi encontrado."); break;
        case 1:   // wrong use: nothing we can tell the user better than the association
        case 3:   // a required tool is missing
        case 4:   // no program could open it
        case -2:  // xdg-open itself is missing
            message = QStringLiteral("Não há nenhum aplicativo associado à esta extensão.");
            // The file is there all the same: the user can open it with a program of choice.
            if (!isAddress(target))
                message += QStringLiteral("\nArquivo: ") + QDir::toNativeSeparators(QFileInfo(local).absoluteFilePath());
            break;
        // Codes not listed leave the message empty and so count as success.
        default: break;
        }
    }
    return message;
}

bool desktopHasProgramFor(const QString& mimeType)
{
    QProcess p;
    p.setChildProcessModifier(&TerminationSignals::unblockInChild);
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!p.waitForStarted(10000) || !p.waitForFinished(15000))
        return false;
    // The exit code alone is not enough: the answer is the text printed, and blank output means
    // that no default program is set.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

qint64 tbFileSize(const QString& path)
{
    const QFileInfo info(path);
    // A folder gives -1 as well, while an empty file gives 0, so test for a negative result and
    // not for zero.
    return info.exists() && info.isFile() ? info.size() : -1;
}

QString NomeMes(int month)
{
    static const char* const names[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                        "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    // Months count from 1 and the array from 0: month 3 reads names[2], "março".
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}
