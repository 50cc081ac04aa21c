#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a Qt signal delivered by the event loop, so that a program asked
// to end (kill, Ctrl+C, a closed terminal, the session ending) closes the way its user would
// close it instead of dying with its work half done. The handler only writes the signal's
// number into a socket pair; everything else runs in the event loop.
//
// A second request while the first is being handled ends the process at once, the default
// action, so that a stuck close can still be killed.
//
// One instance a process. The embedded database engine installs handlers of its own for
// SIGINT and SIGTERM when it is loaded, which would leave the program running on a shut-down
// engine: call reinstall() after a database connection was opened.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers could be set up (a socket pair and the three handlers).
    bool isActive() const { return m_notifier != nullptr; }
    // Makes the handlers ours again; nothing when no instance exists.
    static void reinstall();
    // Whether the three signals are handled by ours at this moment.
    static bool handlersInPlace();

Q_SIGNALS:
    // SIGTERM, SIGINT or SIGHUP arrived; emitted once, in the event loop.
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_emitted = false;
};
