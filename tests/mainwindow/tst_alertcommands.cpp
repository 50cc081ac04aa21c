// The main window's alert commands: start-up alerts, the renewals notice and the list of contracts
// with incomplete data, on a real database through the real start-up.
#include "Screenshot.h"
#include "AlertCommands.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"
#include "values/Clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Set as the program's date in init(). Seeded dates are counted from it: five days on is the
// 25/03/2026 that the notice must show.
const QDate kToday(2026, 3, 20);


// Runs `onModal` on the next modal window named `name` that opens, then presses Esc on it.
void whenModalOpens(const QString& name, std::function<void(QWidget*)> onModal, QStringList* seen)
{
    // Polls, because the moment the window opens is not known. The timer has no parent and stops
    // only on a match, so `seen` and whatever `onModal` refers to must outlive the wait.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, onModal, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        // Stopped before `onModal` runs: that callback may process events, and another tick would
        // then record the same window twice. The timer is deleted later because this code runs
        // inside its own timeout signal.
        timer->stop();
        timer->deleteLater();
        *seen << modal->objectName();
        // Called while the window is still open, so the callback can read its fields; the Esc that
        // follows ends the window's modal loop.
        onModal(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer->start();
}

// Holds the start-up's selection on its worker until opened (or for at most 30 s, so that a failed
// test never leaves a worker behind).
struct Gate {
    // Both flags are written on one thread and read on another, hence the atomics. Shared
    // ownership lets every copy of the hook see the same values.
    std::shared_ptr<std::atomic<bool>> opened = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);

    std::function<bool(const QString&)> hook() const
    {
        // Copies the two shared pointers instead of capturing `this`, so the hook stays valid on
        // the worker even after the Gate itself is gone.
        return [opened = opened, asked = asked](const QString&) {
            // Counted before the wait, so a value above zero tells the test that the worker has
            // reached the gate and is being held there.
            ++*asked;
            // 6000 rounds of 5 ms make up the 30 s. The limit applies to one call; when it runs
            // out the hook answers true as if opened, and once the gate is open later calls return
            // at once.
            for (int i = 0; i < 6000 && !*opened; ++i)
                QThread::msleep(5);
            return true;
        };
    }
    void open() { *opened = true; }
};

// The database of a start-up with alerts and the renewals notice: one renewal due and one
// contract that ended long ago.
void seedStartupAlerts(TestDatabase& db)
{
    {
        // The inner block drops this connection handle before the statements below run.
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET LEMBRETEINICIO = 'S', VERAVISOINICIO = 'S', MANTEMAVISO = 2, "
                                   "STATUSENCERRA = 'N'")));
    // The notice date is 25 March with 5 days' warning, so the renewal falls due exactly on
    // kToday. The description goes in as single-byte accented text. Its literal is split before
    // "dio" because a hex escape takes in every hex digit that follows, and the 'd' would become
    // part of it.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL, DTAVISO, "
                                   "DIASANTES, ATIVO, DESCRICAO) VALUES (2026, '12/2026', 'Alfa', 'Sede', '2026-01-01', "
                                   "'2026-12-31', ?, 5, 0, ?)"),
                    {kToday.addDays(5), QByteArray("Renovar a loca\xe7\xe3o do pr\xe9" "dio")}));
    // Ended on 2025-06-30, before kToday, while the other contract runs to the end of 2026. This
    // is the one row the tests expect in qMostraCV.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL, ATIVO) "
                                   "VALUES (2025, '7/2025', 'Alfa', 'Sede', '2025-01-01', '2025-06-30', 0)")));
}

} // namespace

// Each case builds its own database and session; only the prompter and the fixed clock are shared.
// init() empties the one and sets the other, so no case depends on what ran before it.
class TestAlertCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
        // Due and ended contracts are judged against the date, so the seeded rows would give other
        // results on another day without this.
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    void cleanup()
    {
        Prompter::setInstance(nullptr);
        Clock::setFixed({});
    }
    void startupRunsAlertsAndRenewalsNotice();
    void alertWindowOpenedEarlyWaitsForTheLists();
    void closingDuringTheSelectionEndsIt_data();
    void closingDuringTheSelectionEndsIt();
    void noSettingsRowSaysConfigure();
    void incompleteContractsPickTheContract();
    void renewalsFromTheMenuSayWhenThereIsNone();

private:
    ScriptedPrompter m_prompter;
};

// Holds the selection at the gate, checks that the window is already usable, then opens the gate
// and checks what comes up, in which order and with which data.
void TestAlertCommands::startupRunsAlertsAndRenewalsNotice()
{
    TestDatabase db;
    seedStartupAlerts(db);
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    QStringList modals;
    QHash<QString, QString> shown;
    whenModalOpens(
        QStringLiteral("TForm156"),
        [&shown](QWidget* notice) {
            for (const char* name : {"DTAVISO", "CONTRATO", "DIASANTES", "ENTIDADE", "UNIDADENEGOCIO"})
                shown.insert(QLatin1String(name), notice->findChild<QLabel*>(QLatin1String(name))->text());
            shown.insert(QStringLiteral("DESCRICAO"),
                         notice->findChild<QPlainTextEdit*>(QStringLiteral("DESCRICAO"))->toPlainText());
            saveScreenshot(*notice, QStringLiteral("TForm156.png"));
        },
        &modals);
    // -1 tells a dashboard that never opened from one that opened on an empty list.
    int listedWhenShown = -1;
    whenModalOpens(QStringLiteral("TForm26"), [&](QWidget*) { listedWhenShown = session.DM()->qMostraCV->recordCount(); },
                   &modals);
    Gate gate;
    // Must be set before startAs(), which sets the selection going.
    w.alerts().startupSelectionHook = gate.hook();
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));

    // The start-up is over while the selection still reads: the contract is on screen and the
    // window takes commands; nothing of the alerts yet.
    QVERIFY(w.alerts().startupAlertsPending());
    // Processes events until the worker has called the hook. From here to gate.open() the worker
    // is held, so the checks in between do not race with the lists.
    QTRY_VERIFY(*gate.asked > 0);
    QCOMPARE(w.Label47()->text(), QStringLiteral("USUÁRIO: gestor"));
    QCOMPARE(w.Notebook1()->currentIndex(), 0);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!session.DM()->qMostraCV->isOpen());
    QVERIFY(modals.isEmpty());
    // Leaves page 0, so that the check for page 0 at the end of the test cannot pass merely
    // because nothing changed the page.
    w.showEditPage();
    QCOMPARE(w.Notebook1()->currentIndex(), 1);

    gate.open();
    // "Verificar alertas" ran after the notice: every list opened, so the dashboard came up.
    QTRY_COMPARE_WITH_TIMEOUT(modals, (QStringList{QStringLiteral("TForm156"), QStringLiteral("TForm26")}), 20000);
    QCOMPARE(listedWhenShown, 1);
    QCOMPARE(shown.value(QStringLiteral("CONTRATO")), QStringLiteral("12/2026"));
    QCOMPARE(shown.value(QStringLiteral("DTAVISO")), QStringLiteral("25/03/2026"));
    QCOMPARE(shown.value(QStringLiteral("DIASANTES")), QStringLiteral("5"));
    QCOMPARE(shown.value(QStringLiteral("DESCRICAO")), QStringLiteral("Renovar a locação do prédio"));
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('|'))));
    QVERIFY(w.state().QuantidadeAlertas >= 13);
    QVERIFY(!w.alerts().startupAlertsPending());
    QVERIFY(session.DM()->qMostraRenova->isOpen());
    QCOMPARE(session.DM()->qMostraRenova->recordCount(), 1);
    QCOMPARE(w.Notebook1()->currentIndex(), 0);
    QVERIFY(w.action(QStringLiteral("Verificar alertas"))->isEnabled());
}

// The dashboard asked for before the start-up's lists are in waits for them under the wait window
// and shows them; the start-up then opens neither the notice nor a second dashboard.
void TestAlertCommands::alertWindowOpenedEarlyWaitsForTheLists()
{
    TestDatabase db;
    seedStartupAlerts(db);
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    Gate gate;
    w.alerts().startupSelectionHook = gate.hook();
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    QVERIFY(w.alerts().startupAlertsPending());

    QString waitText;
    // Fires while openWindow() below is waiting for the lists. The wait window's text has to be
    // read before the gate opens, since the wait ends with the lists.
    QTimer::singleShot(150, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* wait = qobject_cast<WaitWindow*>(top); wait && wait->isVisible())
                waitText = wait->Label1()->text();
        gate.open();
    });
    QStringList modals;
    int listed = -1;
    whenModalOpens(QStringLiteral("TForm26"), [&](QWidget*) { listed = session.DM()->qMostraCV->recordCount(); }, &modals);
    // Returns only after both the wait and the dashboard, which the poll registered above closes
    // with Esc.
    QVERIFY(w.openWindow(QStringLiteral("TForm26")));
    QCOMPARE(waitText, QStringLiteral("Consulta contratos..."));
    QCOMPARE(modals, QStringList{QStringLiteral("TForm26")});
    QCOMPARE(listed, 1);
    QVERIFY(!w.alerts().startupAlertsPending());
    QTest::qWait(300);
    QCOMPARE(modals, QStringList{QStringLiteral("TForm26")});
    QVERIFY(w.state().QuantidadeAlertas >= 13);
}

void TestAlertCommands::closingDuringTheSelectionEndsIt_data()
{
    // With false the window is closed but still exists, so it can be asked whether alerts are
    // pending. With true the object itself is deleted in the middle of the selection.
    QTest::addColumn<bool>("destroy");
    QTest::newRow("the window closed") << false;
    QTest::newRow("the window destroyed") << true;
}

// Closing the program while the start-up's selection reads ends the selection at its next step:
// no wait for the rest of it, nothing shown afterwards, no connection left behind.
void TestAlertCommands::closingDuringTheSelectionEndsIt()
{
    QFETCH(bool, destroy);
    TestDatabase db;
    seedStartupAlerts(db);
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    // Held by pointer so that the test can destroy the window at a chosen moment, while the
    // session and the settings file live on.
    auto w = std::make_unique<MainWindow>(session, ini);
    // A slow selection: every list takes a quarter of a second.
    auto asked = std::make_shared<std::atomic<int>>(0);
    w->alerts().startupSelectionHook = [asked](const QString&) {
        ++*asked;
        QThread::msleep(250);
        return true;
    };
    // Any window that would still come up is noted and sent away.
    QStringList modals;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&modals] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << modal->objectName();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    watch.start();
    startAs(*w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    // A second call means that one list has been passed and the selection is in the middle of its
    // work, not just about to start.
    QTRY_VERIFY(*asked >= 2);
    QElapsedTimer clock;
    clock.start();
    if (destroy) {
        w.reset();
    } else {
        w->close();
        QVERIFY(!w->alerts().startupAlertsPending());
    }
    // The step in progress sleeps for about 250 ms, so stopping at the next step stays well below
    // this limit.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    const int steps = *asked;
    // 600 ms is longer than two steps of 250 ms: a worker still running would have raised the
    // counter by the time it is compared.
    QTest::qWait(600);
    QCOMPARE(int(*asked), steps);
    QVERIFY(modals.isEmpty());
    QVERIFY(!session.DM()->qMostraCV->isOpen());
    // The selection's own connection is recognised by this prefix; the session's connections may
    // stay, as the session is still open.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("selecao-alertas")), qPrintable(name));
    // Does nothing after the destroy case, where the pointer is already empty. After the close
    // case the window goes here, before the session it refers to.
    w.reset();
}

void TestAlertCommands::noSettingsRowSaysConfigure()
{
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    // Taken away only after the login, so the start-up still found its settings. The refresh that
    // follows makes the session's loaded dataset see the empty table.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    QVERIFY(session.DM2()->dataset(QStringLiteral("TblConfigura"))->refresh());
    // Drops whatever the start-up may have said, so the comparison below covers the menu command
    // alone.
    m_prompter.clear();
    w.action(QStringLiteral("Verificar alertas"))->trigger();
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Configure exibição."), QStringLiteral("Nenhum alerta para mostrar")}));
}

void TestAlertCommands::incompleteContractsPickTheContract()
{
    TestDatabase db;
    // This contract has no DTFINAL; the next one has it and is otherwise filled in alike. Only the
    // first may be listed, hence the single row expected below.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO) "
                                   "VALUES (2025, '3/2025', 'Beta', 'Outra', '2025-01-01')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL) "
                                   "VALUES (2025, '4/2025', 'Beta', 'Outra', '2025-01-01', '2025-12-31')")));
    // No settings file is used here, so the database path is put into the shared state by hand
    // before ConectaBases().
    Session session(DatabaseCredentials::fromSettings(nullptr));
    session.state.CaminhoBase = db.path();
    session.state.UsuarioTipo = QStringLiteral("O");  // a restricted user still sees every unit here
    QVERIFY(session.ConectaBases());
    int located = 0;
    IncompleteContractsWindow window(session, [&located] { ++located; });
    window.resize(1000, 400);
    saveScreenshot(window, QStringLiteral("TForm44.png"));
    QCOMPARE(window.rows().recordCount(), 1);
    QTableView* grid = window.grid();
    // Turns the third column as seen on screen into its index in the model, so the check holds
    // even if columns are hidden or moved.
    QCOMPARE(grid->model()->headerData(grid->horizontalHeader()->logicalIndex(2), Qt::Horizontal).toString(),
             QStringLiteral("Unidade Negócio"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QModelIndex cell = grid->model()->index(0, 0);
    // A double click in a view follows a press on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCOMPARE(located, 1);
    // The double click must do more than call the callback: the key of the row hit, 3/2025, has to
    // be in the shared state for whoever shows the contract next.
    QCOMPARE(session.state.AnoAtual, 2025);
    QCOMPARE(session.state.ContratoAtual, QStringLiteral("3/2025"));
    QCOMPARE(session.state.EntidadeAtual, QStringLiteral("Beta"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    session.FechaBases();
}

QTEST_MAIN(TestAlertCommands)
#include "tst_alertcommands.moc"

// "Lembretes programados" asked from the menu with nothing due says so; at start-up it stays quiet.
void TestAlertCommands::renewalsFromTheMenuSayWhenThereIsNone()
{
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    // No contract is inserted at all, so neither the start-up nor the menu command can find a
    // renewal; the two differ only in whether they say so.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET LEMBRETEINICIO = 'N', VERAVISOINICIO = 'S', STATUSENCERRA = 'N'")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join("|")));
    w.action(QStringLiteral("Lembretes programados"))->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{AlertCommands::kNoRenewals});
}
