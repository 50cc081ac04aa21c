// The alert dashboard over the lists of a real alert selection, on a fixture database, with the
// main window it serves.
#include "AlertCommands.h"
#include "AlertDashboardOpener.h"
#include "ContractPage.h"
#include "WindowRegistry.h"
#include "alerts/AlertBlocks.h"
#include "alerts/AlertMail.h"
#include "alerts/AlertMailRun.h"
#include "LoginFixture.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "excelexport/ExcelExport.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ReadBack;

namespace {

// The day the tests run on: init() fixes the clock to it at 9:00, and the seeded due dates are
// counted from it. Some expected texts hold literal dates, such as 25/03/2026 for the reminder, so
// moving this day means changing them too.
const QDate kToday(2026, 3, 20);
const QString kUnit = QStringLiteral("Secretaria de Obras");
const QString kEnt = QStringLiteral("Alfa Serviços");

// Inserts one contract of kUnit and kEnt that ends endOffset days from kToday: -10 gives
// 2026-03-10, 15 gives 2026-04-04. The result is the insert's success, left to the caller to
// check.
bool contract(TestDatabase& db, const QString& number, int endOffset, int ano = 2026,
              const QString& start = QStringLiteral("2025-01-01"))
{
    return db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                  "ATIVO, VLINICIAL, TOTALCT) VALUES (?, ?, ?, 'Serviços', ?, ?, ?, 0, 100, 1200)"),
                   {ano, number, kEnt, kUnit, start, kToday.addDays(endOffset)});
}

// Contracts 1/2026 (expired, covered by a solution) and 2/2026 (expired, no solution), each with a
// guarantee (1's due, 2's overdue) and an adjustment; 3/2026 falls due, has a reminder and two
// payments due; 5/2025 runs over several years without this year's apostilamento.
void seed(TestDatabase& db, const QString& geraApostilamento)
{
    // Changes the settings row the fixture already holds. Later tests find some of the values
    // again: the administrator's address and the frequencies 3 and 4 in mailCopies(), and RAZAO in
    // the printed report.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = 'PREFEITURA DE TESTE', AVISO1 = 1, AVISO2 = 30, AVISO3 = 1, "
                                   "AVISO4 = 10, TEMPOINDICA = 10, ANTECEDENF = 10, MANTEMAVISO = 2, LEMBRETEINICIO = 'N', "
                                   "VERAVISOINICIO = 'N', STATUSENCERRA = 'N', TIPOARQENVIA = 'T', FREQUENCIAEMAIL = 3, "
                                   "FREQUENCIAADMIN = 4, EMAILADMI = 'admin@localhost', GERAAPOSTILAMENTO = ?"),
                    {geraApostilamento}));
    QVERIFY(contract(db, QStringLiteral("1/2026"), -10));
    QVERIFY(contract(db, QStringLiteral("2/2026"), -20));
    QVERIFY(contract(db, QStringLiteral("3/2026"), 15));
    // Starts on 2025-06-01 and ends on 2027-04-24, 400 days after kToday; this is the row the
    // apostille list shows.
    QVERIFY(contract(db, QStringLiteral("5/2025"), 400, 2025, QStringLiteral("2025-06-01")));
    // The notice date becomes 2026-03-25. The description is stored as Latin-1 bytes with a CRLF
    // inside, so the reminder panel has to decode and split it. The literal is cut after \xe9
    // because the hex escape would otherwise take in the following "d".
    QVERIFY(db.exec(QStringLiteral("UPDATE REGISTRO SET DTAVISO = ?, DIASANTES = 5, DESCRICAO = ? WHERE CONTRATO = '3/2026'"),
                    {kToday.addDays(5), QByteArray("Renovar a loca\xe7\xe3o\r\ndo pr\xe9" "dio")}));
    // Runs from 2026-03-01 to 2026-04-30 and so covers kToday, which makes 1/2026 the solved
    // contract of the tests.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRASOLUCAO (ENTIDADE, ANO, CONTRATO, DATA, DATADE, DATAATE, SOLUCAO) "
                                   "VALUES (?, 2026, '1/2026', '2026-03-01', '2026-03-01', '2026-04-30', 'Prorrogado')"),
                    {kEnt}));
    const char* guarantee = "INSERT INTO GARANTIAS2 (ANO, CONTRATO, ENTIDADE, SEQUENCIA, DTINICIO, DTVENCTO, VALOR, MODALIDADE) "
                            "VALUES (2026, ?, ?, '2026-01-01 08:00', '2026-01-01', ?, 50, 'Caução')";
    // Due on 2026-03-23 for 1/2026 and on 2026-03-15 for 2/2026, so the two rows fall into
    // different guarantee lists.
    QVERIFY(db.exec(QString::fromUtf8(guarantee), {QStringLiteral("1/2026"), kEnt, kToday.addDays(3)}));
    QVERIFY(db.exec(QString::fromUtf8(guarantee), {QStringLiteral("2/2026"), kEnt, kToday.addDays(-5)}));
    for (const char* number : {"1/2026", "2/2026"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO INDICACONTRATO (ANO, CONTRATO, ENTIDADE, INDICADOR, MESANO) "
                                       "VALUES (2026, ?, ?, 'IPCA', '25/03')"),
                        {QLatin1String(number), kEnt}));
    const char* payment = "INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, PRAZO) "
                          "VALUES (2026, '3/2026', ?, ?, ?, '2026-03-01', 'OF1', ?, ?)";
    // Due on 2026-03-23 and 2026-03-24. The two amounts, 250 and 100.50, add up to the 350.50 the
    // print test looks for.
    QVERIFY(db.exec(QString::fromUtf8(payment), {kEnt, QStringLiteral("71"), 1, 250, kToday.addDays(3)}));
    QVERIFY(db.exec(QString::fromUtf8(payment), {kEnt, QStringLiteral("72"), 2, QStringLiteral("100.50"), kToday.addDays(4)}));
}

// The main window of a user of `type` after "Verificar alertas" ran its real selection; the
// dashboard is built as the registry builds it, but shown without a modal loop.
struct DashboardRun {
    // Declared before window, so it is destroyed after it: the dashboard is a child of this main
    // window and uses its session. In the other order the main window would delete its child first
    // and the unique_ptr would delete it again.
    std::unique_ptr<MainWindowRun> main;
    std::unique_ptr<AlertDashboardWindow> window;

    // Seeds the database, adds the caller's rows, lets the caller change the main window, puts its
    // own openDashboard in place and then runs the alert command. window stays null when the
    // command does not get as far as opening the dashboard, hence the tests that check it first.
    DashboardRun(const QString& type, const QString& geraApostilamento = QStringLiteral("S"),
                 const std::function<void(MainWindow&)>& beforeOpening = {},
                 const std::function<void(TestDatabase&)>& moreRows = {}, AlertMailSender* sender = nullptr)
    {
        main = std::make_unique<MainWindowRun>(type, [&](TestDatabase& db) {
            seed(db, geraApostilamento);
            if (moreRows)
                moreRows(db);
        });
        MainWindow& w = *main->w;
        if (beforeOpening)
            beforeOpening(w);
        w.alerts().openDashboard = [this, &w, sender] {
            Session& session = w.session();
            window = std::make_unique<AlertDashboardWindow>(
                session, contractModuleLists(*session.DM(), *session.DM2(), w.alerts().qRegistro()),
                mainWindowDashboardHooks(w, sender), &w);
            // A fixed size and one round of events, so that the grids have their layout before a
            // test clicks or grabs them.
            window->resize(1280, 720);
            window->show();
            QCoreApplication::processEvents();
        };
        w.alerts().Verificarlembretes1Click();
    }
    SharedState& state() { return main->session->state; }
    Dataset* list(const char* name) { return window->list(QLatin1String(name)); }
    // The row of a list holding a contract.
    int rowOf(const char* listName, const QString& number)
    {
        // Gives the first match, or -1 when the list is missing or does not hold the contract. The
        // result also serves as a row of the grid over that list.
        Dataset* d = list(listName);
        for (int r = 0; d && r < d->recordCount(); ++r)
            if (d->value(r, d->fieldIndex(QStringLiteral("CONTRATO"))).toString() == number)
                return r;
        return -1;
    }
    QString contractInHand()
    {
        // Read from the tblRegistros row and not from SharedState, so a change of state that
        // leaves the dataset behind shows up as a difference.
        return main->session->DM()->dataset(QStringLiteral("tblRegistros"))->asString(QStringLiteral("CONTRATO"));
    }
};

// Whether the text of a grid's row is painted yellow (the grid's background is silver).
bool rowIsYellow(QTableView* grid, int row)
{
    // The highlight of a selected row would cover the colour looked for.
    grid->selectionModel()->clear();
    grid->viewport()->repaint();
    const QImage image = grid->viewport()->grab().toImage();
    // Joins the cells of the row's visible columns. A row out of range gives an empty band and the
    // answer false, so the row has to be checked beforehand.
    QRect band;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            band |= grid->visualRect(grid->model()->index(row, c));
    // Cell rectangles are in logical pixels, the image in device pixels: at a ratio of 2, x = 10
    // is read at 20.
    const double ratio = image.devicePixelRatio();
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor p = image.pixelColor(int(x * ratio), int(y * ratio));
            // Pure yellow (255, 255, 0) passes; silver (192, 192, 192) fails on red and green, and
            // white (255, 255, 255) fails on blue.
            if (p.red() > 200 && p.green() > 200 && p.blue() < 120)
                return true;
        }
    return false;
}

// Keeps the mails instead of sending them.
class RecordingSender : public AlertMailSender {
public:
    // Answers with success, so the mail run goes on as after a delivery and the test can look at
    // the kept mails afterwards.
    AlertMailOutcome send(const AlertMail& mail) override
    {
        mails << mail;
        return {true, {}};
    }
    QList<AlertMail> mails;
};

// Runs `onModal` on the next modal window named `name`, then presses Esc on it.
void whenModalOpens(const QString& name, std::function<void(QWidget*)> onModal)
{
    // The caller blocks in the modal loop right after this, so the work is left to a timer that
    // fires inside that loop and looks every 20 ms. It has to be set up before the step that opens
    // the window.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, onModal] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        // Stopped before onModal, which may process events itself and would otherwise be entered
        // again.
        timer->stop();
        // Deleted later because its own timeout signal is still being delivered.
        timer->deleteLater();
        onModal(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer->start();
}

} // namespace

// Tests the dashboard through a main window built anew for each case; reminderText() needs no
// window. What the tests share is global: the prompter, the clock and the report preview handler,
// set in init() or by a test and put back in cleanup(), which also runs after a failure.
class TestAlertDashboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    void cleanup()
    {
        // printShowsTheTickedSectionsInOrder() installs a handler holding references to its local
        // variables; it must not stay behind after that test.
        setReportPreviewHandler({});
        Prompter::setInstance(nullptr);
        Clock::setFixed({});
    }
    void opensModallyFromTheAlertCommand();
    void userTypeAndApostillesShapeTheWindow_data();
    void userTypeAndApostillesShapeTheWindow();
    void solvedRowsAreYellowByTheirOwnList_data();
    void solvedRowsAreYellowByTheirOwnList();
    void doubleClickTakesTheRowsContractAndCloses();
    void sendButtonsMailAboutTheRowsContract_data();
    void sendButtonsMailAboutTheRowsContract();
    void viewButtonsOpenTheListFile_data();
    void viewButtonsOpenTheListFile();
    void reminderText_data();
    void reminderText();
    void reminderPanelFollowsTheReminderGrid();
    void printShowsTheTickedSectionsInOrder();
    void excelExportWritesOneWorkbookPerTickedList();
    void mailPanelRunsTheMailRun_data();
    void mailPanelRunsTheMailRun();
    void everyColumnReadIsSelected();

private:
    ScriptedPrompter m_prompter;
};

// Goes through the main window's own action and opener. DashboardRun replaces that opener, so the
// tests built on it do not cover the modal way.
void TestAlertDashboard::opensModallyFromTheAlertCommand()
{
    MainWindowRun run(QStringLiteral("A"), [](TestDatabase& db) { seed(db, QStringLiteral("S")); });
    QStringList shown;
    whenModalOpens(QStringLiteral("TForm26"), [&shown](QWidget* dashboard) {
        dashboard->resize(1280, 720);
        QCoreApplication::processEvents();
        saveScreenshot(*dashboard, QStringLiteral("TForm26.png"));
        auto* expired = dashboard->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        // The count goes in as text to fit one comparison. The two rows are 1/2026 and 2/2026: a
        // solution colours an expired contract but does not take it off the grid. If the dialog
        // never opened, shown would be empty and the comparison would fail.
        shown << dashboard->windowTitle() << QString::number(expired->model()->rowCount());
    });
    run.w->action(QStringLiteral("Verificar alertas"))->trigger();
    QCOMPARE(shown, (QStringList{QStringLiteral("Mostra contratos e eventos vencidos e à vencer"), QStringLiteral("2")}));
}

// The rows expect the administrator to change settings and send, the operator to send, and the
// consultation user to do neither. The apostille parts follow the setting and not the type.
void TestAlertDashboard::userTypeAndApostillesShapeTheWindow_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("gera");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("send");
    QTest::newRow("administrator, apostilles") << "A" << "S" << true << true;
    QTest::newRow("operator, no apostilles") << "O" << "N" << false << true;
    QTest::newRow("consultation, apostilles") << "C" << "S" << false << false;
}

void TestAlertDashboard::userTypeAndApostillesShapeTheWindow()
{
    QFETCH(QString, type);
    QFETCH(QString, gera);
    QFETCH(bool, settings);
    QFETCH(bool, send);
    DashboardRun run(type, gera);
    QVERIFY(run.window);
    AlertDashboardWindow& w = *run.window;
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("sButton3"))->isEnabled(), settings);
    int sendButtons = 0;
    for (const DashboardGrid& g : dashboardGrids()) {
        // An empty name marks a grid without a send button; its view button is then not checked
        // either.
        if (!*g.sendButton)
            continue;
        ++sendButtons;
        QVERIFY2(w.findChild<QToolButton*>(QLatin1String(g.sendButton))->isEnabled() == send, g.sendButton);
        // The view buttons are everybody's.
        QVERIFY2(w.findChild<QToolButton*>(QLatin1String(g.viewButton))->isEnabled(), g.viewButton);
    }
    // Shows that the loop did meet the buttons, and catches a send button added or dropped without
    // a change here.
    QCOMPARE(sendButtons, 16);
    const bool apostilles = gera == QLatin1String("S");
    QCOMPARE(w.pages()->isTabVisible(7), apostilles);
    // isHidden() tells whether the box itself was hidden; isVisible() would also be false while a
    // panel around it is closed.
    QCOMPARE(!w.findChild<QCheckBox*>(QStringLiteral("CheckBox16"))->isHidden(), apostilles);
    QCOMPARE(w.pages()->currentIndex(), 0);
    QCOMPARE(w.mailCopies().emailAdmi, QStringLiteral("admin@localhost"));
    QCOMPARE(w.mailCopies().frequenciaEmail, 3);
    QCOMPARE(w.mailCopies().frequenciaAdmin, 4);
    QCOMPARE(w.mailCopies().frequenciaGerente, 0);
    if (apostilles)
        QCOMPARE(w.grid(QStringLiteral("DBGrid15"))->model()->rowCount(), 1);
    saveScreenshot(w, QStringLiteral("TForm26-%1.png").arg(type));
}

void TestAlertDashboard::solvedRowsAreYellowByTheirOwnList_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<bool>("yellow");
    QTest::newRow("expired, solved") << "DBGrid1" << "1/2026" << true;
    QTest::newRow("expired, not solved") << "DBGrid1" << "2/2026" << false;
    // Each guarantee grid reads its own list: the due one holds only the solved contract, the
    // overdue one only the other.
    QTest::newRow("guarantee due, solved") << "DBGrid7" << "1/2026" << true;
    QTest::newRow("guarantee overdue, not solved") << "DBGrid10" << "2/2026" << false;
    QTest::newRow("adjustments never") << "DBGrid9" << "1/2026" << false;
}

void TestAlertDashboard::solvedRowsAreYellowByTheirOwnList()
{
    QFETCH(QString, grid);
    QFETCH(QString, contract);
    QFETCH(bool, yellow);
    DashboardRun run(QStringLiteral("A"));
    QTableView* view = run.window->grid(grid);
    const DashboardGrid* decl = nullptr;
    for (const DashboardGrid& g : dashboardGrids())
        if (grid == QLatin1String(g.grid))
            decl = &g;
    // The grid is measured and painted on the page in front, so its page is opened before the row
    // is looked at.
    run.window->pages()->setCurrentIndex(decl->page);
    QCoreApplication::processEvents();
    const int row = run.rowOf(decl->dataset, contract);
    // A missing row would read as not yellow and let the false cases pass for the wrong reason.
    QVERIFY2(row >= 0, qPrintable(contract));
    QCOMPARE(rowIsYellow(view, row), yellow);
}

void TestAlertDashboard::doubleClickTakesTheRowsContractAndCloses()
{
    DashboardRun run(QStringLiteral("A"));
    const QString before = run.contractInHand();
    // Takes an expired contract that is not in hand, so that the double click has to change
    // something.
    const QString other = before == QLatin1String("2/2026") ? QStringLiteral("1/2026") : QStringLiteral("2/2026");
    run.window->pages()->setCurrentIndex(2);
    QTableView* grid = run.window->grid(QStringLiteral("DBGrid1"));
    // The row number found in the list serves for the grid too, as the grid shows the list's rows
    // in their order.
    const QModelIndex cell = grid->model()->index(run.rowOf("qMostraCV", other), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // The choice has to arrive twice: in the shared state and in the main window's contract
    // dataset.
    QCOMPARE(run.state().ContratoAtual, other);
    QCOMPARE(run.state().AnoAtual, 2026);
    QCOMPARE(run.state().EntidadeAtual, kEnt);
    QCOMPARE(run.contractInHand(), other);
    QCOMPARE(run.window->result(), int(QDialog::Accepted));
    QVERIFY(!run.window->isVisible());
}

void TestAlertDashboard::sendButtonsMailAboutTheRowsContract_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("contract");
    QTest::newRow("expired") << "SpeedButton16" << "qMostraCV" << "2/2026";
    QTest::newRow("adjustments") << "SpeedButton15" << "TblIndicaAux" << "2/2026";
    QTest::newRow("apostilles") << "SpeedButton30" << "qRegistro" << "5/2025";
    QTest::newRow("due") << "SpeedButton13" << "qMostraCA" << "3/2026";
}

void TestAlertDashboard::sendButtonsMailAboutTheRowsContract()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, contract);
    DashboardRun run(QStringLiteral("O"));
    // The main window shows another contract than the row's.
    const QString other = contract == QLatin1String("1/2026") ? QStringLiteral("2/2026") : QStringLiteral("1/2026");
    run.state().AnoAtual = 2026;
    run.state().ContratoAtual = other;
    run.state().EntidadeAtual = kEnt;
    // Loads that contract into the main window, so the later comparison cannot succeed unless the
    // click moved it.
    QVERIFY(run.main->w->MostraContrato());
    QCOMPARE(run.contractInHand(), other);
    Dataset* rows = run.list(qPrintable(list));
    // The button works on the list's current row, so the row is chosen through the dataset and not
    // by a mouse click.
    QVERIFY(rows->moveTo(run.rowOf(qPrintable(list), contract)));
    m_prompter.clear();
    QStringList mailedAbout;
    // Takes the place of the TForm92 window and notes the contract at the moment of opening: the
    // shared state must be switched before that, not after.
    run.main->w->registry().setOpener(QStringLiteral("TForm92"), [&mailedAbout](WindowContext& c) {
        mailedAbout << c.state().ContratoAtual;
    });
    run.window->findChild<QToolButton*>(button)->click();
    QCOMPARE(run.state().ContratoAtual, contract);
    QCOMPARE(run.contractInHand(), contract);
    // The statement mail window is opened over the dashboard, which stays open.
    QCOMPARE(mailedAbout, QStringList{contract});
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(run.window->isVisible());
}

void TestAlertDashboard::viewButtonsOpenTheListFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");   // empty: nothing listed
    QTest::newRow("expired as text") << "T" << "SpeedButton3" << "Contratos_Vencidos.txt";
    QTest::newRow("expired as PDF") << "P" << "SpeedButton3" << "Contratos_Vencidos.pdf";
    QTest::newRow("resources by visit date, none") << "T" << "SpeedButton31" << "";
    QTest::newRow("resources by visit date, none, PDF") << "P" << "SpeedButton31" << "";
}

void TestAlertDashboard::viewButtonsOpenTheListFile()
{
    QFETCH(QString, mode);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QStringList opened;
    // Records the arguments instead of starting a program. It is put in before the alert command
    // runs.
    DashboardRun run(QStringLiteral("A"), QStringLiteral("S"), [&opened](MainWindow& w) {
        w.contractPages()->openRunner = [&opened](const QString&, const QStringList& arguments) {
            opened << arguments;
            return 0;
        };
    });
    // Set after the window has opened and over the seeded T, so the P cases show that the button
    // goes by the setting at the click.
    run.state().ConfigTipoArqEnvia = mode;
    m_prompter.clear();
    run.window->findChild<QToolButton*>(button)->click();
    if (file.isEmpty()) {
        QVERIFY(opened.isEmpty());
        // The hand-off's message for a missing file (not the one for a missing folder).
        QCOMPARE(m_prompter.texts().size(), 1);
        QVERIFY2(m_prompter.texts().first().startsWith(QStringLiteral("O arquivo "))
                     && m_prompter.texts().first().endsWith(QStringLiteral(" não foi encontrado.")),
                 qPrintable(m_prompter.texts().first()));
        return;
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.first()).fileName(), file);
    QVERIFY(QFileInfo(opened.first()).absolutePath().endsWith(QStringLiteral("/lembretes")));
    // Text lists are read as UTF-8 and PDF lists through pdfText(), so one check of the content
    // serves both.
    const QString content = mode == QLatin1String("T") ? QString::fromUtf8([&] {
        QFile f(opened.first());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()) : pdfText(opened.first());
    // Every unit's expired contracts, the solved one left out as the list files do.
    QVERIFY2(content.contains(QStringLiteral("2/2026")), qPrintable(content));
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestAlertDashboard::reminderText_data()
{
    QTest::addColumn<QVariant>("dtAviso");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QStringList>("lines");
    const QString rule(113, QLatin1Char('-'));
    QTest::newRow("with notice date") << QVariant(QDate(2026, 3, 25)) << QStringLiteral("Renovar\r\ncontrato")
                                      << QStringList{QStringLiteral("Data aviso: 25/03/2026"), rule, QStringLiteral("Renovar"),
                                                     QStringLiteral("contrato")};
    // A null value that still has the date type, like an empty date column: the date line falls
    // away and the rule comes first.
    QTest::newRow("without notice date") << QVariant(QMetaType(QMetaType::QDate)) << QStringLiteral("Só o texto")
                                         << QStringList{rule, QStringLiteral("Só o texto")};
}

void TestAlertDashboard::reminderText()
{
    QFETCH(QVariant, dtAviso);
    QFETCH(QString, descricao);
    QFETCH(QStringList, lines);
    // Compared as lists, so a failure points to the first line that differs; a carriage return
    // left over from the CRLF would show up here.
    QCOMPARE(dashboardReminderText(dtAviso, descricao).split(QLatin1Char('\n')), lines);
}

void TestAlertDashboard::reminderPanelFollowsTheReminderGrid()
{
    DashboardRun run(QStringLiteral("A"));
    QTableView* grid = run.window->grid(QStringLiteral("DBGrid5"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(run.window->reminderPanel()->isHidden());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    // Tried again for up to five seconds, as the panel may follow the click by way of the event
    // loop.
    QTRY_VERIFY(!run.window->reminderPanel()->isHidden());
    QStringList lines;
    for (int i = 0; i < run.window->reminderLines()->count(); ++i)
        lines << run.window->reminderLines()->item(i)->text();
    // The seeded Latin-1 bytes come out as "locação" and "prédio", and the CRLF has split the
    // description into two entries under the date and the rule.
    QCOMPARE(lines, (QStringList{QStringLiteral("Data aviso: 25/03/2026"), QString(113, QLatin1Char('-')),
                                 QStringLiteral("Renovar a locação"), QStringLiteral("do prédio")}));
    saveScreenshot(*run.window, QStringLiteral("TForm26-lembrete.png"));
    run.window->pages()->setCurrentIndex(1);
    QVERIFY(run.window->reminderPanel()->isHidden());
}

void TestAlertDashboard::printShowsTheTickedSectionsInOrder()
{
    QTemporaryDir out;
    QString pdf;
    // Takes the place of the preview window: the report is written to a PDF in the temporary
    // directory, whose text is examined below. pdf stays empty if no preview is asked for.
    setReportPreviewHandler([&](ReportRenderer& renderer, QWidget*) {
        pdf = out.filePath(QStringLiteral("Lembretes.pdf"));
        return renderer.writePdf(pdf);
    });
    DashboardRun run(QStringLiteral("A"));
    // A second settings row of another company: printing leaves it where it is.
    QVERIFY(run.main->db.exec(QStringLiteral("INSERT INTO CONFIGURA (RAZAO) VALUES ('OUTRA EMPRESA')")));
    run.window->findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    QVERIFY(!run.window->reportPanel()->isHidden());
    // Ticked from the highest item to the lowest, while the titles below are expected in the
    // report's own order: the order of ticking must not matter.
    for (int item : {16, 11, 2, 0})
        run.window->setTicked(item, true);
    run.window->findChild<QPushButton*>(QStringLiteral("sButton7"))->click();
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    const QStringList order{QStringLiteral("CONTRATOS PARA RENOVAÇÃO"), QStringLiteral("CONTRATOS À VENCER"),
                            QStringLiteral("PELA DATA DA INSPEÇÃO"), QStringLiteral("PAGAMENTOS AGENDADOS")};
    // indexOf gives -1 for a missing title, and -1 is not above the starting -1, so a missing
    // section fails just like a misplaced one.
    int at = -1;
    for (const QString& title : order) {
        const int found = text.indexOf(title);
        QVERIFY2(found > at, qPrintable(title + QStringLiteral(" in\n") + text));
        at = found;
    }
    for (const char* absent : {"CONTRATOS VENCIDOS", "GARANTIAS À VENCER", "PAGAMENTOS PROGRAMADOS"})
        QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
    QVERIFY(text.contains(QStringLiteral("PREFEITURA DE TESTE")));
    QVERIFY(text.contains(QStringLiteral("Total.................................")));
    // 250 + 100,50 in the program's number format (the locale's separators).
    QVERIFY2(text.contains(QLocale().toString(350.5, 'f', 2)), qPrintable(text.mid(text.indexOf(QStringLiteral("PAGAMENTOS AGENDADOS")))));
    // The pages are counted over the whole document.
    QStringList pages;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("Página (\\d+) de (\\d+)")).globalMatch(text))
        pages << m.captured(1) + QLatin1Char('/') + m.captured(2);
    QVERIFY(pages.size() >= 3);
    // With four pages the footers must read 1/4 to 4/4; a count started again in each section
    // would give 1/1 instead.
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(pages[i], QStringLiteral("%1/%2").arg(i + 1).arg(pages.size()));
    QSqlQuery q(run.main->db.connect());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestAlertDashboard::excelExportWritesOneWorkbookPerTickedList()
{
    QStringList workbooks;
    // The export chooses the paths itself, so the workbooks are removed here, also when a failed
    // check leaves the test early. The list is declared first because the guard reads it at the
    // end.
    const auto removeWorkbooks = qScopeGuard([&workbooks] {
        for (const QString& path : workbooks)
            QFile::remove(path);
    });
    DashboardRun run(QStringLiteral("A"), QStringLiteral("N"));
    // Rebuilt with a recording opener for the workbooks.
    AlertDashboardWindow::Hooks hooks = mainWindowDashboardHooks(*run.main->w);
    hooks.sheetOpener = [&workbooks](const QString& path) {
        workbooks << path;
        return true;
    };
    // A second dashboard over the same lists, since the one in run was built with the usual hooks.
    // Declared after run, it is gone before the session it refers to.
    AlertDashboardWindow recording(*run.main->session,
                                   contractModuleLists(*run.main->session->DM(), *run.main->session->DM2(),
                                                       run.main->w->alerts().qRegistro()),
                                   hooks);
    // The apostilles were not selected: their list is closed and left out.
    for (int item : {5, 13, 2})
        recording.setTicked(item, true);
    recording.findChild<QPushButton*>(QStringLiteral("sButton9"))->click();
    QCOMPARE(workbooks.size(), 2);
    const QStringList sheets{QStringLiteral("qMostraCA"), QStringLiteral("qMostraCV")};
    for (int i = 0; i < 2; ++i) {
        const QByteArray book = zipEntry(workbooks[i], QStringLiteral("xl/workbook.xml"));
        QVERIFY2(book.contains(QStringLiteral("name=\"%1\"").arg(sheets[i]).toUtf8()), book.constData());
        QStringList values;
        const auto cells = xlsxCells(workbooks[i]);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            values << it.value().value;
        // Each workbook must hold a contract of its own list: 3/2026 falls due, 2/2026 has
        // expired.
        QVERIFY2(values.contains(i == 0 ? QStringLiteral("3/2026") : QStringLiteral("2/2026")), qPrintable(values.join('|')));
    }
}

void TestAlertDashboard::mailPanelRunsTheMailRun_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("emailAdmi");
    QTest::addColumn<bool>("digest");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("texts");
    const QStringList manager{QStringLiteral("gestor@localhost")};
    QTest::newRow("operator: the manager is mailed") << "O" << "admin@localhost" << false << manager << true << QStringList();
    QTest::newRow("operator: and the administrator's digest")
        << "O" << "admin@localhost" << true << (manager + QStringList{QStringLiteral("admin@localhost")}) << true << QStringList();
    // With the digest on but no address, the manager's mail does not go out either: nothing is
    // sent, a message appears and the window stays open.
    QTest::newRow("no administrator address") << "O" << "" << true << QStringList() << false
                                              << QStringList{QString::fromUtf8(MissingAdministratorAddress)};
    QTest::newRow("consultation user sends nothing") << "C" << "admin@localhost" << true << QStringList() << true << QStringList();
}

void TestAlertDashboard::mailPanelRunsTheMailRun()
{
    QFETCH(QString, type);
    QFETCH(QString, emailAdmi);
    QFETCH(bool, digest);
    QFETCH(QStringList, recipients);
    QFETCH(bool, closes);
    QFETCH(QStringList, texts);
    RecordingSender sender;
    // Runs after seed(), so its UPDATE replaces the seeded administrator's address and switches
    // the digest on or off.
    auto managerRows = [&emailAdmi, digest](TestDatabase& db) {
        QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?, ENVIAEMAILADMIN = ?"),
                        {emailAdmi, digest ? QStringLiteral("S") : QStringLiteral("N")}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO RESPONSAVEIS (RESPONSAVEL, EMAIL, ENVIAEMAIL, FREQEMAIL) "
                                       "VALUES ('Gestor Um', 'gestor@localhost', 'S', 0)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO GESTORCONTRATO (ANO, CONTRATO, ENTIDADE, RESPONSAVEL) "
                                       "VALUES (2026, '2/2026', ?, 'Gestor Um')"),
                        {kEnt}));
    };
    DashboardRun run(type, QStringLiteral("S"), {}, managerRows, &sender);
    AlertDashboardWindow& w = *run.window;
    w.findChild<QPushButton*>(QStringLiteral("sButton2"))->click();
    QVERIFY(!w.mailPanel()->isHidden());
    QCOMPARE(w.mailPanel()->geometry(), QRect(240, 152, 417, 457));
    saveScreenshot(w, QStringLiteral("TForm26-email.png"));
    // "Contratos vencidos": the manager's contract 2/2026 is one.
    auto* expired = w.findChild<QCheckBox*>(QStringLiteral("CheckBox7"));
    QCOMPARE(expired->text(), QStringLiteral("Contratos vencidos"));
    expired->setChecked(true);
    m_prompter.clear();
    w.findChild<QPushButton*>(QStringLiteral("sButton5"))->click();
    QStringList sentTo;
    for (const AlertMail& mail : sender.mails) {
        // Appended in sending order, so the manager has to come before the administrator.
        sentTo << mail.recipients;
        // Only the ticked kind, inline or attached: the expired contract, not the one falling due.
        QString content = mail.text();
        // A list can travel in the text or as an attachment; both are joined, so the check does
        // not depend on which way was used.
        for (const QString& path : mail.attachments) {
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            content += QString::fromUtf8(f.readAll());
        }
        QVERIFY2(content.contains(QStringLiteral("2/2026")) && !content.contains(QStringLiteral("3/2026")), qPrintable(content));
    }
    QCOMPARE(sentTo, recipients);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(w.isVisible(), !closes);
    // The administrator's digest dates itself only when it went out.
    QSqlQuery q(run.main->db.connect());
    QVERIFY(q.exec(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")) && q.next());
    // An empty DATAUEMAIL reads as an invalid date, equal to QDate(); kToday is expected just
    // where the administrator is among the recipients.
    QCOMPARE(q.value(0).toDate(), recipients.contains(QStringLiteral("admin@localhost")) ? kToday : QDate());
}

QTEST_MAIN(TestAlertDashboard)
// The lists read only the columns their readers use; a column a grid, a report section, a list
// file or a mail names and the list does not read would show as blank, never as an error.
void TestAlertDashboard::everyColumnReadIsSelected()
{
    // Opens with apostilles switched on: with them off their list would be closed and reported as
    // missing.
    DashboardRun run(QStringLiteral("A"));
    QVERIFY(run.window);
    QStringList missing;
    // Collects the gaps instead of failing at the first, so one run names them together. A closed
    // or unknown list is noted by its name, as its columns cannot be looked up.
    auto check = [&](const char* listName, const QString& column) {
        Dataset* d = run.list(listName);
        if (!d || !d->isOpen())
            missing << QLatin1String(listName) + QStringLiteral(" (not open)");
        else if (!d->hasField(column))
            missing << QLatin1String(listName) + QLatin1Char('.') + column;
    };
    for (const DashboardGrid& g : dashboardGrids())
        for (const auto& column : g.columns)
            check(g.dataset, QLatin1String(column.second));
    for (const DashboardReportItem& item : dashboardReportItems())
        for (const QString& field : dashboardSectionFields(item.section))
            check(item.dataset, field);
    // Every branch of the blocks: each column once null and once with a value.
    for (const AlertListKindInfo& info : alertListKinds()) {
        for (const bool nulls : {true, false}) {
            // Acts as the data row and spies on it: a block asks for its columns by name, and the
            // name is checked before a value is returned. The value is a date or null whatever the
            // column, since the texts produced are thrown away.
            const AlertRowValues row = [&](const QString& column) {
                check(info.dataset, column);
                return nulls ? QVariant() : QVariant(kToday);
            };
            alertListBlock(info, row);
            alertListBlock(info, row, true);
            for (const AlertBlockReader reader : {AlertBlockReader::Manager, AlertBlockReader::Contact})
                alertMailBlock(info.kind, reader, row, std::nullopt);
        }
    }
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

#include "tst_alertdashboard.moc"
