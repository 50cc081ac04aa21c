/*
 * Renames a key by building one UPDATE per listed column and passing them, with a check that the
 * new value is free, to KeyTransaction::run, which does the database work. Names are tested before
 * any SQL text is built, so a bad one fails without a transaction being started.
 */
#include "KeyRenameService.h"

#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

QString KeyRenameService::takenValueMessage(const QVariant& value)
{
    return QStringLiteral("Já existe um registro com \"%1\". A alteração não foi feita.").arg(value.toString());
}

KeyChangeResult KeyRenameService::rename(const ColumnRef& owner, const QList<ColumnRef>& columns,
                                         const QVariant& oldValue, const QVariant& newValue) const
{
    if (isEmptyValue(oldValue) || oldValue == newValue)
        return KeyChangeResult::success();

    // Names go into the statements as written, so only plain identifiers are taken.
    QList<ColumnRef> all = columns;
    // The owner joins this list for the name test only. The updates run over `columns`, so it gets
    // no second UPDATE here.
    all.prepend(owner);
    for (const ColumnRef& c : all) {
        if (!SchemaColumns::isPlainIdentifier(c.table) || !SchemaColumns::isPlainIdentifier(c.column))
            return KeyChangeResult::failure(QStringLiteral("Nome de tabela ou coluna inválido: %1.%2")
                                                .arg(c.table, c.column));
    }

    QList<KeyStatement> statements;
    // Table T with column C gives "UPDATE T SET C = ? WHERE C = ?", hence the new value is bound
    // first and the old one second.
    for (const ColumnRef& c : columns)
        statements.append({QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(c.table, c.column),
                           {newValue, oldValue}});

    // run calls this inside its transaction before the first UPDATE, so the count sees the table
    // as it was before the rename.
    auto taken = [&owner, &newValue](QSqlDatabase& db, QString* err) -> QString {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(owner.table, owner.column));
        q.addBindValue(newValue);
        if (!Database::exec(q) || !q.next()) {
            *err = q.lastError().databaseText();
            return {};
        }
        return q.value(0).toInt() > 0 ? takenValueMessage(newValue) : QString();
    };
    return KeyTransaction::run(m_db, statements, taken);
}
