// What the tests of whole mail runs share with the second program they start: a sender that
// goes through the real peers on 127.0.0.1, and a run wired as each program wires it.
#pragma once

#include "alerts/ProgramMailRun.h"
#include "mail/CurlTransport.h"
#include "mail/MailJob.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <functional>

namespace MailRunKit {

// Sends each mail as the programs' transports do: over SMTP with implicit TLS, or, with a script
// address, as a post to the mail script. The mail to `stallAddress` goes elsewhere: to the server
// on `stallPort` (one that goes silent once it has the message), or first through `holdAt`.
class PeerSender : public AlertMailSender {
public:
    MailSettings smtp;
    QString scriptUrl;
    QString stallAddress;
    int stallPort = 0;
    std::function<void()> holdAt;
    std::atomic<int> tried{0};

    AlertMailOutcome send(const AlertMail& mail) override
    {
        ++tried;
        AlertMailOutcome outcome;
        if (!scriptUrl.isEmpty()) {
            const CurlTransport::PostResult r = CurlTransport::postForm(
                scriptUrl + QStringLiteral("/email.php"),
                {{QStringLiteral("destinatario"), mail.recipients.value(0)}, {QStringLiteral("mensagem"), mail.text()}});
            outcome.sent = r.ok;
            outcome.error = r.error;
            return outcome;
        }
        MailSettings to = smtp;
        if (!stallAddress.isEmpty() && mail.recipients.contains(stallAddress)) {
            if (holdAt)
                holdAt();
            if (stallPort)
                to.port = stallPort;
        }
        CurlTransport::SmtpMessage m;
        m.fromAddress = to.adminAddress;
        m.fromName = QStringLiteral("Quorvane");
        m.recipients = mail.recipients;
        m.subject = QStringLiteral("Quorvane - Lembretes");
        m.plainLatin1 = mail.text().toLatin1();
        m.attachments = mail.attachments;
        const CurlTransport::SmtpResult r = CurlTransport::sendSmtp(to, m);
        outcome.sent = r.sent();
        outcome.error = r.explained();
        return outcome;
    }
};

// The run of the main program (user "A", every kind ticked) or of the alerts program over
// `connection`, with the settings row as it stands there, the lists in text.
inline ProgramMailRunInputs programRun(AlertMailSender& sender, const QString& connection, const AlertDatasets& sets,
                                       const QDate& today, bool mainProgram, std::function<void(const QString&)> tell)
{
    ProgramMailRunInputs in(sender);
    in.connectionName = connection;
    in.gates = mainProgram ? MailRunGateOptions::main(QStringLiteral("A")) : MailRunGateOptions::alerts();
    QSqlQuery q(QSqlDatabase::database(connection));
    if (q.exec(QStringLiteral("SELECT * FROM CONFIGURA")) && q.next())
        in.settings = MailRunSettings::fromRecord(q.record());
    in.today = today;
    in.sets = sets;
    if (mainProgram)
        in.greeting = {QStringLiteral("Prezado(a),")};
    in.fileType = QStringLiteral("T");
    in.tell = std::move(tell);
    return in;
}

} // namespace MailRunKit
