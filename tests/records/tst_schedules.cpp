/*
 * Exercises the shipments window, over EMBARQUE, and the programmed payments window, over
 * PROGRAMAPAG, much as a user would work them. A contract is stored and opened in a session, a
 * window is created on that session, and then its fields and buttons, or the dataset behind them,
 * are driven. Results are read from the dataset, from the summary figures on screen and from
 * counts of stored rows. The contract has to be open before the window is created, since both
 * windows work on the contract in hand. The last test goes through the main window and its
 * registry instead.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"
#include "../mainwindow/LoginFixture.h"

#include "ChildEditor.h"
#include "ProgrammingWindow.h"
#include "ShipmentsWindow.h"
#include "WindowRegistry.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTest>

// Declared by hand, so a parameter type that differs from the definition's would compile here and
// fail only at link time.
void registerShipmentProgrammingWindows(WindowRegistry& registry);

namespace {

// Year, contract and entity together identify a contract, and its shipments and payments repeat
// all three.
const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-01");
const QString kEntidade = QStringLiteral("ACME LTDA");

// Starts from the key of the test contract and adds the fields given: {{"NUMERO", 7}} yields ANO,
// CONTRATO, ENTIDADE and NUMERO. A field given under one of the key names would replace the key's
// value.
QVariantMap contractRow(const QVariantMap& more = {})
{
    QVariantMap row{{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade}};
    row.insert(more);
    return row;
}

} // namespace

// The tests share no members. Each builds its own run with its own database, so counts over a
// whole table and numbers that start at 1 hold whatever ran before.
class SchedulesTest : public QObject {
    Q_OBJECT

private slots:
    // ---- shipments ---------------------------------------------------------------------------

    // Two shipments of one contract are stored (each its own number) and the summary counts only
    // those with a value, and as paid those with a payment date.
    void twoShipmentsAreStoredAndSummed()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}}));
        // Stored before the contract is opened, so the window finds it. Its number 7 makes the
        // next one 8, and its value 0 keeps it out of the summary although it has a row in the
        // grid.
        QVERIFY(run.db.insert("EMBARQUE", contractRow({{"NUMERO", 7}, {"VALOR", "0"}, {"FORNECEDOR", "ZERO SA"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        // Declared after run, so the window is destroyed before the session and the dataset it
        // works on.
        std::unique_ptr<ChildEditor> w(createShipmentsWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm63"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Cadastramento de informações sobre importação"));
        // Only the shipment without value: the whole contract value is available.
        QCOMPARE(shipmentFigure(*w, "Qt programado"), QStringLiteral("0"));
        QCOMPARE(shipmentFigure(*w, "Valor disponível para embarque"), QStringLiteral("10,000.00"));
        QCOMPARE(shipmentFigure(*w, "Valor disponível para pagamento"), QStringLiteral("10,000.00"));

        // The dataset comes from run.dm(), not from the window, so d stays usable after w closes
        // and serves the second window too.
        Dataset* d = run.dm()->TblEmbarque;
        w->findChild<QPushButton*>("Novo")->click();
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asInteger("NUMERO"), 8);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        // Focus may arrive only once events are processed, so this waits for it. An editor can
        // consist of several widgets, and focus on a child counts as well.
        QTRY_VERIFY(w->editor("PREVISTO")->isAncestorOf(QApplication::focusWidget()) || w->editor("PREVISTO")->hasFocus());
        d->setValue("FORNECEDOR", "FORN A");
        d->setValue("PAGTO", QDate(2024, 3, 10));
        // The value goes through the editor to test the way from typed text to money; the other
        // fields are set on the dataset directly.
        typeInto(w->editor("VALOR"), "1000");
        QCOMPARE(d->asMoney("VALOR"), Money::fromInt(1000));
        // The summary reads stored rows: the typed value shows once the row is stored.
        QCOMPARE(shipmentFigure(*w, "Qt programado"), QStringLiteral("0"));

        // "Novo" stores the shipment in hand before it begins the next one: the number moves on to
        // 9 and the summary from 0 to 1.
        w->findChild<QPushButton*>("Novo")->click();
        QCOMPARE(d->asInteger("NUMERO"), 9);
        QCOMPARE(shipmentFigure(*w, "Qt programado"), QStringLiteral("1"));
        d->setValue("FORNECEDOR", "FORN B");
        d->setValue("VALOR", 500);
        saveScreenshot(*w, QStringLiteral("TForm63.png"));
        // Shipment 9 is still pending here, and closing has to store it.
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!w->isVisible());
        // The messages double as the failure text, so a refused store tells its reason in the test
        // log.
        QVERIFY2(run.prompter.texts().isEmpty(), qPrintable(run.prompter.texts().join("|")));
        QCOMPARE(run.count("SELECT COUNT(*) FROM EMBARQUE WHERE CONTRATO = ? AND NUMERO IN (8, 9)", {kContrato}), 2);

        std::unique_ptr<ChildEditor> again(createShipmentsWindow(*run.session));
        showWindow(*again);
        QCOMPARE(shipmentFigure(*again, "Qt programado"), QStringLiteral("2"));
        // 1,000 + 500 = 1,500, which leaves 8,500 of the 10,000 for shipment. Only number 8 has a
        // payment date, so 1,000 counts as paid and 9,000 stays available for payment.
        QCOMPARE(shipmentFigure(*again, "Total programado"), QStringLiteral("1,500.00"));
        QCOMPARE(shipmentFigure(*again, "Valor disponível para embarque"), QStringLiteral("8,500.00"));
        QCOMPARE(shipmentFigure(*again, "Total pago"), QStringLiteral("1,000.00"));
        QCOMPARE(shipmentFigure(*again, "Valor disponível para pagamento"), QStringLiteral("9,000.00"));
        // The grid lists number 7 too, which the summary leaves out for want of a value.
        QCOMPARE(again->grid()->model()->rowCount(), 3);

        // Clearing the payment date gives the value back to what is available for payment.
        QVERIFY(d->locate("NUMERO", 8));
        // Works on the current record, hence the locate() before it.
        again->findChild<QToolButton*>("SpeedButton5")->click();
        QVERIFY(d->value("PAGTO").isNull());
        // The button changes the dataset only; the figures read stored rows, so they move after
        // this post and not before.
        QVERIFY(d->post());
        QCOMPARE(shipmentFigure(*again, "Total pago"), QStringLiteral("0.00"));
        QCOMPARE(shipmentFigure(*again, "Valor disponível para pagamento"), QStringLiteral("10,000.00"));

        // Deleting asks, and the summary follows.
        run.prompter.answer(true);
        again->findChild<QPushButton*>("Exclui")->click();
        QCOMPARE(run.prompter.texts().last(), QStringLiteral("Vai excluir esta programação de embarque?"));
        // Number 9 is left as the only shipment with a value.
        QCOMPARE(shipmentFigure(*again, "Qt programado"), QStringLiteral("1"));
        again->findChild<QPushButton*>("Fecha")->click();
    }

    // A first shipment begun by typing, without "Nova", belongs to the contract like one begun by
    // "Nova": closing stores it, whether by "Fecha" or by Esc, without asking for the key.
    void shipmentBegunByTypingIsStoredOnClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Fecha") << false;
        QTest::newRow("Esc") << true;
    }
    void shipmentBegunByTypingIsStoredOnClose()
    {
        QFETCH(bool, escape);
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        std::unique_ptr<ChildEditor> w(createShipmentsWindow(*run.session));
        showWindow(*w);
        // Without "Novo", the first typed field has to begin the record and give it the contract's
        // key and number 1, which the query below looks for.
        typeInto(w->editor("DATA"), "10/02/2024");
        typeInto(w->editor("MOEDA"), "USD");
        if (escape)
            QTest::keyClick(w->editor("MOEDA"), Qt::Key_Escape);
        else
            w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY2(!w->isVisible(), qPrintable(run.prompter.texts().join("|")));
        QVERIFY2(run.prompter.texts().isEmpty(), qPrintable(run.prompter.texts().join("|")));
        // The day comes first in the typed date, so 10/02/2024 is stored as 2024-02-10.
        QCOMPARE(run.count("SELECT COUNT(*) FROM EMBARQUE WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                           "AND MOEDA = 'USD' AND DATA = '2024-02-10' AND NUMERO = 1",
                           {kAno, kContrato, kEntidade}),
                 1);
    }

    // A shipment that cannot be stored says why and keeps the window open.
    void shipmentPostErrorIsShown()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        std::unique_ptr<ChildEditor> w(createShipmentsWindow(*run.session));
        showWindow(*w);
        // The contract has no shipments yet, so the new one takes number 1 now, before the other
        // row occupies it.
        w->findChild<QPushButton*>("Novo")->click();
        Dataset* d = run.dm()->TblEmbarque;
        // Another program stores number 1 meanwhile.
        QVERIFY(run.db.insert("EMBARQUE", contractRow({{"NUMERO", 1}})));
        // The row was inserted past the dataset, which still holds number 1 for its own record.
        // The collision shows only when "Fecha" tries to store it.
        d->setValue("VALOR", 10);
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(w->isVisible());
        QVERIFY(!run.prompter.texts().isEmpty());
        // Drops the record that cannot be stored. With nothing pending, the second "Fecha" closes
        // the window.
        d->cancel();
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // ---- programmed payments -----------------------------------------------------------------

    // Verifica never finds the row in hand, and a second payment of the same date and order gives
    // way to the stored one.
    void verificaDuplicateBothWays()
    {
        EditorRun run;
        // A new payment starts with the 800 of VLINICIAL, while the stored one has 300 and later
        // 350, so the amount tells which row is in hand.
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}, {"VLINICIAL", "800"}}));
        QVERIFY(run.db.insert("PROGRAMAPAG", contractRow({{"DATA", QDate(2024, 3, 1)}, {"NUMORDEM", "S/N"}, {"VALOR", "300"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        std::unique_ptr<ChildEditor> w(createProgrammingWindow(*run.session, ProgrammingOpeners{}));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm48"));
        Dataset* d = run.dm()->TblProgramaPG;

        // The stored row, edited and checked again: it keeps its edits.
        QVERIFY(d->edit());
        d->setValue("VALOR", 350);
        // The date and order match the stored row because this is that row. Taking it for a
        // duplicate would lose the edited 350.
        Verifica(*w);
        QCOMPARE(d->state(), Dataset::State::Edit);
        QCOMPARE(d->asMoney("VALOR"), Money::fromInt(350));
        QVERIFY(d->post());

        // A new payment on the same date without order: it goes, the stored one is shown.
        w->findChild<QPushButton*>("Novo")->click();
        QCOMPARE(d->state(), Dataset::State::Insert);
        // The monthly value of the contract is proposed before anything is typed.
        QCOMPARE(d->asMoney("VALOR"), Money::fromInt(800));
        d->setValue("DATA", QDate(2024, 3, 1));
        d->setValue("NUMORDEM", "S/N");
        // Date and order now equal those of the stored payment: the pending insert is dropped and
        // the stored row comes up in edit state. Its 350, in place of 800, shows which one it is.
        Verifica(*w);
        QCOMPARE(d->state(), Dataset::State::Edit);
        QCOMPARE(d->asDate("DATA"), QDate(2024, 3, 1));
        QCOMPARE(d->asMoney("VALOR"), Money::fromInt(350));
        // The order of the row found is also left in the shared state.
        QCOMPARE(run.state().OrdemEscolhida, QStringLiteral("S/N"));
        // "S/N" is no order: nothing was asked.
        QVERIFY(run.prompter.texts().isEmpty());
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!w->isVisible());
        // A single row after closing shows that the dropped payment was not stored on the way out.
        QCOMPARE(run.count("SELECT COUNT(*) FROM PROGRAMAPAG"), 1);
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT VALOR FROM PROGRAMAPAG")), Money::fromInt(350));
    }

    // An order number no order has: Yes begins the order with the payment's date and its value is
    // typed in the panel; No keeps the payment with that number.
    void orderCreationQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("sim") << true;
        QTest::newRow("não") << false;
    }
    void orderCreationQuestion()
    {
        QFETCH(bool, yes);
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        std::unique_ptr<ChildEditor> w(createProgrammingWindow(*run.session, ProgrammingOpeners{}));
        showWindow(*w);
        Dataset* d = run.dm()->TblProgramaPG;
        w->findChild<QPushButton*>("Novo")->click();
        d->setValue("DATA", QDate(2024, 5, 2));
        d->setValue("VALOR", 1200);
        // Set before typing, because entering the number raises the question at once.
        run.prompter.answer(yes);
        typeInto(w->editor("NUMORDEM"), "of-9");
        // The letters are turned to capitals, and the queries below search for them in that form.
        QCOMPARE(d->asString("NUMORDEM"), QStringLiteral("OF-9"));
        QCOMPARE(run.prompter.texts(), QStringList{"Ordem de fornecimento/serviço não existe. Deseja criar ?"});
        QCOMPARE(orderPanelVisible(*w), yes);
        if (yes) {
            // The search starts at the panel, so a widget of the same name in the rest of the
            // window is not taken by mistake.
            QWidget* value = w->findChild<QWidget*>("SMFramePanel1")->findChild<QWidget*>("XDBNumEdit2");
            QVERIFY(value);
            value->setFocus();
            // If the editor has passed the focus to a widget inside it, the keys must go to that
            // one; otherwise they go to the editor itself.
            QWidget* inner = value->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : value;
            QTest::keyClicks(inner, "5000");
            saveScreenshot(*w, QStringLiteral("TForm48-ordem.png"));
            // Return completes the panel: it hides, and the order is stored with the payment's
            // date, 2 May 2024, which was not typed there.
            QTest::keyClick(inner, Qt::Key_Return);
            QVERIFY(!orderPanelVisible(*w));
            QCOMPARE(run.count("SELECT COUNT(*) FROM ORDEMFORNECE WHERE NUMORDEM = 'OF-9' AND DATA = ? AND VALOR = 5000",
                               {QDate(2024, 5, 2)}),
                     1);
        }
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!w->isVisible());
        // The payment keeps OF-9 under either answer; only the row in ORDEMFORNECE depends on it.
        QCOMPARE(run.count("SELECT COUNT(*) FROM PROGRAMAPAG WHERE NUMORDEM = 'OF-9' AND VALOR = 1200"), 1);
        QCOMPARE(run.count("SELECT COUNT(*) FROM ORDEMFORNECE"), yes ? 1 : 0);
        if (yes) {
            std::unique_ptr<ChildEditor> again(createProgrammingWindow(*run.session, ProgrammingOpeners{}));
            showWindow(*again);
            // The order of 5,000 has 1,200 used, which leaves 3,800. The contract has 10,000 -
            // 1,200 = 8,800 left to program, and the full 10,000 for payment, since a programmed
            // payment is not yet a paid one.
            QCOMPARE(programmingFigure(*again, "Total"), QStringLiteral("5,000.00"));
            QCOMPARE(programmingFigure(*again, "Valor utilizado"), QStringLiteral("1,200.00"));
            QCOMPARE(programmingFigure(*again, "Saldo disponível"), QStringLiteral("3,800.00"));
            QCOMPARE(programmingFigure(*again, "Qt programado"), QStringLiteral("1"));
            QCOMPARE(programmingFigure(*again, "Valor disponível para programação"), QStringLiteral("8,800.00"));
            QCOMPARE(programmingFigure(*again, "Valor disponível para pagamento"), QStringLiteral("10,000.00"));
            again->findChild<QPushButton*>("Fecha")->click();
        }
    }

    // "Importa OF" closed without a pick leaves today's payment of the monthly value, without order;
    // a pick dates it with the order.
    void importOrder()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}, {"VLINICIAL", "800"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        bool pick = false;
        ProgrammingOpeners openers;
        // Plays the part of the window where an order is chosen: it leaves the choice in the
        // shared state and tells by its result whether there is one. pick is captured by
        // reference, so the test can change the outcome between two clicks.
        openers.orders = [&pick](Session& s, QWidget*) {
            if (pick) {
                s.state.OrdemEscolhida = QStringLiteral("OF-1");
                s.state.DataOrdemEscolhida = QDate(2024, 6, 1);
            }
            return pick;
        };
        std::unique_ptr<ChildEditor> w(createProgrammingWindow(*run.session, openers));
        showWindow(*w);
        Dataset* d = run.dm()->TblProgramaPG;
        // The opener returns false, yet a payment is begun, with today's date and the 800 of
        // VLINICIAL.
        w->findChild<QPushButton*>("sButton4")->click();
        QCOMPARE(d->asDate("DATA"), Clock::today());
        QCOMPARE(d->asMoney("VALOR"), Money::fromInt(800));
        pick = true;
        // Begins a second payment, this time from the order. The one before must be stored along
        // the way, as the counts at the end require both.
        w->findChild<QPushButton*>("sButton4")->click();
        QCOMPARE(d->asDate("DATA"), QDate(2024, 6, 1));
        QCOMPARE(d->asString("NUMORDEM"), QStringLiteral("OF-1"));
        saveScreenshot(*w, QStringLiteral("TForm48.png"));
        w->findChild<QPushButton*>("Fecha")->click();
        QVERIFY(!w->isVisible());
        // A payment without an order is stored with the text S/N in NUMORDEM, so the query can
        // look for that value.
        QCOMPARE(run.count("SELECT COUNT(*) FROM PROGRAMAPAG WHERE DATA = ? AND NUMORDEM = 'S/N'", {Clock::today()}), 1);
        QCOMPARE(run.count("SELECT COUNT(*) FROM PROGRAMAPAG WHERE NUMORDEM = 'OF-1'"), 1);
    }

    // "I" without an order number asks for it.
    void orderPaymentsNeedANumber()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "10000"}}));
        QVERIFY(run.db.insert("PROGRAMAPAG", contractRow({{"DATA", QDate(2024, 3, 1)}, {"NUMORDEM", "OF-2"}, {"VALOR", "300"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 10000));
        QString opened;
        ProgrammingOpeners openers;
        // Copies the number at the moment of the call, so opened stays empty if the opener is not
        // reached.
        openers.orderPayments = [&opened](Session& s, QWidget*) { opened = s.state.OrdemEscolhida; };
        std::unique_ptr<ChildEditor> w(createProgrammingWindow(*run.session, openers));
        showWindow(*w);
        // The row in hand carries OF-2, so the button puts that number in OrdemEscolhida before it
        // calls the opener.
        w->findChild<QToolButton*>("SpeedButton6")->click();
        QCOMPARE(opened, QStringLiteral("OF-2"));
        w->findChild<QPushButton*>("Fecha")->click();
    }

    // ---- the registry ------------------------------------------------------------------------

    void registryOpensBothOnTheContractInHand()
    {
        // A separate registry, used for the captions only; the windows below are opened through
        // the main window's own.
        WindowRegistry r;
        registerShipmentProgrammingWindows(r);
        QCOMPARE(r.window("TForm63")->caption, QStringLiteral("Cadastramento de informações sobre importação"));
        QCOMPARE(r.window("TForm48")->caption, QStringLiteral("Programação de pagamentos"));

        AdminRun run;
        QVERIFY(run.window->startedUp());
        QVERIFY(run.db.insert("REGISTRO", contractRow({{"TOTALCT", "30000"}})));
        // This contract has the same year and entity and differs in CONTRATO alone. Each table
        // gets one row of either contract, so a window that ignored CONTRATO would show two.
        QVERIFY(run.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade}}));
        QVERIFY(run.db.insert("EMBARQUE", contractRow({{"NUMERO", 1}, {"FORNECEDOR", "MEU"}, {"VALOR", "100"}})));
        QVERIFY(run.db.insert("EMBARQUE", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade}, {"NUMERO", 1},
                                           {"FORNECEDOR", "ALHEIO"}}));
        QVERIFY(run.db.insert("PROGRAMAPAG", contractRow({{"DATA", QDate(2024, 3, 1)}, {"NUMORDEM", "MINHA"}, {"VALOR", "200"}})));
        QVERIFY(run.db.insert("PROGRAMAPAG", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade},
                                              {"DATA", QDate(2024, 3, 1)}, {"NUMORDEM", "ALHEIA"}}));
        SharedState& s = run.window->state();
        // The three key fields have to be in the shared state before MostraContrato(), which
        // brings up the contract they name.
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        QVERIFY(run.window->MostraContrato());

        const QList<QPair<QString, QString>> windows{{"TForm63", "MEU"}, {"TForm48", "MINHA"}};
        for (const auto& [id, shown] : windows) {
            QStringList seen;
            // Neither an empty list nor -1 can pass the checks below, so a callback that finds no
            // window makes the test fail.
            int rows = -1;
            // Queued before open(), because the window is inspected while open() is still running,
            // and the click on "Fecha" ends its stay. The id = id is needed since C++17 does not
            // let a lambda capture a structured binding directly.
            QTimer::singleShot(0, [&, id = id] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        // The cast is not checked at run time; the object name is what identifies
                        // the widget as one of the two editors.
                        auto* editor = static_cast<ChildEditor*>(top);
                        const QAbstractItemModel* m = editor->grid()->model();
                        rows = m->rowCount();
                        // Gathers the whole first row as text, so the check does not depend on the
                        // position of a column.
                        for (int c = 0; c < m->columnCount(); ++c)
                            seen << m->index(0, c).data().toString();
                        // Appended last, so seen.last() is the total and the entries before it are
                        // the cells.
                        seen << (id == QLatin1String("TForm63") ? shipmentFigure(*editor, "Total programado")
                                                                 : programmingFigure(*editor, "Total programado"));
                        saveScreenshot(*top, id + QStringLiteral("-main.png"));
                        top->findChild<QPushButton*>("Fecha")->click();
                    }
            });
            WindowContext context{run.window->session(), run.window.get()};
            run.window->registry().window(id)->open(context);
            QVERIFY2(seen.contains(shown), qPrintable(id + ": " + seen.join("|")));
            QCOMPARE(rows, 1);
            // 100.00 and 200.00 are the values of MEU and MINHA alone, so the summary is limited
            // to the contract in hand just as the grid is.
            QCOMPARE(seen.last(), id == QLatin1String("TForm63") ? QStringLiteral("100.00") : QStringLiteral("200.00"));
        }
    }
};

QTEST_MAIN(SchedulesTest)
#include "tst_schedules.moc"
