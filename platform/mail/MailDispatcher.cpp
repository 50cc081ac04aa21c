/*
 * Sends a mail job through the transport its code names: the SMTP and PHP routes use
 * CurlTransport, the other two hand the message to the desktop client. Both entry points first ask
 * whether the machine is online, then pick a route, which reads the settings, builds its message
 * and leaves the result in job.failed. A route called directly skips the online check. Settings,
 * user messages and the desktop client are reached through callbacks that may be unset.
 */
#include "MailDispatcher.h"

#include "Connectivity.h"
#include "CurlTransport.h"
#include "MailText.h"

#include <QList>
#include <QPair>

// Defined at file scope because the header forward-declares it for sendSmtp; in an unnamed
// namespace it would be a different type.
struct SmtpParts {
    QStringList recipients;
    QString subject;
    QString replyTo;
    QString html;
    QStringList attachments;
};

// Only the connection check gets a default. The other callbacks start empty, so each is tested
// before it is called.
MailDispatcher::MailDispatcher()
    : isConnected(&IsConnected)
{
}

MailSettings MailDispatcher::readSettings(SettingsRow row) const
{
    return settings ? settings(row) : MailSettings{};
}

// An unset isConnected counts as offline. The job is marked failed here, so the entry points can
// simply return.
bool MailDispatcher::online(MailJob& job)
{
    if (isConnected && isConnected())
        return true;
    if (inform)
        inform(QString::fromUtf8(Offline));
    job.failed = true;
    return false;
}

bool MailDispatcher::handOff(const DesktopMail& mail) const
{
    return desktopClient && desktopClient(mail);
}

// The network check comes before the choice of route, so it also holds for the mail client codes,
// and an unknown code tried offline still brings the offline message.
void MailDispatcher::ConexaoA(MailJob& job, const QString& code)
{
    if (!online(job))
        return;
    if (code == QLatin1String("SMTP"))
        ConexaoSMTP(job);
    else if (code == QLatin1String("LOOK"))
        ConexaoOutlook(job);
    else if (code == QLatin1String("PHP"))
        ConexaoPHP(job);
    else if (code == QLatin1String("OUTO"))
        ConexaoMAPI(job);
    else
        job.failed = true;
}

void MailDispatcher::ConexaoTeste(MailJob& job, const QString& code)
{
    job.failureTold = false;
    if (!online(job))
        return;
    if (code == QLatin1String("SMTP"))
        ConexaoTesteSMTP(job);
    else if (code == QLatin1String("OUTO"))
        ConexaoTesteMAPI(job);
    else if (code == QLatin1String("LOOK"))
        ConexaoTesteOutlook(job);
    else if (code == QLatin1String("PHP"))
        ConexaoTestePHP(job);
    else
        job.failed = true;
}

QString MailDispatcher::smtpBody(const QString& text)
{
    return QStringLiteral("<html><head></head><body>") + MailText::htmlFromText(text) + QStringLiteral("</body></html>");
}

QString MailDispatcher::clientBody(const QString& text)
{
    return QStringLiteral("<html><body>") + MailText::htmlFromText(text) + QStringLiteral("</body></html>");
}

QString MailDispatcher::smtpTestBody()
{
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                          "</head><body>Teste de envio de email</body></html>");
}

void MailDispatcher::sendSmtp(MailJob& job, const MailSettings& settings, const SmtpParts& parts, bool test)
{
    CurlTransport::SmtpMessage message;
    message.fromAddress = settings.adminAddress;
    message.fromName = QString::fromLatin1(MailText::ProductName);
    message.replyTo = parts.replyTo;
    message.recipients = parts.recipients;
    message.subject = parts.subject;
    // plainLatin1 stays unset, which makes CurlTransport send this HTML body.
    message.htmlLatin1 = MailText::latin1Html(parts.html);
    message.attachments = parts.attachments;

    const CurlTransport::SmtpResult result = CurlTransport::sendSmtp(settings, message);
    // Set before the warn check, so a failure is recorded even when there is no way to tell the
    // user.
    job.failed = !result.sent();
    // A real send warns only when the connection or log-in failed; a message refused later, or an
    // invalid address, shows in job.failed alone. A test warns of both.
    if (!warn)
        return;
    // The settings' test is where a person mends the settings: it names the cause in words before
    // the client's text, and tells a message that went unanswered too. A certificate that is not
    // trusted is mended in Pele.ini, not in the window: the warning says where, and is all the test
    // has to say.
    if (test && result.certificateRefused) {
        warn(QString::fromUtf8(ConnectionError) + result.explained() + QStringLiteral("\n\n")
             + QString::fromUtf8(CertificateAdvice));
        job.failureTold = true;
    } else if (result.outcome == CurlTransport::SmtpResult::Outcome::ConnectionFailed)
        warn(QString::fromUtf8(ConnectionError) + (test ? result.explained() : result.error));
    else if (test && !result.sent())
        warn(QString::fromUtf8(SendError) + result.explained());
}

void MailDispatcher::ConexaoSMTP(MailJob& job)
{
    const MailSettings s = readSettings(SettingsRow::First);
    SmtpParts parts;
    // The administrator comes first, then the job's recipients, all in one message with every
    // address in its To header.
    parts.recipients << s.adminAddress << job.recipients;
    parts.subject = QString::fromLatin1(MailText::ProductName);
    parts.replyTo = s.adminAddress;
    parts.html = smtpBody(job.body);
    parts.attachments = job.attachments;
    sendSmtp(job, s, parts);
}

void MailDispatcher::ConexaoTesteSMTP(MailJob& job)
{
    // Takes the row as it stands, so edits can be tried before they are stored. The reply address
    // stays empty, which leaves out Reply-To.
    const MailSettings s = readSettings(SettingsRow::AsEdited);
    SmtpParts parts;
    parts.recipients << job.testRecipient;
    parts.subject = QString::fromLatin1(MailText::ProductName) + QString::fromUtf8(SmtpTestSubject);
    parts.html = smtpTestBody();
    sendSmtp(job, s, parts, true);
}

// Outlook automation has no counterpart here: its two codes hand the message to the user's
// mail client like "OUTO", each with the body the code always had (plain text for "LOOK").
void MailDispatcher::ConexaoOutlook(MailJob& job)
{
    // The returned settings are not used; the call matters for moving to the first row, which
    // stores a pending edit.
    readSettings(SettingsRow::First);
    DesktopMail mail;
    mail.recipients = job.recipients;
    mail.subject = job.subject;
    mail.body = job.body;
    mail.attachments = job.attachments;
    // Success means the client took the message, not that the mail was delivered.
    job.failed = !handOff(mail);
}

void MailDispatcher::ConexaoTesteOutlook(MailJob& job)
{
    // The test is addressed to the administrator, so unlike the real send it needs a value from
    // the settings and ignores job.recipients.
    const MailSettings s = readSettings(SettingsRow::First);
    DesktopMail mail;
    mail.recipients << s.adminAddress;
    mail.subject = QString::fromUtf8(TestSubject);
    mail.body = job.body;
    job.failed = !handOff(mail);
}

void MailDispatcher::ConexaoMAPI(MailJob& job)
{
    readSettings(SettingsRow::First);
    DesktopMail mail;
    mail.recipients = job.recipients;
    mail.subject = job.subject;
    mail.body = clientBody(job.body);
    mail.attachments = job.attachments;
    job.failed = !handOff(mail);
}

void MailDispatcher::ConexaoTesteMAPI(MailJob& job)
{
    const MailSettings s = readSettings(SettingsRow::First);
    DesktopMail mail;
    mail.recipients << s.adminAddress;
    mail.subject = QString::fromUtf8(TestSubject);
    mail.body = clientBody(job.body);
    job.failed = !handOff(mail);
}

void MailDispatcher::ConexaoPHP(MailJob& job)
{
    rtnenviar_email_php_post(job, readSettings(SettingsRow::First));
}

void MailDispatcher::ConexaoTestePHP(MailJob& job)
{
    const MailSettings s = readSettings(SettingsRow::First);
    // Replaces the caller's recipient list, so afterwards the job holds only the administrator's
    // address.
    job.recipients = QStringList{s.adminAddress};
    rtnenviar_email_php_post(job, s);
}

void MailDispatcher::rtnenviar_email_php_post(MailJob& job, const MailSettings& settings)
{
    QList<QPair<QString, QString>> fields;
    for (const QString& to : job.recipients)
        fields.append({QStringLiteral("destinatario"), to});
    fields.append({QStringLiteral("remetente"), settings.adminAddress});
    fields.append({QStringLiteral("assunto"), job.subject});
    fields.append({QStringLiteral("mensagem"), job.body});
    // phpServer is joined as it stands, so one ending in a slash would give a double slash in the
    // path.
    const QString url = settings.phpServer + QStringLiteral("/email.php");
    // Only success is kept: the error text and cause are dropped and no warning is shown. A 302 or
    // 500 from the script counts as a failure, and with no jar given no cookies carry over between
    // posts.
    job.failed = !CurlTransport::postForm(url, fields, settings.caFile).ok;
}
