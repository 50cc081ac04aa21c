/*
 * Exercises the DM2 data module against a test database: how its registers, queries, in-memory
 * alert table and calculated fields open, store, refuse and show data. Each test builds its own
 * Module, usually connects it, seeds rows by direct SQL, opens a dataset and then drives it
 * through append or edit, setValue and post. Results are checked on two sides, in the dataset and
 * in the database, because a dataset may show a value that was not stored or the reverse. The
 * prompter collects the messages shown to the user and reported collects the dataset errors, so
 * tests can also assert that nothing was raised. Seeding before or after open matters: a row
 * inserted after it stands for a change the list has not read yet.
 */
#include "ModuleFixture.h"
#include "data/DM2.h"
#include "data/RegisterFields.h"
#include "db/Database.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// init() pins the clock to this moment, so code that asks Clock for the time gets the same answer
// on whatever day the tests run.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 20, 30));

// The parse result is dereferenced without a check, so text must be a literal that Money::parse
// accepts, such as "12000.50".
Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Keeps clear of the phases every database starts with.
const int kSampleInteger = 4242;

// The module object exists as soon as this is constructed, before connect(); the alert table and
// IBSQL1 are tested in that state. The database, the prompter and the list of reported errors
// belong to the instance, so tests do not share them.
struct Module : ModuleFixture<TDM2> {
    // The filtered registers take the entity or the indicator of the sample rows.
    TableDataset* open(const QString& name)
    {
        // Both parameters are handed over whichever register is opened. The value has to agree
        // with what a sample row carries in those fields: otherwise a filtered register would no
        // longer hold the new row after a refresh, and the locate that follows would fail.
        return openWith(name, {{QStringLiteral("ENTIDADE"), QStringLiteral("X")},
                               {QStringLiteral("INDICADOR"), QStringLiteral("X")}});
    }
};

// Stores a contract straight in REGISTRO, past the module's datasets. QVERIFY returns only from
// this helper, so after a failed insert the test is marked as failed but the caller still runs on.
void seedContract(TestDatabase& db, int ano, const QString& contrato, const QString& entidade, QVariantMap more)
{
    // The map is taken by value, so these inserts leave the caller's map alone. They come last and
    // replace entries of the same name, which means the key always comes from the arguments and
    // not from more.
    more.insert(QStringLiteral("ANO"), ano);
    more.insert(QStringLiteral("CONTRATO"), contrato);
    more.insert(QStringLiteral("ENTIDADE"), entidade);
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), more));
}

} // namespace

// Qt Test runs the private slots as tests, apart from the reserved names such as init and cleanup.
// A slot ending in _data fills the table for the slot without that ending, which then runs once
// per row and reads its columns with QFETCH.
class TestDM2 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and, for one with data, before every row, so no row depends
    // on the clock left by the one before it.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void everyTableOpensPostsAndDeletes_data();
    void everyTableOpensPostsAndDeletes();
    void queriesStatementAndAlertTable();
    void changeIsVisibleToAnotherConnection();
    void duplicateKey_data();
    void duplicateKey();
    void emptyIndicatorIsStoredAsNA_data();
    void emptyIndicatorIsStoredAsNA();
    void orderTotalsAtPost_data();
    void orderTotalsAtPost();
    void settingsRowIsSavedInPlace_data();
    void settingsRowIsSavedInPlace();
    void settingsSaveThatChangesNoRowFails();
    void settingsRowCannotBeAppended_data();
    void settingsRowCannotBeAppended();
    void unitGrantedToEveryUser();
    void usersSharingANameAreKeptApart();
    void precedingPhaseName_data();
    void precedingPhaseName();
    void precedingPhaseNameFollowsEdits();
    void selectedRowsCopyTheirContract();
    void selectedRowBeingTypedIsCalculated();
    void displayFormatsMasksAndLabels_data();
    void displayFormatsMasksAndLabels();
};

// ---------------------------------------------------------------------------------------------
// Module layout and the storing of every register

void TestDM2::everyTableOpensPostsAndDeletes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("table");
    // Each entry gives the dataset's object name, its data source and its database table. The
    // names are compared exactly, so the mixed spelling (Tbl and tbl, Ds, DS and ds) is part of
    // what is tested. TblConfigura is not listed because it does not accept an appended row, which
    // this round trip needs; the settings tests cover it.
    const char* rows[][3] = {
        {"TblEntidades", "DsEntidades", "ENTIDADE"},
        {"TblDadosEntidade", "DsDadEntidade", "DADOSENTIDADE"},
        {"tblContatos", "DsContatos", "CONTATOS"},
        {"TblTribEntidade", "DsTribEntidade", "TRIBENTIDADE"},
        {"TblBrindes", "DsBrindes", "BRINDES"},
        {"TblTipos", "DsTipos", "TIPO"},
        {"tblTipoEntidade", "DsTipoEntidade", "TIPOENTIDADE"},
        {"TblTipoGestor", "DsTipoGestor", "TIPOGESTOR"},
        {"TblUnidade", "DsUnidade", "UNIDADENEGOCIO"},
        {"TblGestores", "DsGestores", "RESPONSAVEIS"},
        {"TblFases", "DsFases", "FASES"},
        {"TblMoedas", "DsMoedas", "MOEDA"},
        {"TblRemunera", "DsRemunera", "REMUNERA"},
        {"TblTributos", "DsTributos", "TRIBUTOS"},
        {"TblTributacao", "DsTributacao", "TRIBUTACAO"},
        {"TblModalidade", "DsModalidade", "MODALIDADE"},
        {"TblNatureza", "DsNatureza", "NATUREZADESPESA"},
        {"TblLocalidades", "DsLocalidades", "LOCALIDADES"},
        {"tblIndicadores", "DSIndicadores", "INDICADORES"},
        {"tblVariacoes", "DsVariacoes", "VARIACOES"},
        {"TblDocumentos", "DsDocumentos", "DOCUMENTACAO"},
        {"TblListaCheck", "DsListaCheck", "ITENSCLIST"},
        {"TblOrdemFornece", "DSOrdemFornece", "ORDEMFORNECE"},
        {"TblProdutos", "DSProdutos", "PRODUTOS"},
        {"TblMinutaModelo", "DsMinutaModelo", "MINUTAMODELO"},
        {"tblSelecionados", "DsSelecionados", "SELECIONADOS"},
        {"TblUsuarios", "DsUsuarios", "USUARIOS"},
        {"TblEnvioEmail", "DsEnvioEmail", "EMAILENVIADOS"},
        {"tblCaminhosTroca", "", "CAMINHOS"},
        {"TblEventosPadrao", "DsEventosPadrao", "EVENTOSPADRAO"},
        {"TblPlanoContas", "dsPlanoContas", "PLANOCONTAS"},
    };
    // The dataset name serves both as the label of the row and as its first column, so a failure
    // report names the register at once.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromLatin1(r[2]);
}

// Takes one register through a full round trip: look it up by name and by data source, append a
// sample row, find it in the database, read the list again and delete it. The key returned by
// fillSampleRow ties the steps together, as it serves both the SQL condition and the locate.
void TestDM2::everyTableOpensPostsAndDeletes()
{
    QFETCH(QString, name);
    QFETCH(QString, dataSource);
    QFETCH(QString, table);
    Module m;
    QCOMPARE(m.dm->objectName(), QStringLiteral("DM2"));
    QVERIFY(m.connect());
    TableDataset* t = m.dm->table(name);
    QVERIFY2(t, qPrintable(name));
    QCOMPARE(t->objectName(), name);
    QCOMPARE(t->table(), table);
    QCOMPARE(m.dm->dataSourceName(name), dataSource);
    // The lookup must work in both directions, and from the data source it must lead to the very
    // same object. A register without a data source has nothing to look up that way.
    if (!dataSource.isEmpty())
        QCOMPARE(m.dm->datasetBySource(dataSource), t);
    QVERIFY(m.open(name));
    // Some tables already hold rows in a new database, the phases for one, so the counts below are
    // relative to this one and not to zero.
    const int before = t->recordCount();

    QVERIFY(t->append());
    QString refused;
    const SampleKey key = fillSampleRow(t, kSampleInteger, &refused);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // Without key fields the SQL condition and the locate below would have nothing to identify the
    // row by, and the checks would prove nothing about it.
    QVERIFY(!key.names.isEmpty());
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(t->recordCount(), before + 1);
    // Counted by SQL and not through the dataset: recordCount alone would also rise for a row that
    // is held only in memory. The table and the condition go into the text, while the key values
    // are bound.
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, key.where());
    QCOMPARE(m.count(countSql, key.values), 1);

    QVERIFY(t->refresh());
    QCOMPARE(t->recordCount(), before + 1);
    // remove() deletes the current row. After the refresh the cursor must be put back on the
    // sample row, or a row the database started with could be deleted instead.
    QVERIFY(t->locate(key.names, key.values));
    QVERIFY2(t->remove(), qPrintable(t->lastError().message));
    QCOMPARE(m.count(countSql, key.values), 0);
    QCOMPARE(t->recordCount(), before);
    QVERIFY(m.reported.isEmpty());
}

// Covers the parts of the module that are not registers: the in-memory alert table and the IBSQL1
// statement, both checked before connect(), and the queries, which need the connection.
void TestDM2::queriesStatementAndAlertTable()
{
    Module m;
    // Before any login the payment-day alerts are already open and empty.
    MemoryTable* alerts = m.dm->memory(QStringLiteral("TblAlertaPagto"));
    QVERIFY(alerts);
    QCOMPARE(m.dm->dataSourceName(QStringLiteral("TblAlertaPagto")), QStringLiteral("DsAlertaPagto"));
    QVERIFY(alerts->isOpen());
    QVERIFY(alerts->isEmpty());
    QCOMPARE(alerts->indexFields(), (QStringList{QStringLiteral("DATA"), QStringLiteral("ENTIDADE"),
                                                  QStringLiteral("ANO"), QStringLiteral("CONTRATO")}));
    // Both fields must exist and be marked as calculated. The field name is the failure message,
    // so it is clear which of them is at fault.
    for (const char* calc : {"SOLUCIONADO", "DIA"}) {
        const Field* f = alerts->field(QLatin1String(calc));
        QVERIFY2(f && f->calculated, calc);
    }
    // Rows are kept in the order of the index.
    for (const auto& [day, entity] : {std::pair{10, "B"}, std::pair{3, "Z"}, std::pair{10, "A"}}) {
        QVERIFY(alerts->append());
        alerts->setValue(QStringLiteral("DATA"), QDate(2026, 5, day));
        alerts->setValue(QStringLiteral("ENTIDADE"), QLatin1String(entity));
        alerts->setValue(QStringLiteral("VALOR"), 12.5);
        QVERIFY(alerts->post());
    }
    alerts->first();
    QCOMPARE(alerts->asString(QStringLiteral("ENTIDADE")), QStringLiteral("Z"));
    alerts->last();
    QCOMPARE(alerts->asString(QStringLiteral("ENTIDADE")), QStringLiteral("B"));

    QVERIFY(m.dm->IBSQL1());
    QCOMPARE(m.dm->IBSQL1()->objectName(), QStringLiteral("IBSQL1"));
    QVERIFY(m.connect());
    // Two contracts of different years and entities, so that qRegistros has exactly two rows to
    // return further down.
    seedContract(m.db, 2026, QStringLiteral("1/2026"), QStringLiteral("Ação Ltda"), {});
    seedContract(m.db, 2025, QStringLiteral("9/2025"), QStringLiteral("Beta SA"), {});

    // Every query of the module opens on its own statement.
    for (const char* name : {"qRegistros", "qFase", "qUsuarios", "qOrdem", "QSolucionada", "qAgendados", "qPagos",
                             "qGeralPago", "qVerPrograma", "qVerEmbarque", "QEmpenho"}) {
        QueryDataset* q = m.dm->query(QLatin1String(name));
        QVERIFY2(q, name);
        QCOMPARE(q->objectName(), QLatin1String(name));
        // One list covers the parameter names of all the queries, and names that differ only in
        // case, such as vano and vAno, are listed separately. The values only have to let the
        // statement open; what the queries return is not checked in this loop.
        for (const char* p : {"numero", "vNumero", "vent", "vcont", "vano", "vAno", "vContrato", "vEntidade"})
            q->setParam(QLatin1String(p), QStringLiteral("0"));
        q->setParam(QStringLiteral("vdat"), QDate(2026, 5, 4));
        QVERIFY2(q->open(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + q->lastError().message));
    }
    QCOMPARE(m.dm->query(QStringLiteral("qRegistros"))->recordCount(), 2);
    // The query is still open from the loop with numero set to "0". It is closed, given the new
    // number and opened again so that the result belongs to 999. This test inserts no phase, so
    // 999 is one that the database starts with.
    m.dm->query(QStringLiteral("qFase"))->close();
    m.dm->query(QStringLiteral("qFase"))->setParam(QStringLiteral("numero"), 999);
    QVERIFY(m.dm->query(QStringLiteral("qFase"))->open());
    QCOMPARE(m.dm->query(QStringLiteral("qFase"))->asString(QStringLiteral("FASE")), QStringLiteral("Contrato SUSPENSO"));
}

// Shows that post() and remove() take effect for other connections at once, with no further step
// to save. A dataset that kept its transaction open after a post would fail here, although its own
// list would look right.
void TestDM2::changeIsVisibleToAnotherConnection()
{
    Module m;
    QVERIFY(m.connect());
    QSqlDatabase other = m.db.connect();
    // Runs a new SELECT on the second connection at each call, so it returns what that connection
    // can see at that moment. Each row becomes "TIPO/UTILIZAEMBARQUE", which lets one comparison
    // cover both the number of rows and their content.
    auto typesOnOther = [&] {
        QSqlQuery q(other);
        q.exec(QStringLiteral("SELECT TIPO, UTILIZAEMBARQUE FROM TIPO"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    };
    TableDataset* types = m.open(QStringLiteral("TblTipos"));
    QVERIFY(types);
    QVERIFY(types->append());
    types->setValue(QStringLiteral("TIPO"), QStringLiteral("Prestação de serviço"));
    types->setValue(QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("N"));
    QVERIFY(types->post());
    QCOMPARE(typesOnOther(), QStringList{QStringLiteral("Prestação de serviço/N")});
    // The row just posted is still the current one, so edit() and later remove() act on it without
    // a locate.
    QVERIFY(types->edit());
    types->setValue(QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("S"));
    QVERIFY(types->post());
    QCOMPARE(typesOnOther(), QStringList{QStringLiteral("Prestação de serviço/S")});
    QVERIFY(types->remove());
    QVERIFY(typesOnOther().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Duplicate keys

void TestDM2::duplicateKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("storedAfterOpening");
    // Each register is tested twice: once with the clashing row already in the list, and once with
    // it stored behind the list's back, where the dataset cannot know of the clash from its own
    // rows.
    for (bool late : {false, true}) {
        const char* when = late ? "stored after the list was read" : "in the list";
        // CODIGO changes its role between the two registers: it is the ordinary column of
        // NATUREZADESPESA but the key of PRODUTOS. The messages are compared character by
        // character, including the space before the exclamation mark in the first one.
        QTest::addRow("natureza, %s", when)
            << QStringLiteral("TblNatureza") << QStringLiteral("NATUREZADESPESA") << QStringLiteral("NATUREZADESP")
            << QStringLiteral("CODIGO") << QStringLiteral("Natureza da despesa já existe !") << late;
        QTest::addRow("produto, %s", when)
            << QStringLiteral("TblProdutos") << QStringLiteral("PRODUTOS") << QStringLiteral("CODIGO")
            << QStringLiteral("DESCRICAO") << QStringLiteral("Produto já cadastrado com este código!") << late;
    }
}

// A post that repeats a key must be refused, tell the user once, drop the typed row and leave the
// cursor on the stored row with that key. The typed row carries 9 in the other column and the
// stored one 2, so it is easy to see which of them is shown.
void TestDM2::duplicateKey()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(QString, message);
    QFETCH(bool, storedAfterOpening);
    Module m;
    QVERIFY(m.connect());
    // Table and column names cannot be bound in SQL, so they are put into the text; the values
    // stay as bound parameters.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, other);
    QVERIFY(m.db.exec(insert, {QStringLiteral("A primeira"), QStringLiteral("1")}));
    QVERIFY(m.db.exec(insert, {QStringLiteral("Z última"), QStringLiteral("3")}));
    if (!storedAfterOpening)
        QVERIFY(m.db.exec(insert, {QStringLiteral("Material"), QStringLiteral("2")}));
    TableDataset* t = m.open(name);
    QVERIFY(t);
    // The list was read with two rows, and this adds a third that it does not hold.
    if (storedAfterOpening)
        QVERIFY(m.db.exec(insert, {QStringLiteral("Material"), QStringLiteral("2")}));
    // Fixes the starting position, so that standing on Material after the refused post is a result
    // of the post. The neighbours sort on either side of it.
    t->first();

    QVERIFY(t->append());
    t->setValue(key, QStringLiteral("Material"));
    t->setValue(other, QStringLiteral("9"));
    QVERIFY(!t->post());

    // The user sees exactly one message, the one for this register. The count must be 3 in both
    // cases: when the clashing row was stored late the list had only 2 rows, so the refused post
    // must also have brought in the missing one.
    QCOMPARE(m.prompter.texts(), QStringList{message});
    QCOMPARE(t->state(), Dataset::State::Browse);
    QCOMPARE(t->recordCount(), 3);
    QCOMPARE(t->asString(key), QStringLiteral("Material"));
    QCOMPARE(t->asString(other), QStringLiteral("2"));
    // The failure goes on to the caller and the application's error translation.
    QCOMPARE(t->lastError().kind, DatasetError::Kind::DuplicateKey);
    // The message to the user does not replace the error: it is reported once more with its kind
    // and the dataset name, for handlers further up.
    QCOMPARE(m.reported.size(), 1);
    QCOMPARE(m.reported.first().kind, DatasetError::Kind::DuplicateKey);
    QCOMPARE(m.reported.first().dataset, name);
    // Still 2 and not 9, so the refused post did not overwrite the stored row.
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(other, table, key), {QStringLiteral("Material")})
                 .toString(),
             QStringLiteral("2"));
    // The module goes on storing: the next row is saved as usual.
    QVERIFY(t->append());
    t->setValue(key, QStringLiteral("Outro"));
    t->setValue(other, QStringLiteral("4"));
    QVERIFY(t->post());
    // Three rows from the seeding and the one just saved; the refused row adds nothing.
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 4);
}

// ---------------------------------------------------------------------------------------------
// Defaults before a post

void TestDM2::emptyIndicatorIsStoredAsNA_data()
{
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("stored");
    // An invalid QVariant means that the test does not touch the field at all, whereas the next
    // row holds a valid variant with a null string, which is really set. Both ways of leaving the
    // name empty must end in the same stored text.
    QTest::newRow("never typed") << QVariant() << QStringLiteral("N/A");
    QTest::newRow("cleared") << QVariant(QString()) << QStringLiteral("N/A");
    QTest::newRow("named") << QVariant(QStringLiteral("IPCA")) << QStringLiteral("IPCA");
}

void TestDM2::emptyIndicatorIsStoredAsNA()
{
    QFETCH(QVariant, typed);
    QFETCH(QString, stored);
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("tblIndicadores"));
    QVERIFY(t);
    QVERIFY(t->append());
    if (typed.isValid())
        t->setValue(QStringLiteral("INDICADOR"), typed);
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(t->asString(QStringLiteral("INDICADOR")), stored);
    // The SELECT has no condition, so it relies on this test's row being the only one in
    // INDICADORES. Reading it here shows that N/A reaches the database and is not just a display
    // value.
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT INDICADOR FROM INDICADORES")).toString(), stored);
}

void TestDM2::orderTotalsAtPost_data()
{
    // Amounts are given as text and the expected ones with four decimals, because the test
    // compares toPlainString(). That makes the comparison exact, with no rounding through floating
    // point.
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QStringList>("payments");  // "order=value", value "null" for an empty one
    QTest::addColumn<QString>("programado");
    QTest::addColumn<QString>("disponivel");
    QTest::newRow("no programmed payments")
        << QVariant(QStringLiteral("1500.00")) << QStringList{QStringLiteral("OF-9=700.00")}
        << QStringLiteral("0.0000") << QStringLiteral("1500.0000");
    // 333.33 + 0.01 = 333.34 is programmed, and 1500.00 - 333.34 = 1166.66 remains. The null
    // payment adds nothing, and it must not turn the whole sum into null. The 700.00 belongs to
    // OF-9 and stays out.
    QTest::newRow("payments of this order only, empty values left out")
        << QVariant(QStringLiteral("1500.00"))
        << QStringList{QStringLiteral("OF-1=333.33"), QStringLiteral("OF-1=0.01"), QStringLiteral("OF-1=null"),
                       QStringLiteral("OF-9=700.00")}
        << QStringLiteral("333.3400") << QStringLiteral("1166.6600");
    // 100.10 - 100.20 = -0.10: the available amount may go below zero and is not cut off there.
    QTest::newRow("programmed beyond the order")
        << QVariant(QStringLiteral("100.10")) << QStringList{QStringLiteral("OF-1=100.20")}
        << QStringLiteral("100.2000") << QStringLiteral("-0.1000");
    // An order without a value counts as zero, so 0 - 50.00 = -50.00, and the result is a number
    // and not null.
    QTest::newRow("order without value")
        << QVariant() << QStringList{QStringLiteral("OF-1=50.00")}
        << QStringLiteral("50.0000") << QStringLiteral("-50.0000");
}

// Checks that VPROGRAMA and VDISPONIVEL are worked out by post(): the sum of the order's
// programmed payments, and the order's value less that sum. The order is saved twice, with a
// payment added in between, to show that the sum is taken anew at each save.
void TestDM2::orderTotalsAtPost()
{
    QFETCH(QVariant, valor);
    QFETCH(QStringList, payments);
    QFETCH(QString, programado);
    QFETCH(QString, disponivel);
    Module m;
    QVERIFY(m.connect());
    int day = 1;
    // Splits "OF-1=333.33" at the equals sign into order number and value. The word null becomes
    // an invalid QVariant, bound as SQL NULL. The growing day gives each payment its own date, so
    // that several payments of one order differ in more than their amount.
    for (const QString& p : payments) {
        const QString order = p.section(QLatin1Char('='), 0, 0);
        const QString value = p.section(QLatin1Char('='), 1);
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) "
                                         "VALUES (2026, '1/2026', 'Ação Ltda', ?, ?, ?)"),
                          {QDate(2026, 1, day++), order, value == QLatin1String("null") ? QVariant() : QVariant(value)}));
    }
    TableDataset* t = m.open(QStringLiteral("TblOrdemFornece"));
    QVERIFY(t);
    QVERIFY(t->append());
    // The test gives the order only its number and perhaps a value, no year, contract or entity,
    // and still expects the payments to count. NUMORDEM is what links them here.
    t->setValue(QStringLiteral("NUMORDEM"), QStringLiteral("OF-1"));
    if (valor.isValid())
        t->setValue(QStringLiteral("VALOR"), valor);
    // Nothing is worked out while the order is typed.
    QVERIFY(t->isNull(QStringLiteral("VPROGRAMA")));
    QVERIFY(t->post());
    QCOMPARE(t->asMoney(QStringLiteral("VPROGRAMA")).toPlainString(), programado);
    QCOMPARE(t->asMoney(QStringLiteral("VDISPONIVEL")).toPlainString(), disponivel);

    // A later save takes the programmed payments as they are then.
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) "
                                     "VALUES (2026, '1/2026', 'Ação Ltda', ?, 'OF-1', 0.66)"),
                      {QDate(2026, 12, 31)}));
    QVERIFY(t->edit());
    // Changes a field that has no part in the figures, so the new totals come from the save itself
    // and not from an edited amount.
    t->setValue(QStringLiteral("DATA"), QDate(2026, 6, 1));
    QVERIFY(t->post());
    // For the second data row this gives 333.34 + 0.66 = 334.00 programmed and 1500.00 - 334.00 =
    // 1166.00 available. Adding to the old total expects the new payment to count exactly once.
    const Money more = *Money::parse(programado) + money("0.66");
    QCOMPARE(t->asMoney(QStringLiteral("VPROGRAMA")), more);
    QCOMPARE(t->asMoney(QStringLiteral("VDISPONIVEL")), t->asMoney(QStringLiteral("VALOR")) - more);

    // Figures of saves only: an order read again shows none.
    QVERIFY(t->reopen());
    QVERIFY(t->isNull(QStringLiteral("VPROGRAMA")));
    QVERIFY(t->isNull(QStringLiteral("VDISPONIVEL")));
}

// ---------------------------------------------------------------------------------------------
// The settings row

void TestDM2::settingsRowIsSavedInPlace_data()
{
    QTest::addColumn<QVariant>("razaoBefore");
    QTest::newRow("named company") << QVariant(QStringLiteral("EMPRESA MODELO"));
    // A row whose company name is empty is still the settings row and is saved like any other.
    QTest::newRow("company without name") << QVariant();
}

// Saving the settings must update the existing row, whatever its company name was, even when that
// name is null. Nothing may be inserted beside it, and columns that were not edited must keep
// their values.
void TestDM2::settingsRowIsSavedInPlace()
{
    QFETCH(QVariant, razaoBefore);
    Module m;
    QVERIFY(m.connect());
    // No condition is needed, as CONFIGURA holds a single row. REGPRODUTO gets a value that the
    // test never edits, so its survival can be checked after the post.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = ?, REGPRODUTO = 41"), {razaoBefore}));
    TableDataset* t = m.open(QStringLiteral("TblConfigura"));
    QVERIFY(t);
    QCOMPARE(t->recordCount(), 1);
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("RAZAO"), QStringLiteral("Construções Álvares Ltda"));
    // The length is passed because the bytes include a zero: taken as a C string, the value would
    // end after eight bytes and the last two would not be tested.
    t->setValue(QStringLiteral("LOGO"), QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")), 1);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("Construções Álvares Ltda"));
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT REGPRODUTO FROM CONFIGURA")).toInt(), 41);
    // Reading the table again makes sure that the comparison sees the bytes from the database and
    // not those still held from the edit.
    QVERIFY(t->reopen());
    QCOMPARE(t->value(QStringLiteral("LOGO")).toByteArray(), QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10));
}

// An update that matches no row must count as a failure and not pass as a save. Unlike the
// duplicate key case, the dataset stays in Edit, so the typed values are not lost, and it is left
// to the caller to cancel.
void TestDM2::settingsSaveThatChangesNoRowFails()
{
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("TblConfigura"));
    QVERIFY(t);
    // Another workstation removes the row while this one edits it.
    QSqlDatabase other = m.db.connect();
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("DELETE FROM CONFIGURA")));
    // The edit still begins, because the dataset holds the row as it was read; the loss shows up
    // only when post() finds nothing to update.
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("RAZAO"), QStringLiteral("Nova Razão"));
    QVERIFY(!t->post());
    QCOMPARE(t->lastError().kind, DatasetError::Kind::RowNotFound);
    QCOMPARE(t->state(), Dataset::State::Edit);
    QCOMPARE(m.reported.size(), 1);
    // The failed save must not put the row back by inserting it.
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")), 0);
    t->cancel();
}

void TestDM2::settingsRowCannotBeAppended_data()
{
    QTest::addColumn<bool>("tableEmpty");
    QTest::newRow("beside the row") << false;
    QTest::newRow("table without its row") << true;
}

// An append on the settings table must be dropped quietly, without a message or a reported error.
// This holds even when the table has lost its row, so an append cannot be used to create it again.
void TestDM2::settingsRowCannotBeAppended()
{
    QFETCH(bool, tableEmpty);
    Module m;
    QVERIFY(m.connect());
    if (tableEmpty)
        QVERIFY(m.db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    TableDataset* t = m.open(QStringLiteral("TblConfigura"));
    QVERIFY(t);
    // The return value is not checked; what counts is that the dataset is still in Browse and that
    // no row was added.
    t->append();
    QCOMPARE(t->state(), Dataset::State::Browse);
    QCOMPARE(t->recordCount(), tableEmpty ? 0 : 1);
    // With no edit or append pending, post() has nothing to store and must still report success.
    QVERIFY(t->post());
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")), tableEmpty ? 0 : 1);
    if (!tableEmpty)
        QCOMPARE(m.db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("EMPRESA MODELO"));
    QVERIFY(m.prompter.shown().isEmpty());
    QVERIFY(m.reported.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Granting a unit to every user

void TestDM2::unitGrantedToEveryUser()
{
    Module m;
    QVERIFY(m.connect());
    // Nothing to grant before the units are read.
    m.dm->LiberaUnidadeTodos();
    for (const auto& [nome, senha] : {std::pair{"Ana", "h1"}, std::pair{"Ana", "h2"}, std::pair{"Bruno", "h3"},
                                      std::pair{"Carla", "h4"}})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO) VALUES (?, ?, 'O')"),
                          {QLatin1String(nome), QLatin1String(senha)}));
    for (const char* unit : {"Filial Norte", "Matriz"})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO UNIDADENEGOCIO (UNIDADE) VALUES (?)"), {QLatin1String(unit)}));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('Carla', 'Filial Norte')")));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('Bruno', 'Matriz')")));
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM RESTRITO")), 2);

    TableDataset* units = m.open(QStringLiteral("TblUnidade"));
    QVERIFY(units);
    // The grant goes to the unit under the cursor, so the position chosen here decides which unit
    // is given out. Matriz is there to show that the other unit is left alone.
    QVERIFY(units->locate(QStringLiteral("UNIDADE"), QStringLiteral("Filial Norte")));
    m.dm->LiberaUnidadeTodos();

    // Read on another connection, so only grants visible outside the module count. The ORDER BY
    // fixes the order, which lets the whole list be compared at once.
    QSqlQuery q(m.db.connect());
    QVERIFY(q.exec(QStringLiteral("SELECT USUARIO, UNIDADENEGOCIO FROM RESTRITO ORDER BY UNIDADENEGOCIO, USUARIO")));
    QStringList grants;
    while (q.next())
        grants << q.value(0).toString() + QLatin1Char('@') + q.value(1).toString();
    // Two grants existed and two are new, for Ana and Bruno on Filial Norte. The two users named
    // Ana share one grant, Carla's is not repeated, and Bruno keeps his for Matriz.
    QCOMPARE(grants, (QStringList{QStringLiteral("Ana@Filial Norte"), QStringLiteral("Bruno@Filial Norte"),
                                  QStringLiteral("Carla@Filial Norte"), QStringLiteral("Bruno@Matriz")}));
    QVERIFY(m.prompter.shown().isEmpty());
    QVERIFY(m.reported.isEmpty());
    // Granting must leave the cursor where the user had it.
    QCOMPARE(units->asString(QStringLiteral("UNIDADE")), QStringLiteral("Filial Norte"));
}

// NOME alone does not identify a user: two rows may share it and differ in SENHA. Editing one and
// deleting the other shows that the updates and deletes go by both fields; by name alone, the edit
// would change both rows and the delete would remove both.
void TestDM2::usersSharingANameAreKeptApart()
{
    Module m;
    QVERIFY(m.connect());
    for (const char* senha : {"hash-1", "hash-2"})
        QVERIFY(m.db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO) VALUES ('Ana', ?, 'O')"), {QLatin1String(senha)}));
    TableDataset* users = m.open(QStringLiteral("TblUsuarios"));
    QVERIFY(users);
    QCOMPARE(users->recordCount(), 2);
    QVERIFY(users->locate({QStringLiteral("NOME"), QStringLiteral("SENHA")}, {QStringLiteral("Ana"), QStringLiteral("hash-2")}));
    QVERIFY(users->edit());
    users->setValue(QStringLiteral("TIPO"), QStringLiteral("A"));
    QVERIFY(users->post());
    // Moves from the edited row to its namesake, and the next check makes sure of that before the
    // delete.
    users->first();
    QCOMPARE(users->asString(QStringLiteral("SENHA")), QStringLiteral("hash-1"));
    QVERIFY(users->remove());
    QSqlQuery q(m.db.connect());
    QVERIFY(q.exec(QStringLiteral("SELECT NOME, SENHA, TIPO FROM USUARIOS")));
    QVERIFY(q.next());
    // The row that is left is the edited one, with its new TIPO, and there is no second row after
    // it.
    QCOMPARE(q.value(1).toString() + QLatin1Char('/') + q.value(2).toString(), QStringLiteral("hash-2/A"));
    QVERIFY(!q.next());
    // A user without a kind is refused before it reaches the database.
    QVERIFY(users->append());
    users->setValue(QStringLiteral("NOME"), QStringLiteral("Bia"));
    users->setValue(QStringLiteral("SENHA"), QStringLiteral("hash-3"));
    QVERIFY(!users->post());
    QCOMPARE(users->lastError().kind, DatasetError::Kind::RequiredField);
    QCOMPARE(users->lastError().field, QStringLiteral("TIPO"));
    // The refused row is still pending, so it is dropped here.
    users->cancel();
}

// ---------------------------------------------------------------------------------------------
// Calculated fields

void TestDM2::precedingPhaseName_data()
{
    QTest::addColumn<QVariant>("precede");
    QTest::addColumn<QString>("name");
    // Null and 0 mean different things: null stands for no preceding phase and gives the fixed
    // text, whereas 0 is the number of a real phase. A number that no phase has, such as 77, gives
    // an empty name and not the fixed text.
    QTest::newRow("none") << QVariant() << QStringLiteral("SEM FASE PRECEDENTE");
    QTest::newRow("phase 0") << QVariant(0) << QStringLiteral("Contrato ATIVO");
    QTest::newRow("registered phase") << QVariant(20) << QStringLiteral("Vistoria técnica");
    QTest::newRow("unknown phase") << QVariant(77) << QString();
}

void TestDM2::precedingPhaseName()
{
    QFETCH(QVariant, precede);
    QFETCH(QString, name);
    Module m;
    QVERIFY(m.connect());
    // Phase 20 is inserted without FASEPRECEDE, so it is both the target that phase 30 may point
    // to and an example of a phase with none.
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE) VALUES (20, 'Vistoria técnica')")));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (30, 'Recebimento', ?)"), {precede}));
    TableDataset* t = m.open(QStringLiteral("TblFases"));
    QVERIFY(t);
    QVERIFY(t->locate(QStringLiteral("NUMERO"), 30));
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), name);
    // The other phases of the list get theirs from the same reading.
    QVERIFY(t->locate(QStringLiteral("NUMERO"), 20));
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("SEM FASE PRECEDENTE"));
}

// NOMEPRECEDE must stay right while a row is typed, after it is posted and after a refresh, also
// when the phase it names was stored or renamed outside this dataset.
void TestDM2::precedingPhaseNameFollowsEdits()
{
    Module m;
    QVERIFY(m.connect());
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (39, 'Cotação', 0)")));
    TableDataset* t = m.open(QStringLiteral("TblFases"));
    QVERIFY(t);
    QVERIFY(t->locate(QStringLiteral("NUMERO"), 39));
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("Contrato ATIVO"));
    // A phase stored elsewhere after the list was read is found when it is typed.
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE) VALUES (40, 'Homologação')")));
    QVERIFY(t->append());
    t->setValue(QStringLiteral("NUMERO"), 41);
    t->setValue(QStringLiteral("FASE"), QStringLiteral("Assinatura"));
    // FASEPRECEDE has not been set yet, and the name is already worked out for the unfinished row.
    // Once 40 is typed it changes at once, without waiting for the post.
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("SEM FASE PRECEDENTE"));
    t->setValue(QStringLiteral("FASEPRECEDE"), 40);
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("Homologação"));
    QVERIFY(t->post());
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("Homologação"));
    // A renamed phase is shown by its new name when the list is read again.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE FASES SET FASE = 'Homologação final' WHERE NUMERO = 40")));
    QVERIFY(t->refresh());
    QVERIFY(t->locate(QStringLiteral("NUMERO"), 41));
    QCOMPARE(t->asString(QStringLiteral("NOMEPRECEDE")), QStringLiteral("Homologação final"));
}

// A selection stores little more than the key of a contract: ENTIDADE, ANO and CONTRATO. This test
// checks that the rest is filled in from other tables: contract data by that key, the symbol by
// the contract's currency, and the address by the entity. It also checks that one row's values do
// not show up in another.
void TestDM2::selectedRowsCopyTheirContract()
{
    Module m;
    QVERIFY(m.connect());
    // VLINICIAL and VLCONTINICIAL are given different amounts on purpose, because the selection's
    // VLINICIAL is expected to show the contract's VLCONTINICIAL, 11000.25 and not 1000.00.
    seedContract(m.db, 2026, QStringLiteral("1/2026"), QStringLiteral("Ação Ltda"),
                 {{QStringLiteral("TIPO"), QStringLiteral("Serviço")},
                  {QStringLiteral("MOEDA"), QStringLiteral("Dólar")},
                  {QStringLiteral("NATUREZADESP"), QStringLiteral("Consumo")},
                  {QStringLiteral("DTINICIO"), QDate(2026, 2, 1)},
                  {QStringLiteral("ATIVO"), 0},
                  {QStringLiteral("LOCAL"), QStringLiteral("Sede")},
                  {QStringLiteral("LEI"), QStringLiteral("8.666/93")},
                  {QStringLiteral("TOTALCT"), QStringLiteral("12000.50")},
                  {QStringLiteral("VLINICIAL"), QStringLiteral("1000.00")},
                  {QStringLiteral("VLCONTINICIAL"), QStringLiteral("11000.25")},
                  {QStringLiteral("CONSIDERAAGPG"), 1},
                  {QStringLiteral("CONSIDERAEMBARQ"), 2},
                  {QStringLiteral("VALOR"), 7.5}});
    seedContract(m.db, 2025, QStringLiteral("9/2025"), QStringLiteral("Beta SA"),
                 {{QStringLiteral("MOEDA"), QStringLiteral("Real")},
                  {QStringLiteral("DTINICIO"), QDate(2025, 1, 10)},
                  {QStringLiteral("DTFINAL"), QDate(2025, 12, 31)},
                  {QStringLiteral("VLCONTINICIAL"), QStringLiteral("500.00")}});
    // A contract that is not selected: qRegistros counts it, while the selection list does not.
    seedContract(m.db, 2024, QStringLiteral("3/2024"), QStringLiteral("Gama ME"), {});
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, PLURAL, SIMBOLO) VALUES ('Dólar', 'Dólares', 'US$')")));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, PLURAL, SIMBOLO) VALUES ('Real', 'Reais', 'R$')")));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO DADOSENTIDADE (ENTIDADE, CNPJCPF, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE) "
                                     "VALUES ('Ação Ltda', '12.345.678/0001-90', 'Rua A, 1', 'Centro', 'Curitiba', 'PR', '80000-000', '41 3333-0000')")));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO DADOSENTIDADE (ENTIDADE, CIDADE) VALUES ('Beta SA', 'Recife')")));
    const QString select = QStringLiteral("INSERT INTO SELECIONADOS (ENTIDADE, ANO, CONTRATO, UNIDADENEGOCIO, INDETERMINADO) VALUES (?, ?, ?, 'Matriz', 'S')");
    QVERIFY(m.db.exec(select, {QStringLiteral("Ação Ltda"), 2026, QStringLiteral("1/2026")}));
    QVERIFY(m.db.exec(select, {QStringLiteral("Beta SA"), 2025, QStringLiteral("9/2025")}));
    // A selection whose contract has gone since.
    QVERIFY(m.db.exec(select, {QStringLiteral("Ação Ltda"), 2023, QStringLiteral("7/2023")}));

    // The entity master-data dataset holds one entity at a time; every selection still gets
    // the address of its own entity.
    TableDataset* master = m.dm->table(QStringLiteral("TblDadosEntidade"));
    master->setParam(QStringLiteral("ENTIDADE"), QStringLiteral("Beta SA"));
    QVERIFY(master->open());

    TableDataset* t = m.dm->table(QStringLiteral("tblSelecionados"));
    QVERIFY(t->open());
    QCOMPARE(t->recordCount(), 3);

    t->first();  // 2023 7/2023
    QCOMPARE(t->asString(QStringLiteral("CONTRATO")), QStringLiteral("7/2023"));
    // With the contract gone its fields must be null, not zero and not taken from another row. The
    // address is still found, as it depends on the entity alone.
    for (const char* f : {"TIPO", "MOEDA", "TOTALCT", "VLINICIAL", "DTINICIO", "SIMBOLO", "VALOR"})
        QVERIFY2(t->isNull(QLatin1String(f)), f);
    QCOMPARE(t->asString(QStringLiteral("CIDADE")), QStringLiteral("Curitiba"));

    QVERIFY(t->locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO")}, {2026, QStringLiteral("1/2026")}));
    QCOMPARE(t->asString(QStringLiteral("TIPO")), QStringLiteral("Serviço"));
    QCOMPARE(t->asString(QStringLiteral("MOEDA")), QStringLiteral("Dólar"));
    QCOMPARE(t->asString(QStringLiteral("SIMBOLO")), QStringLiteral("US$"));
    QCOMPARE(t->asString(QStringLiteral("NATUREZADESP")), QStringLiteral("Consumo"));
    QCOMPARE(t->asString(QStringLiteral("LOCAL")), QStringLiteral("Sede"));
    QCOMPARE(t->asString(QStringLiteral("LEI")), QStringLiteral("8.666/93"));
    QCOMPARE(t->asInteger(QStringLiteral("ATIVO")), 0);
    QCOMPARE(t->asInteger(QStringLiteral("CONSIDERAAGPG")), 1);
    QCOMPARE(t->asInteger(QStringLiteral("CONSIDERAEMBARQ")), 2);
    // The date is stored without a time and read back as the start of that day.
    QCOMPARE(t->asDateTime(QStringLiteral("DTINICIO")), QDate(2026, 2, 1).startOfDay());
    QVERIFY(t->isNull(QStringLiteral("DTFINAL")));
    QCOMPARE(t->asMoney(QStringLiteral("TOTALCT")), money("12000.50"));
    QCOMPARE(t->asMoney(QStringLiteral("VLINICIAL")), money("11000.25"));
    QCOMPARE(t->displayText(QStringLiteral("VLINICIAL")), QStringLiteral("11,000.25"));
    QCOMPARE(t->displayText(QStringLiteral("DTINICIO")), QStringLiteral("01/02/2026"));
    QCOMPARE(t->asString(QStringLiteral("CNPJCPF")), QStringLiteral("12.345.678/0001-90"));
    QCOMPARE(t->asString(QStringLiteral("ENDERECO")), QStringLiteral("Rua A, 1"));
    QCOMPARE(t->asString(QStringLiteral("BAIRRO")), QStringLiteral("Centro"));
    QCOMPARE(t->asString(QStringLiteral("ESTADO")), QStringLiteral("PR"));
    QCOMPARE(t->asString(QStringLiteral("CEP")), QStringLiteral("80000-000"));
    QCOMPARE(t->asString(QStringLiteral("TELEFONE")), QStringLiteral("41 3333-0000"));
    // These stay null although the contract has a DTINICIO, so they are not filled from the
    // contract's dates.
    QVERIFY(t->isNull(QStringLiteral("TINICIO")));
    QVERIFY(t->isNull(QStringLiteral("TFINAL")));
    // The selection's own INDETERMINADO is not shown.
    QVERIFY(t->isNull(QStringLiteral("INDETERMINADO")));

    // The balance figures are those of the contract query.
    QueryDataset* contracts = m.dm->query(QStringLiteral("qRegistros"));
    QVERIFY(contracts->open());
    QCOMPARE(contracts->recordCount(), 3);
    QVERIFY(contracts->locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO")}, {2026, QStringLiteral("1/2026")}));
    for (const char* f : {"VALOR", "TOTAGENDADOS", "TOTPAGO", "TOTUTILIZADO", "TOTPROG", "TOTPROGP", "TOTEMBARQUE",
                          "TOTEMBARQUEP", "TOTREGISTRADOS"}) {
        // Null is compared apart from the amount, so that a missing figure in one dataset cannot
        // pass for a zero in the other.
        QCOMPARE(t->isNull(QLatin1String(f)), contracts->isNull(QLatin1String(f)));
        QCOMPARE(t->asMoney(QLatin1String(f)), contracts->asMoney(QLatin1String(f)));
    }

    QVERIFY(t->locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO")}, {2025, QStringLiteral("9/2025")}));
    QCOMPARE(t->asString(QStringLiteral("SIMBOLO")), QStringLiteral("R$"));
    QCOMPARE(t->asDateTime(QStringLiteral("DTFINAL")), QDate(2025, 12, 31).startOfDay());
    QCOMPARE(t->asMoney(QStringLiteral("VLINICIAL")), money("500.00"));
    QCOMPARE(t->asString(QStringLiteral("CIDADE")), QStringLiteral("Recife"));
    // Only the city was stored for Beta SA. A tax number here would be left over from the row of
    // Ação Ltda visited just before.
    QVERIFY(t->isNull(QStringLiteral("CNPJCPF")));

    // Saving a selection keeps its stored INDETERMINADO.
    QVERIFY(t->edit());
    // INDETERMINADO reads as null in this dataset while the database holds S. A save that wrote
    // every field as shown would erase it, so the stored value is read back by SQL.
    t->setValue(QStringLiteral("PROCESSO2"), QStringLiteral("23000.001/2025"));
    QVERIFY(t->post());
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT INDETERMINADO FROM SELECIONADOS WHERE CONTRATO = '9/2025'")).toString(),
             QStringLiteral("S"));
}

// The contract's data must appear as soon as the key of a new selection is complete, and disappear
// when the key no longer matches. The contract is looked up at that moment, since it did not exist
// when the list was opened.
void TestDM2::selectedRowBeingTypedIsCalculated()
{
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("tblSelecionados"));
    QVERIFY(t);
    // The contract is stored after the list was read.
    seedContract(m.db, 2026, QStringLiteral("5/2026"), QStringLiteral("Delta"),
                 {{QStringLiteral("TOTALCT"), QStringLiteral("300.00")}, {QStringLiteral("TIPO"), QStringLiteral("Obra")}});
    QVERIFY(t->append());
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Delta"));
    t->setValue(QStringLiteral("ANO"), 2026);
    // Entity and year are set but the contract number is not, and a partial key must not match any
    // contract.
    QVERIFY(t->isNull(QStringLiteral("TIPO")));
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("5/2026"));
    QCOMPARE(t->asString(QStringLiteral("TIPO")), QStringLiteral("Obra"));
    QCOMPARE(t->asMoney(QStringLiteral("TOTALCT")), money("300.00"));
    // Another key leaves nothing of the contract typed before.
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("6/2026"));
    QVERIFY(t->isNull(QStringLiteral("TIPO")));
    QVERIFY(t->isNull(QStringLiteral("TOTALCT")));
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("5/2026"));
    QVERIFY(t->post());
    QCOMPARE(t->asString(QStringLiteral("TIPO")), QStringLiteral("Obra"));
    // INDETERMINADO was never set for this row, so it is stored as null and not filled with a
    // default.
    QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM SELECIONADOS WHERE INDETERMINADO IS NULL")), 1);
}

// ---------------------------------------------------------------------------------------------
// Formats

void TestDM2::displayFormatsMasksAndLabels_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("label");
    // Expected masks go through Formats::inputMask because the fields are expected to hold its
    // result, not the raw mask text.
    const QString dateMask = Formats::inputMask(QStringLiteral("!99/99/0000;1;_"));
    // In this function the name hides the money() helper; here it is the display pattern shared by
    // the amount fields.
    const QString money = QStringLiteral("#,###,###,##0.00");
    // Qt Test turns the plain literals into QString values, which matches the QString columns.
    // Where a field has no format or mask of its own, an empty QString is expected.
    QTest::newRow("tax rate") << "TblTributos" << "PERCENTUAL" << "##0.00%" << QString() << "PERCENTUAL";
    QTest::newRow("indicator value") << "tblVariacoes" << "INDICE" << "##0.00000" << QString() << "INDICE";
    QTest::newRow("indicator date") << "tblVariacoes" << "DATA" << "dd/mm/yyyy" << dateMask << "DATA";
    QTest::newRow("order date") << "TblOrdemFornece" << "DATA" << "dd/mm/yyyy" << dateMask << "DATA";
    QTest::newRow("order value") << "TblOrdemFornece" << "VALOR" << money << QString() << "VALOR";
    QTest::newRow("order available") << "TblOrdemFornece" << "VDISPONIVEL" << money << QString() << "VDISPONIVEL";
    QTest::newRow("product base value") << "TblProdutos" << "VALORBASE" << money << QString() << "VALORBASE";
    QTest::newRow("birthday") << "tblContatos" << "DTANIVER" << "dd/mm/yyyy" << dateMask << "DTANIVER";
    QTest::newRow("gift date") << "TblBrindes" << "DATA" << "dd/mm/yyyy" << dateMask << "DATA";
    QTest::newRow("last manager mail") << "TblConfigura" << "DATAUEMAILG" << "dd/mm/yyyy" << dateMask << "DATAUEMAILG";
    QTest::newRow("company postal code") << "TblConfigura" << "CEP" << QString()
                                         << Formats::inputMask(QStringLiteral("99999-999;1;_")) << "CEP";
    QTest::newRow("company tax number") << "TblConfigura" << "CNPJ" << QString()
                                        << Formats::inputMask(QStringLiteral("99.999.999/9999-99;1;_")) << "CNPJ";
    // The other rows expect the field name as the label; these three user fields are given
    // captions of their own.
    QTest::newRow("user name") << "TblUsuarios" << "NOME" << QString() << QString() << "Nome";
    QTest::newRow("user password") << "TblUsuarios" << "SENHA" << QString() << QString() << "Senha";
    QTest::newRow("user kind") << "TblUsuarios" << "TIPO" << QString() << QString() << "Tipo de usuário";
    QTest::newRow("selected contract value") << "tblSelecionados" << "TOTALCT" << money << QString() << "TOTALCT";
}

// Format, mask and label belong to the field definition and not to a row, so no data is seeded.
void TestDM2::displayFormatsMasksAndLabels()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QString, mask);
    QFETCH(QString, label);
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(dataset);
    QVERIFY(t);
    const Field* f = t->field(field);
    QVERIFY2(f, qPrintable(field));
    QCOMPARE(f->displayFormat, format);
    QCOMPARE(f->editMask, mask);
    QCOMPARE(f->label, label);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDM2)
#include "tst_dm2.moc"
