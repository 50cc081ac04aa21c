#pragma once

#include "calc/BalanceSql.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>

#include <chrono>
#include <optional>

// What the reminder mailers record of a mail that left: the last-mail dates of a person and of
// his contracts, and the sent-mail log. Each write is committed on its own, or with the other
// writes of its mail between beginMail() and commitMail(), so that a failure later in a run never
// takes back what an earlier mail already recorded.
class MailBookkeeping {
public:
    // Writes through a connection of its own made like `connectionName`'s, so that its commits never
    // take along (or wait for) whatever the program has pending on that one.
    explicit MailBookkeeping(QString connectionName);
    ~MailBookkeeping();
    MailBookkeeping(const MailBookkeeping&) = delete;
    MailBookkeeping& operator=(const MailBookkeeping&) = delete;

    // GESTORCONTRATO.DATAUEMAIL of one (contract, person) row.
    bool dateAssignment(const ContractKey& contract, const QString& responsavel, const QDate& day,
                        QString* error = nullptr);
    // Last-mail dates of a contract's contact switches (PARAMETRIZA), in one statement: each of
    // `dateColumns` is one of the row's date columns (DCONTRATO, DEVENTO, ...); any other name is
    // refused, and then nothing is written.
    bool dateContactKinds(const ContractKey& contract, const QStringList& dateColumns, const QDate& day,
                          QString* error = nullptr);
    // RESPONSAVEIS.DATAUEMAIL of one person.
    bool datePerson(const QString& responsavel, const QDate& day, QString* error = nullptr);
    // The settings row's last-digest date: DATAUEMAIL (administrator) or DATAUEMAILG (unit managers).
    // Only that column is written, so that settings edited meanwhile elsewhere are kept.
    enum class Digest { Administrator, Units };
    bool dateDigest(Digest digest, const QDate& day, QString* error = nullptr);
    // One EMAILENVIADOS row. The log is keyed by time and address: when the key is already taken
    // (two mails to one address within the clock's resolution) the row goes in a millisecond later,
    // so that no mail goes unlogged. `stored` receives the time the row was written with.
    bool logSent(const QDateTime& when, const QString& email, const QString& text, QString* error = nullptr,
                 QDateTime* stored = nullptr);

    // Groups the writes that follow, up to commitMail(), in one transaction: a mail's hundreds of
    // dates cost one commit instead of one each. A write that fails inside the group takes back only
    // itself (the database undoes a failed statement whole), so a log row refused never undoes the
    // dates written before it. False when the transaction could not start: the writes are then
    // committed one by one, as outside a group.
    bool beginMail(QString* error = nullptr);
    // Commits the group's writes. False when the commit failed: none of them is kept then.
    bool commitMail(QString* error = nullptr);
    // Ends the group keeping nothing of it: its writes and its claim are let go.
    void abandonMail();

    // A run claims its recipient before it mails him: the rows that `lockSql` (a SELECT ... WITH
    // LOCK) selects are locked in a group of their own, and the group stays open over the send, so
    // that another run reaching the same recipient finds the dates it wrote. Held: the group is
    // open and `rows` holds the rows as they stand under the lock (the caller checks its gate again
    // on them, then sends and commits, or abandons). Busy: another run holds them (it is mailing
    // him: the claim waits claimWait() for it at most, never as long as its send) or kept changing
    // them, and the recipient is left to it. Failed: the database refused (`error`).
    enum class Claim { Held, Busy, Failed };
    Claim claim(const QString& lockSql, const QVariantList& values, QVector<QVariantList>* rows,
                QString* error = nullptr);
    // The same over several statements, locked in the order given (callers keep one order, so
    // that two runs never wait on each other crosswise); their rows follow one another.
    struct Lock {
        QString sql;
        QVariantList values;
    };
    Claim claim(const QVector<Lock>& locks, QVector<QVariantList>* rows, QString* error = nullptr);
    // How long a claim waits for another run to let go of its rows. One setting for the process:
    // a few seconds unless a test shortens it.
    static std::chrono::milliseconds claimWait();
    static void setClaimWait(std::chrono::milliseconds wait);
    // Reads inside the claim's group, as its transaction sees the database.
    bool read(const QString& sql, const QVariantList& values, QVector<QVariantList>* rows, QString* error = nullptr);

private:
    // `within` set: the rows are locked within that time or not at all (`timedOut`).
    Claim lockRows(const QString& sql, const QVariantList& values, QVector<QVariantList>* rows, QString* error,
                   std::optional<std::chrono::milliseconds> within = std::nullopt, bool* timedOut = nullptr);
    bool execCommitted(const QString& sql, const QVariantList& values, QString* error);
    QSqlDatabase database();

    QString m_connection;
    QString m_own;
    bool m_grouped = false;
    // A group's statements, prepared once for all its rows; they live only as long as its transaction.
    QHash<QString, QSqlQuery> m_prepared;
};

// The writes of one mail that left, in one group of the bookkeeping: each noted with the message
// that tells its failure. commit() gives the messages to tell, in the order of the writes: those
// of the writes that failed, or every one when the commit failed, since then none of them stayed.
class MailWrites {
public:
    explicit MailWrites(MailBookkeeping& books);
    ~MailWrites();
    MailWrites(const MailWrites&) = delete;
    MailWrites& operator=(const MailWrites&) = delete;

    void note(bool written, const QString& failure);
    QStringList commit();

private:
    MailBookkeeping& m_books;
    QVector<QPair<bool, QString>> m_writes;
    bool m_open = true;
};
