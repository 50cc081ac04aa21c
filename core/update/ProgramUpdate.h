#pragma once

#include "update/FtpClient.h"
#include "update/UpdateArchive.h"

#include <QString>
#include <functional>

class IniFile;

// What the wait window shows while the archive comes in.
struct TransferProgress {
    QString percentLine;      // "Porcentagem: 42%" ("" when the size is unknown)
    QString transferredLine;  // "Transmitidos: 1,024 KB de 2,048 KB"
    int barMaximum = 0;       // 0: the bar only shows that something is going on
    int barValue = 0;
};

// The texts of the wait window for `done` bytes of an archive of `size` bytes (-1: unknown).
// Sizes in KB are truncated; an archive below 1 KB has its percentage taken from the bytes.
TransferProgress progressTexts(qint64 size, qint64 done);

// The update of the program from the update server at start-up, without any window: the
// caller gives the installation's settings and shows the texts it is handed.
class ProgramUpdate {
public:
    enum class Outcome {
        Skipped,    // not allowed, not online or not set up: nothing asked of the server
        UpToDate,   // the server has no newer version
        Installed,  // the new version is in the program folder: the caller restarts the program
        Failed      // nothing was changed; `message` says why
    };
    struct Result {
        Outcome outcome = Outcome::Skipped;
        QString message;        // for the status line and the log; "" when there is nothing to say
        bool tellUser = false;  // a failure the user should see in a box (the update had begun)
    };

    struct Settings {
        QString acessaFTP;        // Pele.ini [Atualizado] AcessaFTP
        FtpServer server;         // Pele.ini [Atualizado] Servidor, Porta, Usuario, Senha
        QString remoteFolder = QStringLiteral("quorvane");
        QString currentVersion;   // the running program's version
        UpdateTargets targets;    // program folder and file names
        QString publicKeyPath;    // the publisher's public key, installed with the program

        // The running program's settings: folder and file name of the executable, the compiled-in
        // version, the key file beside the executables and the server from Pele.ini.
        static Settings forRunningProgram(const IniFile& ini, const QString& acessaFTP);
    };

    explicit ProgramUpdate(Settings settings);

    // The update begins: the first line of the wait window, whose progress bar is now shown.
    std::function<void(const QString&)> onUpdating;
    // A step of the archive's download.
    std::function<void(const TransferProgress&)> onTransfer;
    // Whether the machine is online towards a host (TemInternet); tests may replace it.
    std::function<bool(const QString&)> online = &TemInternet;

    // The whole check, and the update when the server offers a newer version.
    Result run();

    const Settings& settings() const { return m_settings; }
    // The program file to start after an update (the running program's own path).
    QString programPath() const { return m_settings.targets.folder + m_settings.targets.programName; }
    // The server's version from the last check ("" before one).
    const QString& serverVersion() const { return m_serverVersion; }
    // Size of the archive as the server reported it; -1 when it could not tell.
    qint64 TamanhoAtualizacao() const { return m_size; }

    static const QString kVersionFile;   // "VersaoFTP.ini"
    static const QString kArchive;       // "Quorvane.zip"
    static const QString kManifest;      // "Quorvane.manifest"
    static const QString kSignature;     // "Quorvane.manifest.sig"
    static const QString kPublicKey;     // "velmora-update.pub"

private:
    Result update(FtpClient& ftp);
    QString local(const QString& name) const;
    QString remote(const QString& name) const;

    Settings m_settings;
    QString m_serverVersion;
    qint64 m_size = -1;
};
