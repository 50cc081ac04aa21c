#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Where the update server is; a setting of the installation. The password is only handed to
// the transfer library and never put into a URL, a message or a log.
struct FtpServer {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// A small FTP client over libcurl: passive mode, binary transfers, TLS (AUTH TLS) when the
// server offers it. One connection is reused for the calls of one object. Error texts are
// Portuguese and never contain the password.
class FtpClient {
public:
    // Bytes received so far and the size the server announced (-1 when unknown).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit FtpClient(FtpServer server);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Drops any open connection, logs in and enters `folder`.
    bool connect(const QString& folder, QString* error);
    // Size of a remote file as the server reports it; -1 when it cannot tell.
    qint64 size(const QString& remotePath);
    // Downloads into `localPath`, overwriting it; a failed transfer leaves no file behind.
    bool download(const QString& remotePath, const QString& localPath, const Progress& progress, QString* error);
    // Reads a small remote file into memory; fails when it is larger than `maxBytes`.
    bool fetch(const QString& remotePath, QByteArray* out, qint64 maxBytes, QString* error);

private:
    struct Transfer;
    bool perform(const QString& remotePath, Transfer& transfer, QString* error);
    QString url(const QString& remotePath) const;
    QString describe(int code, const QString& remotePath) const;

    FtpServer m_server;
    void* m_curl = nullptr;
    char m_errorBuffer[256] = {};
};

// Whether the machine has a network connection that can reach `host`: a loopback host always,
// otherwise some interface other than the loopback one is up with an address.
bool TemInternet(const QString& host);
