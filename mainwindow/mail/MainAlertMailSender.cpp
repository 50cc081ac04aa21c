#include "MainAlertMailSender.h"

#include "MainMail.h"
#include "startup/SharedState.h"

MainAlertMailSender::MainAlertMailSender(SharedState& state, MainMail& mail)
    : m_state(state)
    , m_mail(mail)
{
}

AlertMailOutcome MainAlertMailSender::send(const AlertMail& mail)
{
    m_state.AssuntoEmail = mail.subject;
    m_state.Destinatarios = mail.recipients;
    m_state.Anexos = mail.attachments;
    m_state.CorpoEmail = mail.text();
    m_state.FalhaEmail = false;
    m_mail.ConexaoA();
    AlertMailOutcome outcome;
    outcome.sent = !m_state.FalhaEmail;
    // The dispatcher has already told the user why; the caller only needs to know it failed.
    if (!outcome.sent)
        outcome.error = QStringLiteral("Falha no envio do e-mail para ") + mail.recipients.join(QStringLiteral("; "));
    return outcome;
}
