#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal delivered by the event loop, so that a program asked
// to end (kill, Ctrl+C, a closed terminal, the session ending) closes the way its user would
// close it instead of dying with its work half done.
//
// The three signals are blocked in every thread and read from a signal descriptor in the event
// loop, so no handler runs at all: the embedded database engine puts handlers of its own on
// SIGINT and SIGTERM that shut the engine down under the program's feet, and a signal taken by
// a handler while the engine is open leaves its last detach spinning for ever. Blocked signals
// reach neither. For the block to cover every thread, blockInAllThreads() must run first thing
// in main(), before any library starts a thread; the object is made once the application exists.
//
// A second request while the first is being handled ends the process at once, the default
// action, so that a stuck close can still be ended.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and so in every thread it starts.
    static void blockInAllThreads();
    // Unblocks them again in a child process before it runs its program (QProcess's child
    // process modifier), which would otherwise inherit the block and ignore being asked to end.
    static void unblockInChild();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether requests can be read (the signals are blocked and the descriptor is open).
    bool isActive() const { return m_notifier != nullptr; }
    // Whether the three signals are blocked in the calling thread.
    static bool signalsBlocked();

Q_SIGNALS:
    // SIGTERM, SIGINT or SIGHUP arrived; emitted once, in the event loop.
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_emitted = false;
};
