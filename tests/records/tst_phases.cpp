/*
 * Checks the rules behind a contract's phase history and the window that edits it. The rule tests
 * call verificaprecedente, duplicateEntry and closingPhase directly, with a bare database or a
 * plain vector. The window tests seed FASES, REGISTRO and, where needed, ACOFASES, then call
 * handOver, and only then build ContractPhasesWindow, whose handlers they call by hand. Outcomes
 * are read in three places: the table itself through stored(), the session's datasets (current row
 * and state), and the scripted prompter. The clock is fixed for the whole run, so rows dated today
 * can be compared exactly.
 */
#include "ContractPhaseRules.h"
#include "ContractPhasesWindow.h"
#include "Screenshot.h"
#include "SessionFixture.h"
#include "data/DM.h"
#include "values/Clock.h"

#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace ContractPhaseRules;

// Lets addColumn and QFETCH carry a QVector<Entry> through Qt's metatype system. The macro
// specialises a Qt template, so it has to stand at global scope, with the type fully qualified.
Q_DECLARE_METATYPE(QVector<ContractPhaseRules::Entry>)

namespace {

// The helpers below take the contract's key from here, so the seeded rows, the read-back and the
// key handed to the window agree.
const Contract kContract{2020, QStringLiteral("7/2020"), QStringLiteral("Alfa")};
// The program's today, never the machine's.
const QDate kToday(2026, 3, 10);

// The phase register of these tests: 10 comes after 0, 20 after 10, 30 after 25 (never used).
void addPhases(TestDatabase& db)
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (10, 'Licitação', 0)")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (20, 'Execução', 10)")));
    // NULL is not the same as 0 here: 0 would name phase 0 as the predecessor. The "no
    // predecessor" case enters phase 25 on 01/01/2019, a year before phase 0 in that history, and
    // must pass.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (25, 'Vistoria', NULL)")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO FASES (NUMERO, FASE, FASEPRECEDE) VALUES (30, 'Entrega', 25)")));
}

// The dates are QVariant so that a default-constructed one is stored as NULL, which the cases
// without a start or an end date rely on. A QVERIFY that fails in a helper returns from the helper
// only: the failure is recorded, but the calling test runs on.
void addContract(TestDatabase& db, const QVariant& inicio, const QVariant& fim, int ativo)
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, ATIVO) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {kContract.ano, kContract.contrato, kContract.entidade, inicio, fim, ativo}));
}

// Writes straight to the table, past the window and its checks. That is how a test can seed a
// history the precedence check would refuse, such as phase 20 in March with its predecessor in
// June.
void addEntry(TestDatabase& db, int numero, const QDate& data)
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ACOFASES (ANO, CONTRATO, ENTIDADE, NUMERO, DATA) VALUES (?, ?, ?, ?, ?)"),
                    {kContract.ano, kContract.contrato, kContract.entidade, numero, data}));
}

// Reads with a query of its own instead of the window's dataset, so a row still being inserted
// there does not show up. The order is date, then number, and literal expectations compared with
// it must be written in that order.
QVector<Entry> stored(TestDatabase& db)
{
    QSqlQuery q(db.connect());
    q.prepare(QStringLiteral("select NUMERO, DATA from ACOFASES where ANO = ? and CONTRATO = ? and ENTIDADE = ? "
                             "order by DATA, NUMERO"));
    q.addBindValue(kContract.ano);
    q.addBindValue(kContract.contrato);
    q.addBindValue(kContract.entidade);
    q.exec();
    QVector<Entry> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toDate()});
    return out;
}

// The main window's hand-over: the contract row open and its key in the shared state.
void handOver(SessionFixture& f, bool verifyPrecedence = true)
{
    SharedState& s = f.session->state;
    s.AnoAtual = kContract.ano;
    s.ContratoAtual = kContract.contrato;
    s.EntidadeAtual = kContract.entidade;
    // The shared state keeps this switch as the text S or N, not as a bool.
    s.ConfigVerFasePrecede = verifyPrecedence ? QStringLiteral("S") : QStringLiteral("N");
    Dataset* r = f.session->DM()->tblRegistros;
    // Closed before the parameters change and opened after them, so that the row comes from a
    // query run with this contract's key.
    r->close();
    r->setParam(QStringLiteral("ANO"), kContract.ano);
    r->setParam(QStringLiteral("CONTRATO"), kContract.contrato);
    r->setParam(QStringLiteral("ENTIDADE"), kContract.entidade);
    QVERIFY(r->open());
    // Holds only if addContract ran before handOver; in the other order the query finds no
    // contract.
    QCOMPARE(r->recordCount(), 1);
}

} // namespace

// Qt Test calls initTestCase once before the first test and cleanupTestCase once after the last,
// and runs a slot named with _data to fill the table of the slot it is named after. Apart from the
// fixed clock the tests share no state, so none depends on another having run.
class TestPhases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Clock::setFixed(QDateTime(kToday, QTime(9, 0))); }
    void cleanupTestCase() { Clock::setFixed({}); }
    void initialRows_data();
    void initialRows();
    void precedence_data();
    void precedence();
    void duplicateNeverFindsTheRowInHand();
    void closingPhase_data();
    void closingPhase();
    void leavingThePhaseListRefusesAndKeepsStoredRows();
    void closeAsksAboutAFailingStoredRow();
    void deletingEveryRowBringsTheInitialRowsBack();
    void closeWithoutPrecedenceTakesTheLatestRow();
    void closeWithAnIncompleteRowStaysOpen();
};

// The history the window must create for a contract that has none. Phase 0 takes the start date,
// or today without one. A contract whose ATIVO is not 0 gets a second row for that phase: phase 1
// is dated with the end date, or today without one, while 999 and 10 take the same date as phase
// 0.
void TestPhases::initialRows_data()
{
    QTest::addColumn<QVariant>("inicio");
    QTest::addColumn<QVariant>("fim");
    QTest::addColumn<int>("ativo");
    QTest::addColumn<QVector<Entry>>("expected");
    const QDate start(2020, 2, 1), end(2021, 1, 31);
    QTest::newRow("current") << QVariant(start) << QVariant(end) << 0 << QVector<Entry>{{0, start}};
    QTest::newRow("closed, no end") << QVariant(start) << QVariant() << 1 << QVector<Entry>{{0, start}, {1, kToday}};
    QTest::newRow("closed") << QVariant(start) << QVariant(end) << 1 << QVector<Entry>{{0, start}, {1, end}};
    // The end date is given but must not be used: only phase 1 looks at it, so 999 is dated
    // 01/02/2020 like phase 0.
    QTest::newRow("suspended") << QVariant(start) << QVariant(end) << 999
                               << QVector<Entry>{{0, start}, {999, start}};
    QTest::newRow("own phase, no start") << QVariant() << QVariant(end) << 10
                                         << QVector<Entry>{{0, kToday}, {10, kToday}};
}

void TestPhases::initialRows()
{
    QFETCH(QVariant, inicio);
    QFETCH(QVariant, fim);
    QFETCH(int, ativo);
    QFETCH(QVector<Entry>, expected);
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, inicio, fim, ativo);
    handOver(f);
    ContractPhasesWindow w(*f.session);
    w.show();
    QVector<Entry> rows = stored(f.db);
    // Puts the expected rows in the order stored() returns. When the dates tie, as with 0 and 999
    // both on 01/02/2020, the number decides.
    std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
        return a.data != b.data ? a.data < b.data : a.numero < b.numero;
    });
    QCOMPARE(rows, expected);
    // The dataset must hold the new rows too, not just the table, or the window would open on an
    // empty list.
    QCOMPARE(f.session->DM()->TblAcoFases->recordCount(), expected.size());
    // The window shows the last row, and a second opening adds nothing.
    QCOMPARE(f.session->DM()->TblAcoFases->recNo(), expected.size() - 1);
    w.verifica();
    QCOMPARE(stored(f.db), rows);
}

// The expected predecessor is filled in whenever one was looked up, even if nothing breaks. It is
// empty when the check is off, the phase has no predecessor, or the phase is unknown.
void TestPhases::precedence_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("ownPhase");   // -1: a new row
    QTest::addColumn<QDate>("ownDate");
    QTest::addColumn<bool>("breaks");
    QTest::addColumn<QString>("predecessor");
    // History: phase 0 on 01/02/2020, phase 10 on 01/03/2020.
    const QDate none;
    // With the check on this would break: phase 20 on 01/01/2020 lies before its predecessor,
    // phase 10, on 01/03/2020.
    QTest::newRow("switch off") << false << 20 << QDate(2020, 1, 1) << -1 << none << false << QString();
    QTest::newRow("no predecessor") << true << 25 << QDate(2019, 1, 1) << -1 << none << false << QString();
    QTest::newRow("phase 0 before") << true << 10 << QDate(2020, 1, 15) << -1 << none << true << QStringLiteral("Contrato ATIVO");
    // Equal dates are allowed. Only a predecessor dated later than the phase, or missing from the
    // history, breaks the rule.
    QTest::newRow("same date") << true << 10 << QDate(2020, 2, 1) << -1 << none << false << QStringLiteral("Contrato ATIVO");
    QTest::newRow("after predecessor") << true << 20 << QDate(2020, 4, 1) << -1 << none << false << QStringLiteral("Licitação");
    QTest::newRow("predecessor later") << true << 20 << QDate(2020, 2, 15) << -1 << none << true << QStringLiteral("Licitação");
    // Phase 30 follows 25, which has no entry in this history, so no date can make it pass.
    QTest::newRow("not registered") << true << 30 << QDate(2020, 5, 1) << -1 << none << true << QStringLiteral("Vistoria");
    // Phase 77 is not in FASES, so there is no predecessor to demand and the entry passes.
    QTest::newRow("unknown phase") << true << 77 << QDate(2020, 5, 1) << -1 << none << false << QString();
    // The only phase 0 row being changed into phase 10 cannot be its own predecessor.
    QTest::newRow("row in hand") << true << 10 << QDate(2020, 2, 1) << 0 << QDate(2020, 2, 1) << true
                                 << QStringLiteral("Contrato ATIVO");
}

void TestPhases::precedence()
{
    QFETCH(bool, enabled);
    QFETCH(int, phase);
    QFETCH(QDate, date);
    QFETCH(int, ownPhase);
    QFETCH(QDate, ownDate);
    QFETCH(bool, breaks);
    QFETCH(QString, predecessor);
    TestDatabase db;
    addPhases(db);
    addEntry(db, 0, QDate(2020, 2, 1));
    addEntry(db, 10, QDate(2020, 3, 1));
    // Phase 0 is a real phase and appears as the row in hand below, so a negative number has to
    // stand for "no row".
    const std::optional<Entry> own = ownPhase < 0 ? std::nullopt : std::optional<Entry>(Entry{ownPhase, ownDate});
    const Precedence p = verificaprecedente(db.connect(), enabled, kContract, phase, date, own);
    QCOMPARE(p.breaks, breaks);
    QCOMPARE(p.predecessor, predecessor);
    if (breaks)
        QCOMPARE(precedenceMessage(p.predecessor),
                 QStringLiteral("Fase anterior: \r") + predecessor + QStringLiteral("\r não registrada ou com data posterior!"));
}

// The fourth argument names the stored row being edited and is left out for a new row. No phases
// are registered here, because the check needs only the entries of the history.
void TestPhases::duplicateNeverFindsTheRowInHand()
{
    TestDatabase db;
    addEntry(db, 0, QDate(2020, 2, 1));
    addEntry(db, 10, QDate(2020, 3, 1));
    QSqlDatabase c = db.connect();
    const Entry zero{0, QDate(2020, 2, 1)}, ten{10, QDate(2020, 3, 1)};
    // A stored row left unchanged is not a duplicate of itself.
    QVERIFY(!duplicateEntry(c, kContract, ten, ten));
    // A new row, or a stored row changed, onto another stored row is.
    QVERIFY(duplicateEntry(c, kContract, zero));
    // Leaving out the row in hand must not hide the other rows: phase 10 changed to phase 0 on
    // 01/02/2020 still meets the stored phase 0.
    QVERIFY(duplicateEntry(c, kContract, zero, ten));
    // A stored row changed to a free date is not.
    QVERIFY(!duplicateEntry(c, kContract, {10, QDate(2020, 3, 2)}, ten));
    // Another contract's history is not looked at.
    QVERIFY(!duplicateEntry(c, {2021, kContract.contrato, kContract.entidade}, zero));
}

void TestPhases::closingPhase_data()
{
    QTest::addColumn<QVector<Entry>>("history");
    // A cell must have exactly the column's type, hence qint64(0) in the rows: a plain 0 is an int
    // and would stop the test with a type mismatch.
    QTest::addColumn<qint64>("phase");
    QTest::newRow("empty") << QVector<Entry>{} << qint64(0);
    // The latest date is deliberately not at the end: taking the last element would give 10, while
    // 01/05/2020 belongs to phase 20.
    QTest::newRow("latest wins") << QVector<Entry>{{0, QDate(2020, 1, 1)}, {20, QDate(2020, 5, 1)}, {10, QDate(2020, 3, 1)}}
                                 << qint64(20);
    // A later row replaces the one found so far only if its date is strictly later, so 999 on the
    // same day does not displace 0.
    QTest::newRow("tie: first in the list") << QVector<Entry>{{0, QDate(2020, 1, 1)}, {999, QDate(2020, 1, 1)}}
                                            << qint64(0);
    // The entry is dated exactly 01/01/1900, which does not count as later than the starting date,
    // so phase 5 is passed over and the result stays 0.
    QTest::newRow("not after 1900") << QVector<Entry>{{5, QDate(1900, 1, 1)}} << qint64(0);
}

void TestPhases::closingPhase()
{
    QFETCH(QVector<Entry>, history);
    QFETCH(qint64, phase);
    // The namespace is spelled out because inside this class the bare name finds the test slot,
    // not the function.
    QCOMPARE(ContractPhaseRules::closingPhase(history), phase);
}

void TestPhases::leavingThePhaseListRefusesAndKeepsStoredRows()
{
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, QDate(2020, 2, 1), QDate(2021, 1, 31), 0);
    addEntry(f.db, 0, QDate(2020, 2, 1));
    addEntry(f.db, 10, QDate(2020, 3, 1));
    handOver(f);
    ContractPhasesWindow w(*f.session);
    w.show();
    Dataset* h = f.session->DM()->TblAcoFases;

    // A new phase 20 dated before its predecessor: told and discarded.
    w.sButton1Click();
    // The new row opens with the program's date already in DATA, before anything is entered.
    QCOMPARE(h->state(), Dataset::State::Insert);
    QCOMPARE(h->asDate(QStringLiteral("DATA")), kToday);
    QVERIFY(h->setValue(QStringLiteral("DATA"), QDate(2020, 2, 10)));
    QVERIFY(h->setValue(QStringLiteral("NUMERO"), 20));
    // The rules run when the phase list is left, not when the fields are set. Phase 20 on
    // 10/02/2020 lies before phase 10 on 01/03/2020, so the insert is cancelled and two rows
    // remain.
    w.RxDBLookupCombo1Exit();
    QCOMPARE(f.prompter.texts(), QStringList{precedenceMessage(QStringLiteral("Licitação"))});
    QVERIFY(!h->isEditing());
    QCOMPARE(stored(f.db).size(), 2);

    // The stored phase 10 changed to a date before phase 0: the change goes, the row stays.
    f.prompter.clear();
    QVERIFY(h->locate(QStringLiteral("NUMERO"), 10));
    QVERIFY(h->edit());
    QVERIFY(h->setValue(QStringLiteral("DATA"), QDate(2020, 1, 20)));
    // Phase 10 moved to 20/01/2020 would come before phase 0 on 01/02/2020. Cancelling an edit
    // must bring the stored values back, unlike cancelling an insert, which drops the row.
    w.RxDBLookupCombo1Exit();
    QCOMPARE(f.prompter.texts(), QStringList{precedenceMessage(QStringLiteral("Contrato ATIVO"))});
    QCOMPARE(stored(f.db), (QVector<Entry>{{0, QDate(2020, 2, 1)}, {10, QDate(2020, 3, 1)}}));

    // A new row onto a stored one is dropped without a word and the stored row is shown.
    f.prompter.clear();
    w.sButton1Click();
    QVERIFY(h->setValue(QStringLiteral("DATA"), QDate(2020, 2, 1)));
    QVERIFY(h->setValue(QStringLiteral("NUMERO"), 0));
    w.RxDBLookupCombo1Exit();
    QVERIFY(f.prompter.texts().isEmpty());
    QVERIFY(!h->isEditing());
    QCOMPARE(h->asInteger(QStringLiteral("NUMERO")), 0);

    // An accepted new phase is stored on closing and becomes the contract's phase.
    w.sButton1Click();
    QVERIFY(h->setValue(QStringLiteral("DATA"), QDate(2020, 4, 1)));
    QVERIFY(h->setValue(QStringLiteral("NUMERO"), 20));
    w.RxDBLookupCombo1Exit();
    // Passing the check does not store the row: it stays in the insert until the window is closed,
    // which posts it.
    QVERIFY(h->isEditing());
    saveScreenshot(w, QStringLiteral("TForm115.png"));
    QVERIFY(w.close());
    QCOMPARE(stored(f.db).size(), 3);
    Dataset* r = f.session->DM()->tblRegistros;
    // Closing writes the phase into the contract row but leaves that row in Edit, so posting it is
    // up to whoever opened the window.
    QCOMPARE(r->state(), Dataset::State::Edit);
    QCOMPARE(r->asInteger(QStringLiteral("ATIVO")), 20);
}

void TestPhases::closeAsksAboutAFailingStoredRow()
{
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, QDate(2020, 2, 1), QDate(2021, 1, 31), 0);
    addEntry(f.db, 0, QDate(2020, 2, 1));
    addEntry(f.db, 10, QDate(2020, 6, 1));
    // Stored before the check was switched on: phase 20 before its predecessor.
    addEntry(f.db, 20, QDate(2020, 3, 1));
    handOver(f);
    ContractPhasesWindow w(*f.session);
    w.show();
    Dataset* h = f.session->DM()->TblAcoFases;
    Dataset* r = f.session->DM()->tblRegistros;

    // No: the window stays open on that row, nothing is deleted and the contract is untouched.
    f.prompter.answer(false);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    // One question only: phases 0 and 10 satisfy the rule, and 20 alone is dated before its
    // predecessor, 01/03/2020 against 01/06/2020.
    QCOMPARE(f.prompter.shown().size(), 1);
    const QString question = f.prompter.shown().first().text;
    QVERIFY2(question.contains(QStringLiteral("\"Execução\" de 01/03/2020")), qPrintable(question));
    QVERIFY(question.contains(precedenceMessage(QStringLiteral("Licitação"))));
    QCOMPARE(f.prompter.shown().first().kind, QStringLiteral("confirm"));
    // The refused close leaves the dataset on the failing row, where the user can mend it.
    QCOMPARE(h->asInteger(QStringLiteral("NUMERO")), 20);
    QCOMPARE(stored(f.db).size(), 3);
    QCOMPARE(r->state(), Dataset::State::Browse);

    // Yes: that row is deleted and the contract takes the latest phase left.
    f.prompter.clear();
    // The prompter was cleared first, so the count of one below belongs to this second close
    // alone.
    f.prompter.answer(true);
    QVERIFY(w.close());
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(stored(f.db), (QVector<Entry>{{0, QDate(2020, 2, 1)}, {10, QDate(2020, 6, 1)}}));
    QCOMPARE(r->asInteger(QStringLiteral("ATIVO")), 10);
}

void TestPhases::deletingEveryRowBringsTheInitialRowsBack()
{
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, QDate(2020, 2, 1), QDate(2021, 1, 31), 999);
    handOver(f);
    ContractPhasesWindow w(*f.session);
    w.show();
    Dataset* h = f.session->DM()->TblAcoFases;
    QCOMPARE(h->recordCount(), 2);
    // No: nothing deleted; Yes twice: the history is empty, and refilled at once.
    w.sButton2Click();
    QCOMPARE(f.prompter.shown().last().text, QStringLiteral("Realmente deseja excluir esta fase ?"));
    QCOMPARE(h->recordCount(), 2);
    f.prompter.answer(true);
    w.sButton2Click();
    // One row is left, so the history is not empty yet and nothing is refilled at this point.
    QCOMPARE(stored(f.db).size(), 1);
    // Deleting the last row brings the initial rows back at once.
    f.prompter.answer(true);
    w.sButton2Click();
    QCOMPARE(stored(f.db), (QVector<Entry>{{0, QDate(2020, 2, 1)}, {999, QDate(2020, 2, 1)}}));
    QVERIFY(w.close());
    // A tie on the latest date: the first row in the list (phase 0) wins.
    QCOMPARE(f.session->DM()->tblRegistros->asInteger(QStringLiteral("ATIVO")), 0);
}

void TestPhases::closeWithoutPrecedenceTakesTheLatestRow()
{
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, QDate(2020, 2, 1), QDate(2021, 1, 31), 0);
    addEntry(f.db, 0, QDate(2020, 2, 1));
    // Phase 10, the predecessor of 20, is never entered. With the check on, closing would ask
    // about this row, so the silence below shows that the switch is obeyed.
    addEntry(f.db, 20, QDate(2020, 3, 1));
    handOver(f, false);
    ContractPhasesWindow w(*f.session);
    w.show();
    QVERIFY(w.close());
    QVERIFY(f.prompter.shown().isEmpty());
    QCOMPARE(stored(f.db).size(), 2);
    QCOMPARE(f.session->DM()->tblRegistros->asInteger(QStringLiteral("ATIVO")), 20);
}

void TestPhases::closeWithAnIncompleteRowStaysOpen()
{
    SessionFixture f;
    addPhases(f.db);
    addContract(f.db, QDate(2020, 2, 1), QDate(2021, 1, 31), 0);
    // No entry is seeded, so opening the window creates the phase 0 row. That is the one row still
    // stored at the end.
    handOver(f);
    ContractPhasesWindow w(*f.session);
    w.show();
    Dataset* h = f.session->DM()->TblAcoFases;
    w.sButton1Click();
    QVERIFY(h->clearValue(QStringLiteral("NUMERO")));
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    // The failure to store a row without a phase number arrives in the session's reported list,
    // not as a question to the prompter.
    QVERIFY(!f.reported.isEmpty());
    // "Exclui" discards the new row; then the window closes.
    f.prompter.answer(true);
    w.sButton2Click();
    QCOMPARE(stored(f.db).size(), 1);
    QVERIFY(w.close());
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(TestPhases)
#include "tst_phases.moc"
