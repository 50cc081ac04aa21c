/*
 * Runs the payment print-outs (mirror, receipt and list) against a real test database and checks
 * the text of the PDF files they write. A test fills a Run with a contract and payments, calls
 * open() to build payment entry over the contract, moves with goTo() and clicks a print button
 * through print(), which hands back the PDF's text. Rows go in before open(), as it loads the
 * contract and shows the window. The receipt numbering and the currency names are also called
 * directly, without a window. Receipt numbers live in two places, the counter in CONFIGURA and the
 * payment row, so the tests check the two together.
 */
#include "ReadBack.h"
#include "ContractSessionRun.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include "PaymentEntryWindow.h"
#include "PaymentPrintoutReports.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "display/ContractDisplay.h"
#include "payments/PaymentPrintouts.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

using namespace PaymentPrintouts;

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-9");
const QString kEntidade = QStringLiteral("ACME LTDA");

// A session on a fresh database with the contract in hand opened as the main window opens it,
// payment entry over it, and the print-outs written as PDF files instead of previewed.
struct Run : ContractSessionRun<PaymentEntryWindow> {
    Run() : ContractSessionRun(QDate(2024, 6, 3), QStringLiteral("print")) {}

    // The three key fields go in last, and QVariantMap::insert replaces an existing entry, so a
    // caller cannot change the year, contract or entity through `more`. Each row built with it
    // belongs to the one contract of the run.
    QVariantMap key(QVariantMap more = {}) const
    {
        more.insert(QStringLiteral("ANO"), kAno);
        more.insert(QStringLiteral("CONTRATO"), kContrato);
        more.insert(QStringLiteral("ENTIDADE"), kEntidade);
        return more;
    }
    // The fixed columns overwrite entries of the same name in `more`, and key() then adds the
    // contract. Pass amounts, labels and dates such as PAGTO in `more`; NUMORDEM and MODOUE stay
    // "S/N" and "U" whatever is passed.
    bool payment(const QString& nota, int seq, const QDate& data, QVariantMap more = {})
    {
        more.insert(QStringLiteral("NOTAFISCAL"), nota);
        more.insert(QStringLiteral("SEQ"), seq);
        more.insert(QStringLiteral("DATA"), data);
        more.insert(QStringLiteral("NUMORDEM"), QStringLiteral("S/N"));
        more.insert(QStringLiteral("MODOUE"), QStringLiteral("U"));
        return db.insert(QStringLiteral("PAGAMENTOS"), key(more));
    }
    // The register gets the currency Real in every case; `moeda` changes only what the contract
    // names. With "Iene" the contract therefore points to a currency without a register row, which
    // the mirror without taxes relies on. The && stops at the first failed insert.
    bool contract(const QString& moeda = QStringLiteral("Real"))
    {
        return db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}})
            && db.insert(QStringLiteral("REGISTRO"),
                         key({{"TOTALCT", 10000}, {"MOEDA", moeda}, {"CONSIDERABRUTO", "N"}, {"UNIDADENEGOCIO", "Obras"},
                              {"OBJETO", QByteArray("Reforma do anexo norte")},
                              {"DTINICIO", QDate(2024, 1, 1)}, {"DTFINAL", QDate(2024, 12, 31)}}));
    }
    // The main window's hand-over, then payment entry with the print-outs of the program.
    bool open()
    {
        // The contract is chosen through the shared state, so these three must be set before
        // MostraContrato() runs on the same session.
        SharedState& s = session->state;
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        // The display is kept in the run and not in a local, because the totalizaPagamentos hook
        // below calls it long after open() has returned.
        display = std::make_unique<ContractDisplay>(*session);
        QString error;
        if (!display->MostraContrato(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        PaymentEntryHooks hooks;
        hooks.totalizaPagamentos = [this] { return display->TotalizaPagamentos(); };
        // Both hooks capture `this`, so the run has to outlive the window that holds them. This
        // one sends a print button to the program's own reports on the session opened here.
        hooks.print = [this](const QString& printOut, QWidget* parent) {
            PaymentPrintoutReports::print(*session, printOut, parent);
        };
        window.reset(createPaymentEntryWindow(*session, std::move(hooks)));
        showWindow(*window);
        return true;
    }
    Dataset* payments() const { return session->DM()->TblPagamentos; }
    // Drops a pending edit first, so that leaving the row does not carry unsaved changes along,
    // then leaves the found row in edit state. False means that no such invoice and sequence
    // exists or that the row could not be edited.
    bool goTo(const QString& nota, int seq)
    {
        Dataset* p = payments();
        p->cancel();
        return p->locate({QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ")}, {nota, seq}) && p->edit();
    }
    // Clicks a print button and reads back the PDF it wrote (empty when none was written).
    QString print(const char* button)
    {
        // A print-out is noticed by the growth of the list of PDF files, so the count has to be
        // taken before the click. Reading the last entry without this check would give the text of
        // an earlier print-out.
        const int before = pdfs.size();
        // The parameter has the same name as the helper function and hides it; the leading ::
        // reaches the function.
        QPushButton* b = ::button(*window, button);
        if (!b)
            return {};
        b->click();
        if (pdfs.size() == before)
            return {};
        return ReadBack::pdfText(pdfs.last());
    }
    // Asks the database by SQL and not the window's dataset, so the tests see what was stored and
    // not what the window holds in memory. Contract and entity are left out of the condition
    // because a run has just one contract.
    QVariant stored(const QString& nota, int seq)
    {
        return db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM PAGAMENTOS WHERE NOTAFISCAL = ? AND SEQ = ?"), {nota, seq});
    }
    QVariant counter() { return db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")); }
};

// A text as the programs store it in a blob (Windows-1252 bytes).
QByteArray storedText(const QString& text)
{
    // encode() returns a proxy that converts only when it is assigned to a byte array, hence the
    // explicit QByteArray. In Windows-1252 each accented letter is one byte: the "ç" of "Medição"
    // becomes 0xE7, where UTF-8 would take two bytes.
    QStringEncoder encoder("windows-1252");
    return QByteArray(encoder.encode(text));
}

// The braces fill PaymentKey by position: year, contract, entity, invoice, sequence, date. A
// change in the order of its fields has to be followed here.
PaymentKey keyOf(const QString& nota, int seq, const QDate& data)
{
    return {kAno, kContrato, kEntidade, nota, seq, data};
}

// Where each text first stands in `text` after the one before; -1 once one is missing.
QList<int> positions(const QString& text, const QStringList& parts)
{
    // For the text "A B A" and the parts A, B, A this gives 0, 2, 4; for A, C, B it gives 0, -1,
    // -1. Since each entry after a miss is -1 too, indexOf(-1) on the result names the first part
    // that is missing or out of order.
    QList<int> out;
    int from = 0;
    for (const QString& p : parts) {
        const int at = from < 0 ? -1 : int(text.indexOf(p, from));
        out << at;
        // The next search starts behind the end of this match, so a text listed twice must also
        // stand twice on the page.
        from = at < 0 ? -1 : at + int(p.size());
    }
    return out;
}

// The text with its runs of blanks made one blank, so that columns of the layout read as words.
QString squeezed(const QString& text)
{
    // Line ends stay as they are; only blanks and tabs are joined. Checks such as "DOIS Iene\n"
    // need them to tell that nothing more follows on the line.
    QString s = text;
    s.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return s;
}

} // namespace

// Each slot builds its own database or Run, so the counter, the payments and the trigger of one
// test cannot reach another, and the slots may run in any order.
class PaymentPrintoutsTest : public QObject {
    Q_OBJECT

private slots:
    void currencyNamesOfTheAmountInWords_data()
    {
        QTest::addColumn<QString>("moeda");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("expectedPlural");
        // The plural handed in is kept only when the description is found in the register; the
        // rows below show what replaces it otherwise.
        QTest::newRow("registered currency") << "Real" << "Reais" << "Real" << "Reais";
        // Without a register row the description serves as both names, and the "Reais" passed in
        // is dropped.
        QTest::newRow("description without a register row") << "Iene" << "Reais" << "Iene" << "Iene";
        QTest::newRow("no currency") << "" << "Reais" << "" << "";
        // The lookup minds upper and lower case: "REAL" does not find the row "Real", so it is
        // treated like an unregistered currency.
        QTest::newRow("register row of another case") << "REAL" << "Reais" << "REAL" << "REAL";
    }
    void currencyNamesOfTheAmountInWords()
    {
        QFETCH(QString, moeda);
        QFETCH(QString, plural);
        TestDatabase db;
        QVERIFY(db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}}));
        const CurrencyNames names = currencyNames(db.connect(), moeda, plural);
        // QTEST compares with the column of that name in the current data row, so the two expected
        // values need no QFETCH.
        QTEST(names.singular, "singular");
        QTEST(names.plural, "expectedPlural");
    }

    // Follows the counter through a first print, a reprint, a second payment and an unknown
    // payment: it reads 1, 1, 2 and 2 after them.
    void receiptNumbersFromTheSettingsCounter()
    {
        TestDatabase db;
        QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET NUMERORECIBO = NULL")));
        for (const char* nota : {"NF-1", "NF-2"})
            QVERIFY(db.insert(QStringLiteral("PAGAMENTOS"), {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                                             {"NOTAFISCAL", nota}, {"SEQ", 0}, {"DATA", QDate(2024, 3, 1)}}));
        QSqlDatabase conn = db.connect();
        // An empty counter counts as 0: the first receipt is 1, stored in both places.
        ReceiptNumber first = giveReceiptNumber(conn, keyOf("NF-1", 0, QDate(2024, 3, 1)));
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(first.number, qint64(1));
        // `given` separates a number drawn from the counter now from one the payment already had;
        // on the reprint below it is false while `ok` stays true.
        QVERIFY(first.given);
        QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM PAGAMENTOS WHERE NOTAFISCAL = 'NF-1'")).toInt(), 1);
        // Printing it again keeps the number and leaves the counter alone.
        const ReceiptNumber again = giveReceiptNumber(conn, keyOf("NF-1", 0, QDate(2024, 3, 1)));
        QVERIFY(again.ok);
        QCOMPARE(again.number, qint64(1));
        QVERIFY(!again.given);
        QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).toInt(), 1);
        // The next payment gets the next number.
        const ReceiptNumber next = giveReceiptNumber(conn, keyOf("NF-2", 0, QDate(2024, 3, 1)));
        QVERIFY(next.ok);
        QCOMPARE(next.number, qint64(2));
        // A payment that is not stored gets none and the counter stays.
        const ReceiptNumber none = giveReceiptNumber(conn, keyOf("NF-9", 0, QDate(2024, 3, 1)));
        QVERIFY(!none.ok);
        QVERIFY(!none.message.isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).toInt(), 2);
    }

    // Two threads, each on its own connection, number six payments each from a counter at 40.
    // Reading and raising the counter must be one step for the others: if both connections could
    // read the same value, a number would come up twice and the list 41 to 52 would have a gap.
    void twoConnectionsNumberingAtOnceGetDifferentNumbers()
    {
        TestDatabase db;
        QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET NUMERORECIBO = 40")));
        const int perThread = 6;
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < perThread; ++i)
                QVERIFY(db.insert(QStringLiteral("PAGAMENTOS"),
                                  {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                   {"NOTAFISCAL", QStringLiteral("T%1-%2").arg(t).arg(i)}, {"SEQ", 0}, {"DATA", QDate(2024, 3, 1)}}));
        // One slot per thread: each thread writes only at its own index and the test reads them
        // after both waits, so no lock is needed.
        QList<qint64> numbers[2];
        QString failures[2];
        // A worker collects its errors as text and leaves the verdict to the test function,
        // because QVERIFY on failure only returns from the function it stands in.
        auto work = [&](int t) {
            const QString name = QStringLiteral("receipt-thread-%1").arg(t);
            {
                QString error;
                // A QSqlDatabase may be used only in the thread that created it, so each worker
                // opens its own connection under its own name.
                QSqlDatabase c = Database::open(name, db.path(), DatabaseCredentials::fromSettings(nullptr), &error);
                if (!c.isValid() || !c.isOpen()) {
                    failures[t] = error;
                } else {
                    for (int i = 0; i < perThread; ++i) {
                        const ReceiptNumber r = giveReceiptNumber(c, keyOf(QStringLiteral("T%1-%2").arg(t).arg(i), 0, QDate(2024, 3, 1)));
                        if (!r.ok)
                            failures[t] += r.message;
                        else
                            numbers[t] << r.number;
                    }
                }
            }
            // The inner block above has ended by now, and with it the handle `c`. Qt wants no
            // QSqlDatabase copy alive when a connection is removed.
            Database::close(name);
        };
        std::unique_ptr<QThread> a(QThread::create(work, 0)), b(QThread::create(work, 1));
        a->start();
        b->start();
        QVERIFY(a->wait(120000) && b->wait(120000));
        QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
        // How the two threads interleave is open, so only the sorted numbers can be compared: 41
        // to 52, that is 40 plus 2 times 6.
        QList<qint64> all = numbers[0] + numbers[1];
        std::sort(all.begin(), all.end());
        QList<qint64> expected;
        for (int n = 41; n <= 40 + 2 * perThread; ++n)
            expected << n;
        QCOMPARE(all, expected);
        QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).toInt(), 40 + 2 * perThread);
        // COUNT(DISTINCT) leaves out nulls, so 12 means that each of the twelve payments stored a
        // number of its own.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERORECIBO) FROM PAGAMENTOS")).toInt(), 2 * perThread);
    }

    // Numbering changes the counter and the payment, and both must be kept or neither. The trigger
    // makes the payment's half fail, after which the counter must still read 7.
    void aFailedPaymentUpdateLeavesTheCounterAsItWas()
    {
        Run run;
        QVERIFY(run.contract());
        QVERIFY(run.db.exec(QStringLiteral("UPDATE CONFIGURA SET NUMERORECIBO = 7")));
        QVERIFY(run.payment(QStringLiteral("NF-1"), 0, QDate(2024, 3, 1), {{"VALOR", 100}}));
        QVERIFY(run.db.exec(QStringLiteral("CREATE EXCEPTION SEM_RECIBO 'recibo recusado'")));
        // The trigger fires on updates only and refuses only a filled number, so inserting
        // payments and updates that leave the number null still work.
        QVERIFY(run.db.exec(QStringLiteral("CREATE TRIGGER RECUSA_RECIBO FOR PAGAMENTOS BEFORE UPDATE AS BEGIN "
                                           "IF (NEW.NUMERORECIBO IS NOT NULL) THEN EXCEPTION SEM_RECIBO; END")));
        const ReceiptNumber r = giveReceiptNumber(run.db.connect(), keyOf("NF-1", 0, QDate(2024, 3, 1)));
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(run.counter().toInt(), 7);
        QVERIFY(run.stored(QStringLiteral("NF-1"), 0).isNull());

        // From payment entry: the failure is shown and nothing is previewed.
        QVERIFY(run.open());
        // Messages from opening the window are dropped here, so what the prompter shows afterwards
        // comes from the failed receipt.
        run.prompter.clear();
        QVERIFY(run.print("BitBtnRecibo").isEmpty());
        QVERIFY(run.pdfs.isEmpty());
        QVERIFY(!run.prompter.shown().isEmpty());
        QCOMPARE(run.counter().toInt(), 7);
    }

    void mirrorPrintsItsSectionsInOrder()
    {
        Run run;
        QVERIFY(run.contract());
        QVERIFY(run.db.insert(QStringLiteral("GESTORCONTRATO"), run.key({{"RESPONSAVEL", "Ana Prado"}, {"TIPO", "T"},
                                                                          {"TIPOGESTOR", "Fiscal técnico"}})));
        // The mirror's total comes from this row: 1250 + 50 (ACRESCE1V) - 100 (DEDUZ2V) - 0
        // (MULTAS) = 1200. DEDUZ2V also equals the sum of the two taxes below, 62.50 + 37.50.
        QVERIFY(run.payment(QStringLiteral("NF-7"), 2, QDate(2024, 3, 5),
                            {{"VALOR", 1250}, {"ACRESCE1A", "Reajuste anual"}, {"ACRESCE1V", 50}, {"DEDUZ2V", 100},
                             {"MULTAS", 0}, {"PLANOPAG", "3.3.90.39"}, {"OBSERVA", storedText(QStringLiteral("Medição de março"))}}));
        // Stored as the taxes window stores them: the amount is calculated, the column stays empty.
        QVERIFY(run.db.insert(QStringLiteral("TRIBCONTRATO"), run.key({{"NOTAFISCAL", "NF-7"}, {"SEQ", 2}, {"TRIBUTO", "ISS"},
                                                                        {"PERCENTUAL", 5}, {"BASECALCULO", 1250}})));
        // IRRF goes in after ISS but is expected before it on the page. Its amount is 3 % of 1250
        // = 37.50; that of ISS is 5 % of 1250 = 62.50.
        QVERIFY(run.db.insert(QStringLiteral("TRIBCONTRATO"), run.key({{"NOTAFISCAL", "NF-7"}, {"SEQ", 2}, {"TRIBUTO", "IRRF"},
                                                                        {"PERCENTUAL", 3}, {"BASECALCULO", 1250}})));
        // Another invoice's tax never shows on this mirror.
        QVERIFY(run.db.insert(QStringLiteral("TRIBCONTRATO"), run.key({{"NOTAFISCAL", "NF-8"}, {"SEQ", 2}, {"TRIBUTO", "PIS"},
                                                                        {"PERCENTUAL", 1}, {"BASECALCULO", 999}})));
        QVERIFY(run.open());
        const QString text = squeezed(run.print("BitBtnEspelho"));
        QVERIFY2(!text.isEmpty(), "no mirror was printed");
        const QList<int> at = positions(text, {"ESPELHO DO PAGAMENTO", "UNIDADE DE NEGÓCIO", "Obras", "CONTRATO CT-9",
                                               "VIGÊNCIA 01/01/2024", "a 31/12/2024", "ENTIDADE CONTRATUAL", "ACME LTDA",
                                               "VALOR CONTRATUAL R$ 10,000.00", "GESTORES DO CONTRATO", "Ana Prado",
                                               "Fiscal técnico", "OBJETO DO CONTRATO", "Reforma do anexo norte", "NF/Dctº",
                                               "NF-7", "05/03/2024", "OBSERVAÇÕES", "Medição de março", "PLANO DE CONTA",
                                               "3.3.90.39", "DISCRIMINAÇÃO", "Valor R$ 1,250.00", "Multa contratual",
                                               "+ Reajuste anual R$ 50.00", "- Tributos R$ 100.00 (1)", "TOTAL R$ 1,200.00",
                                               "VALOR POR EXTENSO", "UM MIL E DUZENTOS Reais", "TRIBUTOS RELACIONADOS",
                                               "IRRF R$ 37.50 3.00 %", "ISS R$ 62.50 5.00 %", "Total dos tributos R$ 100.00"});
        // On failure this prints the index of the first text not found and the whole page, enough
        // to see whether it is missing or just in another place.
        QVERIFY2(!at.contains(-1), qPrintable(QStringLiteral("%1\n%2").arg(QString::number(at.indexOf(-1)), text)));
        QVERIFY(!text.contains(QStringLiteral("PIS")));
    }

    void mirrorOfAPaymentWithoutTaxes()
    {
        Run run;
        QVERIFY(run.contract(QStringLiteral("Iene")));
        QVERIFY(run.payment(QStringLiteral("NF-1"), 0, QDate(2024, 3, 5), {{"VALOR", 2}}));
        QVERIFY(run.open());
        const QString text = squeezed(run.print("BitBtnEspelho"));
        QVERIFY(!text.isEmpty());
        // A currency without a register row names the amount in words in the singular.
        const QList<int> at = positions(text, {"TOTAL R$ 2.00", "VALOR POR EXTENSO", "DOIS Iene\n", "TRIBUTOS RELACIONADOS\n",
                                               "Total dos tributos R$ 0.00"});
        QVERIFY2(!at.contains(-1), qPrintable(text));
        // The register does hold "Reais" for the other currency, so this shows that its plural was
        // not borrowed.
        QVERIFY(!text.contains(QStringLiteral("Reais")));
    }

    // Two payments share one contract, so goTo() decides which one is numbered. NF-1 takes 1 from
    // the empty counter and keeps it through a reprint and a later save; NF-2 takes 2.
    void receiptNumbersThePaymentAndPrintsTheEntity()
    {
        Run run;
        QVERIFY(run.contract());
        QVERIFY(run.db.exec(QStringLiteral("UPDATE CONFIGURA SET NUMERORECIBO = NULL, TEXTORECIBO = ?"),
                            {QByteArray("Declaramos quitado o valor acima.")}));
        QVERIFY(run.db.insert(QStringLiteral("DADOSENTIDADE"), {{"ENTIDADE", kEntidade}, {"ENDERECO", "Rua das Flores, 10"},
                                                                {"BAIRRO", "Centro"}, {"CIDADE", "Curitiba"}, {"ESTADO", "PR"},
                                                                {"CEP", "80000-000"}, {"CNPJCPF", "12.345.678/0001-90"},
                                                                {"CODIGO", "F-77"}, {"IERG", "9087"}}));
        QVERIFY(run.payment(QStringLiteral("NF-1"), 0, QDate(2024, 3, 5), {{"VALOR", 300}, {"PLANOPAG", "3.3.90.30"}}));
        QVERIFY(run.payment(QStringLiteral("NF-2"), 0, QDate(2024, 4, 5), {{"VALOR", 400}}));
        QVERIFY(run.open());
        QVERIFY(run.goTo(QStringLiteral("NF-1"), 0));
        const QString text = squeezed(run.print("BitBtnRecibo"));
        QVERIFY2(!text.isEmpty(), "no receipt was printed");
        const QList<int> at = positions(text, {"RECIBO DE PAGAMENTO", "Nº 1", "NOME ACME LTDA", "CONTRATO CT-9",
                                               "ENDEREÇO Rua das Flores, 10", "Centro", "Curitiba", "PR", "CEP 80000-000",
                                               "CNPJ/CPF 12.345.678/0001-90", "CÓDIGO F-77", "I.R./RG 9087",
                                               "PLANO DE CONTAS 3.3.90.30", "DISCRIMINAÇÃO", "TOTAL R$ 300.00",
                                               "TREZENTOS Reais", "Recebemos", "____/____/", "Declaramos quitado o valor acima."});
        QVERIFY2(!at.contains(-1), qPrintable(QStringLiteral("%1\n%2").arg(QString::number(at.indexOf(-1)), text)));
        // The mirror puts "(1)" behind the taxes line; the receipt must not carry that mark.
        QVERIFY(!text.contains(QStringLiteral("(1)")));
        QCOMPARE(run.stored(QStringLiteral("NF-1"), 0).toInt(), 1);
        QCOMPARE(run.counter().toInt(), 1);

        // Reprinted: the same number, the counter stays; the next payment gets the next one.
        QVERIFY(squeezed(run.print("BitBtnRecibo")).contains(QRegularExpression(QStringLiteral("Nº 1\\s*\n"))));
        QCOMPARE(run.counter().toInt(), 1);
        QVERIFY(run.goTo(QStringLiteral("NF-2"), 0));
        // The pattern wants only blanks between the number and the line end, so a number such as
        // 20 would not pass for 2.
        QVERIFY(squeezed(run.print("BitBtnRecibo")).contains(QRegularExpression(QStringLiteral("Nº 2\\s*\n"))));
        QCOMPARE(run.stored(QStringLiteral("NF-2"), 0).toInt(), 2);
        // A later save of the first payment keeps its number.
        QVERIFY(run.goTo(QStringLiteral("NF-1"), 0));
        // A change to another field makes the window write the row again. That write must not put
        // an empty receipt number over the one the print stored.
        QVERIFY(run.payments()->setValue(QStringLiteral("MEDICAO"), QStringLiteral("1ª medição")));
        QVERIFY(run.window->Atualiza());
        QCOMPARE(run.stored(QStringLiteral("NF-1"), 0).toInt(), 1);
    }

    void listInInvoiceOrderWithTotalsAndSummary()
    {
        Run run;
        QVERIFY(run.contract());
        // The payments go in as NF-B, NF-A 1, NF-A 0, which is also their date order, so the
        // expected NF-A 0, NF-A 1, NF-B can come only from sorting by invoice and sequence. The
        // totals are 600 + 5 - 30 - 10 = 565.
        QVERIFY(run.payment(QStringLiteral("NF-B"), 0, QDate(2024, 1, 10),
                            {{"VALOR", 100}, {"DEDUZ1A", "Glosa"}, {"DEDUZ1V", 10}, {"PAGTO", QDate(2024, 1, 20)}}));
        QVERIFY(run.payment(QStringLiteral("NF-A"), 1, QDate(2024, 2, 10),
                            {{"VALOR", 200}, {"ACRESCE1A", "Juros"}, {"ACRESCE1V", 5}, {"NUMERORECIBO", 12}}));
        QVERIFY(run.payment(QStringLiteral("NF-A"), 0, QDate(2024, 3, 10),
                            {{"VALOR", 300}, {"MULTAS", 30}, {"ACRESCE1A", "Correção"}, {"DEDUZ1A", "Desconto"}}));
        QVERIFY(run.open());
        // Whatever row is current, the list reads in invoice order.
        QVERIFY(run.goTo(QStringLiteral("NF-A"), 1));
        const QString raw = run.print("BitBtnRelacao");
        const QString text = squeezed(raw);
        QVERIFY2(!text.isEmpty(), "no list was printed");
        const QList<int> at = positions(text, {"RELAÇÃO DE PAGAMENTOS", "CONTA", "DESCRIÇÃO", "SERVIÇO/MEDIÇÃO", "REF. DE",
                                               "NOTA FISCAL", "Nº ORD PAG", "NF-A 0 10/03/2024", "NF-A 1 10/02/2024",
                                               "NF-B 0 10/01/2024", "TOTAIS", "600.00", "5.00", "30.00", "10.00",
                                               "565.00", "RESUMO", "VALOR CONTRATUAL", "AGENDADOS", "[U]", "[E]",
                                               "PROGRAMADOS", "REGISTRADOS", "EMPENHADOS", "PAGOS", "VALOR UTILIZADO",
                                               "VALOR DISPONÍVEL", "Legenda:", "[U] Unidade de Negócio",
                                               "[E] Entidade Contratual"});
        QVERIFY2(!at.contains(-1), qPrintable(QStringLiteral("%1\n%2").arg(QString::number(at.indexOf(-1)), text)));
        // The totals' labels are the last payment's (NF-B): its deduction, no addition.
        const QString totals = text.mid(text.indexOf(QStringLiteral("TOTAIS")));
        QVERIFY2(totals.contains(QStringLiteral("- Glosa")), qPrintable(totals));
        // "Correção" is the addition label of NF-A 0, a payment that is not the last of the list.
        QVERIFY(!totals.contains(QStringLiteral("Correção")));
        QVERIFY(run.pdfs.size() == 1 && ReadBack::pdfPageCount(run.pdfs.last()) == 1);
        // The list runs over the contract's payments, yet the window must stand on the row the
        // user left: NF-A 1, chosen before the print.
        QCOMPARE(run.payments()->asString(QStringLiteral("NOTAFISCAL")), QStringLiteral("NF-A"));
        QCOMPARE(run.payments()->asInteger(QStringLiteral("SEQ")), qint64(1));
    }

    void listOfAContractWithoutPaymentsTotalsZero()
    {
        Run run;
        QVERIFY(run.contract());
        QVERIFY(run.open());
        const QString text = squeezed(run.print("BitBtnRelacao"));
        QVERIFY(!text.isEmpty());
        // Only the part between the two headings is checked, because the summary after it shows
        // the contract's value, which is not zero.
        const int from = int(text.indexOf(QStringLiteral("TOTAIS")));
        const int to = int(text.indexOf(QStringLiteral("RESUMO")));
        QVERIFY(from >= 0 && to > from);
        const QString totals = text.mid(from, to - from);
        QCOMPARE(totals.count(QStringLiteral("0.00")), 8);
        // Counting "0.00" alone would also accept "10.00", which contains it; barring the digits 1
        // to 9 closes that gap.
        QVERIFY2(!totals.contains(QRegularExpression(QStringLiteral("[1-9]"))), qPrintable(totals));
    }

    void aRefusedSaveStopsThePrint()
    {
        Run run;
        QVERIFY(run.contract());
        QVERIFY(run.payment(QStringLiteral("NF-1"), 0, QDate(2024, 3, 5), {{"VALOR", 100}}));
        QVERIFY(run.payment(QStringLiteral("NF-2"), 0, QDate(2024, 3, 5), {{"VALOR", 100}}));
        QVERIFY(run.open());
        // The key of another payment: the save is refused, so nothing prints.
        QVERIFY(run.goTo(QStringLiteral("NF-2"), 0));
        // Sequence and date of the two payments are equal already, so changing the invoice alone
        // gives this row the full key of NF-1.
        QVERIFY(run.payments()->setValue(QStringLiteral("NOTAFISCAL"), QStringLiteral("NF-1")));
        run.prompter.clear();
        for (const char* b : {"BitBtnEspelho", "BitBtnRecibo", "BitBtnRelacao"})
            QVERIFY(run.print(b).isEmpty());
        QVERIFY(run.pdfs.isEmpty());
        QVERIFY(!run.prompter.shown().isEmpty());
        // The counter was never set in this run. Still being null, it shows that the receipt
        // button took no number before the save was refused.
        QVERIFY(run.counter().isNull());
    }
};

// The test class is declared in a source file, so the code moc makes for its Q_OBJECT has to be
// included after it.
QTEST_MAIN(PaymentPrintoutsTest)
#include "tst_paymentprintouts.moc"
