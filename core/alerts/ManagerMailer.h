#pragma once

#include "AlertBlocks.h"
#include "AlertListWriter.h"
#include "AlertMail.h"
#include "AlertRunData.h"
#include "calc/BalanceSql.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AlertDatasets;
class MailBookkeeping;

// The reminder mails to the people assigned to contracts (managers and inspectors): one mail per
// person who asks for them, listing what the alert lists hold of his contracts. Both programs run
// this mailer; what goes into the mail differs by program and is said by the content it is given.

// One assignment of a person to a contract, with what the person asked for.
struct ManagerAssignment {
    ContractKey contract;
    QString responsavel;
    QDate dataUEmail;      // last mail that carried this contract to this person; null: never
    QString email;
    int freqEmail = 0;
    // The person's own last-mail date (RESPONSAVEIS) as the run read it: a run that finds it
    // changed under its claim knows that another run has mailed the person meanwhile. Not read:
    // only the assignment's date is checked again.
    bool personDateRead = false;
    QDate personMailed;
};

// What goes into one person's mail.
class ManagerMailContent {
public:
    virtual ~ManagerMailContent() = default;
    // Appends what this contract gives the mail to `body`; the rows it listed (0: nothing).
    virtual int addContract(const ContractKey& contract, QStringList& body) = 0;
    // The mail to send, from the body of the person's contracts (`walked`, in the order they were added).
    virtual AlertMail finish(const ManagerAssignment& person, const QStringList& body,
                             const QVector<ContractKey>& walked) = 0;
};

// The main program's mail: the greeting, then one block per alert row of the ticked kinds, contract
// by contract, then the signature and the product lines.
class ContractAlertBlocks : public ManagerMailContent {
public:
    inline static const QString& Rule = AlertBlockRule;

    // `switches`: the mail run's ticked kind numbers (1 to 16). `greeting`: the reminder text's lines;
    // `signature`: the signature as plain text (none when not set). The lists are indexed here, once.
    ContractAlertBlocks(const AlertDatasets& sets, QSet<int> switches, ContractBlockFigures figures,
                        QStringList greeting, std::optional<QString> signature);
    ~ContractAlertBlocks() override;

    int addContract(const ContractKey& contract, QStringList& body) override;
    AlertMail finish(const ManagerAssignment& person, const QStringList& body,
                     const QVector<ContractKey>& walked) override;

private:
    struct Kind;
    QVector<Kind> m_kinds;
    ContractBlockFigures m_figures;
    QStringList m_greeting;
    std::optional<QString> m_signature;
};

// The alerts program's mail: the alert lists of the person's contracts, contract by contract, as
// the list writer gives them for a mail, greeted by the person's name. With PDF lists the files are
// written once the walk is over, for all the contracts it took, so that each attachment holds the
// rows of every one of them; with the lists in the body no file is written.
class ContractAlertLists : public ManagerMailContent {
public:
    // `writer` writes into the alert list folder, whose lock the caller holds.
    ContractAlertLists(const AlertListWriter& writer, bool pdf, const AlertDatasets& sets, QVector<AlertListKind> kinds,
                       AlertListFilter filter = {});
    ~ContractAlertLists() override;
    ContractAlertLists(const ContractAlertLists&) = delete;
    ContractAlertLists& operator=(const ContractAlertLists&) = delete;

    int addContract(const ContractKey& contract, QStringList& body) override;
    AlertMail finish(const ManagerAssignment& person, const QStringList& body,
                     const QVector<ContractKey>& walked) override;
    // The lists that could not be written, one line each.
    const QStringList& errors() const { return m_errors; }

private:
    const AlertListWriter& m_writer;
    bool m_pdf;
    const AlertDatasets& m_sets;
    QVector<AlertListKind> m_kinds;
    AlertListFilter m_filter;
    QStringList m_errors;
    // Each kind's rows by contract, indexed once: a contract's lines come from its own rows.
    struct Listed;
    std::vector<Listed> m_listed;
};

struct ManagerMailerOptions {
    // Off: every assignment is mailed whatever its last date ("Envia todos os e-mails mesmo se já
    // tiver sido enviado").
    bool frequencyTest = true;
    // Told each failure in words for the user or the log.
    std::function<void(const QString&)> log;
};

struct ManagerMailerRun {
    bool selected = false;   // the assignments could be read
    int sent = 0;
    int failed = 0;
    QStringList left;        // the people another run was mailing: left to it
};

class ManagerMailer {
public:
    ManagerMailer(QString connectionName, ManagerMailerOptions options = {});

    // The assignments of the people who asked for reminders, grouped by person. Empty when they
    // cannot be read (`error` says why).
    std::optional<QVector<ManagerAssignment>> readAssignments(QString* error = nullptr) const;

    // One mail per due person; dates and log only for the mails that left.
    ManagerMailerRun enviaemailgestor(ManagerMailContent& content, AlertMailSender& sender, const QDate& today);
    // The same over assignments already read.
    ManagerMailerRun run(const QVector<ManagerAssignment>& rows, ManagerMailContent& content, AlertMailSender& sender,
                         const QDate& today);

    // Whether an assignment is due: its last mail is more than the person's frequency ago (never mailed: due).
    static bool isDue(const ManagerAssignment& row, const QDate& today);

private:
    // Left: another run holds him (it is mailing him).
    enum class Claimed { Yes, Skip, Left, Failed };
    // Locks the person's row for the mail and checks again, on the dates as they stand now,
    // that he is still this run's to mail.
    Claimed claim(MailBookkeeping& books, const ManagerAssignment& start, const QDate& today) const;

    QString m_connection;
    ManagerMailerOptions m_options;
};
