/*
 * Exercises the two windows that edit an invoice, one for its taxes and one for the commitment
 * notes it charges, together with the functions that prefill taxes, work out a tax value and look
 * up a note's charge. InvoiceRun fills the database and holds the session state; a test calls
 * setUp first, then handOverTaxes or onInvoice to say which invoice is meant, and then creates and
 * shows the window. From there it clicks buttons and types into editors, and compares the open
 * dataset with the rows read back through SQL. Answers to confirmation prompts are given before
 * the click that raises them. The last test opens both windows through the registry.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "Screenshot.h"

#include "ChildEditor.h"
#include "InvoiceWindows.h"
#include "WindowRegistry.h"
#include "data/ContractFields.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cmath>

// Declared by hand so the registry test can call it; the signature has to stay identical to the
// definition or the test no longer links.
void registerInvoiceWindows(WindowRegistry& registry);

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-07");
const QString kEntidade = QStringLiteral("ACME LTDA");
const QString kNota = QStringLiteral("NF-100");
// The payment date of NF-100. It differs from the invoice date that addInvoice stores, 2 May, so a
// check against kPaid shows which of the two dates was taken over.
const QDate kPaid(2024, 5, 20);

// A contract of an entity with three registered taxes and two invoices of 1000.00 and 400.00.
struct InvoiceRun : EditorRun {
    // Each insert runs only while ok is still true, so the first failure skips the rest and the
    // contract is not opened. Tests wrap the call in QVERIFY, since every later number depends on
    // these rows.
    bool setUp()
    {
        if (!addContract(kAno, kContrato, kEntidade, {{"MOEDA", "Real"}}))
            return false;
        bool ok = db.insert("MOEDA", {{"DESCRICAO", "Real"}, {"SIMBOLO", "R$"}});
        // Four taxes exist with a default percentage, but the loop below gives the entity only
        // three. PIS stays unassigned, so tests can use it as a tax the entity lacks or gains
        // later.
        for (const auto& [tax, percent] : QList<QPair<QString, double>>{{"ISS", 5}, {"IRRF", 1.5}, {"INSS", 11}, {"PIS", 0.65}})
            ok = ok && db.insert("TRIBUTOS", {{"TRIBUTO", tax}, {"PERCENTUAL", percent}});
        for (const QString& tax : {QStringLiteral("ISS"), QStringLiteral("IRRF"), QStringLiteral("INSS")})
            ok = ok && db.insert("TRIBENTIDADE", {{"ENTIDADE", kEntidade}, {"TRIBUTO", tax}});
        ok = ok && addInvoice(kNota, 1, 1000, kPaid) && addInvoice("NF-200", 1, 400, QDate(2024, 6, 3));
        return ok && openContract(kAno, kContrato, kEntidade);
    }
    // DATA is the same for every invoice; only the number, sequence, value and payment date vary.
    // Returns false when the insert fails.
    bool addInvoice(const QString& nota, int seq, double valor, const QDate& pagto)
    {
        return db.insert("PAGAMENTOS", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                        {"NOTAFISCAL", nota}, {"SEQ", seq}, {"DATA", QDate(2024, 5, 2)},
                                        {"VALOR", valor}, {"PAGTO", pagto}});
    }
    InvoiceKey key(const QString& nota = kNota, int seq = 1) const { return {kAno, kContrato, kEntidade, nota, seq}; }
    // Payment entry's hand-over before the taxes window opens.
    void handOverTaxes(const QString& nota, int seq, double valor)
    {
        state().NotaFiscalPagamento = nota;
        state().SeqPagamento = seq;
        state().ValorPagamento = valor;
    }
    // Payment entry's payments on the contract, on the invoice.
    bool onInvoice(const QString& nota)
    {
        // The dataset is closed before its parameters change and reopened with the contract's
        // values; locate then makes the invoice the current row. The result is false if the query
        // does not open or the contract has no such invoice. The notes window is created after
        // this call and shows the invoice found here.
        Dataset* p = dm()->TblPagamentos;
        p->close();
        p->setParam("ANO", kAno);
        p->setParam("CONTRATO", kContrato);
        p->setParam("ENTIDADE", kEntidade);
        return p->open() && p->locate("NOTAFISCAL", nota);
    }
    // The column name is put into the SQL text because a placeholder can stand only for a value;
    // callers pass fixed names. Year, contract and entity are left out of the condition, as the
    // fixture has a single contract, and SEQ is fixed at 1.
    QVariant taxValue(const QString& tax, const char* column, const QString& nota = kNota)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM TRIBCONTRATO WHERE NOTAFISCAL = ? AND TRIBUTO = ? AND SEQ = 1")
                             .arg(QLatin1String(column)),
                         {nota, tax});
    }
    int taxRows(const QString& nota = kNota) { return count("SELECT COUNT(*) FROM TRIBCONTRATO WHERE NOTAFISCAL = ?", {nota}); }
    bool addNote(const QString& numero, const QString& evento, double valor)
    {
        return db.insert("NOTAEMPENHO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                         {"NUMERO", numero}, {"EVENTO", evento}, {"VALOR", valor}});
    }
};

} // namespace

// The test runner calls each private slot in turn, and a slot whose name ends in _data supplies
// the rows for the slot it is named after. A failed QVERIFY or QCOMPARE returns from the slot at
// once, so later steps can rely on the earlier checks.
class InvoiceWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the taxes of an invoice --------------------------------------------------------------

    void prefillAddsTheEntityTaxesOnceAndKeepsTheUsersValues()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        // A tax the entity no longer has stays as the user left it.
        QVERIFY(run.db.insert("TRIBCONTRATO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                               {"NOTAFISCAL", kNota}, {"SEQ", 1}, {"TRIBUTO", "PIS"},
                                               {"PERCENTUAL", 0.5}, {"BASECALCULO", 800}}));
        QString error;
        QVERIFY2(InvoiceTaxes::prefill(run.session->DM()->database(), run.key(), 1000, &error), qPrintable(error));
        // Three rows added for ISS, IRRF and INSS, plus the PIS row inserted above, which keeps
        // its 0.5 and 800 instead of the defaults 0.65 and 1000.
        QCOMPARE(run.taxRows(), 4);
        QCOMPARE(run.taxValue("ISS", "PERCENTUAL").toDouble(), 5.0);
        QCOMPARE(run.taxValue("IRRF", "PERCENTUAL").toDouble(), 1.5);
        QCOMPARE(run.taxValue("INSS", "BASECALCULO").toDouble(), 1000.0);
        QCOMPARE(run.taxValue("PIS", "PERCENTUAL").toDouble(), 0.5);
        QCOMPARE(run.taxValue("PIS", "BASECALCULO").toDouble(), 800.0);
        // The other invoice of the contract is not touched.
        QCOMPARE(run.taxRows("NF-200"), 0);

        // The user's own values, a zero among them, survive; an emptied value takes the default.
        QVERIFY(run.db.exec("UPDATE TRIBCONTRATO SET PERCENTUAL = 2, BASECALCULO = 500 WHERE TRIBUTO = 'ISS'"));
        QVERIFY(run.db.exec("UPDATE TRIBCONTRATO SET PERCENTUAL = 0 WHERE TRIBUTO = 'IRRF'"));
        QVERIFY(run.db.exec("UPDATE TRIBCONTRATO SET PERCENTUAL = NULL, BASECALCULO = 640 WHERE TRIBUTO = 'INSS'"));
        // Two passes show that a repeated prefill neither adds rows nor alters values it has
        // already settled.
        for (int again = 0; again < 2; ++again) {
            QVERIFY2(InvoiceTaxes::prefill(run.session->DM()->database(), run.key(), 1000, &error), qPrintable(error));
            QCOMPARE(run.taxRows(), 4);
            QCOMPARE(run.taxValue("ISS", "PERCENTUAL").toDouble(), 2.0);
            QCOMPARE(run.taxValue("ISS", "BASECALCULO").toDouble(), 500.0);
            QCOMPARE(run.taxValue("IRRF", "PERCENTUAL").toDouble(), 0.0);
            // Each field is filled on its own: the emptied percentage takes 11 from the tax table,
            // while the base of 640 in the same row stays.
            QCOMPARE(run.taxValue("INSS", "PERCENTUAL").toDouble(), 11.0);
            QCOMPARE(run.taxValue("INSS", "BASECALCULO").toDouble(), 640.0);
        }
    }

    void taxValueIsPercentOfBase_data()
    {
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<double>("value");
        QTest::newRow("5% of 1000") << QVariant(5.0) << QVariant(1000.0) << 50.0;
        // 1.5 * 333.33 / 100 = 4.99995: the function does not round to cents.
        QTest::newRow("1.5% of 333.33") << QVariant(1.5) << QVariant(333.33) << 4.99995;
        QTest::newRow("11% of 0") << QVariant(11.0) << QVariant(0.0) << 0.0;
        // A missing percentage or base gives 0 rather than an error.
        QTest::newRow("no percentage") << QVariant() << QVariant(1000.0) << 0.0;
        QTest::newRow("no base") << QVariant(5.0) << QVariant() << 0.0;
    }
    void taxValueIsPercentOfBase()
    {
        QFETCH(QVariant, percent);
        QFETCH(QVariant, base);
        QFETCH(double, value);
        // An absolute tolerance works for the expected zeros too, and is tight enough to notice
        // 4.99995 being rounded to 5.00, a difference of 0.00005.
        QVERIFY(std::abs(ContractFields::invoiceTaxValue(percent, base) - value) < 1e-9);
    }

    void taxesWindowFillsEditsAndBringsBackADeletedTax()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        // Must come before the window is created and shown: the 1000 given here becomes the base
        // of the three taxes prefilled for the entity.
        run.handOverTaxes(kNota, 1, 1000);
        std::unique_ptr<ChildEditor> w(createInvoiceTaxesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm40"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tributos para o contrato"));
        QVERIFY(!button(*w, "Novo")->isVisible());
        QCOMPARE(w->findChild<QLineEdit*>("SIMBOLO")->text(), QStringLiteral("R$"));
        Dataset* taxes = run.dm()->TblTribContrato;
        QCOMPARE(taxes->recordCount(), 3);
        QCOMPARE(w->grid()->model()->rowCount(), 3);
        // Ordered by tax, from the first; the value is the percentage of the base.
        QCOMPARE(taxes->asString("TRIBUTO"), QStringLiteral("INSS"));
        // INSS is 11% of the base 1000, so 110; ISS below is 5%, so 50.
        QCOMPARE(taxes->asFloat("VALOR"), 110.0);
        // Moves the dataset to ISS, so the values typed further down go to that row and not to
        // INSS.
        QVERIFY(taxes->locate("TRIBUTO", "ISS"));
        QCOMPARE(taxes->asFloat("VALOR"), 50.0);
        saveScreenshot(*w, QStringLiteral("TForm40.png"));

        // The user's percentage and base: the value follows and both are stored on closing.
        typeInto(w->editor("PERCENTUAL"), "2");
        typeInto(w->editor("BASECALCULO"), "750");
        // 2% of 750 is 15. The value is already recalculated here, before the window is closed and
        // the row checked in the database.
        QCOMPARE(taxes->asFloat("VALOR"), 15.0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(run.prompter.texts().isEmpty());
        QCOMPARE(run.taxValue("ISS", "PERCENTUAL").toDouble(), 2.0);
        QCOMPARE(run.taxValue("ISS", "BASECALCULO").toDouble(), 750.0);

        // Reopened, nothing the user typed changes.
        w.reset(createInvoiceTaxesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(taxes->recordCount(), 3);
        QCOMPARE(run.taxValue("ISS", "PERCENTUAL").toDouble(), 2.0);

        // Deleted, a tax the entity still has comes straight back with its defaults.
        QVERIFY(taxes->locate("TRIBUTO", "ISS"));
        // The answer has to be in place before the click, because the prompt is raised and
        // answered while click() runs.
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este tributo do contrato ?"));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        // Still three rows: ISS was deleted with its 2% and 750, then prefilled again with 5% and
        // 1000. The dataset is back on its first row, INSS.
        QCOMPARE(taxes->recordCount(), 3);
        QCOMPARE(run.taxValue("ISS", "PERCENTUAL").toDouble(), 5.0);
        QCOMPARE(run.taxValue("ISS", "BASECALCULO").toDouble(), 1000.0);
        QCOMPARE(taxes->asString("TRIBUTO"), QStringLiteral("INSS"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    void aTaxGivenToTheEntityJoinsTheInvoice()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        run.handOverTaxes(kNota, 1, 1000);
        run.state().EntidadeAtual = QStringLiteral("OUTRA");
        QString editedFor;
        // The callback stands in for the entity editor: it notes which entity is current when
        // called and assigns PIS to the contract's entity. It captures locals by reference, and
        // these are declared before the window, so they outlive it.
        std::unique_ptr<ChildEditor> w(createInvoiceTaxesWindow(*run.session, nullptr, [&](QWidget*) {
            editedFor = run.state().EntidadeAtual;
            QVERIFY(run.db.insert("TRIBENTIDADE", {{"ENTIDADE", kEntidade}, {"TRIBUTO", "PIS"}}));
        }));
        run.state().EntidadeAtual = kEntidade;
        showWindow(*w);
        QCOMPARE(run.dm()->TblTribContrato->recordCount(), 3);
        // Another entity is made current just before the click, so editedFor can equal kEntidade
        // only if the window restores the contract's entity before calling back.
        run.state().EntidadeAtual = QStringLiteral("OUTRA");
        button(*w, "SpeedButton8")->click();
        // The entity edited is the contract's.
        QCOMPARE(editedFor, kEntidade);
        // The three original taxes plus PIS, which joins with its default of 0.65 as soon as the
        // callback returns, without reopening the window.
        QCOMPARE(run.dm()->TblTribContrato->recordCount(), 4);
        QCOMPARE(run.taxValue("PIS", "PERCENTUAL").toDouble(), 0.65);
        button(*w, "Fecha")->click();
    }

    void deletingWithoutTaxesSaysSo()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        // With no taxes assigned to the entity, prefill has nothing to add and the list stays
        // empty.
        QVERIFY(run.db.exec("DELETE FROM TRIBENTIDADE"));
        run.handOverTaxes(kNota, 1, 1000);
        std::unique_ptr<ChildEditor> w(createInvoiceTaxesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(run.dm()->TblTribContrato->recordCount(), 0);
        button(*w, "Exclui")->click();
        // The message is the only prompt shown, so no confirmation is asked for when there is no
        // row.
        QCOMPARE(run.prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
        button(*w, "Fecha")->click();
    }

    // ---- the commitment notes an invoice charges -------------------------------------------------

    void chargeValueOfANote_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("created") << "NE-1" << QVariant(1200.0);
        QTest::newRow("reinforced") << "NE-2" << QVariant(300.0);
        // An invalid QVariant means that no charge is expected, which is different from a charge
        // of 0.
        QTest::newRow("annulled only") << "NE-3" << QVariant();
        QTest::newRow("unknown") << "NE-9" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        // The quote belongs to the text being looked up, so this matches no note and must not
        // return the 1200 of NE-1.
        QTest::newRow("quote typed") << "NE-1' or '1'='1" << QVariant();
    }
    void chargeValueOfANote()
    {
        QFETCH(QString, numero);
        QFETCH(QVariant, value);
        InvoiceRun run;
        QVERIFY(run.setUp());
        QVERIFY(run.addNote("NE-1", "Criação", 1200));
        QVERIFY(run.addNote("NE-2", "Reforço", 300));
        QVERIFY(run.addNote("NE-3", "Anulação", 90));
        const std::optional<double> v =
            CommitmentNotes::chargeValue(run.session->DM()->database(), kAno, kContrato, kEntidade, numero);
        QCOMPARE(v.has_value(), value.isValid());
        if (v)
            QCOMPARE(*v, value.toDouble());
    }

    void aNoteBothCreatedAndReinforcedChargesItsCreation()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        // A database whose notes keep their movements as rows of their own.
        QVERIFY(run.db.exec("ALTER TABLE NOTAEMPENHO DROP CONSTRAINT PK_NOTAEMPENHO"));
        QVERIFY(run.addNote("NE-5", "Reforço", 250));
        QVERIFY(run.addNote("NE-5", "Anulação", 40));
        // The creation is inserted last, so picking the first row inserted would give 250. The
        // expected 2000 also rules out a sum of creation and reinforcement, 2250, and a net
        // amount, 2210.
        QVERIFY(run.addNote("NE-5", "Criação", 2000));
        const std::optional<double> v =
            CommitmentNotes::chargeValue(run.session->DM()->database(), kAno, kContrato, kEntidade, "NE-5");
        QVERIFY(v);
        QCOMPARE(*v, 2000.0);
    }

    void notesWindowChargesTheInvoice()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        QVERIFY(run.addNote("NE-1", "Criação", 1200));
        QVERIFY(run.addNote("NE-3", "Anulação", 90));
        // A charge of the other invoice is not in this invoice's list.
        QVERIFY(run.db.insert("PAGEMPENHO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                             {"NOTAFISCAL", "NF-200"}, {"EMPENHO", "NE-1"},
                                             {"DATA", QDate(2024, 6, 3)}, {"VALOR", 400}}));
        // Makes NF-100 the current payment before the window is created; its number and payment
        // date appear in the checks below.
        QVERIFY(run.onInvoice(kNota));
        std::unique_ptr<ChildEditor> w(createInvoiceNotesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm122"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Nota Fiscal - Notas de Empenho "));
        QCOMPARE(w->findChild<QLineEdit*>("NotaFiscal")->text(), kNota);
        Dataset* charges = run.dm()->TblPagEmpenho;
        // Nothing stored on this invoice yet (entering "Nº empenho" of an empty list begins a row).
        QCOMPARE(charges->recordCount() - (charges->state() == Dataset::State::Insert ? 1 : 0), 0);

        button(*w, "Novo")->click();
        QCOMPARE(charges->state(), Dataset::State::Insert);
        QCOMPARE(charges->asDate("DATA"), kPaid);
        QCOMPARE(charges->asString("NOTAFISCAL"), kNota);
        // Focus may arrive only after events are processed, so the check is retried until it holds
        // or times out.
        QTRY_VERIFY(w->editor("EMPENHO")->hasFocus());
        typeInto(w->editor("EMPENHO"), "NE-1");
        // Typing the note number fills in the value of its creation, 1200.
        QCOMPARE(charges->asFloat("VALOR"), 1200.0);
        saveScreenshot(*w, QStringLiteral("TForm122.png"));

        // An annulled note charges nothing.
        button(*w, "Novo")->click();
        typeInto(w->editor("EMPENHO"), "NE-3");
        // The field is left null, neither 0 nor the annulled 90, yet the charge is still stored,
        // as the count of 2 below shows.
        QVERIFY(charges->value("VALOR").isNull());
        QCOMPARE(charges->asDate("DATA"), kPaid);

        // The same note twice on the invoice and day is stored once, and the user is told.
        button(*w, "Novo")->click();
        typeInto(w->editor("EMPENHO"), "NE-1");
        button(*w, "Fecha")->click();
        QVERIFY(!run.prompter.texts().isEmpty());
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        // The rejected duplicate may still be in the editor; it is dropped so that the window can
        // close without trying to store it again.
        if (charges->isEditing())
            charges->cancel();
        w->close();
        QTRY_VERIFY(!w->isVisible());
        // NE-1 and NE-3, each once; the second NE-1 was not stored.
        QCOMPARE(run.count("SELECT COUNT(*) FROM PAGEMPENHO WHERE NOTAFISCAL = ?", {kNota}), 2);
        QCOMPARE(run.count("SELECT COUNT(*) FROM PAGEMPENHO WHERE NOTAFISCAL = ? AND EMPENHO = 'NE-1' AND VALOR = 1200 "
                           "AND DATA = ?", {kNota, kPaid}),
                 1);
        // Closed, the charges of the whole contract are open again for the other windows.
        QCOMPARE(charges->recordCount(), 3);
        QVERIFY(!run.dm()->TblPagEmpenho->filter().contains("NOTAFISCAL"));
    }

    void notesWindowDeletesOnYes()
    {
        InvoiceRun run;
        QVERIFY(run.setUp());
        QVERIFY(run.db.insert("PAGEMPENHO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                             {"NOTAFISCAL", kNota}, {"EMPENHO", "NE-1"}, {"DATA", kPaid}, {"VALOR", 10}}));
        QVERIFY(run.onInvoice(kNota));
        std::unique_ptr<ChildEditor> w(createInvoiceNotesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(run.dm()->TblPagEmpenho->recordCount(), 1);
        button(*w, "Exclui")->click();  // No
        QCOMPARE(run.count("SELECT COUNT(*) FROM PAGEMPENHO"), 1);
        // The first click was answered No because no answer had been given; from here the prompt
        // gets Yes and the row goes.
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Realmente deseja excluir este registro ?"));
        QCOMPARE(run.count("SELECT COUNT(*) FROM PAGEMPENHO"), 0);
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
    }

    // ---- the registry ----------------------------------------------------------------------------

    void registryOpensTheInvoiceWindows()
    {
        WindowRegistry r;
        registerInvoiceWindows(r);
        QCOMPARE(r.window("TForm40")->caption, QStringLiteral("Tributos para o contrato"));
        QCOMPARE(r.window("TForm122")->caption, QStringLiteral("Nota Fiscal - Notas de Empenho "));

        InvoiceRun run;
        QVERIFY(run.setUp());
        run.handOverTaxes(kNota, 1, 1000);
        QVERIFY(run.onInvoice(kNota));
        for (const QString id : {QStringLiteral("TForm40"), QStringLiteral("TForm122")}) {
            // Stays at -1 if the timer never finds the visible window, which fails the comparison
            // below for both ids.
            int rows = -1;
            // The row count is compared right after open() returns, so the timer has to fire while
            // open() is still processing events. Clicking "Fecha" then closes the window and lets
            // open() return. The lambda refers to id and rows of this iteration and must not run
            // after it ends.
            QTimer::singleShot(0, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        // The cast is unchecked and relies on the object name: only a ChildEditor
                        // may carry one of these two ids.
                        rows = static_cast<ChildEditor*>(top)->grid()->model()->rowCount();
                        button(*top, "Fecha")->click();
                    }
            });
            WindowContext context{*run.session, nullptr};
            r.window(id)->open(context);
            // The taxes window lists the three prefilled taxes; the notes window lists none, as
            // this run stores no charges.
            QCOMPARE(rows, id == QLatin1String("TForm40") ? 3 : 0);
        }
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(InvoiceWindowsTest)
#include "tst_invoicewindows.moc"
