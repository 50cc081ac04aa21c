/*
 * Runs the contract dossier window against a filled test database and checks which sections it
 * offers and what it prints. Each test builds its own Fixture, which inserts the rows, connects
 * the session and puts one contract in hand. A ContractDossierWindow on that session then prints
 * through the preview handler, which writes a numbered PDF in place of a preview, and the test
 * reads that PDF's text back. The prompter, the fixed clock and the handler are set globally, so
 * the fixture installs them and takes them down again around each test.
 */
#include "ContractDossierWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "db/Database.h"
#include "display/ContractDisplay.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QCheckBox>
#include <QStringEncoder>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The year, number and entity that identify the contract. Fixture::reopen() sets the same three
// values in the session by hand, so a change here must be made there too or the contract is not
// found.
const QVariantMap kKey{{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("D-7")},
                       {QStringLiteral("ENTIDADE"), QStringLiteral("Beta Obras")}};

// Text blobs hold Windows-1252 bytes.
QByteArray ansi(const QString& text)
{
    // encode() returns a lazy object that refers to the encoder. Returning it as a QByteArray
    // converts it while the temporary encoder still exists.
    return QStringEncoder("windows-1252").encode(text);
}

// Adds the contract's key columns to a row, so child tables such as PAGAMENTOS and GARANTIAS2
// point at the same contract as REGISTRO.
QVariantMap keyed(const QVariantMap& more)
{
    // The copy starts from the key and insert() replaces existing entries, so a column given in
    // more wins over the key's value.
    QVariantMap row = kKey;
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// A contract with two payments (one with two taxes), a guarantee, the entity's data and one
// entity tax; no amendments, managers, banks or other records.
struct Fixture {
    // Members are destroyed in reverse order, so the database outlives the session that is
    // connected to it.
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    // Counts the prints and numbers their files: the first print goes to extrato1.pdf, the second
    // to extrato2.pdf. A test therefore reads its n-th print with pdf(n).
    int prints = 0;

    Fixture()
    {
        // The prompter is installed both globally and in the session, so that messages sent by
        // either way reach the scripted one and no dialog waits for a click.
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // The handler captures this, so it must not outlive the fixture; the destructor clears it.
        // The counter goes up before the file is named, which makes the numbering start at 1.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) { return r.writePdf(pdf(++prints)); });
    }
    ~Fixture()
    {
        // The handler goes first because it points into this fixture. The session's databases are
        // closed here, before the members, and with them the test database, are destroyed.
        setReportPreviewHandler({});
        session.FechaBases();
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    QString pdf(int n) const { return dir.filePath(QStringLiteral("extrato%1.pdf").arg(n)); }
    // Inserts all the rows, with ativo as the contract's phase number. The inserts are chained
    // with &&, so the first failure stops the rest and makes show() return false.
    bool fill(int ativo)
    {
        // Adds one payment, with its addition, two deductions and a fine of 0. NF-1 is worth 1000
        // + 10 - 20 - 30 = 960 and NF-2 is worth 500 + 0 - 5 - 15 = 480, which gives the 1,440.00
        // expected in the printed total.
        auto payment = [&](const char* nota, const char* valor, const char* acresce, const char* deduz1, const char* deduz2) {
            return db.insert(QStringLiteral("PAGAMENTOS"),
                             keyed({{QStringLiteral("NOTAFISCAL"), QLatin1String(nota)}, {QStringLiteral("SEQ"), 1},
                                    {QStringLiteral("NUMORDEM"), QStringLiteral("1")}, {QStringLiteral("DATA"), QDate(2026, 2, 1)},
                                    {QStringLiteral("PAGTO"), QDate(2026, 2, 20)}, {QStringLiteral("VALOR"), QLatin1String(valor)},
                                    {QStringLiteral("ACRESCE1V"), QLatin1String(acresce)},
                                    {QStringLiteral("DEDUZ1V"), QLatin1String(deduz1)},
                                    {QStringLiteral("DEDUZ2V"), QLatin1String(deduz2)}, {QStringLiteral("MULTAS"), QStringLiteral("0")}}));
        };
        // The amount of a tax is calculated from these two; its stored column stays empty.
        auto tax = [&](const char* nota, const char* tributo, const char* percentual, const char* base) {
            return db.insert(QStringLiteral("TRIBCONTRATO"),
                             keyed({{QStringLiteral("NOTAFISCAL"), QLatin1String(nota)}, {QStringLiteral("SEQ"), 1},
                                    {QStringLiteral("TRIBUTO"), QLatin1String(tributo)},
                                    {QStringLiteral("PERCENTUAL"), QLatin1String(percentual)},
                                    {QStringLiteral("BASECALCULO"), QLatin1String(base)}}));
        };
        // The entity's own tables, DADOSENTIDADE and TRIBENTIDADE, are not passed through keyed():
        // they belong to the entity and carry neither year nor contract number.
        return db.insert(QStringLiteral("REGISTRO"),
                         keyed({{QStringLiteral("ATIVO"), ativo}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Obras")},
                                {QStringLiteral("OBJETO"), ansi(QStringLiteral("Reforma da escola municipal"))},
                                {QStringLiteral("ARQUIVAMENTO"), ansi(QStringLiteral("Arquivo central, pasta 12"))},
                                {QStringLiteral("OBSERVACAO"), ansi(QStringLiteral("Observação final do contrato"))},
                                {QStringLiteral("TOTALCT"), QStringLiteral("50000")},
                                {QStringLiteral("DTINICIO"), QDate(2026, 1, 1)}, {QStringLiteral("DTFINAL"), QDate(2026, 12, 31)}}))
            && db.insert(QStringLiteral("DADOSENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Beta Obras")},
                                                           {QStringLiteral("CNPJCPF"), QStringLiteral("98.765.432/0001-10")},
                                                           {QStringLiteral("CODIGO"), QStringLiteral("F-0042")},
                                                           {QStringLiteral("ENDERECO"), QStringLiteral("Rua das Acácias, 100")}})
            && db.insert(QStringLiteral("TRIBENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Beta Obras")},
                                                          {QStringLiteral("TRIBUTO"), QStringLiteral("ISSQN")}})
            && payment("NF-1", "1000", "10", "20", "30") && payment("NF-2", "500", "0", "5", "15")
            && tax("NF-1", "INSS", "1.1", "1000") && tax("NF-1", "IRRF", "2.5", "600")
            && db.insert(QStringLiteral("GARANTIAS2"), keyed({{QStringLiteral("SEQUENCIA"), 1}, {QStringLiteral("VALOR"), QStringLiteral("2500")},
                                                              {QStringLiteral("MODALIDADE"), QStringLiteral("Caução")},
                                                              {QStringLiteral("DTINICIO"), QDate(2026, 1, 5)}}));
    }
    // The main window with the contract in hand.
    bool show(int ativo = 999)
    {
        // The rows go in before the session connects, so the contract is already there when
        // reopen() looks it up.
        if (!fill(ativo))
            return false;
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = QStringLiteral("gestor");
        session.state.UsuarioTipo = QStringLiteral("A");
        if (!session.ConectaBases())
            return false;
        return reopen();
    }
    // Puts the contract in hand again from the database. A test that changes the row by SQL calls
    // this before the next print, so that the session takes up the new values.
    bool reopen()
    {
        session.state.AnoAtual = 2026;
        session.state.ContratoAtual = QStringLiteral("D-7");
        session.state.EntidadeAtual = QStringLiteral("Beta Obras");
        ContractDisplay display(session);
        return display.MostraContrato();
    }
};

// Splits the text into trimmed, non-empty lines with each run of spaces reduced to one, so a table
// row can be compared without depending on how wide the PDF's columns are.
QStringList lines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (const QString s = l.simplified(); !s.isEmpty())
            out << s;
    return out;
}

} // namespace

// Each test function, and each data row of optionsOnShow, creates a fresh Fixture, so a box ticked
// or a phase changed in one test does not reach the next.
class TestContractDossier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionsOnShow_data();
    void optionsOnShow();
    void printedDossier();
    void phaseLineFollowsTheContract();
};

void TestContractDossier::optionsOnShow_data()
{
    // Each row names a box by its caption and says whether it starts ticked. Sections whose tables
    // the fixture fills, such as the guarantee and the entity tax, are ticked; those left empty,
    // such as amendments and banks, are not.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("record section with rows") << "Pagamentos" << true;
    QTest::newRow("guarantees") << "Garantias" << true;
    QTest::newRow("entity taxes") << "Tributos entidade" << true;
    QTest::newRow("record section without rows") << "Aditivos" << false;
    QTest::newRow("banks") << "Bancos" << false;
    QTest::newRow("managers") << "Gestores" << false;
    QTest::newRow("fines") << "Multas" << false;
    QTest::newRow("section of the contract row") << "Imprimir observações do contrato" << true;
    QTest::newRow("entity data") << "Imprimir dados cadastrais da entidade?" << true;
    QTest::newRow("payment taxes") << "Imprimir tributos dos pagamentos?" << true;
}

void TestContractDossier::optionsOnShow()
{
    QFETCH(QString, caption);
    QFETCH(bool, ticked);
    Fixture f;
    QVERIFY(f.show());
    ContractDossierWindow w(f.session);
    w.show();
    // The pointer is checked before it is used, so a caption that no longer matches fails with its
    // name.
    QVERIFY2(w.option(caption), qPrintable(caption));
    QCOMPARE(w.option(caption)->isChecked(), ticked);
    QCOMPARE(w.findChildren<QCheckBox*>().size(), 21);
    QCOMPARE(f.session.state.EntidadeAtual, QStringLiteral("Beta Obras"));
    saveScreenshot(w, QStringLiteral("TForm45.png"));
}

// The sections print in their order, each when its box is ticked: a ticked section without rows
// prints its title; the entity block goes with its box while the header keeps CNPJ/CPF and code.
void TestContractDossier::printedDossier()
{
    Fixture f;
    QVERIFY(f.show());
    ContractDossierWindow w(f.session);
    w.show();
    // Ticked by hand although the contract has no amendments, to show that the box decides whether
    // the title prints.
    w.option(QStringLiteral("Aditivos"))->setChecked(true);
    w.findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    QCOMPARE(f.prints, 1);
    const QString text = ReadBack::pdfText(f.pdf(1));
    const QStringList titles{QStringLiteral("EXTRATO DO CONTRATO"),          QStringLiteral("OBJETO CONTRATUAL"),
                             QStringLiteral("ARQUIVAMENTO"),                 QStringLiteral("DADOS DA ENTIDADE"),
                             QStringLiteral("TRIBUTOS DA ENTIDADE"),         QStringLiteral("ADITIVOS AO CONTRATO"),
                             QStringLiteral("PAGAMENTOS REALIZADOS"),        QStringLiteral("TRIBUTOS DO PAGAMENTO"),
                             QStringLiteral("GARANTIAS"),                    QStringLiteral("CRITÉRIOS PARA RENOVAÇÃO"),
                             QStringLiteral("CRITÉRIOS PARA REAJUSTE"),      QStringLiteral("OBSERVAÇÕES")};
    const QStringList printed = lines(text);
    // Each title is searched for after the previous one's position, which checks the order as well
    // as the presence. Whole lines are compared, so GARANTIAS does not match inside "Total de
    // garantias".
    int at = -1;
    for (const QString& t : titles) {
        const int next = printed.indexOf(t, at + 1);
        QVERIFY2(next > at, qPrintable(t + QStringLiteral("\n") + text));
        at = next;
    }
    for (const QString& absent : {QStringLiteral("BANCOS"), QStringLiteral("GESTORES E FISCAIS DO CONTRATO"),
                                  QStringLiteral("MULTAS CONTRATUAIS"), QStringLiteral("EVENTOS DO CONTRATO")})
        QVERIFY2(!printed.contains(absent), qPrintable(absent));
    QVERIFY(text.contains(QStringLiteral("Reforma da escola municipal")));
    QVERIFY(text.contains(QStringLiteral("Rua das Acácias, 100")));
    // Taxes of NF-1 only; the payments' sums under their columns; the guarantee's sum.
    QCOMPARE(text.count(QStringLiteral("TRIBUTOS DO PAGAMENTO")), 1);
    // The amounts come from the rate and the base: 1,000.00 at 1.10 gives 11.00 and 600.00 at 2.50
    // gives 15.00, together the 26.00 of the total.
    QVERIFY2(printed.contains(QStringLiteral("INSS 1,000.00 1.10 11.00")), qPrintable(text));
    QVERIFY2(printed.contains(QStringLiteral("IRRF 600.00 2.50 15.00")), qPrintable(text));
    QVERIFY2(printed.contains(QStringLiteral("Total de tributos............ 26.00")), qPrintable(text));
    // The columns add up across both payments: 1000 + 500, 10 + 0, 20 + 5 and 30 + 15, then 1500 +
    // 10 - 25 - 45 = 1,440.00.
    QVERIFY2(printed.contains(QStringLiteral("Total de registrados........... 1,500.00 10.00 25.00 45.00 1,440.00")), qPrintable(text));
    QVERIFY2(printed.contains(QStringLiteral("Total de garantias........... 2,500.00")), qPrintable(text));
    QVERIFY(printed.contains(QStringLiteral("Observação final do contrato")));
    // The number stands once in the header and once in the entity block, so the second print,
    // without that block, must show it once.
    QCOMPARE(text.count(QStringLiteral("98.765.432/0001-10")), 2);

    // The options are read at each print.
    w.option(QStringLiteral("Imprimir dados cadastrais da entidade?"))->setChecked(false);
    w.option(QStringLiteral("Aditivos"))->setChecked(false);
    // Prints from the same open window, calling Imprimir() directly this time; the output is the
    // fixture's second file.
    QVERIFY(w.Imprimir());
    const QString second = ReadBack::pdfText(f.pdf(2));
    QVERIFY(!lines(second).contains(QStringLiteral("DADOS DA ENTIDADE")));
    QVERIFY(!lines(second).contains(QStringLiteral("ADITIVOS AO CONTRATO")));
    QVERIFY(!second.contains(QStringLiteral("Rua das Acácias, 100")));
    QCOMPARE(second.count(QStringLiteral("98.765.432/0001-10")), 1);
    QVERIFY(second.contains(QStringLiteral("F-0042")));
}

// The phase line names the contract's phase, and stays blank for a phase no row names, also
// after a contract that had one.
void TestContractDossier::phaseLineFollowsTheContract()
{
    Fixture f;
    // Phase 0 replaces the default 999 because its name, ATIVO, is what the first print must show.
    QVERIFY(f.show(0));
    ContractDossierWindow w(f.session);
    w.show();
    QVERIFY(w.Imprimir());
    QVERIFY(ReadBack::pdfText(f.pdf(1)).contains(QStringLiteral("Contrato ATIVO")));
    QVERIFY(f.db.exec(QStringLiteral("UPDATE REGISTRO SET ATIVO = 77")));
    QVERIFY(f.reopen());
    QVERIFY(w.Imprimir());
    const QString text = ReadBack::pdfText(f.pdf(2));
    QVERIFY(text.contains(QStringLiteral("FASE EM QUE SE ENCONTRA")));
    // The search is case-sensitive and includes the space, so the upper-case title EXTRATO DO
    // CONTRATO does not trip it, while a phase name left from the first print would.
    QVERIFY2(!text.contains(QStringLiteral("Contrato ")), qPrintable(text));
}

// The macro creates the QApplication that widgets need. The .moc include below it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestContractDossier)
#include "tst_contractdossier.moc"
