#pragma once

#include "AlertMail.h"
#include "AlertRunData.h"
#include "calc/BalanceSql.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

struct AlertDatasets;

// The mails to the contacts of the contracts (the contracted entity's people): one mail per
// contact and address, with the alert blocks of the kinds each of his contracts has switched on
// for its contacts (PARAMETRIZA) and not yet mailed today. Both programs run this mailer; what
// decides a kind differs by program and is said by the options.

// One contract of a contact, as the contact selection gives it.
struct ContactRow {
    ContractKey contract;
    QString contato;
    QString email;
};

// The eight kinds of notice a contract's contacts can be sent, in the order they are gathered.
inline constexpr int ContactKindCount = 8;

// A contract's contact switches: per kind, whether it is on ("S") and the date of its last mail
// (null: never; an unreadable date reads as 31/12/1900).
struct ContactSwitches {
    std::array<bool, ContactKindCount> on{};
    std::array<QDate, ContactKindCount> lastMail{};
};

struct ContactMailerOptions {
    // The main program: the mail run's ticked kind numbers (1 to 16). A kind then needs its switch
    // besides its date; its first list needs the contract's column, a second list with a switch
    // of its own follows that switch instead. None: the alerts program, where the contract's
    // column and date alone decide and every list of the kind follows.
    std::optional<QSet<int>> runSwitches;
    // Alert rows with a solution registered for today go in too.
    bool includeSolved = false;
    // The lines that close each mail and its subject (the main program's); the alerts program's
    // transport adds its own.
    QStringList closing;
    QString subject;
    // Told each failure in words for the user or the log.
    std::function<void(const QString&)> log;
};

struct ContactMailerRun {
    bool selected = false;   // the contacts and their switches could be read
    int sent = 0;
    int failed = 0;
    QStringList left;        // the contacts whose contracts another run held: left to it
};

class ContactMailer {
public:
    ContactMailer(QString connectionName, ContactMailerOptions options = {});

    // Every (contract, contact) pair whose contact has an address, by contact name and address.
    std::optional<QVector<ContactRow>> readContacts(QString* error = nullptr) const;
    // The switch rows of every registered contract, read once.
    std::optional<QHash<ContractKey, ContactSwitches>> readSwitches(QString* error = nullptr) const;

    // A stored last-mail date as the gates read it: null stays null (never mailed), a value that
    // cannot be read as a date is 31/12/1900; either way every kind is due.
    static QDate lastMailDate(const QVariant& stored);

    // One mail per contact and address with something due; after each mail that left, the dates
    // of exactly the kinds it carried, contract by contract. The switches are read once, before
    // the first mail, so that every contact of a contract is sent that contract's due kinds.
    ContactMailerRun enviaemailcontato(const AlertDatasets& sets, const ContractBlockFigures& figures,
                                       AlertMailSender& sender, const QDate& today);

private:
    QString m_connection;
    ContactMailerOptions m_options;
};
