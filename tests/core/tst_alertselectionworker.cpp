// The alert selection on a worker thread with its own connection: the lists it hands over are the
// rows the selection on the program's own connection reads, a stopped worker hands nothing over,
// and a statement running on a worker's connection can be cancelled from another thread.
#include "ModuleFixture.h"
#include "alerts/AlertSelectionWorker.h"
#include "calc/Reminders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "values/Clock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The one day shared by the seeded dates, the selection calls, the worker's request and the fixed
// clock. Moving it shifts the seeded offsets along, but the solved period of March 2026 is written
// out in seed and would have to follow.
const QDate kToday(2026, 3, 20);
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");

// The program's modules on a database, as a second program window would have them.
struct Modules {
    TDM dm;
    TDM2 dm2;
    QueryDataset qRegistro;

    // Both modules open the same path with the same account, so two instances on one path act as
    // two program windows. A failed check leaves this constructor only; the test function that
    // builds the object goes on.
    explicit Modules(const QString& path)
    {
        QString error;
        const DatabaseCredentials account = DatabaseCredentials::fromSettings(nullptr);
        QVERIFY2(dm.connectTo(path, account, &error) && dm2.connectTo(path, account, &error), qPrintable(error));
        qRegistro.setObjectName(QStringLiteral("qRegistro"));
        qRegistro.setConnectionName(dm.connectionName());
    }
    // The lists refer to this object's own qRegistro by address, so the Modules object has to
    // outlive whatever uses them.
    AlertDatasets lists() { return contractModuleLists(dm, dm2, &qRegistro); }
};

// Contracts and child rows on both sides of every list's window, with the boundary days.
void seed(TestDatabase& db)
{
    int n = 0;
    for (int offset : {-40, -31, -30, -1, 0, 1, 29, 30, 31, 200}) {
        // Ten offsets times three phases give contracts 1/2026 to 30/2026. Since the phases cycle
        // in threes, the contracts with n divisible by 3, which get the unit Obras, are exactly
        // those with ATIVO 999.
        for (int ativo : {0, 1, 999}) {
            const QString c = QStringLiteral("%1/2026").arg(++n);
            const QString unit = n % 3 ? QStringLiteral("Sede") : QStringLiteral("Obras");
            QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, "
                                           "DTFINAL, ATIVO, VLINICIAL, DTAVISO, DIASANTES, DIABASEPAGTO) VALUES "
                                           "(2026, ?, ?, 'Serviços', ?, '2025-01-01', ?, ?, 100, ?, 5, ?)"),
                            {c, kEnt, unit, kToday.addDays(offset), ativo, kToday.addDays(offset + 5), 18 + n % 6}));
            // Whole division cuts towards zero, so the offsets become -13, -10, -10, 0, 0, 0, 9,
            // 10, 10 and 66 days. Child dates thus lie on and around the ten-day thresholds, while
            // the contract ends lie around the thirty-day ones.
            const QDate d = kToday.addDays(offset / 3);
            QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO, DTLIMITE) "
                                           "VALUES (2026, ?, ?, '2026-01-01', 'Vistoria', ?)"),
                            {c, kEnt, d}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO GARANTIAS2 (ANO, CONTRATO, ENTIDADE, SEQUENCIA, DTVENCTO, VALOR) "
                                           "VALUES (2026, ?, ?, '2026-01-01 08:00', ?, 50)"),
                            {c, kEnt, d}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, "
                                           "VALOR, PRAZO) VALUES (2026, ?, ?, '10', 1, '2026-01-01', 'OF1', 250, ?)"),
                            {c, kEnt, d}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) "
                                           "VALUES (2026, ?, ?, ?, 'OF1', 75)"),
                            {c, kEnt, d}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO RECURSOS (ANO, CONTRATO, ENTIDADE, RECURSO, DATA, PROXINS" "PECAO, "
                                           "ALERTAINSP) VALUES (2026, ?, ?, 'Gerador', '2026-01-01', ?, 'S')"),
                            {c, kEnt, d}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO DOCCONTRATO (ANO, CONTRATO, ENTIDADE, DOCUMENTO, STATUS) "
                                           "VALUES (2026, ?, ?, 'Certidão', ?)"),
                            {c, kEnt, n % 2 ? QStringLiteral("N") : QStringLiteral("S")}));
            // MESANO is stored as day and month in text without a year: a child date equal to
            // today becomes "20/03".
            QVERIFY(db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) "
                                           "VALUES (2026, ?, ?, 'IPCA', ?)"),
                            {c, kEnt, d.toString(QStringLiteral("dd/MM"))}));
        }
    }
    // One contract solved today: its rows say so in SOLUCIONADO.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRASOLUCAO (ANO, CONTRATO, ENTIDADE, DATA, DATADE, DATAATE) "
                                   "VALUES (2026, '1/2026', ?, '2026-03-01', '2026-03-01', '2026-03-31')"),
                    {kEnt}));
}

// The same values go to the selection in place and into the worker's request; with different ones
// the two sides could not be compared. They are matched to seed's offsets: 30 has neighbours at 29
// and 31, and 10 has a neighbour at 9.
AlertThresholds thresholds()
{
    AlertThresholds t;
    t.aviso1 = t.aviso2 = t.aviso3 = t.aviso4 = 30;
    t.tempoIndica = 10;
    t.antecedeNF = 10;
    t.mantemAviso = 14;
    t.geraApostilamento = true;
    return t;
}

// Copies the field definitions and index fields of the two memory tables out of the modules, so
// the request holds descriptions and no dataset. Both datasets must really be MemoryTable objects,
// because the cast results are used straight away. The const_cast is there for the look-up by
// name; the table is only read.
AlertSelectionWorker::Request request(const QString& path, const Modules& like)
{
    AlertSelectionWorker::Request r;
    r.location = path;
    r.credentials = DatabaseCredentials::fromSettings(nullptr);
    r.thresholds = thresholds();
    r.today = kToday;
    auto* aux = qobject_cast<MemoryTable*>(like.dm.TblIndicaAux);
    auto* days = qobject_cast<MemoryTable*>(const_cast<TDM2&>(like.dm2).dataset(QStringLiteral("TblAlertaPagto")));
    r.anniversaryFields = aux->definition();
    r.anniversaryIndex = aux->indexFields();
    r.paymentDayFields = days->definition();
    r.paymentDayIndex = days->indexFields();
    return r;
}

// Every row of a dataset, every field (the calculated ones too), as text.
QStringList rowsOf(Dataset* d)
{
    // A missing or closed dataset gives a marker line and an open one without rows gives an empty
    // list, so a comparison tells "never opened" from "nothing found".
    if (!d || !d->isOpen())
        return {QStringLiteral("<fechado>")};
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) {
        QStringList values;
        for (int i = 0; i < d->fields().size(); ++i)
            values << d->fields()[i].name + QLatin1Char('=') + d->displayText(r, i);
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// The spy is attached before the worker is asked whether it is done. A worker that has already
// finished sends no further signal, and waiting for one would use up the whole 30 seconds, so
// isDone comes first.
bool waitFor(AlertSelectionWorker& worker)
{
    QSignalSpy done(&worker, &AlertSelectionWorker::finished);
    return worker.isDone() || done.wait(30000);
}

} // namespace

class TestAlertSelectionWorker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and holds the program's clock at nine in the morning of the seeded
    // day, so code that asks the clock agrees with the dates passed in.
    void init() { Clock::setFixed(QDateTime(kToday, QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void handsOverTheRowsOfTheSelectionInPlace();
    void stoppedWorkerHandsNothingOver();
    void runningStatementIsCancelledFromAnotherThread();
    void listCancelledWhileReadingFails();
};

// Runs the selection twice on the same rows, once directly on one set of modules and once through
// a worker adopted into a second set, then compares the two sets field by field.
void TestAlertSelectionWorker::handsOverTheRowsOfTheSelectionInPlace()
{
    TestDatabase db;
    seed(db);
    Modules here(db.path());
    Modules there(db.path());

    AlertSelection inPlace(here.lists(), here.dm.connectionName());
    inPlace.mostravencido(thresholds(), kToday);
    const int lists = inPlace.count();
    // The counter is set back between the two calls so that the lists and the payment days are
    // counted apart, as the worker reports them in two separate figures.
    inPlace.setCount(0);
    inPlace.GeraAlertaPagamento(thresholds(), kToday);
    const int paymentDays = inPlace.count();
    QVERIFY(inPlace.openRenewals(thresholds(), kToday));

    AlertSelectionWorker worker;
    QStringList steps;
    AlertSelectionWorker::Request r = request(db.path(), there);
    // The callback notes the name of each list it is asked about and lets the selection go on. The
    // names are read only after the worker has finished, so the plain list needs no lock.
    r.options.proceed = [&steps](const QString& list) {
        steps << list;
        return true;
    };
    worker.start(r);
    QVERIFY(worker.isRunning());
    QVERIFY(waitFor(worker));
    QVERIFY(worker.completed());
    // Adoption is a separate step after completion: it is what brings the worker's rows into the
    // second set of modules, so the comparisons below have to come after it.
    QVERIFY(worker.adoptInto(there.lists()));
    QCOMPARE(worker.counts().lists, lists);
    QCOMPARE(worker.counts().paymentDays, paymentDays);
    QVERIFY(worker.counts().renewalsOpened);
    QVERIFY(steps.contains(QStringLiteral("qMostraPG")) && steps.contains(QStringLiteral("qRegistro")));

    int filled = 0;
    const QStringList names{QStringLiteral("qMostraCV"), QStringLiteral("QMostraEV"), QStringLiteral("QMostraVGV"),
                            QStringLiteral("qMostraCA"), QStringLiteral("qMostraEA"), QStringLiteral("QMostraVG"),
                            QStringLiteral("qMostraRecurso"), QStringLiteral("qMostraRecursoI"), QStringLiteral("qMostraPG"),
                            QStringLiteral("qPrograma"), QStringLiteral("qMostraCI"), QStringLiteral("qMostraCS"),
                            QStringLiteral("qMostraInd"), QStringLiteral("qDocNao"), QStringLiteral("qMostraRenova"),
                            QStringLiteral("TblIndicaAux")};
    for (const QString& name : names) {
        const QStringList expected = rowsOf(here.dm.dataset(name));
        QCOMPARE(rowsOf(there.dm.dataset(name)), expected);
        // Counts the lists that are open and hold at least one row. Two empty or two closed lists
        // would also compare equal, so without this count, checked below against 12 of the 16
        // names, the comparison could pass with nothing in it.
        filled += !expected.isEmpty() && expected.first() != QLatin1String("<fechado>");
    }
    QCOMPARE(rowsOf(there.dm2.dataset(QStringLiteral("TblAlertaPagto"))), rowsOf(here.dm2.dataset(QStringLiteral("TblAlertaPagto"))));
    QCOMPARE(rowsOf(&there.qRegistro), rowsOf(&here.qRegistro));
    // The fixture reaches most lists, and the solved contract's rows were computed on the program's side.
    QVERIFY2(filled >= 12, qPrintable(QString::number(filled)));
    QVERIFY(rowsOf(there.dm.qMostraPG).join(QLatin1Char('\n')).contains(QStringLiteral("SOLUCIONADO=S")));
    // The worker's connection is gone.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("selecao-alertas")), qPrintable(name));
}

void TestAlertSelectionWorker::stoppedWorkerHandsNothingOver()
{
    TestDatabase db;
    seed(db);
    Modules there(db.path());
    // The flag is shared by value with the callback, so it stays alive as long as a copy of the
    // callback does, even if a failed check leaves the test early.
    auto inside = std::make_shared<std::atomic<bool>>(false);
    AlertSelectionWorker::Request r = request(db.path(), there);
    // The selection lingers in its second list for a while, as in a long statement.
    r.options.proceed = [inside](const QString& list) {
        if (list == QLatin1String("QMostraEV")) {
            *inside = true;
            QThread::msleep(400);
        }
        // The callback still answers true after the pause, so the selection ends because of stop
        // and not because the callback refused to proceed.
        return true;
    };
    auto worker = std::make_unique<AlertSelectionWorker>();
    worker->start(r);
    // Stopping has to wait until the worker is inside the list; an earlier stop would test a
    // worker that had hardly begun.
    QTRY_VERIFY(inside->load());
    QElapsedTimer clock;
    clock.start();
    worker->stop();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // Checked right after stop returns, with no event loop in between: stop itself must leave the
    // worker done.
    QVERIFY(worker->isDone());
    QVERIFY(!worker->completed());
    QVERIFY(!worker->adoptInto(there.lists()));
    // Nothing half read reached the program's lists.
    QVERIFY(!there.dm.qMostraCV->isOpen());
    QVERIFY(!there.dm.QMostraEV->isOpen());
    QVERIFY(!there.dm.qMostraPG->isOpen());
    // The worker is destroyed first, so the connection names are looked at when nothing of it is
    // left that could hold one.
    worker.reset();
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("selecao-alertas")), qPrintable(name));
}

void TestAlertSelectionWorker::runningStatementIsCancelledFromAnotherThread()
{
    TestDatabase db;
    // Zero means that the reader has not connected yet. The reader's thread stores the number and
    // the test's thread polls it, hence the atomic.
    std::atomic<quint64> attachment{0};
    std::atomic<bool> failed{false};
    QString failure;
    // A statement that would read for minutes: a cross join of the system tables.
    QThread* reader = QThread::create([&] {
        QString error;
        {
            // The inner block ends the life of the query and the connection handle before the
            // connection is closed by name; Qt expects no handle or query to be in use when a
            // connection is removed. Opening, use and closing stay on this one thread.
            QSqlDatabase c = Database::open(QStringLiteral("leitura-longa"), db.path(),
                                            DatabaseCredentials::fromSettings(nullptr), &error);
            attachment = Database::attachmentOf(c);
            QSqlQuery q(c);
            // Firebird does the counting on the first fetch.
            const bool ran = q.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"))
                && q.next();
            failed = !ran;
            failure = q.lastError().text();
        }
        Database::close(QStringLiteral("leitura-longa"));
    });
    reader->start();
    QTRY_VERIFY(attachment.load() != 0);
    // The attachment number is published before the statement starts, so the extra 300 ms let the
    // reader get into the long fetch. The next check makes sure the statement is still running
    // when it is cancelled.
    QTest::qWait(300);
    QVERIFY2(!reader->isFinished(), qPrintable(failure));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Database::cancelRunningStatement(attachment.load()));
    const bool ended = reader->wait(QDeadlineTimer(15000));
    QVERIFY2(ended, "the statement went on after the cancel");
    // The caller owns a thread made by QThread::create, and it may be deleted only once it has
    // ended, which the wait above has confirmed.
    delete reader;
    QVERIFY(failed.load());
    // The error text must mention the cancel, so a statement that broke for another reason, such
    // as a bad name, does not count as cancelled.
    QVERIFY2(failure.contains(QLatin1String("cancel"), Qt::CaseInsensitive), qPrintable(failure));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// A list whose reading is cancelled half way fails to open: it is never shown as a shorter list.
void TestAlertSelectionWorker::listCancelledWhileReadingFails()
{
    TestDatabase db;
    std::atomic<quint64> attachment{0};
    // -1 until the reader has tried to open the list, then 1 for opened and 0 for failed, so an
    // open that never returned cannot be taken for a failure.
    std::atomic<int> opened{-1};
    QThread* reader = QThread::create([&] {
        {
            QSqlDatabase c = Database::open(QStringLiteral("lista-longa"), db.path(), DatabaseCredentials::fromSettings(nullptr));
            attachment = Database::attachmentOf(c);
            // Every row costs a count over a cross join: the rows come slowly.
            QueryDataset list(QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$FIELDS A WHERE (SELECT COUNT(*) FROM "
                                             "RDB$FIELDS B, RDB$FIELDS C WHERE B.RDB$FIELD_NAME <> A.RDB$FIELD_NAME) > 0"));
            list.setConnectionName(QStringLiteral("lista-longa"));
            // The failure is taken from the return value; the quiet policy is chosen because the
            // open is expected to fail here.
            opened = list.open(Dataset::ErrorPolicy::Quiet) ? 1 : 0;
        }
        Database::close(QStringLiteral("lista-longa"));
    });
    reader->start();
    QTRY_VERIFY(attachment.load() != 0);
    QTest::qWait(300);
    QVERIFY(!reader->isFinished());
    QVERIFY(Database::cancelRunningStatement(attachment.load()));
    QVERIFY(reader->wait(QDeadlineTimer(15000)));
    delete reader;
    QCOMPARE(opened.load(), 0);
}

QTEST_MAIN(TestAlertSelectionWorker)
#include "tst_alertselectionworker.moc"
