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

namespace {

const QStringList kKeyColumns{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};

// Two contracts that differ only by year, and one key nobody holds.
const ContractKey kA{2023, QStringLiteral("10"), QStringLiteral("ACME")};
const ContractKey kB{2024, QStringLiteral("10"), QStringLiteral("ACME")};

const QString kFailure = QStringLiteral("falha provocada pelo teste");

struct ColumnInfo {
    QString name;
    int type = 0;
    int length = 0;
    bool notNull = false;
};

QStringList userTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                          "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

QList<ColumnInfo> columnsOf(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS rf "
        "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ? "
        "ORDER BY rf.RDB$FIELD_POSITION"));
    q.addBindValue(table);
    q.exec();
    QList<ColumnInfo> cols;
    while (q.next())
        cols.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt() != 0});
    return cols;
}

// A value for a required column that no other generated row has, short enough for the column.
QVariant generatedValue(const ColumnInfo& c)
{
    static int counter = 0;
    const int n = ++counter;
    switch (c.type) {
    case 7: case 8: case 16: case 10: case 27:
        return 1000 + n;
    case 12:
        return QDate(2020, 1, 1).addDays(n);
    case 13:
        return QTime(0, 0).addSecs(n);
    case 35:
        return QDateTime(QDate(2020, 1, 1).addDays(n), QTime(8, 0));
    default:
        return QString::number(n, 36).right(qMax(1, c.length)).toUpper();
    }
}

// Inserts one row into `table` with `fixed` and a value for every other required column, so the
// filler follows the schema when tables or required columns are added.
bool fillRow(TestDatabase& db, QSqlDatabase conn, const QString& table, const QVariantMap& fixed)
{
    QVariantMap row;
    for (const ColumnInfo& c : columnsOf(conn, table)) {
        if (fixed.contains(c.name))
            row.insert(c.name, fixed.value(c.name));
        else if (c.notNull)
            row.insert(c.name, generatedValue(c));
        // A nullable text gets a value too, to show that the other columns travel untouched.
        else if (c.type == 37 && c.length >= 8)
            row.insert(c.name, QStringLiteral("v") + generatedValue(c).toString());
    }
    return db.insert(table, row);
}

QVariantMap keyMap(const ContractKey& k)
{
    return {{QStringLiteral("ANO"), k.ano}, {QStringLiteral("CONTRATO"), k.contrato},
            {QStringLiteral("ENTIDADE"), k.entidade}};
}

QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// The rows of a table as text, leaving out `skip` columns, sorted.
QStringList rowsAsText(QSqlDatabase db, const QString& sql, const QVariantList& values, const QStringList& skip = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            if (!skip.contains(r.fieldName(i)))
                cells << r.fieldName(i) + QLatin1Char('=') + cell(q.value(i));
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Every row of every user table.
QStringList snapshot(QSqlDatabase db)
{
    QStringList all;
    for (const QString& t : userTables(db)) {
        for (const QString& row : rowsAsText(db, QStringLiteral("SELECT * FROM %1").arg(t), {}))
            all << t + QLatin1Char(':') + row;
    }
    return all;
}

QStringList rowsOfKey(QSqlDatabase db, const QString& table, const ContractKey& k)
{
    return rowsAsText(db, QStringLiteral("SELECT * FROM %1 WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?").arg(table),
                      {k.ano, k.contrato, k.entidade}, kKeyColumns);
}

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
    static const QRegularExpression table(QStringLiteral(R"(CREATE\s+TABLE\s+(\w+)\s*\((.*?)\n\);)"),
                                          QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::CaseInsensitiveOption);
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
            if (!keyTables.contains(c.table) && !fillRow(db, admin, c.table, {{c.column, kA.entidade}}))
                return false;
        }
        return db.exec(QStringLiteral("INSERT INTO ENTIDADE (ENTIDADE) VALUES ('BETA')"));
    }

    // Makes every update and delete of `table` fail from now on.
    bool breakTable(const QString& table)
    {
        return db.exec(QStringLiteral("CREATE EXCEPTION E_FALHA_TESTE '%1'").arg(kFailure))
            && db.exec(QStringLiteral("CREATE TRIGGER TG_FALHA_TESTE FOR %1 ACTIVE BEFORE UPDATE OR DELETE POSITION 0 "
                                      "AS BEGIN EXCEPTION E_FALHA_TESTE; END")
                           .arg(table));
    }

    // The services run on a connection of their own, as the contract module's.
    QSqlDatabase serviceConnection() { return db.connect(); }
};

} // namespace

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
    QTest::addColumn<ContractKey>("to");
    QTest::newRow("year") << ContractKey{2025, kA.contrato, kA.entidade};
    QTest::newRow("number") << ContractKey{kA.ano, QStringLiteral("11"), kA.entidade};
    QTest::newRow("entity") << ContractKey{kA.ano, kA.contrato, QStringLiteral("BETA")};
    QTest::newRow("all three") << ContractKey{2026, QStringLiteral("12/2026"), QStringLiteral("BETA")};
}

void TestContractKeys::keyChangeMovesOnlyItsOwnRows()
{
    QFETCH(ContractKey, to);
    Fixture f;
    QVERIFY(f.setUp());
    QHash<QString, QStringList> rowsOfA, rowsOfB;
    for (const QString& t : std::as_const(f.keyTables)) {
        rowsOfA.insert(t, rowsOfKey(f.admin, t, kA));
        rowsOfB.insert(t, rowsOfKey(f.admin, t, kB));
        QCOMPARE(rowsOfA.value(t).size(), 1);
    }

    const KeyChangeResult r = ContractKeyService(f.serviceConnection()).changeKey(kA, to);
    QVERIFY2(r.ok, qPrintable(r.message));

    for (const QString& t : std::as_const(f.keyTables)) {
        QVERIFY2(rowsOfKey(f.admin, t, kA).isEmpty(), qPrintable(t));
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
    QVERIFY2(r.message.startsWith(QStringLiteral("Ocorreu o seguinte erro: ")) && r.message.contains(kFailure),
             qPrintable(r.message));
    QCOMPARE(snapshot(f.admin), before);

    // The connection is left without a pending transaction: the next change goes through.
    QVERIFY(f.db.exec(QStringLiteral("DROP TRIGGER TG_FALHA_TESTE")));
    conn = f.serviceConnection();
    const KeyChangeResult again = ContractKeyService(conn).changeKey(kA, {2030, kA.contrato, kA.entidade});
    QVERIFY2(again.ok, qPrintable(again.message));
}

void TestContractKeys::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("moves");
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
        QCOMPARE(countWhere(f.admin, c.table, c.column, kA.entidade), 0);
        QCOMPARE(countWhere(f.admin, c.table, c.column, to), acme.value(c.table));
    }
}

QTEST_GUILESS_MAIN(TestContractKeys)
#include "tst_contract_keys.moc"
