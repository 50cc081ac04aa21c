#pragma once

#include "mail/MailDispatcher.h"
#include "mapimail/MAPIMail.h"

#include <functional>

class Dataset;
class Prompter;
class TDM2;
struct SharedState;

// The main program's mail: ConexaoA and ConexaoTeste over the mail job of the shared state
// (Destinatarios, Anexos, CorpoEmail, AssuntoEmail, DestinatarioTeste -> FalhaEmail), with the
// transport code ConfigModoServe, the settings row of the registers module, the certificate file
// named in Pele.ini, the prompter for what the user is told and the desktop's mail client for
// "OUTO" and "LOOK".
//
// A sender fills the job, calls ConexaoA and writes its bookkeeping only when FalhaEmail is false.
class MainMail {
public:
    MainMail(SharedState& state, TDM2& dm2, Prompter* prompter = nullptr);

    void ConexaoA();
    void ConexaoTeste();
    // Whether the last test's failure was told in full, with what to do: the caller adds nothing.
    bool testFailureTold() const { return m_testFailureTold; }

    MailDispatcher& dispatcher() { return m_dispatcher; }
    // How the mail client program is run (tests record the call instead).
    void setMailClientRunner(MAPIMail::ProcessRunner runner) { m_runner = std::move(runner); }
    // Where the certificate file comes from; Pele.ini of the data folder unless replaced.
    std::function<QString()> caFile;

    // The transports' settings from the current values of the settings row.
    static MailSettings settingsFrom(const Dataset& configura);

private:
    MailJob jobFromState() const;
    void jobToState(const MailJob& job);
    MailSettings readSettings(MailDispatcher::SettingsRow row);
    bool handToClient(const DesktopMail& mail);
    Prompter* prompter() const;

    SharedState& m_state;
    TDM2& m_dm2;
    Prompter* m_prompter;
    MailDispatcher m_dispatcher;
    MAPIMail::ProcessRunner m_runner;
    bool m_testFailureTold = false;
};
