/*
 * Tests the amendments editor, the window that copies an amendment's values into the contract, and
 * the registry entries that open the contract editors. A test builds its own run with a database,
 * inserts rows, opens the contract, and only then creates the window, which works on the contract
 * in hand. Edits go through the widgets and are checked first in the dataset behind them and then
 * in the tables. "Fecha" stores the row being edited before it closes, so the table is often read
 * only after that click. Modal windows are driven by a timer that is set before they are opened.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"
#include "../mainwindow/LoginFixture.h"

#include "AmendmentsWindow.h"
#include "ChildEditor.h"
#include "WindowRegistry.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Defined in another source file and declared here by hand, so the signature has to match or the
// program will not link.
void registerContractEditorWindows(WindowRegistry& registry);

namespace {

// Year, contract and entity together are the key of the contract in hand. Rows, the opened
// contract and the queries must use the same three values.
const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-01");
const QString kEntidade = QStringLiteral("ACME LTDA");

// Stores one amendment of the contract in hand and tells whether the insert worked, so callers
// wrap it in QVERIFY. Fields not given in more, the kind included, are left to the table.
bool addAmendment(EditorRun& run, const QString& number, const QVariantMap& more = {})
{
    // The key is put in after the copy, and QVariantMap::insert() replaces an existing entry, so
    // values in more cannot move the row to another contract or number.
    QVariantMap row = more;
    row.insert(QStringLiteral("ANO"), kAno);
    row.insert(QStringLiteral("CONTRATO"), kContrato);
    row.insert(QStringLiteral("ENTIDADE"), kEntidade);
    row.insert(QStringLiteral("ADITIVO"), number);
    return run.db.insert(QStringLiteral("ADITIVOS"), row);
}

} // namespace

// There are no shared members: a test keeps everything in local variables. The run is declared
// before the windows, so these are destroyed first, while the session and datasets they use still
// exist.
class ContractEditorsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the amendments window and the pattern under it -------------------------------------

    void amendmentNewRowDefaults()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "30000"}}));
        // The contract's value is given here as well as in the stored row, and the two have to
        // agree.
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 30000));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm2"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Termos Aditivos"));

        // A new row starts with the contract's key, kind "A", the contract's value and today's
        // date, so that the user types only the number and the amount.
        button(*w, "Novo")->click();
        // The window edits this dataset of the data module, so the test can read the pending row
        // without storing it.
        Dataset* d = run.dm()->tblAditivos;
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asInteger("ANO"), kAno);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QCOMPARE(d->asString("ENTIDADE"), kEntidade);
        QCOMPARE(d->asString("TIPO"), QStringLiteral("A"));
        QCOMPARE(d->asMoney("VLCONTRATUAL"), Money::fromInt(30000));
        QCOMPARE(d->asDate("DATAALTERA"), Clock::today());
        // Focus may arrive only after some events have run, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(w->editor("ADITIVO")->hasFocus());
        // Until an amount is typed the new value is the contract's.
        QCOMPARE(w->findChild<QLabel*>("LabelNovoValor")->text(), QStringLiteral("30,000.00"));

        QTest::keyClicks(w->editor("ADITIVO"), "01");
        // Kind "A" adds the amount: 30,000.00 and 1,500 make 31,500.00 in the label.
        typeInto(w->editor("VLADITIVO"), "1500");
        QCOMPARE(w->findChild<QLabel*>("LabelNovoValor")->text(), QStringLiteral("31,500.00"));
        saveScreenshot(*w, QStringLiteral("TForm2.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // One matching row proves that closing stored the amount and the preset kind along with
        // the typed number.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS WHERE ADITIVO = '01' AND VLADITIVO = 1500 AND TIPO = 'A' "
                           "AND CONTRATO = ?", {kContrato}),
                 1);
    }

    void amendmentLabelFollowsTheKind_data()
    {
        // The base is 1,000.00 and the amount 200. "A" adds it to give 1,200.00, "S" subtracts it
        // to give 800.00, and "N" leaves 1,000.00. stored is the same figure without grouping.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::newRow("acréscimo") << "A" << "1,200.00" << "1200";
        QTest::newRow("supressão") << "S" << "800.00" << "800";
        QTest::newRow("neutro") << "N" << "1,000.00" << "1000";
    }
    void amendmentLabelFollowsTheKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        // The calculation is checked by itself first, so a failure further down points to the
        // window and not to the arithmetic.
        QCOMPARE(amendmentLabelValue(QStringLiteral("1,000.00"), QStringLiteral("200"), kind).format(), label);

        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        // The row is stored as "A", so for "S" and "N" the click below really changes the kind.
        QVERIFY(addAmendment(run, "01", {{"VLCONTRATUAL", "1000"}, {"VLADITIVO", "200"}, {"TIPO", "A"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        const QStringList codes{"A", "S", "N"};
        // The radio buttons are numbered in the order of codes: TIPO0 is "A", TIPO1 is "S" and
        // TIPO2 is "N".
        auto* radio = w->findChild<QAbstractButton*>(QStringLiteral("TIPO%1").arg(codes.indexOf(kind)));
        QVERIFY(radio);
        QTest::mouseClick(radio, Qt::LeftButton);
        QCOMPARE(w->findChild<QLabel*>("LabelNovoValor")->text(), label);
        // The calculated value of the row agrees with the label.
        QCOMPARE(Money::fromDouble(run.dm()->tblAditivos->asFloat("VALOR")), Money::parse(stored));
        // The click on the radio button has only changed the pending row; closing is what writes
        // the new kind to the table.
        button(*w, "Fecha")->click();
        QCOMPARE(run.db.scalar("SELECT TIPO FROM ADITIVOS").toString(), kind);
    }

    // A first amendment begun by typing (no "Novo") starts from the contract's value as one begun
    // by "Novo" does; the label, the stored amendment and the contract update all agree.
    void amendmentBegunByTypingStartsFromTheContractValue_data()
    {
        // kind is the number of the radio button and code the letter it stores. With 150,000.50 as
        // base and 20,000 as amount the results are 170,000.50, 130,000.50 and 150,000.50; the
        // cents show that nothing is rounded.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("total");
        QTest::newRow("acréscimo") << 0 << "A" << "170,000.50" << "170000.50";
        QTest::newRow("supressão") << 1 << "S" << "130,000.50" << "130000.50";
        QTest::newRow("neutro") << 2 << "N" << "150,000.50" << "150000.50";
    }
    void amendmentBegunByTypingStartsFromTheContractValue()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QFETCH(QString, total);
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "150000.50"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 150000.50));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        // There is no amendment yet, so typing an amount has to begin a new row by itself.
        typeInto(w->editor("VLADITIVO"), "20000");
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("TIPO%1").arg(kind)), Qt::LeftButton);
        Dataset* d = run.dm()->tblAditivos;
        QCOMPARE(d->state(), Dataset::State::Insert);
        // The base value must be filled in here too. If it stayed empty, the label and the
        // contract update would start from zero.
        QCOMPARE(d->asMoney("VLCONTRATUAL"), *Money::parse(u"150000.50"));
        QCOMPARE(w->findChild<QLabel*>("LabelNovoValor")->text(), label);

        // The amendment has not been closed with "Fecha" at this point, so the update has to work
        // with the row just typed. Only the value is ticked.
        ContractUpdateWindow update(*run.session, w.get());
        update.show();
        update.valueBox()->setChecked(true);
        QVERIFY(update.Atualiza());
        // Both sides are optional amounts, so a value that cannot be read would not equal the
        // expected one.
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT TOTALCT FROM REGISTRO")), Money::parse(total));

        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // The base and the amount are stored apart, and the amount stays 20000 without a sign
        // whatever the kind; the kind alone tells how it counts.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS WHERE VLCONTRATUAL = 150000.50 AND VLADITIVO = 20000 "
                           "AND TIPO = ? AND CONTRATO = ?", {code, kContrato}),
                 1);
    }

    // Changing a stored amendment's number to one the contract has returns to that amendment and
    // drops the change; a number left as it was (or given back) keeps the other edits.
    void amendmentNumberIsUniqueOnLeave()
    {
        // Two amendments are needed: one to edit and one whose number is already taken.
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}}));
        QVERIFY(addAmendment(run, "02", {{"TIPO", "A"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        Dataset* d = run.dm()->tblAditivos;
        QCOMPARE(d->asString("ADITIVO"), QStringLiteral("02"));  // the last one

        // Unchanged number: the start date typed stays.
        typeInto(w->editor("DTINICIO"), "01/02/2024");
        // Typing the row's own number again must not count as a duplicate, or the start date just
        // entered would be dropped.
        typeInto(w->editor("ADITIVO"), "02");
        QVERIFY(d->isEditing());
        QCOMPARE(d->asDate("DTINICIO"), QDate(2024, 2, 1));

        // Away and back to its own number: still the row in hand, nothing lost.
        typeInto(w->editor("ADITIVO"), "03");
        // "03" is free, so the row in hand takes it for a moment. Going back to "02" must not find
        // the stored row "02" and treat it as another amendment.
        typeInto(w->editor("ADITIVO"), "02");
        QCOMPARE(d->asString("ADITIVO"), QStringLiteral("02"));
        QCOMPARE(d->asDate("DTINICIO"), QDate(2024, 2, 1));

        // Another amendment's number: the change goes, the cursor shows that amendment.
        run.prompter.clear();
        // "01" belongs to the other row. The cursor moves there, and the empty start date shows
        // that the typed one did not come along.
        typeInto(w->editor("ADITIVO"), "01");
        QCOMPARE(d->asString("ADITIVO"), QStringLiteral("01"));
        QVERIFY(d->isNull("DTINICIO"));
        // This case is handled without a message, unlike a new row with a taken number.
        QVERIFY(run.prompter.texts().isEmpty());
        button(*w, "Fecha")->click();
        // Still two rows, and "02" has no start date in the table, so the dropped edits were never
        // stored.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS"), 2);
        QVERIFY(run.db.scalar("SELECT DTINICIO FROM ADITIVOS WHERE ADITIVO = '02'").isNull());
    }

    // A new amendment with a number the contract has is refused as the window closes: the data
    // module says so, once, drops the row and shows the amendment that holds the number; the
    // window closes over it and the stored amendment stays as it was.
    void newDuplicateAmendmentIsToldOnceAndTheWindowCloses()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        // The start date marks the stored row, so the last check can tell that it was not
        // overwritten.
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}, {"DTINICIO", QDate(2024, 1, 1)}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        QTRY_VERIFY(w->editor("ADITIVO")->hasFocus());
        // The focus is still in the number field when "Fecha" is clicked, so the duplicate comes
        // to light only as the window closes.
        QTest::keyClicks(w->editor("ADITIVO"), "01");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // Comparing the whole list of messages proves that it was told once and that nothing else
        // was said.
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Aditivo já cadastrado!")});
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS"), 1);
        QCOMPARE(run.db.scalar("SELECT DTINICIO FROM ADITIVOS WHERE ADITIVO = '01'").toDate(), QDate(2024, 1, 1));
    }

    // A close that cannot store the row says why and keeps the window, and the typed value.
    void closeThatCannotStoreKeepsTheWindow()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}}));
        QVERIFY(run.db.exec("CREATE EXCEPTION E_BLOQUEADO 'alteração bloqueada'"));
        // The trigger acts before updates only, so it refuses the change made in the window while
        // the row stored above stays readable.
        QVERIFY(run.db.exec("CREATE TRIGGER T_BLOQUEIA FOR ADITIVOS BEFORE UPDATE AS BEGIN EXCEPTION E_BLOQUEADO; END"));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        typeInto(w->editor("DTFINAL"), "31/12/2024");
        button(*w, "Fecha")->click();
        // The user keeps the window, the row is still in edit and the typed date is still there,
        // so the close can be tried again.
        QVERIFY(w->isVisible());
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        QVERIFY(run.prompter.shown().last().text.startsWith(QStringLiteral("Ocorreu o seguinte erro")));
        QVERIFY(run.dm()->tblAditivos->isEditing());
        QCOMPARE(run.dm()->tblAditivos->asDate("DTFINAL"), QDate(2024, 12, 31));
    }

    // Deleting needs a Yes. Until the test sets an answer the prompter replies No, so the first
    // click leaves the row in place.
    void amendmentDeleteAsks()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        button(*w, "Exclui")->click();  // No
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este aditivo"));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS"), 1);
        // From here the question is answered with Yes, and the same click removes the only
        // amendment.
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.count("SELECT COUNT(*) FROM ADITIVOS"), 0);
        // The window must also close when no amendment is left to store.
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // The list page: a double click returns to the edit page; Enter moves on except in rich text.
    void listPageAndEnter()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createAmendmentsWindow(*run.session));
        showWindow(*w);
        QTabWidget* pages = w->pages();
        QVERIFY(pages);
        QCOMPARE(pages->tabText(0), QStringLiteral("Cadastramento de aditivos"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Aditivos cadastrados"));
        // The grid is on the second page, which has to be the current one before its cells can be
        // clicked.
        pages->setCurrentIndex(1);
        QTableView* grid = w->grid();
        // The model's columns follow the dataset's fields, so the field index finds the heading.
        QCOMPARE(grid->model()->headerData(run.dm()->tblAditivos->fieldIndex("VALOR"), Qt::Horizontal).toString(),
                 QStringLiteral("Vl Contratual (novo)"));
        saveScreenshot(*w, QStringLiteral("TForm2-lista.png"));
        const QModelIndex cell = grid->model()->index(0, run.dm()->tblAditivos->fieldIndex("ADITIVO"));
        // In a view a double click follows a press on the same cell, so the single click comes
        // first. Both go to the viewport because visualRect() uses its coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(pages->currentIndex(), 0);

        QWidget* number = w->editor("ADITIVO");
        number->setFocus();
        QTRY_VERIFY(number->hasFocus());
        // In a one-line editor Enter moves on to the next field, here from the number to the start
        // date.
        QTest::keyClick(number, Qt::Key_Return);
        QTRY_VERIFY(w->editor("DTINICIO")->hasFocus());
        QWidget* rich = w->editor("DESCRICAO");
        rich->setFocus();
        QTRY_VERIFY(rich->hasFocus());
        QTest::keyClicks(rich, "linha um");
        // In the rich text editor Enter has to make a new line. If it moved the focus, "linha
        // dois" would end up outside the description.
        QTest::keyClick(rich, Qt::Key_Return);
        QTest::keyClicks(rich, "linha dois");
        QVERIFY(rich->hasFocus());
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // Stored as RTF, both lines in it.
        const QByteArray rtf = run.db.scalar("SELECT DESCRICAO FROM ADITIVOS").toByteArray();
        // On failure the stored bytes are printed, which shows what was written in place of RTF.
        QVERIFY2(rtf.startsWith("{\\rtf"), rtf.constData());
        QVERIFY(rtf.contains("linha um"));
        QVERIFY(rtf.contains("linha dois"));
    }

    // ---- the contract update ---------------------------------------------------------------

    void contractUpdateCopiesTheChosenValues_data()
    {
        // The first three columns are the boxes to tick; the others are what the contract must
        // hold afterwards.
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("finalDate");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("total");
        // s0 and e0 are the contract's own dates, s1 and e1 those of the amendment.
        const QDate s0(2024, 1, 1), e0(2024, 12, 31), s1(2025, 1, 1), e1(2025, 12, 31);
        QTest::newRow("nothing") << false << false << false << s0 << e0 << "1000";
        // The period brings both dates, while "end only" brings just the final one, so ticking
        // both gives the same as the period alone. The value becomes 1000 plus 250, that is 1250.
        QTest::newRow("period") << true << false << false << s1 << e1 << "1000";
        QTest::newRow("end only") << false << true << false << s0 << e1 << "1000";
        QTest::newRow("period and end") << true << true << false << s1 << e1 << "1000";
        QTest::newRow("value") << false << false << true << s0 << e0 << "1250";
        QTest::newRow("all") << true << true << true << s1 << e1 << "1250";
    }
    void contractUpdateCopiesTheChosenValues()
    {
        QFETCH(bool, period);
        QFETCH(bool, finalDate);
        QFETCH(bool, value);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, total);
        EditorRun run;
        // The contract starts with its own period and value, different from the amendment's, so
        // each copied field can be told from one left alone.
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"DTINICIO", QDate(2024, 1, 1)}, {"DTFINAL", QDate(2024, 12, 31)},
                                                             {"TOTALCT", "1000"}, {"ATIVO", 0}}));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}, {"VLCONTRATUAL", "1000"}, {"VLADITIVO", "250"},
                                         {"DTINICIO", QDate(2025, 1, 1)}, {"DTFINAL", QDate(2025, 12, 31)}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 1000));
        std::unique_ptr<ChildEditor> amendments(createAmendmentsWindow(*run.session));
        showWindow(*amendments);
        ContractUpdateWindow w(*run.session, amendments.get());
        QCOMPARE(w.objectName(), QStringLiteral("TForm102"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saveScreenshot(w, QStringLiteral("TForm102.png"));
        // Nothing is ticked at the start, so confirming at once changes nothing. The "nothing" row
        // relies on that.
        for (QCheckBox* b : {w.periodBox(), w.finalDateBox(), w.valueBox(), w.phaseBox()})
            QVERIFY(!b->isChecked());
        w.periodBox()->setChecked(period);
        w.finalDateBox()->setChecked(finalDate);
        w.valueBox()->setChecked(value);
        QVERIFY(w.Atualiza());
        // A successful update closes the window by itself.
        QVERIFY(!w.isVisible());
        QCOMPARE(run.db.scalar("SELECT DTINICIO FROM REGISTRO").toDate(), start);
        QCOMPARE(run.db.scalar("SELECT DTFINAL FROM REGISTRO").toDate(), end);
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT TOTALCT FROM REGISTRO")), Money::parse(total));
        // The phase box stays unticked in all these cases, so no history row may appear.
        QCOMPARE(run.count("SELECT COUNT(*) FROM ACOFASES"), 0);
    }

    // The phase history gets its row only when the contract was really made active again.
    void contractUpdatePhase_data()
    {
        // ATIVO is 1 for a closed contract and 0 for an active one. Making it active needs a start
        // date in the amendment: 1 becomes 0 with one history row, 0 stays 0 without one, and with
        // no date 1 stays 1.
        QTest::addColumn<int>("phaseBefore");
        QTest::addColumn<QDate>("amendmentStart");
        QTest::addColumn<int>("phaseAfter");
        QTest::addColumn<int>("historyRows");
        QTest::newRow("closed, dated amendment") << 1 << QDate(2025, 3, 1) << 0 << 1;
        QTest::newRow("already active") << 0 << QDate(2025, 3, 1) << 0 << 0;
        QTest::newRow("closed, undated amendment") << 1 << QDate() << 1 << 0;
    }
    void contractUpdatePhase()
    {
        QFETCH(int, phaseBefore);
        QFETCH(QDate, amendmentStart);
        QFETCH(int, phaseAfter);
        QFETCH(int, historyRows);
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"ATIVO", phaseBefore}}));
        QVariantMap amendment{{"TIPO", "A"}};
        // In the undated case the field is left out of the insert, so it is null in the table.
        if (amendmentStart.isValid())
            amendment.insert("DTINICIO", amendmentStart);
        QVERIFY(addAmendment(run, "01", amendment));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        // The window is neither shown nor given a parent; Atualiza() works without either.
        ContractUpdateWindow w(*run.session);
        w.phaseBox()->setChecked(true);
        QVERIFY(w.Atualiza());
        QCOMPARE(run.db.scalar("SELECT ATIVO FROM REGISTRO").toInt(), phaseAfter);
        QCOMPARE(run.count("SELECT COUNT(*) FROM ACOFASES WHERE NUMERO = 0"), historyRows);
        // The history row carries the amendment's start date, not the day of the update.
        if (historyRows)
            QCOMPARE(run.db.scalar("SELECT DATA FROM ACOFASES").toDate(), amendmentStart);
    }

    // A contract row that cannot be stored is reported; the window stays and the contract is as stored.
    void contractUpdateReportsAFailedSave()
    {
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade, {{"TOTALCT", "1000"}, {"ATIVO", 1}}));
        QVERIFY(addAmendment(run, "01", {{"TIPO", "A"}, {"VLCONTRATUAL", "1000"}, {"VLADITIVO", "250"},
                                         {"DTINICIO", QDate(2025, 1, 1)}}));
        QVERIFY(run.db.exec("CREATE EXCEPTION E_CONTRATO 'contrato bloqueado'"));
        // The trigger is created after the contract was inserted and stops any update of it.
        QVERIFY(run.db.exec("CREATE TRIGGER T_CONTRATO FOR REGISTRO BEFORE UPDATE AS BEGIN EXCEPTION E_CONTRATO; END"));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        ContractUpdateWindow w(*run.session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Both boxes are ticked so that the update would also write a phase history row. That row
        // must not appear when the contract itself cannot be stored.
        w.valueBox()->setChecked(true);
        w.phaseBox()->setChecked(true);
        QVERIFY(!w.Atualiza());
        QVERIFY(w.isVisible());
        // The server's own message has to be part of the error shown, so the user learns the
        // reason.
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        QVERIFY(run.prompter.shown().last().text.contains(QStringLiteral("contrato bloqueado")));
        QCOMPARE(moneyFromValue(run.db.scalar("SELECT TOTALCT FROM REGISTRO")), Money::fromInt(1000));
        QCOMPARE(run.count("SELECT COUNT(*) FROM ACOFASES"), 0);
        // The dataset must give up the pending 1250 too, or the screen would show a value the
        // table does not have.
        QCOMPARE(moneyFromValue(run.dm()->tblRegistros->value("TOTALCT")), Money::fromInt(1000));
    }

    // ---- the registry ------------------------------------------------------------------------

    // From the main window: each editor opens on the contract in hand, with its own rows.
    void editorsOpenFromTheMainWindowOnTheContractInHand()
    {
        // This run brings up the whole main window, since the registry's openers are to work from
        // there with its session and state.
        AdminRun run;
        QVERIFY(run.window->startedUp());
        QVERIFY(run.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade}, {"TOTALCT", "30000"}}));
        // A second contract that differs only in its number. An editor that filtered by year and
        // entity alone would show its rows as well.
        QVERIFY(run.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade}}));
        const QVariantMap mine{{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade}};
        const QVariantMap other{{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade}};
        // Takes the row by value, so mine and other stay as they are and can be used again for the
        // next insert.
        auto with = [](QVariantMap row, const QVariantMap& more) {
            row.insert(more);
            return row;
        };
        QVERIFY(run.db.insert("ADITIVOS", with(mine, {{"ADITIVO", "A1"}, {"TIPO", "A"}})));
        QVERIFY(run.db.insert("ADITIVOS", with(other, {{"ADITIVO", "X9"}, {"TIPO", "A"}})));
        QVERIFY(run.db.insert("EVENTOS", with(mine, {{"DATA", QDate(2024, 1, 5)}, {"ASSUNTO", "Vistoria"}})));
        QVERIFY(run.db.insert("REAJUSTES", with(mine, {{"DATA", QDate(2024, 2, 1)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 30000.0},
                                                        {"PERCENTUAL", 0.0}, {"VLATUAL", 30000.0}})));
        QVERIFY(run.db.insert("RECURSOS", with(mine, {{"RECURSO", "Guindaste"}})));
        QVERIFY(run.db.insert("RECURSOS", with(other, {{"RECURSO", "Trator"}})));
        // A reference to the window's own state, so the assignments below choose the contract in
        // hand. They must come before MostraContrato(), which shows that contract.
        SharedState& s = run.window->state();
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        QVERIFY(run.window->MostraContrato());
        s.ValorContratualAtual = 30000;

        // Each window id goes with a value found only in the row that editor should show.
        const QList<QPair<QString, QString>> windows{{"TForm2", "A1"}, {"TForm14", "Vistoria"}, {"TForm15", "IPCA"},
                                                     {"TForm16", "Guindaste"}};
        for (const auto& [id, shown] : windows) {
            QStringList seen;
            int rows = -1;
            // open() runs the window modally and returns only when it closes, so the work inside
            // is queued first and runs in the window's own event loop. The id is captured as a
            // copy because a structured binding cannot be captured by reference in C++17.
            QTimer::singleShot(0, [&, id = id] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        // The cast rests on the object name checked above, which only editors of
                        // this class carry here.
                        auto* editor = static_cast<ChildEditor*>(top);
                        // The contract field goes in first, ahead of the cells of the first row,
                        // and is compared by itself later.
                        seen << top->findChild<QLineEdit*>("CONTRATO")->text();
                        const QAbstractItemModel* m = editor->grid()->model();
                        rows = m->rowCount();
                        for (int c = 0; c < m->columnCount(); ++c)
                            seen << m->index(0, c).data().toString();
                        // Closing the window ends the modal loop and lets open() return to the
                        // test.
                        button(*top, "Fecha")->click();
                    }
            });
            WindowContext context{run.window->session(), run.window.get()};
            run.window->registry().window(id)->open(context);
            // An empty list means that no visible window with this id was found when the timer
            // ran.
            QVERIFY2(!seen.isEmpty(), qPrintable(id));
            QCOMPARE(seen.first(), kContrato);
            QVERIFY2(seen.contains(shown), qPrintable(id + ": " + seen.join("|")));
            // One row each, although amendments and resources are also stored for the other
            // contract.
            QCOMPARE(rows, 1);
        }
    }

    void registryOpensTheEditors()
    {
        // An empty registry without a main window, so the entries found below come from the one
        // registration call.
        WindowRegistry r;
        registerContractEditorWindows(r);
        const QList<QPair<QString, QString>> windows{{"TForm2", "Termos Aditivos"},
                                                     {"TForm14", "Cadastramento de eventos do contrato"},
                                                     {"TForm15", "Cadastramento de Reajustes"},
                                                     {"TForm16", "Cadastramento de Recursos do Contrato"}};
        for (const auto& [id, caption] : windows) {
            const WindowEntry* e = r.window(id);
            // Stops here if the id is unknown, before the pointer is used.
            QVERIFY2(e, qPrintable(id));
            QCOMPARE(e->caption, caption);
            // The entry holds a callable that may be empty; calling an empty one would throw.
            QVERIFY(bool(e->open));
        }

        // The opener runs the window modally on the contract in hand.
        EditorRun run;
        QVERIFY(run.addContract(kAno, kContrato, kEntidade));
        QVERIFY(addAmendment(run, "07", {{"TIPO", "N"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        QString seen;
        // Queued before open() for the same reason as in the test above: nothing after that call
        // runs until the window has closed.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("TForm2") && top->isVisible()) {
                    // editor() returns a plain widget, so it is cast to a line edit to read the
                    // text.
                    seen = qobject_cast<QLineEdit*>(static_cast<ChildEditor*>(top)->editor("ADITIVO"))->text();
                    button(*top, "Fecha")->click();
                }
        });
        // The second member is null here, so the opener has to manage without a main window.
        WindowContext context{*run.session, nullptr};
        r.window("TForm2")->open(context);
        QCOMPARE(seen, QStringLiteral("07"));
    }
};

// Supplies main() with the QApplication that widgets and timers need; the generated moc code
// follows because the class is declared in this .cpp file.
QTEST_MAIN(ContractEditorsTest)
#include "tst_contracteditors.moc"
