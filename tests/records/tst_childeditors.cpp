/*
 * Exercises the child editors of a contract (adjustments, events, resources) and one built from a
 * small declaration, by clicking buttons and typing into fields as a user would. A window test
 * builds its own EditorRun, seeds rows, opens the contract and then creates and shows the window,
 * in that order, because the window shows the rows of the contract in hand. Results are checked on
 * two sides: the session's dataset, which the window and the test share, and SQL on the stored
 * tables, which tells a pending edit from a saved one. Message boxes are replaced by a prompter
 * whose answers are queued before the click or typing that raises a question.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"

#include "AdjustmentRules.h"
#include "AdjustmentsWindow.h"
#include "ChildEditor.h"
#include "EventsWindow.h"
#include "ResourcesWindow.h"
#include "dateedit/DateEdit.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Rows seeded through keyed() carry these three values and the tests open the contract with the
// same three, so the seeded children belong to the contract in hand.
const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-02");
const QString kEntidade = QStringLiteral("BETA SA");

// The row is taken by value and completed in the copy. Inserting replaces a value already present,
// so a key field given by the caller would be overwritten by the constants.
QVariantMap keyed(QVariantMap row)
{
    row.insert(QStringLiteral("ANO"), kAno);
    row.insert(QStringLiteral("CONTRATO"), kContrato);
    row.insert(QStringLiteral("ENTIDADE"), kEntidade);
    return row;
}

// Closes the next modal window named `name` as soon as it shows, and says whether it did.
void closeWhenShown(const QString& name, bool* seen)
{
    // The timer fires on the next pass of the event loop, which may be the nested loop of the
    // modal window itself. That is why this must be armed before the click that opens the window:
    // the click does not return until the window closes. The flag is written later through the
    // pointer, so it has to outlive the polling.
    QTimer::singleShot(0, [name, seen] {
        // The window is created inside the code under test, so no pointer to it is at hand and it
        // is looked up by object name among the visible top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible()) {
                *seen = true;
                if (auto* fecha = top->findChild<QPushButton*>(QStringLiteral("Fecha")))
                    fecha->click();
                // Finding the window ends the polling; this path does not arm another timer.
                return;
            }
        // Not shown yet, so a fresh timer tries again on a later pass and leaves the event loop
        // free to open the window in between.
        closeWhenShown(name, seen);
    });
}

} // namespace

// Qt Test runs the private slots as tests, and runs adjustmentCalculations once for each row that
// adjustmentCalculations_data adds. The class has no fields, so nothing carries over from one test
// to the next through the object.
class ChildEditorsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the pattern's own rules, on a small declaration ---------------------------------------

    // A dated child with the date as its unique value: a new row given a date the contract has
    // goes and the cursor shows that row; a stored row whose date is left as it was keeps its
    // other edits; the pre-check refuses before the question; "Exclui" on nothing says so.
    void patternUniqueRuleAndDeleteChecks()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("ANALISE", keyed({{"DATA", QDate(2024, 1, 10)}, {"NOTA", 80}})));
        QVERIFY(run.db.insert("ANALISE", keyed({{"DATA", QDate(2024, 2, 10)}, {"NOTA", 20}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        Dataset* d = run.dm()->TblAnalise;
        // Closed on purpose: the window then has to open the dataset itself, and the parameter and
        // cursor position checked after showWindow() come from that opening.
        d->close();
        ChildEditorDeclaration decl;
        decl.formName = QStringLiteral("TFormTeste");
        decl.caption = QStringLiteral("Teste");
        decl.dataset = [](Session& s) -> Dataset* { return s.DM()->TblAnalise; };
        decl.fields = {EditorField::date("DATA", "Data"), EditorField::number("NOTA", "Nota").besidePrevious()};
        decl.columns = {{"DATA", "Data"}, {"NOTA", "Nota"}};
        // The same field identifies a row and must be unique, so typing a date can lead the cursor
        // to another row instead of storing a second one.
        decl.keyField = decl.uniqueField = QStringLiteral("DATA");
        decl.todayFields = {QStringLiteral("DATA")};
        decl.focusAfterNew = QStringLiteral("DATA");
        decl.deleteQuestion = QStringLiteral("Vai excluir esta análise");
        decl.deleteNeedsRow = true;
        decl.postBeforeDelete = true;
        // A text returned here refuses the deletion and is shown to the user; the empty string
        // lets it go on. With the limit of 50, the row with note 80 is refused, while notes of 20
        // or 35 would pass.
        decl.deleteRefusal = [](ChildEditor& w) {
            return w.dataset()->asFloat("NOTA") > 50 ? QStringLiteral("Nota alta não pode ser excluída!") : QString();
        };
        ChildEditor w(decl, *run.session);
        showWindow(w);
        // The dataset was opened on the contract in hand, on its last row.
        QCOMPARE(d->param("CONTRATO").toString(), kContrato);
        QCOMPARE(d->asDate("DATA"), QDate(2024, 2, 10));

        // "Novo" dates the row today through todayFields. Typing 10 January, a date the contract
        // already has, drops the new row: the count stays at 2 and the cursor lands on the stored
        // row with note 80.
        button(w, "Novo")->click();
        QCOMPARE(d->asDate("DATA"), Clock::today());
        QTRY_VERIFY(w.editor("DATA")->hasFocus());
        typeInto(w.editor("DATA"), "10/01/2024");
        QCOMPARE(d->recordCount(), 2);
        QCOMPARE(d->asDate("DATA"), QDate(2024, 1, 10));
        QCOMPARE(d->asFloat("NOTA"), 80.0);
        // The duplicate is resolved silently, with no message or question.
        QVERIFY(run.prompter.shown().isEmpty());

        // The stored row keeps its note when its date is entered and left unchanged.
        QVERIFY(d->locate("DATA", QDate(2024, 2, 10)));
        // The note goes from 20 to 35 and is still pending when the row's own date is typed again.
        // The unique check must not take the row for a duplicate of itself, or the 35 would be
        // lost.
        typeInto(w.editor("NOTA"), "35");
        typeInto(w.editor("DATA"), "10/02/2024");
        QCOMPARE(d->asFloat("NOTA"), 35.0);

        // The pre-check speaks before any question; the pending note is stored first.
        QVERIFY(d->locate("DATA", QDate(2024, 1, 10)));
        // Read from the table and not from the dataset: by the time the cursor has moved to 10
        // January, the 35 typed on the other row is stored.
        QCOMPARE(run.db.scalar("SELECT NOTA FROM ANALISE WHERE DATA = '2024-02-10'").toInt(), 35);
        button(w, "Exclui")->click();
        // One message means the refusal came alone; had the question been asked too, there would
        // be two. The row's 80 is above the limit, so both rows remain.
        QCOMPARE(run.prompter.shown().size(), 1);
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Nota alta não pode ser excluída!"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM ANALISE"), 2);
        // The rows are removed behind the dataset's back, so it needs the refresh to notice that
        // it is empty. "Exclui" then meets deleteNeedsRow with no row to delete.
        QVERIFY(run.db.exec("DELETE FROM ANALISE"));
        QVERIFY(d->refresh());
        button(w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Nenhum registro para excluir"));
        button(w, "Fecha")->click();
        QVERIFY(!w.isVisible());
    }

    // ---- adjustments -----------------------------------------------------------------------

    void adjustmentCalculations_data()
    {
        QTest::addColumn<double>("original");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("adjusted");
        QTest::newRow("10% on 1,000.00") << 1000.0 << 10.0 << 1100.0;
        QTest::newRow("5% on 1,000.00") << 1000.0 << 5.0 << 1050.0;
        // A negative percentage lowers the value: 2.5% of 2000 is 50, which leaves 1950.
        QTest::newRow("lowering") << 2000.0 << -2.5 << 1950.0;
    }
    void adjustmentCalculations()
    {
        QFETCH(double, original);
        QFETCH(double, percent);
        QFETCH(double, adjusted);
        // Both directions are checked from one data row: 1000 with 10% gives 1100, and 1000
        // against 1100 gives 10% back. The results are floating point, so they are compared with a
        // tolerance and not for equality.
        QVERIFY(AdjustmentRules::sameAmount(AdjustmentRules::adjustedValue(original, percent), adjusted));
        QVERIFY(qAbs(*AdjustmentRules::percentFrom(original, adjusted) - percent) < 1e-9);
        // An original value of zero has no percentage, since the calculation would divide by it.
        // The result is then empty, so callers must test it before dereferencing. The line above
        // may skip that test because no data row has a zero original.
        QVERIFY(!AdjustmentRules::percentFrom(0, adjusted));
    }

    // Day and month are padded to two digits, which keeps the numbers of different dates apart: 1
    // November gives 01 11 2024 and 11 January gives 11 01 2024.
    void amendmentNumbers()
    {
        using namespace AdjustmentRules;
        QCOMPARE(amendmentNumber(QDate(2024, 11, 1)), QStringLiteral("RC01112024"));
        QCOMPARE(amendmentNumber(QDate(2024, 1, 11)), QStringLiteral("RC11012024"));
        QCOMPARE(amendmentNumber(QDate(2024, 3, 5)), QStringLiteral("RC05032024"));
        // What earlier versions wrote: the two dates shared one number.
        QCOMPARE(legacyAmendmentNumber(QDate(2024, 11, 1)), QStringLiteral("RC1112024"));
        // Without padding, 1 and 11 run together exactly as 11 and 1 do, so both dates yield
        // 1112024.
        QCOMPARE(legacyAmendmentNumber(QDate(2024, 1, 11)), QStringLiteral("RC1112024"));
        QCOMPARE(amendmentDescription(QStringLiteral("IPCA"), 5), QStringLiteral("Reajuste contratual: Indicador IPCA Percentual: 5.000%"));
        // The percentage is written with three decimals and a thousands separator, so 1234.56789
        // is rounded to 1,234.568.
        QCOMPARE(amendmentDescription(QStringLiteral("IGPM"), 1234.56789), QStringLiteral("Reajuste contratual: Indicador IGPM Percentual: 1,234.568%"));
    }

    // The amendment of an adjustment: one per date, a legacy number reused only when its
    // amendment starts on the adjustment's date, a lowering written as a negative addition.
    void adjustmentAmendments()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        // This legacy number fits both 1 November and 11 January; its start date, 11 January,
        // settles which of the two adjustments it belongs to.
        QVERIFY(run.db.insert("ADITIVOS", keyed({{"ADITIVO", "RC1112024"}, {"TIPO", "A"}, {"DTINICIO", QDate(2024, 1, 11)}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        using AdjustmentRules::Adjustment;
        // The values are date, indicator, original value, adjusted value and percentage. November
        // lowers 1000 to 950, January raises 1000 to 1100.
        const Adjustment november{QDate(2024, 11, 1), "IPCA", 1000, 950, -5};
        const Adjustment january{QDate(2024, 1, 11), "IPCA", 1000, 1100, 10};
        // November finds the legacy number taken by an amendment that starts on another date, so
        // it gets a row of its own, RC01112024. The second call must find that row again and not
        // add another.
        QVERIFY(AdjustmentRules::writeAmendment(*run.dm(), run.state(), november));
        QVERIFY(AdjustmentRules::writeAmendment(*run.dm(), run.state(), november));
        QVERIFY(AdjustmentRules::writeAmendment(*run.dm(), run.state(), january));
        // Three writes leave two rows: the legacy one, reused by January, and the one made for
        // November.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS"), 2);
        QCOMPARE(run.db.scalar("SELECT DTINICIO FROM ADITIVOS WHERE ADITIVO = 'RC01112024'").toDate(), QDate(2024, 11, 1));
        // The amendment holds the difference between the two values, 950 - 1000 = -50, and its
        // type stays "A" although the amount is negative.
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT VLADITIVO FROM ADITIVOS WHERE ADITIVO = 'RC01112024'")),
                 Money::fromInt(-50));
        QCOMPARE(run.db.scalar("SELECT TIPO FROM ADITIVOS WHERE ADITIVO = 'RC01112024'").toString(), QStringLiteral("A"));
        Dataset* a = run.dm()->tblAditivos;
        QVERIFY(a->locate("ADITIVO", "RC01112024"));
        QCOMPARE(Money::fromDouble(a->asFloat("VALOR")), Money::fromInt(950));
        // The legacy amendment of 11 January took January's values.
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT VLADITIVO FROM ADITIVOS WHERE ADITIVO = 'RC1112024'")),
                 Money::fromInt(100));
        QVERIFY(run.db.scalar("SELECT DESCRICAO FROM ADITIVOS WHERE ADITIVO = 'RC1112024'").toString().contains("10.000%"));
    }

    // The window: "Novo" defaults, both calculations, the contract value question.
    void adjustmentWindowCalculatesBothWays()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "1000"}}));
        QVERIFY(run.db.insert("INDICADORES", {{"INDICADOR", "IPCA"}}));
        // The dates are counted from today so that the test gives the same result whenever it
        // runs: 20 days back falls within the month, 40 days back falls outside it.
        QVERIFY(run.db.insert("VARIACOES", {{"DATA", Clock::today().addDays(-20)}, {"INDICADOR", "IPCA"}, {"INDICE", 0.5}}));
        QVERIFY(run.db.insert("VARIACOES", {{"DATA", Clock::today().addDays(-40)}, {"INDICADOR", "IPCA"}, {"INDICE", 0.9}}));
        QVERIFY(run.dm()->tblRegistros);
        run.session->DM2()->table("tblIndicadores")->open();
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm15"));
        button(*w, "Novo")->click();
        Dataset* d = run.dm()->TblReajustes;
        QCOMPARE(d->asDate("DATA"), Clock::today());
        // The original value of a new adjustment is the contract value, here the 1000 passed to
        // openContract().
        QCOMPARE(d->asFloat("VLORIGINAL"), 1000.0);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QTRY_VERIFY(w->editor("DATA")->hasFocus());
        // The indicator is set on the dataset and not through an editor, so the list of index
        // values has to follow the dataset.
        d->setValue("INDICADOR", "IPCA");

        // The index values of the indicator within a month of the date; a double click takes one.
        auto* indexes = w->findChild<QTableView*>("DBGrid2");
        QCOMPARE(indexes->model()->rowCount(), 1);
        const QModelIndex cell = indexes->model()->index(0, 0);
        // The signal is emitted directly, in place of a real double click. The index of 0.5
        // becomes the percentage and the adjusted value follows at once: 1000 plus 0.5% is 1005.
        emit indexes->doubleClicked(cell);
        QCOMPARE(d->asFloat("PERCENTUAL"), 0.5);
        QVERIFY(AdjustmentRules::sameAmount(d->asFloat("VLATUAL"), 1005));

        typeInto(w->editor("PERCENTUAL"), "10");
        QVERIFY(AdjustmentRules::sameAmount(d->asFloat("VLATUAL"), 1100));
        saveScreenshot(*w, QStringLiteral("TForm15.png"));

        // Typing the adjusted value gives the percentage; the contract value is offered.
        run.prompter.answer(true);
        // Leaving this field works backwards: (1050 - 1000) / 1000 gives 5%, replacing the 10
        // typed before. 1050 also differs from the contract's 1000, which raises the question
        // answered by the queued yes, so that answer must be in place before the typing.
        typeInto(w->editor("VLATUAL"), "1050");
        QVERIFY(qAbs(d->asFloat("PERCENTUAL") - 5) < 1e-9);
        QVERIFY(run.prompter.texts().last().startsWith(QStringLiteral("Reajuste calculado e é diferente do valor contratual atual. ")));
        QCOMPARE(run.dm()->tblRegistros->asMoney("TOTALCT"), Money::fromInt(1050));
        // The new total is placed in the contract row but not posted; the row is left in edit for
        // whoever is editing the contract.
        QVERIFY(run.dm()->tblRegistros->isEditing());
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // "Fecha" stores the pending adjustment, so no separate save is needed.
        QCOMPARE(run.count("SELECT COUNT(*) FROM REAJUSTES WHERE INDICADOR = 'IPCA'"), 1);
    }

    // With an original value of 0 there is no percentage to derive from the typed 500, so the
    // stored 3% must survive and not turn into zero or infinity.
    void adjustedValueOnNothingKeepsThePercentage()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "0"}}));
        QVERIFY(run.db.insert("REAJUSTES", keyed({{"DATA", QDate(2024, 5, 1)}, {"INDICADOR", "N/C"}, {"VLORIGINAL", 0.0},
                                                  {"PERCENTUAL", 3.0}, {"VLATUAL", 0.0}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 0));
        std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
        showWindow(*w);
        typeInto(w->editor("VLATUAL"), "500");
        QCOMPARE(run.dm()->TblReajustes->asFloat("PERCENTUAL"), 3.0);
    }

    // Closing: a new row without a date goes; a stored one whose date was cleared keeps its date.
    void adjustmentCloseRule()
    {
        // The three blocks share one database, so each starts from the rows the previous one left.
        // The scopes destroy a window before the next one is created on the same dataset.
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "1000"}}));
        QVERIFY(run.db.insert("REAJUSTES", keyed({{"DATA", QDate(2024, 5, 1)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 1000.0},
                                                  {"PERCENTUAL", 0.0}, {"VLATUAL", 1000.0}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        {
            std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
            showWindow(*w);
            button(*w, "Novo")->click();
            // "Novo" fills in today's date, so it has to be cleared to get a new row without one.
            // The count stays at 1, the seeded row.
            run.dm()->TblReajustes->clearValue("DATA");
            button(*w, "Fecha")->click();
            QVERIFY(!w->isVisible());
            QCOMPARE(run.count("SELECT COUNT(*) FROM REAJUSTES"), 1);
        }
        {
            std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
            showWindow(*w);
            Dataset* d = run.dm()->TblReajustes;
            QVERIFY(d->edit());
            d->clearValue("DATA");
            d->setValue("VLATUAL", 1200.0);
            button(*w, "Fecha")->click();
            QVERIFY(!w->isVisible());
            // The edit is dropped as a whole, not just the cleared date: the 1200 set along with
            // it is gone too, and the row still holds 1000.
            QCOMPARE(run.count("SELECT COUNT(*) FROM REAJUSTES WHERE DATA = '2024-05-01' AND VLATUAL = 1000"), 1);
        }
        // A dated new row without an indicator is stored under "N/C".
        {
            std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
            showWindow(*w);
            button(*w, "Novo")->click();
            // "Novo" has already dated the row, so closing straight away leaves the indicator as
            // the one thing missing, and the row is kept.
            button(*w, "Fecha")->click();
            QCOMPARE(run.count("SELECT COUNT(*) FROM REAJUSTES WHERE INDICADOR = 'N/C'"), 1);
        }
    }

    // After deleting the last adjustment the question concerns the new last one.
    void adjustmentDeleteAsksAboutTheNewLast()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "1100"}}));
        // The two adjustments form a chain: 1000 plus 5% is 1050, and 1050 plus 4.7619% is 1100,
        // the contract's present total. Deleting the second leaves 1050 as the last value, which
        // no longer matches 1100 and so brings up the second question.
        QVERIFY(run.db.insert("REAJUSTES", keyed({{"DATA", QDate(2024, 1, 1)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 1000.0},
                                                  {"PERCENTUAL", 5.0}, {"VLATUAL", 1050.0}})));
        QVERIFY(run.db.insert("REAJUSTES", keyed({{"DATA", QDate(2024, 6, 1)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 1050.0},
                                                  {"PERCENTUAL", 4.7619}, {"VLATUAL", 1100.0}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1100));
        std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
        showWindow(*w);
        Dataset* d = run.dm()->TblReajustes;
        QCOMPARE(d->asDate("DATA"), QDate(2024, 6, 1));
        // Answers are used in the order they are queued, so both must be there before the click:
        // the deletion asks first, the contract value second.
        run.prompter.answer(true);  // delete
        run.prompter.answer(true);  // take the new last value
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().at(0).text, QStringLiteral("Vai excluir este reajuste"));
        QCOMPARE(run.prompter.shown().size(), 2);
        // The cursor has moved to the remaining adjustment, and its adjusted value, 1050, is what
        // the contract takes over.
        QCOMPARE(d->asDate("DATA"), QDate(2024, 1, 1));
        QCOMPARE(run.dm()->tblRegistros->asMoney("TOTALCT"), Money::fromInt(1050));
        QCOMPARE(run.count("SELECT COUNT(*) FROM REAJUSTES"), 1);
    }

    void adjustmentWindowWritesTheAmendment()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "1000"}}));
        QVERIFY(run.db.insert("REAJUSTES", keyed({{"DATA", QDate(2024, 3, 5)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 1000.0},
                                                  {"PERCENTUAL", 10.0}, {"VLATUAL", 1100.0}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        std::unique_ptr<ChildEditor> w(createAdjustmentsWindow(*run.session));
        showWindow(*w);
        bool amendmentsShown = false;
        // Armed before the click, because "BitBtn4" opens the amendments window modally and would
        // otherwise wait for a user. The flag checked after the click proves that the window
        // appeared.
        closeWhenShown(QStringLiteral("TForm2"), &amendmentsShown);
        button(*w, "BitBtn4")->click();
        QVERIFY(amendmentsShown);
        // The number comes from the adjustment's date, 5 March 2024, and the amount from its
        // values: 1100 - 1000 = 100.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS WHERE ADITIVO = 'RC05032024' AND VLADITIVO = 100"), 1);
    }

    // ---- events ----------------------------------------------------------------------------

    void eventsNewRowAndShow()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("EVENTOS", keyed({{"DATA", QDate(2024, 2, 1)}, {"ASSUNTO", "Vistoria"}})));
        QVERIFY(run.db.insert("EVENTOS", keyed({{"DATA", QDate(2024, 3, 1)}, {"ASSUNTO", "Medição"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEventsWindow(*run.session));
        showWindow(*w);
        Dataset* d = run.dm()->TblEventos;
        // The last event, already in edit.
        QCOMPARE(d->asString("ASSUNTO"), QStringLiteral("Medição"));
        QCOMPARE(d->state(), Dataset::State::Edit);
        // The row that was in edit is left and a new one begun; the date and the contract's key
        // are filled in before the user types anything.
        button(*w, "Novo")->click();
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asDate("DATA"), Clock::today());
        QCOMPARE(d->asString("ENTIDADE"), kEntidade);
        typeInto(w->editor("ASSUNTO"), "Entrega");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // The date is bound as a parameter, and the row is found in the table without an explicit
        // save: closing the window stored it.
        QCOMPARE(run.count("SELECT COUNT(*) FROM EVENTOS WHERE ASSUNTO = 'Entrega' AND DATA = ?", {Clock::today()}), 1);
    }

    void eventsFromStandardEvents()
    {
        EditorRun run;
        // The contract's start date is what the panel later offers as the base date.
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"DTINICIO", QDate(2024, 1, 10)}}));
        // The limit date is the base date plus PRAZO in days. From 10 January, 30 days lead to 9
        // February (21 days left in January, then 9), and 0 days stay on 10 January. The event
        // with AUTOMATICO "N" must not reach the list, hence two items from three rows.
        QVERIFY(run.db.insert("EVENTOSPADRAO", {{"EVENTO", "Garantia"}, {"PRAZO", 30}, {"AUTOMATICO", "S"}}));
        QVERIFY(run.db.insert("EVENTOSPADRAO", {{"EVENTO", "Reunião inicial"}, {"PRAZO", 0}, {"AUTOMATICO", "S"}}));
        QVERIFY(run.db.insert("EVENTOSPADRAO", {{"EVENTO", "Manual"}, {"PRAZO", 5}, {"AUTOMATICO", "N"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEventsWindow(*run.session));
        showWindow(*w);
        button(*w, "BitBtn4")->click();
        auto* panel = w->findChild<QFrame*>("Panel3");
        QVERIFY(panel->isVisible());
        auto* list = w->findChild<QListWidget*>("CheckListBox1");
        QCOMPARE(list->count(), 2);
        QCOMPARE(w->findChild<TXDateEdit*>("DataBase")->dateValue(), QDate(2024, 1, 10));
        for (int i = 0; i < list->count(); ++i) {
            // Nothing is ticked beforehand: the user chooses which events to register, and the
            // test ticks both.
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
            list->item(i)->setCheckState(Qt::Checked);
        }
        saveScreenshot(*w, QStringLiteral("TForm14.png"));
        button(*w, "Registra")->click();
        QCOMPARE(run.db.scalar("SELECT DTLIMITE FROM EVENTOS WHERE ASSUNTO = 'Garantia'").toDate(), QDate(2024, 2, 9));
        QCOMPARE(run.db.scalar("SELECT DTLIMITE FROM EVENTOS WHERE ASSUNTO = 'Reunião inicial'").toDate(), QDate(2024, 1, 10));
        // The dataset sees the new events as well, not just the table, so the window shows them
        // without being reopened.
        QCOMPARE(run.dm()->TblEventos->recordCount(), 2);
        // Again on the same base date: nothing more, nothing said.
        run.prompter.clear();
        // The events are still ticked and the base date is the same, so registering again must
        // recognise the two stored rows. The prompter was cleared first so that the silence can be
        // checked.
        button(*w, "Registra")->click();
        QCOMPARE(run.count("SELECT COUNT(*) FROM EVENTOS"), 2);
        QVERIFY(run.prompter.texts().isEmpty());
        // Without a base date nothing is written.
        w->findChild<TXDateEdit*>("DataBase")->setDateValue(QDate());
        // A null date stands for an emptied field; the user gets a message and the panel stays
        // open until "FechaPadrao" closes it.
        button(*w, "Registra")->click();
        QCOMPARE(run.prompter.texts().last(), QStringLiteral("data não foi informada!"));
        button(*w, "FechaPadrao")->click();
        QVERIFY(!panel->isVisible());
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // The one standard event has AUTOMATICO "N", so there is nothing to list. The user gets a
    // message and the panel stays hidden.
    void noStandardEventNoPanel()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("EVENTOSPADRAO", {{"EVENTO", "Manual"}, {"PRAZO", 5}, {"AUTOMATICO", "N"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEventsWindow(*run.session));
        showWindow(*w);
        button(*w, "BitBtn4")->click();
        QCOMPARE(run.prompter.texts().last(), QStringLiteral("Nenhum evento padrão cadastrado!"));
        QVERIFY(!w->findChild<QFrame*>("Panel3")->isVisible());
        // The mail button is there; it has nothing to send, and says so.
        run.prompter.clear();
        button(*w, "BitBtn5")->click();
        // The whole list is compared, so exactly one message is expected. That works because the
        // prompter was cleared after the earlier one.
        QCOMPARE(run.prompter.texts(), QStringList{kNoEventMail});
        button(*w, "Fecha")->click();
    }

    // ---- resources -------------------------------------------------------------------------

    void resourceNewRowNameAndUnit()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createResourcesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->pages()->tabText(0), QStringLiteral("Cadastramento de recursos"));
        // The second page is selected first so that the return to page 0 can be put down to "Novo"
        // and not to the starting position.
        w->pages()->setCurrentIndex(1);
        button(*w, "Novo")->click();
        QCOMPARE(w->pages()->currentIndex(), 0);
        Dataset* d = run.dm()->tblRecursos;
        // The new row starts with the alert on, and the check box shows "S" as checked.
        QCOMPARE(d->asString("ALERTAINSP"), QStringLiteral("S"));
        QVERIFY(w->findChild<QCheckBox*>("ALERTAINSP")->isChecked());
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QTRY_VERIFY(w->editor("RECURSO")->hasFocus());
        typeInto(w->editor("RECURSO"), "Betoneira");
        // Entering a name also stamps the row with today's date, with no action by the user.
        QCOMPARE(d->asDate("DATAALTERA"), Clock::today());
        auto* unit = qobject_cast<QComboBox*>(w->editor("UNIDADE"));
        QVERIFY(unit);
        const int metro = unit->findText("metro");
        unit->setCurrentIndex(metro);
        // Setting the index from code does not emit activated(), which QComboBox reserves for a
        // choice by the user, so the signal is sent by hand for the editor to take the choice.
        emit unit->activated(metro);
        saveScreenshot(*w, QStringLiteral("TForm16.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // The text shown and the value stored differ: the list offers "metro" and the row keeps
        // "met".
        QCOMPARE(run.db.scalar("SELECT UNIDADE FROM RECURSOS WHERE RECURSO = 'Betoneira'").toString(), QStringLiteral("met"));
    }

    // Closing removes the resources stored without a name; a new row whose name was left empty
    // is named "N/A" and kept, one never given a name is not stored.
    void resourceCloseRemovesUnnamedRows()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("RECURSOS", keyed({{"RECURSO", ""}})));
        QVERIFY(run.db.insert("RECURSOS", keyed({{"RECURSO", "Guindaste"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createResourcesWindow(*run.session));
        showWindow(*w);
        // Focus is kept on the grid and the row is appended through the dataset, so the name field
        // is never entered and left. That makes this the row that is never given a name, as
        // opposed to the one left empty after "Novo" further down.
        w->grid()->setFocus();
        QTRY_VERIFY(w->grid()->hasFocus());
        QVERIFY(run.dm()->tblRecursos->append());
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // Both unnamed rows are gone, the seeded one and the appended one, and the named resource
        // is untouched.
        QCOMPARE(run.count("SELECT COUNT(*) FROM RECURSOS"), 1);
        QCOMPARE(run.db.scalar("SELECT RECURSO FROM RECURSOS").toString(), QStringLiteral("Guindaste"));

        std::unique_ptr<ChildEditor> again(createResourcesWindow(*run.session));
        showWindow(*again);
        // Here "Novo" puts the focus in the name field, and closing leaves it empty, so the row is
        // kept as "N/A". Waiting for the focus matters: without it this would be the earlier case
        // again.
        button(*again, "Novo")->click();
        QTRY_VERIFY(again->editor("RECURSO")->hasFocus());
        button(*again, "Fecha")->click();
        QCOMPARE(run.count("SELECT COUNT(*) FROM RECURSOS WHERE RECURSO = 'N/A'"), 1);
    }

    void resourceDeleteAsks()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("RECURSOS", keyed({{"RECURSO", "Guindaste"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createResourcesWindow(*run.session));
        showWindow(*w);
        // The yes is queued before the click, and the row is then gone from the table itself, not
        // just from the window.
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este recurso"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM RECURSOS"), 0);
        button(*w, "Fecha")->click();
    }
};

// Generates main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ChildEditorsTest)
#include "tst_childeditors.moc"
