/*
 * Keeps the accounts in USUARIOS and the business-unit grants in RESTRITO in step with each other.
 * An account is told apart by name and password together: rows may share a name while their
 * passwords differ, but grants hang on the name alone. That is why saving, renaming and deleting
 * ask otherPasswords() who else holds a name before removing its grants. saveUser() and
 * deleteUser() change both tables in one transaction on the dataset's own connection. Results of
 * saving and of password changes are enums, which the message functions turn into text for the
 * user.
 */
#include "UserRules.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "security/PasswordHash.h"

#include <QSqlQuery>
#include <openssl/crypto.h>

namespace Users {

namespace {

const QString kNome = QStringLiteral("NOME");
const QString kSenha = QStringLiteral("SENHA");
const QString kTipo = QStringLiteral("TIPO");

// Values are bound by position, so their order must follow the question marks of the statement. No
// transaction is opened here; callers whose statements must stand or fall together open one.
bool run(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return Database::exec(q);
}

// Gives the first column of each row as text. A failed query yields the same empty list as one
// without rows.
QStringList column(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (Database::exec(q))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// The stored passwords of the other rows that hold `name` (the edited row, found by its key as
// read, is left out).
QStringList otherPasswords(QSqlDatabase db, const QString& name, const QString& oldName, const QString& oldSenha)
{
    // Name and stored password are compared together because the name alone may fit several
    // accounts. Called with both old values empty, it leaves out no row of a non-empty name, which
    // answers whether anybody still holds that name.
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select NOME, SENHA from USUARIOS where NOME = ?"));
    q.bindValue(0, name);
    if (Database::exec(q))
        while (q.next())
            if (!(q.value(0).toString() == oldName && q.value(1).toString() == oldSenha))
                out << q.value(1).toString();
    return out;
}

} // namespace

// Pairs a USUARIOS column with its label. presetNewUser() and grantAllRights() walk this list, so
// a right added here is granted by both and needs a column of that name in the dataset.
const QVector<Right>& rights()
{
    static const QVector<Right> list = {
        {"AAD", "Aditivos"}, {"AEV", "Eventos"}, {"ARE", "Reajustes"}, {"ARC", "Recursos"},
        {"APA", "Pagamentos"}, {"AMU", "Multas"}, {"AVA", "Avaliação"}, {"AGA", "Garantias"},
        {"ANE", "Notas de empenho"}, {"CAC", "Cadastrar contratos"}, {"APR", "Programação de pagto"},
        {"AAP", "Apostilamento"}, {"CRS", "Módulo de relatórios"}, {"CGS", "Cadastros gerais"},
        {"PRC", "Produtos/Contrato"}, {"CPR", "Cadastro de produtos"},
    };
    return list;
}

QStringList units(QSqlDatabase db)
{
    return column(db, QStringLiteral("Select UNIDADE From UNIDADENEGOCIO order by UNIDADE"));
}

// Administrators have access to every unit, and this fills in what is missing, for instance after
// a unit was added. With two administrators of different names, three units and four of the six
// grants stored, two rows are inserted; a second run inserts none.
void liberarestricao(QSqlDatabase db)
{
    // One statement for every missing grant; DISTINCT because two administrators may share a name.
    run(db, QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) "
                           "select distinct U.NOME, N.UNIDADE from USUARIOS U, UNIDADENEGOCIO N "
                           "where U.TIPO = 'A' and not exists (select 1 from RESTRITO R "
                           "where R.USUARIO = U.NOME and R.UNIDADENEGOCIO = N.UNIDADE)"));
}

QSet<QString> filtrarestricao(QSqlDatabase db, const QString& user)
{
    const QStringList list = column(db, QStringLiteral("SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = ? "
                                                       "order By UNIDADENEGOCIO"), {user});
    return QSet<QString>(list.begin(), list.end());
}

// Success means that the wanted state holds, not that a row changed: granting twice is true both
// times, and so is withdrawing a grant that was not there.
bool atualizarestricao(QSqlDatabase db, const QString& user, const QString& unit, bool granted)
{
    if (user.isEmpty() || unit.isEmpty())
        return false;
    if (granted) {
        if (run(db, QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES (?, ?)"), {user, unit}))
            return true;
        return filtrarestricao(db, user).contains(unit);  // it was there already
    }
    return run(db, QStringLiteral("DELETE From RESTRITO where USUARIO = ? and UNIDADENEGOCIO = ?"), {user, unit});
}

// An administrator's grant cannot be unticked; for other types the tick decides.
bool grantAfterClick(const QString& tipo, bool ticked)
{
    return tipo == QLatin1String("A") || ticked;
}

// A query that fails also answers false.
bool hasAdministrator(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return Database::exec(q, QStringLiteral("select count(*) from USUARIOS where TIPO = 'A'")) && q.next() && q.value(0).toInt() > 0;
}

void presetNewUser(Dataset& users)
{
    users.setValue(kTipo, QStringLiteral("A"));
    for (const Right& r : rights())
        users.setValue(QLatin1String(r.column), QStringLiteral("S"));
}

// Leaves the row in edit mode without posting it, so storing the change is up to the caller.
void grantAllRights(Dataset& users)
{
    // An empty dataset is still accepted while editing, because the first user being inserted is
    // not yet a stored row.
    if (!users.isOpen() || (users.isEmpty() && !users.isEditing()) || users.asString(kTipo) != QLatin1String("A"))
        return;
    for (const Right& r : rights()) {
        const QString col = QLatin1String(r.column);
        if (users.asString(col) == QLatin1String("S"))
            continue;
        // Edit mode is entered only when a right is really missing, so an administrator who has
        // them all is not marked as changed.
        if (!users.isEditing() && !users.edit())
            return;
        users.setValue(col, QStringLiteral("S"));
    }
}

// The stored value may be a hash or the password text itself; each form has its own comparison.
bool passwordMatches(const QString& stored, const QString& typed)
{
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(typed, stored);
    // An empty stored password matches nothing, not even an empty entry. Lengths must agree first
    // because CRYPTO_memcmp reads the same number of bytes from both sides; its running time does
    // not depend on where they differ.
    const QByteArray x = stored.toUtf8(), y = typed.toUtf8();
    return !x.isEmpty() && x.size() == y.size() && CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// Stores the row being edited together with the grants of its name. An empty typedPassword keeps
// the stored password, and a row with neither is refused. Renaming ANA to BIA moves ANA's units to
// BIA; if a second ANA exists, that name keeps its units as well.
SaveResult saveUser(TableDataset& users, const QString& typedPassword)
{
    if (!users.isEditing())
        return SaveResult::Saved;
    const bool inserting = users.state() == Dataset::State::Insert;
    const QString name = users.asString(kNome);
    const QString oldName = inserting ? QString() : users.oldValue(kNome).toString();
    const QString oldSenha = inserting ? QString() : users.oldValue(kSenha).toString();
    if (typedPassword.isEmpty() && users.asString(kSenha).isEmpty())
        return SaveResult::MissingPassword;

    // The transaction must run on the connection the dataset posts through, or the row and its
    // grants could not be rolled back together.
    QSqlDatabase db = QSqlDatabase::database(users.connectionName());
    const QStringList others = otherPasswords(db, name, oldName, oldSenha);
    const bool renamed = !inserting && name != oldName;
    if (!typedPassword.isEmpty()) {
        // A shared name is allowed only with a different password, since the two together pick the
        // account at login or password change.
        for (const QString& stored : others)
            if (passwordMatches(stored, typedPassword))
                return SaveResult::Duplicate;
    } else if ((inserting || renamed) && !others.isEmpty()) {
        // Without a typed password there is no text to test against the other rows' hashes, so a
        // new or renamed user cannot join a name already in use.
        return SaveResult::Duplicate;
    }
    if (!typedPassword.isEmpty())
        users.setValue(kSenha, PasswordHash::make(typedPassword));

    if (!db.transaction())
        return SaveResult::Failed;
    bool ok = true;
    // A name nobody else holds starts without grants left over from an earlier holder. When others
    // share it, its grants are theirs too and stay.
    if ((inserting || renamed) && others.isEmpty())
        ok = run(db, QStringLiteral("DELETE FROM RESTRITO where USUARIO = ?"), {name});
    ok = ok && users.post(Dataset::ErrorPolicy::Quiet);
    if (ok && renamed) {
        // The copy skips units the new name already has, which happens when it joins a name in
        // use.
        ok = run(db, QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) select ?, R.UNIDADENEGOCIO "
                                    "from RESTRITO R where R.USUARIO = ? and not exists (select 1 from RESTRITO X "
                                    "where X.USUARIO = ? and X.UNIDADENEGOCIO = R.UNIDADENEGOCIO)"),
                 {name, oldName, name});
        // Another user of the old name keeps the grants that name has.
        if (ok && otherPasswords(db, oldName, QString(), QString()).isEmpty())
            ok = run(db, QStringLiteral("DELETE FROM RESTRITO where USUARIO = ?"), {oldName});
    }
    if (ok && db.commit())
        return SaveResult::Saved;
    // Taken before the refresh: if post() itself failed, the row is still being edited and the
    // user's entries are kept instead of being read over.
    const bool posted = !users.isEditing();
    db.rollback();
    // The row stored under the rolled-back transaction is not in the database: read it again.
    if (posted)
        users.refresh();
    return SaveResult::Failed;
}

QString saveMessage(SaveResult result)
{
    switch (result) {
    case SaveResult::Duplicate:
    case SaveResult::Failed: return QStringLiteral("Usuário já cadastrado");
    case SaveResult::MissingPassword: return QStringLiteral("Informe a senha do usuário.");
    case SaveResult::Saved: break;
    }
    return {};
}

// Pending changes are dropped first, so a new row not yet saved is discarded and the deletion
// applies to the row that is then current.
bool deleteUser(TableDataset& users)
{
    if (users.isEditing())
        users.cancel();
    if (!users.isOpen() || users.isEmpty())
        return false;
    // Read before remove(), after which the current row is no longer the deleted one.
    const QString name = users.asString(kNome);
    QSqlDatabase db = QSqlDatabase::database(users.connectionName());
    if (!db.transaction())
        return false;
    bool ok = users.remove(Dataset::ErrorPolicy::Quiet);
    // The query runs after the removal inside the same transaction, so it finds only the remaining
    // holders of the name.
    if (ok && otherPasswords(db, name, QString(), QString()).isEmpty())
        ok = run(db, QStringLiteral("DELETE FROM RESTRITO where USUARIO = ?"), {name});
    if (ok && db.commit())
        return true;
    db.rollback();
    users.refresh();
    return false;
}

// Searches the loaded rows and returns the index of the first whose name and password both fit, or
// -1. Rows of the same name with another password are passed over.
int findUser(Dataset& users, const QString& name, const QString& typed)
{
    if (!users.isOpen() || name.isEmpty() || typed.isEmpty())
        return -1;
    const int fi = users.fieldIndex(kNome), si = users.fieldIndex(kSenha);
    for (int row = 0; row < users.recordCount(); ++row)
        if (users.value(row, fi).toString() == name && passwordMatches(users.value(row, si).toString(), typed))
            return row;
    return -1;
}

// The order of the checks decides the message: two different new entries give Mismatch even if the
// current password is wrong, and Empty is reported only once the current one has been confirmed.
PasswordChange changePassword(TableDataset& users, const QString& name, const QString& current,
                              const QString& newPassword, const QString& retyped)
{
    if (newPassword != retyped)
        return PasswordChange::Mismatch;
    const int row = findUser(users, name, current);
    if (row < 0)
        return PasswordChange::WrongCurrent;
    if (newPassword.isEmpty())
        return PasswordChange::Empty;
    if (users.isEditing())
        users.cancel();
    users.moveTo(row);
    QSqlDatabase db = QSqlDatabase::database(users.connectionName());
    // The user's own row is left out by its name and stored password, read after moveTo(), so
    // choosing the current password again is not a duplicate.
    for (const QString& stored : otherPasswords(db, name, name, users.asString(kSenha)))
        if (passwordMatches(stored, newPassword))
            return PasswordChange::Duplicate;
    // The chain stops at the first step that fails, and cancel() then takes the row out of edit
    // mode without the new hash.
    if (!users.edit() || !users.setValue(kSenha, PasswordHash::make(newPassword))
        || !users.post(Dataset::ErrorPolicy::Quiet)) {
        users.cancel();
        return PasswordChange::Failed;
    }
    return PasswordChange::Changed;
}

QString passwordMessage(PasswordChange result)
{
    switch (result) {
    case PasswordChange::Changed:
        return QStringLiteral("Senha alterada com sucesso.\nNa próxima vez que se logar utilize-a.");
    case PasswordChange::Mismatch: return QStringLiteral("Senhas não conferem");
    case PasswordChange::WrongCurrent: return QStringLiteral("Senha atual não confere.");
    case PasswordChange::Empty: return QStringLiteral("A nova senha não pode ficar em branco.");
    case PasswordChange::Duplicate: return QStringLiteral("Usuário já cadastrado");
    case PasswordChange::Failed: return QStringLiteral("Não foi possível gravar a nova senha.");
    }
    return {};
}

} // namespace Users
