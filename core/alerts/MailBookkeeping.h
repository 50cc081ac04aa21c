#pragma once

#include "calc/BalanceSql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the reminder mailers record of a mail that left: the last-mail dates of a person and of
// his contracts, and the sent-mail log. Each write is committed on its own, so that a failure
// later in a run never takes back what an earlier mail already recorded.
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
    // One last-mail date of a contract's contact switches (PARAMETRIZA): `dateColumn` is one of the
    // row's date columns (DCONTRATO, DEVENTO, ...); any other name is refused.
    bool dateContactKind(const ContractKey& contract, const QString& dateColumn, const QDate& day,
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

private:
    bool execCommitted(const QString& sql, const QVariantList& values, QString* error);
    QSqlDatabase database();

    QString m_connection;
    QString m_own;
};
