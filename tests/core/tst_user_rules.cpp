/*
 * Checks the rules for users, their rights, passwords and business units against a test database.
 * Each test builds its own Fixture, inserts rows straight into the tables and calls the rules,
 * either through the connection c or through the user dataset that open() loads. Rows inserted
 * after open() need a refresh() before the dataset is searched for them. Outcomes are mostly read
 * back by separate queries, so they show what reached the tables and not just what the dataset
 * holds. Grants of units are tied to a user's name, not to a row, which is why namesakes appear in
 * so many cases.
 */
#include "ModuleFixture.h"
#include "data/DM2.h"
#include "security/PasswordHash.h"
#include "users/UserRules.h"

#include <QTest>

using namespace Users;

namespace {

struct Fixture : ModuleFixture<TDM2> {
    QSqlDatabase c;
    // Null until open() has run. Tests that work through c alone do not open it.
    TableDataset* users = nullptr;

    Fixture() { c = db.connect(); }
    // The helpers that use QVERIFY must return void, because the macro leaves the function with a
    // plain return. A failed insert is recorded as a failure of the running test, but ends just
    // this helper.
    void user(const QString& name, const QString& password, const QString& tipo)
    {
        QVERIFY(db.insert(QStringLiteral("USUARIOS"), {{QStringLiteral("NOME"), name},
                                                        {QStringLiteral("SENHA"), PasswordHash::make(password)},
                                                        {QStringLiteral("TIPO"), tipo}}));
    }
    void unit(const QString& name) { QVERIFY(db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), name}})); }
    void open()
    {
        QVERIFY(connect());
        users = openWith(QStringLiteral("TblUsuarios"), {});
        QVERIFY(users);
    }
    QStringList grants(const QString& user)
    {
        // Sorted so that comparisons do not depend on the order in which values() delivers the
        // units.
        QStringList l = filtrarestricao(c, user).values();
        l.sort();
        return l;
    }
    int rowsNamed(const QString& name) { return count(QStringLiteral("select count(*) from USUARIOS where NOME = ?"), {name}); }
};

} // namespace

class TestUserRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void administratorsHoldEveryUnit();
    void grantOfOneUnit();
    void lastAdministrator();
    void newUser();
    void duplicateUsers();
    void renameCarriesTheGrants();
    void renameKeepsGrantsOfANamesake();
    void administratorGetsEveryRight();
    void passwordChange();
    void passwordChangeOfAnOlderDatabase();
};

void TestUserRules::administratorsHoldEveryUnit()
{
    Fixture f;
    f.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    f.user(QStringLiteral("adm"), QStringLiteral("2"), QStringLiteral("A"));  // a namesake administrator
    f.user(QStringLiteral("op"), QStringLiteral("1"), QStringLiteral("O"));
    f.unit(QStringLiteral("Sul"));
    f.unit(QStringLiteral("Norte"));
    // One grant exists before the run below, which therefore has to add the missing unit and
    // accept the one already there. Two administrators share the name, and the result still lists
    // each unit once.
    QVERIFY(atualizarestricao(f.c, QStringLiteral("adm"), QStringLiteral("Norte"), true));
    liberarestricao(f.c);
    QCOMPARE(f.grants(QStringLiteral("adm")), QStringList({QStringLiteral("Norte"), QStringLiteral("Sul")}));
    QVERIFY(f.grants(QStringLiteral("op")).isEmpty());
    // A new unit reaches every administrator at the next run; operators get it by hand.
    f.unit(QStringLiteral("Leste"));
    liberarestricao(f.c);
    QCOMPARE(f.grants(QStringLiteral("adm")).size(), 3);
    QVERIFY(f.grants(QStringLiteral("op")).isEmpty());
    // The units were inserted as Sul, Norte, Leste and come back in order of name.
    QCOMPARE(units(f.c), QStringList({QStringLiteral("Leste"), QStringLiteral("Norte"), QStringLiteral("Sul")}));
}

void TestUserRules::grantOfOneUnit()
{
    Fixture f;
    f.unit(QStringLiteral("Sul"));
    // No row in USUARIOS is called "op" here: a grant can be stored for a name without a user.
    QVERIFY(atualizarestricao(f.c, QStringLiteral("op"), QStringLiteral("Sul"), true));
    QVERIFY(atualizarestricao(f.c, QStringLiteral("op"), QStringLiteral("Sul"), true));  // already there
    QCOMPARE(f.grants(QStringLiteral("op")), QStringList{QStringLiteral("Sul")});
    // One removal is enough although the grant was given twice, so the second call above must not
    // have left another one behind.
    QVERIFY(atualizarestricao(f.c, QStringLiteral("op"), QStringLiteral("Sul"), false));
    QVERIFY(f.grants(QStringLiteral("op")).isEmpty());
    // An administrator's unit cannot be unticked; anyone's can be ticked.
    QVERIFY(grantAfterClick(QStringLiteral("A"), false));
    QVERIFY(!grantAfterClick(QStringLiteral("O"), false));
    QVERIFY(grantAfterClick(QStringLiteral("C"), true));
}

void TestUserRules::lastAdministrator()
{
    Fixture f;
    f.user(QStringLiteral("op"), QStringLiteral("1"), QStringLiteral("O"));
    // A user exists, but of type O, so the answer depends on the type and not on the table having
    // rows.
    QVERIFY(!hasAdministrator(f.c));
    f.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    QVERIFY(hasAdministrator(f.c));
}

void TestUserRules::newUser()
{
    Fixture f;
    f.open();
    QVERIFY(f.users->append());
    // Needs the record that append() has just opened, since it fills in the fields of the current
    // one.
    presetNewUser(*f.users);
    QCOMPARE(f.users->asString(QStringLiteral("TIPO")), QStringLiteral("A"));
    // Walks rights() instead of naming columns, so a right added to that list is checked here
    // without changing the test.
    for (const Right& r : rights())
        QCOMPARE(f.users->asString(QLatin1String(r.column)), QStringLiteral("S"));
    f.users->setValue(QStringLiteral("NOME"), QStringLiteral("novo"));
    // An empty password is refused for a new record, while in an edit it means that the stored one
    // stays. The refusal leaves the record open, so the save below works on the same fields.
    QCOMPARE(saveUser(*f.users, QString()), SaveResult::MissingPassword);
    QCOMPARE(saveMessage(SaveResult::MissingPassword), QStringLiteral("Informe a senha do usuário."));
    QCOMPARE(saveUser(*f.users, QStringLiteral("s3nha")), SaveResult::Saved);
    const QString stored = f.db.scalar(QStringLiteral("select SENHA from USUARIOS where NOME = 'novo'")).toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify(QStringLiteral("s3nha"), stored));
    // Asks the table itself: the preset type and a preset right have to be posted along with the
    // name.
    QCOMPARE(f.count(QStringLiteral("select count(*) from USUARIOS where NOME = 'novo' and CPR = 'S' and TIPO = 'A'")), 1);
}

void TestUserRules::duplicateUsers()
{
    Fixture f;
    f.user(QStringLiteral("ana"), QStringLiteral("igual"), QStringLiteral("O"));
    f.open();
    // Same name, same password: refused although the stored hashes differ.
    QVERIFY(f.users->append());
    f.users->setValue(QStringLiteral("NOME"), QStringLiteral("ana"));
    f.users->setValue(QStringLiteral("TIPO"), QStringLiteral("O"));
    // Comparing the SENHA texts would miss this clash. It shows when the typed password is
    // verified against the hash stored for the namesake.
    QCOMPARE(saveUser(*f.users, QStringLiteral("igual")), SaveResult::Duplicate);
    QCOMPARE(saveMessage(SaveResult::Duplicate), QStringLiteral("Usuário já cadastrado"));
    QCOMPARE(f.rowsNamed(QStringLiteral("ana")), 1);
    // Same name, another password: two users told apart by their passwords.
    QCOMPARE(saveUser(*f.users, QStringLiteral("outra")), SaveResult::Saved);
    QCOMPARE(f.rowsNamed(QStringLiteral("ana")), 2);
    // Renaming into a taken name without the password typed cannot be told apart: refused.
    f.user(QStringLiteral("bia"), QStringLiteral("x"), QStringLiteral("O"));
    // The new row was inserted behind the dataset's back, so locate() needs the table to be read
    // again.
    QVERIFY(f.users->refresh());
    QVERIFY(f.users->locate(QStringLiteral("NOME"), QStringLiteral("bia")));
    QVERIFY(f.users->edit());
    f.users->setValue(QStringLiteral("NOME"), QStringLiteral("ana"));
    QCOMPARE(saveUser(*f.users, QString()), SaveResult::Duplicate);
    // By now two users are called "ana", one with the first password and one with the second. The
    // typed one equals the first, so it is refused; the next attempt matches neither and is saved.
    QCOMPARE(saveUser(*f.users, QStringLiteral("igual")), SaveResult::Duplicate);
    QCOMPARE(saveUser(*f.users, QStringLiteral("terceira")), SaveResult::Saved);
    QCOMPARE(f.rowsNamed(QStringLiteral("ana")), 3);
    QCOMPARE(f.rowsNamed(QStringLiteral("bia")), 0);
}

void TestUserRules::renameCarriesTheGrants()
{
    Fixture f;
    f.user(QStringLiteral("op"), QStringLiteral("1"), QStringLiteral("O"));
    f.unit(QStringLiteral("Sul"));
    f.unit(QStringLiteral("Norte"));
    QVERIFY(atualizarestricao(f.c, QStringLiteral("op"), QStringLiteral("Sul"), true));
    // Grants left under a name nobody holds are not inherited by the next holder of that name.
    QVERIFY(atualizarestricao(f.c, QStringLiteral("novo"), QStringLiteral("Norte"), true));
    f.open();
    QVERIFY(f.users->locate(QStringLiteral("NOME"), QStringLiteral("op")));
    QVERIFY(f.users->edit());
    f.users->setValue(QStringLiteral("NOME"), QStringLiteral("novo"));
    // The record being edited already has a password and nobody else holds the new name, so the
    // empty one is accepted.
    QCOMPARE(saveUser(*f.users, QString()), SaveResult::Saved);
    // Two things happen in the rename: the stale Norte under the new name is removed and Sul moves
    // over. If the grants were merely added, both units would be listed.
    QCOMPARE(f.grants(QStringLiteral("novo")), QStringList{QStringLiteral("Sul")});
    QVERIFY(f.grants(QStringLiteral("op")).isEmpty());
    QCOMPARE(f.rowsNamed(QStringLiteral("novo")), 1);
    // The password is kept through a rename.
    QVERIFY(PasswordHash::verify(QStringLiteral("1"), f.db.scalar(QStringLiteral("select SENHA from USUARIOS where NOME = 'novo'")).toString()));
}

void TestUserRules::renameKeepsGrantsOfANamesake()
{
    Fixture f;
    // Both users share the grants of the name "op", so it does not matter which of them locate()
    // finds.
    f.user(QStringLiteral("op"), QStringLiteral("1"), QStringLiteral("O"));
    f.user(QStringLiteral("op"), QStringLiteral("2"), QStringLiteral("O"));
    f.unit(QStringLiteral("Sul"));
    QVERIFY(atualizarestricao(f.c, QStringLiteral("op"), QStringLiteral("Sul"), true));
    f.open();
    QVERIFY(f.users->locate(QStringLiteral("NOME"), QStringLiteral("op")));
    QVERIFY(f.users->edit());
    f.users->setValue(QStringLiteral("NOME"), QStringLiteral("outro"));
    QCOMPARE(saveUser(*f.users, QString()), SaveResult::Saved);
    QCOMPARE(f.grants(QStringLiteral("outro")), QStringList{QStringLiteral("Sul")});
    // With another holder of the old name left, the grants are copied. Moving them, as for a name
    // with a single holder, would take the unit away from the remaining user.
    QCOMPARE(f.grants(QStringLiteral("op")), QStringList{QStringLiteral("Sul")});
}

void TestUserRules::administratorGetsEveryRight()
{
    Fixture f;
    // The row is inserted directly, as no password is checked here. AAD starts as N so that the
    // change to S can be seen at the end.
    QVERIFY(f.db.insert(QStringLiteral("USUARIOS"), {{QStringLiteral("NOME"), QStringLiteral("op")}, {QStringLiteral("SENHA"), QStringLiteral("h")},
                                                      {QStringLiteral("TIPO"), QStringLiteral("O")}, {QStringLiteral("AAD"), QStringLiteral("N")}}));
    f.open();
    // For a user of type O the call must not even put the dataset into edit state, or a later post
    // would write a record nobody changed.
    grantAllRights(*f.users);
    QVERIFY(!f.users->isEditing());  // an operator keeps his rights
    QVERIFY(f.users->edit());
    f.users->setValue(QStringLiteral("TIPO"), QStringLiteral("A"));
    // The type is read from the edited record, before it is posted: the table still says O at this
    // point.
    grantAllRights(*f.users);
    for (const Right& r : rights())
        QCOMPARE(f.users->asString(QLatin1String(r.column)), QStringLiteral("S"));
    // grantAllRights changes the fields but leaves the posting to its caller.
    QVERIFY(f.users->post());
    QCOMPARE(f.count(QStringLiteral("select count(*) from USUARIOS where AAD = 'S' and PRC = 'S'")), 1);
}

void TestUserRules::passwordChange()
{
    Fixture f;
    // Three users cover both ways to hit the wrong row: one shares the name but not the password,
    // another shares the password but not the name.
    f.user(QStringLiteral("ana"), QStringLiteral("velha"), QStringLiteral("O"));
    f.user(QStringLiteral("ana"), QStringLiteral("da outra"), QStringLiteral("O"));
    f.user(QStringLiteral("bia"), QStringLiteral("velha"), QStringLiteral("O"));
    f.open();
    const QString ana = QStringLiteral("ana");
    // The new password and its repetition differ in the case of one letter, which is enough for a
    // mismatch.
    QCOMPARE(changePassword(*f.users, ana, QStringLiteral("velha"), QStringLiteral("nova"), QStringLiteral("Nova")), PasswordChange::Mismatch);
    QCOMPARE(passwordMessage(PasswordChange::Mismatch), QStringLiteral("Senhas não conferem"));
    QCOMPARE(changePassword(*f.users, ana, QStringLiteral("errada"), QStringLiteral("nova"), QStringLiteral("nova")), PasswordChange::WrongCurrent);
    // Two empty entries agree with each other, so this is reported as Empty and not as Mismatch.
    QCOMPARE(changePassword(*f.users, ana, QStringLiteral("velha"), QString(), QString()), PasswordChange::Empty);
    // The namesake's password would make two equal users.
    QCOMPARE(changePassword(*f.users, ana, QStringLiteral("velha"), QStringLiteral("da outra"), QStringLiteral("da outra")), PasswordChange::Duplicate);
    QCOMPARE(changePassword(*f.users, ana, QStringLiteral("velha"), QStringLiteral("nova"), QStringLiteral("nova")), PasswordChange::Changed);
    QCOMPARE(passwordMessage(PasswordChange::Changed), QStringLiteral("Senha alterada com sucesso.\nNa próxima vez que se logar utilize-a."));
    QVERIFY(f.users->refresh());
    // findUser gives a position of zero or more for a match of name and password, and -1 for none,
    // so the first row counts as found too.
    QVERIFY(findUser(*f.users, ana, QStringLiteral("nova")) >= 0);
    QCOMPARE(findUser(*f.users, ana, QStringLiteral("velha")), -1);
    QVERIFY(findUser(*f.users, ana, QStringLiteral("da outra")) >= 0);  // the namesake is untouched
    // This user had the same old password as the one changed, so the update must have been limited
    // to a single row.
    QVERIFY(findUser(*f.users, QStringLiteral("bia"), QStringLiteral("velha")) >= 0);
    QCOMPARE(f.rowsNamed(ana), 2);
}

void TestUserRules::passwordChangeOfAnOlderDatabase()
{
    Fixture f;
    // The password is stored here as plain text instead of a hash, and has to be accepted as the
    // current one.
    QVERIFY(f.db.insert(QStringLiteral("USUARIOS"), {{QStringLiteral("NOME"), QStringLiteral("ana")}, {QStringLiteral("SENHA"), QStringLiteral("texto")},
                                                      {QStringLiteral("TIPO"), QStringLiteral("O")}}));
    f.open();
    // Plain text is compared with regard to case, just as a hash would tell the two spellings
    // apart.
    QCOMPARE(findUser(*f.users, QStringLiteral("ana"), QStringLiteral("Texto")), -1);
    QCOMPARE(changePassword(*f.users, QStringLiteral("ana"), QStringLiteral("texto"), QStringLiteral("nova"), QStringLiteral("nova")),
             PasswordChange::Changed);
    // The change replaces the plain text with a hash, so an old row is converted when its password
    // is changed. The table has one row, hence no condition on the name.
    QVERIFY(PasswordHash::verify(QStringLiteral("nova"), f.db.scalar(QStringLiteral("select SENHA from USUARIOS")).toString()));
}

QTEST_MAIN(TestUserRules)
#include "tst_user_rules.moc"
