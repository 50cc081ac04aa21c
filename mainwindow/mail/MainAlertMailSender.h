#pragma once

#include "alerts/AlertMail.h"

class MainMail;
struct SharedState;

// Sends the reminder mails of the main program through its mail job and dispatcher: the job is
// filled from the mail (nothing of an earlier mail carried over), ConexaoA runs, and FalhaEmail
// says whether the mail left.
class MainAlertMailSender : public AlertMailSender {
public:
    MainAlertMailSender(SharedState& state, MainMail& mail);

    AlertMailOutcome send(const AlertMail& mail) override;

private:
    SharedState& m_state;
    MainMail& m_mail;
};
