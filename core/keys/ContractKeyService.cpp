#include "ContractKeyService.h"

#include "SchemaColumns.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kContractTable = QStringLiteral("REGISTRO");

QVariantList keyValues(const ContractKeyValues& k)
{
    return {k.ano, k.contrato, k.entidade};
}

// Every key table but REGISTRO. The contract row leads a key change so that a clash on REGISTRO's primary key (a contract
// stored with the new key by another workstation meanwhile) stops the change before any child
// moves; for a deletion it goes last, after the rows that belong to it.
QStringList childTables(const QStringList& tables)
{
    QStringList children = tables;
    children.removeAll(kContractTable);
    return children;
}

} // namespace

QStringList ContractKeyService::keyTables(QString* error) const
{
    return SchemaColumns::tablesWithColumns(m_db, {QStringLiteral("ANO"), QStringLiteral("CONTRATO"),
                                                   QStringLiteral("ENTIDADE")},
                                            error);
}

QString ContractKeyService::takenKeyMessage(const ContractKeyValues& key)
{
    return QStringLiteral("Já existe um contrato com o ano %1, o número %2 e a entidade %3. "
                          "A chave não foi alterada.")
        .arg(QString::number(key.ano), key.contrato, key.entidade);
}

KeyChangeResult ContractKeyService::changeKey(const ContractKeyValues& from, const ContractKeyValues& to) const
{
    if (from == to)
        return KeyChangeResult::success();
    QString error;
    const QStringList tables = keyTables(&error);
    if (!error.isEmpty())
        return KeyChangeResult::failure(translateError(error));

    QList<KeyStatement> statements;
    const QString update = QStringLiteral(
        "UPDATE %1 SET ANO = ?, CONTRATO = ?, ENTIDADE = ? WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?");
    const QVariantList values = keyValues(to) + keyValues(from);
    statements.append({update.arg(kContractTable), values});
    for (const QString& t : childTables(tables))
        statements.append({update.arg(t), values});

    // Checked inside the transaction that moves the rows, so the answer holds for the change.
    auto taken = [&to](QSqlDatabase& db, QString* err) -> QString {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"));
        for (const QVariant& v : keyValues(to))
            q.addBindValue(v);
        if (!Database::exec(q) || !q.next()) {
            *err = q.lastError().databaseText();
            return {};
        }
        return q.value(0).toInt() > 0 ? takenKeyMessage(to) : QString();
    };
    return KeyTransaction::run(m_db, statements, taken);
}

KeyChangeResult ContractKeyService::deleteContract(const ContractKeyValues& key) const
{
    QString error;
    const QStringList tables = keyTables(&error);
    if (!error.isEmpty())
        return KeyChangeResult::failure(translateError(error));

    QList<KeyStatement> statements;
    const QString del = QStringLiteral("DELETE FROM %1 WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?");
    for (const QString& t : childTables(tables))
        statements.append({del.arg(t), keyValues(key)});
    statements.append({del.arg(kContractTable), keyValues(key)});
    return KeyTransaction::run(m_db, statements);
}
