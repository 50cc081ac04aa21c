#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::blockInAllThreads()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationSignals::unblockInChild()
{
    // Between fork and exec: sigprocmask is safe there.
    const sigset_t set = terminationSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool TerminationSignals::signalsBlocked()
{
    sigset_t current;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &current) != 0)
        return false;
    return sigismember(&current, SIGTERM) == 1 && sigismember(&current, SIGINT) == 1
        && sigismember(&current, SIGHUP) == 1;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // Blocked here too, for a program that did not block them early: the main thread then
    // still reads them, though a thread started before may take one with its default action.
    blockInAllThreads();
    const sigset_t set = terminationSet();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        qWarning("TerminationSignals: no signal descriptor (%d)", errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
}

TerminationSignals::~TerminationSignals()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
}

void TerminationSignals::readSignal()
{
    signalfd_siginfo info = {};
    while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info)) {
        if (!m_emitted) {
            m_emitted = true;
            Q_EMIT terminationRequested(int(info.ssi_signo));
            continue;
        }
        // Asked again while the first request is handled: the default action, at once.
        const int signalNumber = int(info.ssi_signo);
        ::signal(signalNumber, SIG_DFL);
        const sigset_t set = terminationSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signalNumber);
    }
}
