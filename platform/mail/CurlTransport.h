#pragma once

#include "MailJob.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The two network transports, over libcurl: SMTP over implicit TLS and the HTTP form post to
// the mail script. TLS is 1.2 or later, with the server's certificate and host name checked
// against the system's certificates, or against MailSettings::caFile when one is named.
namespace CurlTransport {

struct SmtpMessage {
    QString fromAddress;
    QString fromName;
    QString replyTo;            // empty: no Reply-To
    QStringList recipients;     // envelope and To, in this order
    QString subject;
    QByteArray htmlLatin1;      // the HTML body in ISO-8859-1
    QStringList attachments;    // paths; with any, the message is multipart/mixed, body first
};

struct SmtpResult {
    enum class Outcome { Sent, ConnectionFailed, SendFailed };
    Outcome outcome = Outcome::SendFailed;
    // Why it failed: the server's reply to a refused log-in, else the client's error text.
    // Never holds the password.
    QString error;
    bool sent() const { return outcome == Outcome::Sent; }
};

SmtpResult sendSmtp(const MailSettings& settings, const SmtpMessage& message);

struct PostResult {
    bool ok = false;
    long status = 0;            // HTTP status of the reply, 0 when none came
    QString error;
};

// Posts the fields, in their order, as application/x-www-form-urlencoded (UTF-8, each value
// percent-encoded). Only a 2xx reply is a success; the reply body is read and dropped.
PostResult postForm(const QString& url, const QList<QPair<QString, QString>>& fields, const QString& caFile = {});

} // namespace CurlTransport
