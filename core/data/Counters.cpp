#include "Counters.h"

#include "db/SqlExec.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Firebird's SQLCODE for "deadlock" / "update conflicts with concurrent update": another
// transaction changed the settings row while this statement waited for it.
constexpr int kUpdateConflictSqlCode = -913;
// A conflict only happens while another draw is being committed; the next attempt sees its
// result. The bound merely keeps a broken database from looping for ever.
constexpr int kMaxAttempts = 100;

bool isColumnName(const QString& column)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(column).hasMatch();
}

} // namespace

std::optional<qint64> incrementSettingsCounter(const QSqlDatabase& db, const QString& column, QString* error)
{
    // A column name cannot be a bound parameter; it comes from the program, never from the user,
    // and is checked to be a plain identifier before it goes into the statement.
    if (!isColumnName(column)) {
        if (error)
            *error = QStringLiteral("Contador inválido '%1'.").arg(column);
        return std::nullopt;
    }
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("A base de dados não está conectada.");
        return std::nullopt;
    }
    const QString col = column.toUpper();
    const QString sql = QStringLiteral("UPDATE CONFIGURA SET %1 = COALESCE(%1, 0) + 1 RETURNING %1").arg(col);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            if (error)
                *error = q.lastError().text();
            return std::nullopt;
        }
        if (!Database::exec(q)) {
            const QSqlError e = q.lastError();
            if (e.nativeErrorCode().toInt() == kUpdateConflictSqlCode)
                continue;
            if (error)
                *error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
            return std::nullopt;
        }
        // With no settings row Firebird still hands back one row, of nulls.
        if (!q.next() || q.value(0).isNull()) {
            if (error)
                *error = QStringLiteral("A tabela de configurações (CONFIGURA) está vazia.");
            return std::nullopt;
        }
        bool ok = false;
        const qint64 value = q.value(0).toLongLong(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("Não foi possível ler o contador %1.").arg(col);
            return std::nullopt;
        }
        return value;
    }
    if (error)
        *error = QStringLiteral("O contador %1 continua bloqueado por outras estações de trabalho.").arg(col);
    return std::nullopt;
}

std::optional<qint64> drawSettingsCounter(const QSqlDatabase& db, const QString& column, QString* error)
{
    const std::optional<qint64> stored = incrementSettingsCounter(db, column, error);
    if (!stored)
        return std::nullopt;
    return *stored + 1;
}
