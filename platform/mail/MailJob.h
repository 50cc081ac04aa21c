#pragma once

#include <QString>
#include <QStringList>

// One outgoing message as the senders fill it: the recipients, the files to attach, the body
// text, the subject, the recipient of the SMTP test and, after a dispatch, whether the message
// failed to leave.
struct MailJob {
    QStringList recipients;     // addresses, in the order they are to be addressed
    QStringList attachments;    // full paths
    QString body;               // plain text (the transports that send HTML build it from this)
    QString subject;
    QString testRecipient;      // the SMTP test's only recipient
    bool failed = false;        // true on every path on which no message left
    bool failureTold = false;   // the failure was told in full, with what to do: nothing to add
};

// What the transports read from the settings row (CONFIGURA) and from Pele.ini.
struct MailSettings {
    QString host;               // HOST
    int port = 0;               // PORT, as stored; 0 takes the protocol's own port
    QString user;               // USEDID
    QString password;           // PASSWORD; never logged, never shown
    QString adminAddress;       // EMAILADMI: the sender, and the first recipient of SMTP mail
    QString phpServer;          // SERVEPHP: scheme, host and path of the mail script's folder
    QString caFile;             // certificates to trust besides the system's (Pele.ini)
};

// A message handed to the user's mail client.
struct DesktopMail {
    QStringList recipients;
    QStringList attachments;
    QString subject;
    QString body;
};
