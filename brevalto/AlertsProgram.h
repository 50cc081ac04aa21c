#pragma once

#include "AlertPass.h"
#include "db/Database.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <memory>

class AlertWalk;
class AlertsWindow;
class IniFile;

// The alerts program's shell: reads the databases and the interval from Pele.ini, walks the
// databases on a single-shot timer (the next walk starts the interval after the previous one
// ended, and never inside it), keeps the log, and ends after the database in hand.
class AlertsProgram : public QObject {
    Q_OBJECT
public:
    // A null pass walks with the alert pass, mailing with the certificates Pele.ini names.
    AlertsProgram(IniFile& ini, DatabaseCredentials credentials, std::unique_ptr<AlertPass> pass = {},
                  QObject* parent = nullptr);
    ~AlertsProgram() override;

    AlertsWindow& window() { return *m_window; }

    // Start-up when the window first shows: the folders, the database list, the interval, the
    // first walk 30 ms later.
    void FormShow();
    // The database paths of Pele.ini, slot 0 to 99 (an empty text for an empty slot), and the
    // interval, shown in the window.
    void verbases();
    // The interval box was left: a whole number of minutes above zero is kept and written to
    // Pele.ini; anything else is refused with a message and 120 is used. The timer is left as it
    // is: the new interval counts from the next walk's end.
    void Edit1Exit();

    int tempoalerta() const { return m_tempoalerta; }
    const QStringList& BasesVA() const { return m_bases; }
    // Memo4: the log lines since start-up.
    const QStringList& log() const { return m_log; }
    QTimer& Timer1() { return m_timer; }
    bool isWalking() const { return m_walking; }
    bool isEnding() const { return m_ending; }
    // logerros.txt in the data folder.
    static QString diretorio();

    // Ends the program after the database in hand: closing the window, a termination signal and
    // the session's end write the log (writeLog); "Encerrar" and "&Sair" do not. ended() follows.
    void end(bool writeLog);
    // Set when the desktop session asks the program to end.
    bool SessionEnding = false;

Q_SIGNALS:
    void walkFinished();
    // Everything is stopped and the log is written when it was asked for: the program may quit.
    void ended();

private:
    void Timer1Timer();
    void onWalkFinished();
    void appendLog(const QString& line);
    void finishEnding();

    IniFile& m_ini;
    std::unique_ptr<AlertsWindow> m_window;
    QThread m_thread;
    QPointer<AlertWalk> m_walk;
    QTimer m_timer;
    QStringList m_bases;
    QStringList m_log;
    QStringList m_walkBases;      // the databases of the walk under way
    QStringList m_walkFailures;   // and the log lines it wrote
    int m_tempoalerta = 120;
    bool m_walking = false;
    bool m_ending = false;
    bool m_writeLog = false;
    bool m_ended = false;
};
