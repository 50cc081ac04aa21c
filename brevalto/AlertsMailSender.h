#pragma once

#include "AlertPass.h"
#include "alerts/AlertMail.h"
#include "alerts/AlertsDataModule.h"
#include "mail/CurlTransport.h"

#include <QString>
#include <QStringList>
#include <functional>

// How the alerts program mails: each reminder goes on its own, either over SMTP with implicit TLS
// or as a form post to the mail script, as the settings of the database in hand say. Nobody sits
// at this program, so every failure is a log line (and the SMTP ones a line of the error panel
// too); nothing waits for an answer.

struct AlertsMailWiring {
    std::function<void(const QString&)> log;          // a line of the program's log
    std::function<void(const QString&)> errorLine;    // a line of the error panel
    std::function<void(const QString&)> balloon;      // the status on the tray icon
    std::function<bool()> online;                     // empty: the machine's own check
    std::function<bool()> stopRequested;              // the program is ending: no further mail goes
};

// What one database's opening gave the transports.
struct AlertsMailJob {
    AlertsMailSettings settings;
    QStringList Memo2;          // the closing block of every SMTP mail
    QString assunto;            // the subject of the mail script's posts
    AlertBoxes boxes;           // priority and read receipt
    QString connectionName;     // the database in hand: the mail script's sender is read from it
    QString caFile;             // certificates to trust besides the system's
};

inline constexpr const char* AlertsSmtpSubject = "Quorvane - Alertas";

class AlertsMailSender : public AlertMailSender {
public:
    AlertsMailSender(AlertsMailJob job, AlertsMailWiring wiring);

    // ConexaoA: a mail counts as failed until the transport says it went out.
    AlertMailOutcome send(const AlertMail& mail) override;

    // The text of an SMTP mail: the greeting, the note on the attached lists or the list text under
    // its rule, the product lines and the closing block. A mail without attachments carries its lines
    // in either mode, so that nothing it lists is lost.
    static QStringList smtpBody(const AlertMail& mail, const QString& TipoArqEnvio, const QStringList& Memo2);
    // The form fields of a post to the mail script, in their order.
    static QList<QPair<QString, QString>> phpFields(const AlertMail& mail, const QString& remetente,
                                                    const QString& assunto);

private:
    AlertMailOutcome ConexaoSMTP(const AlertMail& mail);
    AlertMailOutcome ConexaoPHP(const AlertMail& mail);
    void log(const QString& message) const;
    AlertMailOutcome refused(const QString& address) const;

    AlertsMailJob m_job;
    AlertsMailWiring m_wiring;
};
