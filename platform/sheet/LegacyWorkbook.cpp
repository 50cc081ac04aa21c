/*
 * Converts an .xls by copying it into a new temporary folder, running LibreOffice on the copy and
 * returning the path of the .xlsx it writes. The folder belongs to m_dir, so the result lasts
 * until the next convert() gets as far as making its own folder, or until the object is destroyed.
 * Failures return an empty path and leave their message in m_error, which each convert() clears
 * first.
 */
#include "LegacyWorkbook.h"

#include "signals/TerminationSignals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
// LibreOffice's first start with a new profile takes several seconds; a large sheet more.
constexpr int kConversionTimeoutMs = 5 * 60 * 1000;
} // namespace

LegacyWorkbook::LegacyWorkbook(QString program) : m_program(std::move(program)) {}
LegacyWorkbook::~LegacyWorkbook() = default;

bool LegacyWorkbook::isLegacy(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The compound-document signature of the binary Office formats.
    static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
    // A file shorter than eight bytes yields fewer bytes and so compares unequal.
    return f.read(signature.size()) == signature;
}

QString LegacyWorkbook::missingMessage()
{
    return QStringLiteral("Arquivos .xls precisam do LibreOffice, que não está instalado neste computador. "
                          "Instale o pacote libreoffice-calc-nogui ou salve a planilha como .xlsx.");
}

QString LegacyWorkbook::convert(const QString& path)
{
    m_error.clear();
    // findExecutable() gives an empty string when PATH has no such program, which the next test
    // catches.
    const QString program = QFileInfo(m_program).isAbsolute() ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        m_error = missingMessage();
        return {};
    }
    // Replacing the old QTemporaryDir deletes its folder together with any earlier result.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("Não foi possível criar uma pasta temporária para converter a planilha.");
        return {};
    }
    const QDir work(m_dir->path());
    work.mkpath(QStringLiteral("perfil"));
    work.mkpath(QStringLiteral("saida"));
    // A copy under a plain name: LibreOffice names its output after the input, and the user's file
    // may be open in another program.
    const QString input = work.filePath(QStringLiteral("planilha.xls"));
    if (!QFile::copy(path, input)) {
        m_error = QStringLiteral("Não foi possível ler o arquivo %1.").arg(path);
        return {};
    }
    QProcess p;
    // Runs in the child process before LibreOffice is executed.
    p.setChildProcessModifier(&TerminationSignals::unblockInChild);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go as a list, without a shell, so paths with spaces need no quoting. The
    // profile has to be given as a file URL, the other paths as plain ones.
    p.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("perfil"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                      QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                      QStringLiteral("--outdir"), work.filePath(QStringLiteral("saida")), input});
    if (!p.waitForStarted(30000)) {
        m_error = missingMessage();
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    // Waiting in slices of 100 ms lets whileWaiting run in between. The state test ends the loop
    // when the process has stopped although waitForFinished() returned false. The callback must
    // not call convert() on this object, which would delete the folder in use.
    while (!(finished = p.waitForFinished(100)) && p.state() != QProcess::NotRunning && clock.elapsed() < kConversionTimeoutMs)
        if (whileWaiting)
            whileWaiting();
    if (!finished && p.state() != QProcess::NotRunning) {
        p.kill();
        // Lets the killed process end before p and the folder go away.
        p.waitForFinished(5000);
        m_error = QStringLiteral("O LibreOffice não terminou a conversão da planilha a tempo.");
        return {};
    }
    const QString output = work.filePath(QStringLiteral("saida/planilha.xlsx"));
    // Success is judged by the output file, not by the exit code; the folder is new, so the file
    // cannot be left from an earlier run.
    if (p.exitStatus() != QProcess::NormalExit || !QFileInfo(output).isFile()) {
        m_error = QStringLiteral("O LibreOffice não converteu a planilha %1. Verifique se o pacote libreoffice-calc-nogui está instalado.")
                      .arg(QFileInfo(path).fileName());
        return {};
    }
    return output;
}
