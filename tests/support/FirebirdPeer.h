#pragma once

// A server on 127.0.0.1 that takes Firebird connections and answers them as a test asks: not at
// all, with one byte of an answer and no more, a byte every two seconds, a whole accept and then
// nothing (the attach that follows waits on it), or with answers a probe must tell apart. It serves
// from threads of its own as long as its object lives.

#include "db/DatabaseReach.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class FirebirdPeer {
public:
    enum class Answer {
        Silent,          // takes the connection and says nothing
        OneByte,         // the first byte of an accept, then nothing
        Drip,            // an accept a byte every two seconds
        AcceptThenStall, // a whole accept to every connect request, then nothing
        SplitAccept,     // a whole accept in two pieces a moment apart
        Reject,          // Firebird's refusal of the protocols offered, then the connection closes
        Response,        // a response with an error status
        Foreign,         // an HTTP error line: no Firebird server
        Close,           // closes the connection without a word
        NoConnection,    // takes no connection: its queue is full, as with a machine that is down
    };

    explicit FirebirdPeer(Answer answer)
        : m_answer(answer)
    {
        if (::pipe(m_stop) != 0)
            return;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        if (answer == Answer::NoConnection)
            fillQueue(a);
        else
            m_acceptor = std::thread([this] { acceptAll(); });
    }

    ~FirebirdPeer()
    {
        // Every thread of the peer waits on the stop pipe as well as on its socket.
        if (m_stop[1] >= 0 && ::write(m_stop[1], "x", 1) != 1)
            qWarning("FirebirdPeer: the stop pipe could not be written");
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& t : m_served)
            t.join();
        for (int s : m_queued)
            ::close(s);
        ::close(m_listener);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }

    FirebirdPeer(const FirebirdPeer&) = delete;
    FirebirdPeer& operator=(const FirebirdPeer&) = delete;

    int port() const { return m_port; }
    // The location of a database on this server: "127.0.0.1/port:path".
    QString location(const QString& path = QStringLiteral("/srv/firebird/CONTRATOS.FDB")) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
    }

    // Firebird's accept of protocol 10 (opcode, version, architecture, type), big-endian words.
    static QByteArray acceptPacket() { return words({3, 10, 1, 2}); }

private:
    static QByteArray words(std::initializer_list<quint32> values)
    {
        QByteArray bytes;
        for (quint32 v : values)
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char((v >> shift) & 0xff));
        return bytes;
    }

    // A response to the connect request with Firebird's "connection rejected by remote interface".
    static QByteArray responsePacket()
    {
        const QByteArray text("sem protocolo comum");
        QByteArray bytes = words({9, 0, 0, 0, 0, 1, 335544421, 2, quint32(text.size())}) + text;
        bytes.append(QByteArray((4 - text.size() % 4) % 4, '\0'));
        return bytes + words({0});
    }

    // Waits for `fd` to have something to read, `ms` at most (-1: no limit): false once the peer is
    // stopped.
    bool waitReadable(int fd, int ms) const
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        ::poll(p, 2, ms);
        return !(p[1].revents & POLLIN);
    }

    // Waits `ms` unless stopped meanwhile: false once stopped.
    bool pause(int ms) const
    {
        pollfd p{m_stop[0], POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

    // Connections that are never accepted fill the listener's queue: the system drops the next
    // ones' first packets, and their connect waits.
    void fillQueue(sockaddr_in a)
    {
        ::listen(m_listener, 0);
        for (int i = 0; i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_queued.push_back(s);
        }
    }

    void acceptAll()
    {
        while (waitReadable(m_listener, -1)) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_served.emplace_back([this, fd] { serve(fd); });
        }
    }

    bool send(int fd, const QByteArray& bytes) const
    {
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    void serve(int fd) const
    {
        char buffer[4096];
        // The connect request first.
        if (waitReadable(fd, -1) && ::recv(fd, buffer, sizeof buffer, 0) > 0)
            answer(fd);
        // Then whatever else comes, read and never answered, until the client goes or the test ends.
        while (m_answer != Answer::Close && m_answer != Answer::Reject && waitReadable(fd, -1)
               && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(fd);
    }

    void answer(int fd) const
    {
        const QByteArray accept = acceptPacket();
        switch (m_answer) {
        case Answer::Silent:
        case Answer::Close:
        case Answer::NoConnection:
            break;
        case Answer::OneByte:
            send(fd, accept.left(1));
            break;
        case Answer::Drip:
            for (qsizetype i = 0; i < accept.size() && send(fd, accept.mid(i, 1)) && pause(2000); ++i) {
            }
            break;
        case Answer::AcceptThenStall:
            send(fd, accept);
            break;
        case Answer::SplitAccept:
            if (send(fd, accept.left(3)) && pause(300))
                send(fd, accept.mid(3));
            break;
        case Answer::Reject:
            send(fd, words({4}));
            break;
        case Answer::Response:
            send(fd, responsePacket());
            break;
        case Answer::Foreign:
            send(fd, QByteArrayLiteral("HTTP/1.0 400 Bad Request\r\n\r\n"));
            break;
        }
    }

    Answer m_answer;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_served;
    std::vector<int> m_queued;
};

// The rows of a data table over the servers that take a connection and then stall, whatever they
// sent before: the column "answer" of type FirebirdPeer::Answer.
inline void addStallingServerRows()
{
    QTest::addColumn<FirebirdPeer::Answer>("answer");
    QTest::newRow("silent") << FirebirdPeer::Answer::Silent;
    QTest::newRow("one byte, then nothing") << FirebirdPeer::Answer::OneByte;
    QTest::newRow("a byte every 2 s") << FirebirdPeer::Answer::Drip;
    QTest::newRow("accept, then nothing") << FirebirdPeer::Answer::AcceptThenStall;
}

// The server deadline of the process, shortened for as long as this lives.
class ShortServerDeadline {
public:
    explicit ShortServerDeadline(int ms)
        : m_before(Database::serverDeadlineMs())
    {
        Database::setServerDeadlineMs(ms);
    }
    ~ShortServerDeadline() { Database::setServerDeadlineMs(m_before); }
    ShortServerDeadline(const ShortServerDeadline&) = delete;
    ShortServerDeadline& operator=(const ShortServerDeadline&) = delete;

    int ms() const { return Database::serverDeadlineMs(); }

private:
    int m_before;
};
