#pragma once

// Real mail peers for the tests, on 127.0.0.1: an SMTP server over implicit TLS (aiosmtpd) and
// the mail script served by PHP's built-in web server. Each lives as long as its object.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace MailPeers {

// Runs a program to its end; true when it exited with 0.
inline bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A throw-away key and self-signed certificate for `host` (a name or an IP address).
struct Certificate {
    QString cert, key;
};
inline Certificate makeCertificate(const QString& folder, const QString& name, const QString& host)
{
    const bool ip = QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::1")}.contains(host);
    const QString san = (ip ? QStringLiteral("subjectAltName=IP:") : QStringLiteral("subjectAltName=DNS:")) + host;
    Certificate c{folder + QLatin1Char('/') + name + QStringLiteral(".pem"),
                  folder + QLatin1Char('/') + name + QStringLiteral("-key.pem")};
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert,
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + host,
              QStringLiteral("-addext"), san}))
        return {};
    return c;
}

inline bool canConnect(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

inline int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline void stop(QProcess& p)
{
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
}

// Starts a peer script that prints its port on its first line; 0 when it did not.
inline int startPeer(QProcess& process, const QString& script, const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    if (!process.waitForStarted())
        return 0;
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return 0;
    }
    return process.readLine().trimmed().toInt();
}

// aiosmtpd over implicit TLS with one account; every accepted message is kept as JSON.
class SmtpPeer {
public:
    ~SmtpPeer() { stop(m_process); }

    bool start(const Certificate& certificate, const QString& user, const QString& password)
    {
        m_out = m_dir.path();
        m_port = startPeer(m_process, QStringLiteral(VELMORA_MAIL_PEERS "/smtp_peer.py"),
                           {certificate.cert, certificate.key, user, password, m_out});
        return m_port > 0;
    }
    int port() const { return m_port; }

    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> out;
        for (int i = 1;; ++i) {
            QFile f(m_out + QStringLiteral("/message%1.json").arg(i));
            if (!f.open(QIODevice::ReadOnly))
                break;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_out;
    QProcess m_process;
    int m_port = 0;
};

// `php -S` serving a copy of the mail script fixture: /email.php records the form it gets,
// /falha/email.php answers 500.
class PhpPeer {
public:
    ~PhpPeer() { stop(m_process); }

    bool start()
    {
        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/falha"));
        if (!QFile::copy(QStringLiteral(VELMORA_MAIL_PEERS "/php/email.php"), root + QStringLiteral("/email.php"))
            || !QFile::copy(QStringLiteral(VELMORA_MAIL_PEERS "/php/falha/email.php"),
                            root + QStringLiteral("/falha/email.php")))
            return false;
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("php"), {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                                                QStringLiteral("-t"), root});
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 300 && !canConnect(m_port); ++i) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return canConnect(m_port);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString root() const { return m_dir.path(); }

    // What the script recorded of the last post; empty when nothing came.
    QJsonObject record() const
    {
        QFile f(m_dir.path() + QStringLiteral("/record.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    void clearRecord() const { QFile::remove(m_dir.path() + QStringLiteral("/record.json")); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// A peer that goes silent in the middle of a conversation: stalled_smtp_peer.py (greets, logs in,
// takes the message, never answers it) or stalled_http_peer.py (takes a post, never answers it).
class StalledPeer {
public:
    ~StalledPeer() { stop(m_process); }

    bool startSmtp(const Certificate& certificate, const QString& user, const QString& password)
    {
        return start(QStringLiteral(VELMORA_MAIL_PEERS "/stalled_smtp_peer.py"),
                     {certificate.cert, certificate.key, user, password, m_dir.path()});
    }
    bool startHttp() { return start(QStringLiteral(VELMORA_MAIL_PEERS "/stalled_http_peer.py"), {m_dir.path()}); }
    int port() const { return m_port; }
    // The conversations it went silent on.
    int stalled() const
    {
        return int(QDir(m_dir.path()).entryList({QStringLiteral("stalled*")}, QDir::Files).size());
    }

private:
    bool start(const QString& script, const QStringList& arguments)
    {
        m_port = startPeer(m_process, script, arguments);
        return m_port > 0;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace MailPeers
