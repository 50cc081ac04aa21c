/*
 * Drives the payment entry window by clicks, typed text and direct dataset edits, and checks the
 * outcome in the widgets, in the dataset's current row and in the database. A fixture creates the
 * rows, puts the contract into the session state, builds the window and replaces printing and
 * child windows with hooks that only record what they were given. A test calls setUp first, may
 * add further rows, then shows the window, acts and compares. Answers to prompts are queued before
 * the click that raises them, because the prompt is answered while that click is still running.
 */
#include "Screenshot.h"
#include "ContractSessionRun.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include "PaymentEntryWindow.h"
#include "data/DM.h"
#include "numedit/DBNumEdit.h"
#include "db/Dataset.h"
#include "display/ContractDisplay.h"
#include "lookupcombo/XDBLookUp.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// These three values form the key of the contract's rows. The inserts and the session state must
// use the same ones, or the window would open on a contract without payments.
const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-5");
const QString kEntidade = QStringLiteral("ACME LTDA");
// The session gets this as its current day, so a date the window fills in by itself can be
// compared exactly: a new payment's PRAZO is expected to be this day.
const QDate kToday(2024, 6, 3);
// The same date and the order OF-1 stand in NF-2 and in the PROGRAMAPAG row of 750.00. That pair
// is what ties the two together in these tests.
const QDate kPrograma(2024, 4, 10);

// What a child window found in the shared state and the data module when it opened.
struct Opened {
    // The fields are copied when the hook runs, since the session state and the current row change
    // with later clicks. The -1 defaults keep "not filled" apart from SEQ 0 and from a fines table
    // that is open but has no rows.
    QString id;
    QString nota;
    int seq = -1;
    double valor = 0;
    QString ordem;
    QString rowNota;      // TblPagamentos' current row
    int fines = -1;       // rows of TblMultas
    double contractValue = 0;
};

// A session on a fresh database with the contract in hand opened as the main window opens it,
// and the payment entry window over it.
struct Run : ContractSessionRun<PaymentEntryWindow> {
    // The hooks set in open() append to both lists. They belong to the derived part, which is
    // destroyed before the base class and its window, and that is why the destructor drops the
    // window by hand.
    QList<Opened> opened;
    QStringList printed;

    Run() : ContractSessionRun(kToday) {}
    // The window goes first: closing it may still reach the lists above.
    ~Run() { window.reset(); }

    // Adds the contract's key to the columns given. Inserting into a map replaces an existing
    // entry, so a caller can't place a row on another contract by passing ANO, CONTRATO or
    // ENTIDADE in more.
    QVariantMap key(QVariantMap more = {}) const
    {
        more.insert(QStringLiteral("ANO"), kAno);
        more.insert(QStringLiteral("CONTRATO"), kContrato);
        more.insert(QStringLiteral("ENTIDADE"), kEntidade);
        return more;
    }
    // Inserts one payment of the contract straight into the table, past the window and its checks.
    // Columns the caller gives win over the defaults below, while the invoice number and SEQ come
    // from the arguments alone.
    bool payment(const QString& nota, int seq, QVariantMap more = {})
    {
        more.insert(QStringLiteral("NOTAFISCAL"), nota);
        more.insert(QStringLiteral("SEQ"), seq);
        // NF-1 and NF-2 both keep this default date. The tests for a refused key rely on it: they
        // set the number to NF-1 and the date to 1 March 2024 to hit the stored payment.
        if (!more.contains(QStringLiteral("DATA")))
            more.insert(QStringLiteral("DATA"), QDate(2024, 3, 1));
        if (!more.contains(QStringLiteral("NUMORDEM")))
            more.insert(QStringLiteral("NUMORDEM"), QStringLiteral("S/N"));
        if (!more.contains(QStringLiteral("MODOUE")))
            more.insert(QStringLiteral("MODOUE"), QStringLiteral("U"));
        return db.insert(QStringLiteral("PAGAMENTOS"), key(more));
    }
    // A contract of 10,000.00 with two payments, the second linked to a programmed payment of
    // 750.00 and charged to a commitment note.
    bool setUp()
    {
        // The chain stops at the first insert that fails, and setUp then returns false without
        // opening a window. Tests wrap the call in QVERIFY for that reason, as window would be
        // null afterwards.
        bool ok = db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Real"}, {"SIMBOLO", "R$"}})
               && db.insert(QStringLiteral("REGISTRO"),
                            key({{"TOTALCT", 10000}, {"VLINICIAL", 2500}, {"MOEDA", "Real"}, {"CONSIDERABRUTO", "S"},
                                 {"UNIDADENEGOCIO", "Obras"}, {"DTINICIO", QDate(2024, 1, 1)}, {"DTFINAL", QDate(2024, 12, 31)}}))
               && payment(QStringLiteral("NF-1"), 0, {{"VALOR", 1000}, {"PAGTO", QDate(2024, 3, 20)}})
               && payment(QStringLiteral("NF-2"), 0, {{"VALOR", 0}, {"DATAPROGRAMA", kPrograma}, {"NUMORDEM", "OF-1"},
                                                      {"PRAZO", QDate(2024, 4, 30)}})
               && db.insert(QStringLiteral("PROGRAMAPAG"), key({{"DATA", kPrograma}, {"NUMORDEM", "OF-1"}, {"VALOR", 750}}))
               && db.insert(QStringLiteral("ORDEMFORNECE"), {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2024, 1, 15)}, {"VALOR", 5000}})
               && db.insert(QStringLiteral("NOTAEMPENHO"), key({{"NUMERO", "2024NE1"}, {"EVENTO", "Criação"}, {"VALOR", 3000}}))
               && db.insert(QStringLiteral("PAGEMPENHO"),
                            key({{"NOTAFISCAL", "NF-2"}, {"EMPENHO", "2024NE1"}, {"DATA", QDate(2024, 4, 2)}, {"VALOR", 400}}));
        // The rows have to exist before open() runs, because it shows the contract from the
        // database and fails when that can't be done.
        return ok && open();
    }
    // The main window's hand-over: the key and VLINICIAL, the contract shown with its details.
    bool open()
    {
        SharedState& s = session->state;
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        // This is VLINICIAL, a quarter of the TOTALCT of 10,000.00. With two different numbers a
        // test can tell which of them a child window finds in the state.
        s.ValorContratualAtual = 2500;
        // Built before the hooks, since totalizaPagamentos calls into it and the window may ask
        // for totals as soon as it exists.
        display = std::make_unique<ContractDisplay>(*session);
        QString error;
        if (!display->MostraContrato(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        PaymentEntryHooks hooks;
        // The hooks hold this pointer, so a Run must stay where it is for as long as its window
        // lives; copying or moving one would leave them pointing at the old object.
        hooks.totalizaPagamentos = [this] { return display->TotalizaPagamentos(); };
        // No child window is created here. The hook notes which one was asked for and what it
        // would have read at that moment, then returns as if it had been closed at once.
        hooks.openWindow = [this](const QString& id, QWidget*) {
            Opened o;
            o.id = id;
            const SharedState& st = session->state;
            o.nota = st.NotaFiscalPagamento;
            o.seq = st.SeqPagamento;
            o.valor = st.ValorPagamento;
            o.ordem = st.OrdemEscolhida;
            o.contractValue = st.ValorContratualAtual;
            // The current row is read from the data module and not from the state, which lets a
            // test see that the dataset still stands on the payment whose number was handed over.
            Dataset* p = session->DM()->TblPagamentos;
            o.rowNota = p->asString(QStringLiteral("NOTAFISCAL"));
            Dataset* fines = session->DM()->TblMultas;
            // The count is asked for only when the fines dataset is open; a closed one is noted as
            // -1, so a window opened without its rows can't pass for one with no fines.
            o.fines = fines->isOpen() ? fines->recordCount() : -1;
            opened << o;
        };
        hooks.print = [this](const QString& printOut, QWidget*) { printed << printOut; };
        // The pointer returned goes into the owning smart pointer. The hooks are moved in, so the
        // local object must not be used after this line.
        window.reset(createPaymentEntryWindow(*session, std::move(hooks)));
        return true;
    }
    Dataset* payments() const { return session->DM()->TblPagamentos; }
    // QVERIFY returns from this helper only: a missing button marks the test as failed, but the
    // calling test goes on with its next line.
    void click(const char* name)
    {
        QPushButton* b = button(*window, name);
        QVERIFY(b);
        b->click();
    }
    // Searches for the wider QAbstractButton, because the SpeedButton controls need not be push
    // buttons. The name must match the object name exactly.
    void clickTool(const char* name)
    {
        auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY(b);
        b->click();
    }
    // Reads the table and not the dataset, so an edit that is still unsaved doesn't show up here.
    // Neither the contract nor the date is part of the condition, so a test must keep number and
    // SEQ unique among its rows.
    QVariant stored(const char* column, const QString& nota, int seq = 0)
    {
        // A column name can't be bound as a parameter, so it is put into the text and must be a
        // literal from the test. The number and SEQ are bound.
        return db.scalar(QStringLiteral("SELECT %1 FROM PAGAMENTOS WHERE NOTAFISCAL = ? AND SEQ = ?").arg(QLatin1String(column)),
                         {nota, seq});
    }
};

} // namespace

// Qt Test calls the private slots, and a slot ending in _data feeds the rows of the slot it is
// named after. Tests build their own Run, so no stored payment or prompt carries over from one to
// the next.
class PaymentEntryTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheLastPaymentInEdit()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        // The dataset belongs to the data module and stays the same object while the window moves
        // between payments, so this pointer can be kept for the whole test.
        Dataset* p = run.payments();
        QCOMPARE(run.window->objectName(), QStringLiteral("TForm32"));
        QCOMPARE(run.window->windowTitle(), QStringLiteral("Entrada de pagamentos"));
        QCOMPARE(p->asString("NOTAFISCAL"), QStringLiteral("NF-2"));
        QVERIFY(p->isEditing());
        QCOMPARE(run.window->findChild<QTabWidget*>("PageControl1")->currentIndex(), 0);
        // The programmed value goes into the empty value; the charges, order and balance are shown.
        QCOMPARE(p->asMoney("VALOR"), Money::fromInt(750));
        QCOMPARE(run.window->shown("ValorProgramado"), QStringLiteral("750.00"));
        QCOMPARE(run.window->charges()->recordCount(), 1);
        QCOMPARE(run.window->shown("OrdemValor"), QStringLiteral("5,000.00"));
        // The order's 5,000.00 less the 750.00 that NF-2 now holds leaves 4,250.00.
        QCOMPARE(run.window->shown("OrdemDisponivel"), QStringLiteral("4,250.00"));
        // The commitment note 2024NE1 is worth 3,000.00 and 400.00 of it is charged to NF-2, which
        // leaves 2,600.00.
        QCOMPARE(run.window->shown("SaldoPagar"), QStringLiteral("2,600.00"));
        QCOMPARE(run.window->shown("SimboloVALOR"), QStringLiteral("R$"));
        // Only stored values count here: NF-1's 1,000.00 and NF-2's stored 0. The 750.00 just
        // filled in is still part of an unsaved edit.
        QCOMPARE(run.window->shown("DispRegistradosT"), QStringLiteral("1,000.00"));
        // The first payment, not programmed, shows none.
        run.click("NavAnterior");
        QCOMPARE(p->asString("NOTAFISCAL"), QStringLiteral("NF-1"));
        // A hidden label and a label in a window not yet shown both report invisible, so this
        // check means something only after showWindow.
        QVERIFY(!run.window->findChild<QLabel*>("ValorProgramado")->isVisible());
        QVERIFY(run.window->shown("OrdemValor").isEmpty());
        // Neither opening the window nor moving from NF-2 to NF-1, which leaves the edited row,
        // may raise a message.
        QVERIFY(run.prompter.shown().isEmpty());

        run.window->resize(1280, 720);
        // Runs the event loop for a moment so that the layout has followed the resize before the
        // picture is taken.
        QTest::qWait(50);
        saveScreenshot(*run.window, QStringLiteral("TForm32.png"));
        run.window->NotasEmpenho();
        QCOMPARE(run.window->TblNotas()->recordCount(), 2);
        saveScreenshot(*run.window, QStringLiteral("TForm32-notas.png"));
    }

    void newThenAtualizaStoresThePaymentAndTheTotalsFollow()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        run.click("BitBtn1");
        Dataset* p = run.payments();
        // From here to the save the new payment lives in the insert buffer only. "-" , today's
        // date and "S/N" are what the window put there by itself.
        QCOMPARE(p->state(), Dataset::State::Insert);
        QCOMPARE(p->asString("NOTAFISCAL"), QStringLiteral("-"));
        QCOMPARE(p->asDate("PRAZO"), kToday);
        QCOMPARE(run.session->state.OrdemEscolhida, QStringLiteral("S/N"));
        // The number goes through the widget and the value straight into the dataset, so the save
        // has to gather both.
        typeInto(run.window->findChild<QWidget*>("NOTAFISCAL"), QStringLiteral("NF-3"));
        QVERIFY(p->setValue("VALOR", 200));
        run.click("BitBtn4");
        QCOMPARE(run.stored("VALOR", "NF-3").toDouble(), 200.0);
        QCOMPARE(run.stored("MODOUE", "NF-3").toString(), QStringLiteral("U"));
        // After the save the row is put back into edit, and the user can go on typing without
        // another click.
        QVERIFY(p->isEditing());
        // 1,000.00 of NF-1, 750.00 of NF-2 and 200.00 of NF-3 make 1,950.00. NF-2 counts with
        // 750.00 because "Novo" stored the payment in hand before it began the new one.
        QCOMPARE(run.window->shown("DispRegistradosT"), QStringLiteral("1,950.00"));
    }

    // "S/N" is no programmed payment's order, so the order choice has no row for it: the box
    // still shows what the payment holds.
    void theOrderChoiceShowsThePaymentsOrder()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        auto* ordem = run.window->findChild<XDBLookUp*>("NUMORDEM");
        auto* programa = run.window->findChild<XDBLookUp*>("DATAPROGRAMA");
        QVERIFY(ordem && programa);
        // NF-2 is the payment in hand, so both boxes show the programmed payment it is linked to.
        // The date 10/04/2024 is kPrograma, day first.
        QCOMPARE(ordem->text(), QStringLiteral("OF-1"));
        QCOMPARE(programa->text(), QStringLiteral("10/04/2024"));
        run.click("NavAnterior");
        QCOMPARE(run.payments()->asString("NOTAFISCAL"), QStringLiteral("NF-1"));
        QCOMPARE(ordem->text(), QStringLiteral("S/N"));
        QVERIFY(programa->text().isEmpty());
        // Clearing the order of the programmed one.
        run.click("NavProximo");
        // Coming back must restore OF-1. If the box kept its text from the last row, "S/N" would
        // still stand here.
        QCOMPARE(ordem->text(), QStringLiteral("OF-1"));
        run.clickTool("SpeedButton5");
        // One click clears both halves of the link: the order falls back to "S/N", not to an empty
        // text, and the programmed date goes.
        QCOMPARE(run.payments()->asString("NUMORDEM"), QStringLiteral("S/N"));
        QCOMPARE(ordem->text(), QStringLiteral("S/N"));
        QVERIFY(programa->text().isEmpty());
    }

    void aRefusedSaveIsShownAndStopsWhatNeedsIt()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        Dataset* p = run.payments();
        run.click("BitBtn1");
        // Number and date together repeat NF-1, whose SEQ is 0. Both are set directly in the
        // dataset, so nothing is checked until the save that the next click asks for.
        QVERIFY(p->setValue("NOTAFISCAL", QStringLiteral("NF-1")));
        QVERIFY(p->setValue("DATA", QDate(2024, 3, 1)));
        run.click("BitBtnRecibo");
        QVERIFY(run.prompter.texts().contains(QStringLiteral("Pagamento já cadastrado!")));
        // The receipt is printed from a stored payment. With the save refused, the print hook must
        // not be reached.
        QVERIFY(run.printed.isEmpty());
        // Still NF-1 and NF-2: the refused row left nothing behind in the table.
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS").toInt(), 2);

        // The same for "Localizar": no question after the refusal.
        run.prompter.clear();
        run.click("BitBtn1");
        QVERIFY(p->setValue("NOTAFISCAL", QStringLiteral("NF-1")));
        QVERIFY(p->setValue("DATA", QDate(2024, 3, 1)));
        run.click("BitBtn2");
        QVERIFY(run.prompter.texts().contains(QStringLiteral("Pagamento já cadastrado!")));
        // Prompts of kind "input" ask for text. One of them here would mean that the search went
        // on although the payment in hand could not be saved.
        for (const ScriptedPrompter::Shown& s : run.prompter.shown())
            QVERIFY(s.kind != QLatin1String("input"));

        // A saved row prints.
        run.click("BitBtnEspelho");
        // Comparing the whole list also shows that the two refused attempts printed nothing.
        QCOMPARE(run.printed, QStringList{QStringLiteral("Espelho")});
    }

    void localizarComparesExactly_data()
    {
        // The two misses differ from a stored number by case only and by one leading blank only,
        // so the search may neither fold case nor trim what was typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "NF-1" << true;
        QTest::newRow("case") << "nf-1" << false;
        QTest::newRow("blank") << " NF-1" << false;
    }
    void localizarComparesExactly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        // The answer has to be waiting before the click, as the question is asked and answered
        // inside it.
        run.prompter.type(typed);
        run.click("BitBtn2");
        QCOMPARE(run.prompter.shown().first().caption, QStringLiteral("Localizar nota fiscal"));
        QCOMPARE(run.prompter.shown().first().text, QStringLiteral("Nº Nota Fiscal"));
        // The window opens on NF-2, so standing on NF-1 proves a hit. For the two misses the
        // comparison must come out false.
        QCOMPARE(run.payments()->asString("NOTAFISCAL") == QLatin1String("NF-1"), found);
        QCOMPARE(run.prompter.texts().contains(QStringLiteral("Nota Fiscal não encontrada!")), !found);
    }

    void childWindowsOpenWithWhatTheyRead()
    {
        Run run;
        QVERIFY(run.setUp());
        // Added after setUp, when the window is built but not yet shown. The fines and taxes must
        // therefore be read on showing or later.
        QVERIFY(run.db.insert("MULTAS", run.key({{"DATA", QDate(2024, 2, 2)}, {"VALOR", 80}})));
        QVERIFY(run.db.insert("TRIBCONTRATO", run.key({{"NOTAFISCAL", "NF-2"}, {"SEQ", 0}, {"TRIBUTO", "ISS"},
                                                        {"PERCENTUAL", 5}, {"BASECALCULO", 750}})));
        showWindow(*run.window);
        Dataset* p = run.payments();

        run.clickTool("SpeedButton8");   // taxes of NF-2
        QCOMPARE(run.opened.size(), 1);
        QCOMPARE(run.opened[0].id, QStringLiteral("TForm40"));
        QCOMPARE(run.opened[0].nota, QStringLiteral("NF-2"));
        QCOMPARE(run.opened[0].seq, 0);
        // The 750.00 was taken from the programmed payment while editing, and the taxes window
        // gets that value and not the stored 0.
        QCOMPARE(run.opened[0].valor, 750.0);
        QCOMPARE(p->asString("DEDUZ2A"), QStringLiteral("Tributos"));
        // 5 percent of 750.00 is 37.50, or 3,750 cents. The tax total is worked out again once the
        // taxes window has returned.
        QCOMPARE(p->asMoney("DEDUZ2V"), Money::fromCents(3750));

        run.clickTool("SpeedButton6");   // its order
        QCOMPARE(run.opened.last().id, QStringLiteral("TForm69"));
        QCOMPARE(run.opened.last().ordem, QStringLiteral("OF-1"));

        run.click("BitBtnMultas");
        QCOMPARE(run.opened.last().id, QStringLiteral("TForm31"));
        QCOMPARE(run.opened.last().fines, 1);
        // The state now holds TOTALCT, not the VLINICIAL of 2,500.00 that open() had put there.
        QCOMPARE(run.opened.last().contractValue, 10000.0);

        // Not paid yet: no commitment charges; once paid, the window opens on the stored row.
        run.click("BitBtnEmpenho");
        QVERIFY(run.prompter.texts().contains(
            QStringLiteral("A nota fiscal deve estar com status de paga para a identificação do empenhol!")));
        // Taxes, order and fines are the three noted so far; the refused click added none.
        QCOMPARE(run.opened.size(), 3);
        QVERIFY(p->setValue("PAGTO", QDate(2024, 5, 5)));
        run.click("BitBtnEmpenho");
        QCOMPARE(run.opened.last().id, QStringLiteral("TForm122"));
        QCOMPARE(run.opened.last().rowNota, QStringLiteral("NF-2"));
        // Read from the table: the payment date was saved before the window opened, so the charges
        // are attached to a stored payment.
        QCOMPARE(run.stored("PAGTO", "NF-2").toDate(), QDate(2024, 5, 5));

        // Paid: the taxes, fines and value buttons refuse and open nothing.
        run.prompter.clear();
        run.clickTool("SpeedButton8");
        run.clickTool("SpeedButton9");
        run.clickTool("SpeedButton7");
        QCOMPARE(run.opened.size(), 4);
        // The texts come in the order of the three clicks, which ties each button to its own
        // refusal: taxes, fines, value.
        QCOMPARE(run.prompter.texts(),
                 (QStringList{QStringLiteral("Esta nota já está com o status de paga, portanto,\nnão é possível editar os tributos."),
                              QStringLiteral("Esta nota já está com o status de paga, portanto,\nnão é possível atribuir multas."),
                              QStringLiteral("Esta nota já está com o status de paga, portanto,\nnão é possível modificar o valor.")}));

        // A consultation user does not reach the fines register.
        run.session->state.UsuarioTipo = QStringLiteral("C");
        run.click("BitBtnMultas");
        QCOMPARE(run.opened.size(), 4);
        QVERIFY(run.prompter.texts().contains(QStringLiteral("Sem permissão para acessar este módulo")));
    }

    void finesGoToTheStoredPayment()
    {
        Run run;
        QVERIFY(run.setUp());
        QVERIFY(run.db.insert("MULTAS", run.key({{"DATA", QDate(2024, 2, 2)}, {"VALOR", 80}})));
        showWindow(*run.window);
        run.clickTool("SpeedButton9");
        // The open fine of 80.00 moves into the payment's own MULTAS column, in the row on screen
        // and in the stored one.
        QCOMPARE(run.payments()->asMoney("MULTAS"), Money::fromInt(80));
        QCOMPARE(run.stored("MULTAS", "NF-2").toDouble(), 80.0);
        // The row was stored first: the programmed value it took is there too.
        QCOMPARE(run.stored("VALOR", "NF-2").toDouble(), 750.0);
        // The fine is marked as settled on 30 April 2024, the PRAZO that setUp gave NF-2, and not
        // on the session's current day.
        QCOMPARE(run.db.scalar("SELECT DTPAGA FROM MULTAS").toDate(), QDate(2024, 4, 30));
        QVERIFY(run.prompter.texts().last().startsWith(QStringLiteral("As multas em aberto serão transferidas\n")));
        QVERIFY(run.payments()->isEditing());
    }

    void thePaymentDateGoesToTheProgrammedPayment()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        typeInto(run.window->findChild<QWidget*>("PAGTO"), QStringLiteral("05/05/2024"));
        // Retried for a while, because typed text may reach the dataset and the programmed payment
        // only after some events. PROGRAMAPAG holds a single row, so no condition is needed.
        QTRY_COMPARE(run.db.scalar("SELECT PAGTO FROM PROGRAMAPAG").toDate(), QDate(2024, 5, 5));
        // Paid: the value is locked, the other deduction is not.
        auto* valor = run.window->findChild<TXDBNumEdit*>("VALOR");
        QVERIFY(valor && valor->isDataReadOnly());
        auto* outra = run.window->findChild<TXDBNumEdit*>("OUTRADEDUCAO");
        QVERIFY(outra && !outra->isDataReadOnly());
        run.clickTool("SpeedButton4");
        // The button undoes both sides: the date is gone from the payment and from the programmed
        // payment, and the value can be edited again. The link itself stays, as the chosen order
        // is still OF-1.
        QVERIFY(run.payments()->isNull("PAGTO"));
        QVERIFY(run.db.scalar("SELECT PAGTO FROM PROGRAMAPAG").isNull());
        QVERIFY(!valor->isDataReadOnly());
        QCOMPARE(run.session->state.OrdemEscolhida, QStringLiteral("OF-1"));
    }

    void aNewInvoiceNumberTakesItsTaxesAlong()
    {
        Run run;
        QVERIFY(run.setUp());
        QVERIFY(run.db.insert("TRIBCONTRATO", run.key({{"NOTAFISCAL", "NF-2"}, {"SEQ", 0}, {"TRIBUTO", "ISS"},
                                                        {"PERCENTUAL", 5}, {"BASECALCULO", 750}})));
        showWindow(*run.window);
        Dataset* p = run.payments();
        QVERIFY(p->setValue("NOTAFISCAL", QStringLiteral("NF-9")));
        QVERIFY(p->setValue("MEDICAO", QStringLiteral("Etapa 2")));
        run.click("BitBtn4");
        // Looked up under the new number, so the renumbering and the other change of the same edit
        // were stored together.
        QCOMPARE(run.stored("MEDICAO", "NF-9").toString(), QStringLiteral("Etapa 2"));
        QCOMPARE(run.stored("VALOR", "NF-9").toDouble(), 750.0);
        QCOMPARE(run.db.scalar("SELECT NOTAFISCAL FROM TRIBCONTRATO").toString(), QStringLiteral("NF-9"));
        // The commitment charge belongs to the old invoice number and stays with it.
        QCOMPARE(run.db.scalar("SELECT NOTAFISCAL FROM PAGEMPENHO").toString(), QStringLiteral("NF-2"));
        QCOMPARE(p->asString("NOTAFISCAL"), QStringLiteral("NF-9"));
        QVERIFY(p->isEditing());

        // Onto the key of another payment: refused and shown, nothing moves.
        QVERIFY(p->setValue("NOTAFISCAL", QStringLiteral("NF-1")));
        QVERIFY(p->setValue("DATA", QDate(2024, 3, 1)));
        run.click("BitBtn4");
        QVERIFY(run.prompter.texts().contains(QStringLiteral("Pagamento já cadastrado!")));
        QCOMPARE(run.db.scalar("SELECT NOTAFISCAL FROM TRIBCONTRATO").toString(), QStringLiteral("NF-9"));
        // The refused second renumbering left the row under NF-9. A count of 0 would mean it
        // moved, and more than 1 that it was copied.
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS WHERE NOTAFISCAL = 'NF-9'").toInt(), 1);
    }

    void deleteAndClose()
    {
        Run run;
        QVERIFY(run.setUp());
        QVERIFY(run.db.insert("TRIBCONTRATO", run.key({{"NOTAFISCAL", "NF-1"}, {"SEQ", 0}, {"TRIBUTO", "ISS"},
                                                        {"PERCENTUAL", 5}, {"BASECALCULO", 1000}})));
        showWindow(*run.window);
        Dataset* p = run.payments();
        // The programmed payment takes NF-2's date when the window closes.
        QVERIFY(p->setValue("PAGTO", QDate(2024, 5, 6)));
        // The edit of NF-2 is left with its payment date set, and that date must survive the move
        // and the deletion of the other payment.
        run.click("NavAnterior");
        QCOMPARE(p->asString("NOTAFISCAL"), QStringLiteral("NF-1"));
        // Queued before the click: the confirmation is asked inside it, and the payment is deleted
        // only on a yes.
        run.prompter.answer(true);
        run.click("BitBtn3");
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Realmente deseja excluir este pagamento ?"));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS").toInt(), 1);
        // NF-1's tax row goes with it. Left in place, it would belong to a payment that no longer
        // exists.
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM TRIBCONTRATO").toInt(), 0);
        // One payment remains and is already in edit, so the next value can be set without a click
        // in between.
        QCOMPARE(p->recordCount(), 1);
        QVERIFY(p->isEditing());

        QVERIFY(p->setValue("MEDICAO", QStringLiteral("Medição 4")));
        run.click("BitBtn5");
        QVERIFY(!run.window->isVisible());
        QCOMPARE(run.stored("MEDICAO", "NF-2").toString(), QStringLiteral("Medição 4"));
        QCOMPARE(run.db.scalar("SELECT PAGTO FROM PROGRAMAPAG").toDate(), QDate(2024, 5, 6));
        // Closing ends the edit as well, so the shared dataset isn't left with an open row.
        QVERIFY(!p->isEditing());
    }
    // What an edit still holds when the window closes is saved; a payment nobody changed is left
    // as another workstation stored it meanwhile.
    void closingSavesWhatTheEditsHold()
    {
        {
            // The inner braces end this run, with its window and session, before the second one
            // below is started.
            Run run;
            QVERIFY(run.setUp());
            showWindow(*run.window);
            auto* medicao = run.window->findChild<QLineEdit*>("MEDICAO");
            QVERIFY(medicao);
            medicao->setFocus();
            // No Tab follows the typing and a programmatic click doesn't move the focus, so the
            // text may still sit in the line edit alone. The close has to fetch it from there.
            QTest::keyClicks(medicao, QStringLiteral("Medicao 5"));
            run.click("BitBtn5");
            QCOMPARE(run.stored("MEDICAO", "NF-2").toString(), QStringLiteral("Medicao 5"));
        }
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        // Written past the session, as another workstation would do it. The window may still hold
        // the old value of 1,000.00 and no MEDICAO.
        QVERIFY(run.db.exec("UPDATE PAGAMENTOS SET MEDICAO = 'Outro posto', VALOR = 5 WHERE NOTAFISCAL = 'NF-1'"));
        run.click("NavAnterior");
        QCOMPARE(run.payments()->asString("NOTAFISCAL"), QStringLiteral("NF-1"));
        run.click("BitBtn5");
        QVERIFY(run.prompter.texts().isEmpty());
        // Writing the unchanged row back would have restored the old contents; the stored values
        // show that the close left it alone.
        QCOMPARE(run.stored("MEDICAO", "NF-1").toString(), QStringLiteral("Outro posto"));
        QCOMPARE(run.stored("VALOR", "NF-1").toDouble(), 5.0);
    }

    // NF/Dctº comes as "-": entering it, by a click or by the keyboard, selects it, and a click
    // into it once "Novo" put the cursor there leaves no "-" before what is typed either.
    void typingIntoTheInvoiceNumberReplacesIt_data()
    {
        // The three ways of entering the field differ in where the focus was and in which event
        // brings it, and each could leave the "-" unselected.
        QTest::addColumn<QString>("how");
        QTest::newRow("click from another field") << "click";
        QTest::newRow("shift+tab from another field") << "backtab";
        QTest::newRow("click where Novo left the cursor") << "click again";
    }
    void typingIntoTheInvoiceNumberReplacesIt()
    {
        QFETCH(QString, how);
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        run.click("BitBtn1");
        auto* nota = run.window->findChild<QLineEdit*>("NOTAFISCAL");
        QVERIFY(nota);
        QCOMPARE(nota->text(), QStringLiteral("-"));
        // "Novo" puts the focus there itself. The third case depends on that, since its click
        // lands in a field that already has the cursor.
        QTRY_VERIFY(nota->hasFocus());
        if (how != QLatin1String("click again")) {
            QWidget* seq = run.window->findChild<QWidget*>("SEQ");
            seq->setFocus();
            // SEQ may be made of several widgets, and then an inner one takes the focus. Either
            // case counts.
            QTRY_VERIFY(seq->hasFocus() || seq->isAncestorOf(QApplication::focusWidget()));
        }
        // Lets work that was posted by the focus change finish first, so that it can't alter the
        // selection once typing starts.
        QCoreApplication::processEvents();
        if (how == QLatin1String("backtab"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        else
            QTest::mouseClick(nota, Qt::LeftButton, {}, nota->rect().center());
        QTRY_VERIFY(nota->hasFocus());
        QCoreApplication::processEvents();
        QTest::keyClicks(nota, QStringLiteral("NF-1001"));
        QTest::keyClick(nota, Qt::Key_Tab);
        run.click("BitBtn4");
        // A "-" left in the field would become part of the number, for example "-NF-1001", and
        // this count would be 0.
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS WHERE NOTAFISCAL = 'NF-1001'").toInt(), 1);
        // The two payments of setUp and the new one.
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS").toInt(), 3);
    }

    // A payment date typed before the value locks the value: the window says why, on the value
    // itself and on the line under the date.
    void aPaidPaymentSaysWhyTheValueIsLocked()
    {
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        const QString why = QStringLiteral("Pagamento com data de pagamento: o valor fica travado");
        auto* valor = run.window->findChild<TXDBNumEdit*>("VALOR");
        auto* status = run.window->findChild<QLabel*>("AvisoTravado");
        QVERIFY(valor && status);
        // The state before the date is typed is checked too; otherwise a value that was locked
        // from the start would pass the checks below.
        QVERIFY(!valor->isDataReadOnly());
        QVERIFY(valor->toolTip().isEmpty());
        QVERIFY(!status->isVisible());
        typeInto(run.window->findChild<QWidget*>("PAGTO"), QStringLiteral("05/05/2024"));
        // The lock is waited for, and once it is there the tooltip and the line under the date are
        // expected to be set already.
        QTRY_VERIFY(valor->isDataReadOnly());
        QCOMPARE(valor->toolTip(), why);
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), why);
        run.window->resize(1280, 680);
        QTest::qWait(50);
        saveScreenshot(*run.window, QStringLiteral("TForm32-pago.png"));
        // Cleared, the value is free again and nothing is said.
        run.clickTool("SpeedButton4");
        QVERIFY(!valor->isDataReadOnly());
        QVERIFY(valor->toolTip().isEmpty());
        QVERIFY(!status->isVisible());
    }

    // A payment refused for its key, at a save or at the close itself, is told once; "Fecha" then
    // drops that unsaved row and closes, and the stored payments stay as they were.
    void closingAfterARefusedKeyDropsTheRowAndCloses_data()
    {
        // newRow picks a new payment or the stored NF-2 given a taken number; savedFirst decides
        // whether the refusal comes from "Atualiza" or only from the close.
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("new payment, refused by Atualiza") << true << true;
        QTest::newRow("new payment, refused by the close") << true << false;
        QTest::newRow("stored payment renumbered, refused by Atualiza") << false << true;
        QTest::newRow("stored payment renumbered, refused by the close") << false << false;
    }
    void closingAfterARefusedKeyDropsTheRowAndCloses()
    {
        QFETCH(bool, newRow);
        QFETCH(bool, savedFirst);
        Run run;
        QVERIFY(run.setUp());
        showWindow(*run.window);
        // "Novo" stores the payment in hand first; what is stored then is what must stay.
        if (newRow)
            run.click("BitBtn1");
        // One text for the whole table, in order of number so that two readings compare equal.
        // COALESCE is needed because joining with NULL gives NULL, which would drop the payment
        // from the list. NF-2 stands in it with 750.00 after "Novo" and with 0 otherwise.
        const QString before = run.db.scalar("SELECT LIST(NOTAFISCAL || ':' || VALOR || ':' || COALESCE(MEDICAO, ''), ';') "
                                             "FROM (SELECT * FROM PAGAMENTOS ORDER BY NOTAFISCAL)").toString();
        // Number and date together match NF-1. All three fields are typed through their widgets,
        // so the refused row also carries a change that must be lost.
        typeInto(run.window->findChild<QWidget*>("NOTAFISCAL"), QStringLiteral("NF-1"));
        typeInto(run.window->findChild<QWidget*>("DATA"), QStringLiteral("01/03/2024"));
        typeInto(run.window->findChild<QWidget*>("MEDICAO"), QStringLiteral("Etapa 9"));
        const QStringList refusal{QStringLiteral("Pagamento já cadastrado!")};
        if (savedFirst) {
            run.click("BitBtn4");
            QCOMPARE(run.prompter.texts().first(), refusal.first());
            run.prompter.clear();
        }
        run.click("BitBtn5");
        QVERIFY(!run.window->isVisible());
        // Whoever was told at the save isn't told again, so the list is empty. Without that save
        // the close gives the refusal exactly once.
        QCOMPARE(run.prompter.texts(), savedFirst ? QStringList() : refusal);
        QCOMPARE(run.db.scalar("SELECT COUNT(*) FROM PAGAMENTOS").toInt(), 2);
        // The count alone wouldn't notice a changed row. The same query as before must give the
        // same text, so NF-2 keeps its number, its value and its MEDICAO.
        QCOMPARE(run.db.scalar("SELECT LIST(NOTAFISCAL || ':' || VALOR || ':' || COALESCE(MEDICAO, ''), ';') "
                               "FROM (SELECT * FROM PAGAMENTOS ORDER BY NOTAFISCAL)").toString(),
                 before);
    }
};

// Starts a full QApplication, which the widgets need. The class is declared in a source file, so
// the generated moc code has to be included after it.
QTEST_MAIN(PaymentEntryTest)
#include "tst_paymententry.moc"
