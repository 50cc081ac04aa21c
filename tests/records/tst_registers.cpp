/*
 * Runs the declared registers against a Firebird test database and checks what renaming, deleting,
 * adding and showing rows does to the stored data. A test typically takes a declaration by form
 * name, seeds a row and the columns that name it, positions the module's dataset there, and drives
 * a RegisterEngine over that dataset, directly or through a CadastroPadrao window. Questions and
 * notices go to a ScriptedPrompter, so answers are scripted before the call that asks. Results are
 * read back by SQL as well as from the dataset, which may hold edits not yet stored.
 */
#include "Screenshot.h"
#include "BusinessUnits.h"
#include "CadastroPadrao.h"
#include "ReferenceRegisters.h"
#include "RegisterEngine.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "db/Dataset.h"
#include "keys/KeyRenameService.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Both register modules on one fresh database, answering through a scripted prompter.
struct RegisterFixture {
    // Declared before the modules, so it is constructed before they connect to it and destroyed
    // after them.
    TestDatabase db;
    ScriptedPrompter prompter;
    TDM2 dm2;
    TDM3 dm3;
    QSqlDatabase direct;
    // Starts above the sample keys of kv() (5 to 11), so that a filler number cannot be mistaken
    // for a key under test; the first insert uses 101.
    int serial = 100;

    RegisterFixture()
    {
        dm2.setPrompter(&prompter);
        dm3.setPrompter(&prompter);
        QString error;
        const DatabaseCredentials credentials = DatabaseCredentials::fromSettings(nullptr);
        // The || stops at the first failure, so dm3 is not connected when dm2 fails. A failure is
        // only logged here, since a constructor has no result to return.
        if (!dm2.connectTo(db.path(), credentials, &error) || !dm3.connectTo(db.path(), credentials, &error))
            qWarning("%s", qPrintable(error));
        direct = db.connect();
    }

    DataModule* module(const RegisterDeclaration& d)
    {
        // Anything other than "DM3" falls to dm2, so a declaration for a third module would need
        // its own case here.
        return d.module == QLatin1String("DM3") ? static_cast<DataModule*>(&dm3) : static_cast<DataModule*>(&dm2);
    }

    RegisterEngine engine(const RegisterDeclaration& d)
    {
        DataModule* m = module(d);
        // Takes the dataset by the same name as openOn(), so the engine works on the row that
        // openOn() positioned. The engine is handed the address of the fixture's prompter, so the
        // fixture must outlive it: declare the fixture first in a test.
        return RegisterEngine(d, m->dataset(d.dataset), m->database(), &prompter);
    }

    // One row of `table` with `column` = value; every other NOT NULL column gets a value of its
    // type that no other row of the test uses.
    bool insertReference(const QString& table, const QString& column, const QVariant& value)
    {
        QSqlQuery q(direct);
        // Reads the required columns from the system catalogue. A column can be NOT NULL by itself
        // or through its domain, hence the two flags. Computed columns are left out because they
        // cannot be inserted into. TRIM removes the padding of the catalogue's fixed-width names,
        // without which the comparison with `column` below would fail.
        q.prepare(QStringLiteral(
            "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = ? AND (rf.RDB$NULL_FLAG = 1 OR f.RDB$NULL_FLAG = 1) "
            "AND f.RDB$COMPUTED_BLR IS NULL"));
        // Compared with the catalogue as a plain string, so the name must be written as it is
        // stored there, which is upper case for tables created without quotes.
        q.addBindValue(table);
        if (!q.exec())
            return false;
        QVariantMap row{{column, value}};
        // One number serves the whole row and rises with each insert. The first row gets 101 in
        // numeric columns, 12 April 2026 (1 January plus 101 days) in date columns and "R101" in
        // text columns.
        const int n = ++serial;
        while (q.next()) {
            const QString name = q.value(0).toString();
            // The tested column already has its value; inserting a filler would overwrite it in
            // the map.
            if (name == column)
                continue;
            // The cases are Firebird's field type codes: the first group takes the number itself,
            // the next two a date and a date with time. Other types fall to the text filler, so a
            // required column whose type does not accept text like "R101" needs a case of its own.
            switch (q.value(1).toInt()) {
            case 7: case 8: case 16: case 10: case 27: row.insert(name, n); break;
            case 12: row.insert(name, QDate(2026, 1, 1).addDays(n)); break;
            case 35: row.insert(name, QDateTime(QDate(2026, 1, 1).addDays(n), QTime(8, 0))); break;
            default: row.insert(name, QStringLiteral("R%1").arg(n));
            }
        }
        return db.insert(table, row);
    }

    int count(const QString& table, const QString& column, const QVariant& value)
    {
        // Table and column are spliced into the text because SQL parameters can stand only for
        // values; the value itself is bound.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {value}).toInt();
    }

    // The register row `key` and one reference in every rename column.
    void seed(const RegisterDeclaration& d, const QVariant& key)
    {
        // QVERIFY leaves the function it stands in, which is why this helper returns void. It
        // inserts a separate row per rename column, so where two of them share a table, the other
        // one holds a filler or is left out of the insert, and counting the key in either column
        // still gives 1.
        QVERIFY(insertReference(d.table, d.key, key));
        for (const ColumnRef& c : d.renames)
            QVERIFY2(insertReference(c.table, c.column, key), qPrintable(c.table + "." + c.column));
    }

    Dataset* openOn(const RegisterDeclaration& d, const QVariant& key)
    {
        // The dataset belongs to the module, so callers must not delete it. Null covers three
        // cases: an unknown dataset, a failed reopen and a key that was not found. Reopening first
        // makes rows inserted behind the dataset's back visible to locate().
        Dataset* t = module(d)->dataset(d.dataset);
        if (!t || !t->reopen() || !t->locate(d.key, key))
            return nullptr;
        return t;
    }
};

// Every register kept with the register window: the reference registers and the business units.
RegisterDeclaration declarationOf(const QString& form)
{
    // The business units are declared apart from the reference registers, so they have to be
    // picked out by form name here and added by hand wherever a test walks through the registers.
    return form == QLatin1String("TForm11") ? businessUnitsDeclaration() : ReferenceRegisters::byForm(form);
}

void addRegisterRows()
{
    // Only the form name travels as test data; the test rebuilds the declaration from it with
    // declarationOf(). The name also serves as the row's tag, so one register can be run alone.
    QTest::addColumn<QString>("form");
    for (const ReferenceRegister& r : ReferenceRegisters::all())
        QTest::newRow(qPrintable(r.declaration.formName)) << r.declaration.formName;
    QTest::newRow("TForm11") << QStringLiteral("TForm11");
}

// The sample keys of the tests, as numbers for a register with a numeric key.
QVariant kv(const RegisterDeclaration& d, const char* name)
{
    // The numbers differ from one another, stay below the fixture's filler numbers and avoid 0, 1
    // and 999, which the phases test treats as reserved. A name missing from this table would come
    // back as 0, so add new sample names here before using them with a numeric key.
    static const QHash<QString, int> numbers{{"VELHO", 5},  {"NOVO", 7},   {"OUTRO", 8},
                                             {"USADO", 9},  {"LIVRE", 10}, {"MESMO", 11}};
    // For example, "VELHO" becomes 5 in a register with a numeric key and stays the text "VELHO"
    // in the others.
    if (d.integerKey)
        return numbers.value(QString::fromLatin1(name));
    return QString::fromLatin1(name);
}

// A text field of the member besides the key, to show that its edit survives.
QString otherTextField(const RegisterDeclaration& d)
{
    // The first match in declaration order wins. Callers have to handle the empty string, which
    // means that the register has no such field.
    for (const RegisterField& f : d.fields)
        if (f.kind == RegisterField::Kind::Text || f.kind == RegisterField::Kind::Upper)
            return f.field;
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. Tests that touch the database build their own fixture, so rows,
// triggers and scripted answers do not carry over from one run to the next.
class RegistersTest : public QObject {
    Q_OBJECT
private slots:
    void renameMovesEveryReference_data() { addRegisterRows(); }
    void renameMovesEveryReference()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        RegisterFixture fx;
        fx.seed(d, kv(d, "VELHO"));
        Dataset* t = fx.openOn(d, kv(d, "VELHO"));
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        const QString other = otherTextField(d);
        // Called while the row still holds the old key, as happens when the user enters the key
        // edit. The new value is set afterwards, and keyLeft() then decides what becomes of it.
        engine.keyEntered();
        QVERIFY(t->edit());
        // A second edit is left pending during the rename, to show that moving the key neither
        // discards nor stores it too early.
        if (!other.isEmpty())
            QVERIFY(t->setValue(other, "EDIT"));
        QVERIFY(t->setValue(d.key, kv(d, "NOVO")));
        // Only registers that declare a question ask before moving the references; the others must
        // rename without an answer.
        if (!d.renameQuestion.isEmpty())
            fx.prompter.answer(true);
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Renamed);

        // Both sides are counted: one row under the new key shows that it arrived, none under the
        // old key shows that it was moved and not copied.
        QCOMPARE(fx.count(d.table, d.key, kv(d, "NOVO")), 1);
        QCOMPARE(fx.count(d.table, d.key, kv(d, "VELHO")), 0);
        for (const ColumnRef& c : d.renames) {
            QCOMPARE(fx.count(c.table, c.column, kv(d, "NOVO")), 1);
            QCOMPARE(fx.count(c.table, c.column, kv(d, "VELHO")), 0);
        }
        // The window stays on the renamed row with the user's other edits still pending.
        QCOMPARE(t->value(d.key).toString(), kv(d, "NOVO").toString());
        if (!other.isEmpty()) {
            QVERIFY(t->isEditing());
            QCOMPARE(t->value(other).toString(), QStringLiteral("EDIT"));
            engine.closePost();
            // Asks the table and not the dataset, which would show "EDIT" even if closePost() had
            // stored nothing.
            QCOMPARE(fx.db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(other, d.table, d.key), {kv(d, "NOVO")})
                         .toString(),
                     QStringLiteral("EDIT"));
        }
    }

    void renameOntoExistingKeyMovesNothing_data() { addRegisterRows(); }
    void renameOntoExistingKeyMovesNothing()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        RegisterFixture fx;
        fx.seed(d, kv(d, "VELHO"));
        // The second row has no references of its own, so any reference found under its key later
        // must have been moved there by mistake.
        QVERIFY(fx.insertReference(d.table, d.key, kv(d, "OUTRO")));
        Dataset* t = fx.openOn(d, kv(d, "VELHO"));
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        engine.keyEntered();
        QVERIFY(t->edit());
        QVERIFY(t->setValue(d.key, kv(d, "OUTRO")));
        // A Yes is at hand, but it must not matter: a key that belongs to another row is refused
        // even if the user would agree to the rename.
        fx.prompter.answer(true);
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Taken);
        QVERIFY(fx.prompter.texts().contains(KeyRenameService::takenValueMessage(kv(d, "OUTRO"))));
        // The refused value is taken back from the row. Otherwise the closePost() below would try
        // to store a duplicate key.
        QCOMPARE(t->value(d.key).toString(), kv(d, "VELHO").toString());
        engine.closePost();
        QCOMPARE(fx.count(d.table, d.key, kv(d, "VELHO")), 1);
        QCOMPARE(fx.count(d.table, d.key, kv(d, "OUTRO")), 1);
        for (const ColumnRef& c : d.renames) {
            QCOMPARE(fx.count(c.table, c.column, kv(d, "VELHO")), 1);
            QCOMPARE(fx.count(c.table, c.column, kv(d, "OUTRO")), 0);
        }
    }

    // "Não" to moving the references, even after a refused name: the row keeps its name, so that
    // the contracts and child rows that name it still name a row that exists, and it says so.
    void declinedRenameKeepsTheRowAndItsReferences_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("TForm11 business units") << QStringLiteral("TForm11");
        QTest::newRow("TForm23 managers") << QStringLiteral("TForm23");
    }
    void declinedRenameKeepsTheRowAndItsReferences()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        // The test has meaning only for registers that ask before renaming, and it needs a second
        // field to follow, so both are checked before anything is seeded.
        QVERIFY(!d.renameQuestion.isEmpty());
        const QString other = otherTextField(d);
        QVERIFY(!other.isEmpty());
        RegisterFixture fx;
        fx.seed(d, kv(d, "VELHO"));
        QVERIFY(fx.insertReference(d.table, d.key, kv(d, "OUTRO")));
        Dataset* t = fx.openOn(d, kv(d, "VELHO"));
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        engine.keyEntered();
        QVERIFY(t->edit());
        QVERIFY(t->setValue(other, QStringLiteral("Ana")));
        QVERIFY(t->setValue(d.key, kv(d, "OUTRO")));
        // No answer has been scripted yet: a taken key has to be refused before the rename
        // question comes up.
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Taken);
        QCOMPARE(t->value(d.key).toString(), kv(d, "VELHO").toString());

        // The second attempt follows without another keyEntered(), like a user who stays in the
        // key edit after the refusal. The row must still be in edit mode, or setValue() would
        // fail, and the engine must still measure the new value against "VELHO".
        QVERIFY(t->setValue(d.key, kv(d, "NOVO")));
        fx.prompter.answer(false);
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Declined);
        QCOMPARE(fx.prompter.shown().last().text, QStringLiteral("Nome mantido: VELHO"));
        // The notice about the kept name is the last message, so the question that led to it is
        // the one before, at size - 2.
        QCOMPARE(fx.prompter.shown().at(fx.prompter.shown().size() - 2).text, d.renameQuestion);
        QCOMPARE(t->value(d.key).toString(), kv(d, "VELHO").toString());
        engine.closePost();
        QCOMPARE(fx.count(d.table, d.key, kv(d, "VELHO")), 1);
        QCOMPARE(fx.count(d.table, d.key, kv(d, "NOVO")), 0);
        QCOMPARE(fx.count(d.table, d.key, kv(d, "OUTRO")), 1);
        for (const ColumnRef& c : d.renames) {
            QVERIFY2(fx.count(c.table, c.column, kv(d, "VELHO")) == 1, qPrintable(c.table + "." + c.column));
            QCOMPARE(fx.count(c.table, c.column, kv(d, "NOVO")), 0);
        }
        // The other edit of the row is stored all the same.
        QCOMPARE(fx.db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(other, d.table, d.key), {kv(d, "VELHO")})
                     .toString(),
                 QStringLiteral("Ana"));
    }

    void failingStatementLeavesEverythingAsBefore_data() { addRegisterRows(); }
    void failingStatementLeavesEverythingAsBefore()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        RegisterFixture fx;
        fx.seed(d, kv(d, "VELHO"));
        // The last statement of the cascade fails, after the register row and the others moved.
        const ColumnRef last = d.renames.last();
        QVERIFY(fx.db.exec("CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'"));
        // The trigger fires on any update of the table, whichever column changes. It leaves
        // inserts alone, so it would not disturb seeding.
        QVERIFY(fx.db.exec(QStringLiteral("CREATE TRIGGER T_TESTE_FALHA FOR %1 BEFORE UPDATE AS BEGIN "
                                          "EXCEPTION E_TESTE_FALHA; END").arg(last.table)));
        Dataset* t = fx.openOn(d, kv(d, "VELHO"));
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        engine.keyEntered();
        QVERIFY(t->edit());
        QVERIFY(t->setValue(d.key, kv(d, "NOVO")));
        // The Yes gets registers with a rename question past it, so that the outcome is decided by
        // the failing statement and not by a refusal.
        fx.prompter.answer(true);
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Failed);
        QVERIFY(!fx.prompter.shown().isEmpty());
        QCOMPARE(fx.prompter.shown().last().kind, QStringLiteral("warning"));
        // The register row and the references that were already updated must be back under the old
        // key: the cascade counts as one unit, and a partial move would leave rows naming a key
        // that does not exist.
        QCOMPARE(fx.count(d.table, d.key, kv(d, "VELHO")), 1);
        QCOMPARE(fx.count(d.table, d.key, kv(d, "NOVO")), 0);
        for (const ColumnRef& c : d.renames) {
            QCOMPARE(fx.count(c.table, c.column, kv(d, "VELHO")), 1);
            QCOMPARE(fx.count(c.table, c.column, kv(d, "NOVO")), 0);
        }
        QCOMPARE(t->value(d.key).toString(), kv(d, "VELHO").toString());
    }

    void unchangedKeyKeepsOtherEdits_data() { addRegisterRows(); }
    void unchangedKeyKeepsOtherEdits()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        const QString other = otherTextField(d);
        // Skips only the current data row; the remaining registers still run.
        if (other.isEmpty())
            QSKIP("the register edits its key alone");
        RegisterFixture fx;
        QVERIFY(fx.insertReference(d.table, d.key, kv(d, "MESMO")));
        Dataset* t = fx.openOn(d, kv(d, "MESMO"));
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        // Editing starts before the key is entered, the reverse of the rename tests: passing
        // through the key edit must not disturb an edit already under way.
        QVERIFY(t->edit());
        QVERIFY(t->setValue(other, "ALT"));
        engine.keyEntered();
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Unchanged);
        QVERIFY(t->isEditing());
        QCOMPARE(t->value(other).toString(), QStringLiteral("ALT"));
        engine.closePost();
        QCOMPARE(fx.db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(other, d.table, d.key), {kv(d, "MESMO")})
                     .toString(),
                 QStringLiteral("ALT"));
    }

    void deleteFollowsTheGuard_data() { addRegisterRows(); }
    void deleteFollowsTheGuard()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        RegisterFixture fx;
        // USADO is named in every rename column, LIVRE nowhere, so the two rows cover both sides
        // of the guard with the same engine.
        fx.seed(d, kv(d, "USADO"));
        QVERIFY(fx.insertReference(d.table, d.key, kv(d, "LIVRE")));
        RegisterEngine engine = fx.engine(d);

        // A row that other rows use: refused by guarded members, deleted (with the rows that go
        // with it) by the others.
        QVERIFY(fx.openOn(d, kv(d, "USADO")));
        // A register that checks first must refuse without asking, so no answer is scripted for
        // it.
        if (!d.guardFirst)
            fx.prompter.answer(true);
        const bool deleted = engine.removeCurrent();
        // A member that checks first refuses before asking; the others ask first.
        QCOMPARE(fx.prompter.shown().first().text, d.guardFirst ? d.guardRefusal : d.deleteQuestion);
        // Either kind of guard is enough to refuse. When guardSql is set its own refusal text is
        // expected, even if guardAlso is set too; with guardAlso alone the general message naming
        // the key appears.
        if (!d.guardSql.isEmpty() || !d.guardAlso.isEmpty()) {
            QVERIFY(!deleted);
            QCOMPARE(fx.prompter.shown().last().text,
                     d.guardSql.isEmpty() ? RegisterEngine::inUseMessage(kv(d, "USADO")) : d.guardRefusal);
            QCOMPARE(fx.count(d.table, d.key, kv(d, "USADO")), 1);
        } else {
            QVERIFY(deleted);
            QCOMPARE(fx.count(d.table, d.key, kv(d, "USADO")), 0);
            for (const QString& sql : d.deleteAlso) {
                // Splitting at single spaces, "DELETE FROM T WHERE C = ?" gives T as section 2 and
                // C as section 4. Statements in deleteAlso must keep this shape and spacing for
                // the check to find the right table and column.
                const QString table = sql.section(' ', 2, 2);
                const QString column = sql.section(' ', 4, 4);
                QCOMPARE(fx.count(table, column, kv(d, "USADO")), 0);
            }
        }

        // A row nobody uses goes; a No keeps it.
        QVERIFY(fx.openOn(d, kv(d, "LIVRE")));
        fx.prompter.answer(false);
        QVERIFY(!engine.removeCurrent());
        QCOMPARE(fx.count(d.table, d.key, kv(d, "LIVRE")), 1);
        // After the No the dataset still stands on LIVRE, so the second attempt needs no new
        // locate.
        fx.prompter.answer(true);
        QVERIFY(engine.removeCurrent());
        QCOMPARE(fx.count(d.table, d.key, kv(d, "LIVRE")), 0);
    }

    // Each column that names a register's key refuses the delete on its own; a row named
    // nowhere goes. Every column the key moves with is guarded, unless its rows go with the
    // register row or do not need it (grants of a unit, the free subject of an event).
    void everyNamingColumnGuardsTheDelete_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QList<RegisterDeclaration> all{businessUnitsDeclaration()};
        for (const ReferenceRegister& r : ReferenceRegisters::all())
            all << r.declaration;
        // One data row per guarded column, so a failure names the exact column. A register without
        // guardAlso adds none; guards written as guardSql are exercised by
        // deleteFollowsTheGuard().
        for (const RegisterDeclaration& d : all)
            for (const ColumnRef& c : d.guardAlso)
                QTest::newRow(qPrintable(d.formName + " " + c.table + "." + c.column)) << d.formName << c.table << c.column;
    }
    void everyNamingColumnGuardsTheDelete()
    {
        QFETCH(QString, form);
        QFETCH(QString, table);
        QFETCH(QString, column);
        const RegisterDeclaration d = declarationOf(form);
        RegisterFixture fx;
        QVERIFY(fx.insertReference(d.table, d.key, kv(d, "USADO")));
        // This is the only reference made to the key, so a refusal can come from no other column.
        QVERIFY2(fx.insertReference(table, column, kv(d, "USADO")), qPrintable(table + "." + column));
        QVERIFY(fx.openOn(d, kv(d, "USADO")));
        RegisterEngine engine = fx.engine(d);
        fx.prompter.answer(true);
        QVERIFY(!engine.removeCurrent());
        QCOMPARE(fx.prompter.shown().last().text, RegisterEngine::inUseMessage(kv(d, "USADO")));
        QCOMPARE(fx.count(d.table, d.key, kv(d, "USADO")), 1);

        // Removing that one reference must be enough to free the row, which shows that the refusal
        // came from it and not from something else about the register.
        QVERIFY(fx.db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {kv(d, "USADO")}));
        QVERIFY(fx.openOn(d, kv(d, "USADO")));
        fx.prompter.answer(true);
        QVERIFY(engine.removeCurrent());
        QCOMPARE(fx.count(d.table, d.key, kv(d, "USADO")), 0);
    }

    void everyColumnTheKeyMovesWithIsGuarded_data() { addRegisterRows(); }
    void everyColumnTheKeyMovesWithIsGuarded()
    {
        QFETCH(QString, form);
        const RegisterDeclaration d = declarationOf(form);
        // These are exact pairs of table and column: another column of the same tables would still
        // need a guard.
        const QList<ColumnRef> needNoGuard{{"RESTRITO", "UNIDADENEGOCIO"}, {"EVENTOS", "ASSUNTO"}};
        for (const ColumnRef& c : d.renames) {
            // This check reads only the declarations and opens no database. The spaces around the
            // table name keep it from matching a longer name: " FROM EVENTOS " is not found in "
            // FROM EVENTOS2 ". The column is looked for anywhere in the statement.
            bool guarded = d.guardAlso.contains(c) || needNoGuard.contains(c)
                        || (d.guardSql.contains(" FROM " + c.table + " ", Qt::CaseInsensitive)
                            && d.guardSql.contains(c.column, Qt::CaseInsensitive));
            // A table whose rows are deleted along with the register row needs no guard; here the
            // table alone decides, not the column.
            for (const QString& sql : d.deleteAlso)
                guarded = guarded || sql.section(' ', 2, 2).compare(c.table, Qt::CaseInsensitive) == 0;
            QVERIFY2(guarded, qPrintable(c.table + "." + c.column));
        }
    }

    void failedGuardCountRefusesTheDelete()
    {
        RegisterDeclaration d = ReferenceRegisters::byForm("TForm53");
        // Changes only this local copy of the declaration. The table does not exist, so the count
        // fails instead of returning 0, and the engine must not read that failure as "not in use".
        d.guardSql = "SELECT COUNT(*) FROM TABELA_QUE_NAO_EXISTE WHERE X = ?";
        RegisterFixture fx;
        QVERIFY(fx.insertReference(d.table, d.key, "LIVRE"));
        QVERIFY(fx.openOn(d, "LIVRE"));
        RegisterEngine engine = fx.engine(d);
        // The row has no references and the answer is Yes, so the failed count is the one thing
        // left that can stop the delete.
        fx.prompter.answer(true);
        QVERIFY(!engine.removeCurrent());
        QCOMPARE(fx.prompter.shown().last().text, RegisterEngine::guardFailedMessage());
        QCOMPARE(fx.count(d.table, d.key, "LIVRE"), 1);
    }

    void deleteOnEmptyListSaysSo()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm78");
        RegisterFixture fx;
        fx.db.exec("DELETE FROM TIPOGESTOR");
        // Opened directly, because openOn() returns null when there is no row to locate.
        Dataset* t = fx.dm2.dataset(d.dataset);
        QVERIFY(t->reopen());
        QVERIFY(t->isEmpty());
        RegisterEngine engine = fx.engine(d);
        QVERIFY(!engine.removeCurrent());
        // Comparing the whole list also shows that no delete question was asked.
        QCOMPARE(fx.prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
    }

    void newRowWithTakenKeyGoesToTheStoredRow()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm114");
        RegisterFixture fx;
        QVERIFY(fx.insertReference(d.table, d.key, "VISTORIA"));
        Dataset* t = fx.openOn(d, "VISTORIA");
        QVERIFY(t);
        RegisterEngine engine = fx.engine(d);
        QVERIFY(engine.newRow());
        // A new row starts with this default already filled in, before the user types anything.
        QCOMPARE(t->value("AUTOMATICO").toString(), QStringLiteral("S"));
        engine.keyEntered();
        QVERIFY(t->setValue(d.key, "VISTORIA"));
        QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Taken);
        // Unlike a rename, where the old key is put back and editing goes on, a new row has no old
        // key to return to. It is dropped, and the dataset moves to the stored row that owns the
        // key.
        QVERIFY(!t->isEditing());
        QCOMPARE(t->value(d.key).toString(), QStringLiteral("VISTORIA"));
        QCOMPARE(fx.count(d.table, d.key, "VISTORIA"), 1);
    }

    void phasesKeepTheirReservedNumbers()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm76");
        RegisterFixture fx;
        // Removed first, so that finding it again after show() proves that opening the window puts
        // it back.
        fx.db.exec("DELETE FROM FASES WHERE NUMERO = 999");
        fx.seed(d, 5);
        CadastroPadrao window(d, &fx.dm2);
        window.show();
        // Opening the window brings the suspended phase back.
        QCOMPARE(fx.db.scalar("SELECT FASE FROM FASES WHERE NUMERO = 999").toString(), QStringLiteral("Contrato SUSPENSO"));
        Dataset* t = fx.dm2.dataset(d.dataset);
        // The window's own engine is used, and its messages are expected in the fixture's
        // prompter, which the window can reach only through the data module.
        RegisterEngine& engine = window.engine();

        // Neither typed for another phase nor taken away from its own.
        for (const auto& [from, to] : QList<QPair<int, int>>{{5, 1}, {5, 999}, {999, 12}}) {
            QVERIFY(t->locate("NUMERO", from));
            engine.keyEntered();
            QVERIFY(t->edit());
            QVERIFY(t->setValue("NUMERO", to));
            QCOMPARE(engine.keyLeft(), RegisterEngine::KeyOutcome::Taken);
            QCOMPARE(t->value("NUMERO").toInt(), from);
            // Ends the edit so that the next pair starts from a row at rest.
            t->cancel();
        }
        QCOMPARE(fx.count("REGISTRO", "ATIVO", 5), 1);
        QCOMPARE(fx.count("FASES", "NUMERO", 12), 0);

        // Reserved numbers that have no row in this database are passed over.
        for (int reserved : {0, 1, 999}) {
            if (!t->locate("NUMERO", reserved))
                continue;
            // Clearing the log lets the next comparison demand exactly one message: the refusal,
            // with no question before it although a Yes is waiting.
            fx.prompter.clear();
            fx.prompter.answer(true);
            QVERIFY(!engine.removeCurrent());
            QCOMPARE(fx.prompter.texts(), QStringList{d.reservedDeleteRefusal});
            QCOMPARE(fx.count("FASES", "NUMERO", reserved), 1);
        }
        // In use: refused before any question.
        QVERIFY(t->locate("NUMERO", 5));
        fx.prompter.clear();
        QVERIFY(!engine.removeCurrent());
        QCOMPARE(fx.prompter.texts(), QStringList{d.guardRefusal});
        window.close();
    }

    void currenciesStartWithTheReal()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm60");
        RegisterFixture fx;
        // Starts from an empty table, so the row found later must come from opening and closing
        // the window.
        QVERIFY(fx.db.exec("DELETE FROM MOEDA"));
        CadastroPadrao window(d, &fx.dm2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QPushButton*>("Fecha")->click();
        QCOMPARE(fx.count("MOEDA", "DESCRICAO", "REAL"), 1);
        // The query has no WHERE and relies on the table holding just this one row.
        QCOMPARE(fx.db.scalar("SELECT PLURAL || '/' || SIMBOLO FROM MOEDA").toString(), QStringLiteral("REAIS/R$"));
    }

    void managersReminderRules()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm23");
        RegisterFixture fx;
        // ANA has no value for ENVIAEMAIL while RUI has an explicit "N"; the difference decides
        // who gets reminders below.
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "ANA"}, {"DATAUEMAIL", QDate(2026, 3, 1)}}));
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "RUI"}, {"ENVIAEMAIL", "N"}}));
        QVERIFY(fx.insertReference("GESTORCONTRATO", "RESPONSAVEL", "ANA"));
        // Needs no WHERE, as the row just inserted is the one meant to carry the date.
        QVERIFY(fx.db.exec("UPDATE GESTORCONTRATO SET DATAUEMAIL = '2026-03-01'"));
        CadastroPadrao window(d, &fx.dm2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Dataset* t = fx.dm2.dataset(d.dataset);
        QVERIFY(t->locate("RESPONSAVEL", "ANA"));

        // Leaving the e-mail of a manager with no choice turns the reminders on.
        auto* email = qobject_cast<QLineEdit*>(window.editor("EMAIL"));
        QVERIFY(email);
        email->setFocus();
        QTest::keyClicks(email, "ana@exemplo.com.br");
        // Tab takes the focus out of the edit, and leaving it is what triggers the rule.
        QTest::keyClick(email, Qt::Key_Tab);
        QCOMPARE(t->value("ENVIAEMAIL").toString(), QStringLiteral("S"));

        // "L": a No keeps the dates, a Yes clears them here and in the contracts.
        auto* clear = window.findChild<QPushButton*>("Limpa");
        QVERIFY(clear);
        // No answer is scripted for this first click; the test counts on the prompter treating
        // that as a No.
        clear->click();
        QCOMPARE(fx.count("GESTORCONTRATO", "DATAUEMAIL", QDate(2026, 3, 1)), 1);
        fx.prompter.answer(true);
        clear->click();
        QCOMPARE(fx.count("GESTORCONTRATO", "DATAUEMAIL", QDate(2026, 3, 1)), 0);
        // The manager's own date is cleared in the dataset at once; the stored row is checked
        // after the window is closed.
        QVERIFY(t->isNull("DATAUEMAIL"));

        window.findChild<QPushButton*>("Fecha")->click();
        QCOMPARE(fx.db.scalar("SELECT EMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = 'ANA'").toString(),
                 QStringLiteral("ana@exemplo.com.br"));
        QVERIFY(fx.db.scalar("SELECT DATAUEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = 'ANA'").isNull());
        // Closing gives a frequency to whoever gets reminders, and to nobody else.
        QCOMPARE(fx.db.scalar("SELECT FREQEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = 'ANA'").toInt(), 1);
        QVERIFY(fx.db.scalar("SELECT FREQEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = 'RUI'").isNull());
        saveScreenshot(window, QStringLiteral("TForm23.png"));
    }

    // The window itself: typing a new key into the key edit and leaving it renames; closing
    // stores the row. Rendered for a look.
    void windowRenamesThroughTheKeyEdit()
    {
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm53");
        RegisterFixture fx;
        fx.seed(d, "SERVICOS");
        // A second row, inserted later but first in the alphabet, so that the order can be checked
        // at the end.
        QVERIFY(fx.insertReference(d.table, d.key, "MATERIAL"));
        CadastroPadrao window(d, &fx.dm2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.objectName(), QStringLiteral("TForm53"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Cadastramento de natureza da despesa"));
        Dataset* t = fx.dm2.dataset(d.dataset);
        QVERIFY(t->locate(d.key, "SERVICOS"));
        saveScreenshot(window, QStringLiteral("TForm53.png"));

        QLineEdit* key = window.keyEdit();
        key->setFocus();
        // Focus arrives through the event loop, so the test waits for it before typing.
        QTRY_VERIFY(key->hasFocus());
        // With the old text selected, typing replaces it instead of adding to it.
        key->selectAll();
        QTest::keyClicks(key, "SERVICOS GERAIS");
        QTest::keyClick(key, Qt::Key_Return);  // Enter moves on, which leaves the key edit
        QTRY_VERIFY(!key->hasFocus());
        // No answer was scripted for the rename, so for this register it is expected to go through
        // without one.
        QCOMPARE(fx.count("REGISTRO", "NATUREZADESP", "SERVICOS GERAIS"), 1);
        QCOMPARE(fx.count("NOTAEMPENHO", "NATUREZADESPESA", "SERVICOS GERAIS"), 1);
        QCOMPARE(fx.count(d.table, d.key, "SERVICOS"), 0);

        fx.prompter.answer(true);
        QTest::mouseClick(window.findChild<QPushButton*>("Exclui"), Qt::LeftButton);
        // The references followed the key to "SERVICOS GERAIS", so the guard must still find them
        // under the new name and refuse the delete.
        QCOMPARE(fx.prompter.shown().last().text, d.guardRefusal);
        window.findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!window.isVisible());
        // Read again in key order.
        QVERIFY(t->isOpen());
        t->first();
        QCOMPARE(t->value(d.key).toString(), QStringLiteral("MATERIAL"));
    }

    // No register's grid heads a column with the column's own name («NOMEPRECEDE»): every column
    // shown has a title of its own. Each register holds a row, so that the grid has its columns.
    void noGridColumnIsHeadedByItsName()
    {
        RegisterFixture fx;
        QList<RegisterDeclaration> registers{businessUnitsDeclaration()};
        for (const ReferenceRegister& r : ReferenceRegisters::all())
            registers << r.declaration;
        QStringList raw;
        for (const RegisterDeclaration& d : registers) {
            // One fixture serves all the registers in this loop. The key value can repeat because
            // it goes into each register's own table.
            QVERIFY(fx.insertReference(d.table, d.key, d.integerKey ? QVariant(5) : QVariant(QStringLiteral("GRADE"))));
            CadastroPadrao window(d, fx.module(d));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // A register whose window hides the grid has no headings to check.
            if (!window.grid()->isVisibleTo(&window))
                continue;
            const QAbstractItemModel* model = window.grid()->model();
            QVERIFY2(model && model->rowCount() > 0, qPrintable(d.formName));
            for (int c = 0; c < model->columnCount(); ++c) {
                // Relies on the model's columns standing in the same order as the dataset's
                // fields, so that index c means the same column in both.
                const QString name = window.engine().table()->fields().at(c).name;
                // Offenders are collected and reported together after the loop, so one run names
                // them all instead of stopping at the first.
                if (!window.grid()->isColumnHidden(c) && model->headerData(c, Qt::Horizontal).toString() == name)
                    raw << d.formName + QLatin1Char(' ') + name;
            }
            saveScreenshot(window, QStringLiteral("grid-%1.png").arg(d.formName));
        }
        QVERIFY2(raw.isEmpty(), qPrintable(raw.join(QStringLiteral(", "))));
    }
};

// The windows need the application object that this macro creates. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(RegistersTest)
#include "tst_registers.moc"
