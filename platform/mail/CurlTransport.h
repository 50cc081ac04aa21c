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
    // Set: the body is this ISO-8859-1 plain text instead of the HTML one.
    QByteArray plainLatin1;
    // Importance asked of the recipient's client; none: no priority headers.
    enum class Priority { None, High, Normal, Low };
    Priority priority = Priority::None;
    // Set: a read receipt is asked, to this address.
    QString readReceiptTo;
};

// How long a transfer may wait: for the connection, and for any progress once connected (a
// server that stops answering mid-conversation gives up after `stallSeconds` of silence).
// One setting for the whole process; the tests shorten it.
struct Deadlines {
    int connectSeconds = 30;
    int stallSeconds = 60;
};
Deadlines deadlines();
void setDeadlines(const Deadlines& deadlines);

// Why a transfer failed, in words a person can act on; empty when the client's text is all
// there is to say.
QString failureCause(int curlCode);
// Whether the server's certificate was not trusted (Pele.ini can name the one to trust).
bool certificateRefused(int curlCode);

struct SmtpResult {
    enum class Outcome { Sent, ConnectionFailed, SendFailed };
    Outcome outcome = Outcome::SendFailed;
    // Why it failed: the server's reply to a refused log-in, else the client's error text.
    // Never holds the password.
    QString error;
    // The cause in Portuguese (failureCause), empty when none is known.
    QString cause;
    // The server's certificate was not trusted (certificateRefused).
    bool certificateRefused = false;
    bool sent() const { return outcome == Outcome::Sent; }
    // The cause followed by the technical text, or the technical text alone.
    QString explained() const;
};

SmtpResult sendSmtp(const MailSettings& settings, const SmtpMessage& message);

// Whether an address can go into a header or the envelope as it is: not empty, and nothing that
// would end its line or its angle brackets.
bool plainAddress(const QString& address);

// The cookies an HTTP peer set, kept from one post to the next (libcurl's cookie lines).
struct CookieJar {
    QList<QByteArray> lines;
};

struct PostResult {
    bool ok = false;
    long status = 0;            // HTTP status of the reply, 0 when none came
    QString error;
    QString cause;              // as SmtpResult::cause
};

// Posts the fields, in their order, as application/x-www-form-urlencoded (UTF-8, each value
// percent-encoded). Only a 2xx reply is a success; the reply body is read and dropped.
// With a jar, its cookies go with the post and those the peer sets are kept in it.
PostResult postForm(const QString& url, const QList<QPair<QString, QString>>& fields, const QString& caFile = {},
                    CookieJar* cookies = nullptr);

} // namespace CurlTransport
