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
};

// Hands a composed mail to whatever sends mail in the program that composed it.
class AlertMailSender {
public:
    virtual ~AlertMailSender() = default;
    virtual AlertMailOutcome send(const AlertMail& mail) = 0;
};
