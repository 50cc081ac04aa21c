#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_fds[2] = {-1, -1};             // [0] written by the handler, [1] read by the event loop
volatile sig_atomic_t g_requests = 0;
TerminationSignals* g_instance = nullptr;

extern "C" void onTerminationSignal(int signalNumber)
{
    const sig_atomic_t earlier = g_requests;
    g_requests = earlier + 1;
    if (earlier > 0) {
        // Asked again while the first request is handled: the default action, at once.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

bool installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int s : kSignals)
        ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}

void restoreDefaults()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_instance) {
        qWarning("TerminationSignals: one instance a process");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        qWarning("TerminationSignals: no socket pair (%d)", errno);
        return;
    }
    // A handler must never block on a full socket.
    ::fcntl(g_fds[0], F_SETFL, ::fcntl(g_fds[0], F_GETFL) | O_NONBLOCK);
    g_instance = this;
    g_requests = 0;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    if (!installHandlers())
        qWarning("TerminationSignals: handlers not installed (%d)", errno);
}

TerminationSignals::~TerminationSignals()
{
    if (g_instance != this)
        return;
    restoreDefaults();
    g_instance = nullptr;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationSignals::reinstall()
{
    if (g_instance && g_instance->m_notifier)
        installHandlers();
}

bool TerminationSignals::handlersInPlace()
{
    for (int s : kSignals) {
        struct sigaction current = {};
        if (::sigaction(s, nullptr, &current) != 0 || current.sa_handler != onTerminationSignal)
            return false;
    }
    return true;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_fds[1], &byte, 1) != 1)
        return;
    if (m_emitted)
        return;
    m_emitted = true;
    Q_EMIT terminationRequested(int(byte));
}
