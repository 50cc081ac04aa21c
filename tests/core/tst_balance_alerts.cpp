// The alert lists' column contracts and their calculated fields SOLUCIONADO, TEMPO and DIA.
#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "db/Dataset.h"

#include <QTest>

namespace {

// The tests hand this day to the code under test in place of the clock, so every expected day
// count below is a constant.
const QDate kToday(2026, 5, 20);
// The key values stand in the order ANO, CONTRATO, ENTIDADE, and the inserts bind them as their
// first three placeholders. Both contracts share year and entity and differ in the number alone,
// so a look-up that ignored the number would mix them up.
const QVariantList kOne{2026, QStringLiteral("1/2026"), QStringLiteral("Alfa Serviços Ltda")};
const QVariantList kTwo{2026, QStringLiteral("2/2026"), QStringLiteral("Alfa Serviços Ltda")};

// A null that still carries its type, so a bound parameter is an empty date or text rather than an
// untyped nothing.
QVariant null(QMetaType::Type t)
{
    return QVariant(QMetaType(t));
}

// The tests write "no date" as an invalid QDate; it reaches the database as a null of type date.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : null(QMetaType::QDate);
}

// Two contracts of one entity, each with one row in every table an alert list reads. `reference`
// goes into the date each list counts its TEMPO from; `other` into the other dates.
bool storeContracts(TestDatabase& db, const QDate& reference, const QDate& other)
{
    // Each step runs only while all earlier ones succeeded. After the first failure the rest are
    // skipped and the caller, which wraps the call in QVERIFY, gets false.
    bool ok = true;
    for (const QVariantList& k : {kOne, kTwo}) {
        // DTFINAL and DTAVISO both take the reference date, so one argument serves the lists that
        // count from the end of the contract and those that count from the reminder. Only DTINICIO
        // takes the other date. Both contracts start with ATIVO = 0.
        ok = ok && db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                          "DTAVISO, DIASANTES, ATIVO, VLINICIAL, TOTALCT, MOEDA, DESCRICAO) "
                                          "VALUES (?, ?, ?, 'Serviços', 'Sede', ?, ?, ?, 10, 0, 100, 1000, 'Real', ?)"),
                           k + QVariantList{other, dateOrNull(reference), dateOrNull(reference), QByteArray("Renovar")});
        // DATA gets the other date and DTLIMITE the reference, so the two stay apart in the
        // expected TEMPO.
        ok = ok && db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO, DTLIMITE) VALUES (?, ?, ?, ?, 'Vistoria', ?)"),
                           k + QVariantList{other, dateOrNull(reference)});
        // The deadline and the next inspection both get the reference here. tempoPerList moves one
        // of them away afterwards, to prove which one a list reads.
        ok = ok && db.exec(QStringLiteral("INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, PRAZO, PROXINSPECAO, ALERTAINSP) "
                                          "VALUES (?, ?, ?, 'Gerador', ?, ?, 'S')"),
                           k + QVariantList{dateOrNull(reference), dateOrNull(reference)});
        // SEQUENCIA takes a date with a time of day, not a running number.
        ok = ok && db.exec(QStringLiteral("INSERT INTO GARANTIAS2 (ANO, CONTRATO, ENTIDADE, SEQUENCIA, DTVENCTO, VALOR) VALUES (?, ?, ?, ?, ?, 50)"),
                           k + QVariantList{QDateTime(other, QTime(9, 0)), dateOrNull(reference)});
        ok = ok && db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, PRAZO) "
                                          "VALUES (?, ?, ?, '10', 1, ?, 'OF1', 250, ?)"),
                           k + QVariantList{other, dateOrNull(reference)});
        // This table gets no reference date at all; its only date is the other one.
        ok = ok && db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) VALUES (?, ?, ?, ?, 'OF1', 75)"),
                           k + QVariantList{other});
        ok = ok && db.exec(QStringLiteral("INSERT INTO DOCCONTRATO (ANO, CONTRATO, ENTIDADE, DOCUMENTO, STATUS) VALUES (?, ?, ?, 'Certidão', 'N')"), k);
        ok = ok && db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) VALUES (?, ?, ?, 'IPCA', '05/26')"), k);
        ok = ok && db.exec(QStringLiteral("INSERT INTO ADITIVOS (ANO, CONTRATO, ENTIDADE, ADITIVO, DTFINAL) VALUES (?, ?, ?, '01', ?)"),
                           k + QVariantList{dateOrNull(reference)});
    }
    return ok;
}

// An alert list set up the way the contract module sets it up, with the statement it was
// delivered in (the alert selection sets its own).
std::unique_ptr<QueryDataset> alertList(const AlertQuery& alert, const QSqlDatabase& conn, const QDate* today)
{
    auto q = std::make_unique<QueryDataset>();
    q->setObjectName(alert.name);
    q->setConnectionName(conn.connectionName());
    setupAlertQuery(*q, alert, [conn] { return conn; }, [today] { return *today; });
    // Setting up the alert leaves the statement empty, and opening the dataset then fails with a
    // State error; the statement has to be set before open().
    q->setSql(alert.declaredStatement);
    return q;
}

// An invalid value and a null both come back as an empty text, so an expected "" means "nothing
// shown" and does not tell the two apart.
QString shown(const Dataset& d, int row, const QString& field)
{
    const QVariant v = d.value(row, d.fieldIndex(field));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Tables the columns of each list come from, in the order they are looked in, and the columns
// made up by the statement itself.
struct Source {
    QStringList tables;
    // These have no table column to compare with, so only their type is checked, against the
    // opened dataset.
    QStringList madeUp;
};

// The names are matched with case, since some lists begin with "Q" and others with "q". The first
// test that fits decides, so a new list whose name contains an earlier pattern would get that
// pattern's tables.
Source sourceOf(const QString& list)
{
    if (list.startsWith(QLatin1String("qMostraC")))
        return {{"REGISTRO"}, {"TIPO", "TIPOCONTRATO"}};
    // Matched anywhere in the name because the two event lists, QMostraEV and qMostraEA, differ in
    // their first letter.
    if (list.contains(QLatin1String("EV")) || list.contains(QLatin1String("EA")))
        return {{"EVENTOS", "REGISTRO"}, {}};
    // The prefix also takes in qMostraRecursoI, as "QMostraVG" below takes in QMostraVGV.
    if (list.startsWith(QLatin1String("qMostraRecurso")))
        return {{"RECURSOS", "REGISTRO"}, {}};
    if (list.startsWith(QLatin1String("QMostraVG")))
        return {{"GARANTIAS2", "REGISTRO"}, {}};
    if (list == QLatin1String("qMostraPG"))
        return {{"PAGAMENTOS", "REGISTRO"}, {}};
    if (list == QLatin1String("qPrograma"))
        return {{"PROGRAMAPAG", "REGISTRO"}, {}};
    if (list == QLatin1String("qDocNao"))
        return {{"DOCCONTRATO", "REGISTRO"}, {}};
    if (list == QLatin1String("qMostraInd"))
        return {{"INDICACONTRATO", "REGISTRO"}, {}};
    if (list == QLatin1String("qVencidos"))
        return {{"REGISTRO"}, {"TIPO"}};
    // What is left, qMostraRenova and Entidades, is looked up in REGISTRO alone.
    return {{"REGISTRO"}, {}};
}

} // namespace

// Each test that needs rows builds its own TestDatabase, so no test depends on what another stored
// or on the order they run in. A slot ending in _data supplies the rows for the slot named without
// that ending.
class TestBalanceAlerts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyListOfTheModuleIsDeclared();
    void declaredColumnsMatchTheSchema();
    void placeholderStatementIsNeverRun();
    void statementWithoutADeclaredColumnFails();
    void solvedWithinTheSolutionPeriod_data();
    void solvedWithinTheSolutionPeriod();
    void solutionRegisteredLaterCountsFromTheNextReading();
    void tempoPerList_data();
    void tempoPerList();
    void paymentDayAlerts();
    void reminderRules_data();
    void reminderRules();
};

// The names are compared as a whole list, so order and upper or lower case count too. Adding,
// renaming or moving a list means changing this test, and sourceOf() if its columns come from
// other tables.
void TestBalanceAlerts::everyListOfTheModuleIsDeclared()
{
    QStringList names;
    for (const AlertQuery& q : alertQueries())
        names << q.name;
    QCOMPARE(names, QStringList({"qMostraCV", "qMostraCA", "qMostraCI", "qMostraCS", "QMostraEV", "qMostraEA",
                                 "qMostraRecurso", "qMostraRecursoI", "QMostraVG", "QMostraVGV", "qMostraPG", "qPrograma",
                                 "qDocNao", "qMostraInd", "qMostraRenova", "qVencidos", "Entidades"}));
    QCOMPARE(alertQuery(QStringLiteral("QMostraEV"))->dataSource, QStringLiteral("DSMostraEV"));
    QCOMPARE(alertQuery(QStringLiteral("Entidades"))->dataSource, QStringLiteral("DsEntida"));
    QVERIFY(alertQuery(QStringLiteral("qVencidos"))->dataSource.isEmpty());
    // An unknown name gives an empty result and not some default list, which is why the other
    // tests may dereference alertQuery() only for names checked above.
    QVERIFY(!alertQuery(QStringLiteral("qNaoExiste")));
}

// Each declared column is compared twice: with the field of the opened list, for its type, and
// with the column of the real table, for type and size. A declaration that drifts from either side
// fails with the list and column in the message.
void TestBalanceAlerts::declaredColumnsMatchTheSchema()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(storeContracts(db, kToday, kToday.addDays(-30)));
    // The contracts now differ in ATIVO, so a list that selects either state can find a row. The
    // loop below wants at least one row from every list.
    QVERIFY(db.exec(QStringLiteral("UPDATE REGISTRO SET ATIVO = 1 WHERE CONTRATO = '2/2026'")));
    // Each table is opened once and kept, as several lists draw on the same one and REGISTRO
    // serves them all.
    QHash<QString, std::shared_ptr<TableDataset>> tables;
    auto table = [&](const QString& name) {
        if (!tables.contains(name)) {
            auto t = std::make_shared<TableDataset>(name, QStringList{QStringLiteral("ANO")});
            t->setConnectionName(conn.connectionName());
            // Only the column descriptions are wanted, so the filter lets no row through.
            t->setFilter(QStringLiteral("1 = 0"));
            t->open();
            tables.insert(name, t);
        }
        return tables.value(name);
    };
    const QDate today = kToday;
    for (const AlertQuery& alert : alertQueries()) {
        auto q = alertList(alert, conn, &today);
        QVERIFY2(q->open(), qPrintable(alert.name + QStringLiteral(": ") + q->lastError().message));
        QVERIFY2(q->recordCount() > 0, qPrintable(alert.name));
        const Source source = sourceOf(alert.name);
        for (const Field& declared : alert.columns) {
            const Field* got = q->field(declared.name);
            QVERIFY2(got, qPrintable(alert.name + QLatin1Char('.') + declared.name));
            QCOMPARE(int(got->type), int(declared.type));
            // The type was compared just above; for a made-up column the check ends there.
            if (source.madeUp.contains(declared.name))
                continue;
            // The first table that has the column wins. ANO exists in both EVENTOS and REGISTRO,
            // for example, and is checked against EVENTOS for the event lists.
            const Field* column = nullptr;
            for (const QString& t : source.tables)
                if ((column = table(t)->field(declared.name)))
                    break;
            QVERIFY2(column, qPrintable(alert.name + QLatin1Char('.') + declared.name));
            QVERIFY2(column->type == declared.type && column->size == declared.size,
                     qPrintable(QStringLiteral("%1.%2 declared %3/%4, column %5/%6")
                                    .arg(alert.name, declared.name)
                                    .arg(int(declared.type))
                                    .arg(declared.size)
                                    .arg(int(column->type))
                                    .arg(column->size)));
        }
        // This works both ways: a list marked as solved must have the field, and one that is not
        // marked must not have it.
        QCOMPARE(q->hasField(QStringLiteral("SOLUCIONADO")), alert.solved);
        // A list without a reference date may still have a plain TEMPO column; only a calculated
        // one counts here. The hasField() test comes first so that a missing field is not
        // dereferenced.
        QCOMPARE(q->hasField(QStringLiteral("TEMPO")) && q->field(QStringLiteral("TEMPO"))->calculated, !alert.tempoFrom.isEmpty());
    }
    // The fixed texts of the lists keep their width: "Aditivo " with its blank.
    auto vencidos = alertList(*alertQuery(QStringLiteral("qVencidos")), conn, &today);
    QVERIFY(vencidos->open());
    QStringList kinds;
    for (int r = 0; r < vencidos->recordCount(); ++r)
        kinds << shown(*vencidos, r, QStringLiteral("TIPO"));
    // Fixed texts are CHAR columns, which reach us padded to four bytes a character (the UTF8
    // connection); the data layer cuts them back to their width.
    QVERIFY2(kinds.contains(QStringLiteral("Aditivo ")), qPrintable(kinds.join(QLatin1Char('|'))));
    QVERIFY(kinds.contains(QStringLiteral("Contrato")));
}

// Every list is set up as in alertList() but without a statement, so open() has to refuse with a
// State error.
void TestBalanceAlerts::placeholderStatementIsNeverRun()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    const QDate today = kToday;
    int calculated = 0;
    for (const AlertQuery& alert : alertQueries()) {
        QueryDataset q;
        q.setObjectName(alert.name);
        q.setConnectionName(conn.connectionName());
        // The function that supplies the day counts its calls. The count must still be zero at the
        // end, which shows that no row was calculated on the way to the error.
        setupAlertQuery(q, alert, [conn] { return conn; }, [&] {
            ++calculated;
            return today;
        });
        QVERIFY(q.sql().isEmpty());
        QVERIFY2(!q.open(), qPrintable(alert.name));
        QCOMPARE(q.lastError().kind, DatasetError::Kind::State);
    }
    QCOMPARE(calculated, 0);
}

// A declared column is a promise the statement must keep: opening fails when one is absent and the
// error names it, while additional columns do no harm.
void TestBalanceAlerts::statementWithoutADeclaredColumnFails()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(storeContracts(db, kToday, kToday));
    const QDate today = kToday;
    auto q = alertList(*alertQuery(QStringLiteral("qMostraCV")), conn, &today);
    // This supplies the key, both type columns and the business unit but leaves out DTFINAL, and
    // that is the name expected in the error.
    q->setSql(QStringLiteral("select Ano, Contrato, Entidade, 'C' as Tipo, UnidadeNegocio, Tipo as TipoContrato from Registro"));
    QVERIFY(!q->open());
    QCOMPARE(q->lastError().field, QStringLiteral("DTFINAL"));
    // The run-time statement may select more, and narrow the rows.
    q->setSql(QStringLiteral("select r.*, 'C' as Tipo2, 'x' as TipoContrato from Registro r where r.Contrato = :c"));
    q->setParam(QStringLiteral("c"), kOne[1]);
    QVERIFY2(q->open(), qPrintable(q->lastError().message));
    QCOMPARE(q->recordCount(), 1);
    // DTFINAL was stored as the current day, so the distance is zero days; the calculated fields
    // work with a replaced statement too.
    QCOMPARE(shown(*q, 0, QStringLiteral("TEMPO")), QStringLiteral("0"));
}

void TestBalanceAlerts::solvedWithinTheSolutionPeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("solved");
    // The period runs from 1 to 31 May with both ends included: 1, 17 and 31 May give "S", 30
    // April and 1 June give "N".
    const QDate first(2026, 5, 1), last(2026, 5, 31);
    QTest::newRow("first day") << first << last << first << "S";
    QTest::newRow("a day within") << first << last << QDate(2026, 5, 17) << "S";
    QTest::newRow("last day") << first << last << last << "S";
    QTest::newRow("the next day") << first << last << last.addDays(1) << "N";
    QTest::newRow("the day before") << first << last << first.addDays(-1) << "N";
    QTest::newRow("one-day solution") << first << first << first << "S";
    // A period with one end missing counts as no period. It is not read as open-ended, although 17
    // May lies on the right side of the date that is there.
    QTest::newRow("no first day") << QDate() << last << QDate(2026, 5, 17) << "N";
    QTest::newRow("no last day") << first << QDate() << QDate(2026, 5, 17) << "N";
}

// One solution is stored and every list with a SOLUCIONADO field is read on the day of the data
// row. The second contract serves as the control: it must show "N" whatever the period is.
void TestBalanceAlerts::solvedWithinTheSolutionPeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, today);
    QFETCH(QString, solved);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(storeContracts(db, today, today));
    // Only the first contract has the solution; the second, of the same entity, stays unsolved.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRASOLUCAO (ENTIDADE, ANO, CONTRATO, DATA, DATADE, DATAATE, SOLUCAO) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 'Negociado')"),
                    {kOne[2], kOne[0], kOne[1], QDate(2026, 4, 30), dateOrNull(from), dateOrNull(to)}));
    int lists = 0;
    for (const AlertQuery& alert : alertQueries()) {
        if (!alert.solved)
            continue;
        auto q = alertList(alert, conn, &today);
        QVERIFY2(q->open(), qPrintable(alert.name + QStringLiteral(": ") + q->lastError().message));
        QVERIFY(q->recordCount() > 0);
        for (int r = 0; r < q->recordCount(); ++r) {
            // Rows are told apart by their contract number, since nothing here fixes their order.
            const bool first = shown(*q, r, QStringLiteral("CONTRATO")) == kOne[1].toString();
            QVERIFY2(shown(*q, r, QStringLiteral("SOLUCIONADO")) == (first ? solved : QStringLiteral("N")),
                     qPrintable(alert.name + QStringLiteral(" row ") + QString::number(r)));
        }
        ++lists;
    }
    // Without this count the test would also pass if no list were marked as solved and the loop
    // skipped them all.
    QCOMPARE(lists, 12);
}

// SOLUCIONADO is worked out when rows are read, from the solutions stored and the day at that
// moment. One open list is read three times: before the solution, after it, and a day later.
void TestBalanceAlerts::solutionRegisteredLaterCountsFromTheNextReading()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(storeContracts(db, kToday, kToday));
    // Not const, because the list looks at this variable again at each reading.
    QDate today = kToday;
    auto q = alertList(*alertQuery(QStringLiteral("qMostraCV")), conn, &today);
    QVERIFY(q->open());
    // Neither contract has a solution yet, so it does not matter which one comes first.
    QCOMPARE(shown(*q, 0, QStringLiteral("SOLUCIONADO")), QStringLiteral("N"));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRASOLUCAO (ENTIDADE, ANO, CONTRATO, DATA, DATADE, DATAATE) VALUES (?, ?, ?, ?, ?, ?)"),
                    {kOne[2], kOne[0], kOne[1], kToday, kToday, kToday}));
    QVERIFY(q->refresh());
    // asString() reads the current record, so the contract has to be found again after each
    // refresh.
    QVERIFY(q->locate(QStringLiteral("CONTRATO"), kOne[1]));
    QCOMPARE(q->asString(QStringLiteral("SOLUCIONADO")), QStringLiteral("S"));
    // The next day the one-day solution no longer counts.
    today = kToday.addDays(1);
    QVERIFY(q->refresh());
    QVERIFY(q->locate(QStringLiteral("CONTRATO"), kOne[1]));
    QCOMPARE(q->asString(QStringLiteral("SOLUCIONADO")), QStringLiteral("N"));
    // DTFINAL is 20 May and the day is now 21 May, hence 1: both calculated fields follow the new
    // day.
    QCOMPARE(q->asString(QStringLiteral("TEMPO")), QStringLiteral("1"));
}

void TestBalanceAlerts::tempoPerList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("offset");     // reference date = today + offset; 9999: none
    QTest::addColumn<QString>("tempo");  // "" empty
    // A marker for "no reference date". tempoPerList tests for the same number, so the two must
    // change together.
    const int none = 9999;
    // TEMPO has no sign. Five days past and five days ahead both show "5", and the list itself has
    // to tell which is meant.
    QTest::newRow("contract ended five days ago") << "qMostraCV" << -5 << "5";
    QTest::newRow("contract ending in five days") << "qMostraCV" << 5 << "5";
    QTest::newRow("contract ending today") << "qMostraCV" << 0 << "0";
    // The lists differ when the date is empty: qMostraCV, QMostraEV and qMostraRenova show 0,
    // while qMostraCA, qMostraEA and the two resource lists show nothing.
    QTest::newRow("open-ended contract: 0") << "qMostraCV" << none << "0";
    QTest::newRow("CA: ended five days ago") << "qMostraCA" << -5 << "5";
    QTest::newRow("CA: open-ended contract: nothing") << "qMostraCA" << none << "";
    QTest::newRow("event due in a week") << "QMostraEV" << 7 << "7";
    QTest::newRow("event without deadline: 0") << "QMostraEV" << none << "0";
    QTest::newRow("EA: event late three days") << "qMostraEA" << -3 << "3";
    QTest::newRow("EA: event without deadline: nothing") << "qMostraEA" << none << "";
    QTest::newRow("resource due in two days") << "qMostraRecurso" << 2 << "2";
    QTest::newRow("resource without deadline") << "qMostraRecurso" << none << "";
    QTest::newRow("inspection in three days") << "qMostraRecursoI" << 3 << "3";
    QTest::newRow("no next inspection") << "qMostraRecursoI" << none << "";
    QTest::newRow("reminder in ten days") << "qMostraRenova" << 10 << "10";
    QTest::newRow("no reminder date: 0") << "qMostraRenova" << none << "0";
}

void TestBalanceAlerts::tempoPerList()
{
    QFETCH(QString, list);
    QFETCH(int, offset);
    QFETCH(QString, tempo);
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    // Every other date lies forty days back, so a TEMPO from the wrong column would show 40.
    QVERIFY(storeContracts(db, offset == 9999 ? QDate() : kToday.addDays(offset), kToday.addDays(-40)));
    // storeContracts() put the reference into both resource dates. The one this list must not use
    // is moved forty days back in both rows, so reading it would give 40 instead of the expected
    // text.
    if (list == QLatin1String("qMostraRecursoI"))
        QVERIFY(db.exec(QStringLiteral("UPDATE RECURSOS SET PRAZO = ?"), {kToday.addDays(-40)}));
    if (list == QLatin1String("qMostraRecurso"))
        QVERIFY(db.exec(QStringLiteral("UPDATE RECURSOS SET PROXINSPECAO = ?"), {kToday.addDays(-40)}));
    const QDate today = kToday;
    auto q = alertList(*alertQuery(list), conn, &today);
    QVERIFY2(q->open(), qPrintable(q->lastError().message));
    // Both contracts must appear in every case, those without a reference date included; otherwise
    // the loop could pass over no rows.
    QCOMPARE(q->recordCount(), 2);
    for (int r = 0; r < q->recordCount(); ++r)
        QCOMPARE(shown(*q, r, QStringLiteral("TEMPO")), tempo);
}

// Here the fields are attached to a table held in memory and filled row by row, not to a query.
// DIA is the day of the month of DATA, and SOLUCIONADO is looked up by the contract's key.
void TestBalanceAlerts::paymentDayAlerts()
{
    TestDatabase db;
    QSqlDatabase conn = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRASOLUCAO (ENTIDADE, ANO, CONTRATO, DATA, DATADE, DATAATE) VALUES (?, ?, ?, ?, ?, ?)"),
                    {kOne[2], kOne[0], kOne[1], kToday, kToday, kToday}));
    QVector<Field> fields{Field::make(QStringLiteral("DATA"), FieldType::Date), Field::make(QStringLiteral("ENTIDADE"), FieldType::String, 100),
                          Field::make(QStringLiteral("ANO"), FieldType::Integer), Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18),
                          Field::make(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50), Field::make(QStringLiteral("VALOR"), FieldType::Float)};
    // The calculated fields join the plain ones before the table is built; the install call below
    // then connects them to the database and the day.
    fields += alertPaymentDayCalcFields();
    // The rows come back in key order with DATA first, so the checks by row number expect the
    // empty date, then 31 January, then 28 February.
    MemoryTable t(fields, {QStringLiteral("DATA"), QStringLiteral("ENTIDADE"), QStringLiteral("ANO"), QStringLiteral("CONTRATO")});
    QDate today = kToday;
    installAlertPaymentDayFields(t, [conn] { return conn; }, [&] { return today; });
    QVERIFY(t.open());
    // A failed QVERIFY in here leaves only the lambda, not the test, so the record count is
    // checked after the rows are added. The parts of the key are set by name, because the table's
    // order differs from that of kOne and kTwo.
    auto add = [&](const QDate& data, const QVariantList& key) {
        QVERIFY(t.append());
        t.setValue(QStringLiteral("DATA"), dateOrNull(data));
        t.setValue(QStringLiteral("ANO"), key[0]);
        t.setValue(QStringLiteral("CONTRATO"), key[1]);
        t.setValue(QStringLiteral("ENTIDADE"), key[2]);
        QVERIFY(t.post());
    };
    add(QDate(2026, 1, 31), kOne);
    add(QDate(2026, 2, 28), kTwo);
    add(QDate(), kTwo);
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(shown(t, 0, QStringLiteral("DATA")).isEmpty(), true);  // the empty date sorts first
    QCOMPARE(shown(t, 0, QStringLiteral("DIA")), QString());
    QCOMPARE(shown(t, 1, QStringLiteral("DIA")), QStringLiteral("31"));
    // The solution covers only the current day in May while DATA is in January: the period is
    // compared with the day of reading, not with the row's date.
    QCOMPARE(shown(t, 1, QStringLiteral("SOLUCIONADO")), QStringLiteral("S"));
    QCOMPARE(shown(t, 2, QStringLiteral("DIA")), QStringLiteral("28"));
    QCOMPARE(shown(t, 2, QStringLiteral("SOLUCIONADO")), QStringLiteral("N"));
    // A row added on another day counts the solutions of that day.
    today = kToday.addDays(1);
    add(QDate(2026, 3, 15), kOne);
    QVERIFY(t.locate(QStringLiteral("DATA"), QDate(2026, 3, 15)));
    QCOMPARE(t.asString(QStringLiteral("SOLUCIONADO")), QStringLiteral("N"));
    QCOMPARE(t.asString(QStringLiteral("DIA")), QStringLiteral("15"));
}

void TestBalanceAlerts::reminderRules_data()
{
    QTest::addColumn<QDate>("reference");
    // The enum travels through the data table as an int and is cast back in the test.
    QTest::addColumn<int>("whenEmpty");
    QTest::addColumn<QString>("days");
    QTest::newRow("past") << kToday.addDays(-12) << int(EmptyReference::Blank) << "12";
    QTest::newRow("future") << kToday.addDays(12) << int(EmptyReference::Zero) << "12";
    // From 20 May 2025 to 20 May 2026 there is no 29 February, so the distance is 365 days.
    QTest::newRow("a year back") << kToday.addYears(-1) << int(EmptyReference::Zero) << "365";
    QTest::newRow("empty, zero") << QDate() << int(EmptyReference::Zero) << "0";
    QTest::newRow("empty, blank") << QDate() << int(EmptyReference::Blank) << "";
}

void TestBalanceAlerts::reminderRules()
{
    QFETCH(QDate, reference);
    QFETCH(int, whenEmpty);
    QFETCH(QString, days);
    const std::optional<qint64> d = reminderDays(reference, kToday, EmptyReference(whenEmpty));
    // A result without a value becomes an empty text, which keeps "blank" apart from "0".
    QCOMPARE(d ? QString::number(*d) : QString(), days);
    // A period of one day covers that day; one that starts tomorrow does not cover today.
    QVERIFY(solutionCovers(kToday, kToday, kToday));
    QVERIFY(!solutionCovers(kToday.addDays(1), kToday.addDays(5), kToday));
    // The leap day gives 29. The fallback 0 is no day of any month, so a missing result cannot
    // pass.
    QCOMPARE(alertDay(QDate(2024, 2, 29)).value_or(0), 29);
}

// Runs the slots under a core application without a GUI. The class is defined in this source, so
// its moc output is included below.
QTEST_GUILESS_MAIN(TestBalanceAlerts)
#include "tst_balance_alerts.moc"
