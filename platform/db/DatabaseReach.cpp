#include "DatabaseReach.h"

#include "Database.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Database {

namespace {

std::atomic<int> deadlineMs{30000};

bool says(const QString& text, const char* words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// Milliseconds left until `deadline`, never below zero.
int leftUntil(const std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(qMax<qint64>(0, left.count()));
}

// The opening packet of Firebird's wire protocol (big-endian words): a connect request offering the
// oldest protocol. Any server answers it at once, with an accept or a refusal; a process that took
// the connection and never answers this is the silent server the attach would wait minutes on.
QByteArray connectRequest()
{
    QByteArray packet;
    const auto word = [&packet](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            packet.append(char((v >> shift) & 0xff));
    };
    const quint32 opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    const quint32 protocolVersion10 = 10, ptypeRpc = 2, ptypeBatchSend = 3;
    word(opConnect);
    word(opAttach);
    word(connectVersion3);
    word(archGeneric);
    word(0); // no file name: the probe attaches nothing
    word(1); // one protocol offered
    word(0); // no user identification
    for (quint32 v : {protocolVersion10, archGeneric, ptypeRpc, ptypeBatchSend, quint32(2)})
        word(v);
    return packet;
}

// After the connection is taken, whether the server answers the connect request before the deadline:
// 0 when it sent anything or closed the connection (it is alive; the attach tells the rest), else
// ETIMEDOUT or the errno of the failure.
int awaitAnswer(int s, const std::chrono::steady_clock::time_point deadline)
{
    const QByteArray request = connectRequest();
    if (::send(s, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return errno ? errno : EIO;
    pollfd p{s, POLLIN, 0};
    const int ready = ::poll(&p, 1, leftUntil(deadline));
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    return 0;
}

// One attempt at one address: 0 connected and answered, else the errno of the failure (ETIMEDOUT at
// the deadline).
int tryConnect(const addrinfo* a, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0)
        return errno;
    int result = 0;
    if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            result = errno;
        } else {
            pollfd p{s, POLLOUT, 0};
            const int ready = ::poll(&p, 1, leftUntil(deadline));
            if (ready == 0) {
                result = ETIMEDOUT;
            } else if (ready < 0) {
                result = errno;
            } else {
                int error = 0;
                socklen_t len = sizeof error;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len);
                result = error;
            }
        }
    }
    if (result == 0)
        result = awaitAnswer(s, deadline);
    ::close(s);
    return result;
}

} // namespace

std::optional<ServerAddress> serverOf(const QString& location)
{
    // A drive letter ("C:\...") is no host; a host has two letters at least.
    static const QRegularExpression remote(QStringLiteral("^\\s*([^:/\\\\\\s]{2,})(?:/(\\d+))?:(.+)$"));
    const QRegularExpressionMatch m = remote.match(location);
    if (!m.hasMatch())
        return std::nullopt;
    ServerAddress server;
    server.host = m.captured(1);
    if (!m.captured(2).isEmpty())
        server.port = m.captured(2).toInt();
    return server;
}

int serverDeadlineMs()
{
    return deadlineMs.load();
}

void setServerDeadlineMs(int ms)
{
    deadlineMs = qMax(1, ms);
}

QString probeServer(const ServerAddress& server)
{
    const QString where = server.host + QLatin1Char(':') + QString::number(server.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return QStringLiteral("servidor %1 não encontrado").arg(server.host);
    int error = ECONNREFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        error = tryConnect(a, serverDeadlineMs());
        if (error == 0)
            break;
    }
    ::freeaddrinfo(found);
    if (error == 0)
        return {};
    if (error == ECONNREFUSED)
        return QStringLiteral("conexão recusada pelo servidor %1 (o Firebird não está em execução ou a porta está "
                              "errada)")
            .arg(where);
    if (error == ETIMEDOUT)
        return QStringLiteral("o servidor %1 não respondeu").arg(where);
    return QStringLiteral("o servidor %1 não pôde ser alcançado (%2)")
        .arg(where, QString::fromLocal8Bit(strerror(error)));
}

QString openFailureCause(const QString& location, const QString& firebirdError)
{
    const std::optional<ServerAddress> server = serverOf(location);
    if (!server) {
        const QFileInfo file(firebirdLocation(location));
        if (!file.exists())
            return QStringLiteral("arquivo não encontrado");
        if (file.isDir())
            return QStringLiteral("o caminho é uma pasta, não um arquivo de base de dados");
    }
    if (says(firebirdError, "not a valid database") || says(firebirdError, "unsupported on-disk structure"))
        return QStringLiteral("o arquivo não é uma base de dados do Firebird");
    if (says(firebirdError, "Connection refused"))
        return QStringLiteral("conexão recusada pelo servidor");
    if (says(firebirdError, "timed out"))
        return QStringLiteral("o servidor não respondeu");
    if (says(firebirdError, "user name and password are not defined") || says(firebirdError, "login"))
        return QStringLiteral("usuário ou senha recusados pelo Firebird");
    if (says(firebirdError, "No such file or directory"))
        return server ? QStringLiteral("arquivo não encontrado no servidor") : QStringLiteral("arquivo não encontrado");
    if (says(firebirdError, "Is a directory"))
        return QStringLiteral("o caminho é uma pasta, não um arquivo de base de dados");
    if (says(firebirdError, "Permission denied"))
        return QStringLiteral("sem permissão para abrir o arquivo");
    return QStringLiteral("erro do Firebird: ") + firebirdError;
}

} // namespace Database
