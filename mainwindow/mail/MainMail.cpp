/*
 * Carries a mail job between the program's shared state and the dispatcher that sends it. Each
 * send copies the job out of the state, runs the dispatcher and then copies the recipients and the
 * failure flag back. The dispatcher reaches the settings row, the user and the desktop's mail
 * client through the hooks the constructor sets.
 */
#include "MainMail.h"

#include "Prompter.h"
#include "data/DM2.h"
#include "ini/IniFile.h"
#include "mail/MailSettingsFile.h"
#include "paths/DataFolder.h"
#include "startup/SharedState.h"

// The hooks set below hold this object's address, so a copied MainMail would still call back into
// the one it was copied from.
MainMail::MainMail(SharedState& state, TDM2& dm2, Prompter* userPrompter)
    : caFile([] {
        IniFile ini(DataFolder::iniPath());
        ini.reload();
        return mailCaFile(ini);
    })
    , m_state(state)
    , m_dm2(dm2)
    , m_prompter(userPrompter)
{
    m_dispatcher.settings = [this](MailDispatcher::SettingsRow row) { return readSettings(row); };
    m_dispatcher.inform = [this](const QString& text) {
        if (Prompter* p = this->prompter())
            p->information(text);
    };
    m_dispatcher.warn = [this](const QString& text) {
        if (Prompter* p = this->prompter())
            p->warning(text);
    };
    m_dispatcher.desktopClient = [this](const DesktopMail& mail) { return handToClient(mail); };
}

// Looked up at each message when none was given to the constructor; the result can be null, which
// is why the hooks test it.
Prompter* MainMail::prompter() const
{
    return m_prompter ? m_prompter : Prompter::instance();
}

// FalhaEmail goes in as it stands and is not cleared here; MainAlertMailSender resets it before
// each send.
MailJob MainMail::jobFromState() const
{
    MailJob job;
    job.recipients = m_state.Destinatarios;
    job.attachments = m_state.Anexos;
    job.body = m_state.CorpoEmail;
    job.subject = m_state.AssuntoEmail;
    job.testRecipient = m_state.DestinatarioTeste;
    job.failed = m_state.FalhaEmail;
    return job;
}

void MainMail::jobToState(const MailJob& job)
{
    m_state.Destinatarios = job.recipients;
    m_state.FalhaEmail = job.failed;
}

void MainMail::ConexaoA()
{
    MailJob job = jobFromState();
    m_dispatcher.ConexaoA(job, m_state.ConfigModoServe);
    jobToState(job);
}

void MainMail::ConexaoTeste()
{
    MailJob job = jobFromState();
    m_testFailureTold = false;
    m_dispatcher.ConexaoTeste(job, m_state.ConfigModoServe);
    m_testFailureTold = job.failed && job.failureTold;
    jobToState(job);
}

// The password alone is not trimmed, since spaces at its ends can belong to it.
MailSettings MainMail::settingsFrom(const Dataset& c)
{
    MailSettings s;
    s.host = c.asString(QStringLiteral("HOST")).trimmed();
    s.port = int(c.asInteger(QStringLiteral("PORT")));
    s.user = c.asString(QStringLiteral("USEDID")).trimmed();
    s.password = c.asString(QStringLiteral("PASSWORD"));
    s.adminAddress = c.asString(QStringLiteral("EMAILADMI")).trimmed();
    return s;
}

MailSettings MainMail::readSettings(MailDispatcher::SettingsRow row)
{
    Dataset* configura = m_dm2.dataset(QStringLiteral("TblConfigura"));
    if (!configura)
        return {};
    // The SMTP test tries the values of the mail settings window as they stand; the other
    // transports move to the first row, which stores a pending edit first.
    if (!configura->isOpen())
        configura->open();
    // Any other row value leaves the cursor where it is.
    if (row == MailDispatcher::SettingsRow::First)
        configura->first();
    MailSettings s = settingsFrom(*configura);
    // The mail script's address is the program's copy, which keeps its last value when the
    // row's is empty, not the row's own.
    s.phpServer = m_state.ConfigServePHP.trimmed();
    // caFile is public and can be replaced by an empty function, and calling that would throw.
    s.caFile = caFile ? caFile() : QString();
    return s;
}

bool MainMail::handToClient(const DesktopMail& mail)
{
    MAPIMail client;
    if (m_runner)
        client.setProcessRunner(m_runner);
    client.setSubject(mail.subject);
    client.setBody(mail.body);
    client.setRecipients(mail.recipients);
    client.setAttachments(mail.attachments);
    return client.Send();
}
