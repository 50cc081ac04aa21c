/*
 * Brings the installed program up to date from an FTP server in two stages. run() decides whether
 * there is anything to do: it checks permission, host and network, then fetches a small version
 * file and compares its number with the running version. update() continues on the same
 * connection; it checks the signed manifest before downloading the archive, and the archive's
 * digest before installing it. Every stop comes back as a Result, whose tellUser is set only for
 * failures inside update().
 */
#include "ProgramUpdate.h"

#include "ini/IniFile.h"
#include "update/ProgramVersion.h"
#include "update/ReleaseSignature.h"
#include "values/Formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

const QString ProgramUpdate::kVersionFile = QStringLiteral("VersaoFTP.ini");
const QString ProgramUpdate::kArchive = QStringLiteral("Quorvane.zip");
const QString ProgramUpdate::kManifest = QStringLiteral("Quorvane.manifest");
const QString ProgramUpdate::kSignature = QStringLiteral("Quorvane.manifest.sig");
const QString ProgramUpdate::kPublicKey = QStringLiteral("velmora-update.pub");

namespace {

const QString kSection = QStringLiteral("Atualizado");

QString thousands(qint64 value)
{
    return Formats::number(double(value), QStringLiteral("##,###,##0"));
}

} // namespace

// For 1,048,576 of 2,097,152 bytes this gives 1024 of 2048 KB and 50%, with the bar at 1024 of
// 2048. For 250 of 500 bytes both KB figures are 0, so the percentage comes from the bytes and the
// bar stands at 50 of 100.
TransferProgress progressTexts(qint64 size, qint64 done)
{
    TransferProgress p;
    done = std::max<qint64>(done, 0);
    const qint64 doneKb = done / 1024;
    // Without a known size there is no percentage and the bar keeps its maximum of 0; the amount
    // received is still shown.
    if (size <= 0) {
        p.transferredLine = QStringLiteral("Transmitidos: %1 KB").arg(thousands(doneKb));
        return p;
    }
    const qint64 totalKb = size / 1024;
    qint64 percent = totalKb > 0 ? doneKb * 100 / totalKb : done * 100 / size;
    // If more bytes arrive than the reported size, the figure stays at 100.
    percent = std::clamp<qint64>(percent, 0, 100);
    p.percentLine = QStringLiteral("Porcentagem: %1%").arg(percent);
    p.transferredLine = QStringLiteral("Transmitidos: %1 KB de %2 KB").arg(thousands(doneKb), thousands(totalKb));
    // The bar counts in int, so a total of 0 KB or one above the int range falls back to the
    // percentage scale.
    if (totalKb > 0 && totalKb <= std::numeric_limits<int>::max()) {
        p.barMaximum = int(totalKb);
        p.barValue = int(std::min(doneKb, totalKb));
    } else {
        p.barMaximum = 100;
        p.barValue = int(percent);
    }
    return p;
}

ProgramUpdate::Settings ProgramUpdate::Settings::forRunningProgram(const IniFile& ini, const QString& acessaFTP)
{
    Settings s;
    s.acessaFTP = acessaFTP;
    s.server.host = ini.value(kSection, QStringLiteral("Servidor")).trimmed();
    bool ok = false;
    const int port = ini.value(kSection, QStringLiteral("Porta")).trimmed().toInt(&ok);
    // A missing, non-numeric or out-of-range port gives 21, the standard FTP port.
    s.server.port = ok && port > 0 && port < 65536 ? port : 21;
    s.server.user = ini.value(kSection, QStringLiteral("Usuario"));
    s.server.password = ini.value(kSection, QStringLiteral("Senha"));
    s.currentVersion = ProgramVersion::fileVersion();
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    s.targets.folder = exe.absolutePath() + QLatin1Char('/');
    s.targets.programName = exe.fileName();
    s.targets.backupName = exe.fileName() + QStringLiteral("_Backup");
    s.targets.fieldProgramName = QStringLiteral("ferunda");
    s.publicKeyPath = s.targets.folder + kPublicKey;
    return s;
}

ProgramUpdate::ProgramUpdate(Settings settings)
    : m_settings(std::move(settings))
{
    // local() joins folder and name without adding a slash, so the folder must end in one.
    if (!m_settings.targets.folder.endsWith(QLatin1Char('/')))
        m_settings.targets.folder += QLatin1Char('/');
}

QString ProgramUpdate::local(const QString& name) const
{
    return m_settings.targets.folder + name;
}

QString ProgramUpdate::remote(const QString& name) const
{
    return m_settings.remoteFolder + QLatin1Char('/') + name;
}

ProgramUpdate::Result ProgramUpdate::run()
{
    const Settings& s = m_settings;
    // Any value other than "sim", whatever its letter case, returns the default Result: Skipped,
    // with no message.
    if (s.acessaFTP.compare(QLatin1String("sim"), Qt::CaseInsensitive) != 0)
        return {};
    if (s.server.host.isEmpty())
        return {Outcome::Skipped, QStringLiteral("Atualização automática: o servidor de atualização não está configurado.")};
    if (!online || !online(s.server.host))
        return {Outcome::Skipped, QStringLiteral("Atualização automática: sem conexão com a rede.")};

    FtpClient ftp(s.server);
    QString error;
    if (!ftp.connect(s.remoteFolder, &error))
        return {Outcome::Skipped, QStringLiteral("Erro ao acessar o servidor de atualização: ") + error};

    // VersaoServidor
    QFile::remove(local(kVersionFile));
    // The previous copy was removed first, so that an old version number is not read below as the
    // server's answer.
    if (!ftp.download(remote(kVersionFile), local(kVersionFile), {}, &error))
        return {Outcome::Failed, QStringLiteral("Erro ao obter a versão do servidor de atualização: ") + error};
    IniFile versionFile(local(kVersionFile));
    m_serverVersion = versionFile.value(QStringLiteral("VersaoFTP"), QStringLiteral("Numero")).trimmed();
    // Versions that cannot be compared count as a failure, kept apart from the up-to-date case
    // below.
    if (!ProgramVersion::compare(m_serverVersion, s.currentVersion))
        return {Outcome::Failed, QStringLiteral("A versão informada pelo servidor de atualização não é válida: \"%1\".").arg(m_serverVersion)};
    if (!ProgramVersion::isNewer(m_serverVersion, s.currentVersion))
        return {Outcome::UpToDate, {}};

    if (onUpdating)
        onUpdating(QStringLiteral("Aguarde, existe uma versão mais recente, o sistema será atualizado!"));
    Result r = update(ftp);
    // Covers the early returns of update() after the download, such as a digest mismatch. After a
    // successful install the archive is already gone and this does nothing.
    QFile::remove(local(kArchive));
    return r;
}

// The order matters: the signature is checked over the raw manifest bytes, then the parsed fields
// are judged, then the archive is held against the signed digest. Moving a step forward would let
// unverified data decide what is installed.
ProgramUpdate::Result ProgramUpdate::update(FtpClient& ftp)
{
    const Settings& s = m_settings;
    auto refused = [](const QString& why) {
        return Result{Outcome::Failed, QStringLiteral("A atualização foi recusada: ") + why + QLatin1Char('.'), true};
    };
    auto failedDownload = [](const QString& why) {
        return Result{Outcome::Failed, QStringLiteral("Erro ao baixar a atualização: ") + why, true};
    };

    // The key comes from the installation, never from the server.
    QFile keyFile(s.publicKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("a chave pública de verificação (%1) não foi encontrada").arg(QFileInfo(s.publicKeyPath).fileName()));
    const QByteArray publicKey = keyFile.readAll();

    QString error;
    QByteArray manifestBytes, signature;
    if (!ftp.fetch(remote(kManifest), &manifestBytes, 64 * 1024, &error) || !ftp.fetch(remote(kSignature), &signature, 1024, &error))
        return failedDownload(error);
    if (!ReleaseSignature::verify(publicKey, manifestBytes, signature, &error))
        return refused(error);
    const auto manifest = ReleaseManifest::parse(manifestBytes, &error);
    if (!manifest)
        return refused(error);
    // The signature vouches for the manifest as a whole, not for its fitting this download, so it
    // must also name the archive fetched here.
    if (manifest->archive != kArchive)
        return refused(QStringLiteral("o manifesto assinado não é deste arquivo de atualização"));
    // The version file read by run() is not signed, so the signed version is compared again. With
    // 2.0 installed, a version file saying 3.0 and a manifest saying 1.9 end in a refusal.
    if (!ProgramVersion::isNewer(manifest->version, s.currentVersion))
        return refused(QStringLiteral("a versão assinada (%1) não é mais recente que a instalada (%2)").arg(manifest->version, s.currentVersion));

    // BaixaAtualizacao
    QFile::remove(local(kArchive));
    m_size = ftp.size(remote(kArchive));
    if (onTransfer)
        onTransfer(progressTexts(m_size, 0));
    // The total handed in by the client is ignored; m_size keeps every step on the same scale as
    // the first text.
    const FtpClient::Progress progress = [this](qint64 done, qint64) {
        if (onTransfer)
            onTransfer(progressTexts(m_size, done));
    };
    if (!ftp.download(remote(kArchive), local(kArchive), progress, &error))
        return failedDownload(error);

    // The digest is taken from the file on disk, the same one that install() is given next.
    if (ReleaseSignature::sha256File(local(kArchive)) != manifest->sha256)
        return refused(QStringLiteral("o arquivo baixado não corresponde ao resumo assinado"));

    // InstalaAtualizacao
    if (!UpdateArchive::install(local(kArchive), s.targets, &error))
        return {Outcome::Failed, QStringLiteral("Erro ao instalar a atualização: ") + error + QStringLiteral(". O programa atual foi mantido."), true};
    QFile::remove(local(kArchive));

    // ExecutaAtualizaBase: started directly, without a shell, and not waited for.
    Result done{Outcome::Installed, {}};
    // From here on the outcome stays Installed: a missing program or one that does not start only
    // adds a message, because the new files are already in place.
    const QString fieldProgram = local(s.targets.fieldProgramName);
    if (!QFileInfo::exists(fieldProgram))
        done.message = QStringLiteral("A atualização não trouxe o programa de atualização da base (%1).").arg(s.targets.fieldProgramName);
    else if (!QProcess::startDetached(fieldProgram, {}, s.targets.folder))
        done.message = QStringLiteral("Não foi possível iniciar o programa de atualização da base (%1).").arg(s.targets.fieldProgramName);
    return done;
}
