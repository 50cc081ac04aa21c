/*
 * Checks that changing, deleting or renaming a contract key reaches every table that carries it,
 * or else changes nothing. Fixture fills a test database with rows of two neighbouring contracts
 * and keeps an admin connection for looking at the data, while the services work through
 * serviceConnection(). A typical test reads rows or a whole snapshot through admin, runs one
 * service call, then reads again and compares. The list of key tables is itself derived from the
 * database, so one test holds it against the text of the schema script.
 */
#include "KeyTableRows.h"
#include "TestDatabase.h"
#include "keys/ContractKeyService.h"
#include "keys/KeyRenameService.h"
#include "keys/SchemaColumns.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace KeyTableRows;

namespace {

// Two contracts that differ only by year, and one key nobody holds.
const ContractKeyValues kA{2023, QStringLiteral("10"), QStringLiteral("ACME")};
// With number and entity equal to kA's, a statement that left the year out of its WHERE would
// touch these rows too, and the tests that compare kB's rows before and after would fail.
const ContractKeyValues kB{2024, QStringLiteral("10"), QStringLiteral("ACME")};

const QString kFailure = QStringLiteral("falha provocada pelo teste");

// Returns -1 when the query fails, so a broken statement cannot pass for the 0 that rename()
// expects of the old value. Table and column are put into the text because SQL identifiers cannot
// be bound.
int countWhere(QSqlDatabase db, const QString& table, const QString& column, const QVariant& value)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column));
    q.addBindValue(value);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The tables of db/schema.sql that declare all three key columns, read from the script's text.
QStringList keyTablesOfSchemaFile()
{
    QFile f(QStringLiteral(VELMORA_SCHEMA_SQL));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The body ends at the first line that begins with ");", so the parentheses of a type such as
    // VARCHAR(10) do not cut it short. If the closing parenthesis were indented, the match would
    // run on into the next table.
    static const QRegularExpression table(QStringLiteral(R"(CREATE\s+TABLE\s+(\w+)\s*\((.*?)\n\);)"),
                                          QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::CaseInsensitiveOption);
    // Takes the first word of a line, so the script has to declare one column per line. Words such
    // as CONSTRAINT get in as well, without effect, since only three names are looked up.
    static const QRegularExpression column(QStringLiteral(R"(^\s*(\w+)\s)"), QRegularExpression::MultilineOption);
    QStringList tables;
    for (auto m = table.globalMatch(text); m.hasNext();) {
        const auto t = m.next();
        QSet<QString> names;
        for (auto c = column.globalMatch(t.captured(2)); c.hasNext();)
            names.insert(c.next().captured(1).toUpper());
        if (names.contains(QStringLiteral("ANO")) && names.contains(QStringLiteral("CONTRATO"))
            && names.contains(QStringLiteral("ENTIDADE")))
            tables << t.captured(1).toUpper();
    }
    // The list comparison is sensitive to order, so the service has to return its tables sorted
    // too.
    tables.sort();
    return tables;
}

// A database with contracts A and B, one row of each in every table carrying the contract key,
// and one row for entity ACME in every other table carrying an entity. BETA is a second entity.
struct Fixture {
    TestDatabase db;
    QSqlDatabase admin;
    QStringList keyTables;

    bool setUp()
    {
        admin = db.connect();
        if (!admin.isOpen())
            return false;
        keyTables = SchemaColumns::tablesWithColumns(admin, kKeyColumns);
        for (const QString& t : std::as_const(keyTables)) {
            if (!fillRow(db, admin, t, keyMap(kA)) || !fillRow(db, admin, t, keyMap(kB)))
                return false;
        }
        for (const ColumnRef& c : SchemaColumns::columnsNamed(admin, QStringLiteral("ENTIDADE"))) {
            // Key tables already hold ACME through kA and kB. The others need a row of their own,
            // or rename() would count 0 for them and fail.
            if (!keyTables.contains(c.table) && !fillRow(db, admin, c.table, {{c.column, kA.entidade}}))
                return false;
        }
        // BETA gets no contract here, so a key can move to it without a clash, while a rename of
        // ACME to BETA has to be refused.
        return db.exec(QStringLiteral("INSERT INTO ENTIDADE (ENTIDADE) VALUES ('BETA')"));
    }

    // Makes every update and delete of `table` fail from now on.
    bool breakTable(const QString& table)
    {
        // Exception and trigger have fixed names, so a second call on the same database fails at
        // CREATE EXCEPTION, even after the trigger was dropped.
        return db.exec(QStringLiteral("CREATE EXCEPTION E_FALHA_TESTE '%1'").arg(kFailure))
            && db.exec(QStringLiteral("CREATE TRIGGER TG_FALHA_TESTE FOR %1 ACTIVE BEFORE UPDATE OR DELETE POSITION 0 "
                                      "AS BEGIN EXCEPTION E_FALHA_TESTE; END")
                           .arg(table));
    }

    // The services run on a connection of their own, as the contract module's.
    QSqlDatabase serviceConnection() { return db.connect(); }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data builds the rows,
// and its namesake then runs once for each. Every test function makes its own Fixture, so none
// depends on rows left by another.
class TestContractKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyTablesCoverTheSchema();
    void keyChangeMovesOnlyItsOwnRows_data();
    void keyChangeMovesOnlyItsOwnRows();
    void keyChangeOntoTakenKeyMovesNothing();
    void deletionRemovesEveryRowOfTheKey();
    void failingStatementLeavesDatabaseAsBefore_data();
    void failingStatementLeavesDatabaseAsBefore();
    void rename_data();
    void rename();
};

void TestContractKeys::keyTablesCoverTheSchema()
{
    Fixture f;
    QVERIFY(f.db.isValid());
    QSqlDatabase conn = f.db.connect();
    QString error;
    const QStringList derived = ContractKeyService(conn).keyTables(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QStringList fromFile = keyTablesOfSchemaFile();
    QVERIFY(!fromFile.isEmpty());
    QCOMPARE(derived, fromFile);

    // The tables known to hold contract rows, as a floor for the derivation itself.
    const QStringList known = QStringLiteral(
        "REGISTRO ADITIVOS ACOFASES GESTORCONTRATO EVENTOS ANALISE CONTATOREG GARANTIAS2 REAJUSTES RECURSOS "
        "PROGRAMAPAG PAGAMENTOS NOTAEMPENHO REGISTRASOLUCAO PARAMETRIZA CAMINHOS APOSTILAMENTO RENOVACAO BANCO "
        "DOCCONTRATO EMBARQUE CHECKLIST COMPOSICAO2 MULTAS INDICACONTRATO TRIBCONTRATO PRODCONTRATO PAGEMPENHO "
        "SOLICPROD SELECIONADOS").split(QLatin1Char(' '));
    for (const QString& t : known)
        QVERIFY2(derived.contains(t), qPrintable(t));
}

void TestContractKeys::keyChangeMovesOnlyItsOwnRows_data()
{
    QTest::addColumn<ContractKeyValues>("to");
    QTest::newRow("year") << ContractKeyValues{2025, kA.contrato, kA.entidade};
    QTest::newRow("number") << ContractKeyValues{kA.ano, QStringLiteral("11"), kA.entidade};
    QTest::newRow("entity") << ContractKeyValues{kA.ano, kA.contrato, QStringLiteral("BETA")};
    QTest::newRow("all three") << ContractKeyValues{2026, QStringLiteral("12/2026"), QStringLiteral("BETA")};
}

void TestContractKeys::keyChangeMovesOnlyItsOwnRows()
{
    QFETCH(ContractKeyValues, to);
    Fixture f;
    QVERIFY(f.setUp());
    QHash<QString, QStringList> rowsOfA, rowsOfB;
    for (const QString& t : std::as_const(f.keyTables)) {
        rowsOfA.insert(t, rowsOfKey(f.admin, t, kA));
        rowsOfB.insert(t, rowsOfKey(f.admin, t, kB));
        // One row of A in each table means the comparison after the change cannot succeed on two
        // empty lists.
        QCOMPARE(rowsOfA.value(t).size(), 1);
    }

    const KeyChangeResult r = ContractKeyService(f.serviceConnection()).changeKey(kA, to);
    QVERIFY2(r.ok, qPrintable(r.message));

    for (const QString& t : std::as_const(f.keyTables)) {
        QVERIFY2(rowsOfKey(f.admin, t, kA).isEmpty(), qPrintable(t));
        // Can only hold if rowsOfKey() leaves the key columns out, since the key is what changed.
        // The rest of the row has to arrive untouched.
        QCOMPARE(rowsOfKey(f.admin, t, to), rowsOfA.value(t));
        QCOMPARE(rowsOfKey(f.admin, t, kB), rowsOfB.value(t));
    }
}

void TestContractKeys::keyChangeOntoTakenKeyMovesNothing()
{
    Fixture f;
    QVERIFY(f.setUp());
    const QStringList before = snapshot(f.admin);

    const KeyChangeResult r = ContractKeyService(f.serviceConnection()).changeKey(kA, kB);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Já existe um contrato com o ano 2024, o número 10 e a entidade ACME. "
                                       "A chave não foi alterada."));
    QCOMPARE(snapshot(f.admin), before);
}

void TestContractKeys::deletionRemovesEveryRowOfTheKey()
{
    Fixture f;
    QVERIFY(f.setUp());
    const QStringList before = snapshot(f.admin);
    QHash<QString, QStringList> rowsOfB;
    for (const QString& t : std::as_const(f.keyTables))
        rowsOfB.insert(t, rowsOfKey(f.admin, t, kB));

    const KeyChangeResult r = ContractKeyService(f.serviceConnection()).deleteContract(kA);
    QVERIFY2(r.ok, qPrintable(r.message));

    for (const QString& t : std::as_const(f.keyTables)) {
        QVERIFY2(rowsOfKey(f.admin, t, kA).isEmpty(), qPrintable(t));
        QCOMPARE(rowsOfKey(f.admin, t, kB), rowsOfB.value(t));
    }
    // One row of A per key table went, and nothing else.
    QCOMPARE(snapshot(f.admin).size(), before.size() - f.keyTables.size());
}

void TestContractKeys::failingStatementLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("lastTable");
    for (const char* op : {"change", "delete", "rename"}) {
        QTest::addRow("%s, first table fails", op) << QString::fromLatin1(op) << false;
        QTest::addRow("%s, last table fails", op) << QString::fromLatin1(op) << true;
    }
}

void TestContractKeys::failingStatementLeavesDatabaseAsBefore()
{
    QFETCH(QString, operation);
    QFETCH(bool, lastTable);
    Fixture f;
    QVERIFY(f.setUp());

    // The statements run in table-name order, REGISTRO first for a change and last for a deletion:
    // the child table picked to fail runs after (or before) every other one.
    QStringList order;
    if (operation == QLatin1String("rename")) {
        for (const ColumnRef& c : SchemaColumns::columnsNamed(f.admin, QStringLiteral("ENTIDADE")))
            order << c.table;
    } else {
        order = f.keyTables;
        order.removeAll(QStringLiteral("REGISTRO"));
    }
    // With more than two tables, the first and the last are different and at least one lies
    // between them.
    QVERIFY(order.size() > 2);
    QVERIFY(f.breakTable(lastTable ? order.last() : order.first()));
    const QStringList before = snapshot(f.admin);

    QSqlDatabase conn = f.serviceConnection();
    KeyChangeResult r;
    if (operation == QLatin1String("change"))
        r = ContractKeyService(conn).changeKey(kA, {2030, kA.contrato, kA.entidade});
    else if (operation == QLatin1String("delete"))
        r = ContractKeyService(conn).deleteContract(kA);
    else
        r = KeyRenameService(conn).rename({QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE")},
                                          SchemaColumns::columnsNamed(conn, QStringLiteral("ENTIDADE")),
                                          kA.entidade, QStringLiteral("NOVA"));
    QVERIFY(!r.ok);
    // The trigger's own text has to be in the message, which shows that the operation failed at
    // the broken table and not earlier for another reason.
    QVERIFY2(r.message.startsWith(QStringLiteral("Ocorreu o seguinte erro: ")) && r.message.contains(kFailure),
             qPrintable(r.message));
    // When the last table fails, the statements before it have already succeeded, so equality here
    // needs them rolled back.
    QCOMPARE(snapshot(f.admin), before);

    // The connection is left without a pending transaction: the next change goes through.
    QVERIFY(f.db.exec(QStringLiteral("DROP TRIGGER TG_FALHA_TESTE")));
    conn = f.serviceConnection();
    // The year 2030 is also where the failed change was heading, so that key must still be free.
    const KeyChangeResult again = ContractKeyService(conn).changeKey(kA, {2030, kA.contrato, kA.entidade});
    QVERIFY2(again.ok, qPrintable(again.message));
}

void TestContractKeys::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("moves");
    // ok is the result expected of the service, moves tells whether rows should take the new
    // value. They differ in the last two cases, which succeed without changing anything.
    QTest::newRow("new value") << "ACME" << "NOVA" << true << true;
    QTest::newRow("only the case differs") << "ACME" << "acme" << true << true;
    QTest::newRow("onto an existing value") << "ACME" << "BETA" << false << false;
    QTest::newRow("new row, no old value") << "" << "NOVA" << true << false;
    QTest::newRow("unchanged") << "ACME" << "ACME" << true << false;
}

void TestContractKeys::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, ok);
    QFETCH(bool, moves);
    Fixture f;
    QVERIFY(f.setUp());
    const QList<ColumnRef> columns = SchemaColumns::columnsNamed(f.admin, QStringLiteral("ENTIDADE"));
    QVERIFY(columns.contains(ColumnRef{QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE")}));
    QVERIFY(columns.contains(ColumnRef{QStringLiteral("REGISTRO"), QStringLiteral("ENTIDADE")}));
    QHash<QString, int> acme;
    for (const ColumnRef& c : columns) {
        // Contracts kA and kB both belong to ACME, so a key table counts 2 here and the others 1.
        acme.insert(c.table, countWhere(f.admin, c.table, c.column, kA.entidade));
        QVERIFY2(acme.value(c.table) > 0, qPrintable(c.table));
    }
    const QStringList before = snapshot(f.admin);

    const KeyChangeResult r = KeyRenameService(f.serviceConnection())
                                  .rename({QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE")}, columns, from, to);
    QCOMPARE(r.ok, ok);
    if (!ok)
        QCOMPARE(r.message, QStringLiteral("Já existe um registro com \"BETA\". A alteração não foi feita."));
    if (!moves) {
        QCOMPARE(snapshot(f.admin), before);
        return;
    }
    for (const ColumnRef& c : columns) {
        // For "acme" both counts rely on a case-sensitive comparison: ACME has to be at 0 while
        // acme reaches the old count.
        QCOMPARE(countWhere(f.admin, c.table, c.column, kA.entidade), 0);
        QCOMPARE(countWhere(f.admin, c.table, c.column, to), acme.value(c.table));
    }
}

QTEST_GUILESS_MAIN(TestContractKeys)
#include "tst_contract_keys.moc"
