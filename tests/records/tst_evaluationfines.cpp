/*
 * Drives the windows for a contract's evaluations, fines and adjustment indicators through their
 * widgets, and compares the dataset behind the window, the messages caught by the prompter and the
 * rows in the database. A test of a single window stores its rows, puts the contract in hand with
 * openContract, creates the window on the run's session, shows it, types or clicks, and presses
 * "Fecha". Dataset and database are read separately because an edit stays pending in the dataset
 * until it is posted. The last two tests go through the registry instead, the second of them with
 * rows of another contract that must stay out of sight.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"
#include "../mainwindow/LoginFixture.h"

#include "ChildEditor.h"
#include "EvaluationFineWindows.h"
#include "WindowRegistry.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Declared by hand, so the signature has to match the definition or the program does not link.
void registerEvaluationFineWindows(WindowRegistry& registry);

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-07");
const QString kEntidade = QStringLiteral("GAMA SERVIÇOS");

// A failed check here returns from this helper alone: the failure is recorded, but the calling
// test runs on. A null editor therefore ends the helper before setFocus is reached.
void focusOn(QWidget* edit)
{
    QVERIFY(edit);
    edit->setFocus();
    // Focus changes arrive through the event loop, so the check is retried while events are
    // processed instead of being made once.
    QTRY_VERIFY(edit->hasFocus());
}

// The row is taken by value and the three key columns are inserted last, so they replace any ANO,
// CONTRATO or ENTIDADE the caller put in. Passing another contract gives a row that differs from
// the default in its contract alone.
QVariantMap ofContract(QVariantMap row, const QString& contrato = kContrato)
{
    row.insert(QStringLiteral("ANO"), kAno);
    row.insert(QStringLiteral("CONTRATO"), contrato);
    row.insert(QStringLiteral("ENTIDADE"), kEntidade);
    return row;
}

} // namespace

class EvaluationFinesTest : public QObject {
    Q_OBJECT

private slots:
    // ---- evaluations -----------------------------------------------------------------------

    // The date is one evaluation's: a stored evaluation whose date is left as it was (or given
    // back) keeps its other edits; another evaluation's date drops the change and shows that one;
    // a new evaluation on a taken date goes away. No message either way.
    void evaluationDateIsUniqueOnLeave()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        // Grades 60 and 70 tell the two evaluations apart later: whichever grade the dataset shows
        // says which row it stands on.
        QVERIFY(run.db.insert("ANALISE", ofContract({{"DATA", QDate(2024, 1, 10)}, {"NOTA", 60}})));
        QVERIFY(run.db.insert("ANALISE", ofContract({{"DATA", QDate(2024, 2, 10)}, {"NOTA", 70}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        // Declared after the run, so the window is destroyed first and the session it was created
        // on outlives it.
        std::unique_ptr<ChildEditor> w(createEvaluationsWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm20"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Avaliação do Contrato"));
        Dataset* d = run.dm()->TblAnalise;
        QCOMPARE(d->asDate("DATA"), QDate(2024, 2, 10));  // the last one

        // Its own date again, and away and back: the grade typed stays.
        typeInto(w->editor("NOTA"), "85");
        typeInto(w->editor("DATA"), "10/02/2024");
        // Leaving the date with the row's own value must neither post nor cancel: the edit is
        // still open and the 85 is still pending.
        QVERIFY(d->isEditing());
        QCOMPARE(d->asFloat("NOTA"), 85.0);
        // 15/03 is free, so the row may move there. On the way back 10/02 is already in the table,
        // but as this same row's stored date, so it must not count as taken.
        typeInto(w->editor("DATA"), "15/03/2024");
        typeInto(w->editor("DATA"), "10/02/2024");
        QCOMPARE(d->asDate("DATA"), QDate(2024, 2, 10));
        QCOMPARE(d->asFloat("NOTA"), 85.0);
        QVERIFY(run.prompter.texts().isEmpty());

        // The other evaluation's date: the change goes, that evaluation shows.
        typeInto(w->editor("DATA"), "10/01/2024");
        // Showing the other row means the pending edit was dropped as a whole: the date change
        // goes and the 85 with it, and the grade read next is the 60 stored for January.
        QCOMPARE(d->asDate("DATA"), QDate(2024, 1, 10));
        QCOMPARE(d->asFloat("NOTA"), 60.0);
        QVERIFY(run.prompter.texts().isEmpty());

        // A new evaluation on a taken date is no second one.
        button(*w, "Novo")->click();
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asDate("DATA"), Clock::today());
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        // The typing below needs the focus to have settled on the date, which happens through
        // events after the click.
        QTRY_VERIFY(w->editor("DATA")->hasFocus());
        typeInto(w->editor("DATA"), "10/02/2024");
        // The pending row is gone and the cursor stands on the evaluation that owns the date, so
        // the close further down has no new row to store.
        QVERIFY(d->state() != Dataset::State::Insert);
        QCOMPARE(d->asDate("DATA"), QDate(2024, 2, 10));
        QVERIFY(run.prompter.texts().isEmpty());
        saveScreenshot(*w, QStringLiteral("TForm20.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // Two rows, as inserted at the start: the attempted third was not stored. February still
        // has 70, because the 85 was discarded when its date collided with January's.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ANALISE"), 2);
        QCOMPARE(run.db.scalar("SELECT NOTA FROM ANALISE WHERE DATA = '2024-02-10'").toDouble(), 70.0);
    }

    // Leaving the date of a stored evaluation as it was and closing stores the other edits.
    void evaluationUnchangedDateKeepsTheEdits()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("ANALISE", ofContract({{"DATA", QDate(2024, 2, 10)}, {"NOTA", 70}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEvaluationsWindow(*run.session));
        showWindow(*w);
        // The grade is typed before the date, so the date is left while another edit is pending.
        // If that check cancelled the edit, the close would leave 70 in the row instead of 90.
        typeInto(w->editor("NOTA"), "90");
        typeInto(w->editor("DATA"), "10/02/2024");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.db.scalar("SELECT NOTA FROM ANALISE WHERE DATA = '2024-02-10'").toDouble(), 90.0);
    }

    // A grade above 100 is not let go of and never reaches the row; 100 is.
    void evaluationGradeIsAtMost100()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEvaluationsWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        QWidget* nota = w->editor("NOTA");
        focusOn(nota);
        // The digits and the Tab are sent separately, so that the focus can be looked at right
        // after the attempt to leave.
        QTest::keyClicks(nota, "150");
        QTest::keyClick(nota, Qt::Key_Tab);
        QTRY_VERIFY(nota->hasFocus());
        // Accepts a field left null as well as one holding part of the digits: 15 would pass, 150
        // would not.
        QVERIFY(run.dm()->TblAnalise->isNull("NOTA") || run.dm()->TblAnalise->asFloat("NOTA") <= 100);
        // The refused text may still be in the field. Selecting it makes the new digits replace
        // it; otherwise they would be added to it, as in 150100. The cast needs the grade's editor
        // to be a QLineEdit itself, not a container around one.
        qobject_cast<QLineEdit*>(nota)->selectAll();
        QTest::keyClicks(nota, "100");
        QTest::keyClick(nota, Qt::Key_Tab);
        // With 100, the upper end of the range, the same Tab does move on, which shows that the
        // limit is inclusive.
        QTRY_VERIFY(!nota->hasFocus());
        QCOMPARE(run.dm()->TblAnalise->asFloat("NOTA"), 100.0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.db.scalar("SELECT NOTA FROM ANALISE").toDouble(), 100.0);
    }

    // "Exclui" stores the pending evaluation first, then asks.
    void evaluationDeleteAsks()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createEvaluationsWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        typeInto(w->editor("NOTA"), "40");
        button(*w, "Exclui")->click();  // No
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir esta análise"));
        // No answer was scripted, so the question counts as refused. The one row found proves two
        // things: the new evaluation was stored before the question, and the refusal left it
        // there.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ANALISE WHERE NOTA = 40"), 1);
        // The answer has to be scripted before the click, because the question is asked while
        // click() is still running.
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.count("SELECT COUNT(*) FROM ANALISE"), 0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // ---- fines -----------------------------------------------------------------------------

    void fineNewRowDefaults()
    {
        EditorRun run;
        // The contract names its currency as "Real". The "R$" expected in the window's label is
        // the SIMBOLO of this row, so without it there would be no symbol to find.
        QVERIFY(run.db.insert("MOEDA", {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}}));
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"MOEDA", "Real"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createFinesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm31"));
        QCOMPARE(w->pages()->tabText(0), QStringLiteral("Cadastramento de multa"));
        QCOMPARE(w->findChild<QLabel*>("Simbolo")->text(), QStringLiteral("R$"));
        // Goes to the other page first, so that finding page 0 after "Novo" proves that the button
        // switched back.
        w->pages()->setCurrentIndex(1);
        button(*w, "Novo")->click();
        QCOMPARE(w->pages()->currentIndex(), 0);
        Dataset* d = run.dm()->TblMultas;
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asDate("DATA"), Clock::today());
        QCOMPARE(d->asString("ENTIDADE"), kEntidade);
        QTRY_VERIFY(w->editor("DATA")->hasFocus());
        typeInto(w->editor("DATA"), "05/03/2024");
        // Typed with a decimal comma; the query below expects the number 1234.5 in the column.
        typeInto(w->editor("VALOR"), "1234,5");
        saveScreenshot(*w, QStringLiteral("TForm31.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.db.scalar("SELECT VALOR FROM MULTAS WHERE DATA = '2024-03-05' AND CONTRATO = ?", {kContrato}).toDouble(),
                 1234.5);
    }

    // A paid fine is refused with the reason and no question; once its payment date is cleared
    // it goes like any open fine.
    void paidFineIsNotDeleted()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("MULTAS", ofContract({{"DATA", QDate(2024, 4, 1)}, {"VALOR", 500.0},
                                                   {"DTPAGA", QDate(2024, 4, 20)}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createFinesWindow(*run.session));
        showWindow(*w);
        run.prompter.answer(true);  // would be taken by a question
        button(*w, "Exclui")->click();
        // Compares the whole list, so a question asked besides the refusal would fail here as a
        // second text.
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Status de paga.Multa não pode ser excluída!")});
        QCOMPARE(run.count("SELECT COUNT(*) FROM MULTAS"), 1);

        // Empties the recorded texts before the second attempt. No new answer is scripted: the
        // deletion below relies on the yes given earlier, which the refusal did not use up and
        // which has to outlast this call.
        run.prompter.clear();
        Dataset* d = run.dm()->TblMultas;
        QVERIFY(d->edit());
        // The payment date is cleared in the dataset, past the widgets, and is not posted here.
        // The click on "Exclui" thus meets a stored fine that is paid and a pending edit that says
        // it is not.
        QVERIFY(d->setValue("DTPAGA", QVariant()));
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir esta multa"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM MULTAS"), 0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // A close that cannot store the fine says why and keeps the window and what was typed.
    void fineCloseThatCannotStoreKeepsTheWindow()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        // The new fine below takes the same contract and the same date, 1 April 2024, and differs
        // in its value. That clash is what makes the store fail on closing.
        QVERIFY(run.db.insert("MULTAS", ofContract({{"DATA", QDate(2024, 4, 1)}, {"VALOR", 500.0}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createFinesWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        typeInto(w->editor("DATA"), "01/04/2024");
        typeInto(w->editor("VALOR"), "75");
        button(*w, "Fecha")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        // The refused row stays open for editing with its 75, while the table still holds the
        // single fine of 500. The user can correct the date and close again.
        QVERIFY(run.dm()->TblMultas->isEditing());
        QCOMPARE(run.dm()->TblMultas->asMoney("VALOR"), Money::fromInt(75));
        QCOMPARE(run.count("SELECT COUNT(*) FROM MULTAS"), 1);
    }

    // ---- adjustment programming -------------------------------------------------------------

    // Changing a stored indicator to one the contract has is refused with the message and the
    // window goes back to the remembered indicator; to a free one it is stored at once.
    void programmingDuplicateIndicator()
    {
        EditorRun run;
        // Three indicators, of which the contract uses IGPM and IPCA. INCC stays free for the
        // change that has to succeed.
        for (const char* i : {"IGPM", "INCC", "IPCA"})
            QVERIFY(run.db.insert("INDICADORES", {{"INDICADOR", i}}));
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.db.insert("INDICACONTRATO", ofContract({{"INDICADOR", "IGPM"}, {"MESANO", "01/06"}})));
        QVERIFY(run.db.insert("INDICACONTRATO", ofContract({{"INDICADOR", "IPCA"}, {"MESANO", "01/03"}})));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        run.session->DM2()->table("tblIndicadores")->open();
        Dataset* d = run.dm()->tblIndicaContrato;
        // Placed on IPCA before the window exists, so that the check after showing it can tell
        // whether opening moved the cursor.
        QVERIFY(d->locate("INDICADOR", "IPCA"));
        std::unique_ptr<ChildEditor> w(createAdjustmentProgrammingWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm43"));
        QCOMPARE(d->asString("INDICADOR"), QStringLiteral("IPCA"));  // the window keeps the cursor
        saveScreenshot(*w, QStringLiteral("TForm43.png"));

        // The check runs when the indicator field is left. The focus therefore goes there first,
        // the value is changed in the dataset, and moving on to MESANO sets the check off.
        focusOn(w->editor("INDICADOR"));
        QVERIFY(d->edit());
        QVERIFY(d->setValue("INDICADOR", "IGPM"));
        focusOn(w->editor("MESANO"));
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Indicador para o contrato já cadastrado")});
        QCOMPARE(d->asString("INDICADOR"), QStringLiteral("IPCA"));
        // The month identifies the row: 01/03 belongs to IPCA and 01/06 to IGPM. Seeing 01/03
        // shows that the old value came back in the same row, not that the cursor jumped to
        // another one.
        QCOMPARE(d->asString("MESANO"), QStringLiteral("01/03"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO WHERE INDICADOR = 'IPCA'"), 1);

        run.prompter.clear();
        focusOn(w->editor("INDICADOR"));
        QVERIFY(d->edit());
        QVERIFY(d->setValue("INDICADOR", "INCC"));
        focusOn(w->editor("MESANO"));
        QVERIFY(run.prompter.texts().isEmpty());
        // Already in the database before "Fecha" is pressed. INCC carries the month 01/03 and IPCA
        // is gone, so the stored row was changed in place and no second one was added.
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO WHERE INDICADOR = 'INCC' AND MESANO = '01/03'"), 1);
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO WHERE INDICADOR = 'IPCA'"), 0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO"), 2);
    }

    // A new indicator with its day and month; "Exclui" with nothing says so.
    void programmingNewAndDelete()
    {
        EditorRun run;
        QVERIFY(run.db.insert("INDICADORES", {{"INDICADOR", "IPCA"}}));
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAdjustmentProgrammingWindow(*run.session));
        showWindow(*w);
        // Clicked while the contract has no indicator yet, so the message takes the place of the
        // question.
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});

        button(*w, "Novo")->click();
        Dataset* d = run.dm()->tblIndicaContrato;
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QVERIFY(d->setValue("INDICADOR", "IPCA"));
        // Four digits are typed and the slash comes from the field: 1503 is read back as 15/03.
        typeInto(w->editor("MESANO"), "1503");
        QCOMPARE(d->asString("MESANO"), QStringLiteral("15/03"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO WHERE INDICADOR = 'IPCA' AND MESANO = '15/03'"), 1);

        run.prompter.clear();
        // The same object is shown again, so "Fecha" must hide the window and not delete it; the
        // unique_ptr still owns it. The indicator stored by the first closing is the one deleted
        // now.
        showWindow(*w);
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este indicador do contrato"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM INDICACONTRATO"), 0);
        button(*w, "Fecha")->click();
    }

    // ---- the registry ------------------------------------------------------------------------

    void registryHasTheWindows()
    {
        // An empty registry of the test's own, so whatever is found in it was put there by the
        // call below.
        WindowRegistry r;
        registerEvaluationFineWindows(r);
        const QList<QPair<QString, QString>> windows{
            {"TForm20", "Avaliação do Contrato"},
            {"TForm31", "Entrada de multas contratuais"},
            {"TForm43", "Registra indicadores e programa reajustes do contrato"}};
        for (const auto& [id, caption] : windows) {
            const WindowEntry* e = r.window(id);
            QVERIFY2(e, qPrintable(id));
            QCOMPARE(e->caption, caption);
            // Checks that something callable is set without running it; opening the windows is
            // left to the next test.
            QVERIFY(bool(e->open));
        }
    }

    // From the main window: each opens on the contract in hand and lists only its rows.
    void windowsOpenFromTheMainWindowOnTheContractInHand()
    {
        AdminRun run;
        QVERIFY(run.window->startedUp());
        QVERIFY(run.db.insert("REGISTRO", ofContract({{"TOTALCT", "30000"}})));
        // A second contract of the same year and entity. Its rows below are the ones a window
        // would also list if it did not filter by contract.
        QVERIFY(run.db.insert("REGISTRO", ofContract({}, "OUTRO")));
        QVERIFY(run.db.insert("INDICADORES", {{"INDICADOR", "IPCA"}}));
        QVERIFY(run.db.insert("ANALISE", ofContract({{"DATA", QDate(2024, 1, 5)}, {"NOTA", 77}})));
        QVERIFY(run.db.insert("ANALISE", ofContract({{"DATA", QDate(2024, 1, 6)}, {"NOTA", 11}}, "OUTRO")));
        QVERIFY(run.db.insert("MULTAS", ofContract({{"DATA", QDate(2024, 3, 1)}, {"VALOR", 321.0}})));
        QVERIFY(run.db.insert("MULTAS", ofContract({{"DATA", QDate(2024, 3, 2)}, {"VALOR", 999.0}}, "OUTRO")));
        QVERIFY(run.db.insert("INDICACONTRATO", ofContract({{"INDICADOR", "IPCA"}, {"MESANO", "10/05"}})));
        QVERIFY(run.db.insert("INDICACONTRATO", ofContract({{"INDICADOR", "IPCA"}, {"MESANO", "11/11"}}, "OUTRO")));
        SharedState& s = run.window->state();
        // The three key values have to be in the shared state before MostraContrato is called,
        // since it takes no arguments.
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        QVERIFY(run.window->MostraContrato());

        // Each value is found in CT-07's row alone; the rows of the other contract hold 11, 999
        // and 11/11. Numbers are expected with two decimals, so a grade of 77 reads 77.00.
        const QList<QPair<QString, QString>> windows{{"TForm20", "77.00"}, {"TForm31", "321.00"}, {"TForm43", "10/05"}};
        for (const auto& [id, shown] : windows) {
            QStringList seen;
            // Stays at -1 if the callback never meets the window, which keeps that case apart from
            // an empty grid.
            int rows = -1;
            // Queued before open() because the results are read as soon as that call returns, so
            // the callback has to run in the event loop turning while the window is up. The id is
            // copied by name since C++17 does not let a lambda capture a structured binding
            // directly.
            QTimer::singleShot(0, [&, id = id] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        // The cast is unchecked and rests on the object name tested just above.
                        auto* editor = static_cast<ChildEditor*>(top);
                        // The contract number goes in first, because seen.first() is compared with
                        // it; the cells of the grid follow.
                        seen << top->findChild<QLineEdit*>("CONTRATO")->text();
                        const QAbstractItemModel* m = editor->grid()->model();
                        rows = m->rowCount();
                        // Reads the first row through the model, hidden columns included. With no
                        // rows the index is invalid and gives empty strings, so the value looked
                        // for would be missing.
                        for (int c = 0; c < m->columnCount(); ++c)
                            seen << m->index(0, c).data().toString();
                        // Closes the window from within the callback, which lets the open() call
                        // below come back.
                        button(*top, "Fecha")->click();
                    }
            });
            WindowContext context{run.window->session(), run.window.get()};
            const WindowEntry* entry = run.window->registry().window(id);
            QVERIFY2(entry && entry->open, qPrintable(id));
            entry->open(context);
            QVERIFY2(!seen.isEmpty(), qPrintable(id));
            QCOMPARE(seen.first(), kContrato);
            QVERIFY2(seen.contains(shown), qPrintable(id + ": " + seen.join("|")));
            QCOMPARE(rows, 1);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included at the
// end, after the full definition.
QTEST_MAIN(EvaluationFinesTest)
#include "tst_evaluationfines.moc"
