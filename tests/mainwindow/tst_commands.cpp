/*
 * Checks the main window's commands: which window each menu item, button, key and grid double
 * click opens, what it is handed, who is refused and what the contract page shows afterwards. Most
 * cases start a MainWindowRun with a user type and a seeding function. They then replace openers
 * in the window registry by ones that note the shared state or change the database, run the
 * command and compare the notes with the prompter's texts. Cases that open real modal windows
 * queue their driving code on a timer first, because the command returns only when the window
 * closes.
 */
#include "ContractEditing.h"
#include "ContractPage.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "WindowDriver.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "display/ContractStatus.h"
#include "db/DatasetModel.h"
#include "lookup/LookupDialog.h"
#include "screenfit/ScreenFit.h"
#include "startup/Session.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QSet>
#include <QAbstractScrollArea>

namespace {

// This and the next text are compared whole with what the prompter recorded, so a change of
// wording in the program has to be made here as well.
const QString kNoPermission = QStringLiteral("Sem permissão para acessar este módulo");
const QString kNotYet = QStringLiteral("Esta função ainda não está disponível nesta versão do programa.");

// The contract most cases work on, with the key 2026, '7/2026', 'Limpeza Sol Ltda' that later SQL
// repeats. TOTALCT and VLINICIAL differ on purpose, 30000 against 1500, so a test can tell which
// of them a command handed over.
void seedContract(TestDatabase& db)
{
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {
        {QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Limpeza Sol Ltda")}, {QStringLiteral("ATIVO"), 0},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")},
        {QStringLiteral("TOTALCT"), QStringLiteral("30000")}, {QStringLiteral("VLINICIAL"), QStringLiteral("1500")}}));
}

// For cases that need a database without any contract: MainWindowRun expects a seeding function,
// and this one adds nothing.
void noContract(TestDatabase&) {}

// The smallest desktop the program is used on, its panel taken off, and the title bar and borders
// a window manager draws around every window on it.
const QSize kAvailable(1280, 680);
const QMargins kFrame = ScreenFit::usualFrame();

// What a window saw of the shared state when it opened.
struct Opened {
    // The id the opener was replaced under, which tells the entries apart when one list records
    // several windows.
    QString id;
    int ano = 0;
    QString contrato;
    QString entidade;
    double valor = 0;
};

// Replaces the openers of `ids` by ones that only note what they were handed.
QList<Opened>* record(MainWindow& w, const QStringList& ids)
{
    // The caller owns the list. The replaced openers keep the bare pointer, so the list must live
    // as long as a command may still open one of these windows.
    auto* log = new QList<Opened>;
    for (const QString& id : ids)
        w.registry().setOpener(id, [log, id](WindowContext& c) {
            const SharedState& s = c.state();
            log->append({id, s.AnoAtual, s.ContratoAtual, s.EntidadeAtual, s.ValorContratualAtual});
        });
    return log;
}

// The type and the object name must both match. The result is null when nothing does, so callers
// that cannot be sure of the control check it before use.
template <typename T>
T* child(QWidget& w, const QString& name)
{
    return w.findChild<T*>(name);
}

} // namespace

// The prompter is the only state the cases share, and init() empties it before each one. Windows,
// session and database belong to the MainWindowRun inside each case, so replaced openers do not
// carry over to the next.
class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every window is fitted to the screen when it first shows, as in the programs.
    void initTestCase() { ScreenFit::fitEveryWindow(*qApp); }
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
    }
    void cleanup() { Prompter::setInstance(nullptr); }

    void everyMenuItemHasACommandAndEveryCommandAWindow();
    void windowsNotBuiltAreAnnouncedUnderTheirCaption();
    void handOverToTheChildEditors_data();
    void handOverToTheChildEditors();
    void paymentEntryOpensWithItsChildWindows();
    void paymentOnAContractJustCreated();
    void budgetForecastOpensFromItsMenuItem();
    void consultationUsersAreRefused();
    void everyWindowFitsTheSmallestScreen();
    void pageShowsWhatAnEditorChanged_data();
    void pageShowsWhatAnEditorChanged();
    void rightsDisableButtonsAndTheirKeys();
    void consultationUsersAreToldOnTheirKeys();
    void commitmentNotesFollowTheRightOnEveryRoute_data();
    void commitmentNotesFollowTheRightOnEveryRoute();
    void nothingOpensWithoutAContract();
    void functionKeysWorkWhileAFieldHasTheFocus();
    void gridDoubleClicksOpenTheirEditors();
    void mailParametersRowIsCreatedOnce();
    void entityDataPanel();
    void recordsPanelFoldsAndOpens();
    void lookupButtonsWriteThePickedValue();
    void aContractPickedInTheOverviewIsShown();

private:
    ScriptedPrompter m_prompter;
};

// Follows the names both ways: from each enabled menu item to a command, and from each command to
// something it can do. The edit page's buttons are then checked against the same map.
void TestCommands::everyMenuItemHasACommandAndEveryCommandAWindow()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    const WindowRegistry& r = w.registry();
    QStringList missing;
    // Submenu entries and actions without a name, such as separators, have no handler of their own
    // and are passed over, as are disabled items.
    for (QAction* a : w.findChildren<QAction*>()) {
        if (a->menu() || a->objectName().isEmpty() || !a->isEnabled())
            continue;
        // Handlers are found by name: an item named "X" runs "XClick". Renaming an action without
        // its handler shows up here under the item's text.
        if (!r.command(a->objectName() + QStringLiteral("Click")))
            missing << a->text();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QStringList dangling;
    for (const QString& handler : r.handlers()) {
        const Command* c = r.command(handler);
        // A command either carries its own code or names a window of the map. One with neither
        // would do nothing when chosen.
        if (!c->run && !r.window(c->window))
            dangling << handler;
    }
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QStringLiteral(", "))));
    // Every button of the edit page's command panel runs a command of the map.
    QStringList asked;
    // From here on a click only notes the handler's name, so the loop can press the panel's
    // buttons without opening a window.
    w.contractPages()->runCommand = [&asked](const QString& handler) { asked << handler; };
    auto* panel = w.findChild<QWidget*>(QStringLiteral("Panel13"));
    QVERIFY(panel);
    for (QAbstractButton* b : panel->findChildren<QAbstractButton*>())
        if (b->objectName() != QStringLiteral("sBitBtn1"))
            b->click();
    // Without a lower bound, a panel whose buttons were missing or disabled would ask for nothing,
    // and the check for unknown handlers would pass on an empty list.
    QVERIFY(asked.size() > 20);
    QStringList unknown;
    for (const QString& handler : asked)
        if (!r.command(handler))
            unknown << handler;
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
}

void TestCommands::windowsNotBuiltAreAnnouncedUnderTheirCaption()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    // A window of the map without an opener yet.
    w.registry().setOpener(QStringLiteral("TForm108"), {});
    // Removing the opener leaves the window's entry in the map. The command must then show one
    // message that carries the menu item's text as its caption.
    w.action(QStringLiteral("Curva ABC"))->trigger();
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().text, kNotYet);
    QCOMPARE(m_prompter.shown().first().caption, QStringLiteral("Curva ABC"));
}

void TestCommands::handOverToTheChildEditors_data()
{
    // The value column says which figure goes along: 30000 is the seeded TOTALCT, 1500 is
    // VLINICIAL, and 7 is what the test itself puts into the state beforehand.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("valor");
    QTest::newRow("amendments take the contract value") << "sBitBtn8Click" << "TForm2" << 30000.0;
    QTest::newRow("payments take the monthly forecast") << "sBitBtn12Click" << "TForm32" << 1500.0;
    QTest::newRow("fines take the contract value") << "sBitBtn13Click" << "TForm31" << 30000.0;
    QTest::newRow("adjustments take the contract value") << "sBitBtn10Click" << "TForm15" << 30000.0;
    QTest::newRow("apostilles take the contract value") << "sBitBtn23Click" << "TForm96" << 30000.0;
    QTest::newRow("events leave the value alone") << "sBitBtn9Click" << "TForm14" << 7.0;
}

// Fills the shared state with a wrong year, contract and value, runs the command, and looks at
// what the window found when it opened. Only a command that really hands the current contract over
// can pass.
void TestCommands::handOverToTheChildEditors()
{
    QFETCH(QString, handler);
    QFETCH(QString, window);
    QFETCH(double, valor);
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {window}));
    // None of these belongs to the seeded contract. If the command left the state alone, the log
    // would show 1999 and "outro"; only the value 7 may survive, and only for the events window.
    w.state().AnoAtual = 1999;
    w.state().ContratoAtual = QStringLiteral("outro");
    w.state().ValorContratualAtual = 7.0;
    QVERIFY(w.runCommand(handler));
    QCOMPARE(log->size(), 1);
    QCOMPARE(log->first().ano, 2026);
    QCOMPARE(log->first().contrato, QStringLiteral("7/2026"));
    QCOMPARE(log->first().entidade, QStringLiteral("Limpeza Sol Ltda"));
    QCOMPARE(log->first().valor, valor);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestCommands::paymentEntryOpensWithItsChildWindows()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    // F7 opens payment entry; its taxes button opens the invoice's taxes on the payment just begun.
    QStringList seen;
    // Queued first because runCommand() returns only after the payments window has closed. The
    // lambda runs inside that window's event loop.
    QTimer::singleShot(0, [&seen] {
        QWidget* payments = QApplication::activeModalWidget();
        seen << (payments ? payments->objectName() : QStringLiteral("none"));
        if (!payments)
            return;
        if (auto* novo = payments->findChild<QAbstractButton*>(QStringLiteral("BitBtn1")))
            novo->click();
        // The same arrangement one level down: the taxes button blocks until its window closes, so
        // the code that closes it must be waiting before the click.
        QTimer::singleShot(0, [&seen] {
            QWidget* taxes = QApplication::activeModalWidget();
            seen << (taxes ? taxes->objectName() : QStringLiteral("none"));
            if (taxes)
                taxes->close();
        });
        if (auto* taxes = payments->findChild<QAbstractButton*>(QStringLiteral("SpeedButton8")))
            taxes->click();
        // Reached once the taxes window is gone. It ends the payments window's loop and lets
        // runCommand() return.
        payments->close();
    });
    QVERIFY(w.runCommand(QStringLiteral("sBitBtn12Click")));
    QCOMPARE(seen, (QStringList{QStringLiteral("TForm32"), QStringLiteral("TForm40")}));
    // A payment was begun but no invoice number was typed, and the state holds "-" in its place.
    QCOMPARE(w.state().NotaFiscalPagamento, QStringLiteral("-"));
}

// A contract created and saved in this session, then given payments through "Pagamentos (F7)":
// the window works on that contract, what is typed is stored, and every total follows.
void TestCommands::paymentOnAContractJustCreated()
{
    MainWindowRun app(QStringLiteral("A"), [](TestDatabase& db) {
        seedContract(db);
        QVERIFY(db.insert(QStringLiteral("ENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Limpeza Sol Ltda")}}));
        // The contract shown first has a payment of its own, which the new one must not show.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, NUMORDEM, DATA, "
                                       "MODOUE, VALOR) VALUES (2026, '7/2026', 'Limpeza Sol Ltda', '10', 0, 'S/N', "
                                       "'2026-02-01', 'U', 700)")));
    });
    MainWindow& w = *app.w;
    ContractPages& pages = *w.contractPages();
    ContractEditing& e = *pages.editing();
    Dataset& r = *app.session->DM()->tblRegistros;
    // Starts the new contract: the contracts dataset must be in insert state before any field is
    // set.
    pages.sBitBtn4Click();
    QCOMPARE(r.state(), Dataset::State::Insert);
    QVERIFY(r.setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")));
    QVERIFY(r.setValue(QStringLiteral("CONTRATO"), QStringLiteral("8/2026")));
    // The values go straight into the dataset, so no field gains or loses the focus. The enter and
    // exit handlers that would follow from typing are called by hand, in the order a user would
    // cause them.
    e.keyFieldEnter();
    e.DBEdit1Exit();
    QVERIFY(r.setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Limpeza Sol Ltda")));
    e.keyFieldEnter();
    e.DBEdit10Exit();
    QVERIFY(r.setValue(QStringLiteral("TOTALCT"), QStringLiteral("5000")));
    // Leaves the editing of the contract; the count that follows requires the new row to be in the
    // database by then, since the payments need a stored contract.
    pages.SomenteLeitura();
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE CONTRATO = '8/2026'")).toInt(), 1);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('|'))));

    // Each visit adds 250. The registered total must be 250.00 after the first and 500.00 after
    // the second, so the second visit also proves that the first payment was stored and counted.
    for (int visit = 1; visit <= 2; ++visit) {
        QString contratual, registered;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget* pay = QApplication::activeModalWidget();
            if (!pay || pay->objectName() != QLatin1String("TForm32"))
                return;
            // Stays false when another window, or none, came up. The test then fails on this flag
            // instead of on empty texts.
            opened = true;
            auto text = [pay](const char* name) {
                auto* l = pay->findChild<QLabel*>(QLatin1String(name));
                return l ? l->text() : QString();
            };
            // Read before a payment is begun, so it shows what the panel holds on opening: the new
            // contract's 5000, not the first contract's 30000.
            contratual = text("DispContratual");
            pay->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
            typeInto(pay->findChild<QWidget*>(QStringLiteral("NOTAFISCAL")), QStringLiteral("NF-%1").arg(visit));
            typeInto(pay->findChild<QWidget*>(QStringLiteral("VALOR")), QStringLiteral("250"));
            pay->findChild<QAbstractButton*>(QStringLiteral("BitBtn4"))->click();
            registered = text("DispRegistradosT");
            if (visit == 2)
                saveScreenshot(*pay, QStringLiteral("TForm32-new-contract.png"));
            pay->close();
        });
        QVERIFY(w.runCommand(QStringLiteral("sBitBtn12Click")));
        QVERIFY(opened);
        // The panel is the new contract's from the start, and follows each save.
        QCOMPARE(contratual, QStringLiteral("5,000.00"));
        QCOMPARE(registered, visit == 1 ? QStringLiteral("250.00") : QStringLiteral("500.00"));
        QCOMPARE(app.db.scalar(QStringLiteral("SELECT VALOR FROM PAGAMENTOS WHERE CONTRATO = '8/2026' AND NOTAFISCAL = ?"),
                               {QStringLiteral("NF-%1").arg(visit)})
                     .toDouble(),
                 250.0);
        // The main window's totals are current as soon as the window closes.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblRegistradosT"))->text(), registered);
        QCOMPARE(w.findChild<QLineEdit*>(TotalEdits::Registrados)->text(), registered);
    }
    // The first contract still has just its seeded payment, so nothing typed in either visit was
    // written under the wrong key.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE CONTRATO = '7/2026'")).toInt(), 1);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('|'))));
}

void TestCommands::budgetForecastOpensFromItsMenuItem()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    QString seen, title;
    // Runs inside the window that the command below opens. "none" marks the case in which no modal
    // window came up, so that a failure names the cause.
    QTimer::singleShot(0, [&seen, &title] {
        QWidget* forecast = QApplication::activeModalWidget();
        seen = forecast ? forecast->objectName() : QStringLiteral("none");
        if (!forecast)
            return;
        title = forecast->windowTitle();
        forecast->close();
    });
    QVERIFY(w.runCommand(QStringLiteral("Relatriodeprevisooramentria1Click")));
    QCOMPARE(seen, QStringLiteral("TForm93"));
    QCOMPARE(title, QStringLiteral("Relatórios e consultas gerenciais"));
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestCommands::pageShowsWhatAnEditorChanged_data()
{
    // Each row has a command, the window whose opener is replaced, the SQL run in the editor's
    // place, and the label that must then show the given text.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    // Put at the head of both VALUES lists; it must match the key in seedContract(), or the totals
    // of the contract shown would not change.
    const QString key = QStringLiteral("2026, '7/2026', 'Limpeza Sol Ltda'");
    QTest::newRow("programming") << "sBitBtn22Click" << "TForm48"
                                 << "INSERT INTO PROGRAMAPAG (ANO, CONTRATO, ENTIDADE, DATA, NUMORDEM, VALOR) VALUES ("
                                        + key + ", '2026-05-10', '1', 2500)"
                                 << "lblProgramados" << "2,500.00";
    QTest::newRow("payments") << "sBitBtn12Click" << "TForm32"
                              << "INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, NUMORDEM, DATA, MODOUE, "
                                     "VALOR, AGENDADO, PAGTO) VALUES ("
                                     + key + ", '55', 1, '1', '2026-02-01', 'U', 1000, '2026-02-01', '2026-02-05')"
                              << "lblPagosT" << "1,000.00";
    // The seeded contract has ATIVO 0. Setting it to 1 takes it out of the count in Label97, which
    // has to reach 0.
    QTest::newRow("phase counters") << "sBitBtn9Click" << "TForm14" << "UPDATE REGISTRO SET ATIVO = 1" << "Label97" << "0";
}

// What an editor stored shows on the contract page as soon as it closes, without selecting the
// contract again.
void TestCommands::pageShowsWhatAnEditorChanged()
{
    QFETCH(QString, handler);
    QFETCH(QString, window);
    QFETCH(QString, sql);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    TestDatabase& db = app.db;
    // Takes the editor's place: it changes the database while the command runs and returns at
    // once, as if the user had saved and closed. The page must then refresh by itself.
    w.registry().setOpener(window, [&db, sql](WindowContext&) { QVERIFY(db.exec(sql)); });
    auto* figure = w.findChild<QLabel*>(label);
    QVERIFY(figure);
    const QString before = figure->text();
    // The label must not show the expected text already, or the test would pass without any
    // refresh.
    QVERIFY(before != shown);
    QVERIFY(w.runCommand(handler));
    QCOMPARE(figure->text(), shown);
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join("|")));
}

namespace {

// Notes the object names of the top-level windows shown.
class ShownWindows : public QObject {
public:
    QStringList names;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show events also reach child widgets, and only top-level windows count here. The cast is
        // valid because isWidgetType() is tested before it.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            names << watched->objectName();
        // The filter only watches; returning true would keep the event from its window.
        return false;
    }
};

// Where a visible control of `window` lies outside it (scrolled contents excepted), by name.
QStringList outside(QWidget& window)
{
    QStringList cut;
    const QRect area = window.rect();
    // The search covers all levels of children. isVisibleTo() ignores whether the window itself is
    // on screen, and children that are windows of their own are skipped because they have their
    // own place.
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&window) || c->isWindow())
            continue;
        bool scrolled = false;
        // Climbs from the control towards the window and stops at the first scroll area. What lies
        // inside one may reach past the edge, since the user can scroll to it.
        for (QWidget* p = c->parentWidget(); p && p != &window && !scrolled; p = p->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea*>(p) != nullptr;
        if (scrolled)
            continue;
        // Measured in the window's coordinates, however deep the control sits. One that fits its
        // own parent is still reported when that parent reaches over the window's edge.
        const QRect r(c->mapTo(&window, QPoint(0, 0)), c->size());
        if (!area.contains(r))
            cut << (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName());
    }
    return cut;
}

} // namespace

// Every window of the map, opened on a contract as the user opens it, fits the smallest desktop
// with nothing cut: 1280×680 once the desktop's panel is taken off (the test's screen, see
// CMakeLists.txt), of which a window manager's title bar and borders take their share. A window
// opens no larger than that with its frame, and no control lies outside it at that size.
void TestCommands::everyWindowFitsTheSmallestScreen()
{
    // Everything below is measured against this size, so on a screen of any other size the test
    // fails here instead of giving misleading results.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kAvailable);
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    // The window's own size excludes its frame, so the frame's margins come off the desktop first.
    // What is left is the largest size a window may have.
    const QSize screen = kAvailable.shrunkBy(kFrame);
    w.resize(screen);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int page = 0; page < w.Notebook1()->count(); ++page) {
        w.Notebook1()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        // The size was asked for above, but a page whose minimum size is larger pushes the window
        // beyond it again. So each page is measured after its layout has been processed.
        QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
                 qPrintable(QStringLiteral("main window page %1: %2x%3").arg(page).arg(w.width()).arg(w.height())));
        const QStringList cut = outside(w);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("main window page %1: ").arg(page) + cut.join(", ")));
        // The page needs no sideways scrolling, and the contract's year and number read whole.
        for (QScrollArea* area : w.Notebook1()->currentWidget()->findChildren<QScrollArea*>())
            QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("page %1 scrolls sideways by %2").arg(page).arg(area->horizontalScrollBar()->maximum())));
        // The text's width must fit the field's contents with 6 pixels to spare; otherwise the
        // year or the number would be partly hidden.
        for (const char* name : {"DBEdit1", "DBEdit2"})
            if (auto* e = w.Notebook1()->currentWidget()->findChild<QLineEdit*>(QLatin1String(name)); e && e->isVisible())
                QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= e->contentsRect().width() - 6,
                         qPrintable(QStringLiteral("%1 shows part of \"%2\"").arg(QLatin1String(name), e->text())));
    }
    w.Notebook1()->setCurrentIndex(0);

    // Every window shown while an opener runs, whether it waits for the user or closes itself.
    ShownWindows shownWindows;
    qApp->installEventFilter(&shownWindows);
    QStringList failures;
    for (const QString& id : w.registry().windowIds()) {
        const WindowEntry* entry = w.registry().window(id);
        // Windows without an opener only produce a message, so there is nothing to measure.
        if (!entry || !entry->open)
            continue;
        m_prompter.clear();
        shownWindows.names.clear();
        // Remembers the top-level windows that exist already, so that the poll takes only a newly
        // opened modal one for the window under test.
        QSet<QWidget*> before;
        for (QWidget* top : QApplication::topLevelWidgets())
            before.insert(top);
        QString seen;
        QTimer poll;
        poll.setInterval(10);
        // Ticks inside the opened window's own event loop, since openWindow() has not returned
        // yet. It stops at the first new modal window, so each id is measured once.
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || before.contains(modal))
                return;
            poll.stop();
            seen = modal->objectName();
            // As it opens: with its title bar, its bottom edge would fall under the panel.
            const QSize opened = modal->size();
            if (opened.width() > screen.width() || opened.height() > screen.height())
                failures << QStringLiteral("%1 opens at %2x%3, %4x%5 with its frame")
                                .arg(id).arg(opened.width()).arg(opened.height())
                                .arg(opened.grownBy(kFrame).width()).arg(opened.grownBy(kFrame).height());
            // Only ever shrinks: each side becomes the smaller of its present length and the
            // screen's. A window whose minimum is larger stays larger, and the check below reports
            // it.
            modal->resize(modal->width() < screen.width() ? modal->width() : screen.width(),
                          modal->height() < screen.height() ? modal->height() : screen.height());
            QCoreApplication::processEvents();
            const QStringList cut = outside(*modal);
            if (modal->width() > screen.width() || modal->height() > screen.height() || !cut.isEmpty())
                failures << QStringLiteral("%1 (%2x%3): %4").arg(id).arg(modal->width()).arg(modal->height()).arg(cut.join(", "));
            saveScreenshot(*modal, QStringLiteral("fit-%1.png").arg(id));
            // Hiding a modal dialog ends its loop, so openWindow() can return and the next id gets
            // its turn.
            modal->hide();
        });
        poll.start();
        w.openWindow(id);
        poll.stop();
        // Nested modals the window left behind go too.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
        // The window itself opened (not only a message, nor another window in its place), and
        // the check above looked at it.
        if (!shownWindows.names.contains(id))
            failures << QStringLiteral("%1 did not open (shown: %2; told: %3)")
                            .arg(id, shownWindows.names.join(QStringLiteral(", ")), m_prompter.texts().join(QStringLiteral(" | ")));
        else if (seen.isEmpty())
            failures << QStringLiteral("%1 opened and closed before it could be measured").arg(id);
    }
    qApp->removeEventFilter(&shownWindows);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n"))));
    // The session ends as the user ends it, after every window was opened and closed once: the
    // main window closes and is destroyed with what it made (under AddressSanitizer this is the
    // whole session's run, exit included).
    QVERIFY(w.close());
    // The window goes before the session, because it was made with a reference to it.
    app.w.reset();
    app.session.reset();
}

// For user type "C" a guarded command tells the user and opens nothing, while two other commands
// still open their windows. The log of two entries and the empty prompter show that the refusal is
// decided per command and not for the user as a whole.
void TestCommands::consultationUsersAreRefused()
{
    MainWindowRun app(QStringLiteral("C"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm2"), QStringLiteral("TForm45"), QStringLiteral("TForm58")}));
    QVERIFY(!w.runCommand(QStringLiteral("sBitBtn8Click")));
    QCOMPARE(m_prompter.texts(), QStringList{kNoPermission});
    QVERIFY(log->isEmpty());
    // The print and the menus without the mark open for them too.
    m_prompter.clear();
    QVERIFY(w.runCommand(QStringLiteral("sBitBtn16Click")));
    QVERIFY(w.runCommand(QStringLiteral("Aditivosvencidosavencereinativos1Click")));
    QCOMPARE(log->size(), 2);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestCommands::rightsDisableButtonsAndTheirKeys()
{
    // The user has the right to fines but not to amendments, payments, events or guarantees.
    // Buttons, keys, double clicks and direct commands are each tried against that one set of
    // rights.
    MainWindowRun app(QStringLiteral("U"), [](TestDatabase& db) {
        seedContract(db);
        // No right to amendments, payments, events, guarantees; fines allowed.
        QVERIFY(db.exec(QStringLiteral("UPDATE USUARIOS SET AAD = 'N', APA = 'N', AEV = 'N', AGA = 'N', AMU = 'S' "
                                       "WHERE NOME = 'gestor'")));
    });
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm2"), QStringLiteral("TForm31"), QStringLiteral("TForm32"),
                                                  QStringLiteral("TForm14"), QStringLiteral("TForm36")}));
    auto* amendments = w.findChild<QPushButton*>(QStringLiteral("sBitBtn8"));
    QVERIFY(!amendments->isEnabled());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("sBitBtn13"))->isEnabled());
    w.Notebook1()->setCurrentIndex(1);
    auto* field = w.findChild<QLineEdit*>(QStringLiteral("DBEdit10"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F3);
    QTest::keyClick(field, Qt::Key_F8);
    // F3 asks for amendments and F8 for fines. Both keys were pressed and one window opened, so F3
    // was stopped although it never touches the disabled button.
    QCOMPARE(log->size(), 1);
    QCOMPARE(log->first().id, QStringLiteral("TForm31"));
    // The grids' double clicks and the commands themselves go through the same check.
    m_prompter.clear();
    // The signal is sent with an invalid index because the empty grids have no row to click. These
    // five double clicks and the command after them make up the six refusals counted below.
    for (const char* grid : {"DBGrid2", "DBGrid11", "DBGrid8", "DBGrid6", "DBGrid10"}) {
        auto* g = child<QTableView>(*w.Notebook1()->widget(1), QLatin1String(grid));
        QVERIFY2(g, grid);
        Q_EMIT g->doubleClicked(QModelIndex());
    }
    QVERIFY(!w.runCommand(QStringLiteral("sBitBtn12Click")));
    QCOMPARE(log->size(), 1);
    QCOMPARE(m_prompter.texts(), QStringList(6, kNoPermission));
    // DBGrid1 belongs to something this user may open, so its double click adds the second entry
    // to the log.
    Q_EMIT child<QTableView>(*w.Notebook1()->widget(1), QStringLiteral("DBGrid1"))->doubleClicked(QModelIndex());
    QCOMPARE(log->size(), 2);
}

void TestCommands::commitmentNotesFollowTheRightOnEveryRoute_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ane");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("user with the notes right") << "U" << "S" << true;
    QTest::newRow("user without it") << "U" << "N" << false;
    // The administrator is refused as well: the notes depend on the ANE right alone, not on the
    // type of user.
    QTest::newRow("administrator without it") << "A" << "N" << false;
}

void TestCommands::commitmentNotesFollowTheRightOnEveryRoute()
{
    QFETCH(QString, type);
    QFETCH(QString, ane);
    QFETCH(bool, allowed);
    MainWindowRun app(type, [ane](TestDatabase& db) {
        seedContract(db);
        // The settings show the notes; only the right decides.
        QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET VERNOTAEMPENHO = 'S'")));
        // Written before the login, so the session reads the right with the user.
        QVERIFY(db.exec(QStringLiteral("UPDATE USUARIOS SET ANE = ? WHERE NOME = 'gestor'"), {ane}));
    });
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm85"), QStringLiteral("TForm112"), QStringLiteral("TForm113")}));
    QMenu* notesMenu = nullptr;
    for (QMenu* m : w.findChildren<QMenu*>())
        if (m->title() == QLatin1String("Notas de Empenho"))
            notesMenu = m;
    QVERIFY(notesMenu);
    QCOMPARE(notesMenu->menuAction()->isVisible(), allowed);
    // Showing a contract applies the display settings again: they never bring back what the
    // right hides.
    QVERIFY(w.MostraContrato());
    QWidget* page = w.Notebook1()->widget(1);
    auto* button = child<QPushButton>(*page, QStringLiteral("sBitBtn19"));
    QVERIFY(button);
    // Asks whether the button would show if its page did, so the answer does not depend on which
    // page is current.
    QCOMPARE(button->isVisibleTo(page), allowed);
    QCOMPARE(child<QWidget>(*page, QStringLiteral("Panel12"))->isVisibleTo(page), allowed);
    QCOMPARE(notesMenu->menuAction()->isVisible(), allowed);
    saveScreenshot(w, QStringLiteral("main-notes-%1-%2.png").arg(type, ane));

    // Every route: the button, the command a key or double click runs, and the two menu items.
    m_prompter.clear();
    // A hidden button cannot be clicked, so in the refused cases its command is run directly. That
    // is the way a key or a double click would reach it.
    if (allowed)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QVERIFY(!w.runCommand(QStringLiteral("sBitBtn19Click")));
    const QStringList menuItems{QStringLiteral("Relaodenotasdeempenhoporperodo1"), QStringLiteral("Relaodecontratosativosxnotasdeempenho1")};
    // With the button above, these two items make three routes: either three windows in the log or
    // three refusals in the prompter.
    for (const QString& item : menuItems) {
        QAction* action = nullptr;
        for (QAction* a : notesMenu->actions())
            if (a->objectName() == item)
                action = a;
        QVERIFY2(action, qPrintable(item));
        QCOMPARE(notesMenu->menuAction()->isEnabled(), allowed);
        QCOMPARE(w.runCommand(item + QStringLiteral("Click")), allowed);
    }
    if (allowed) {
        QCOMPARE(log->size(), 3);
        QCOMPARE(log->first().id, QStringLiteral("TForm85"));
        QCOMPARE(log->first().contrato, QStringLiteral("7/2026"));
        QVERIFY(m_prompter.texts().isEmpty());
    } else {
        QVERIFY(log->isEmpty());
        QCOMPARE(m_prompter.texts(), QStringList(3, kNoPermission));
    }
}

void TestCommands::consultationUsersAreToldOnTheirKeys()
{
    MainWindowRun app(QStringLiteral("C"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm2"), QStringLiteral("TForm14"), QStringLiteral("TForm15"),
                                                  QStringLiteral("TForm16"), QStringLiteral("TForm32"), QStringLiteral("TForm31"),
                                                  QStringLiteral("TForm20"), QStringLiteral("TForm36")}));
    w.Notebook1()->setCurrentIndex(1);
    w.activateWindow();
    auto* field = child<QLineEdit>(*w.Notebook1()->widget(1), QStringLiteral("DBEdit10"));
    field->setFocus();
    // F3 to F10 have consecutive key codes, which makes eight keys. Each must be answered with its
    // own refusal, hence the eight equal texts expected below.
    for (int key = Qt::Key_F3; key <= Qt::Key_F10; ++key)
        QTest::keyClick(field, Qt::Key(key));
    QVERIFY(log->isEmpty());
    QCOMPARE(m_prompter.texts(), QStringList(8, kNoPermission));
}

void TestCommands::nothingOpensWithoutAContract()
{
    MainWindowRun app(QStringLiteral("A"), noContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm2"), QStringLiteral("TForm97"), QStringLiteral("TForm65")}));
    // The contract's own command does nothing and says nothing when there is no contract. The two
    // menu reports below each give a reason instead.
    QVERIFY(!w.runCommand(QStringLiteral("sBitBtn8Click")));
    QVERIFY(m_prompter.shown().isEmpty());
    // The reports of the menu say why nothing opens: no contract, an empty entity register.
    QVERIFY(!w.runCommand(QStringLiteral("Apostilamentos1Click")));
    QVERIFY(!w.runCommand(QStringLiteral("Entidadescontratuais2Click")));
    QVERIFY(log->isEmpty());
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Nenhum registro para ser apresentado!"),
                                              QStringLiteral("Nenhuma entidade cadastrada")}));
    // An empty register is ordinary news for the user, so neither message may come as a warning or
    // a question.
    for (const ScriptedPrompter::Shown& shown : m_prompter.shown())
        QCOMPARE(shown.kind, QStringLiteral("information"));
}

void TestCommands::functionKeysWorkWhileAFieldHasTheFocus()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm2"), QStringLiteral("TForm32"), QStringLiteral("TForm45")}));
    w.Notebook1()->setCurrentIndex(1);
    w.activateWindow();
    auto* field = child<QLineEdit>(*w.Notebook1()->widget(1), QStringLiteral("DBEdit10"));
    QVERIFY(field);
    field->setFocus();
    // The keys go to the field that has the focus, not to the window, and must still reach the
    // commands: F3 opens TForm2, F7 TForm32 and F11 TForm45, in the order of the log.
    QTest::keyClick(field, Qt::Key_F3);
    QTest::keyClick(field, Qt::Key_F7);
    QTest::keyClick(field, Qt::Key_F11);
    QCOMPARE(log->size(), 3);
    QCOMPARE(log->at(0).id, QStringLiteral("TForm2"));
    QCOMPARE(log->at(1).id, QStringLiteral("TForm32"));
    QCOMPARE(log->at(2).id, QStringLiteral("TForm45"));
    // End asks whether to end the program; No keeps it running.
    QTest::keyClick(field, Qt::Key_End);
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Tem certeza que deseja encerrar o sistema ?")});
    QVERIFY(w.isVisible());
}

void TestCommands::gridDoubleClicksOpenTheirEditors()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm14"), QStringLiteral("TForm20")}));
    // The grid's name leads to the same handler name that a button would run, so double clicks
    // pass the same checks as the other routes.
    QCOMPARE(ContractPages::recordsCommand(QStringLiteral("DBGrid12")), QStringLiteral("sBitBtn14Click"));
    // The events' grid is empty: its double click opens the editor on the contract all the same.
    auto* events = child<QTableView>(*w.Notebook1()->widget(1), QStringLiteral("DBGrid6"));
    QVERIFY(events);
    Q_EMIT events->doubleClicked(QModelIndex());
    QCOMPARE(log->size(), 1);
    QCOMPARE(log->first().id, QStringLiteral("TForm14"));
    QCOMPARE(log->first().contrato, QStringLiteral("7/2026"));
    // The solutions' and the phases' tabs are there too, with their editors.
    auto* tabs = child<QTabWidget>(*w.Notebook1()->widget(1), QStringLiteral("PageControl1"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QVERIFY2(titles.contains(QStringLiteral("Soluções")) && titles.contains(QStringLiteral("Fases")), qPrintable(titles.join(',')));
    // Replaces the opener of TForm20 a second time, so its window is now noted in `more` and no
    // longer in `log`. The counts below therefore start at zero.
    std::unique_ptr<QList<Opened>> more(record(w, {QStringLiteral("TForm20"), QStringLiteral("TForm2")}));
    Q_EMIT child<QTableView>(*w.Notebook1()->widget(1), QStringLiteral("DBGrid12"))->doubleClicked(QModelIndex());
    Q_EMIT child<QTableView>(*w.Notebook1()->widget(1), QStringLiteral("DBGrid13"))->doubleClicked(QModelIndex());
    QCOMPARE(more->size(), 2);
    QCOMPARE(more->at(0).id, QStringLiteral("TForm20"));
    QCOMPARE(more->at(1).id, QStringLiteral("TForm2"));
}

void TestCommands::mailParametersRowIsCreatedOnce()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    std::unique_ptr<QList<Opened>> log(record(w, {QStringLiteral("TForm46")}));
    // Run twice on the same contract: the window opens both times, but the second run must find
    // the row made by the first instead of adding another.
    QVERIFY(w.runCommand(QStringLiteral("sBitBtn48Click")));
    QVERIFY(w.runCommand(QStringLiteral("sBitBtn48Click")));
    QCOMPARE(log->size(), 2);
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PARAMETRIZA")).toInt(), 1);
    // Joins three flags into one text. In SQL a null in any of them would make the whole result
    // null, so "NNN" also shows that all three were filled in.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT TERMINOCONTRATO || GARANTIAVENCE || PAGTONF FROM PARAMETRIZA "
                                          "WHERE ANO = 2026 AND CONTRATO = '7/2026' AND ENTIDADE = 'Limpeza Sol Ltda'"))
                 .toString(),
             QStringLiteral("NNN"));
}

void TestCommands::entityDataPanel()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    ContractPages& pages = *w.contractPages();
    w.Notebook1()->setCurrentIndex(1);
    // DADOSENTIDADE has no row for the contract's entity yet, so the panel must stay hidden and
    // the user be told. The same call after the insert below shows the panel without a message.
    pages.SpeedButton33Click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Dados da entidade não cadastrados")});
    auto* panel = child<QWidget>(w, QStringLiteral("Panel4"));
    QVERIFY(!panel->isVisible());

    m_prompter.clear();
    QVERIFY(app.db.insert(QStringLiteral("DADOSENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Limpeza Sol Ltda")},
                                                           {QStringLiteral("CNPJCPF"), QStringLiteral("12.345.678/0001-90")}}));
    pages.SpeedButton33Click();
    QVERIFY(m_prompter.texts().isEmpty());
    QVERIFY(panel->isVisible());
    QStringList shown;
    // Gathers the text of every label in the panel, so the check does not depend on which label
    // shows the number.
    for (QLabel* l : panel->findChildren<QLabel*>())
        shown << l->text();
    QVERIFY(shown.contains(QStringLiteral("12.345.678/0001-90")));
    saveScreenshot(w, QStringLiteral("entity-panel.png"));
    pages.Button1Click();
    QVERIFY(!panel->isVisible());
}

void TestCommands::recordsPanelFoldsAndOpens()
{
    MainWindowRun app(QStringLiteral("A"), seedContract);
    MainWindow& w = *app.w;
    w.Notebook1()->setCurrentIndex(1);
    auto* fold = w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton32"));
    auto* open = w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton31"));
    // The records start unfolded. Of the two buttons just one is visible at a time, the one for
    // the step that can be taken next, and each click must swap them.
    QVERIFY(w.contractPages()->recordsExpanded());
    QVERIFY(fold->isVisible() && !open->isVisible());
    fold->click();
    QVERIFY(!w.contractPages()->recordsExpanded());
    QVERIFY(!fold->isVisible() && open->isVisible());
    open->click();
    QVERIFY(w.contractPages()->recordsExpanded());
}

void TestCommands::lookupButtonsWriteThePickedValue()
{
    MainWindowRun app(QStringLiteral("A"), [](TestDatabase& db) {
        seedContract(db);
        for (const char* modality : {"Concorrência", "Pregão eletrônico"})
            QVERIFY(db.insert(QStringLiteral("PROCESSO"), {{QStringLiteral("PROCESSO"), QString::fromUtf8(modality)}}));
    });
    MainWindow& w = *app.w;
    Dataset* r = app.session->DM()->tblRegistros;
    // "Fecha": the field keeps its value.
    setLookupRunner([](LookupDialog& d) { d.closeButton()->click(); });
    QVERIFY(w.runCommand(QStringLiteral("SpeedButton10Click")));
    // Null and empty both count as untouched, since either may stand for a field that was never
    // filled.
    QVERIFY(r->isNull(QStringLiteral("MODALIDADELICITA")) || r->asString(QStringLiteral("MODALIDADELICITA")).isEmpty());
    // A pick writes the value into the contract row in edit state.
    setLookupRunner([](LookupDialog& d) {
        // Only "Pregão eletrônico" matches "preg", so the first row left by the search is the one
        // to pick. The runner works on the dialog directly and needs no timer.
        d.searchEdit()->setText(QStringLiteral("preg"));
        d.grid()->setCurrentIndex(d.query()->model()->index(0, 0));
        d.pick();
    });
    QVERIFY(w.runCommand(QStringLiteral("SpeedButton10Click")));
    // Takes the test's runner away, so that later cases do not have their lookups answered by it.
    setLookupRunner({});
    // The pick changes the row but does not save it; the contract stays in edit state until the
    // user saves or cancels.
    QVERIFY(r->isEditing());
    QCOMPARE(r->asString(QStringLiteral("MODALIDADELICITA")), QStringLiteral("Pregão eletrônico"));
    QCOMPARE(w.state().ModoConsulta, 10);
}

void TestCommands::aContractPickedInTheOverviewIsShown()
{
    MainWindowRun app(QStringLiteral("A"), [](TestDatabase& db) {
        // A second contract, of another year and entity, so that a change of the contract shown
        // can be seen.
        QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("2/2025")},
                                                     {QStringLiteral("ENTIDADE"), QStringLiteral("Papelaria Lua")}, {QStringLiteral("ATIVO"), 0}}));
        seedContract(db);
    });
    MainWindow& w = *app.w;
    w.registry().setOpener(QStringLiteral("TForm5"), [](WindowContext& c) {
        // Does what picking a row in the overview does: it leaves the contract's key in the shared
        // state and sets the flag saying that one was chosen.
        c.state().AnoAtual = 2025;
        c.state().ContratoAtual = QStringLiteral("2/2025");
        c.state().EntidadeAtual = QStringLiteral("Papelaria Lua");
        c.state().ContratoEscolhido = true;
    });
    QVERIFY(w.runCommand(QStringLiteral("Verificador1ItemClick")));
    // The flag must be cleared once the contract is shown; left set, it would still report a
    // choice after a later window closed without one.
    QVERIFY(!w.state().ContratoEscolhido);
    QCOMPARE(app.session->DM()->tblRegistros->asString(QStringLiteral("CONTRATO")), QStringLiteral("2/2025"));
    QCOMPARE(w.Notebook1()->currentIndex(), 1);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
