#pragma once

#include <QString>
#include <QStringList>

// One reminder mail as the mailers compose it, before a transport turns it into a message.
struct AlertMail {
    QStringList recipients;
    QString salutation;          // the recipient's name, for transports that greet him
    QStringList lines;           // the body, line by line
    QStringList attachments;     // full paths
    QString subject;

    // The body as it is sent and logged: its lines, each ended by CR LF.
    QString text() const;
};

// What became of one send: sent, or failed with the transport's words.
struct AlertMailOutcome {
    bool sent = false;
    QString error;
    // The mail was refused before any transport tried it (an address that cannot be sent to, a
    // program that is ending): it says nothing of the server.
    bool notTried = false;
};

// Hands a composed mail to whatever sends mail in the program that composed it.
class AlertMailSender {
public:
    virtual ~AlertMailSender() = default;
    virtual AlertMailOutcome send(const AlertMail& mail) = 0;
    // The run has given up on the transport: no further mail is tried, and what is left waits for
    // the next run.
    virtual bool stopped() const { return false; }
};
