// The alert selection on real databases with a fixed "today": which rows each list takes, the
// anniversaries, the payment days, the renewals, the unit restriction and the apostilamento flags.
#include "ModuleFixture.h"
#include "SqlPlan.h"
#include "alerts/AlertSelection.h"
#include "calc/Reminders.h"
#include "data/DM.h"
#include "data/DM2.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Offsets are added to this date, but several literals also count on it: '23/03' is 3 days ahead,
// payment day 22 is 2 days ahead, and the apostilamento years are judged from 2026. Moving it
// means revising those expectations too.
const QDate kToday(2026, 3, 20);
// Bound as a parameter in the inserts, so a contract and its child rows carry the same ENTIDADE
// beside ANO and CONTRATO. A child row with another entity would belong to no contract of these
// tests.
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");

// A null that still carries the date type, so DTFINAL is bound as NULL. It stands for a contract
// without an end date.
QVariant nullDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

// One contract; `ativo` and the unit vary by case.
bool addContract(TestDatabase& db, const QString& number, const QVariant& dtFinal, int ativo = 0,
                 const QString& unit = QStringLiteral("Sede"))
{
    // The bound values follow the order of the question marks: number, entity, unit, end date,
    // ATIVO. Year, type, start date and initial value are fixed, so a test that depends on one of
    // them changes it with an UPDATE afterwards.
    return db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                  "ATIVO, VLINICIAL) VALUES (2026, ?, ?, 'Serviços', ?, '2026-01-01', ?, ?, 100)"),
                   {number, kEnt, unit, dtFinal, ativo});
}

// A whole selection on the module's lists.
struct Run {
    // Declared first because the other two members work on its database. C++ destroys members in
    // reverse order, so the fixture goes last, after the datasets that read through it.
    ModuleFixture<TDM> f;
    TDM2 dm2;
    QueryDataset qRegistro;

    // The order matters: the fixture connects first, then the second module opens the same
    // database by its path, and qRegistro borrows the first module's connection by name.
    Run()
    {
        QVERIFY(f.connect());
        QString error;
        QVERIFY2(dm2.connectTo(f.db.path(), DatabaseCredentials::fromSettings(nullptr), &error), qPrintable(error));
        qRegistro.setConnectionName(f.dm->connectionName());
    }

    // The selection built from these lists works on this Run's own datasets. The results therefore
    // stay readable through contracts() after the selection object is gone, and a test may drop
    // what select() returns.
    AlertDatasets lists() { return contractModuleLists(*f.dm, dm2, &qRegistro); }

    // Runs the main selection against the fixed day and hands back the object for its count().
    // Tests that need payment days or renewals call GeraAlertaPagamento and openRenewals
    // themselves.
    AlertSelection select(const AlertThresholds& t, AlertSelectionOptions options = {})
    {
        AlertSelection s(lists(), f.dm->connectionName(), std::move(options));
        s.mostravencido(t, kToday);
        return s;
    }

    // The contract numbers a list holds.
    QStringList contracts(const QString& list)
    {
        // Most lists belong to the first module. The payment table lives in the second one and
        // qRegistro in this struct, so those two names replace the first lookup.
        Dataset* d = f.dm->dataset(list);
        if (list == QLatin1String("TblAlertaPagto"))
            d = dm2.dataset(list);
        if (list == QLatin1String("qRegistro"))
            d = &qRegistro;
        QStringList out;
        // A marker instead of an empty list, so that a list nobody opened can be told from one
        // that opened without rows, both in exact comparisons and in failure messages.
        if (!d || !d->isOpen())
            return {QStringLiteral("<fechado>")};
        // Keeps the dataset's own row order. A caller that does not care about the order sorts the
        // result; one that compares it directly also checks the order.
        for (int r = 0; r < d->recordCount(); ++r)
            out << d->value(r, d->fieldIndex(QStringLiteral("CONTRATO"))).toString();
        return out;
    }
};

} // namespace

// Qt Test runs each private slot as a test. The database tests build their own database and lists,
// so rows stored by one do not reach another. Window rules are checked either through stored rows
// and the opened lists, or directly on the date functions with a table of cases. The last two
// tests look at the SQL statements themselves rather than at the rows chosen.
class TestAlertSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueDateWindowsPerList();
    void suspendedContractIsInThreeLists();
    void everyListOpenedCountsEvenWhenEmpty();
    // Qt Test pairs the functions by name: the one ending in _data runs first and supplies the
    // rows, and the slot without the suffix then runs once per row. Renaming one without the other
    // breaks the pair.
    void anniversaryWindow_data();
    void anniversaryWindow();
    void anniversariesFillTheMemoryTable();
    void paymentDay_data();
    void paymentDay();
    void paymentDaysFillTheAlertTable();
    void renewalsByNoticeAndByEndDate();
    void restrictedUserSeesOnlyGrantedUnits();
    void incompleteContractsIgnoreTheRestriction();
    void apostilamentoFlagsAcrossYears();
    void missingSettingsRowGivesNoThresholds();
    void lastDayOfMonth();
    void removesListFiles();
    void longestListsReadThroughTheirIndexes();
    void listsReadTheirDeclaredColumnsOnly();
};

// Most limits are tested by a pair of cases one day apart, to show on which side the limit itself
// falls. An event 5 days late with AVISO3 5 is listed, one 4 days late is not; an event due in 4
// days with AVISO4 4 is listed, one due in 5 is not.
void TestAlertSelection::dueDateWindowsPerList()
{
    // Each case: what to store for contract "X" (its end date and phase, and one child row), the
    // thresholds, the list looked at and whether X must be in it.
    struct Case {
        const char* name;
        const char* list;
        int endOffset;          // contract DTFINAL relative to today (99999: none)
        // The cases here use 0 for an open contract and 1 for a closed one; 999, a suspended
        // contract, has its own test.
        int ativo;
        const char* childSql;   // child row of contract X, with ? for a date
        // Days from today for the second question mark of childSql. Ignored when there is no child
        // row or when its statement takes no date.
        int childOffset;
        AlertThresholds t;
        bool expected;
    };
    // The arguments are positional: AVISO1 to AVISO4, then ANTECEDENF. The other thresholds keep
    // their defaults, so each case depends on the few numbers it names.
    auto th = [](int a1, int a2, int a3, int a4, int ante) {
        AlertThresholds t;
        t.aviso1 = a1;
        t.aviso2 = a2;
        t.aviso3 = a3;
        t.aviso4 = a4;
        t.antecedeNF = ante;
        return t;
    };
    const char* event = "INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO, DTLIMITE) VALUES (2026, 'X', ?, '2026-01-01', 'Vistoria', ?)";
    // The same event with REALIZADO filled in. Its case is 10 days late with AVISO3 0, so the date
    // alone would list it and the completion date is what keeps it out.
    const char* eventDone = "INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO, DTLIMITE, REALIZADO) VALUES (2026, 'X', ?, '2026-01-01', 'Vistoria', ?, '2026-01-02')";
    const char* guarantee = "INSERT INTO GARANTIAS2 (ANO, CONTRATO, ENTIDADE, SEQUENCIA, DTVENCTO, VALOR) VALUES (2026, 'X', ?, '2026-01-01 08:00', ?, 50)";
    // No DATA is stored, which is what makes the resource count as not allocated; the two
    // inspection rows below do have one.
    const char* resourceFree = "INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, PRAZO) VALUES (2026, 'X', ?, 'Gerador', ?)";
    const char* inspection = "INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, DATA, PROXINSPECAO, ALERTAINSP) VALUES (2026, 'X', ?, 'Gerador', '2026-01-01', ?, 'S')";
    // Differs from the row above in ALERTAINSP alone, so the pair isolates that flag: both
    // inspections were due yesterday and the one marked 'N' stays out.
    const char* inspectionOff = "INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, DATA, PROXINSPECAO, ALERTAINSP) VALUES (2026, 'X', ?, 'Gerador', '2026-01-01', ?, 'N')";
    const char* payment = "INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, PRAZO) VALUES (2026, 'X', ?, '10', 1, '2026-01-01', 'OF1', 250, ?)";
    // PAGTO is the one difference from the open payment. Three days overdue, the row would be
    // listed if it had not been paid.
    const char* paid = "INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, PRAZO, PAGTO) VALUES (2026, 'X', ?, '10', 1, '2026-01-01', 'OF1', 250, ?, '2026-01-05')";
    const char* programmed = "INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) VALUES (2026, 'X', ?, ?, 'OF1', 75)";
    // The document rows have no due date, so these two statements take the entity as their single
    // parameter.
    const char* docOpen = "INSERT INTO DOCCONTRATO (ANO, CONTRATO, ENTIDADE, DOCUMENTO, STATUS) VALUES (2026, 'X', ?, 'Certidão', 'N')";
    const char* docDone = "INSERT INTO DOCCONTRATO (ANO, CONTRATO, ENTIDADE, DOCUMENTO, STATUS) VALUES (2026, 'X', ?, 'Certidão', 'S')";
    // AVISO1 is a minimum of days past the end: a contract that ended on 10 March is 10 days late,
    // so 10 lists it and 15 does not. AVISO2 is a maximum of days ahead: 30 reaches 19 April, and
    // a contract ending on 20 April is left out.
    const Case cases[] = {
        {"ended 10 days ago, AVISO1 15", "qMostraCV", -10, 0, nullptr, 0, th(15, 0, 0, 0, 0), false},
        {"ended 10 days ago, AVISO1 10", "qMostraCV", -10, 0, nullptr, 0, th(10, 0, 0, 0, 0), true},
        {"closed contract not expired", "qMostraCV", -10, 1, nullptr, 0, th(0, 0, 0, 0, 0), false},
        {"ends today", "qMostraCA", 0, 0, nullptr, 0, th(0, 0, 0, 0, 0), true},
        {"ends in 30, AVISO2 30", "qMostraCA", 30, 0, nullptr, 0, th(0, 30, 0, 0, 0), true},
        {"ends in 31, AVISO2 30", "qMostraCA", 31, 0, nullptr, 0, th(0, 30, 0, 0, 0), false},
        {"ended yesterday not due", "qMostraCA", -1, 0, nullptr, 0, th(0, 30, 0, 0, 0), false},
        {"no end date", "qMostraCV", 99999, 0, nullptr, 0, th(0, 0, 0, 0, 0), false},
        {"closed listed", "qMostraCI", 10, 1, nullptr, 0, th(0, 0, 0, 0, 0), true},
        {"event 5 days late, AVISO3 5", "QMostraEV", 100, 0, event, -5, th(0, 0, 5, 0, 0), true},
        {"event 4 days late, AVISO3 5", "QMostraEV", 100, 0, event, -4, th(0, 0, 5, 0, 0), false},
        {"event done", "QMostraEV", 100, 0, eventDone, -10, th(0, 0, 0, 0, 0), false},
        {"event due in 4, AVISO4 4", "qMostraEA", 100, 0, event, 4, th(0, 0, 0, 4, 0), true},
        {"event due in 5, AVISO4 4", "qMostraEA", 100, 0, event, 5, th(0, 0, 0, 4, 0), false},
        {"guarantee due today", "QMostraVG", 100, 0, guarantee, 0, th(0, 0, 0, 0, 0), true},
        {"guarantee 3 days late, AVISO3 3", "QMostraVGV", 100, 0, guarantee, -3, th(0, 0, 3, 0, 0), true},
        {"guarantee 2 days late, AVISO3 3", "QMostraVGV", 100, 0, guarantee, -2, th(0, 0, 3, 0, 0), false},
        {"resource not allocated", "qMostraRecurso", 100, 0, resourceFree, 5, th(0, 0, 0, 0, 0), true},
        {"inspection overdue", "qMostraRecursoI", 100, 0, inspection, -1, th(0, 0, 0, 0, 10), true},
        {"inspection today is not overdue", "qMostraRecursoI", 100, 0, inspection, 0, th(0, 0, 0, 0, 10), false},
        {"inspection not watched", "qMostraRecursoI", 100, 0, inspectionOff, -1, th(0, 0, 0, 0, 10), false},
        {"payment due in 3, ANTECEDENF 3", "qMostraPG", 100, 0, payment, 3, th(0, 0, 0, 0, 3), true},
        {"payment due in 4, ANTECEDENF 3", "qMostraPG", 100, 0, payment, 4, th(0, 0, 0, 0, 3), false},
        {"payment paid", "qMostraPG", 100, 0, paid, -3, th(0, 0, 0, 0, 3), false},
        {"programmed in 3, ANTECEDENF 3", "qPrograma", 100, 0, programmed, 3, th(0, 0, 0, 0, 3), true},
        {"programmed in 4, ANTECEDENF 3", "qPrograma", 100, 0, programmed, 4, th(0, 0, 0, 0, 3), false},
        {"document not delivered", "qDocNao", 100, 0, docOpen, 0, th(0, 0, 0, 0, 0), true},
        {"document delivered", "qDocNao", 100, 0, docDone, 0, th(0, 0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        // A new Run for each case: the contract is called X each time, and rows or open lists from
        // the previous case would blur the result.
        Run run;
        // 99999 is a marker, not a distance; it has to be caught before addDays turns it into a
        // real date far ahead.
        const QVariant end = c.endOffset == 99999 ? nullDate() : QVariant(kToday.addDays(c.endOffset));
        QVERIFY2(addContract(run.f.db, QStringLiteral("X"), end, c.ativo), c.name);
        if (c.childSql) {
            const QString sql = QString::fromUtf8(c.childSql);
            // The number of values must match the number of question marks. Two marks mean entity
            // and date, one means entity only, as in the document rows.
            const QVariantList values = sql.count(QLatin1Char('?')) == 2
                ? QVariantList{kEnt, kToday.addDays(c.childOffset)}
                : QVariantList{kEnt};
            QVERIFY2(run.f.db.exec(sql, values), c.name);
        }
        run.select(c.t);
        const QStringList got = run.contracts(QString::fromLatin1(c.list));
        // Comparing the presence of X with the expected flag covers both kinds of case in one
        // check, and the message shows what the list did hold.
        QVERIFY2(got.contains(QStringLiteral("X")) == c.expected,
                 qPrintable(QStringLiteral("%1: %2 holds [%3]").arg(QString::fromUtf8(c.name), QString::fromLatin1(c.list),
                                                                  got.join(QLatin1Char(',')))));
    }
}

// ATIVO 999 marks a suspended contract. One that ends today appears as expired, as due and as
// suspended at the same time, even with default thresholds.
void TestAlertSelection::suspendedContractIsInThreeLists()
{
    Run run;
    QVERIFY(addContract(run.f.db, QStringLiteral("S"), kToday, 999));
    run.select({});
    for (const char* list : {"qMostraCV", "qMostraCA", "qMostraCS"})
        QVERIFY2(run.contracts(QLatin1String(list)).contains(QStringLiteral("S")), list);
    // The closed list wants more than a non-zero ATIVO: 1 puts a contract in it, as the due date
    // cases show, and 999 does not.
    QVERIFY(!run.contracts(QStringLiteral("qMostraCI")).contains(QStringLiteral("S")));

    // The alerts program does not select the suspended contracts.
    AlertSelectionOptions noSuspended;
    noSuspended.suspendedList = false;
    // The first selection left this list open. Without closing it here, isOpen() would report that
    // earlier run instead of showing that the second one skipped the list.
    run.f.dm->qMostraCS->close();
    run.select({}, noSuspended);
    QVERIFY(!run.f.dm->qMostraCS->isOpen());
}

// count() adds one for each list opened, not for each row found. That is why an empty database
// gives 13, and 12 once the suspended list is switched off.
void TestAlertSelection::everyListOpenedCountsEvenWhenEmpty()
{
    Run run;
    // Thirteen lists open on an empty database; the dashboard still has something to open.
    QCOMPARE(run.select({}).count(), 13);
    AlertSelectionOptions alertsProgram;
    alertsProgram.suspendedList = false;
    QCOMPARE(run.select({}, alertsProgram).count(), 12);
}

void TestAlertSelection::anniversaryWindow_data()
{
    // Despite the name, the text is day and month: "15/03" is 15 March, and "01/13" fails because
    // there is no month 13.
    QTest::addColumn<QString>("mesAno");
    QTest::addColumn<QDate>("today");
    // Limits the days ahead only. The days past have a limit of 7 of their own: with 5 here, 22
    // March still alerts for 15 March and 23 March does not.
    QTest::addColumn<int>("tempoIndica");
    // A distance without sign: 5 days before the anniversary gives 5, and 7 days after it gives 7.
    QTest::addColumn<int>("tempo");  // -1: no alert
    QTest::newRow("6 days ahead, 5 allowed") << "15/03" << QDate(2026, 3, 9) << 5 << -1;
    QTest::newRow("5 days ahead") << "15/03" << QDate(2026, 3, 10) << 5 << 5;
    QTest::newRow("on the day") << "15/03" << QDate(2026, 3, 15) << 5 << 0;
    QTest::newRow("7 days past") << "15/03" << QDate(2026, 3, 22) << 5 << 7;
    QTest::newRow("8 days past") << "15/03" << QDate(2026, 3, 23) << 5 << -1;
    // 2026 has no 29 February and the date is not moved to a neighbouring day, so there is no
    // alert. In 2028 the date exists, and from the 27th it is 2 days away.
    QTest::newRow("29/02 not a leap year") << "29/02" << QDate(2026, 2, 27) << 5 << -1;
    QTest::newRow("29/02 in a leap year") << "29/02" << QDate(2028, 2, 27) << 5 << 2;
    // 400 days ahead would admit a date anywhere in the year, so the missing alert can come only
    // from the text not being a valid date. The blank row works the same way.
    QTest::newRow("month 13") << "01/13" << QDate(2026, 1, 1) << 400 << -1;
    QTest::newRow("blank") << "  /  " << QDate(2026, 1, 1) << 400 << -1;
}

void TestAlertSelection::anniversaryWindow()
{
    QFETCH(QString, mesAno);
    QFETCH(QDate, today);
    QFETCH(int, tempoIndica);
    QFETCH(int, tempo);
    // Since the distance has no sign, -1 cannot be a real result and can stand for "no alert".
    QCOMPARE(anniversaryTempo(mesAno, today, tempoIndica).value_or(-1), tempo);
}

void TestAlertSelection::anniversariesFillTheMemoryTable()
{
    Run run;
    QVERIFY(addContract(run.f.db, QStringLiteral("A"), kToday.addDays(100)));
    // Closed, but given the same indicator and day as A, so its state is the only reason for it to
    // be left out.
    QVERIFY(addContract(run.f.db, QStringLiteral("C"), kToday.addDays(100), 1));
    for (const char* c : {"A", "C"})
        QVERIFY(run.f.db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) "
                                             "VALUES (2026, ?, ?, 'IPCA', '23/03')"),
                              {QLatin1String(c), kEnt}));
    // 30 February exists in no year, so this row exercises the invalid date whatever today is.
    QVERIFY(run.f.db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) "
                                         "VALUES (2026, 'A', ?, 'IGPM', '30/02')"),
                          {kEnt}));
    AlertThresholds t;
    t.tempoIndica = 5;
    QStringList logged;
    AlertSelectionOptions options;
    // The callback keeps a reference to the list, which is declared before the options and the
    // selection and so outlives both.
    options.log = [&logged](const QString& label) { logged << label; };
    const AlertSelection s = run.select(t, options);
    // The closed contract's indicator is not read; the invalid date is told and skipped.
    QCOMPARE(run.contracts(QStringLiteral("TblIndicaAux")), QStringList{QStringLiteral("A")});
    // From 20 March to 23 March is 3 days, inside the 5 allowed.
    QCOMPARE(run.f.dm->TblIndicaAux->asInteger(QStringLiteral("TEMPO")), 3);
    QCOMPARE(run.f.dm->TblIndicaAux->asString(QStringLiteral("INDICADOR")), QStringLiteral("IPCA"));
    // The 13 lists that open even on an empty database, plus the anniversary table, which adds to
    // the count here because it received a row.
    QCOMPARE(s.count(), 13 + 1);
    // The label is compared whole, including the space at its end. Exactly one message also shows
    // that the valid indicator logs nothing.
    QCOMPARE(logged, QStringList{QStringLiteral("Mês/Ano indicação do contrato A ")});
}

void TestAlertSelection::paymentDay_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("diasAntes");
    QTest::addColumn<int>("mantem");
    QTest::addColumn<QDate>("today");
    // The payment date the alert is about, not the first day it is shown: on 5 March the alert for
    // day 10 already carries 10 March.
    QTest::addColumn<QDate>("alert");  // invalid: no alert
    // Separates the two reasons for having no alert: true when the date exists but today is
    // outside its window, false when the day number gives no date.
    QTest::addColumn<bool>("valid");
    // A day beyond the end of the month falls back to its last day, so 31 becomes 30 April here,
    // and 28 or 29 February in the rows below.
    QTest::newRow("31 in April is the 30th") << 31 << 0 << 14 << QDate(2026, 4, 30) << QDate(2026, 4, 30) << true;
    QTest::newRow("31 in leap February is the 29th") << 31 << 0 << 0 << QDate(2028, 2, 29) << QDate(2028, 2, 29) << true;
    // The window is counted from the adjusted date: 3 days before 28 February is the 25th, the
    // first day that alerts.
    QTest::newRow("31 in February is the 28th") << 31 << 3 << 0 << QDate(2026, 2, 25) << QDate(2026, 2, 28) << true;
    QTest::newRow("day 0 is no date") << 0 << 5 << 5 << QDate(2026, 3, 1) << QDate() << false;
    QTest::newRow("negative day") << -2 << 5 << 5 << QDate(2026, 3, 1) << QDate() << false;
    QTest::newRow("empty DIASANTES starts on the day") << 10 << 0 << 2 << QDate(2026, 3, 9) << QDate() << true;
    QTest::newRow("empty DIASANTES, on the day") << 10 << 0 << 2 << QDate(2026, 3, 10) << QDate(2026, 3, 10) << true;
    // Both ends belong to the window. Day 10 with 5 days before and 2 days after runs from 5 to 12
    // March, and the 13th is out.
    QTest::newRow("first day of the window") << 10 << 5 << 2 << QDate(2026, 3, 5) << QDate(2026, 3, 10) << true;
    QTest::newRow("last day of the window") << 10 << 5 << 2 << QDate(2026, 3, 12) << QDate(2026, 3, 10) << true;
    QTest::newRow("after the window") << 10 << 5 << 2 << QDate(2026, 3, 13) << QDate() << true;
}

void TestAlertSelection::paymentDay()
{
    QFETCH(int, day);
    QFETCH(int, diasAntes);
    QFETCH(int, mantem);
    QFETCH(QDate, today);
    QFETCH(QDate, alert);
    QFETCH(bool, valid);
    // Starts as the opposite of the expected value, so the check passes only if the function
    // really writes the flag.
    bool isValid = !valid;
    // No alert becomes an invalid QDate, which equals the invalid date stored in the table rows.
    QCOMPARE(paymentDayAlert(day, diasAntes, mantem, today, &isValid).value_or(QDate()), alert);
    QCOMPARE(isValid, valid);
}

void TestAlertSelection::paymentDaysFillTheAlertTable()
{
    Run run;
    QVERIFY(addContract(run.f.db, QStringLiteral("P1"), kToday.addDays(100)));
    QVERIFY(addContract(run.f.db, QStringLiteral("P2"), kToday.addDays(100)));
    QVERIFY(addContract(run.f.db, QStringLiteral("P0"), kToday.addDays(100)));
    // Day 22 with 5 days before opens the window on 17 March, so 20 March is inside. P2, on day 28
    // with DIASANTES left unset, starts on the 28th itself and stays out; P0 has day 0, which is
    // no date and is logged.
    QVERIFY(run.f.db.exec(QStringLiteral("UPDATE REGISTRO SET DIABASEPAGTO = 22, DIASANTES = 5, VLINICIAL = 1234.56 "
                                         "WHERE CONTRATO = 'P1'")));
    QVERIFY(run.f.db.exec(QStringLiteral("UPDATE REGISTRO SET DIABASEPAGTO = 28 WHERE CONTRATO = 'P2'")));
    QVERIFY(run.f.db.exec(QStringLiteral("UPDATE REGISTRO SET DIABASEPAGTO = 0 WHERE CONTRATO = 'P0'")));
    AlertThresholds t;
    t.mantemAviso = 14;
    QStringList logged;
    AlertSelectionOptions options;
    options.log = [&logged](const QString& label) { logged << label; };
    // Built directly instead of through select(), so that the count below holds the payment table
    // alone and not the lists of the main selection.
    AlertSelection s(run.lists(), run.f.dm->connectionName(), options);
    s.GeraAlertaPagamento(t, kToday);
    QCOMPARE(run.contracts(QStringLiteral("TblAlertaPagto")), QStringList{QStringLiteral("P1")});
    Dataset* table = run.dm2.dataset(QStringLiteral("TblAlertaPagto"));
    QCOMPARE(table->asDate(QStringLiteral("DATA")), QDate(2026, 3, 22));
    QCOMPARE(table->asFloat(QStringLiteral("VALOR")), 1234.56);
    QCOMPARE(s.count(), 1);
    QCOMPARE(logged, QStringList{QStringLiteral("data de pagamento inválido 0")});
    // A second run starts from an empty table.
    s.GeraAlertaPagamento(t, kToday);
    // Still one row: repeating the call must not pile up a second copy of P1.
    QCOMPARE(table->recordCount(), 1);
}

// In dates, N and B have their notice on 30 March, and 10 days before that is 20 March, today. F
// ends on 1 April, so its day is 22 March, within the 2 days of MANTEMAVISO. N ends 300 days ahead
// and can enter by its notice only.
void TestAlertSelection::renewalsByNoticeAndByEndDate()
{
    Run run;
    QVERIFY(addContract(run.f.db, QStringLiteral("N"), kToday.addDays(300)));
    QVERIFY(addContract(run.f.db, QStringLiteral("F"), kToday.addDays(12)));
    QVERIFY(addContract(run.f.db, QStringLiteral("B"), kToday.addDays(10)));
    // N: notice 10 days ahead, 10 days before it is today. F: only its end date minus 10 days is in
    // the window. B: both.
    QVERIFY(run.f.db.exec(QStringLiteral("UPDATE REGISTRO SET DTAVISO = ?, DIASANTES = 10 WHERE CONTRATO IN ('N', 'B')"),
                          {kToday.addDays(10)}));
    QVERIFY(run.f.db.exec(QStringLiteral("UPDATE REGISTRO SET DIASANTES = 10 WHERE CONTRATO = 'F'")));
    AlertThresholds t;
    t.mantemAviso = 2;
    // With default options the notice date alone decides, so F is missing from the first result.
    AlertSelection mainProgram(run.lists(), run.f.dm->connectionName());
    QVERIFY(mainProgram.openRenewals(t, kToday));
    QStringList got = run.contracts(QStringLiteral("qMostraRenova"));
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("B"), QStringLiteral("N")}));
    // Two contracts but one opened list, so the count is 1.
    QCOMPARE(mainProgram.count(), 1);

    AlertSelectionOptions alertsProgram;
    alertsProgram.renewalsByEndDate = true;
    // This second selection works on the same datasets as the first and replaces the contents of
    // qMostraRenova.
    AlertSelection both(run.lists(), run.f.dm->connectionName(), alertsProgram);
    QVERIFY(both.openRenewals(t, kToday));
    got = run.contracts(QStringLiteral("qMostraRenova"));
    got.sort();
    // B qualifies by its notice and by its end date, yet it is listed once.
    QCOMPARE(got, (QStringList{QStringLiteral("B"), QStringLiteral("F"), QStringLiteral("N")}));
}

void TestAlertSelection::restrictedUserSeesOnlyGrantedUnits()
{
    Run run;
    TestDatabase& db = run.f.db;
    const QString unitA = QStringLiteral("Unidade A"), unitB = QStringLiteral("Unidade B");
    // Contract "A1" in unit A and "B1" in unit B, each with a row for every list.
    for (const auto& [number, unit] : {std::pair{QStringLiteral("A1"), unitA}, std::pair{QStringLiteral("B1"), unitB}}) {
        // Suspended and ending today, so one contract reaches the expired, due and suspended lists
        // together.
        QVERIFY(addContract(db, number, kToday, 999, unit));
        const QVariantList k{number, kEnt};
        // The notice is today with no days before it, and payment day 20 is today as well, so the
        // renewal and payment windows are both open.
        QVERIFY(db.exec(QStringLiteral("UPDATE REGISTRO SET DTAVISO = ?, DIASANTES = 0, DIABASEPAGTO = 20 WHERE CONTRATO = ?"),
                        {kToday, number}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO, DTLIMITE) VALUES (2026, ?, ?, '2026-01-01', 'V', ?)"),
                        k + QVariantList{kToday}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO GARANTIAS2 (ANO, CONTRATO, ENTIDADE, SEQUENCIA, DTVENCTO) VALUES (2026, ?, ?, '2026-01-01 08:00', ?)"),
                        k + QVariantList{kToday}));
        // Due yesterday, because an inspection due today does not count as overdue. The event,
        // guarantee, payment and programmed rows can use today.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, PROXINSPECAO, ALERTAINSP) VALUES (2026, ?, ?, 'G', ?, 'S')"),
                        k + QVariantList{kToday.addDays(-1)}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, PRAZO) VALUES (2026, ?, ?, '1', 1, '2026-01-01', 'O', ?)"),
                        k + QVariantList{kToday}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM) VALUES (2026, ?, ?, ?, 'O')"),
                        k + QVariantList{kToday}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO DOCCONTRATO (ANO, CONTRATO, ENTIDADE, DOCUMENTO, STATUS) VALUES (2026, ?, ?, 'D', 'N')"), k));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) VALUES (2026, ?, ?, 'I', '20/03')"), k));
    }
    // A row here grants a unit to a user: ana may see Unidade A and nothing else.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('ana', ?)"), {unitA}));
    QVERIFY(db.exec(QStringLiteral("UPDATE REGISTRO SET ATIVO = 1 WHERE CONTRATO = 'B1'")));  // in the closed list too
    // No dates and no child rows: B2 is there for the closed list, where the administrator's check
    // at the end looks for it.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, ATIVO) VALUES (2026, 'B2', ?, ?, 1)"),
                    {kEnt, unitB}));

    AlertThresholds t;
    t.mantemAviso = 3;
    AlertSelectionOptions ana;
    ana.restrictToUser = QStringLiteral("ana");
    AlertSelection s = run.select(t, ana);
    // The same selection object is used for the payment days and the renewals, so the restriction
    // to ana must hold in these calls as well.
    s.GeraAlertaPagamento(t, kToday);
    QVERIFY(s.openRenewals(t, kToday));
    const char* lists[] = {"qMostraCV", "QMostraEV", "QMostraVGV", "qMostraCA", "qMostraEA", "QMostraVG", "qMostraRecursoI",
                           "qMostraPG", "qPrograma", "qMostraCI", "qMostraCS", "qDocNao", "qMostraRenova", "TblIndicaAux",
                           "TblAlertaPagto"};
    for (const char* list : lists) {
        const QStringList got = run.contracts(QLatin1String(list));
        // Neither contract of unit B may show in any of the fifteen lists, including the two
        // tables filled row by row.
        QVERIFY2(!got.contains(QStringLiteral("B1")) && !got.contains(QStringLiteral("B2")),
                 qPrintable(QLatin1String(list) + QStringLiteral(": ") + got.join(QLatin1Char(','))));
    }
    // Unit A's rows are there (the suspended contract in its lists, the closed list has only B).
    for (const char* list : {"qMostraCV", "QMostraEV", "qMostraPG", "qDocNao", "qMostraRenova", "TblIndicaAux", "TblAlertaPagto",
                             "qMostraCS"})
        QVERIFY2(run.contracts(QLatin1String(list)).contains(QStringLiteral("A1")), list);

    // An administrator sees both units.
    run.select(t);
    // Without a user in the options B2 does appear, which shows that the restriction was what hid
    // it from ana.
    QVERIFY(run.contracts(QStringLiteral("qMostraCI")).contains(QStringLiteral("B2")));
}

void TestAlertSelection::incompleteContractsIgnoreTheRestriction()
{
    // A bare database is enough: the statement takes no user, so no unit can be filtered out, and
    // it is run directly instead of through a module.
    TestDatabase db;
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL) "
                                   "VALUES (2026, 'OK', ?, 'Sede', '2026-01-01', '2026-12-31')"),
                    {kEnt}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO) "
                                   "VALUES (2026, 'SEMFIM', ?, 'Unidade B', '2026-01-01')"),
                    {kEnt}));
    // Has both dates and a unit, but the unit is the text 'Não definida', which counts as lacking
    // one. OK differs by having a real unit and stays out.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL) "
                                   "VALUES (2026, 'ND', ?, 'Não definida', '2026-01-01', '2026-12-31')"),
                    {kEnt}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, 'TUDO', ?)"), {kEnt}));
    QSqlDatabase c = db.connect();
    QSqlQuery q(c);
    QVERIFY2(q.exec(incompleteContractsSql()), qPrintable(q.lastError().text()));
    QStringList got;
    while (q.next())
        got << q.value(1).toString();
    got.sort();
    // The union lists a contract once however many parts it lacks.
    QCOMPARE(got, (QStringList{QStringLiteral("ND"), QStringLiteral("SEMFIM"), QStringLiteral("TUDO")}));
}

// GA is rewritten in both directions: 'S' for open contracts that began before this year, end
// after it and have no apostilamento for it, 'N' for the rest. The six contracts differ from PLURI
// in one respect each, apart from PLURI itself.
void TestAlertSelection::apostilamentoFlagsAcrossYears()
{
    Run run;
    TestDatabase& db = run.f.db;
    // Each contract starts with GA already 'S', so an 'N' found later must have been written by
    // the selection.
    auto contract = [&](const char* number, const char* start, const char* end, int ativo) {
        return db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, ATIVO, GA) "
                                      "VALUES (2025, ?, ?, ?, ?, ?, 'S')"),
                       {QLatin1String(number), kEnt, QLatin1String(start), QLatin1String(end), ativo});
    };
    QVERIFY(contract("PLURI", "2025-06-01", "2027-05-31", 0));      // flagged
    QVERIFY(contract("FEITO", "2025-06-01", "2027-05-31", 0));      // has this year's apostilamento
    QVERIFY(contract("ANTIGO", "2025-06-01", "2027-05-31", 0));     // has only last year's
    QVERIFY(contract("FIMANO", "2025-06-01", "2026-12-31", 0));     // ends this year
    QVERIFY(contract("NOVO", "2026-01-10", "2028-01-09", 0));       // started this year
    QVERIFY(contract("FECHADO", "2025-06-01", "2027-05-31", 1));    // closed
    // REFERENTE holds the year as text and decides whether the apostilamento counts: '2026' covers
    // this year, '2025' does not.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO APOSTILAMENTO (ANO, CONTRATO, ENTIDADE, REFERENTE) VALUES (2025, 'FEITO', ?, '2026')"), {kEnt}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO APOSTILAMENTO (ANO, CONTRATO, ENTIDADE, REFERENTE) VALUES (2025, 'ANTIGO', ?, '2025')"), {kEnt}));
    AlertThresholds t;
    t.geraApostilamento = true;
    run.select(t);
    // Compared without sorting, so qRegistro must also deliver the flagged contracts in this
    // order.
    QCOMPARE(run.contracts(QStringLiteral("qRegistro")), (QStringList{QStringLiteral("ANTIGO"), QStringLiteral("PLURI")}));
    // Six contracts less the two flagged: FEITO, FIMANO, NOVO and FECHADO were turned to 'N'.
    QCOMPARE(run.f.count(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE GA = 'N'")), 4);
    // Without the setting nothing is rewritten.
    QVERIFY(db.exec(QStringLiteral("UPDATE REGISTRO SET GA = 'S'")));
    run.select({});
    // With the setting off, all six keep the 'S' just restored, including the four that the
    // earlier run had cleared.
    QCOMPARE(run.f.count(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE GA = 'S'")), 6);
}

// Two kinds of absence are kept apart: a NULL column reads as 0, while a missing row gives no
// thresholds at all, so a caller cannot take it for a row of zeros.
void TestAlertSelection::missingSettingsRowGivesNoThresholds()
{
    ModuleFixture<TDM2> f;
    QVERIFY(f.connect());
    QVERIFY(f.db.exec(QStringLiteral("UPDATE CONFIGURA SET AVISO1 = 7, AVISO2 = NULL, MANTEMAVISO = 3, GERAAPOSTILAMENTO = 'S'")));
    Dataset* cfg = f.dm->dataset(QStringLiteral("TblConfigura"));
    QVERIFY(cfg->open());
    const std::optional<AlertThresholds> t = readAlertThresholds(*cfg);
    QVERIFY(t);
    QCOMPARE(t->aviso1, 7);
    QCOMPARE(t->aviso2, 0);
    QCOMPARE(t->mantemAviso, 3);
    QVERIFY(t->geraApostilamento);
    QVERIFY(f.db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    // The row was deleted by a direct statement, so the open dataset has to read the table again
    // before it can show that nothing is left.
    QVERIFY(cfg->refresh());
    QVERIFY(!readAlertThresholds(*cfg));
}

// Covers a day that is already the last, February with and without a leap day, a month of 30 days,
// and December, where the next month falls in another year.
void TestAlertSelection::lastDayOfMonth()
{
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2026, 1, 31), QDate(2026, 1, 31)}, {QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2026, 2, 14), QDate(2026, 2, 28)}, {QDate(2026, 4, 1), QDate(2026, 4, 30)},
        {QDate(2026, 12, 31), QDate(2026, 12, 31)},
    };
    for (const auto& [day, last] : cases)
        QCOMPARE(UltimoDiaMes(day), last);
}

void TestAlertSelection::removesListFiles()
{
    QTemporaryDir dir;
    for (const char* name : {"Gestor1.txt", "vencidos.txt", ".oculto"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // On Windows a read-only file cannot be deleted until that attribute is cleared; on Unix the
    // permissions of the directory decide. The file must go on either platform.
    QFile::setPermissions(dir.filePath(QStringLiteral("vencidos.txt")), QFile::ReadOwner);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(ExcluirArquivos(dir.path()), QStringList());
    // The Hidden flag is needed for a leftover ".oculto" to show up here. The subdirectory is
    // meant to survive, since only files are removed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("sub")});
}

// The open payments and the pending events are the longest lists: their statements must reach
// the rows through the alert indexes, not by reading the whole tables.
void TestAlertSelection::longestListsReadThroughTheirIndexes()
{
    Run run;
    AlertThresholds t;
    const AlertSelection selection(run.lists(), run.f.dm->connectionName(), {});
    const struct {
        const char* list;
        const char* index;
    } cases[] = {{"qMostraPG", "IX_PAGAMENTOS_ALERTA"}, {"QMostraEV", "IX_EVENTOS_ALERTA"}};
    for (const auto& c : cases) {
        // Gives the statement without opening the list, so its plan can be examined on an empty
        // database.
        const AlertSelection::Statement s = selection.statementFor(QString::fromLatin1(c.list), t, kToday);
        const QSqlDatabase db = run.f.dm->database();
        QSqlQuery q(db);
        QVERIFY2(q.prepare(s.sql), qPrintable(q.lastError().text()));
        const QString plan = sqlPlan(q, db);
        // The index is looked for by name in the plan text, so renaming it in the schema means
        // changing it here too.
        QVERIFY2(plan.contains(QLatin1String(c.index)), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.list), plan)));
    }
}

// Each list reads the columns it declares and no other: a table's every column (its blobs and long
// texts) would travel and be sorted with each row of the longest lists.
void TestAlertSelection::listsReadTheirDeclaredColumnsOnly()
{
    Run run;
    const AlertSelection selection(run.lists(), run.f.dm->connectionName(), {});
    const QSqlDatabase db = run.f.dm->database();
    int checked = 0;
    for (const AlertQuery& alert : alertQueries()) {
        const AlertSelection::Statement s = selection.statementFor(alert.name, {}, kToday);
        // Some entries have no statement of their own and nothing to compare; the total at the end
        // keeps this skip from hiding a list that should have one.
        if (s.sql.isEmpty())
            continue;
        QSqlQuery q(db);
        QVERIFY2(q.prepare(s.sql), qPrintable(alert.name + QStringLiteral(": ") + q.lastError().text()));
        // The parameter names are stored without the colon that the placeholders in the SQL carry,
        // so it is added here.
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        QVERIFY2(q.exec(), qPrintable(alert.name + QStringLiteral(": ") + q.lastError().text()));
        QStringList read, declared;
        for (int c = 0; c < q.record().count(); ++c)
            read << q.record().fieldName(c).toUpper();
        for (const Field& f : alert.columns)
            declared << f.name;
        // Both lists are compared in order, so a column that is missing, extra or merely out of
        // place fails. Names read from the database are put in upper case first, to match the
        // declared ones.
        QVERIFY2(read == declared, qPrintable(alert.name + QStringLiteral(": ") + read.join(QLatin1Char(','))));
        ++checked;
    }
    // Without this total the loop would also pass if no statement had been checked. Adding or
    // removing a list that has a statement changes the number.
    QCOMPARE(checked, 15);
}

// Supplies main() and runs the slots. The class is declared in a .cpp file, so its generated moc
// code has to be included after it.
QTEST_MAIN(TestAlertSelection)
#include "tst_alertselection.moc"
