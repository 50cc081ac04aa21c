#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Dataset;
class TableDataset;

// The rules of the users window and the password window, without the windows. Grants of business
// units (RESTRITO) are committed one by one; a grant that exists already is not an error.
namespace Users {

// The sixteen module rights of a user, in the order the users window shows them, with their labels.
struct Right {
    const char* column;
    const char* label;
};
const QVector<Right>& rights();

// Every business unit, in the order of their names.
QStringList units(QSqlDatabase db);
// Grants every unit to every administrator.
void liberarestricao(QSqlDatabase db);
// The units granted to a user.
QSet<QString> filtrarestricao(QSqlDatabase db, const QString& user);
// Stores one unit's grant (insert or delete); true when the grant is now as asked.
bool atualizarestricao(QSqlDatabase db, const QString& user, const QString& unit, bool granted);
// An administrator holds every unit: unticking one of his units leaves it granted.
bool grantAfterClick(const QString& tipo, bool ticked);
bool hasAdministrator(QSqlDatabase db);

// A new user row (being inserted) starts as an administrator with every right.
void presetNewUser(Dataset& users);
// An administrator's row gets every right (the row goes into edit when one was missing).
void grantAllRights(Dataset& users);

// A typed password against a stored one: a salted hash, or (older databases) the typed text.
bool passwordMatches(const QString& stored, const QString& typed);

enum class SaveResult { Saved, Duplicate, MissingPassword, Failed };
// Stores the user row being edited or inserted. `typedPassword`, when not empty, becomes the
// user's password (stored as a salted hash); a new user needs one. Another row of the same name
// with the same password is a duplicate (with salted hashes the key no longer shows it); a name
// taken by another row cannot be told apart without the password, so renaming into it needs the
// password typed. A rename carries the user's unit grants to the new name in the same
// transaction; grants left under a name no user holds are dropped before a user takes that name.
SaveResult saveUser(TableDataset& users, const QString& typedPassword);
QString saveMessage(SaveResult result);  // "" for Saved
// Deletes the current user row; his unit grants go with him unless another row holds his name.
bool deleteUser(TableDataset& users);

// The row of a user whose password is `typed`, or -1; the dataset is left where it was.
int findUser(Dataset& users, const QString& name, const QString& typed);

enum class PasswordChange { Changed, Mismatch, WrongCurrent, Empty, Duplicate, Failed };
// The password window: the logged-in user's own row (found by name and current password) takes
// the new password when it was typed the same twice.
PasswordChange changePassword(TableDataset& users, const QString& name, const QString& current,
                              const QString& newPassword, const QString& retyped);
QString passwordMessage(PasswordChange result);

} // namespace Users
