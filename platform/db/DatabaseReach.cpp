#include "DatabaseReach.h"

#include "Database.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <ibase.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Database {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> deadlineMs{30000};

bool says(const QString& text, const char* words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

QString whereOf(const ServerAddress& server)
{
    return server.host + QLatin1Char(':') + QString::number(server.port);
}

// Milliseconds left until `deadline`, never below zero.
int leftUntil(const Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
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

// What came back so far to the connect request.
enum class Answer { Partial, Whole, Foreign };

// Reads the big-endian words of an answer; false past what came.
class AnswerReader {
public:
    explicit AnswerReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool word(quint32* value)
    {
        if (m_at + 4 > m_bytes.size())
            return false;
        const auto* b = reinterpret_cast<const uchar*>(m_bytes.constData() + m_at);
        *value = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
        m_at += 4;
        return true;
    }
    bool skipWords(int n)
    {
        quint32 ignored = 0;
        for (int i = 0; i < n; ++i)
            if (!word(&ignored))
                return false;
        return true;
    }
    // A counted byte string, padded to whole words.
    bool skipCounted()
    {
        quint32 length = 0;
        if (!word(&length))
            return false;
        const qint64 padded = (qint64(length) + 3) / 4 * 4;
        if (m_at + padded > m_bytes.size())
            return false;
        m_at += padded;
        return true;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_at = 0;
};

// A response: object handle, object id, data, then the status vector up to its end mark.
Answer responseIn(AnswerReader& r)
{
    if (!r.skipWords(3) || !r.skipCounted())
        return Answer::Partial;
    for (;;) {
        quint32 type = 0;
        if (!r.word(&type))
            return Answer::Partial;
        if (type == isc_arg_end)
            return Answer::Whole;
        const bool text = type == isc_arg_string || type == isc_arg_interpreted || type == isc_arg_sql_state;
        if (!(text ? r.skipCounted() : r.skipWords(1)))
            return Answer::Partial;
    }
}

// Whether `bytes` hold a whole answer of a Firebird server to the connect request: an accept (opcode,
// version, architecture, type), a refusal, or a response with its status vector. A server alive
// enough for one of these is left to the attach, which tells the rest.
Answer answerIn(const QByteArray& bytes)
{
    const quint32 opAccept = 3, opReject = 4, opResponse = 9;
    AnswerReader r(bytes);
    quint32 op = 0;
    if (!r.word(&op))
        return Answer::Partial;
    switch (op) {
    case opReject:
        return Answer::Whole;
    case opAccept:
        return r.skipWords(3) ? Answer::Whole : Answer::Partial;
    case opResponse:
        return responseIn(r);
    default:
        return Answer::Foreign;
    }
}

// Waits until `s` is ready for `events`, at most until the deadline: 0 when ready, else ETIMEDOUT
// or the errno of the failure.
int waitFor(int s, short events, const Clock::time_point deadline)
{
    for (;;) {
        pollfd p{s, events, 0};
        const int ready = ::poll(&p, 1, leftUntil(deadline));
        if (ready > 0)
            return 0;
        if (ready == 0)
            return ETIMEDOUT;
        if (errno != EINTR)
            return errno;
    }
}

int connectWithin(int s, const addrinfo* a, const Clock::time_point deadline)
{
    if (::connect(s, a->ai_addr, a->ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    if (const int waited = waitFor(s, POLLOUT, deadline))
        return waited;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len);
    return error;
}

int sendWithin(int s, const QByteArray& packet, const Clock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < packet.size()) {
        const ssize_t n = ::send(s, packet.constData() + sent, size_t(packet.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        if (const int waited = waitFor(s, POLLOUT, deadline))
            return waited;
    }
    return 0;
}

// Reads until a whole answer came, whatever pace the server sends it at, at most until the deadline:
// 0 for a Firebird answer, EPROTO for anything else (or the connection closed before the answer
// was whole), ETIMEDOUT, or the errno of the failure.
int awaitAnswer(int s, const Clock::time_point deadline)
{
    // Far more than any answer to the request: a server that sends more is not answering it.
    constexpr qsizetype kLongest = 64 * 1024;
    QByteArray answer;
    for (;;) {
        if (const int waited = waitFor(s, POLLIN, deadline))
            return waited;
        char buffer[4096];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n == 0)
            return EPROTO;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return errno;
        }
        answer.append(buffer, n);
        const Answer state = answer.size() > kLongest ? Answer::Foreign : answerIn(answer);
        if (state != Answer::Partial)
            return state == Answer::Whole ? 0 : EPROTO;
    }
}

// Connects to one address, sends the connect request and reads the answer, all before the deadline:
// 0 when a Firebird answer came, else the errno of the failure (ETIMEDOUT at the deadline).
int exchange(const addrinfo* a, const Clock::time_point deadline)
{
    const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0)
        return errno;
    int result = connectWithin(s, a, deadline);
    if (result == 0)
        result = sendWithin(s, connectRequest(), deadline);
    if (result == 0)
        result = awaitAnswer(s, deadline);
    ::close(s);
    return result;
}

// The sockets this process holds, by descriptor, with their inodes.
std::vector<std::pair<int, ino_t>> ownSockets()
{
    std::vector<std::pair<int, ino_t>> sockets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        struct stat st {};
        if (end != e->d_name && *end == '\0' && ::fstat(int(fd), &st) == 0 && S_ISSOCK(st.st_mode))
            sockets.emplace_back(int(fd), st.st_ino);
    }
    ::closedir(dir);
    return sockets;
}

// The inodes of the machine's TCP sockets whose far end is `port`, connected or still connecting.
std::set<ino_t> socketsTowards(int port)
{
    std::set<ino_t> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
                continue;
            const auto colon = remote.rfind(':');
            if (colon != std::string::npos && std::strtol(remote.c_str() + colon + 1, nullptr, 16) == port)
                inodes.insert(ino_t(inode));
        }
    }
    return inodes;
}

// Shuts down the sockets of this process towards `port` that were not there `before`: whoever waits
// on them sees the connection end. Whether there was any.
bool cutConnections(const std::set<ino_t>& before, int port)
{
    const std::set<ino_t> towards = socketsTowards(port);
    bool any = false;
    for (const auto& [fd, inode] : ownSockets()) {
        if (before.count(inode) || !towards.count(inode))
            continue;
        // The descriptor may have been closed and used again since it was listed.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_ino == inode && ::shutdown(fd, SHUT_RDWR) == 0)
            any = true;
    }
    return any;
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

QString unansweredText(const ServerAddress& server)
{
    return QStringLiteral("o servidor %1 não respondeu").arg(whereOf(server));
}

QString probeServer(const ServerAddress& server)
{
    // One deadline for the whole exchange: a server that drips its answer a byte at a time gains
    // nothing by it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(serverDeadlineMs());
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return QStringLiteral("servidor %1 não encontrado").arg(server.host);
    int error = ECONNREFUSED;
    for (const addrinfo* a = found; a && error != ETIMEDOUT; a = a->ai_next) {
        error = exchange(a, deadline);
        if (error == 0)
            break;
    }
    ::freeaddrinfo(found);
    const QString where = whereOf(server);
    switch (error) {
    case 0:
        return {};
    case ECONNREFUSED:
        return QStringLiteral("conexão recusada pelo servidor %1 (o Firebird não está em execução ou a porta está "
                              "errada)")
            .arg(where);
    case ETIMEDOUT:
        return unansweredText(server);
    case EPROTO:
        return QStringLiteral("o servidor %1 não respondeu como um servidor Firebird").arg(where);
    default:
        return QStringLiteral("o servidor %1 não pôde ser alcançado (%2)")
            .arg(where, QString::fromLocal8Bit(strerror(error)));
    }
}

std::optional<QString> probeServerWhileRunning(const ServerAddress& server, QEventLoop& loop)
{
    // Shared with the thread, which outlives this call when the loop is ended first.
    struct Outcome {
        QString cause;
        std::atomic<bool> done{false};
    };
    auto outcome = std::make_shared<Outcome>();
    QThread* thread = QThread::create([outcome, server] {
        outcome->cause = probeServer(server);
        outcome->done = true;
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    loop.exec();
    if (!outcome->done)
        return std::nullopt;
    return outcome->cause;
}

struct AttachDeadline::Watch {
    std::mutex mutex;
    std::condition_variable wake;
    bool over = false;
    bool cut = false;
    std::thread thread;
};

AttachDeadline::AttachDeadline(const ServerAddress& server)
    : m_watch(std::make_unique<Watch>())
{
    std::set<ino_t> before;
    for (const auto& socket : ownSockets())
        before.insert(socket.second);
    Watch* watch = m_watch.get();
    const auto deadline = Clock::now() + std::chrono::milliseconds(serverDeadlineMs());
    watch->thread = std::thread([watch, before = std::move(before), port = server.port, deadline] {
        std::unique_lock lock(watch->mutex);
        if (!watch->wake.wait_until(lock, deadline, [watch] { return watch->over; }))
            watch->cut = cutConnections(before, port);
    });
}

AttachDeadline::~AttachDeadline()
{
    {
        std::lock_guard lock(m_watch->mutex);
        m_watch->over = true;
    }
    m_watch->wake.notify_all();
    m_watch->thread.join();
}

bool AttachDeadline::cut() const
{
    std::lock_guard lock(m_watch->mutex);
    return m_watch->cut;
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
    // An attach the server deadline cut (see Database::open).
    if (server && firebirdError.endsWith(unansweredText(*server)))
        return unansweredText(*server);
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
