#pragma once

#include "SharedState.h"
#include "db/Database.h"

#include <QObject>
#include <QString>
#include <memory>

class TDM;
class TDM2;
class TDM3;
class Prompter;

// What login tells of a database that lacks tables or columns of the programs' schema
// ("TABLE" or "TABLE.COLUMN" each).
QString olderSchemaText(const QString& location, const QStringList& missing);

// What the main window owns for a run of the program: the shared state, the three data modules
// and the database account; connects them to the database chosen at login.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(const DatabaseCredentials& credentials, QObject* parent = nullptr);
    ~Session() override;

    SharedState state;
    TDM* DM() const { return m_dm; }
    TDM2* DM2() const { return m_dm2; }
    TDM3* DM3() const { return m_dm3; }
    Prompter* prompter() const;
    // The database account the modules connect with (for a connection of a worker thread).
    const DatabaseCredentials& credentials() const { return m_credentials; }
    void setPrompter(Prompter* prompter);

    // Connects the contract, register and tender modules to state.CaminhoBase, in that order.
    // A module that fails shows its message and sets EncerrarAplicacao; the others still try,
    // except on a server that did not answer: each is told so without waiting on it again.
    // True when all three connected. A server is probed first, within the server deadline.
    bool ConectaBases();
    // The same, with what a probe of the server made just before found (empty: it answered, or
    // the database is a file here).
    bool ConectaBases(const QString& serverCause);
    // Closes the modules' datasets and disconnects them (contract, register, tender).
    void FechaBases();

private:
    DatabaseCredentials m_credentials;
    TDM* m_dm;
    TDM2* m_dm2;
    TDM3* m_dm3;
    Prompter* m_prompter = nullptr;
};
