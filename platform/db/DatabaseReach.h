#pragma once

#include <QString>
#include <memory>
#include <optional>

class QEventLoop;

// Whether a database location can be reached, and why an opening failed, in words a person can
// act on. Firebird's client waits minutes for a server that does not answer (and without end for
// one that answered its first request and then stalled), and tells every failure in its own
// terms; neither an unattended walk over several databases nor a person at a login window can
// use that.
namespace Database {

// The server of a location such as "host:/path/base.fdb" or "host/3051:/path/base.fdb"; none for
// a file on this machine.
struct ServerAddress {
    QString host;
    int port = 3050;
};
std::optional<ServerAddress> serverOf(const QString& location);

// How long a server may take to accept the connection and answer its first request, and how long
// an attach to it may take. One setting for the process; the tests shorten it.
int serverDeadlineMs();
void setServerDeadlineMs(int ms);

// Tries the server's port and Firebird's opening request on it, the whole exchange within the
// deadline: empty when a whole Firebird answer came back, else the cause ("servidor não
// encontrado", "conexão recusada ...", "o servidor não respondeu ...").
QString probeServer(const ServerAddress& server);
// probeServer on a thread of its own while `loop` runs this thread's events, so that a window keeps
// answering meanwhile. None when the loop was ended by something else first (the window closed).
std::optional<QString> probeServerWhileRunning(const ServerAddress& server, QEventLoop& loop);

// The cause told for a server that did not answer within the deadline.
QString unansweredText(const ServerAddress& server);

// While alive, bounds an attach to `server` by the deadline. Firebird's own connect timeout covers
// only the server's first answer; past the deadline this cuts (shuts down) the connections to the
// server's port that the process made since it began, and the client library then fails the attach
// as over a broken connection. A connection another thread of the process opens to the same port
// meanwhile is cut too: it waits on the same stalled server.
class AttachDeadline {
public:
    explicit AttachDeadline(const ServerAddress& server);
    ~AttachDeadline();
    AttachDeadline(const AttachDeadline&) = delete;
    AttachDeadline& operator=(const AttachDeadline&) = delete;

    // Whether the deadline passed and the connections were cut.
    bool cut() const;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

// The cause of a failed opening of `location`, from what the location is (missing file, folder)
// and from Firebird's error text (not a database, refused log-in, ...); Firebird's text closes
// it when no cause is known.
QString openFailureCause(const QString& location, const QString& firebirdError);

} // namespace Database
