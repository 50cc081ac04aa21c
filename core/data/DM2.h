#pragma once

#include "DataModule.h"

#include <QVariantList>

class SqlStatement;

// The registers module: entities and their satellites, the reference registers, the settings
// row, users, the selected-contracts list, the sent-mail log, the chart of accounts and the
// standard events, with the all-contracts query and the payment-day alert table.
class TDM2 : public DataModule {
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);
    ~TDM2() override;

    // Grants the business unit current in TblUnidade to every user. A user who already has it
    // keeps his grant; nothing is reported.
    void LiberaUnidadeTodos();

    // The statement component for inserts and updates that no dataset holds.
    SqlStatement* IBSQL1() const { return m_ibsql1; }

private:
    void createRegisters();
    void createQueries();
    void createAlertTable();
    void wireContractBalance(QueryDataset* contracts);

    SqlStatement* m_ibsql1 = nullptr;
};

// One SQL statement run on a module's connection, committed at once; values are bound in the
// order of the statement's "?" or ":name" marks.
class SqlStatement : public QObject {
    Q_OBJECT
public:
    SqlStatement(const QString& connectionName, QObject* parent = nullptr);

    void setSql(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }
    // False when the statement failed; `error` then holds the database's text.
    bool exec(const QVariantList& values = {}, QString* error = nullptr);

private:
    QString m_connection;
    QString m_sql;
};
