#pragma once

#include <QString>
#include <optional>

// Whether a database location can be reached, and why an opening failed, in words a person can
// act on. Firebird's client waits minutes for a server that does not answer and tells every
// failure in its own terms; an unattended walk over several databases needs neither.
namespace Database {

// The server of a location such as "host:/path/base.fdb" or "host/3051:/path/base.fdb"; none for
// a file on this machine.
struct ServerAddress {
    QString host;
    int port = 3050;
};
std::optional<ServerAddress> serverOf(const QString& location);

// How long a server may take to accept the connection and answer its first request. One setting
// for the process; the tests shorten it.
int serverDeadlineMs();
void setServerDeadlineMs(int ms);

// Tries the server's port within the deadline, and Firebird's opening request on it: empty when the
// server answered, else the cause ("servidor não encontrado", "conexão recusada ...", "o servidor
// não respondeu ...").
QString probeServer(const ServerAddress& server);

// The cause of a failed opening of `location`, from what the location is (missing file, folder)
// and from Firebird's error text (not a database, refused log-in, ...); Firebird's text closes
// it when no cause is known.
QString openFailureCause(const QString& location, const QString& firebirdError);

} // namespace Database
