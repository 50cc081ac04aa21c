/*
 * Drives the entity register, the windows opened from it and the gifts report against a test
 * database, then looks at what they show, what they ask and what the tables hold. A fresh fixture
 * and three entities are set up ahead of a test, and the windows work on the fixture's data
 * module. The shared state is the channel between windows: a test puts the entity in hand there
 * before a window is shown, and reads the window's choice back from it. Answers to questions have
 * to be queued before the call that asks, because the prompts are answered within that call.
 */
#include "EntityContactsWindow.h"
#include "EntityDataWindow.h"
#include "EntityRegister.h"
#include "EntityRegisterWindow.h"
#include "EntitySearchWindow.h"
#include "GiftsReport.h"
#include "GiftsWindow.h"
#include "ModuleFixture.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"

#include "data/DM2.h"
#include "dateedit/DateEdit.h"
#include "keys/SchemaColumns.h"
#include "startup/SharedState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stored by init(), whereas kNova is not, so a count of zero for kNova in ENTIDADE shows that no
// rename was written.
const QString kAcme = QStringLiteral("ACME LTDA");
const QString kNova = QStringLiteral("ACME SERVIÇOS LTDA");

// Inserts a row carrying `entity` into `table`, whatever its columns: every column that must
// have a value gets one of its type, ENTIDADE gets the entity.
bool insertEntityRow(TestDatabase& db, const QString& table, const QString& entity, QString* error)
{
    QSqlDatabase c = db.connect(error);
    QSqlQuery q(c);
    // Firebird's catalogue says which columns the table has. Names are trimmed because Firebird
    // pads them with blanks. NOT NULL may be declared on the column or on the domain behind it,
    // and a missing flag is NULL, so COALESCE takes the column's flag, then the domain's, then 0.
    q.prepare(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"));
    // Compared as stored, so the table name must be spelled as in the catalogue, in upper case for
    // unquoted names.
    q.addBindValue(table);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    QVariantMap row;
    while (q.next()) {
        const QString column = q.value(0).toString();
        // Tested before the null flag, so the entity is written even where the column accepts
        // NULL; otherwise such tables would get a row that no rename or deletion test could find.
        if (column == QLatin1String("ENTIDADE")) {
            row.insert(column, entity);
            continue;
        }
        // Nullable columns are left out, which keeps the row to the least the table accepts.
        if (q.value(2).toInt() == 0)
            continue;
        // Picks a value by the catalogue's type code: numbers get 1, dates, times and timestamps a
        // fixed moment, blobs one byte. The default covers text, where a single letter fits
        // whatever the declared length. The values are constant, so a second row in the same table
        // can collide on a key that leaves ENTIDADE out; the tests call this at most once per
        // table.
        switch (q.value(1).toInt()) {
        case 7: case 8: case 16: case 10: case 27: row.insert(column, 1); break;
        case 12: row.insert(column, QDate(2024, 3, 5)); break;
        case 13: row.insert(column, QTime(8, 0)); break;
        case 35: row.insert(column, QDateTime(QDate(2024, 3, 5), QTime(8, 0))); break;
        case 261: row.insert(column, QByteArray("x")); break;
        default: row.insert(column, QStringLiteral("X")); break;
        }
    }
    // insert() reports just success or failure here, so the message names the table to show which
    // one refused the row.
    if (!db.insert(table, row)) {
        *error = QStringLiteral("insert into ") + table + QStringLiteral(" failed");
        return false;
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data supplies
// the rows for the test of the same name, which then runs once per row.
class TestEntities : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so rows written by one case are not
    // seen by the next.
    void init();
    void cleanup();

    void renameReachesEveryTableThatCarriesAnEntity();
    void renameMovesEveryRowInOneTransaction();
    void failingRenameStatementLeavesEverythingAsItWas();
    void renameOntoAnExistingEntityIsRefused();
    void declinedRenameKeepsTheReferences();
    void deletion_data();
    void deletion();
    void usersWithoutTheRightOnlyLook_data();
    void usersWithoutTheRightOnlyLook();
    void searchesNeverFilterTheSharedEntityDataset();
    void hubHandsTheRowsEntityToItsWindows();
    void sharedEntityDatasetsGoBackWhereTheyStood();
    void masterDataRowIsStartedAndStoredForTheEntityInHand();
    void contactsBelongToTheEntityInHand();
    void giftsReportPeriod_data();
    void giftsReportPeriod();
    void giftsReportRefusesBadDates_data();
    void giftsReportRefusesBadDates();
    void giftsReportReadBack();
    void noWindowCreatesTheSettingsRow();
    void renderWindows();

private:
    // Shorthand for the fixture's count; the values are bound to the question marks of the
    // statement in order.
    int count(const QString& sql, const QVariantList& values = {}) { return f->count(sql, values); }
    std::unique_ptr<EntityRegisterWindow> registerWindow();
    void addEntity(const QString& name, const QString& type = {});

    // Owns the database, the data module and the prompter. Windows hold pointers into it, so they
    // have to be gone before cleanup() resets it; being locals of the tests, they are.
    std::unique_ptr<ModuleFixture<TDM2>> f;
    // Handed to the windows, which write to it as well as read it: after a rename, a pick or a
    // deletion the tests find the new entity in EntidadeAtual.
    SharedState state;
};

void TestEntities::init()
{
    f = std::make_unique<ModuleFixture<TDM2>>();
    QVERIFY(f->db.isValid());
    QVERIFY(f->connect());
    // From here on questions and warnings go to the fixture's prompter, which gives the queued
    // answers and records the texts, so no dialog waits for a user.
    Prompter::setInstance(&f->prompter);
    // The member outlives a single test, so it is replaced by a fresh one; user rights or an
    // entity left by the previous test would change what the next window does.
    state = SharedState();
    // The type is stored before the entity that names it.
    QVERIFY(f->db.insert(QStringLiteral("TIPOENTIDADE"), {{"TIPO", "Fornecedor"}}));
    // Later numbers rest on these three names. The register counts 3, "cme" matches one name and "
    // sa" matches two, and in name order they stand as ACME, BETA, OUTRA. ACME alone has a type,
    // which the type picker test expects to find unchanged.
    addEntity(kAcme, QStringLiteral("Fornecedor"));
    addEntity(QStringLiteral("BETA SA"));
    addEntity(QStringLiteral("OUTRA SA"));
}

void TestEntities::cleanup()
{
    // The handler installed by a report test captures that test's local variables, which no longer
    // exist at this point, so it is removed before anything else could call it.
    setReportPreviewHandler({});
    // The prompter belongs to the fixture: the global pointer is cleared before the fixture is
    // destroyed, or it would dangle.
    Prompter::setInstance(nullptr);
    f.reset();
}

void TestEntities::addEntity(const QString& name, const QString& type)
{
    // With an empty type the column is left out of the insert altogether instead of being written
    // as an empty string.
    QVariantMap row{{"ENTIDADE", name}};
    if (!type.isEmpty())
        row.insert(QStringLiteral("TIPO"), type);
    // On failure QVERIFY records the error and returns from this helper; it does not by itself
    // return from the caller.
    QVERIFY(f->db.insert(QStringLiteral("ENTIDADE"), row));
}

// Builds the window and shows it with the opening of other windows stubbed out. Rights and the
// entity in hand must be in the state before the call, since the window has already used them when
// it is returned.
std::unique_ptr<EntityRegisterWindow> TestEntities::registerWindow()
{
    auto w = std::make_unique<EntityRegisterWindow>(f->dm.get(), state);
    // Replaced before the window is shown, so a click that opens another form does nothing here.
    // Tests that care about the opened form install their own function.
    w->openWindow = [](const QString&, QWidget*) {};
    w->show();
    return w;
}

void TestEntities::renameReachesEveryTableThatCarriesAnEntity()
{
    // The rename list is the schema's, not a list someone keeps: every table with an ENTIDADE
    // column but the register itself, the contract's payments and notes included.
    const QList<ColumnRef> refs = EntityRegister::referenceColumns(f->dm->database());
    QStringList tables;
    for (const ColumnRef& c : refs) {
        QCOMPARE(c.column, QStringLiteral("ENTIDADE"));
        tables << c.table;
    }
    // The expected list is derived from the schema by a second route and then loses the register
    // itself, whose own key is changed by the edit and not as a reference. The comparison covers
    // the order of the tables too.
    QStringList expected = SchemaColumns::tablesWithColumns(f->dm->database(), {QStringLiteral("ENTIDADE")});
    expected.removeAll(QStringLiteral("ENTIDADE"));
    QCOMPARE(tables, expected);
    // Known tables are named outright because both lists come from the catalogue: two empty lists
    // would be equal and the comparison above would pass.
    for (const char* t : {"REGISTRO", "PAGAMENTOS", "NOTAEMPENHO", "GESTORCONTRATO", "CONTATOS", "BRINDES",
                          "TRIBENTIDADE", "DADOSENTIDADE", "LOTEENTIDADE", "SELECIONADOS"})
        QVERIFY2(tables.contains(QLatin1String(t)), t);
    // The declaration must carry the same references, so that what was checked here is also what
    // it lists for renaming.
    QCOMPARE(EntityRegister::declaration(f->dm->database()).renames, refs);
}

void TestEntities::renameMovesEveryRowInOneTransaction()
{
    // Taken from the schema, so a table that later gains an ENTIDADE column joins this test
    // without an edit here. The register is in the list too, but init() has already given it
    // ACME's row, hence the skip in the loop.
    const QStringList tables = SchemaColumns::tablesWithColumns(f->dm->database(), {QStringLiteral("ENTIDADE")});
    for (const QString& t : tables) {
        if (t == QLatin1String("ENTIDADE"))
            continue;
        QString error;
        QVERIFY2(insertEntityRow(f->db, t, kAcme, &error), qPrintable(error));
    }
    bool renamed = false;
    auto w = registerWindow();
    // The flag is set before the comparisons because a failing QCOMPARE returns from the lambda,
    // and the test would then also wrongly report that the callback never ran.
    w->entityRenamed = [&](const QString& from, const QString& to) {
        renamed = true;
        QCOMPARE(from, kAcme);
        QCOMPARE(to, kNova);
    };
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    // The calls follow a user's steps: unlock the window, enter the key edit, change the name,
    // leave the edit. The rename happens on leaving, so the answer is queued just before
    // keyEditLeft().
    w->unlock();
    w->keyEditEntered();
    QVERIFY(w->entities()->edit());
    QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), kNova));
    f->prompter.answer(true);
    w->keyEditLeft();
    QVERIFY(renamed);
    QVERIFY(f->prompter.texts().contains(QStringLiteral("Modifica entidade em todos os registros para este que foi alterado")));
    // Here the register is not skipped. With one ACME row per table, a full move gives 0 rows
    // under the old name and exactly 1 under the new; a row copied instead of moved would fail the
    // first count, a lost one the second.
    for (const QString& t : tables) {
        QCOMPARE_EQ(count(QStringLiteral("select count(*) from %1 where ENTIDADE = ?").arg(t), {kAcme}), 0);
        QVERIFY2(count(QStringLiteral("select count(*) from %1 where ENTIDADE = ?").arg(t), {kNova}) == 1, qPrintable(t));
    }
    // The rename must also reach the shared state and the window's own dataset, or the next window
    // would be opened for a name that no longer exists.
    QCOMPARE(state.EntidadeAtual, kNova);
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), kNova);
}

void TestEntities::failingRenameStatementLeavesEverythingAsItWas()
{
    // A contact left behind by an entity deleted earlier already bears the new name: moving
    // ACME's contact of the same name onto it breaks the contacts' key half-way through.
    for (const char* t : {"REGISTRO", "PAGAMENTOS", "BRINDES", "DADOSENTIDADE", "TRIBENTIDADE"}) {
        QString error;
        QVERIFY2(insertEntityRow(f->db, QLatin1String(t), kAcme, &error), qPrintable(error));
    }
    // Both contacts are called Ana and differ in the entity. Renaming ACME would turn the first
    // into a second (Ana, kNova), which the key does not allow.
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Ana"}, {"ENTIDADE", kAcme}}));
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Ana"}, {"ENTIDADE", kNova}}));

    bool renamed = false;
    auto w = registerWindow();
    w->entityRenamed = [&](const QString&, const QString&) { renamed = true; };
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    w->unlock();
    w->keyEditEntered();
    QVERIFY(w->entities()->edit());
    QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), kNova));
    // The question is answered Yes, so what stops the rename is the database and not the user.
    f->prompter.answer(true);
    w->keyEditLeft();
    // The callback announces completed renames, so a rename that failed must not reach it.
    QVERIFY(!renamed);
    QCOMPARE(f->prompter.shown().last().kind, QStringLiteral("warning"));
    // The register and the child tables are counted alike: the new name has no entity, and the
    // tables in the loop have one ACME row each, including those whose update could have run
    // before the contacts failed.
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kNova}), 0);
    for (const char* t : {"REGISTRO", "PAGAMENTOS", "BRINDES", "DADOSENTIDADE", "TRIBENTIDADE", "CONTATOS"})
        QVERIFY2(count(QStringLiteral("select count(*) from %1 where ENTIDADE = ?").arg(QLatin1String(t)), {kAcme}) == 1, t);
    // Undoing the change in the database is not enough: the dataset must show the old name again,
    // or a later save would write the new one.
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), kAcme);
}

void TestEntities::renameOntoAnExistingEntityIsRefused()
{
    for (const char* t : {"REGISTRO", "CONTATOS", "GESTORCONTRATO"}) {
        QString error;
        QVERIFY2(insertEntityRow(f->db, QLatin1String(t), kAcme, &error), qPrintable(error));
    }
    auto w = registerWindow();
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    w->unlock();
    w->keyEditEntered();
    QVERIFY(w->entities()->edit());
    QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("BETA SA")));
    // A Yes is queued although no question is expected. If one were asked, the rename would go
    // ahead and the checks below would notice it.
    f->prompter.answer(true);
    w->keyEditLeft();
    // Refused before any question: nothing to confirm, nothing moved, both entities stay.
    for (const auto& s : f->prompter.shown())
        QVERIFY(s.kind != QLatin1String("confirm"));
    // Both names are counted together: 2 means that neither entity vanished and the two were not
    // merged into one.
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE in (?, ?)"), {kAcme, QStringLiteral("BETA SA")}), 2);
    for (const char* t : {"REGISTRO", "CONTATOS", "GESTORCONTRATO"})
        QVERIFY2(count(QStringLiteral("select count(*) from %1 where ENTIDADE = ?").arg(QLatin1String(t)), {kAcme}) == 1, t);
    // Locking has to succeed after the refusal, and ACME is counted again afterwards in case
    // locking stored the refused name.
    QVERIFY(w->lock());
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
}

// "Não" to moving the references, after a name refused as another entity's: the entity keeps
// its name, so that its contracts and child rows still name it, and the window says so.
void TestEntities::declinedRenameKeepsTheReferences()
{
    const QStringList tables{QStringLiteral("REGISTRO"), QStringLiteral("CONTATOS"), QStringLiteral("CONTATOREG"),
                             QStringLiteral("GESTORCONTRATO"), QStringLiteral("ADITIVOS"), QStringLiteral("DADOSENTIDADE")};
    for (const QString& t : tables) {
        QString error;
        QVERIFY2(insertEntityRow(f->db, t, kAcme, &error), qPrintable(error));
    }
    auto w = registerWindow();
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    w->unlock();
    w->keyEditEntered();
    QVERIFY(w->entities()->edit());
    // First a name that belongs to another entity. It is put back to ACME, and the edit goes on:
    // the next name is set without a second keyEditEntered() or edit(), so the refusal must leave
    // the window ready for another attempt.
    QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("BETA SA")));
    w->keyEditLeft();
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), kAcme);

    // Drops the messages of the refused name, so that the exact comparison below sees just those
    // of the second attempt.
    f->prompter.clear();
    QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), kNova));
    f->prompter.answer(false);
    w->keyEditLeft();
    // The whole list is compared, which fixes the order as well: first the question, then the
    // notice that the name was kept.
    QCOMPARE(f->prompter.texts(), (QStringList{QStringLiteral("Modifica entidade em todos os registros para este que foi alterado"),
                                               QStringLiteral("Nome mantido: ACME LTDA")}));
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), kAcme);
    QCOMPARE(state.EntidadeAtual, kAcme);
    // Locking ends the edit. The counts that follow show that the declined name was not stored at
    // that late point either.
    QVERIFY(w->lock());
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kNova}), 0);
    for (const QString& t : tables)
        QVERIFY2(count(QStringLiteral("select count(*) from %1 where ENTIDADE = ?").arg(t), {kAcme}) == 1, qPrintable(t));
}

void TestEntities::deletion_data()
{
    QTest::addColumn<bool>("withContract");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    // The answer is Yes and still nothing is deleted: an existing contract outweighs it.
    QTest::newRow("with a contract") << true << true << false;
    QTest::newRow("without contracts") << false << true << true;
    QTest::newRow("answered No") << false << false << false;
}

void TestEntities::deletion()
{
    QFETCH(bool, withContract);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QString error;
    // A row in REGISTRO is what makes the window say that the entity has contracts.
    if (withContract)
        QVERIFY2(insertEntityRow(f->db, QStringLiteral("REGISTRO"), kAcme, &error), qPrintable(error));
    for (const char* t : {"DADOSENTIDADE", "DOCCONTRATO", "CONTATOS"})
        QVERIFY2(insertEntityRow(f->db, QLatin1String(t), kAcme, &error), qPrintable(error));

    auto w = registerWindow();
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    f->prompter.answer(answer);
    w->deleteEntity();
    // The question is asked in each of the three cases, even with a contract; the contract message
    // appears exactly when there is one.
    QVERIFY(f->prompter.texts().contains(QStringLiteral("Vai excluir esta entidade")));
    QCOMPARE(f->prompter.texts().contains(QStringLiteral("Existem contratos cadastrados para esta entidade!")), withContract);
    // One row per table was stored, so the count is 0 after a deletion and 1 otherwise. For a
    // contract answered Yes, deleted is false and left is 1: the child rows stay along with the
    // entity.
    const int left = deleted ? 0 : 1;
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kAcme}), left);
    QCOMPARE(count(QStringLiteral("select count(*) from DADOSENTIDADE where ENTIDADE = ?"), {kAcme}), left);
    QCOMPARE(count(QStringLiteral("select count(*) from DOCCONTRATO where ENTIDADE = ?"), {kAcme}), left);
    if (deleted) {
        // The window shows the next entity, locked, and that entity is the one in hand.
        QVERIFY(w->isLocked());
        // The state must move on with the window, or child windows would open for the deleted
        // entity.
        QCOMPARE(state.EntidadeAtual, w->entities()->asString(QStringLiteral("ENTIDADE")));
        QVERIFY(state.EntidadeAtual != kAcme);
    }
}

void TestEntities::usersWithoutTheRightOnlyLook_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("registers");
    // Adding is a separate right from editing and deleting: the consultation user has none of
    // them, while the operator may add an entity but not change or remove one.
    QTest::addColumn<bool>("mayAdd");
    QTest::newRow("consultation user") << "C" << "S" << false;
    QTest::newRow("operator without the registers' right") << "O" << "N" << true;
}

void TestEntities::usersWithoutTheRightOnlyLook()
{
    // The register is reached from the contracts overview too, whatever the user's rights.
    QFETCH(QString, type);
    QFETCH(QString, registers);
    QFETCH(bool, mayAdd);
    const QString noPermission = QStringLiteral("Sem permissão para acessar este módulo");
    QString error;
    QVERIFY2(insertEntityRow(f->db, QStringLiteral("REGISTRO"), kAcme, &error), qPrintable(error));
    // The rights are set before the window is built, so the state of its buttons already reflects
    // them.
    state.UsuarioTipo = type;
    state.PermissaoCGS = registers;
    auto w = registerWindow();
    QVERIFY(w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme));
    // Buttons are found by object name. A disabled button is just the first barrier; the calls
    // further down go past the buttons and test the methods themselves.
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("Exclui"))->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("Edita"))->isEnabled());
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Nova"))->isEnabled(), mayAdd);

    // The rename: "Edita" is refused, and so is a new name left in the key edit.
    w->unlock();
    QVERIFY(w->isLocked());
    w->keyEditEntered();
    // Either outcome is accepted here: the dataset may refuse the edit, or take the name and have
    // it refused on leaving the key edit. What matters is the table contents counted at the end.
    if (w->entities()->edit()) {
        w->entities()->setValue(QStringLiteral("ENTIDADE"), kNova);
        f->prompter.answer(true);
        w->keyEditLeft();
    }
    // The deletion, answered Yes should it be asked.
    f->prompter.answer(true);
    w->deleteEntity();
    w->newEntity();
    // A user who may add now has a new entity without a name, and lock() is allowed to fail on it.
    // For the user who may not add, nothing was started and locking must succeed.
    QVERIFY(w->lock() || mayAdd);
    w->close();
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = ?"), {kNova}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from REGISTRO where ENTIDADE = ?"), {kAcme}), 1);
    // Still the three entities from init(): the nameless one begun by the operator was not stored
    // when the window closed.
    QCOMPARE(count(QStringLiteral("select count(*) from ENTIDADE")), 3);
    QVERIFY(!f->prompter.texts().contains(QStringLiteral("Vai excluir esta entidade")));
    // At least one refusal for unlocking and one for deleting, which makes 2; the consultation
    // user is also refused a new entity, which makes 3. A lower bound is used because the rename
    // attempt may add another.
    QVERIFY(f->prompter.texts().count(noPermission) >= (mayAdd ? 2 : 3));
}

void TestEntities::searchesNeverFilterTheSharedEntityDataset()
{
    // The module's entity dataset stands where the main window put it: on one entity.
    auto* shared = f->dm->table(QStringLiteral("TblEntidades"));
    // The dataset is closed while its filter and parameter change and then opened again, so that
    // it holds the single row for BETA SA.
    shared->close();
    shared->setFilter(QStringLiteral("ENTIDADE = :ENTIDADE"));
    shared->setParam(QStringLiteral("ENTIDADE"), QStringLiteral("BETA SA"));
    QVERIFY(shared->open());
    QCOMPARE(shared->recordCount(), 1);

    auto w = registerWindow();
    // Three rows against the shared dataset's one: the window lists entities through a dataset of
    // its own.
    QCOMPARE(w->entities()->recordCount(), 3);
    w->findChild<QLineEdit*>(QStringLiteral("BuscaEntidade"))->setText(QStringLiteral("cme"));
    QCOMPARE(w->searchList()->recordCount(), 1);
    QCOMPARE(w->searchList()->asString(QStringLiteral("ENTIDADE")), kAcme);
    // The leading space matters: it matches "BETA SA" and "OUTRA SA", but nothing in "ACME LTDA".
    // The list narrows to 2 while the window's entity dataset keeps its 3 rows.
    w->findChild<QLineEdit*>(QStringLiteral("BuscaEntidade"))->setText(QStringLiteral(" sa"));
    QCOMPARE(w->searchList()->recordCount(), 2);
    QCOMPARE(w->entities()->recordCount(), 3);
    // The index counts from zero within the filtered list. That list is BETA SA, OUTRA SA, so 1
    // picks OUTRA SA.
    w->pickFromSearch(1);
    QCOMPARE(state.EntidadeAtual, QStringLiteral("OUTRA SA"));
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), QStringLiteral("OUTRA SA"));
    // A pick leads back from the search page, index 1, to the page with the entity's data.
    QCOMPARE(w->pages()->currentIndex(), 0);
    w->accept();
    // Filter, row count and current row are compared after the window was accepted, so a change on
    // closing would be noticed as well.
    QCOMPARE(shared->filter(), QStringLiteral("ENTIDADE = :ENTIDADE"));
    QCOMPARE(shared->recordCount(), 1);
    QCOMPARE(shared->asString(QStringLiteral("ENTIDADE")), QStringLiteral("BETA SA"));

    // "Localiza entidades": three lower-case letters anywhere in the name, any case.
    EntitySearchWindow search(f->dm->database(), state);
    QCOMPARE(search.list()->count(), 3);
    search.searchEdit()->setText(QStringLiteral("tra"));
    QCOMPARE(search.list()->count(), 1);
    search.pick(0);
    // The pick is written to two fields of the state, the entity in hand and the one chosen for
    // consultation.
    QCOMPARE(state.EntidadeAtual, QStringLiteral("OUTRA SA"));
    QCOMPARE(state.ConsultaEntidade, QStringLiteral("OUTRA SA"));
    QCOMPARE(shared->recordCount(), 1);
    QCOMPARE(shared->asString(QStringLiteral("ENTIDADE")), QStringLiteral("BETA SA"));
}

void TestEntities::hubHandsTheRowsEntityToItsWindows()
{
    // Built by hand instead of through registerWindow(), because the recording function and the
    // entity in hand must be in place before the window is shown.
    auto w = std::make_unique<EntityRegisterWindow>(f->dm.get(), state);
    QStringList opened;
    // Records the form together with the entity in hand at the moment of opening, for example
    // "TForm39=ACME LTDA". For TForm30 it then changes the entity, as a user's pick in the search
    // window would.
    w->openWindow = [&](const QString& form, QWidget*) {
        opened << form + QLatin1Char('=') + state.EntidadeAtual;
        if (form == QLatin1String("TForm30"))
            state.EntidadeAtual = QStringLiteral("OUTRA SA");
    };
    state.EntidadeAtual = QStringLiteral("BETA SA");
    w->show();
    QVERIFY(w->isLocked());
    // BETA SA is not the first in name order, so standing on it proves that the window followed
    // the state.
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), QStringLiteral("BETA SA"));
    // Another window moved the shared dataset meanwhile: the hub hands its own row.
    w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme);
    w->taxesClicked();
    w->contactsClicked();
    w->masterDataClicked();
    w->showSearchClicked();
    // The state still said BETA SA when the first window was asked for. ACME in the four entries
    // shows that the hub writes its current row's entity to the state before it opens a form.
    QCOMPARE(opened, QStringList({"TForm39=" + kAcme, "TForm12=" + kAcme, "TForm10=" + kAcme, "TForm30=" + kAcme}));
    // After the search window returns, the hub reads the state again and moves to the entity
    // picked there.
    QCOMPARE(w->entities()->asString(QStringLiteral("ENTIDADE")), QStringLiteral("OUTRA SA"));
    QCOMPARE(state.EntidadeAtual, QStringLiteral("OUTRA SA"));

    // A new, still nameless entity has no master data to edit yet.
    opened.clear();
    w->newEntity();
    QVERIFY(!w->isLocked());
    w->masterDataClicked();
    QVERIFY(opened.isEmpty());
    QVERIFY(f->prompter.texts().contains(
        QStringLiteral("Clique em NOVA ENTIDADE para cadastrar a entidade,\napós pode clicar em DADOS CADASTRAIS.")));

    // The type picker takes the type chosen in the types' register; closed without a pick,
    // the type stays.
    w->entities()->cancel();
    // Back to a stored entity: the nameless one was cancelled first, so that it is not saved or
    // left in the way when the dataset moves.
    w->entities()->locate(QStringLiteral("ENTIDADE"), kAcme);
    w->unlock();
    w->openWindow = [&](const QString&, QWidget*) {};
    w->typePickerClicked();
    QCOMPARE(w->entities()->asString(QStringLiteral("TIPO")), QStringLiteral("Fornecedor"));
    w->openWindow = [&](const QString&, QWidget*) { state.ItemEscolhido = QStringLiteral("Cliente"); };
    w->typePickerClicked();
    QVERIFY(w->lock());
    // Read from the table and not from the dataset, which shows that locking the window stored the
    // new type.
    QCOMPARE(f->db.scalar(QStringLiteral("select TIPO from ENTIDADE where ENTIDADE = ?"), {kAcme}).toString(),
             QStringLiteral("Cliente"));
}

void TestEntities::sharedEntityDatasetsGoBackWhereTheyStood()
{
    // The main window keeps the module's entity datasets on its contract's entity.
    QVERIFY(f->db.insert(QStringLiteral("DADOSENTIDADE"), {{"ENTIDADE", "BETA SA"}, {"CIDADE", "Recife"}}));
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Bia"}, {"ENTIDADE", "BETA SA"}}));
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Ana"}, {"ENTIDADE", kAcme}}));
    const QStringList names{QStringLiteral("TblDadosEntidade"), QStringLiteral("tblContatos"), QStringLiteral("TblBrindes")};
    for (const QString& n : names) {
        Dataset* d = f->dm->dataset(n);
        // Closed and opened again around the new parameter, so that the rows loaded belong to BETA
        // SA and not to an earlier value.
        d->close();
        d->setParam(QStringLiteral("ENTIDADE"), QStringLiteral("BETA SA"));
        QVERIFY(d->open());
    }
    // The windows now work on a different entity from the one the shared datasets stand on; with
    // the same entity, a dataset left where a window put it would go unnoticed.
    state.EntidadeAtual = kAcme;
    {
        auto w = registerWindow();
        // The register has moved to ACME for its own use. This proves there is something to put
        // back, without which the checks at the end would prove little.
        QCOMPARE(w->masterData()->param(QStringLiteral("ENTIDADE")).toString(), kAcme);
        w->accept();
        EntityDataWindow data(f->dm.get(), state);
        data.show();
        data.accept();
        EntityContactsWindow contacts(f->dm.get(), state);
        // Read before show(): the contacts are already loaded when the constructor returns.
        QCOMPARE(contacts.contacts()->asString(QStringLiteral("NOME")), QStringLiteral("Ana"));
        contacts.show();
        contacts.accept();
        GiftsWindow gifts(f->dm.get(), state);
        gifts.show();
        gifts.accept();
    }
    // Checked after the block above, when the windows have been both accepted and destroyed, so it
    // does not matter which of the two restores the datasets.
    for (const QString& n : names) {
        Dataset* d = f->dm->dataset(n);
        QVERIFY2(d->isOpen(), qPrintable(n));
        QCOMPARE(d->param(QStringLiteral("ENTIDADE")).toString(), QStringLiteral("BETA SA"));
    }
    // The parameter alone could be reset without reading the rows again; the city and the
    // contact's name show that the rows too are those of BETA SA.
    QCOMPARE(f->dm->dataset(QStringLiteral("TblDadosEntidade"))->asString(QStringLiteral("CIDADE")), QStringLiteral("Recife"));
    QCOMPARE(f->dm->dataset(QStringLiteral("tblContatos"))->asString(QStringLiteral("NOME")), QStringLiteral("Bia"));
}

void TestEntities::masterDataRowIsStartedAndStoredForTheEntityInHand()
{
    state.EntidadeAtual = kAcme;
    {
        EntityDataWindow w(f->dm.get(), state);
        w.show();
        // ACME has no master data yet, so the window starts a row by itself, and accepting it
        // without typing anything still stores that row.
        QVERIFY(w.masterData()->isEditing());
        w.accept();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from DADOSENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
    {
        EntityDataWindow w(f->dm.get(), state);
        w.show();
        w.editor(QStringLiteral("NOMEFANTASIA"))->setText(QStringLiteral("Acme"));
        // keyClicks() sends key presses, as a user would, so the editors' handling of letter case
        // takes part: "sp" is stored as "SP" and the site address in lower case. setText() above
        // does not simulate typing, which is why the trade name is also set in the dataset.
        QTest::keyClicks(w.editor(QStringLiteral("ESTADO")), QStringLiteral("sp"));
        QTest::keyClicks(w.editor(QStringLiteral("SITE")), QStringLiteral("WWW.ACME.COM.BR"));
        w.masterData()->setValue(QStringLiteral("NOMEFANTASIA"), QStringLiteral("Acme"));
        w.accept();
    }
    // Still one row: the second visit edited the row stored by the first instead of adding
    // another.
    QCOMPARE(count(QStringLiteral("select count(*) from DADOSENTIDADE where ENTIDADE = ?"), {kAcme}), 1);
    QCOMPARE(f->db.scalar(QStringLiteral("select ESTADO from DADOSENTIDADE where ENTIDADE = ?"), {kAcme}).toString(),
             QStringLiteral("SP"));
    QCOMPARE(f->db.scalar(QStringLiteral("select SITE from DADOSENTIDADE where ENTIDADE = ?"), {kAcme}).toString(),
             QStringLiteral("www.acme.com.br"));
}

void TestEntities::contactsBelongToTheEntityInHand()
{
    // Inserted as Bruno, then Ana, so that finding Ana first below shows sorting by name and not
    // the order of insertion.
    for (const char* name : {"Bruno", "Ana"})
        QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", name}, {"ENTIDADE", kAcme}}));
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Davi"}, {"ENTIDADE", "OUTRA SA"}}));
    // The shared entity dataset stands on another entity: it does not matter.
    Dataset* entities = f->dm->dataset(QStringLiteral("TblEntidades"));
    QVERIFY(entities->open());
    QVERIFY(entities->locate(QStringLiteral("ENTIDADE"), QStringLiteral("OUTRA SA")));
    state.EntidadeAtual = kAcme;
    state.ConfigBrinde = QStringLiteral("N");

    EntityContactsWindow w(f->dm.get(), state);
    w.show();
    // Checked after show(), because a child widget of a hidden window is never visible and the
    // test would pass without the setting having any effect.
    QVERIFY(!w.giftsButton()->isVisible());
    QCOMPARE(w.contacts()->recordCount(), 2);
    QCOMPARE(w.contacts()->asString(QStringLiteral("NOME")), QStringLiteral("Ana"));

    QString asked;
    // Takes the place of the name dialog. It reads the variable when called, so the loop can set a
    // new name before each search without replacing the function.
    w.askContact = [&](QWidget*) { return asked; };
    // Davi exists, but under another entity, and the message names it. "ana" is not found although
    // Ana exists, so the search respects letter case. The third name is stored nowhere.
    const QList<QPair<QString, QString>> cases{{QStringLiteral("Davi"), QStringLiteral("Contato é da entidade OUTRA SA")},
                                               {QStringLiteral("ana"), QStringLiteral("Contato não encontrado")},
                                               {QStringLiteral("Zé"), QStringLiteral("Contato não encontrado")}};
    for (const auto& [name, message] : cases) {
        f->prompter.clear();
        asked = name;
        w.locateContact();
        QCOMPARE(f->prompter.texts(), QStringList{message});
    }
    f->prompter.clear();
    asked = QStringLiteral("Bruno");
    w.locateContact();
    // A contact of the entity in hand is found without any message; the dataset simply moves to
    // it.
    QVERIFY(f->prompter.texts().isEmpty());
    QCOMPARE(w.contacts()->asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));

    w.newContact();
    // Set in the editor and in the dataset: setText() does not count as typing, so the value is
    // not left to depend on the editor passing it on.
    w.editor(QStringLiteral("NOME"))->setText(QStringLiteral("Carla"));
    QVERIFY(w.contacts()->setValue(QStringLiteral("NOME"), QStringLiteral("Carla")));
    w.accept();
    // The entity was not entered here; the window supplies it for a new contact.
    QCOMPARE(count(QStringLiteral("select count(*) from CONTATOS where NOME = 'Carla' and ENTIDADE = ?"), {kAcme}), 1);

    f->prompter.clear();
    // A new window reads the contacts from the database again, so Carla can be located there only
    // because accept() stored her.
    EntityContactsWindow again(f->dm.get(), state);
    QVERIFY(again.contacts()->locate(QStringLiteral("NOME"), QStringLiteral("Carla")));
    f->prompter.answer(true);
    again.deleteContact();
    QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Vai excluir este contato")});
    // Ana, Bruno and Carla made three, and without Carla two remain. Davi belongs to OUTRA SA and
    // is not counted.
    QCOMPARE(count(QStringLiteral("select count(*) from CONTATOS where ENTIDADE = ?"), {kAcme}), 2);
}

void TestEntities::giftsReportPeriod_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("fixed");
    // An end before the start is raised to the start, so 01/05 becomes 10/05. An end on or after
    // the start stays as it is.
    QTest::newRow("earlier second") << "10/05/2024" << "01/05/2024" << "10/05/2024";
    QTest::newRow("later second") << "10/05/2024" << "11/05/2024" << "11/05/2024";
    QTest::newRow("same day") << "10/05/2024" << "10/05/2024" << "10/05/2024";
    // Guards against comparing the texts: as a string "31/12/2024" comes after "02/01/2025" and
    // would be left alone, but as a date it is earlier and must be raised.
    QTest::newRow("across years") << "02/01/2025" << "31/12/2024" << "02/01/2025";
}

void TestEntities::giftsReportPeriod()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, fixed);
    // The rule is checked first as a plain function on texts, then through the window's two date
    // fields, which must give the same result.
    QCOMPARE(GiftsReport::fixPeriodEnd(first, second), fixed);
    GiftsReportWindow w(f->dm->connectionName());
    w.firstDate()->setDateText(first);
    w.secondDate()->setDateText(second);
    w.fixSecondDate();
    QCOMPARE(w.secondDate()->dateText(), fixed);
}

void TestEntities::giftsReportRefusesBadDates_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("empty first") << "" << "31/12/2024";
    QTest::newRow("empty second") << "01/01/2024" << "";
    // Complete in form but not a date in the calendar, so checking that the digits are filled in
    // would not be enough.
    QTest::newRow("no day 31 of February") << "31/02/2024" << "31/12/2024";
    // What a masked date field holds when nothing was typed: the separators are there, so the text
    // is not empty.
    QTest::newRow("blank mask") << "  /  /    " << "31/12/2024";
}

void TestEntities::giftsReportRefusesBadDates()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QDate a, b;
    QString message;
    QVERIFY(!GiftsReport::readPeriod(first, second, &a, &b, &message));
    QVERIFY(message.startsWith(QStringLiteral("Informe uma data")));

    bool previewed = false;
    // Installed to notice a preview that should not happen; the assignment also yields the true
    // that the handler returns.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    GiftsReportWindow w(f->dm->connectionName());
    w.firstDate()->setDateText(first);
    w.secondDate()->setDateText(second);
    QVERIFY(!w.print());
    QVERIFY(!previewed);
    // Exactly one warning: an invalid date is reported once, and the report is not attempted
    // afterwards.
    QCOMPARE(f->prompter.shown().size(), 1);
    QCOMPARE(f->prompter.shown().first().kind, QStringLiteral("warning"));
}

void TestEntities::giftsReportReadBack()
{
    // Stored against the expected order: BETA before ACME, Bruno before Ana. The last gift is
    // dated 2023, outside the period printed below, and has a description found nowhere else, so
    // its absence can be checked.
    const QList<QVariantMap> gifts{
        {{"ENTIDADE", "BETA SA"}, {"CONTATO", "Zilda"}, {"DATA", QDate(2024, 12, 24)}, {"DESCRICAO", "Cesta de Natal"}},
        {{"ENTIDADE", kAcme}, {"CONTATO", "Bruno"}, {"DATA", QDate(2024, 6, 1)}, {"DESCRICAO", "Agenda"}},
        {{"ENTIDADE", kAcme}, {"CONTATO", "Ana"}, {"DATA", QDate(2024, 3, 8)}, {"DESCRICAO", "Flores"}},
        {{"ENTIDADE", kAcme}, {"CONTATO", "Ana"}, {"DATA", QDate(2023, 12, 20)}, {"DESCRICAO", "Vinho do ano anterior"}},
    };
    for (const QVariantMap& g : gifts)
        QVERIFY(f->db.insert(QStringLiteral("BRINDES"), g));
    // Deleted with its contents when the test returns, so the PDF has to be read before then.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("brindes.pdf"));
    // Instead of showing a preview, the handler writes the finished report to a file and returns
    // whether that worked.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    GiftsReportWindow w(f->dm->connectionName());
    w.firstDate()->setDateText(QStringLiteral("01/01/2024"));
    w.secondDate()->setDateText(QStringLiteral("31/12/2024"));
    QVERIFY(w.print());
    const QString text = ReadBack::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE BRINDES DO PERÍODO")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Período de: 01/01/2024 a 31/12/2024")));
    QVERIFY(!text.contains(QStringLiteral("Vinho")));
    // Grouped by entity in name order, contacts in name order inside each.
    const QStringList order{QStringLiteral("Entidade: ACME LTDA"), QStringLiteral("NOME DO CONTATO"),
                            QStringLiteral("Ana"), QStringLiteral("08/03/2024"), QStringLiteral("Flores"),
                            QStringLiteral("Bruno"), QStringLiteral("Agenda"), QStringLiteral("Entidade: BETA SA"),
                            QStringLiteral("Zilda"), QStringLiteral("24/12/2024"), QStringLiteral("Cesta de Natal")};
    // Searching resumes behind the previous match, so the pieces must appear in this order and not
    // merely somewhere. "Bruno" is looked for after "Flores", for instance, and would not be found
    // if he were printed before Ana.
    qsizetype at = 0;
    for (const QString& piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" in\n") + text));
        at = found + piece.size();
    }
    // The column heading is printed once for each entity group, and two entities have gifts in the
    // period.
    QCOMPARE(text.count(QStringLiteral("DESCRIÇÃO DO BRINDE")), 2);
}

void TestEntities::noWindowCreatesTheSettingsRow()
{
    // Compared with the count at the start and not with a fixed number, so the test holds whether
    // or not the fixture's database comes with a settings row.
    const int before = count(QStringLiteral("select count(*) from CONFIGURA"));
    state.EntidadeAtual = kAcme;
    // Gifts are switched on, so the contacts window runs with its gifts function enabled as well.
    state.ConfigBrinde = QStringLiteral("S");
    {
        EntityContactsWindow contacts(f->dm.get(), state);
        contacts.show();
        contacts.accept();
        GiftsWindow gifts(f->dm.get(), state);
        gifts.show();
        gifts.accept();
        auto w = registerWindow();
        w->accept();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from CONFIGURA")), before);
}

void TestEntities::renderWindows()
{
    // Filled with plausible data so that the pictures show fields in use; the trade name and the
    // gift are also checked below.
    QVERIFY(f->db.insert(QStringLiteral("DADOSENTIDADE"),
                         {{"ENTIDADE", kAcme}, {"NOMEFANTASIA", "Acme"}, {"CNPJCPF", "12.345.678/0001-90"},
                          {"ENDERECO", "Rua das Flores, 100"}, {"CIDADE", "Campinas"}, {"ESTADO", "SP"}}));
    QVERIFY(f->db.insert(QStringLiteral("CONTATOS"), {{"NOME", "Ana Souza"}, {"ENTIDADE", kAcme}, {"FUNCAO", "Compras"},
                                                      {"TELEFONE", "(19) 3333-4444"}}));
    QVERIFY(f->db.insert(QStringLiteral("BRINDES"), {{"ENTIDADE", kAcme}, {"CONTATO", "Ana Souza"},
                                                     {"DATA", QDate(2024, 3, 8)}, {"DESCRICAO", "Flores"}}));
    state.EntidadeAtual = kAcme;
    state.ConfigBrinde = QStringLiteral("S");
    auto w = registerWindow();
    QCOMPARE(w->objectName(), QStringLiteral("TForm4"));
    // The register shows master data from DADOSENTIDADE next to the entity, so this row must be
    // stored before the window is built.
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("NOMEFANTASIA"))->text(), QStringLiteral("Acme"));
    saveScreenshot(*w, QStringLiteral("TForm4.png"));
    w->pages()->setCurrentIndex(1);
    saveScreenshot(*w, QStringLiteral("TForm4-busca.png"));
    // Each window that edits data is accepted before the next one is built, so the shared datasets
    // are released in between.
    w->accept();

    EntityDataWindow data(f->dm.get(), state);
    data.show();
    QCOMPARE(data.objectName(), QStringLiteral("TForm10"));
    saveScreenshot(data, QStringLiteral("TForm10.png"));
    data.accept();
    EntitySearchWindow search(f->dm->database(), state);
    search.show();
    saveScreenshot(search, QStringLiteral("TForm30.png"));
    EntityContactsWindow contacts(f->dm.get(), state);
    contacts.show();
    saveScreenshot(contacts, QStringLiteral("TForm12.png"));
    contacts.accept();
    GiftsWindow gifts(f->dm.get(), state);
    gifts.show();
    // Makes sure the gift stored above was loaded, so the picture does not show an empty grid.
    QCOMPARE(gifts.gifts()->recordCount(), 1);
    saveScreenshot(gifts, QStringLiteral("TForm18.png"));
    gifts.accept();
    GiftsReportWindow report(f->dm->connectionName());
    report.show();
    saveScreenshot(report, QStringLiteral("TForm19.png"));
}

// Supplies main() with a QApplication, which the widgets need. The generated moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestEntities)
#include "tst_entities.moc"
