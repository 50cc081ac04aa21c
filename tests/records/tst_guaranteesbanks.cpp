/*
 * Checks the windows for a contract's guarantees and bank accounts by working their widgets and
 * then reading the dataset, the errors shown and the stored rows. GuaranteeRun prepares the
 * currency, two contracts and a fixed clock; a test adds its own rows, calls open() to take the
 * first contract in hand, and then creates the window. The other contract, "OUTRO", gets rows in
 * several tests to prove that listing and deleting stop at the contract in hand. Two pieces of
 * state are shared by the whole process, the fixed clock and the lookup runner, and both are reset
 * after use. The final test opens the two windows through the registry.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"

#include "ChildEditor.h"
#include "WindowRegistry.h"
#include "contractdocs/GuaranteesAndBanks.h"
#include "lookup/LookupDialog.h"
#include "values/Clock.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

void registerGuaranteeBankWindows(WindowRegistry& registry);

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-01");
const QString kEntidade = QStringLiteral("ACME LTDA");
// Carries a time with seconds because SEQUENCIA is compared with the full value, while DTINICIO is
// compared with its date alone.
const QDateTime kNow(QDate(2024, 5, 20), QTime(10, 30, 15));

QLineEdit* lineOf(ChildEditor& w, const QString& field)
{
    QWidget* e = w.editor(field);
    auto* line = qobject_cast<QLineEdit*>(e);
    return line ? line : (e ? e->findChild<QLineEdit*>() : nullptr);
}

// The key columns are inserted into the caller's copy last, so they win over keys of the same name
// in it.
QVariantMap rowOf(const QString& contrato, QVariantMap more)
{
    more.insert(QStringLiteral("ANO"), kAno);
    more.insert(QStringLiteral("CONTRATO"), contrato);
    more.insert(QStringLiteral("ENTIDADE"), kEntidade);
    return more;
}

// The grid as the user sees it: the shown columns in their order.
QStringList shownRow(QTableView* grid, int row)
{
    // Walks the visual positions and turns each into the model's column, so moved columns come out
    // as displayed: with model column 2 dragged to the front, position 0 reads column 2. Hidden
    // columns are skipped, and a negative row returns the header texts instead of cells.
    QStringList out;
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            out << (row < 0 ? grid->model()->headerData(c, Qt::Horizontal).toString()
                            : grid->model()->index(row, c).data().toString());
    }
    return out;
}

QStringList errors(const ScriptedPrompter& p)
{
    // Questions are recorded in the same list as errors. Filtering by kind lets a test demand that
    // no error appeared even where a confirmation was asked.
    QStringList out;
    for (const ScriptedPrompter::Shown& s : p.shown())
        if (s.kind == QLatin1String("error"))
            out << s.text;
    return out;
}

// A contract in hand whose currency is the real.
struct GuaranteeRun : EditorRun {
    GuaranteeRun()
    {
        // Fixed before any window exists, so that the defaults of a new row can be compared with
        // exact values.
        Clock::setFixed(kNow);
        // The chain stops at the first insert that fails, and the failure is reported as a
        // warning, not as a failed test; a test notices it through its own checks.
        if (!db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}})
            || !addContract(kAno, kContrato, kEntidade, {{"MOEDA", "Real"}, {"DTINICIO", QDate(2024, 1, 1)},
                                                         {"DTFINAL", QDate(2024, 12, 31)}})
            || !addContract(kAno, QStringLiteral("OUTRO"), kEntidade))
            qWarning("the contracts were not stored");
    }
    // The clock is set for the whole process. Resetting it in the destructor also covers a test
    // that a failed check ends early, so the fixed time does not leak into the next one.
    ~GuaranteeRun() { Clock::setFixed({}); }
    // Kept out of the constructor so that a test can store its rows before the contract is taken
    // in hand.
    bool open() { return openContract(kAno, kContrato, kEntidade); }
};

} // namespace

class GuaranteesBanksTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, passed or failed, so a scripted lookup does not
    // stay in place for the tests that follow.
    void cleanup() { setLookupRunner({}); }

    // ---- guarantees ---------------------------------------------------------------------------

    void guaranteeNewRowDefaults()
    {
        GuaranteeRun run;
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createGuaranteesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm36"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Garantias, avalistas e fiadores"));
        QCOMPARE(w->pages()->tabText(0), QStringLiteral("Cadastramento de garantias, avalistas e fiadores"));
        QCOMPARE(w->pages()->tabText(1), QStringLiteral("Relação de garantias"));
        QCOMPARE(w->findChild<QLineEdit*>("SIMBOLO")->text(), QStringLiteral("R$"));

        // Starts "Novo" from the list page, so that the index 0 checked below shows the button
        // brought the entry page forward.
        w->pages()->setCurrentIndex(1);
        button(*w, "Novo")->click();
        Dataset* g = run.dm()->tblGarantias;
        QCOMPARE(g->state(), Dataset::State::Insert);
        QCOMPARE(w->pages()->currentIndex(), 0);
        QCOMPARE(g->asInteger("ANO"), kAno);
        QCOMPARE(g->asString("CONTRATO"), kContrato);
        QCOMPARE(g->asString("ENTIDADE"), kEntidade);
        QCOMPARE(g->asDate("DTINICIO"), kNow.date());
        QCOMPARE(g->value("SEQUENCIA").toDateTime(), kNow);
        // The amount starts as null, not as zero.
        QVERIFY(g->value("VALOR").isNull());
        // The date editor may hold the focus itself or pass it to a widget inside it, and both
        // count. While nothing has the focus, focusWidget() is null and the check is tried again.
        QTRY_VERIFY(w->editor("DTINICIO")->isAncestorOf(QApplication::focusWidget())
                    || w->editor("DTINICIO") == QApplication::focusWidget());

        // Typed with a decimal comma, and expected as 2500.50 in the query below.
        typeInto(w->editor("VALOR"), "2500,50");
        saveScreenshot(*w, QStringLiteral("TForm36.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(errors(run.prompter).isEmpty());
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2 WHERE CONTRATO = ? AND VALOR = 2500.50 AND DTINICIO = ? "
                           "AND SEQUENCIA = ?",
                           {kContrato, kNow.date(), kNow}),
                 1);
    }

    // Qt Test fills this table first and then runs the function of the same name, without the
    // suffix, once per row: "S" expects the register button enabled, "N" expects it disabled.
    void guaranteeModalityFromTheLookupAndTheRegisterButton_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("registerEnabled");
        QTest::newRow("may keep the register") << "S" << true;
        QTest::newRow("may not") << "N" << false;
    }
    void guaranteeModalityFromTheLookupAndTheRegisterButton()
    {
        QFETCH(QString, permission);
        QFETCH(bool, registerEnabled);
        GuaranteeRun run;
        QVERIFY(run.db.insert("MODALIDADE", {{"MODALIDADE", "FIANÇA BANCÁRIA"}}));
        QVERIFY(run.db.insert("GARANTIAS2", rowOf(kContrato, {{"SEQUENCIA", QDateTime(QDate(2024, 1, 2), QTime(8, 0))},
                                                               {"DTINICIO", QDate(2024, 1, 2)}})));
        QVERIFY(run.open());
        // Set before the window is created, because the state of the button is read as soon as the
        // window is shown.
        run.state().PermissaoCGS = permission;
        // Declared before the window, whose callback holds a reference to it, so the counter is
        // still alive when the window is destroyed.
        int registerOpened = 0;
        std::unique_ptr<ChildEditor> w(
            createGuaranteesWindow(*run.session, nullptr, [&registerOpened](QWidget*) { ++registerOpened; }));
        showWindow(*w);
        QPushButton* reg = button(*w, "SpeedButton1");
        QCOMPARE(reg->isEnabled(), registerEnabled);
        // click() on a disabled button does nothing, so the callback is tried in the enabled case
        // alone.
        if (registerEnabled) {
            reg->click();
            QCOMPARE(registerOpened, 1);
        }

        // Stands in for the user in the lookup: shows the dialog, goes to the first row and picks
        // it. It must be in place before the button is clicked. MODALIDADE was given a single row
        // here, so the first one is known.
        setLookupRunner([](LookupDialog& d) {
            d.show();
            d.query()->first();
            d.pick();
        });
        button(*w, "SpeedButton6")->click();
        QCOMPARE(run.state().ModoConsulta, 7);
        Dataset* g = run.dm()->tblGarantias;
        // The pick is written into the existing guarantee as a pending edit. It reaches the table
        // with "Fecha", which is why the database is read after closing.
        QCOMPARE(g->state(), Dataset::State::Edit);
        QCOMPARE(g->asString("MODALIDADE"), QStringLiteral("FIANÇA BANCÁRIA"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.db.scalar("SELECT MODALIDADE FROM GARANTIAS2 WHERE CONTRATO = ?", {kContrato}).toString(),
                 QStringLiteral("FIANÇA BANCÁRIA"));
    }

    void guaranteeDeleteAsksFirst()
    {
        GuaranteeRun run;
        for (int day : {2, 3})
            QVERIFY(run.db.insert("GARANTIAS2", rowOf(kContrato, {{"SEQUENCIA", QDateTime(QDate(2024, 1, day), QTime(8, 0))}})));
        // Has the same SEQUENCIA as the guarantee about to be deleted, 3 January at 8:00. A delete
        // that matched on the sequence without the contract would remove this row too.
        QVERIFY(run.db.insert("GARANTIAS2", rowOf("OUTRO", {{"SEQUENCIA", QDateTime(QDate(2024, 1, 3), QTime(8, 0))}})));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createGuaranteesWindow(*run.session));
        showWindow(*w);
        // Shown on the last guarantee of the contract only.
        QCOMPARE(run.dm()->tblGarantias->recordCount(), 2);
        QCOMPARE(run.dm()->tblGarantias->value("SEQUENCIA").toDateTime().date(), QDate(2024, 1, 3));

        run.prompter.answer(false);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir esta garantia"));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        // All three rows, two of the contract and one of the other, survive the refusal.
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2"), 3);
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        // One left for the contract: the guarantee of 2 January. The two checks after this one
        // confirm that the other contract kept its row and that the deleted row was the one shown.
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2 WHERE CONTRATO = ?", {kContrato}), 1);
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2 WHERE CONTRATO = 'OUTRO'"), 1);
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2 WHERE CONTRATO = ? AND SEQUENCIA = ?",
                           {kContrato, QDateTime(QDate(2024, 1, 3), QTime(8, 0))}),
                 0);
        QVERIFY(errors(run.prompter).isEmpty());
    }

    // A guarantee the database refuses is not lost without a word: the error is shown, the window
    // stays open on the row, and once mended it is stored.
    void guaranteeThatCannotBeStoredKeepsTheWindowOpen()
    {
        GuaranteeRun run;
        // Gives the database a reason to refuse the row. The constraint has a name so that the
        // test can find it in the error shown. In SQL a CHECK on a null value passes, so an amount
        // left blank would not trip it.
        QVERIFY(run.db.exec("ALTER TABLE GARANTIAS2 ADD CONSTRAINT CK_GARANTIA_VALOR CHECK (VALOR >= 0)"));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createGuaranteesWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        // Written straight into the dataset, past the amount field, so the value meets its first
        // refusal at the database.
        run.dm()->tblGarantias->setValue("VALOR", -10.0);
        button(*w, "Fecha")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(errors(run.prompter).size(), 1);
        QVERIFY2(errors(run.prompter).first().contains("CK_GARANTIA_VALOR"), qPrintable(errors(run.prompter).first()));
        // The row is still the pending insert, not a cancelled one, so correcting the amount and
        // closing again stores this same guarantee.
        QCOMPARE(run.dm()->tblGarantias->state(), Dataset::State::Insert);
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2"), 0);

        typeInto(w->editor("VALOR"), "10");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.count("SELECT COUNT(*) FROM GARANTIAS2 WHERE VALOR = 10"), 1);
    }

    // ---- banks --------------------------------------------------------------------------------

    void bankNewRowDefaultsAndCapitals()
    {
        GuaranteeRun run;
        QVERIFY(run.db.insert("BANCO", rowOf(kContrato, {{"BANCO", "001"}, {"AGENCIA", "1234"}, {"CONTA", "555-1"},
                                                          {"NOME", "BANCO DO BRASIL"}})));
        QVERIFY(run.db.insert("BANCO", rowOf("OUTRO", {{"BANCO", "237"}, {"AGENCIA", "9"}, {"CONTA", "1"}})));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createBanksWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm61"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Bancos"));
        QCOMPARE(w->findChild<QWidget*>("titulo")->property("text").toString(), QStringLiteral("BANCOS VINCULADOS AO CONTRATO"));
        QTRY_COMPARE(QApplication::focusWidget(), w->editor("BANCO"));
        // Only the contract's accounts are listed.
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        // Row -1 asks for the headers. Together with the cells checked next, this fixes both which
        // columns are visible and their order.
        QCOMPARE(shownRow(w->grid(), -1), (QStringList{"Banco", "Nome", "Agência", "Conta"}));
        QCOMPARE(shownRow(w->grid(), 0), (QStringList{"001", "BANCO DO BRASIL", "1234", "555-1"}));

        button(*w, "Novo")->click();
        Dataset* b = run.dm()->tblBanco;
        QCOMPARE(b->state(), Dataset::State::Insert);
        QCOMPARE(b->asInteger("ANO"), kAno);
        QCOMPARE(b->asString("CONTRATO"), kContrato);
        QCOMPARE(b->asString("ENTIDADE"), kEntidade);
        QTRY_COMPARE(QApplication::focusWidget(), w->editor("BANCO"));
        // Sent directly, since the focus is already on the code. Lower-case letters are typed on
        // purpose in this and the following fields; the query below looks for them in capitals, as
        // 0a12 stored as 0A12.
        QTest::keyClicks(w->editor("BANCO"), "ita");
        typeInto(w->editor("AGENCIA"), "0a12");
        typeInto(w->editor("CONTA"), "99-x");
        typeInto(w->editor("NOME"), "itau unibanco");
        typeInto(w->editor("DESCRICAO"), "conta de garantia");
        saveScreenshot(*w, QStringLiteral("TForm61.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(errors(run.prompter).isEmpty());
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO WHERE CONTRATO = ? AND BANCO = 'ITA' AND AGENCIA = '0A12' "
                           "AND CONTA = '99-X' AND NOME = 'ITAU UNIBANCO' AND DESCRICAO = 'CONTA DE GARANTIA'",
                           {kContrato}),
                 1);
        // Closed, the data module's list holds every account again.
        QVERIFY(!b->isFiltered());
        // Three accounts: the two of this contract, 001 and the new ITA, plus 237 of the other.
        // While the window was open, the filter kept the last one out.
        QCOMPARE(b->recordCount(), 3);
    }

    // A window freed while shown, the bank code focused: its rules do not run any more, so the
    // data module's list is left as it was (not put in edit by freed members).
    void bankWindowFreedWhileShown()
    {
        GuaranteeRun run;
        QVERIFY(run.db.insert("BANCO", rowOf(kContrato, {{"BANCO", "001"}, {"AGENCIA", "1234"}, {"CONTA", "555-1"}})));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createBanksWindow(*run.session));
        showWindow(*w);
        // Without the focus on the bank code there would be no field to leave during destruction,
        // and the test would prove nothing.
        QTRY_COMPARE(QApplication::focusWidget(), w->editor("BANCO"));
        Dataset* b = run.dm()->tblBanco;
        QVERIFY(!b->isEditing());
        // Destroys the window without closing it first. The dataset belongs to the run's data
        // module, not to the window, so it can still be read afterwards.
        w.reset();
        QVERIFY(!b->isEditing());
        QVERIFY(errors(run.prompter).isEmpty());
    }

    // Leaving the bank code on an empty list and closing stores no empty account.
    void bankLeftUntouchedIsNotStored()
    {
        GuaranteeRun run;
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createBanksWindow(*run.session));
        showWindow(*w);
        QTRY_COMPARE(QApplication::focusWidget(), w->editor("BANCO"));
        // Tab leaves the bank code with nothing typed. If that put a row into the dataset, the
        // close would have an empty account to store.
        QTest::keyClick(w->editor("BANCO"), Qt::Key_Tab);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(errors(run.prompter).isEmpty());
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO"), 0);
    }

    void bankDuplicateIsShownAndKept()
    {
        GuaranteeRun run;
        // The account entered below repeats bank, agency and account number and has another name,
        // so the clash lies in those three and the name does not prevent it.
        QVERIFY(run.db.insert("BANCO", rowOf(kContrato, {{"BANCO", "001"}, {"AGENCIA", "1234"}, {"CONTA", "555"}})));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createBanksWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        QTest::keyClicks(w->editor("BANCO"), "001");
        typeInto(w->editor("AGENCIA"), "1234");
        typeInto(w->editor("CONTA"), "555");
        typeInto(w->editor("NOME"), "segunda");
        button(*w, "Fecha")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(errors(run.prompter).size(), 1);
        // In the window's words, without the constraint or the table.
        QCOMPARE(errors(run.prompter).first(), QStringLiteral("Houve violação de Chave. Registro já incluído."));
        // The refused row keeps what was typed, already in capitals, so the user need not enter it
        // again.
        QCOMPARE(run.dm()->tblBanco->asString("NOME"), QStringLiteral("SEGUNDA"));

        // Changing 555 to 556 is enough to make the account distinct; bank, agency and name are
        // stored as first typed.
        typeInto(w->editor("CONTA"), "556");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO WHERE CONTA IN ('555', '556')"), 2);
    }

    void bankDelete()
    {
        GuaranteeRun run;
        // The table is not empty, but it holds nothing of the contract in hand, so the window has
        // to behave as if there were no accounts.
        QVERIFY(run.db.insert("BANCO", rowOf("OUTRO", {{"BANCO", "237"}, {"AGENCIA", "9"}, {"CONTA", "1"}})));
        QVERIFY(run.open());
        std::unique_ptr<ChildEditor> w(createBanksWindow(*run.session));
        showWindow(*w);
        // The other contract's account is not this window's to delete.
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO"), 1);
        w->close();

        QVERIFY(run.db.insert("BANCO", rowOf(kContrato, {{"BANCO", "001"}, {"AGENCIA", "1"}, {"CONTA", "1"}})));
        // The account was inserted straight into the database, behind the dataset's back. Closing
        // the dataset makes the next window read the table afresh and find it.
        run.dm()->tblBanco->close();
        run.prompter.clear();
        // The new window is built before reset() deletes the old one, so for a moment both exist
        // on the same session. The old one has been closed by then.
        w.reset(createBanksWindow(*run.session));
        showWindow(*w);
        run.prompter.answer(false);
        button(*w, "Exclui")->click();
        // The blank after the question mark is part of the expected text.
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este banco/agência/conta? "));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO"), 2);
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO WHERE CONTRATO = ?", {kContrato}), 0);
        // The row that is left is the other contract's 237, whose deletion was refused at the
        // start.
        QCOMPARE(run.count("SELECT COUNT(*) FROM BANCO"), 1);
    }

    // ---- the registry -------------------------------------------------------------------------

    void registryOpensBothOnTheContractInHand()
    {
        WindowRegistry r;
        registerGuaranteeBankWindows(r);
        const QList<QPair<QString, QString>> windows{{"TForm36", "Garantias, avalistas e fiadores"}, {"TForm61", "Bancos"}};
        for (const auto& [id, caption] : windows) {
            const WindowEntry* e = r.window(id);
            QVERIFY2(e, qPrintable(id));
            QCOMPARE(e->caption, caption);
            QVERIFY(bool(e->open));
        }

        GuaranteeRun run;
        QVERIFY(run.db.insert("MODALIDADE", {{"MODALIDADE", "SEGURO"}}));
        // Both guarantees have the same SEQUENCIA, so the contract is what keeps them apart, and
        // SEGURO can come from the contract in hand alone.
        QVERIFY(run.db.insert("GARANTIAS2", rowOf(kContrato, {{"SEQUENCIA", kNow}, {"MODALIDADE", "SEGURO"}})));
        QVERIFY(run.db.insert("GARANTIAS2", rowOf("OUTRO", {{"SEQUENCIA", kNow}, {"MODALIDADE", "CAUÇÃO"}})));
        QVERIFY(run.db.insert("BANCO", rowOf(kContrato, {{"BANCO", "341"}, {"AGENCIA", "1"}, {"CONTA", "2"}})));
        QVERIFY(run.db.insert("BANCO", rowOf("OUTRO", {{"BANCO", "237"}, {"AGENCIA", "9"}, {"CONTA", "1"}})));
        QVERIFY(run.open());
        // Has to be set before the windows open, since the callback reads the state of the
        // register button while the window is up.
        run.state().PermissaoCGS = QStringLiteral("S");
        const QList<QPair<QString, QString>> shownValues{{"TForm36", "SEGURO"}, {"TForm61", "341"}};
        for (const auto& [id, shown] : shownValues) {
            QStringList seen;
            int rows = -1;
            // Stays false where the window has no such button, and is therefore checked for the
            // guarantees window alone.
            bool registerEnabled = false;
            // Put in the queue before open() is called, because the values it collects are checked
            // right after that call returns. It looks the window up by name among the visible
            // top-level widgets, reads it and closes it.
            QTimer::singleShot(0, [&, id = id] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        auto* editor = static_cast<ChildEditor*>(top);
                        seen << top->findChild<QLineEdit*>("CONTRATO")->text();
                        const QAbstractItemModel* m = editor->grid()->model();
                        rows = m->rowCount();
                        for (int c = 0; c < m->columnCount(); ++c)
                            seen << m->index(0, c).data().toString();
                        // The button is looked up tolerantly, as the banks window goes through
                        // this callback too.
                        if (QPushButton* reg = top->findChild<QPushButton*>("SpeedButton1"))
                            registerEnabled = reg->isEnabled();
                        button(*top, "Fecha")->click();
                    }
            });
            // The context has no main window here: opening has to work with the session alone.
            WindowContext context{*run.session, nullptr};
            r.window(id)->open(context);
            QVERIFY2(!seen.isEmpty(), qPrintable(id));
            QCOMPARE(seen.first(), kContrato);
            QVERIFY2(seen.contains(shown), qPrintable(id + ": " + seen.join("|")));
            QCOMPARE(rows, 1);
            if (id == QLatin1String("TForm36"))
                QVERIFY(registerEnabled);
        }
        QVERIFY(errors(run.prompter).isEmpty());
    }
};

QTEST_MAIN(GuaranteesBanksTest)
#include "tst_guaranteesbanks.moc"
