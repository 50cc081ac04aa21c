#pragma once

#include "AlertPass.h"
#include "db/Database.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class AlertsDataModule;

// The walk over the databases of Pele.ini. It lives on a thread of its own, which owns the data
// module and its connection, so that the window answers while a database is opened or mailed.
// Everything it has to show goes back by queued signals.
class AlertWalk : public QObject {
    Q_OBJECT
public:
    // A null pass walks with the alert pass.
    AlertWalk(DatabaseCredentials credentials, std::unique_ptr<AlertPass> pass, QObject* parent = nullptr);
    ~AlertWalk() override;

    // From any thread: the walk stops after the database in hand (the pass, between mails).
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

    // Makes sure the folder "alertas" exists and empties the alert list folder under its lock.
    void CriarDiretorio();
    // Slots 0 to 99 in order, empty ones skipped: open each database, check its settings, run the
    // pass. A database that fails is logged and the walk goes on; walkFinished() always follows.
    void walk(const QStringList& BasesVA, const AlertBoxes& boxes);
    // The mails the last walk sent, read once walkFinished() came.
    int mailsSent() const { return m_mailsSent; }
    // The mails it left to another run that was sending them.
    int mailsLeft() const { return m_mailsLeft; }

Q_SIGNALS:
    void balloon(const QString& text);
    // A log line, "dd/mm/yyyy hh:mm:ss message", stamped when it happened.
    void logged(const QString& line);
    void errorLine(const QString& line);
    void walkFinished();

private:
    void log(const QString& message);
    void processDatabase(const QString& caminhoDataBase, const AlertBoxes& boxes);

    DatabaseCredentials m_credentials;
    std::unique_ptr<AlertPass> m_pass;
    // Made on the walk's thread at the first walk, so that its connection belongs to it.
    std::unique_ptr<AlertsDataModule> m_dm;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_mailsSent{0};
    std::atomic<int> m_mailsLeft{0};
};
