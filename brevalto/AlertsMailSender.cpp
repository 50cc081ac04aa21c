/*
 * Sends one alert mail at a time over the transport that the database's settings choose. send()
 * first rules out a program that is ending and a machine that is offline, then goes to
 * ConexaoSMTP() or ConexaoPHP(). Both check the recipients' addresses before any traffic and
 * report through the returned outcome, in which notTried marks a mail held back by a stop or a bad
 * address. The job and the wiring are fixed at construction; only the script's cookie jar is
 * shared between senders, under a mutex.
 */
#include "AlertsMailSender.h"

#include "db/Database.h"
#include "db/SqlExec.h"
#include "mail/Connectivity.h"
#include "mail/MailDispatcher.h"
#include "mail/MailJob.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The mail script's cookies live as long as the program, whichever database is in hand.
QMutex cookieMutex;
// The jar is built on first use and handed out by reference; callers hold cookieMutex for as long
// as they use it.
CurlTransport::CookieJar& programCookies()
{
    static CurlTransport::CookieJar jar;
    return jar;
}

// ISO-8859-1 as the mail declares it; a letter outside it goes as "?" rather than as a wrong one.
QByteArray latin1(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += c.unicode() < 0x100 ? char(c.unicode()) : '?';
    return out;
}

// The number is the position of the window's priority button: 0 is "Alta", 1 "Normal", 2 "Baixa".
// Values outside that range count as normal.
CurlTransport::SmtpMessage::Priority priorityOf(int radio)
{
    switch (radio) {
    case 0:
        return CurlTransport::SmtpMessage::Priority::High;
    case 2:
        return CurlTransport::SmtpMessage::Priority::Low;
    default:
        return CurlTransport::SmtpMessage::Priority::Normal;
    }
}

} // namespace

AlertsMailSender::AlertsMailSender(AlertsMailJob job, AlertsMailWiring wiring)
    : m_job(std::move(job))
    , m_wiring(std::move(wiring))
{
}

void AlertsMailSender::log(const QString& message) const
{
    if (m_wiring.log)
        m_wiring.log(message);
}

AlertMailOutcome AlertsMailSender::refused(const QString& address) const
{
    AlertMailOutcome outcome;
    // simplified() folds line breaks and runs of blanks into single spaces, so a malformed address
    // cannot split the log line.
    outcome.error = QStringLiteral("Endereço de e-mail inválido: ") + address.simplified();
    outcome.notTried = true;
    log(outcome.error);
    return outcome;
}

AlertMailOutcome AlertsMailSender::send(const AlertMail& mail)
{
    // Asked before the connection check, so that an ending program does not spend time on the
    // network. This outcome is returned without a log line.
    if (m_wiring.stopRequested && m_wiring.stopRequested()) {
        AlertMailOutcome outcome;
        outcome.error = QStringLiteral("Envio interrompido: o programa está sendo encerrado");
        outcome.notTried = true;
        return outcome;
    }
    // A supplied check replaces the machine's own one entirely; the two are not combined.
    const bool online = m_wiring.online ? m_wiring.online() : IsConnected();
    if (!online) {
        // Nobody answers a box in an unattended pass: the log and the tray say it instead.
        AlertMailOutcome outcome;
        outcome.error = QString::fromUtf8(MailDispatcher::Offline);
        log(outcome.error);
        if (m_wiring.balloon)
            m_wiring.balloon(outcome.error);
        return outcome;
    }
    // Blanks and case do not matter here: " smtp " selects SMTP. The error text below quotes the
    // setting as it was stored.
    const QString modo = m_job.settings.modoserve.trimmed().toUpper();
    if (modo == QLatin1String("SMTP"))
        return ConexaoSMTP(mail);
    if (modo == QLatin1String("PHP"))
        return ConexaoPHP(mail);
    AlertMailOutcome outcome;
    outcome.error = QStringLiteral("Modo de envio de e-mail desconhecido: ") + m_job.settings.modoserve;
    log(outcome.error);
    return outcome;
}

QStringList AlertsMailSender::smtpBody(const AlertMail& mail, const QString& TipoArqEnvio, const QStringList& Memo2)
{
    // Both conditions count: with type "P" but no attachment the list text is written, since the
    // note would announce files that are not there.
    const bool attached = TipoArqEnvio == QLatin1String("P") && !mail.attachments.isEmpty();
    QStringList body{mail.salutation + QLatin1Char(','), QStringLiteral(" ")};
    if (attached) {
        body << QStringLiteral("Em anexo o(s) arquivo(s) com a situação de contratos vencidos, à vencer e outros.")
             << QStringLiteral(" ");
    } else {
        // The + binds tighter than <<, so the fifty dashes and the trailing space form a single
        // line after the list.
        body << mail.lines << QString(50, QLatin1Char('-')) + QLatin1Char(' ');
    }
    body << QStringLiteral("Quorvane") << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]")
         << QStringLiteral(" ") << Memo2 << QStringLiteral(" ");
    return body;
}

AlertMailOutcome AlertsMailSender::ConexaoSMTP(const AlertMail& mail)
{
    const AlertsMailSettings& s = m_job.settings;
    // The addresses are checked before the message is built, so one bad recipient refuses the
    // whole mail and nobody gets a partial delivery.
    for (const QString& to : mail.recipients) {
        if (!CurlTransport::plainAddress(to))
            return refused(to);
    }
    // The administrator's address serves as sender, reply address and receipt address, so it must
    // pass the same check.
    if (!CurlTransport::plainAddress(s.emailadministrador))
        return refused(s.emailadministrador);

    CurlTransport::SmtpMessage message;
    message.fromAddress = s.emailadministrador.trimmed();
    message.fromName = QStringLiteral("Quorvane");
    message.replyTo = message.fromAddress;
    message.recipients = mail.recipients;
    message.subject = QString::fromUtf8(AlertsSmtpSubject);
    const bool pdf = s.TipoArqEnvio == QLatin1String("P");
    if (pdf)
        message.attachments = mail.attachments;
    QByteArray text;
    // Every line, the last included, ends in CRLF, the line end that mail requires.
    for (const QString& line : smtpBody(mail, s.TipoArqEnvio, m_job.Memo2))
        text += latin1(line) + "\r\n";
    message.plainLatin1 = text;
    message.priority = priorityOf(m_job.boxes.prioridade);
    if (m_job.boxes.CheckBox3)
        message.readReceiptTo = message.fromAddress;

    MailSettings settings;
    settings.host = s.hostsmtp;
    settings.port = s.portasmtp;
    settings.user = s.userid;
    settings.password = s.senhaid;
    settings.adminAddress = s.emailadministrador;
    settings.caFile = m_job.caFile;

    const CurlTransport::SmtpResult result = CurlTransport::sendSmtp(settings, message);
    AlertMailOutcome outcome;
    if (result.sent()) {
        outcome.sent = true;
        return outcome;
    }
    // The cause in words first, so that the log says what to mend; the client's text after it.
    const QString error = Database::scrub(result.explained(), s.senhaid);
    // Only a failed connection gets the first wording; whatever else kept the mail from going out
    // gets the second.
    outcome.error = (result.outcome == CurlTransport::SmtpResult::Outcome::ConnectionFailed
                         ? QStringLiteral("Erro na conexão ou autenticação: ")
                         : QStringLiteral("Erro ao enviar a mensagem: "))
        + error;
    if (m_wiring.errorLine)
        m_wiring.errorLine(outcome.error);
    // The error panel is never saved: the log keeps what happened to the mail.
    log(outcome.error);
    return outcome;
}

QList<QPair<QString, QString>> AlertsMailSender::phpFields(const AlertMail& mail, const QString& remetente,
                                                           const QString& assunto)
{
    QList<QPair<QString, QString>> fields;
    // The field name repeats once per recipient, so two recipients give five fields: two
    // "destinatario", then sender, subject and text.
    for (const QString& to : mail.recipients)
        fields << qMakePair(QStringLiteral("destinatario"), to);
    fields << qMakePair(QStringLiteral("remetente"), remetente) << qMakePair(QStringLiteral("assunto"), assunto)
           << qMakePair(QStringLiteral("mensagem"), mail.text());
    return fields;
}

AlertMailOutcome AlertsMailSender::ConexaoPHP(const AlertMail& mail)
{
    for (const QString& to : mail.recipients) {
        if (!CurlTransport::plainAddress(to))
            return refused(to);
    }
    // The sender as the settings row holds it now, not as it was when the database was opened.
    QString remetente;
    // The name is looked up first because the connection may be gone, and the false argument keeps
    // Qt from opening a closed one. If the lookup or the query yields nothing, the sender stays
    // empty and the post still goes.
    if (QSqlDatabase::contains(m_job.connectionName)) {
        QSqlQuery q(QSqlDatabase::database(m_job.connectionName, false));
        q.setForwardOnly(true);
        if (Database::exec(q, QStringLiteral("select first 1 EMAILADMI from CONFIGURA")) && q.next())
            remetente = q.value(0).toString().trimmed();
    }
    const QString assunto = m_job.assunto.isEmpty() ? QStringLiteral("Quorvane - Lembretes") : m_job.assunto;
    const QString url = m_job.settings.servidorphp.trimmed() + QStringLiteral("/email.php");

    CurlTransport::PostResult result;
    {
        // Held for the whole post, because the transfer works on the shared jar; posts from
        // several senders therefore go one after another.
        QMutexLocker lock(&cookieMutex);
        result = CurlTransport::postForm(url, phpFields(mail, remetente, assunto), m_job.caFile, &programCookies());
    }
    AlertMailOutcome outcome;
    outcome.sent = result.ok;
    if (!result.ok) {
        outcome.error = QStringLiteral("Falha conexão PHP");
        log(outcome.error);
    }
    return outcome;
}
