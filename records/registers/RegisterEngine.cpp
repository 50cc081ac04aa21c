/*
 * Carries the rules of a keyed list table: renaming a key with its references, the guarded delete,
 * new rows, the post on closing and the search. keyEntered must run before the user types, because
 * keyLeft compares the row's key with the m_oldKey remembered there and decides from the
 * difference whether to refuse, accept or rename. Row edits go through the Dataset, while counts,
 * renames and deletes with dependent rows go straight to the database, after which the Dataset is
 * refreshed and repositioned. The declaration supplies the tables, columns, statements and texts.
 */
#include "RegisterEngine.h"

#include "Prompter.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "keys/KeyRenameService.h"
#include "keys/KeyTransaction.h"
#include "startup/ErrorTranslation.h"
#include "startup/SharedState.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// How many rows a count statement finds for the key; false when the statement failed.
bool countRows(QSqlDatabase db, const QString& sql, const QVariant& key, int* total, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = q.lastError().databaseText();
        return false;
    }
    // One value is bound, so the statement must have exactly one placeholder.
    q.addBindValue(key);
    if (!Database::exec(q) || !q.next()) {
        *error = q.lastError().databaseText();
        return false;
    }
    *total = q.value(0).toInt();
    return true;
}

} // namespace

RegisterEngine::RegisterEngine(const RegisterDeclaration& declaration, Dataset* table, QSqlDatabase db,
                               Prompter* prompter)
    : m_decl(declaration)
    , m_table(table)
    , m_db(std::move(db))
    , m_prompter(prompter)
{
}

QString RegisterEngine::guardFailedMessage()
{
    return QStringLiteral("Não foi possível verificar se este registro está em uso. Nada foi excluído.");
}

QString RegisterEngine::inUseMessage(const QVariant& key)
{
    return QStringLiteral("\"%1\" está em uso em outros registros e não pode ser excluído.").arg(key.toString().trimmed());
}

QString RegisterEngine::keptKeyMessage(const QVariant& key)
{
    return QStringLiteral("Nome mantido: ") + key.toString().trimmed();
}

// A prompter given at construction wins; without one the shared instance is used.
Prompter* RegisterEngine::prompter() const
{
    return m_prompter ? m_prompter : Prompter::instance();
}

// Turns null and empty text into one invalid value and gives other keys one type, so that == works
// on them. With integerKey the text "7" and the number 7 both become 7; without it both become the
// text "7".
QVariant RegisterEngine::normalised(const QVariant& v) const
{
    if (v.isNull() || v.toString().isEmpty())
        return {};
    return m_decl.integerKey ? QVariant(v.toLongLong()) : QVariant(v.toString());
}

bool RegisterEngine::isEmptyKey(const QVariant& v) const
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

void RegisterEngine::keyEntered()
{
    // While a box is open the row may hold a typed key that is not accepted yet; taking it as the
    // old key here would lose the one to go back to.
    if (m_busy)
        return;
    m_oldKey = (m_table && !m_table->isEmpty()) ? normalised(m_table->value(m_decl.key)) : QVariant();
}

// Wraps handleKeyLeft so that its many returns share one place where m_busy is cleared.
RegisterEngine::KeyOutcome RegisterEngine::keyLeft()
{
    if (m_busy)
        return KeyOutcome::Unchanged;
    m_busy = true;
    const KeyOutcome outcome = handleKeyLeft();
    m_busy = false;
    return outcome;
}

// Takes the cases in order: unchanged, reserved, count failed, taken, new, declined, renamed. The
// order matters, because nothing in the database is touched until the refusals are behind. Each
// way out settles m_oldKey, since the next call compares against it.
RegisterEngine::KeyOutcome RegisterEngine::handleKeyLeft()
{
    if (!m_table || m_table->isEmpty())
        return KeyOutcome::Unchanged;
    const QVariant newKey = normalised(m_table->value(m_decl.key));
    const QVariant oldKey = m_oldKey;
    // Only a changed key is tested: a row whose key stays keeps every other edit.
    if (isEmptyKey(newKey) || newKey == oldKey)
        return KeyOutcome::Unchanged;
    // Paths below that refuse or fail set this again. For an accepted new key it stays, so leaving
    // the field once more does not repeat the count.
    m_oldKey = newKey;

    // Without an old key there is nothing to rename from, so such a row is treated like an
    // inserted one.
    const bool stored = m_table->state() != Dataset::State::Insert && !isEmptyKey(oldKey);
    // A reserved key can be neither taken nor given up: with X reserved, a stored row may go
    // neither from A to X nor from X to A, and a new row may not take X.
    if (m_decl.reservedKeys.contains(newKey) || (stored && m_decl.reservedKeys.contains(oldKey))) {
        prompter()->information(m_decl.reservedRenameRefusal);
        if (stored)
            m_table->setValue(m_decl.key, oldKey);
        else
            m_table->clearValue(m_decl.key);
        m_oldKey = stored ? oldKey : QVariant();
        return KeyOutcome::Taken;
    }
    // The row in hand is stored under its old key (or not at all), so any row found is another.
    int taken = 0;
    QString error;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(m_decl.table, m_decl.key);
    if (!countRows(m_db, sql, newKey, &taken, &error)) {
        prompter()->warning(translateError(error));
        if (stored)
            m_table->setValue(m_decl.key, oldKey);
        // An unstored row keeps the typed key here; with the former old key remembered, the next
        // keyLeft counts it again.
        m_oldKey = oldKey;
        return KeyOutcome::Failed;
    }
    if (taken > 0) {
        prompter()->information(m_decl.takenKeyRefusal.isEmpty() ? KeyRenameService::takenValueMessage(newKey)
                                                                 : m_decl.takenKeyRefusal);
        if (stored) {
            // Nothing moves; the row gets its own key back and keeps its other edits.
            m_table->setValue(m_decl.key, oldKey);
            m_oldKey = oldKey;
        } else {
            // The unstored row is given up and the window moves to the row that already holds the
            // key.
            m_table->cancel();
            m_table->locate(m_decl.key, newKey);
            m_oldKey = newKey;
        }
        return KeyOutcome::Taken;
    }
    if (!stored)
        return KeyOutcome::NewKey;

    if (!m_decl.renameQuestion.isEmpty() && !prompter()->confirm(m_decl.renameQuestion)) {
        // The references stay on the old key, so the row keeps it too: under the new one they
        // would name a row that no longer exists. The row's other edits stay.
        m_table->setValue(m_decl.key, oldKey);
        m_oldKey = oldKey;
        prompter()->information(keptKeyMessage(oldKey));
        return KeyOutcome::Declined;
    }

    // The other edits of the row are put back once the key and its references have moved.
    QVariantMap pending;
    if (m_table->isEditing()) {
        for (const Field& f : m_table->fields()) {
            if (f.calculated || f.lookup || f.name.compare(m_decl.key, Qt::CaseInsensitive) == 0)
                continue;
            pending.insert(f.name, m_table->value(f.name));
        }
    }
    // The edit still holds the new key, so it is dropped before the database changes; its other
    // values survive in pending.
    m_table->cancel();

    // The contract in hand is stored first, so that its own save cannot put the old key back.
    if (m_decl.reloadContract && m_context.storeContract)
        m_context.storeContract();
    // The register's own key column leads the list, so the row and the columns that refer to it
    // are handed to the same rename.
    QList<ColumnRef> columns{{m_decl.table, m_decl.key}};
    columns += m_decl.renames;
    const KeyChangeResult result =
        KeyRenameService(m_db).rename({m_decl.table, m_decl.key}, columns, oldKey, newKey);
    if (m_decl.reloadContract && m_context.reloadContract)
        m_context.reloadContract();
    // After a failed rename the row is still stored under its old key and has to be looked up
    // there.
    const QVariant keyNow = result.ok ? newKey : oldKey;
    m_table->refresh();
    m_table->locate(m_decl.key, keyNow);
    m_oldKey = keyNow;
    // The row is left in edit, not posted, and a value equal to the refreshed one is not set
    // again.
    if (!pending.isEmpty() && m_table->edit()) {
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            if (m_table->value(it.key()) != it.value())
                m_table->setValue(it.key(), it.value());
    }
    if (!result.ok) {
        prompter()->warning(result.message);
        return KeyOutcome::Failed;
    }
    return KeyOutcome::Renamed;
}

bool RegisterEngine::newRow()
{
    if (!m_table || !m_table->append())
        return false;
    for (auto it = m_decl.newRowDefaults.cbegin(); it != m_decl.newRowDefaults.cend(); ++it)
        m_table->setValue(it.key(), it.value());
    // With no old key, the first key typed into the row is tested as a new one and not as a
    // rename.
    m_oldKey = QVariant();
    return true;
}

bool RegisterEngine::removeCurrent()
{
    if (!m_table || m_table->isEmpty() || m_table->recNo() < 0) {
        prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return false;
    }
    const bool inserting = m_table->state() == Dataset::State::Insert;
    // A row in edit may show a key that was typed but not stored. If B was typed over A, the guard
    // and the delete must work with A, which oldValue gives.
    const QVariant key = normalised(m_table->isEditing() && !inserting ? m_table->oldValue(m_decl.key)
                                                                       : m_table->value(m_decl.key));
    if (!inserting && m_decl.reservedKeys.contains(key)) {
        prompter()->information(m_decl.reservedDeleteRefusal);
        return false;
    }
    // A count that fails refuses the delete just as a use does, because it is then unknown whether
    // the key is still held.
    auto guardAllows = [this, &key] {
        int used = 0;
        QString error;
        if (!m_decl.guardSql.isEmpty()) {
            if (!countRows(m_db, m_decl.guardSql, key, &used, &error)) {
                prompter()->warning(guardFailedMessage());
                return false;
            }
            if (used > 0) {
                prompter()->information(m_decl.guardRefusal);
                return false;
            }
        }
        // Every other column that names the key: a row deleted from under them would leave
        // them naming nothing.
        for (const ColumnRef& c : m_decl.guardAlso) {
            if (!countRows(m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.column), key, &used, &error)) {
                prompter()->warning(guardFailedMessage());
                return false;
            }
            if (used > 0) {
                prompter()->information(inUseMessage(key));
                return false;
            }
        }
        return true;
    };
    // guardFirst chooses whether a key in use is refused before the question or after the user has
    // agreed; the guard runs once either way.
    if (!inserting && m_decl.guardFirst && !guardAllows())
        return false;
    if (!prompter()->confirm(m_decl.deleteQuestion))
        return false;
    if (inserting) {
        // Never stored: there is nothing to guard or to cascade.
        m_table->cancel();
        return true;
    }
    if (!m_decl.guardFirst && !guardAllows())
        return false;
    if (m_decl.deleteAlso.isEmpty())
        return m_table->remove();

    // The register row and the rows that hang on it go together or not at all.
    QList<KeyStatement> statements;
    for (const QString& sql : m_decl.deleteAlso)
        statements.append({sql, {key}});
    // The register row goes last, after the deleteAlso statements, each of which gets the key as
    // its single parameter.
    statements.append({QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_decl.table, m_decl.key), {key}});
    m_table->cancel();
    const KeyChangeResult result = KeyTransaction::run(m_db, statements);
    // Read before the refresh so the window stays near the deleted row. Deleting at position 4 of
    // five rows leaves four, and min(4, 3) lands on the new last row.
    const int at = m_table->recNo();
    m_table->refresh();
    if (!result.ok) {
        m_table->locate(m_decl.key, key);
        prompter()->warning(result.message);
        return false;
    }
    m_table->moveTo(std::min(at, m_table->recordCount() - 1));
    return true;
}

void RegisterEngine::closePost()
{
    if (!m_table)
        return;
    // A row that cannot be posted is given up, so that the list is reopened without a pending
    // edit.
    if (m_table->isEditing() && !m_table->post())
        m_table->cancel();
    m_table->reopen();
}

bool RegisterEngine::locateContaining(const QString& text)
{
    if (!m_table)
        return false;
    const bool own = !m_decl.searchSql.isEmpty();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // A declared search statement must return the key in its first column; the built one returns
    // searchColumn. The locate at the end picks its field to match.
    if (!q.prepare(own ? m_decl.searchSql
                       : QStringLiteral("SELECT %2 FROM %1 WHERE %2 LIKE ? ORDER BY %2").arg(m_decl.table, m_decl.searchColumn)))
        return false;
    // With searchUpper, " abc " is searched as "%ABC%". Blank text becomes "%%", which matches any
    // non-null value, so the built statement finds the first row in order.
    const QString typed = m_decl.searchUpper ? text.trimmed().toUpper() : text.trimmed();
    q.addBindValue(QStringLiteral("%") + typed + QStringLiteral("%"));
    // The user name is bound after the text, so searchByUser needs a statement with its two
    // placeholders in that order.
    if (m_decl.searchByUser)
        q.addBindValue(m_context.state ? m_context.state->UsuarioNome : QString());
    if (!Database::exec(q) || !q.next())
        return false;
    return m_table->locate(own ? m_decl.key : m_decl.searchColumn, q.value(0));
}
