/*
 * Checks the dataset layer against a real database and in memory, asserting what a form or grid
 * would see and what the tables then hold. Slots that need SQL build their own TestDatabase and
 * open connections from it; a dataset works on one while db.scalar or a second connection tells
 * what was really committed. Edits follow one path: append or edit, then setValue, then post or
 * cancel, with the row staying in its editing state when a post fails. Views take part through the
 * DatasetModel that each dataset hands out. The error sink is static and so shared by all
 * datasets, which is why slots that install one take it out again.
 */
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "values/Formats.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <limits>

namespace {

// A column of each kind of number the schema and the program know: the largest NUMERIC(15,2)
// and NUMERIC(18,2) amounts the program holds are those of Money (922,337,203,685,477.58 at two
// decimals), far inside the columns' own.
const char* const kNumbersTable = "CREATE TABLE NUMEROS (ID INTEGER NOT NULL PRIMARY KEY, INTEIRO INTEGER, CURTO SMALLINT, "
                                  "NOTA NUMERIC(9,2), VALOR15 NUMERIC(15,2), VALOR NUMERIC(18,2))";

// Returns a closed dataset owned by the parent, so callers can still add labels, hooks, calculated
// or lookup fields before they open it. The key has three columns; tests that insert only one or
// two of them with literals keep the others at 2026 and 'E'.
TableDataset* contracts(QObject* parent, const QString& connection)
{
    auto* t = new TableDataset(QStringLiteral("REGISTRO"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")}, parent);
    // This name is what DatasetError::dataset carries when a post is reported;
    // duplicateKeyKeepsTheRowAndReports compares it.
    t->setObjectName(QStringLiteral("tblRegistros"));
    t->setConnectionName(connection);
    // A fixed order lets tests address rows by number: with contracts '1', '2' and '3' of one year
    // and entity, row 1 is contract '2'.
    t->setOrderBy(QStringLiteral("ANO, CONTRATO, ENTIDADE"));
    return t;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a partner ending in
// _data runs once for each row that partner adds. A failed QVERIFY or QCOMPARE returns from the
// function it stands in, so the statements after it do not run.
class TestDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertEditDeleteAreStoredAtOnce();
    void keyChangeMovesTheRow();
    void duplicateKeyKeepsTheRowAndReports();
    void databaseRefusalsInTheWindowsWords_data();
    void databaseRefusalsInTheWindowsWords();
    void requiredFieldAndAbandon();
    void updateOfVanishedRowIsAnError();
    void shadowedColumnIsWrittenBackAsRead();
    void filterParametersAndRefresh();
    void queryDeclaredColumns();
    void queryReadInStepsEqualsTheOneReading();
    void memoryTableKeepsIndexOrder();
    void calculatedFieldsFollowEdits();
    void gridShowsDataset();
    void displayPatterns_data();
    void displayPatterns();
    void staleSaveWritesOnlyChangedColumns();
    void saveOverAnotherWorkstationsSaveIsRefused_data();
    void saveOverAnotherWorkstationsSaveIsRefused();
    void gridEditorKeepsTheFieldsDecimals();
    void gridRowsComeAndGoAsRowSignals();
    void detailFollowsMasterAndCarriesItsKey();
    void lookupFieldShowsAndSetsTheOtherDatasetsValue();
    void filterAndSortOfRowsRead();
    void bookmarks();
    void blobsAreReadWhenAsked();
    void lengthAndValidationHooks();
    void numbersAtTheEdgesOfTheirColumns_data();
    void numbersAtTheEdgesOfTheirColumns();
    void amountsBeyondThoseHeldAreShownAsSuch();
};

// One dataset writes on connection a and another reads on connection b, so whatever the second one
// sees must have been committed by post itself. The row is taken through insert, several edits and
// a delete without any separate commit call.
void TestDataset::insertEditDeleteAreStoredAtOnce()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QSqlDatabase b = db.connect();
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(t->isEmpty());
    QVERIFY(t->append());
    QCOMPARE(t->state(), Dataset::State::Insert);
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("1/2026"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Ação Ltda"));
    // Fields take values of several types: this amount goes in as a Money, while the later edits
    // give the same field plain text.
    t->setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(*Money::parse(u"1234.56")));
    t->setValue(QStringLiteral("DTINICIO"), QDate(2026, 3, 1));
    t->setValue(QStringLiteral("OBJETO"), QStringLiteral("Serviço de manutenção €"));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(t->state(), Dataset::State::Browse);

    // Committed: another connection sees it at once.
    QSqlQuery q(b);
    QVERIFY(q.exec(QStringLiteral("SELECT TOTALCT, OBJETO FROM REGISTRO WHERE CONTRATO = '1/2026'")));
    QVERIFY(q.next());
    // The amount is compared through its text and not as a double. toPlainString writes four
    // decimals whatever the column has, so 1234.56 reads "1234.5600".
    QCOMPARE(Money::parse(q.value(0).toString())->toPlainString(), QStringLiteral("1234.5600"));

    // A separate dataset on the other connection has to build its rows from the table, so these
    // checks cover the way back from the driver: accents and the euro sign in the memo, the date,
    // and the default display formats.
    auto* again = contracts(this, b.connectionName());
    QVERIFY(again->open());
    QCOMPARE(again->recordCount(), 1);
    QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")), *Money::parse(u"1234.56"));
    QCOMPARE(again->asDate(QStringLiteral("DTINICIO")), QDate(2026, 3, 1));
    QCOMPARE(again->asString(QStringLiteral("OBJETO")), QStringLiteral("Serviço de manutenção €"));
    QCOMPARE(again->displayText(QStringLiteral("TOTALCT")), QStringLiteral("1,234.56"));
    QCOMPARE(again->displayText(QStringLiteral("DTINICIO")), QStringLiteral("01/03/2026"));

    // No move is needed before the edit, because the row just inserted stays current after its
    // post.
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("TOTALCT"), QStringLiteral("99.90"));
    QVERIFY(t->post());
    // The second dataset holds rows it read earlier, so without a refresh it would still show
    // 1234.56.
    QVERIFY(again->refresh());
    QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")).format(), QStringLiteral("99.90"));
    // Whole amounts come from the driver in exponent form ("1.23e+08") and still read exactly.
    for (const QString& whole : {QStringLiteral("100000.00"), QStringLiteral("123000000.00")}) {
        QVERIFY(t->edit());
        t->setValue(QStringLiteral("TOTALCT"), whole);
        QVERIFY(t->post());
        QVERIFY(again->refresh());
        QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")), *Money::parse(whole));
    }

    // A removal is final at once, with no post after it; the count from the database confirms it.
    QVERIFY(t->remove());
    QVERIFY(t->isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 0);
}

// A row whose key is edited must be looked up by the key it had when read, and stored with the new
// one. The two rounds, 01 to 02 and then 02 to 03, show that post also moves the remembered key
// forward; if it did not, the second update would look for 01 and find no row.
void TestDataset::keyChangeMovesTheRow()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ADITIVOS (ANO, CONTRATO, ENTIDADE, ADITIVO) VALUES (2026, '1', 'E', '01')")));
    TableDataset t(QStringLiteral("ADITIVOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("ADITIVO")});
    t.setConnectionName(a.connectionName());
    QVERIFY(t.open());
    QVERIFY(!t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("02")));  // only while editing
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("02")));
    QVERIFY(t.post());
    // LIST joins the values of all rows, so a plain "02" proves two things at once: the new key is
    // there, and no row with 01 was left beside it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT LIST(ADITIVO) FROM ADITIVOS")).toString(), QStringLiteral("02"));
    // After a successful post the old value equals the new one, since the stored row is now the
    // baseline for the next change.
    QCOMPARE(t.oldValue(QStringLiteral("ADITIVO")).toString(), QStringLiteral("02"));
    // The next change finds the row by its new key.
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("03")));
    QVERIFY(t.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT LIST(ADITIVO) FROM ADITIVOS")).toString(), QStringLiteral("03"));
}

// Follows a refused insert through both channels that hear of it, the dataset's own onPostError
// hook and the shared sink, and then through the user's correction of the same pending row.
void TestDataset::duplicateKeyKeepsTheRowAndReports()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1', 'E')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QList<DatasetError> reported;
    // The lambda refers to a local list, so the sink must be emptied before this function ends; a
    // later report would otherwise write into a list that no longer exists.
    Dataset::setErrorSink([&](const DatasetError& e) { reported << e; });
    int hookCalls = 0;
    t->onPostError = [&](Dataset&, const DatasetError& e) {
        ++hookCalls;
        QCOMPARE(e.kind, DatasetError::Kind::DuplicateKey);
    };
    QVERIFY(t->append());
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("1"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    // With the default policy the failure reaches the hook and the sink once each, as the two
    // counts below demand.
    QVERIFY(!t->post());
    Dataset::setErrorSink({});
    QCOMPARE(hookCalls, 1);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0].kind, DatasetError::Kind::DuplicateKey);
    QCOMPARE(reported[0].dataset, QStringLiteral("tblRegistros"));
    // The row stays as the user left it, still being inserted; nothing half-stored.
    QCOMPARE(t->state(), Dataset::State::Insert);
    QCOMPARE(t->asString(QStringLiteral("CONTRATO")), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 1);
    // Only the offending column is changed. The insert is still pending with its other values, so
    // the second post needs no new append.
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("2"));
    QVERIFY(t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 2);
}

// Each row names a table, an action, the values to set and the refusal expected. The tables are
// those built in the slot: TPAI holds rows 1 and 2, TFILHO holds row 1 that points to TPAI row 1.
// The kind travels as an int and is compared as one.
void TestDataset::databaseRefusalsInTheWindowsWords_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");   // insert, update or delete
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    using Kind = DatasetError::Kind;
    const QString duplicate = QStringLiteral("Houve violação de Chave. Registro já incluído.");
    const QString tooLong = QStringLiteral("O texto digitado é maior do que o campo aceita.");
    const QString tooLarge = QStringLiteral("O valor digitado é grande demais para o campo.");
    const QString missing = QStringLiteral("Operação não permitida, registro vinculado em outra tabela está faltando.");
    const QString referenced = QStringLiteral("Operação não permitida, existem registros vinculados a este em outra tabela.");
    // ID 1 is already in TPAI, so the primary key refuses the insert.
    QTest::newRow("duplicate key") << "TPAI" << "insert" << QVariantMap{{"ID", 1}} << int(Kind::DuplicateKey) << duplicate;
    // The slot edits the last row, ID 2, and gives it the key of row 1. Changing a key can collide
    // just as an insert can, and must be told in the same words.
    QTest::newRow("key changed to another row's") << "TPAI" << "update" << QVariantMap{{"ID", 1}}
                                                  << int(Kind::DuplicateKey) << duplicate;
    // The table's own rule lengthens the text beyond its column.
    QTest::newRow("text too long") << "TPAI" << "insert" << QVariantMap{{"ID", 5}, {"NOME", "LONGO"}}
                                   << int(Kind::TooLarge) << tooLong;
    // Beyond what the column's storage holds: the driver would store another number.
    QTest::newRow("amount too large") << "TPAI" << "update" << QVariantMap{{"VALOR", "99999999.99"}}
                                      << int(Kind::TooLarge) << tooLarge;
    // NUMERIC(9,2) is kept as 32 bits of cents. The amount is -9,999,999,999 cents, while the
    // lowest such a number can be is -2,147,483,648.
    QTest::newRow("negative amount too large") << "TPAI" << "insert" << QVariantMap{{"ID", 6}, {"VALOR", "-99999999.99"}}
                                               << int(Kind::TooLarge) << tooLarge;
    // The value is given as a qint64 so that it arrives whole: 3,000,000,000 is past
    // 2,147,483,647, the largest INTEGER, and a plain int could not carry it to the field.
    QTest::newRow("whole number too large") << "TFILHO" << "insert" << QVariantMap{{"ID", qint64(3000000000)}}
                                            << int(Kind::TooLarge) << tooLarge;
    // TPAI has no row 77, so the foreign key of TFILHO refuses the row. This is the reverse of the
    // next case, and the two have different messages.
    QTest::newRow("missing reference") << "TFILHO" << "insert" << QVariantMap{{"ID", 9}, {"PAI", 77}}
                                       << int(Kind::MissingReference) << missing;
    // A delete needs no values. It takes the row that is current after open, ID 1, which the one
    // TFILHO row refers to.
    QTest::newRow("row still referenced") << "TPAI" << "delete" << QVariantMap{} << int(Kind::StillReferenced) << referenced;
}

// Performs one action that must fail and checks the whole outcome: the kind and message in
// lastError, the single report in the sink, and tables that are as they were before.
void TestDataset::databaseRefusalsInTheWindowsWords()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    QFETCH(QVariantMap, values);
    QFETCH(int, kind);
    QFETCH(QString, message);
    TestDatabase db;
    // 'LONGO' has exactly the five characters NOME allows, so setValue has no reason to refuse it.
    // The trigger then makes it 'LONGO DEMAIS', twelve characters, and the refusal can come only
    // from the database during the insert.
    for (const char* sql : {"CREATE TABLE TPAI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5), VALOR NUMERIC(9,2))",
                            "CREATE TABLE TFILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER, "
                            "CONSTRAINT FK_TFILHO_PAI FOREIGN KEY (PAI) REFERENCES TPAI (ID))",
                            "CREATE TRIGGER TPAI_NOME FOR TPAI BEFORE INSERT AS BEGIN "
                            "IF (NEW.NOME = 'LONGO') THEN NEW.NOME = NEW.NOME || ' DEMAIS'; END",
                            "INSERT INTO TPAI (ID, NOME, VALOR) VALUES (1, 'A', 10)",
                            "INSERT INTO TPAI (ID, NOME, VALOR) VALUES (2, 'B', 20)",
                            "INSERT INTO TFILHO (ID, PAI) VALUES (1, 1)"})
        QVERIFY2(db.exec(QString::fromLatin1(sql)), sql);
    QSqlDatabase a = db.connect();
    auto* t = new TableDataset(table, {QStringLiteral("ID")}, this);
    // The object name is built from the table's so that the report can be matched to the right
    // dataset further down.
    t->setObjectName(QStringLiteral("tbl") + table);
    t->setConnectionName(a.connectionName());
    t->setOrderBy(QStringLiteral("ID"));
    QVERIFY(t->open());
    QList<DatasetError> reported;
    Dataset::setErrorSink([&](const DatasetError& e) { reported << e; });
    bool done = false;
    // A removal is complete in one call, while inserts and updates need values and a post. Both
    // ways leave their result in done, so the checks below serve either.
    if (action == QLatin1String("delete")) {
        done = t->remove();
    } else {
        // Updates change the last row (2), which no other row names.
        if (action == QLatin1String("update"))
            t->last();
        QVERIFY(action == QLatin1String("insert") ? t->append() : t->edit());
        // A QVariantMap is walked in the order of its keys, not as written in the data row. Each
        // setValue has to succeed: in all these cases the refusal must come from post, even for
        // the amounts and numbers that are too large.
        for (auto it = values.begin(); it != values.end(); ++it)
            QVERIFY2(t->setValue(it.key(), it.value()), qPrintable(t->lastError().message));
        done = t->post();
    }
    // The sink is taken out before the checks, because a failed check returns at once and the
    // lambda refers to the local list.
    Dataset::setErrorSink({});
    QVERIFY(!done);
    QCOMPARE(int(t->lastError().kind), kind);
    QCOMPARE(t->lastError().message, message);
    // isRefusal holds for all the kinds in the table: they are answers to what the user asked for.
    QVERIFY(t->lastError().isRefusal());
    // The database's own words are kept for a log, never shown.
    QVERIFY(!t->lastError().databaseText.isEmpty());
    // The window's text must not let table or constraint names through; the database's own text is
    // the place for them.
    QVERIFY(!message.contains(QLatin1String("TPAI")) && !message.contains(QLatin1String("FK_")));
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0].message, message);
    QCOMPARE(reported[0].dataset, QStringLiteral("tbl") + table);
    // Nothing was half stored: the rows are as they were.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPAI")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TFILHO")).toInt(), 1);
    // The amounts 10 and 20 still add up to 30, so a refused update has not changed a value in
    // place, which the row counts alone would not show.
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(VALOR) FROM TPAI")).toDouble(), 30.0);
}

// One pending insert is posted twice. First the required field stops it; then a beforePost hook
// abandons it, which counts as success although nothing is stored.
void TestDataset::requiredFieldAndAbandon()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    TableDataset t(QStringLiteral("RECURSOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("RECURSO")});
    t.setConnectionName(a.connectionName());
    t.setRequired(QStringLiteral("RECURSO"));
    // The label matters to the outcome: the message asserted below names the field by 'Recurso',
    // not by its column name.
    t.setFieldLabel(QStringLiteral("RECURSO"), QStringLiteral("Recurso"));
    QVERIFY(t.open());
    QVERIFY(t.append());
    t.setValue(QStringLiteral("ANO"), 2026);
    QVERIFY(!t.post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t.lastError().kind, DatasetError::Kind::RequiredField);
    QCOMPARE(t.lastError().message, QStringLiteral("Field 'Recurso' must have a value"));

    // The hook is asked before required fields are checked. RECURSO is still empty here, so if the
    // check came first this post would fail as the one above did.
    t.beforePost = [](Dataset& d) {
        return d.asString(QStringLiteral("RECURSO")).isEmpty() ? Dataset::BeforePost::Abandon : Dataset::BeforePost::Continue;
    };
    // Abandon makes post return true, drops the pending row and goes back to browsing. Code that
    // calls post can therefore not take true to mean that a row was written.
    QVERIFY(t.post());
    QCOMPARE(t.state(), Dataset::State::Browse);
    QVERIFY(t.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RECURSOS")).toInt(), 0);
}

// The dataset keeps its rows in memory, so edit still succeeds on a row that has been deleted
// behind it. Only the save finds that no row has that key, and it must say so instead of passing
// as a success that changed nothing.
void TestDataset::updateOfVanishedRowIsAnError()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1', 'E')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(db.exec(QStringLiteral("DELETE FROM REGISTRO")));
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("LEI"), QStringLiteral("8.666"));
    QVERIFY(!t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t->lastError().kind, DatasetError::Kind::RowNotFound);
    // The edit stays open after the failure, so what was typed is still there.
    QCOMPARE(t->state(), Dataset::State::Edit);
}

// A calculated field may bear the name of a real column. Reading VALOR then gives the calculated
// number, while the column in the table must keep what it holds, here 7.5, through edits of other
// fields.
void TestDataset::shadowedColumnIsWrittenBackAsRead()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, VALOR, TOTALCT) VALUES (2026, '1', 'E', 7.5, 100)")));
    auto* t = contracts(this, a.connectionName());
    Field valor;
    valor.name = QStringLiteral("VALOR");
    valor.type = FieldType::Float;
    t->addCalculatedField(valor);
    // The calculated value depends on TOTALCT only: 100 gives 99, and after the edit 50 gives 49.
    // Neither may reach the table.
    t->onCalcFields = [](Dataset& d) { d.setCalculated(QStringLiteral("VALOR"), d.asFloat(QStringLiteral("TOTALCT")) - 1); };
    QVERIFY(t->open());
    QCOMPARE(t->asFloat(QStringLiteral("VALOR")), 99.0);
    QVERIFY(t->edit());
    // Setting one field is enough to run onCalcFields again, before any post.
    t->setValue(QStringLiteral("TOTALCT"), 50);
    QCOMPARE(t->asFloat(QStringLiteral("VALOR")), 49.0);  // recalculated while editing
    QVERIFY(t->post());
    // Had the shadowing value been saved, this would be 49.
    QCOMPARE(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO")).toDouble(), 7.5);
    QVERIFY(t->append());
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("2"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    QVERIFY(t->post());
    // On an insert there is no earlier value to keep, so the column is left null and the
    // calculated number is not stored in its place.
    QVERIFY(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO WHERE CONTRATO = '2'")).isNull());
}

// Filter columns are matched with parameters of the same names. The slot checks the rows this
// selects, the current row over a refresh, and a parameter whose text looks like SQL.
void TestDataset::filterParametersAndRefresh()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    // The digit becomes the day of the date, and the contract is '1' for days 1 and 2 but '2' for
    // day 3. A filter on contract '1' must therefore give two rows.
    for (const char* c : {"1", "2", "3"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, ?, 'E', '2026-01-0%1', 'x')").arg(QLatin1String(c)),
                        {QString::fromLatin1(c == QByteArray("3") ? "2" : "1")}));
    TableDataset t(QStringLiteral("EVENTOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    t.setConnectionName(a.connectionName());
    t.setFilterColumns({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")});
    // Newest first, so the row current after open is 2 January and the one of 1 January has number
    // 1, as rows count from 0.
    t.setOrderBy(QStringLiteral("DATA DESC"));
    t.setParam(QStringLiteral("ANO"), 2026);
    t.setParam(QStringLiteral("CONTRATO"), QStringLiteral("1"));
    t.setParam(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    QVERIFY(t.open());
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.asDate(QStringLiteral("DATA")), QDate(2026, 1, 2));
    QVERIFY(t.locate(QStringLiteral("DATA"), QDate(2026, 1, 1)));
    QCOMPARE(t.recNo(), 1);
    // The new row of 9 January sorts to the top and pushes 1 January from number 1 to number 2. A
    // refresh that kept the number would land on 2 January; keeping the row is what is wanted.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, '1', 'E', '2026-01-09', 'y')")));
    QVERIFY(t.refresh());
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.asDate(QStringLiteral("DATA")), QDate(2026, 1, 1));  // still on the same row
    // A user's text in a parameter is a value, not SQL.
    t.setParam(QStringLiteral("CONTRATO"), QStringLiteral("1' OR '1'='1"));
    // The rows are read again for the new parameter. Were the text pasted into the statement, its
    // OR would be true for each row and the result would not be empty.
    QVERIFY(t.reopen());
    QCOMPARE(t.recordCount(), 0);
}

// A query has no table to take its fields from, so their types come from declarations or from the
// result. The first part declares one, the last part relies on the result alone.
void TestDataset::queryDeclaredColumns()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, VALOR, NUMORDEM) "
                                   "VALUES (2026, '1', 'E', 'NF1', 1, '2026-02-01', 10.25, 'O1')")));
    QueryDataset q;
    q.setConnectionName(a.connectionName());
    QVERIFY(!q.open());  // no statement: never runs a placeholder
    Field total;
    // Declared as 'Total' while the statement says TOTAL and the checks ask for TOTAL: names are
    // matched without regard to case.
    total.name = QStringLiteral("Total");
    total.type = FieldType::Money;
    q.declareField(total);
    q.setSql(QStringLiteral("SELECT SUM(VALOR) AS TOTAL, COUNT(*) AS QTD FROM PAGAMENTOS WHERE CONTRATO = :C"));
    q.setParam(QStringLiteral("C"), QStringLiteral("1"));
    QVERIFY2(q.open(), qPrintable(q.lastError().message));
    QCOMPARE(q.asMoney(QStringLiteral("TOTAL")).toPlainString(), QStringLiteral("10.2500"));
    // QTD was not declared and is still available, so a declaration adds to the columns of the
    // result and does not limit them.
    QCOMPARE(q.asInteger(QStringLiteral("QTD")), 1);
    QVERIFY(!q.edit());  // read-only

    q.close();
    // The declaration of Total outlasts the close and the new statement. As this result has no
    // such column, open must fail and name it, not go on with a field that has no data.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS QTD FROM PAGAMENTOS"));
    QVERIFY(!q.open());
    QVERIFY2(q.lastError().message.contains(QStringLiteral("TOTAL")), qPrintable(q.lastError().message));

    QueryDataset plain(QStringLiteral("SELECT VALOR, DATA FROM PAGAMENTOS"));
    plain.setConnectionName(a.connectionName());
    QVERIFY(plain.open());
    // Without declarations the kind follows the column: a decimal amount becomes Money and a date
    // a Date.
    QCOMPARE(plain.field(QStringLiteral("VALOR"))->type, FieldType::Money);
    QCOMPARE(plain.field(QStringLiteral("DATA"))->type, FieldType::Date);
}

// The same 23 rows are read in one go, in slices that are added to the end, and in slices that
// replace each other. The first reading is the measure for the other two, calculated field
// included.
void TestDataset::queryReadInStepsEqualsTheOneReading()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    // Numbers are padded to two digits (NF01 to NF23), so ordering by this text equals ordering by
    // number. VALOR is 1.5 times the number, which makes each row recognisable by its amount.
    for (int i = 1; i <= 23; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, VALOR) "
                                       "VALUES (2026, '1', 'E', ?, 1, '2026-02-01', ?)"),
                        {QStringLiteral("NF%1").arg(i, 2, 10, QLatin1Char('0')), i * 1.5}));
    const QString sql = QStringLiteral("SELECT NOTAFISCAL, VALOR FROM PAGAMENTOS ORDER BY NOTAFISCAL");
    // The same statement, connection and calculated field for each reader, so that any difference
    // found comes from the way of reading.
    auto make = [&](QObject* parent) {
        auto* q = new QueryDataset(sql, parent);
        q->setConnectionName(a.connectionName());
        q->addCalculatedField(Field::calc(QStringLiteral("DOBRO"), FieldType::Float));
        q->onCalcFields = [](Dataset& d) { d.setCalculated(QStringLiteral("DOBRO"), d.asFloat(QStringLiteral("VALOR")) * 2); };
        return q;
    };
    QueryDataset* once = make(this);
    QVERIFY(once->open());
    QCOMPARE(once->recordCount(), 23);

    // Five rows first, then slices of seven: the same rows, calculated, in the same order; views
    // see them join the end.
    QueryDataset* steps = make(this);
    QVERIFY(steps->openFirst(5));
    QCOMPARE(steps->recordCount(), 5);
    QVERIFY(steps->isFetching());
    QCOMPARE(steps->recNo(), 0);
    DatasetModel* model = steps->model();
    // The spies are set up after openFirst, so they count only what the later slices signal.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QVector<int> slices;
    // 5 rows are in already and 18 remain: 7, 7 and then 4. The slice that reaches the end must
    // also end the fetching state, or this loop would go on with slices of 0.
    while (steps->isFetching())
        slices << steps->fetchMore(7);
    QCOMPARE(slices, (QVector<int>{7, 7, 4}));
    // Asking again after the end is harmless and gives 0.
    QCOMPARE(steps->fetchMore(7), 0);
    QCOMPARE(inserted.size(), 3);
    // The arguments of rowsInserted are the parent, the first and the last row. Before the third
    // slice there are 5 + 7 + 7 = 19 rows, so its four rows are 19 to 22.
    QCOMPARE(inserted[2][1].toInt(), 19);
    QCOMPARE(inserted[2][2].toInt(), 22);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(model->rowCount(), 23);
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < once->fields().size(); ++c)
            QCOMPARE(steps->value(r, c), once->value(r, c));
    // The last row has 23 * 1.5 = 34.5, doubled 69: rows that arrive late are calculated too.
    QCOMPARE(steps->value(22, steps->fieldIndex(QStringLiteral("DOBRO"))).toDouble(), 69.0);

    // Read through in steps that replace each other: the same rows, calculated, in the same order,
    // each step in place of the one before with its first row current; views see the list reset.
    QueryDataset* through = make(this);
    QVERIFY(through->openFirst(5));
    QSignalSpy replaced(through->model(), &QAbstractItemModel::modelReset);
    QVector<QVariantList> seen;
    const int dobro = once->fieldIndex(QStringLiteral("DOBRO"));
    // fetchNext discards the rows of the step before, so each step has to be copied out before the
    // next is asked for.
    auto take = [&] {
        for (int r = 0; r < through->recordCount(); ++r)
            seen << QVariantList{through->value(r, 0), through->value(r, dobro)};
    };
    // The five rows of openFirst are a step of their own and must be taken before the loop, or
    // seen would end with 18 rows.
    take();
    QVector<int> held;
    while (through->isFetching()) {
        // The number returned is also the number of rows now held, because they take the place of
        // the earlier ones instead of joining them.
        held << through->fetchNext(7);
        QCOMPARE(through->recordCount(), held.last());
        QCOMPARE(through->recNo(), 0);
        take();
    }
    QCOMPARE(held, (QVector<int>{7, 7, 4}));
    QCOMPARE(replaced.size(), 3);
    // At the end the last step stays.
    QCOMPARE(through->fetchNext(7), 0);
    QCOMPARE(through->recordCount(), 4);
    QCOMPARE(seen.size(), 23);
    for (int r = 0; r < 23; ++r)
        QCOMPARE(seen[r], (QVariantList{once->value(r, 0), once->value(r, dobro)}));

    // Closed half way, the reading ends; opened again, it starts over.
    steps->close();
    // The reading that was closed had reached the end; this one has to begin with the first row
    // again and leave 13 rows to come.
    QVERIFY(steps->openFirst(10));
    QVERIFY(steps->isFetching());
    steps->close();
    QVERIFY(!steps->isFetching());
    QCOMPARE(steps->fetchMore(7), 0);
    // More is asked for than there is, so all 23 rows come in the first step and there is nothing
    // left to fetch.
    QVERIFY(steps->openFirst(30));
    QCOMPARE(steps->recordCount(), 23);
    QVERIFY(!steps->isFetching());

    // What needs every row first (a row filter) reads them all at once.
    QueryDataset* filtered = make(this);
    // 20 * 1.5 is exactly 30 and is not above it, so rows 21, 22 and 23 pass.
    filtered->setRowFilter([](const Dataset& d) { return d.asFloat(QStringLiteral("VALOR")) > 30; });
    QVERIFY(filtered->openFirst(2));
    QVERIFY(!filtered->isFetching());
    QCOMPARE(filtered->recordCount(), 3);

    // An empty list opened in steps is empty and done.
    QueryDataset* none = make(this);
    none->setSql(QStringLiteral("SELECT NOTAFISCAL, VALOR FROM PAGAMENTOS WHERE 1 = 0"));
    QVERIFY(none->openFirst(5));
    QVERIFY(none->isEmpty());
    QVERIFY(!none->isFetching());
    // With no rows there is no current one, and recNo is -1 rather than 0.
    QCOMPARE(none->recNo(), -1);
}

// The second list given to the MemoryTable is its index. Rows are posted out of order and must
// come out by year and then contract, with the current row followed to wherever its key puts it.
void TestDataset::memoryTableKeepsIndexOrder()
{
    const Field ano = Field::make(QStringLiteral("ANO"), FieldType::Integer);
    const Field contrato = Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18);
    const Field valor = Field::make(QStringLiteral("VALOR"), FieldType::Float);
    MemoryTable m({ano, contrato, valor}, {QStringLiteral("ANO"), QStringLiteral("CONTRATO")});
    QVERIFY(m.open());
    const QList<QPair<int, QString>> input{{2026, QStringLiteral("B")}, {2025, QStringLiteral("Z")}, {2026, QStringLiteral("A")}};
    for (const auto& [y, c] : input) {
        QVERIFY(m.append());
        m.setValue(QStringLiteral("ANO"), y);
        m.setValue(QStringLiteral("CONTRATO"), c);
        QVERIFY(m.post());
        QCOMPARE(m.asString(QStringLiteral("CONTRATO")), c);  // the posted row stays current
    }
    // The rows are walked as a report would do it, with first, next and eof, and year and contract
    // joined into one word for the comparison.
    QStringList order;
    for (m.first(); !m.eof(); m.next())
        order << m.asString(QStringLiteral("ANO")) + m.asString(QStringLiteral("CONTRATO"));
    QCOMPARE(order, (QStringList{QStringLiteral("2025Z"), QStringLiteral("2026A"), QStringLiteral("2026B")}));
    QVERIFY(m.locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO")}, {2026, QStringLiteral("A")}));
    QVERIFY(m.edit());
    // Changing A to C moves the row: the order becomes 2025 Z, 2026 B, 2026 C, and the edited row
    // is followed to number 2.
    m.setValue(QStringLiteral("CONTRATO"), QStringLiteral("C"));
    QVERIFY(m.post());
    QCOMPARE(m.recNo(), 2);
    // A memory table has no source to read from again, so refresh must leave its rows in place.
    QVERIFY(m.refresh());
    QCOMPARE(m.recordCount(), 3);
    // clear takes the rows away but leaves the table open, ready for new ones.
    m.clear();
    QVERIFY(m.isOpen());
    QVERIFY(m.isEmpty());
}

// The total is worked out from two other fields as soon as they are set. 1 times 2.125 is a tie
// between 2.12 and 2.13, and roundedToCents takes the even cent, 2.12.
void TestDataset::calculatedFieldsFollowEdits()
{
    const Field q = Field::make(QStringLiteral("QTD"), FieldType::Money);
    const Field u = Field::make(QStringLiteral("UNIT"), FieldType::Money);
    const Field total = Field::calc(QStringLiteral("TOTAL"), FieldType::Money);
    MemoryTable m({q, u, total});
    m.onCalcFields = [](Dataset& d) {
        d.setCalculated(QStringLiteral("TOTAL"), QVariant::fromValue((d.asMoney(QStringLiteral("QTD")) * d.asMoney(QStringLiteral("UNIT"))).roundedToCents()));
    };
    QVERIFY(m.open());
    QVERIFY(m.append());
    m.setValue(QStringLiteral("QTD"), 1);
    m.setValue(QStringLiteral("UNIT"), QStringLiteral("2.125"));
    // Read before the post: the calculated field has already followed both values while the row is
    // still being inserted.
    QCOMPARE(m.asMoney(QStringLiteral("TOTAL")).toPlainString(), QStringLiteral("2.1200"));
    QVERIFY(m.post());
    QCOMPARE(m.displayText(QStringLiteral("TOTAL")), QStringLiteral("2.12"));
}

// Takes a table through a real view: the header from the field's label, the cell from its display
// format, an edit made through the model, and the pending row as a line of the grid.
void TestDataset::gridShowsDataset()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT) VALUES (2026, '1', 'E', 1500)")));
    auto* t = contracts(this, a.connectionName());
    t->setFieldLabel(QStringLiteral("TOTALCT"), QStringLiteral("Valor contratual"));
    QVERIFY(t->open());
    QTableView view;
    view.setModel(t->model());
    view.show();
    // Waits until the window is really shown, so that the checks run with the view in use and not
    // merely created.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DatasetModel* model = t->model();
    const int col = model->column(QStringLiteral("TOTALCT"));
    QCOMPARE(model->headerData(col, Qt::Horizontal).toString(), QStringLiteral("Valor contratual"));
    QCOMPARE(model->index(0, col).data().toString(), QStringLiteral("1,500.00"));
    // The dataset is only browsing here, and fields take values only while editing, so setData
    // must begin the edit itself. The post remains with the caller.
    QVERIFY(model->setData(model->index(0, col), QStringLiteral("1750.5")));
    QVERIFY(t->post());
    QCOMPARE(model->index(0, col).data().toString(), QStringLiteral("1,750.50"));
    QVERIFY(t->append());
    // A row being inserted counts as a row for views before it is stored, and cancel takes it away
    // again.
    QCOMPARE(model->rowCount(), 2);
    t->cancel();
    QCOMPARE(model->rowCount(), 1);
}

// Patterns come as the program writes them, with the same function serving numbers, dates, times
// and nulls. The expected texts fix the separators: comma for thousands and point for decimals.
void TestDataset::displayPatterns_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // Only the last digits are rounded, .891 to .89, while the sign and the grouping come through.
    QTest::newRow("money") << QVariant::fromValue(*Money::parse(u"-1234567.891")) << "#,###,###,##0.00" << "-1,234,567.89";
    QTest::newRow("index 4") << QVariant(0.035) << "##0.0000" << "0.0350";
    QTest::newRow("index 5") << QVariant(1.234567) << "##0.00000" << "1.23457";
    // 5.0 must show as 5.00% and not 500.00%: the sign is copied as text and does not multiply by
    // a hundred.
    QTest::newRow("percent is a plain sign") << QVariant(5.0) << "##0.00%" << "5.00%";
    QTest::newRow("irf") << QVariant(12345.678) << "#,##0.00" << "12,345.68";
    QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "dd/mm/yyyy" << "05/03/2026";
    // Three letters for the year still give all four digits.
    QTest::newRow("date yyy") << QVariant(QDate(2026, 3, 5)) << "dd/mm/yyy" << "05/03/2026";
    // The letters mm mean the month between day and year but minutes after HH, so the meaning
    // depends on where they stand.
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7))) << "dd/mm/yyyy HH:mm" << "05/03/2026 14:07";
    QTest::newRow("time") << QVariant(QTime(9, 5)) << "HH:mm" << "09:05";
    // A null shows as nothing, which keeps it apart from an amount of zero.
    QTest::newRow("null") << QVariant() << "#,##0.00" << "";
}

void TestDataset::displayPatterns()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Formats::display(value, pattern), expected);
    // The two mask notations use the digits the other way round: in a Qt mask 9 is a digit that
    // must be typed and 0 one that may be left out. A conversion that copied them unchanged would
    // make day and month compulsory and the year optional. The check does not depend on the data
    // row.
    QCOMPARE(Formats::inputMask(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00/00/9999;_"));
}

namespace {

// The table is given no key columns. setSingleRow tells the dataset that it holds one row, which
// is how that row can be edited and saved without a key.
TableDataset* settingsRow(QObject* parent, const QString& connection)
{
    auto* t = new TableDataset(QStringLiteral("CONFIGURA"), {}, parent);
    t->setConnectionName(connection);
    t->setSingleRow(true);
    return t;
}

// The empty second list means no index, so rows stay in the order they were added. The table
// belongs to the parent and is returned closed.
MemoryTable* people(QObject* parent)
{
    auto* m = new MemoryTable({Field::make(QStringLiteral("ID"), FieldType::Integer), Field::make(QStringLiteral("NOME"), FieldType::String, 20),
                               Field::make(QStringLiteral("UNIDADE"), FieldType::Integer)},
                              {}, parent);
    return m;
}

// Values are matched to fields by position, so their order must be that of the declaration. A
// failed check in here marks the test as failed but returns only from this helper; the caller goes
// on.
void addRow(Dataset& d, const QVariantList& values)
{
    QVERIFY(d.append());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(d.setValue(d.fields()[i].name, values[i]));
    QVERIFY2(d.post(), qPrintable(d.lastError().message));
}

// Reads the rows as a view would, in the order and with the filter now in force, and without
// moving the current row.
QStringList column(Dataset& d, const QString& field)
{
    QStringList out;
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.displayText(r, d.fieldIndex(field));
    return out;
}

} // namespace

// A row read long ago and saved now must not put back what others stored since: the settings
// row read at login against a counter drawn and a mail date written by another program.
void TestDataset::staleSaveWritesOnlyChangedColumns()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QSqlDatabase b = db.connect();
    // Known starting values: the dataset below reads 41, 7 and 1 January, and the other connection
    // then changes all three.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET REGPRODUTO = 41, REGFORNECE = 7, DATAUEMAIL = '2026-01-01'")));
    auto* settings = settingsRow(this, a.connectionName());
    QVERIFY(settings->open());

    QSqlQuery other(b);
    // Draws the next number in one statement, so the counter goes from 41 to 42 while the dataset
    // still holds 41.
    QVERIFY(other.exec(QStringLiteral("UPDATE CONFIGURA SET REGPRODUTO = COALESCE(REGPRODUTO, 0) + 1 RETURNING REGPRODUTO")));
    QVERIFY(other.next());
    QCOMPARE(other.value(0).toInt(), 42);
    QVERIFY(other.exec(QStringLiteral("UPDATE CONFIGURA SET DATAUEMAIL = '2026-05-20', REGFORNECE = 8")));

    QVERIFY(settings->edit());
    QVERIFY(settings->setValue(QStringLiteral("RAZAO"), QStringLiteral("Nova Razão")));
    // Assigning the value as read is no change either.
    QVERIFY(settings->setValue(QStringLiteral("REGFORNECE"), 7));
    QVERIFY2(settings->post(), qPrintable(settings->lastError().message));
    QCOMPARE(db.scalar(QStringLiteral("SELECT REGPRODUTO FROM CONFIGURA")).toInt(), 42);
    QCOMPARE(db.scalar(QStringLiteral("SELECT REGFORNECE FROM CONFIGURA")).toInt(), 8);
    QCOMPARE(db.scalar(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")).toDate(), QDate(2026, 5, 20));
    QCOMPARE(db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("Nova Razão"));

    // The same for a keyed table: the row found by its key as read, the other columns kept.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, LEI, MOEDA) VALUES (2026, '1', 'E', 'L1', 'Real')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(other.exec(QStringLiteral("UPDATE REGISTRO SET MOEDA = 'Dólar'")));
    QVERIFY(t->edit());
    // The key is changed together with another column. The row must be found by contract '1' as
    // read, although the dataset now shows '2'.
    QVERIFY(t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("2")));
    QVERIFY(t->setValue(QStringLiteral("LEI"), QStringLiteral("L2")));
    QVERIFY(t->post());
    // The three columns in one text: the new key and the new LEI from this dataset, and MOEDA from
    // the other connection, which this dataset never read again.
    QCOMPARE(db.scalar(QStringLiteral("SELECT CONTRATO || LEI || MOEDA FROM REGISTRO")).toString(), QStringLiteral("2L2Dólar"));
    // Nothing changed: nothing written, the row as others left it.
    QVERIFY(other.exec(QStringLiteral("UPDATE REGISTRO SET LEI = 'L3'")));
    // An edit with no assignment. The dataset still holds L2, so a save that wrote all the columns
    // would undo the L3 stored just before.
    QVERIFY(t->edit());
    QVERIFY(t->post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT LEI FROM REGISTRO")).toString(), QStringLiteral("L3"));
}

// Visiting a cell of a three-decimal column and leaving it must not round it to cents; a typed
// value keeps its three decimals too.
void TestDataset::saveOverAnotherWorkstationsSaveIsRefused_data()
{
    // theirs is written as an SQL literal, quotes included, and goes into the other connection's
    // UPDATE; mine is the value given to setValue. The rows cover a text, a memo, an amount and a
    // date, since each kind is compared with its stored value in its own way.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QVariant>("mine");
    QTest::newRow("text") << "LEI" << "'Lei B'" << QVariant(QStringLiteral("Lei A"));
    QTest::newRow("memo") << "OBJETO" << "'Objeto B'" << QVariant(QStringLiteral("Objeto A"));
    QTest::newRow("amount") << "TOTALCT" << "200.5" << QVariant(QStringLiteral("300.25"));
    QTest::newRow("date") << "DTFINAL" << "'2027-02-01'" << QVariant(QDate(2027, 3, 1));
    // LOCAL is not among the columns inserted, so it is null when read. A null that has since been
    // filled must count as changed, though in SQL a plain comparison with null is not true.
    QTest::newRow("empty before") << "LOCAL" << "'Sede'" << QVariant(QStringLiteral("Filial"));
}

void TestDataset::saveOverAnotherWorkstationsSaveIsRefused()
{
    // Two workstations read one row; the second to save a column the first saved meanwhile is
    // told, keeps its edit, and overwrites nothing.
    QFETCH(QString, column);
    QFETCH(QString, theirs);
    QFETCH(QVariant, mine);
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QSqlDatabase b = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, LEI, OBJETO, TOTALCT, DTFINAL) "
                                   "VALUES (2026, '1', 'E', 'Lei', 'Objeto', 100, '2027-01-01')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    // The value is asked for before the other save, so that the dataset knows the earlier content
    // and has something to compare with.
    t->value(column);   // shown on screen (a large column is read then)
    QSqlQuery other(b);
    QVERIFY(other.exec(QStringLiteral("UPDATE REGISTRO SET %1 = %2").arg(column, theirs)));
    // Taken after the other save, this is what the table must still hold once our own post has
    // been refused.
    const QVariant stored = db.scalar(QStringLiteral("SELECT %1 FROM REGISTRO").arg(column));

    QVERIFY(t->edit());
    QVERIFY(t->setValue(column, mine));
    // Kept as the field shows it, because the field may turn what it was given into its own type,
    // such as text into an amount.
    const QString typed = t->asString(column);
    // The column changed here is also the one that changed in the table since it was read, so the
    // save is refused as a whole.
    QVERIFY(!t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t->lastError().message, QStringLiteral("O registro foi alterado por outro usuário."));
    QCOMPARE(t->state(), Dataset::State::Edit);
    QCOMPARE(t->asString(column), typed);
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM REGISTRO").arg(column)), stored);

    // A column nobody else touched is still saved over the other's save, which stays.
    t->cancel();
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("MOEDA"), QStringLiteral("Real")));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(db.scalar(QStringLiteral("SELECT MOEDA FROM REGISTRO")).toString(), QStringLiteral("Real"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM REGISTRO").arg(column)), stored);

    // Read again, the same change is saved.
    QVERIFY(t->refresh());
    QVERIFY(t->edit());
    QVERIFY(t->setValue(column, mine));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    // It is enough that the stored value is no longer theirs; how each kind is written back is not
    // the matter here.
    QVERIFY(db.scalar(QStringLiteral("SELECT %1 FROM REGISTRO").arg(column)) != stored);

    // A row deleted by the other workstation: told too, the edit kept.
    QVERIFY(other.exec(QStringLiteral("DELETE FROM REGISTRO")));
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("MOEDA"), QStringLiteral("Euro")));
    QVERIFY(!t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t->lastError().kind, DatasetError::Kind::RowNotFound);
    QCOMPARE(t->state(), Dataset::State::Edit);
    QCOMPARE(t->asString(QStringLiteral("MOEDA")), QStringLiteral("Euro"));
}

// Works the cell through the real editor with key strokes, because rounding could come in where
// the value is turned into editor text or back. 2.125 and 3.375 both have a third decimal that
// cents would lose.
void TestDataset::gridEditorKeepsTheFieldsDecimals()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PRODCONTRATO (REGPRODUTO, ANO, CONTRATO, ENTIDADE, CODIGO, VALORUNIT, QUANTIDADE) "
                                   "VALUES (1, 2026, '1', 'E', 'P1', 2.125, 10)")));
    TableDataset t(QStringLiteral("PRODCONTRATO"), {QStringLiteral("REGPRODUTO")});
    t.setConnectionName(a.connectionName());
    QVERIFY(t.open());
    // The scale comes from the column's definition in the database; the editor has to go by it.
    QCOMPARE(t.field(QStringLiteral("VALORUNIT"))->scale, 3);
    QTableView view;
    view.setModel(t.model());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex cell = t.model()->index(0, t.model()->column(QStringLiteral("VALORUNIT")));

    const QList<QPair<QString, QString>> cases{{QString(), QStringLiteral("2.125")},  // open and close untouched
                                               {QStringLiteral("3.375"), QStringLiteral("3.375")}};
    for (const auto& [typed, stored] : cases) {
        // Each round starts from 2.125, which the end of the loop puts back.
        view.setCurrentIndex(cell);
        view.edit(cell);
        // The view makes its editor as a child of the viewport, and it exists only while a cell is
        // being edited.
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("2.125"));
        if (!typed.isEmpty()) {
            // The typed keys must replace the text; without the selection they would be added to
            // it.
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // The view does not delete its editor at once, so the test waits until it is gone or at
        // least hidden.
        QTRY_VERIFY(!view.viewport()->findChild<QLineEdit*>() || !view.viewport()->findChild<QLineEdit*>()->isVisible());
        // In the untouched round there may be nothing to save, and post must succeed even so.
        QVERIFY(t.post());
        QCOMPARE(Money::parse(db.scalar(QStringLiteral("SELECT VALORUNIT FROM PRODCONTRATO")).toString())->toPlainString(),
                 Money::parse(stored)->toPlainString());
        QCOMPARE(t.asMoney(QStringLiteral("VALORUNIT")).toPlainString(), Money::parse(stored)->toPlainString());
        if (typed.isEmpty())
            QCOMPARE(t.state(), Dataset::State::Browse);
        // Changed in the table and not through the dataset, so a refresh has to follow before the
        // next round opens the cell.
        QVERIFY(db.exec(QStringLiteral("UPDATE PRODCONTRATO SET VALORUNIT = 2.125")));
        QVERIFY(t.refresh());
    }
}

// A new or deleted row reaches views as rows inserted or removed, never as a reset, so a view
// keeps its place.
void TestDataset::gridRowsComeAndGoAsRowSignals()
{
    MemoryTable* m = people(this);
    QVERIFY(m->open());
    for (int i = 1; i <= 3; ++i)
        addRow(*m, {i, QStringLiteral("P%1").arg(i), 1});
    DatasetModel* model = m->model();
    // The spies come after the three rows are in, so that they count only the append, the cancel
    // and the removal.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QVERIFY(m->append());
    QCOMPARE(inserted.size(), 1);
    // Rows count from 0, so the new row after three others is number 3.
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(model->rowCount(), 4);
    m->cancel();
    QVERIFY(m->moveTo(1));
    QVERIFY(m->remove());
    // The first removal signal comes from the cancelled row, the second from the deleted row 1.
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed[1][1].toInt(), 1);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(reset.size(), 0);
}

// The master's current row decides which events are read, and the link works in both directions:
// the detail follows each move, close and open, while a detail row that cannot be saved holds the
// master back.
void TestDataset::detailFollowsMasterAndCarriesItsKey()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    for (const char* c : {"1", "2"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, ?, 'E')"), {QString::fromLatin1(c)}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, '1', 'E', '2026-01-01', 'Um')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, '1', 'E', '2026-01-02', 'Dois')")));
    auto* master = contracts(this, a.connectionName());
    const QStringList key{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    TableDataset events(QStringLiteral("EVENTOS"), key + QStringList{QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    events.setConnectionName(a.connectionName());
    // The filter columns of the detail take their values from the master fields named in
    // setMaster, in place of parameters set by hand.
    events.setFilterColumns(key);
    events.setOrderBy(QStringLiteral("DATA"));
    events.setRequired(QStringLiteral("ASSUNTO"));
    events.setMaster(master, key);
    QVERIFY(master->open());
    QVERIFY(events.open());
    QCOMPARE(column(events, QStringLiteral("ASSUNTO")), (QStringList{QStringLiteral("Um"), QStringLiteral("Dois")}));

    // The move alone makes the detail read again. Contract '2' has no events yet.
    master->next();
    QCOMPARE(master->asString(QStringLiteral("CONTRATO")), QStringLiteral("2"));
    QVERIFY(events.isEmpty());
    // The new row starts with the master's key filled in; without it the event would belong to no
    // contract.
    QVERIFY(events.append());
    QCOMPARE(events.asString(QStringLiteral("CONTRATO")), QStringLiteral("2"));
    QCOMPARE(events.asInteger(QStringLiteral("ANO")), 2026);
    QVERIFY(events.setValue(QStringLiteral("DATA"), QDate(2026, 2, 1)));
    // A detail row that cannot be stored keeps the master where it is.
    QVERIFY(!master->moveTo(0));
    QCOMPARE(master->asString(QStringLiteral("CONTRATO")), QStringLiteral("2"));
    QVERIFY(events.setValue(QStringLiteral("ASSUNTO"), QStringLiteral("Três")));
    QVERIFY(master->moveTo(0));  // posts the detail first
    QCOMPARE(db.scalar(QStringLiteral("SELECT CONTRATO FROM EVENTOS WHERE ASSUNTO = 'Três'")).toString(), QStringLiteral("2"));
    QCOMPARE(events.recordCount(), 2);
    master->last();
    QCOMPARE(column(events, QStringLiteral("ASSUNTO")), QStringList{QStringLiteral("Três")});

    // The master's key changed by a post: the detail reads the rows of the new key.
    QVERIFY(master->edit());
    QVERIFY(master->setValue(QStringLiteral("CONTRATO"), QStringLiteral("1")));
    // ENTIDADE is changed as well, because contract '1' of 'E' already exists and the master's
    // post would fail on a duplicate key.
    QVERIFY(master->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("X")));
    QVERIFY(master->post());
    // The event 'Três' stays under the old key, so under the new one there is nothing to show.
    QVERIFY(events.isEmpty());
    // Closed with its master, open again with it.
    master->close();
    QVERIFY(!events.isOpen());
    QVERIFY(master->open());
    QVERIFY(events.isOpen());
    // After opening, the master stands on its first row, contract '1' of 'E', which has the two
    // events from the start.
    QCOMPARE(events.recordCount(), 2);
    // Opened by hand while its master is closed: empty, then the master's rows once it opens.
    master->close();
    // With the master closed there is no key to read by, so open succeeds with no rows instead of
    // failing.
    QVERIFY(events.open());
    QVERIFY(events.isEmpty());
    QVERIFY(master->open());
    QCOMPARE(events.recordCount(), 2);
}

// The lookup field holds no data of its own. It finds the row of currencies whose DESCRICAO equals
// MOEDA and shows that row's SIMBOLO; setting it goes the opposite way and stores the matching
// DESCRICAO in MOEDA.
void TestDataset::lookupFieldShowsAndSetsTheOtherDatasetsValue()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, SIMBOLO) VALUES ('Real', 'R$')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, SIMBOLO) VALUES ('Dólar', 'US$')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, MOEDA) VALUES (2026, '1', 'E', 'Real')")));
    TableDataset currencies(QStringLiteral("MOEDA"), {QStringLiteral("DESCRICAO")});
    currencies.setConnectionName(a.connectionName());
    QVERIFY(currencies.open());
    auto* t = contracts(this, a.connectionName());
    // The arguments pair the key here (MOEDA) with the key there (DESCRICAO), then name the field
    // to show. It is added before open, like calculated fields.
    t->addLookupField(QStringLiteral("SIMBOLOMOEDA"), FieldType::String, {QStringLiteral("MOEDA")}, &currencies,
                      {QStringLiteral("DESCRICAO")}, QStringLiteral("SIMBOLO"), 4);
    t->setFieldLabel(QStringLiteral("SIMBOLOMOEDA"), QStringLiteral("Símbolo"));
    QVERIFY(t->open());
    QCOMPARE(t->asString(QStringLiteral("SIMBOLOMOEDA")), QStringLiteral("R$"));
    DatasetModel* model = t->model();
    const QModelIndex cell = model->index(0, model->column(QStringLiteral("SIMBOLOMOEDA")));
    QCOMPARE(cell.data().toString(), QStringLiteral("R$"));
    // The choices offered in the grid are the SIMBOLO values of the other dataset, so a user picks
    // from what can be found again.
    QCOMPARE(cell.data(DatasetModel::LookupChoicesRole).toStringList(), (QStringList{QStringLiteral("R$"), QStringLiteral("US$")}));
    QVERIFY(model->flags(cell) & Qt::ItemIsEditable);
    // Choosing the shown value sets the key.
    QVERIFY(model->setData(cell, QStringLiteral("US$")));
    QCOMPARE(t->asString(QStringLiteral("MOEDA")), QStringLiteral("Dólar"));
    QVERIFY(t->post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT MOEDA FROM REGISTRO")).toString(), QStringLiteral("Dólar"));
    QVERIFY(t->edit());
    // A value that matches no row has no key to store, so it is refused as soon as it is set and
    // the message names the field by its label.
    QVERIFY(!t->setValue(QStringLiteral("SIMBOLOMOEDA"), QStringLiteral("¥")));
    QCOMPARE(t->lastError().message, QStringLiteral("\"¥\" não está na lista de Símbolo."));
    t->cancel();
    // A change of the other dataset shows at once.
    QVERIFY(currencies.locate(QStringLiteral("DESCRICAO"), QStringLiteral("Dólar")));
    QVERIFY(currencies.edit());
    QVERIFY(currencies.setValue(QStringLiteral("SIMBOLO"), QStringLiteral("USD")));
    QVERIFY(currencies.post());
    // Nothing was refreshed in t: the cell asks the other dataset each time it is read.
    QCOMPARE(cell.data().toString(), QStringLiteral("USD"));
    // A row the other dataset's filter hides is still found.
    currencies.setRowFilter([](const Dataset& d) { return d.asString(QStringLiteral("DESCRICAO")) != QStringLiteral("Dólar"); });
    // The filter leaves one row visible, yet the search for the key still finds the hidden one.
    // Otherwise filtering a list would blank the cells that refer to it.
    QCOMPARE(currencies.recordCount(), 1);
    QCOMPARE(cell.data().toString(), QStringLiteral("USD"));
}

// Sorting and filtering rearrange the rows already read. The slot checks the order, which row
// stays current, and that undoing both brings back the order in which the rows were added.
void TestDataset::filterAndSortOfRowsRead()
{
    MemoryTable* m = people(this);
    QVERIFY(m->open());
    const QStringList names{QStringLiteral("Carla"), QStringLiteral("ana"), QStringLiteral("Bruno"), QStringLiteral("Alice")};
    for (int i = 0; i < names.size(); ++i)
        addRow(*m, {i + 1, names[i], 1});
    QVERIFY(m->locate(QStringLiteral("NOME"), QStringLiteral("Bruno")));

    // Case does not count: ana stands between Alice and Bruno, while comparing by character code
    // would put it last.
    m->sortBy({QStringLiteral("NOME")});
    QCOMPARE(column(*m, QStringLiteral("NOME")), (QStringList{QStringLiteral("Alice"), QStringLiteral("ana"), QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    QCOMPARE(m->asString(QStringLiteral("NOME")), QStringLiteral("Bruno"));  // the same row stays current
    DatasetModel* model = m->model();
    // The way a click on a grid header takes. The IDs follow the order of adding, so descending
    // gives 4, 3, 2, 1.
    model->sort(model->column(QStringLiteral("ID")), Qt::DescendingOrder);
    QCOMPARE(column(*m, QStringLiteral("ID")), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));

    // Incremental search: the names that begin with what was typed.
    m->setRowFilter([](const Dataset& d) { return d.asString(QStringLiteral("NOME")).startsWith(QLatin1String("a"), Qt::CaseInsensitive); });
    QCOMPARE(column(*m, QStringLiteral("NOME")), (QStringList{QStringLiteral("Alice"), QStringLiteral("ana")}));
    QCOMPARE(m->asString(QStringLiteral("NOME")), QStringLiteral("Alice"));
    QVERIFY(m->refresh());  // a memory table keeps the rows a filter hides
    QCOMPARE(m->recordCount(), 2);
    // With both removed the rows return to the order of adding, and Alice stays current although
    // she is now the last.
    m->sortBy({});
    m->setRowFilter({});
    QCOMPARE(column(*m, QStringLiteral("NOME")), names);
    QCOMPARE(m->asString(QStringLiteral("NOME")), QStringLiteral("Alice"));
    addRow(*m, {5, QStringLiteral("Zé"), 1});
    // Zé was added after an earlier sort had come and gone. Sorting once more and undoing it shows
    // that the later row has its place in the original order too.
    m->sortBy({QStringLiteral("NOME")}, Qt::DescendingOrder);
    m->sortBy({});
    QCOMPARE(column(*m, QStringLiteral("NOME")), names + QStringList{QStringLiteral("Zé")});
}

// A bookmark stands for a row and not for its number. The table case moves the row by a refresh,
// the memory case by a sort.
void TestDataset::bookmarks()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    for (const char* c : {"1", "2", "3"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, ?, 'E')"), {QString::fromLatin1(c)}));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(t->moveTo(1));
    const Dataset::Bookmark mark = t->bookmark();
    QVERIFY(mark.isValid());
    // Contract '0' sorts first and moves contract '2' from row 1 to row 2, so a bookmark that
    // remembered the number would now give contract '1'.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '0', 'E')")));
    QVERIFY(t->refresh());
    t->first();
    QVERIFY(t->gotoBookmark(mark));
    QCOMPARE(t->asString(QStringLiteral("CONTRATO")), QStringLiteral("2"));

    MemoryTable* m = people(this);
    QVERIFY(m->open());
    for (int i = 1; i <= 3; ++i)
        addRow(*m, {i, QStringLiteral("P%1").arg(i), 1});
    QVERIFY(m->moveTo(2));
    const Dataset::Bookmark row = m->bookmark();
    // ID 3 goes from the last row to the first, and last() then stands on ID 1. The table has no
    // key columns, yet the bookmark still leads back to ID 3.
    m->sortBy({QStringLiteral("ID")}, Qt::DescendingOrder);
    m->last();
    QVERIFY(m->gotoBookmark(row));
    QCOMPARE(m->asInteger(QStringLiteral("ID")), 3);
}

// A log opens without its texts: they are read for the rows asked for, and a save of another
// column leaves an unread text alone.
void TestDataset::blobsAreReadWhenAsked()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    // The times are one second apart, so ordering by DATA puts message number i in row i, and the
    // checks below can address rows by number.
    for (int i = 0; i < 120; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EMAILENVIADOS (DATA, EMAIL, TEXTO) VALUES (?, ?, ?)"),
                        {QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(i), QStringLiteral("a%1@x.com").arg(i),
                         QStringLiteral("Mensagem nº %1").arg(i).toLatin1()}));
    TableDataset log(QStringLiteral("EMAILENVIADOS"), {QStringLiteral("DATA"), QStringLiteral("EMAIL")});
    log.setConnectionName(a.connectionName());
    log.setOrderBy(QStringLiteral("DATA"));
    log.setDeferBlobs(true);
    // The statement itself leaves the column out, so the texts are not fetched by the open at all.
    QVERIFY(!log.selectStatement().contains(QStringLiteral("TEXTO")));
    QVERIFY(log.open());
    QCOMPARE(log.recordCount(), 120);
    // Changed after the open: what is shown is what the table holds when the row is asked for.
    QVERIFY(db.exec(QStringLiteral("UPDATE EMAILENVIADOS SET TEXTO = CAST('lido depois' AS BLOB SUB_TYPE 0) WHERE EMAIL = 'a5@x.com'")));
    QCOMPARE(log.displayText(5, log.fieldIndex(QStringLiteral("TEXTO"))), QStringLiteral("lido depois"));
    QCOMPARE(log.displayText(0, log.fieldIndex(QStringLiteral("TEXTO"))), QStringLiteral("Mensagem nº 0"));
    QVERIFY(log.moveTo(100));
    QVERIFY(log.edit());
    // EMAIL is part of the key, so this save also changes the key by which the deferred text of
    // this row is found.
    QVERIFY(log.setValue(QStringLiteral("EMAIL"), QStringLiteral("novo@x.com")));
    QVERIFY(log.post());
    // The stored bytes are still the Latin-1 ones, where \xba is the ordinal sign. A save that
    // included the text not yet read could have emptied it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT TEXTO FROM EMAILENVIADOS WHERE EMAIL = 'novo@x.com'")).toByteArray(),
             QByteArray("Mensagem n\xba 100"));
    QCOMPARE(log.asString(QStringLiteral("TEXTO")), QStringLiteral("Mensagem nº 100"));
    QVERIFY(log.edit());
    // A text that is set is saved like any other column; only one left alone stays out of the
    // save.
    QVERIFY(log.setValue(QStringLiteral("TEXTO"), QStringLiteral("Outro texto")));
    QVERIFY(log.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT TEXTO FROM EMAILENVIADOS WHERE EMAIL = 'novo@x.com'")).toByteArray(), QByteArray("Outro texto"));
    // Reads the texts still outstanding, so that value() can be used on a far row without asking
    // for it first.
    QVERIFY(log.readDeferred());
    QCOMPARE(log.value(119, log.fieldIndex(QStringLiteral("TEXTO"))).toString(), QStringLiteral("Mensagem nº 119"));
}

// Three things happen when a field is set: the length is checked, onValidate may refuse or alter
// the value, and onFieldChange hears of it once it is accepted. The slot also shows who learns of
// a refusal.
void TestDataset::lengthAndValidationHooks()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    auto* t = contracts(this, a.connectionName());
    t->setFieldLabel(QStringLiteral("CONTRATO"), QStringLiteral("Contrato"));
    QStringList changed;
    t->onFieldChange = [&](Dataset&, const QString& f) { changed << f; };
    // The value comes by reference, so the hook can tidy it as it does for LEI, and what it leaves
    // there is what the field gets. Returning false refuses the value, with the message given as
    // the reason.
    t->onValidate = [](Dataset&, const Field& f, QVariant& v, QString& message) {
        if (f.name == QLatin1String("ANO") && v.toLongLong() < 1900) {
            message = QStringLiteral("Ano inválido.");
            return false;
        }
        if (f.name == QLatin1String("LEI"))
            v = v.toString().trimmed();
        return true;
    };
    QVERIFY(t->open());
    QVERIFY(t->append());
    // CONTRATO holds 18 characters. 19 are refused with both numbers in the message, and 18 pass
    // just below.
    QVERIFY(!t->setValue(QStringLiteral("CONTRATO"), QString(19, QLatin1Char('9'))));
    QCOMPARE(t->lastError().kind, DatasetError::Kind::Validation);
    QCOMPARE(t->lastError().message, QStringLiteral("O campo \"Contrato\" aceita no máximo 18 caracteres (o texto tem 19)."));
    QVERIFY(t->setValue(QStringLiteral("CONTRATO"), QString(18, QLatin1Char('9'))));
    QVERIFY(!t->setValue(QStringLiteral("ANO"), 26));
    QCOMPARE(t->lastError().message, QStringLiteral("Ano inválido."));
    QVERIFY(t->setValue(QStringLiteral("ANO"), 2026));
    QVERIFY(t->setValue(QStringLiteral("LEI"), QStringLiteral("  8.666  ")));
    QCOMPARE(t->asString(QStringLiteral("LEI")), QStringLiteral("8.666"));
    // One entry for each accepted value, in the order set. The 19 characters and the year 26 were
    // refused and are not here.
    QCOMPARE(changed, (QStringList{QStringLiteral("CONTRATO"), QStringLiteral("ANO"), QStringLiteral("LEI")}));

    // Through a grid the refusal reaches the user.
    QList<DatasetError> reported;
    Dataset::setErrorSink([&](const DatasetError& e) { reported << e; });
    DatasetModel* model = t->model();
    // A direct setValue leaves its refusal in lastError for the caller, but a grid has no such
    // caller, so the model passes the error to the sink. The row is the one still being inserted,
    // found by recNo.
    QVERIFY(!model->setData(model->index(t->recNo(), model->column(QStringLiteral("CONTRATO"))), QString(30, QLatin1Char('x'))));
    Dataset::setErrorSink({});
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0].kind, DatasetError::Kind::Validation);
}

// Every number given to a field, as text or as a number, is stored exactly (rounded to the
// column's decimals) and read back the same, or refused with the window's message and nothing
// stored: never another number. Each column's own smallest and largest are taken.
void TestDataset::numbersAtTheEdgesOfTheirColumns_data()
{
    // The rows lie on and just past the limits of each column, given as text, whole number, float
    // and Money, since each of these takes its own way to the database and could go wrong there
    // alone.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QString>("stored");  // as the database writes it; empty: refused as too large
    const QString refused;
    auto row = [](const char* name, const char* column, const QVariant& given, const QString& stored) {
        QTest::newRow(name) << QString::fromLatin1(column) << given << stored;
    };
    // INTEGER
    row("integer: twenty nines", "INTEIRO", QStringLiteral("99999999999999999999"), refused);
    // A qint64 ends near 9.22e18, so this number fits neither the column nor the widest whole type
    // on the way to it. It must be refused, not wrapped round to something smaller.
    row("integer: 9.3e18 written out", "INTEIRO", QStringLiteral("9300000000000000000"), refused);
    row("integer: 1e19 as text", "INTEIRO", QStringLiteral("1e19"), refused);
    row("integer: 1e19 as a number", "INTEIRO", 1e19, refused);
    row("integer: -1e30 as text", "INTEIRO", QStringLiteral("-1e30"), refused);
    row("integer: -1e30 as a number", "INTEIRO", -1e30, refused);
    row("integer: 1e300 as text", "INTEIRO", QStringLiteral("1e300"), refused);
    row("integer: 1e300 as a number", "INTEIRO", 1e300, refused);
    // This one fits a qint64 but not the 32 bits of an INTEGER, so the limit checked has to be the
    // column's.
    row("integer: a whole int64 too large", "INTEIRO", QVariant::fromValue<qint64>(9000000000000000000), refused);
    row("integer: largest", "INTEIRO", QStringLiteral("2147483647"), QStringLiteral("2147483647"));
    row("integer: smallest", "INTEIRO", QStringLiteral("-2147483648"), QStringLiteral("-2147483648"));
    row("integer: smallest as a number", "INTEIRO", QVariant::fromValue<qint64>(-2147483648LL), QStringLiteral("-2147483648"));
    row("integer: largest as a float", "INTEIRO", 2147483647.0, QStringLiteral("2147483647"));
    row("integer: past the largest", "INTEIRO", QStringLiteral("2147483648"), refused);
    row("integer: past the smallest", "INTEIRO", QVariant::fromValue<qint64>(-2147483649LL), refused);
    // A tie goes to the even neighbour: 2.5 lies between 2 and 3 and becomes 2.
    row("integer: decimals round half to even", "INTEIRO", QStringLiteral("2.5"), QStringLiteral("2"));
    // SMALLINT
    row("smallint: largest", "CURTO", QStringLiteral("32767"), QStringLiteral("32767"));
    row("smallint: smallest", "CURTO", QStringLiteral("-32768"), QStringLiteral("-32768"));
    row("smallint: smallest as a number", "CURTO", -32768, QStringLiteral("-32768"));
    row("smallint: past the largest", "CURTO", 32768, refused);
    row("smallint: past the smallest", "CURTO", QStringLiteral("-32769"), refused);
    // NUMERIC(9,2): 32 bits of cents
    row("numeric(9,2): largest", "NOTA", QStringLiteral("21474836.47"), QStringLiteral("21474836.47"));
    row("numeric(9,2): smallest", "NOTA", QStringLiteral("-21474836.48"), QStringLiteral("-21474836.48"));
    row("numeric(9,2): smallest as an amount", "NOTA", QVariant::fromValue(Money::fromCents(-2147483648LL)),
        QStringLiteral("-21474836.48"));
    row("numeric(9,2): largest as a float", "NOTA", 21474836.47, QStringLiteral("21474836.47"));
    // Rounding comes before the range check: .4750 is a tie between .47 and .48, the even cent is
    // .48, and that is 2,147,483,648 cents, one more than the column holds.
    row("numeric(9,2): rounds over the top", "NOTA", QStringLiteral("21474836.4750"), refused);
    row("numeric(9,2): past the largest", "NOTA", QStringLiteral("21474836.48"), refused);
    row("numeric(9,2): past the smallest", "NOTA", QStringLiteral("-21474836.49"), refused);
    // The mirror case. The tie between .48 and .49 goes to .48, which is exactly the smallest
    // value, so it is accepted although the number given lies below it.
    row("numeric(9,2): rounds down to the smallest", "NOTA", QStringLiteral("-21474836.4850"), QStringLiteral("-21474836.48"));
    row("numeric(9,2): tie to even, down", "NOTA", QStringLiteral("0.125"), QStringLiteral("0.12"));
    row("numeric(9,2): tie to even, up", "NOTA", QStringLiteral("0.135"), QStringLiteral("0.14"));
    // NUMERIC(15,2): as far as the program's amounts go
    row("numeric(15,2): 1e15", "VALOR15", QStringLiteral("1000000000000000"), refused);
    row("numeric(15,2): 2e15", "VALOR15", QStringLiteral("2000000000000000"), refused);
    row("numeric(15,2): 1e15 as a number", "VALOR15", 1e15, refused);
    // At this size a double moves in steps of 0.125, so .58 would turn into .625. Only a way that
    // never passes through a double gives the same digits back.
    row("numeric(15,2): largest held", "VALOR15", QStringLiteral("922337203685477.58"), QStringLiteral("922337203685477.58"));
    row("numeric(15,2): smallest held", "VALOR15", QStringLiteral("-922337203685477.58"), QStringLiteral("-922337203685477.58"));
    row("numeric(15,2): seventeen digits", "VALOR15", QStringLiteral("123456789012345.67"), QStringLiteral("123456789012345.67"));
    row("numeric(15,2): past those held", "VALOR15", QStringLiteral("922337203685477.59"), refused);
    // 9,223,372,036,854,775,807 cents would fit the column's 64 bits, but it is beyond what Money
    // holds, so the program refuses it.
    row("numeric(15,2): the column's own largest", "VALOR15", QStringLiteral("92233720368547758.07"), refused);
    row("numeric(15,2): the column's own smallest", "VALOR15", QStringLiteral("-92233720368547758.08"), refused);
    // NUMERIC(18,2), the schema's money
    row("money: largest amount", "VALOR", QVariant::fromValue(Money::max()), QStringLiteral("922337203685477.58"));
    row("money: smallest amount", "VALOR", QVariant::fromValue(Money::min()), QStringLiteral("-922337203685477.58"));
    // Text with thousands separators, as the program displays it, is accepted as input too.
    row("money: grouped text", "VALOR", QStringLiteral("-922,337,203,685,477.58"), QStringLiteral("-922337203685477.58"));
    // The sum has no right answer within Money, so it must be refused as too large and not stored
    // as whatever the addition left.
    row("money: an overflowed sum", "VALOR", QVariant::fromValue(Money::max() + Money::max()), refused);
    row("money: twenty nines", "VALOR", QStringLiteral("99999999999999999999"), refused);
    row("money: a whole number too large", "VALOR", QVariant::fromValue<qint64>(1000000000000000), refused);
    row("money: infinity", "VALOR", std::numeric_limits<double>::infinity(), refused);
}

// Each value is tried as a new row and then as a change of the stored row, and both must end the
// same way. Where it is accepted, it is compared in three places: in the table as text, in this
// dataset, and in a new one on another connection.
void TestDataset::numbersAtTheEdgesOfTheirColumns()
{
    QFETCH(QString, column);
    QFETCH(QVariant, given);
    QFETCH(QString, stored);
    TestDatabase db;
    QVERIFY(db.exec(QString::fromLatin1(kNumbersTable)));
    // Row 1 starts with 7 in the column under test, which is a value to overwrite and also the
    // proof that a refusal left it alone.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO NUMEROS (ID, %1) VALUES (1, 7)").arg(column)));
    QSqlDatabase a = db.connect();
    TableDataset t(QStringLiteral("NUMEROS"), {QStringLiteral("ID")});
    t.setObjectName(QStringLiteral("tblNumeros"));
    t.setConnectionName(a.connectionName());
    t.setOrderBy(QStringLiteral("ID"));
    QVERIFY(t.open());
    // The database turns the number into text itself, so the comparison does not depend on how the
    // driver hands numbers over.
    const auto storedText = [&](int id) {
        return db.scalar(QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM NUMEROS WHERE ID = ?").arg(column), {id}).toString();
    };
    QList<DatasetError> reported;
    Dataset::setErrorSink([&](const DatasetError& e) { reported << e; });
    // A new row, then the stored one changed: the same number either way.
    for (const bool inserting : {true, false}) {
        reported.clear();
        // The edit goes to the first row, ID 1. By then an accepted insert has added row 2 and
        // made it current, hence the move before the edit.
        QVERIFY(inserting ? t.append() : (t.first(), t.edit()));
        if (inserting)
            QVERIFY(t.setValue(QStringLiteral("ID"), 2));
        // A number may be refused as it is set or only by the save. post is called only if the
        // field took the value, and either place of refusal is allowed.
        const bool taken = t.setValue(column, given);
        const bool saved = taken && t.post();
        // An empty expected text marks a value that must be refused; the message shows the
        // database's words as well if the outcome is the other one.
        QVERIFY2(saved == !stored.isEmpty(), qPrintable(t.lastError().message + QLatin1Char(' ') + t.lastError().databaseText));
        if (stored.isEmpty()) {
            // Refused where it was given, or by the save: in the window's words, nothing stored.
            QCOMPARE(t.lastError().kind, DatasetError::Kind::TooLarge);
            QCOMPARE(t.lastError().message, tooLargeText());
            QCOMPARE(t.lastError().field, column);
            // Only a failed post goes to the sink. A refusal by setValue is left to the caller, so
            // nothing is reported then.
            QCOMPARE(reported.size(), taken ? 1 : 0);
            // Either refusal leaves the row being edited, so it has to be cancelled before the
            // next round can begin.
            QVERIFY(t.isEditing());
            t.cancel();
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM NUMEROS")).toInt(), 1);
            // The same 7 is written without decimals for the whole-number columns and as 7.00 for
            // those with a scale of 2.
            QCOMPARE(storedText(1), column == QLatin1String("INTEIRO") || column == QLatin1String("CURTO")
                                        ? QStringLiteral("7") : QStringLiteral("7.00"));
            continue;
        }
        const int id = inserting ? 2 : 1;
        QCOMPARE(storedText(id), stored);
        // Read back exactly, by this dataset and by a fresh one.
        TableDataset again(QStringLiteral("NUMEROS"), {QStringLiteral("ID")});
        // A connection of its own sees only what was committed and has nothing left over from the
        // dataset that wrote.
        again.setConnectionName(db.connect().connectionName());
        QVERIFY(again.open());
        QVERIFY(again.locate(QStringLiteral("ID"), id));
        // The first is the dataset that saved the value, the second one that had to read it; both
        // must agree with the table.
        for (const Dataset* d : {static_cast<const Dataset*>(&t), static_cast<const Dataset*>(&again)}) {
            const QVariant v = d->value(column);
            // NUMERIC columns give a Money and are compared as such; INTEGER and SMALLINT give
            // whole numbers.
            if (v.typeId() == qMetaTypeId<Money>())
                QCOMPARE(v.value<Money>(), *Money::parse(stored));
            else
                QCOMPARE(v.toLongLong(), stored.toLongLong());
        }
    }
    Dataset::setErrorSink({});
}

// An amount some other program stored beyond those the program holds is shown as too large,
// never as another amount or as nothing, and a save of another column leaves it as it is.
void TestDataset::amountsBeyondThoseHeldAreShownAsSuch()
{
    TestDatabase db;
    QVERIFY(db.exec(QString::fromLatin1(kNumbersTable)));
    // The amount is put in by plain SQL, as only that way can the column hold more than Money
    // does. VALOR holds an ordinary 5 beside it.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO NUMEROS (ID, VALOR15, VALOR) VALUES (1, 92233720368547758.07, 5)")));
    QSqlDatabase a = db.connect();
    TableDataset t(QStringLiteral("NUMEROS"), {QStringLiteral("ID")});
    t.setConnectionName(a.connectionName());
    QVERIFY(t.open());
    // The field still gives a Money, but one marked as not valid, so code that calculates with it
    // can tell.
    QVERIFY(!t.value(QStringLiteral("VALOR15")).value<Money>().isValid());
    QCOMPARE(t.displayText(QStringLiteral("VALOR15")), Money::overflowText());
    QVERIFY(t.edit());
    // Only VALOR is changed and so only VALOR is written. If the save wrote each column back, the
    // invalid amount would replace the one in the table.
    QVERIFY(t.setValue(QStringLiteral("VALOR"), QStringLiteral("6")));
    QVERIFY2(t.post(), qPrintable(t.lastError().message));
    // Both columns as text in one reading: the large amount to its last cent, and the new 6 with
    // its two decimals.
    QCOMPARE(db.scalar(QStringLiteral("SELECT CAST(VALOR15 AS VARCHAR(40)) || ' ' || CAST(VALOR AS VARCHAR(40)) FROM NUMEROS"))
                 .toString(),
             QStringLiteral("92233720368547758.07 6.00"));
}

// With Qt Widgets in use this makes a QApplication, which the table views need. The include after
// it brings in the meta-object code of a Q_OBJECT class defined in a .cpp file, without which the
// slots would not link.
QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
