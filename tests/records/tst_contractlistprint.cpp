// The contract list window's printed reports: the time of a contract and its caption, and each
// kind's report printed from a small real database and read back from the PDF.
#include "ContractListReport.h"
#include "ContractListWindow.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The day every date in this test is measured from. The rows inserted in initTestCase() end around
// it: 14/06/2026 is one day past, 15/07/2026 is 30 days ahead, 05/06/2026 is ten days past. Moving
// it changes the expected times and titles.
const QDate kToday(2026, 6, 15);

// Turns each run of blanks and line breaks into one blank and trims the ends. It is applied to the
// PDF's text and to the expected strings alike, so a caption wrapped over two lines still matches.
QString squeezed(const QString& text)
{
    return text.simplified();
}

} // namespace

// One database is filled once and shared by every case, and the cases only read contracts from it.
// The one setting that changes between printed cases is VERLICITACAO, which printedKind() writes
// before each print.
class TestContractListPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void timeAndCaption_data();
    void timeAndCaption();
    void printedKind_data();
    void printedKind();
    void nothingWithoutRows();

private:
    // Chooses the kind and the boxes on a shown window and presses "Imprimir"; the PDF's text.
    QString print(int kind, const QString& days, bool boxes, bool* shown);

    TestDatabase m_db;
    QSqlDatabase m_conn;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    // Part of the PDF's file name. init() runs before every data row and sets it back to 0, so two
    // cases of the same kind get the same name; print() removes the old file for that reason.
    int m_printed = 0;
};

// A failed check here returns at once and Qt Test then runs none of the cases, so no report is
// printed from a half filled database.
void TestContractListPrint::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    m_conn = m_db.connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
    // Must come before a window is made: the expected "Tempo: 1 dia" and "Tempo: 30 dias" hold
    // only while the program's clock stands on kToday.
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE VELMORA'")));
    // The printed values are traceable to these rows: TOTALCT 1200 is read back as 1,200.00, and
    // 5000 plus the amendment's 250 as 5,250.00. ATIVO is 5 on the first two contracts and 1 on
    // the closed one. SAUDE has no row in UNIDADENEGOCIO, so only the first contract has a
    // "Gerente".
    const QList<QPair<QString, QVariantMap>> rows = {
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"ENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "FORNECEDOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "FORNECEDOR"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"CNPJCPF", "12.345.678/0001-90"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "ALMOXARIFADO"}, {"GERENTE", "JOANA"}}},
        // Ended yesterday; managers, a contact, an apostille and no amendment.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"NATUREZADESP", "MATERIAL"}, {"OBJETO", "Resmas de papel"}, {"DTINICIO", QDate(2026, 1, 1)},
                      {"DTFINAL", QDate(2026, 6, 14)}, {"VLINICIAL", 100}, {"VLCONTINICIAL", 1000}, {"TOTALCT", 1200},
                      {"ATIVO", 5}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}, {"PROCESSO2", "PROC-77"},
                      {"MODALIDADELICITA", "PREGAO"}, {"EDITAL", "ED-9"}}},
        // Ends in 30 days; one amendment, no manager.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "OBRAS"},
                      {"DTINICIO", QDate(2026, 2, 1)}, {"DTFINAL", QDate(2026, 7, 15)}, {"TOTALCT", 5000}, {"ATIVO", 5},
                      {"UNIDADENEGOCIO", "SAUDE"}}},
        // Closed ten days ago.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "OBRAS"},
                      {"DTINICIO", QDate(2025, 6, 1)}, {"DTFINAL", QDate(2026, 6, 5)}, {"TOTALCT", 700}, {"ATIVO", 1},
                      {"UNIDADENEGOCIO", "SAUDE"}}},
        {"GESTORCONTRATO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"RESPONSAVEL", "ANA"}}},
        {"GESTORCONTRATO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"RESPONSAVEL", "BRUNO"}}},
        {"CONTATOREG", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"CONTATO", "LUCIA"}}},
        {"APOSTILAMENTO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"REFERENTE", "0001"},
                           {"NUMERO", "12"}, {"EMPENHO", "2026NE1"}, {"DATA", QDate(2026, 5, 1)}, {"STATUS", "V"},
                           {"VALOR", 50}}},
        {"ADITIVOS", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"ADITIVO", "01"},
                      {"DTINICIO", QDate(2026, 3, 1)}, {"DTFINAL", QDate(2026, 9, 30)}, {"TIPO", "A"},
                      {"VLCONTRATUAL", 5000}, {"VLADITIVO", 250}}},
    };
    for (const auto& [table, values] : rows)
        QVERIFY2(m_db.insert(table, values), qPrintable(table));
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.UsuarioTipo = QStringLiteral("A");
    // The prompter is a member of this object but is reached through a global, so
    // cleanupTestCase() has to take it out again before the object goes.
    Prompter::setInstance(&m_prompter);
}

void TestContractListPrint::init()
{
    m_prompter.clear();
    m_printed = 0;
}

void TestContractListPrint::cleanupTestCase()
{
    // The last handler refers to local variables of print(), which are gone by now, so it must not
    // stay installed.
    setReportPreviewHandler({});
    Prompter::setInstance(nullptr);
}

// The time is a count of days without a sign; the caption tells whether the end is past or to
// come. Kinds 1 and 5 choose the caption by the date, kinds 0 and 4 have a constant one, and kinds
// 2 and 3 have none.
void TestContractListPrint::timeAndCaption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("caption");
    const QString toCome = QStringLiteral("TEMPO PARA VENCER");
    const QString past = QStringLiteral("TEMPO VENCIMENTO");
    QTest::newRow("active, in ten days") << 1 << kToday.addDays(10) << "10 dias" << toCome;
    // The end day itself still counts as to come, and zero takes the singular "dia".
    QTest::newRow("active, today") << 1 << kToday << "0 dia" << toCome;
    QTest::newRow("active, yesterday") << 1 << kToday.addDays(-1) << "1 dia" << past;
    QTest::newRow("active, two days ago") << 1 << kToday.addDays(-2) << "2 dias" << past;
    // An invalid date gives an empty time, yet kind 1 still captions it as past.
    QTest::newRow("active, no end") << 1 << QDate() << "" << past;
    QTest::newRow("on a date, yesterday") << 5 << kToday.addDays(-1) << "1 dia" << past;
    QTest::newRow("on a date, tomorrow") << 5 << kToday.addDays(1) << "1 dia" << toCome;
    // The date is five days ahead and the caption does not follow it, unlike kind 1.
    QTest::newRow("expired keeps its caption") << 0 << kToday.addDays(5) << "5 dias" << "TEMPO DE VENCIMENTO";
    QTest::newRow("expiring keeps its caption") << 4 << kToday.addDays(-3) << "3 dias" << toCome;
    // timeText() is not told the kind, so it still gives "3 dias"; the empty caption is what marks
    // a kind without a time.
    QTest::newRow("closed shows no time") << 2 << kToday.addDays(-3) << "3 dias" << "";
    QTest::newRow("all shows no time") << 3 << kToday << "0 dia" << "";
}

void TestContractListPrint::timeAndCaption()
{
    QFETCH(int, kind);
    QFETCH(QDate, end);
    QFETCH(QString, time);
    QFETCH(QString, caption);
    QCOMPARE(ContractListReport::timeText(end, kToday), time);
    QCOMPARE(ContractListReport::timeCaption(ContractListKind(kind), end, kToday), caption);
}

// Drives the real window from the radio button to the press and takes the report at the preview
// step. The result is empty and *shown is false when no PDF was written.
QString TestContractListPrint::print(int kind, const QString& days, bool boxes, bool* shown)
{
    const QString pdf = m_dir.filePath(QStringLiteral("kind%1-%2.pdf").arg(kind).arg(m_printed++));
    // nothingWithoutRows() prints kind 4 under the name the "expiring" case has already used.
    // Without this removal the older file would pass for a new report.
    QFile::remove(pdf);
    // Replaces the preview by writing the PDF. The lambda holds the local path by reference, so it
    // is good only while this call runs; the next call installs its own.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    ContractListWindow w(m_state, m_conn.connectionName());
    w.show();
    // The kind is used as a position among the group's radio buttons, so the order of the buttons
    // in the window must agree with the kind numbers.
    w.findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>().at(kind)->click();
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(days);
    for (const char* name : {"CheckBox1", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"})
        w.findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(boxes);
    // The file is looked for right after the click, so the report has to be written before click()
    // returns.
    w.findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    *shown = QFile::exists(pdf);
    // Kept for a look when asked to.
    if (*shown && qEnvironmentVariableIsSet("VELMORA_GRAB_DIR"))
        QFile::copy(pdf, qEnvironmentVariable("VELMORA_GRAB_DIR") + QLatin1Char('/') + QFileInfo(pdf).fileName());
    return *shown ? squeezed(ReadBack::pdfText(pdf)) : QString();
}

// Each row names the texts that must and must not be in the PDF. The comparison minds case, so
// "fase:" and "Fase:" are two different captions.
void TestContractListPrint::printedKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("days");
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<QString>("tenders");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList card = {"CONTRATO", "ANO", "UNIDADE DE NEGÓCIO:", "ENTIDADE", "CNPJ/CPF", "FASE",
                              "NATUREZA DA DESPESA", "TIPO DE CONTRATO", "VALOR PREVISTO MENSAL", "PROCESSO",
                              "TOTAL UTILIZADO", "VALOR DISPONÍVEL", "VALOR ORIGINAL", "VALOR CONTRATUAL", "OBJETO"};
    const QStringList header = {"PREFEITURA DE VELMORA", "Tipo: Todos os tipos", "Entidade: Todas as entidades"};
    const QStringList first = {"001/2026", "12.345.678/0001-90", "Em execução", "Resmas de papel", "14/06/2026",
                               "1,200.00", "1,000.00"};
    const QStringList memos = {"Gestores do contrato: ANA; BRUNO", "Gerente: JOANA", "Contatos da entidade: LUCIA"};
    // The first contract has no amendment and still shows its apostille.
    const QStringList apostille = {"APOSTILAMENTOS AO CONTRATO", "REFERÊNCIA", "2026NE1", "01/05/26",
                                   "Variação do valor contratual", "50.00"};
    // The last figure is the contract's value with the amendment added: 5000 + 250. Dates in this
    // table have two-digit years, while the contract's own have four.
    const QStringList amendment = {"ADITIVOS AO CONTRATO", "VL ADITIVO", "01/03/26", "30/09/26", "250.00", "5,250.00"};

    // The contract that ended exactly one day ago is listed for "1", although the title says more
    // than 1. 003/2026 ended earlier but has ATIVO 1 and stays out.
    QTest::newRow("expired, every box, tenders shown")
        << 0 << "1" << true << "S"
        << QStringList{"RELAÇÃO DE CONTRATOS VENCIDOS HÁ MAIS DE 1 DIAS", "fase: Todas as fases", "DATA INÍCIO",
                       "DATA TÉRMINO", "TEMPO DE VENCIMENTO", "Tempo: 1 dia", "MODALIDADE LICITAÇÃO", "PREGAO",
                       "EDITAL Nº", "ED-9", "PROC-77", "Total de contratos: 1"}
               + header + card + first + memos + apostille
        << QStringList{"002/2026", "003/2026", "ADITIVOS AO CONTRATO"};
    // A contract past its end is still active while ATIVO is 5, so both time captions occur in one
    // report. With VERLICITACAO at N, the tender's number and caption are left out.
    QTest::newRow("active, every box, tenders hidden")
        << 1 << "1" << true << "N"
        << QStringList{"RELAÇÃO DE CONTRATOS ATIVOS", "Fase: Todas as fases", "TEMPO VENCIMENTO", "Tempo: 1 dia",
                       "TEMPO PARA VENCER", "Tempo: 30 dias", "002/2026", "Gestores do contrato:",
                       "Total de contratos: 2"}
               + header + card + first + memos + apostille + amendment
        << QStringList{"003/2026", "EDITAL Nº", "ED-9"};
    QTest::newRow("closed, typed days in the title, no phase")
        << 2 << "30" << false << "S"
        << QStringList{"RELAÇÃO CONTRATOS ENCERRADOS - 30 dias", "003/2026", "Total de contratos: 1"} + header + card
        << QStringList{"Fase:", "fase:", "Tempo:", "TEMPO", "Gestores do contrato:", "APOSTILAMENTOS AO CONTRATO"};
    QTest::newRow("all, short date captions")
        << 3 << "1" << false << "S"
        << QStringList{"RELAÇÃO CONTRATOS - ATIVOS E INATIVOS", "DT INÍCIO", "DT TÉRMINO", "001/2026", "002/2026",
                       "003/2026", "Total de contratos: 3"}
               + header
        << QStringList{"DATA INÍCIO", "Tempo:", "ADITIVOS AO CONTRATO"};
    // 30 days to the end lies within the 40 typed. The caption "EDTAL Nº" is spelled this way in
    // the expected report, which is why "EDITAL Nº" can be among the absent texts.
    QTest::newRow("expiring, its own count and notice caption")
        << 4 << "40" << true << "S"
        << QStringList{"RELAÇÃO DE CONTRATOS À VENCER NOS PRÓXIMOS 40 DIAS", "Fase: Todas as fases", "TEMPO PARA VENCER",
                       "Tempo: 30 dias", "EDTAL Nº", "Contratos listados: 1", "Gestores do contrato:"}
               + amendment
        << QStringList{"001/2026", "Total de contratos:", "EDITAL Nº", "APOSTILAMENTOS AO CONTRATO"};
    // print() sets no date for this kind; all three contracts are then expected, even the one with
    // ATIVO 1.
    QTest::newRow("active on a date, without a date")
        << 5 << "1" << false << "S"
        << QStringList{"RELAÇÃO DE CONTRATOS ATIVOS", "001/2026", "002/2026", "003/2026", "Total de contratos: 3"}
        << QStringList{"Gestores do contrato:"};
}

void TestContractListPrint::printedKind()
{
    QFETCH(int, kind);
    QFETCH(QString, days);
    QFETCH(bool, boxes);
    QFETCH(QString, tenders);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Written before print() builds its window, so the window and its report find the case's
    // value.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set VERLICITACAO = ?"), {tenders}));
    bool shown = false;
    const QString text = print(kind, days, boxes, &shown);
    QVERIFY(shown);
    for (const QString& s : present)
        QVERIFY2(text.contains(squeezed(s)), qPrintable(s + QStringLiteral(" missing from: ") + text));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(squeezed(s)), qPrintable(s));
    // A printed report must not raise a message as well.
    QCOMPARE(m_prompter.shown().size(), 0);
}

// A kind that selects nothing shows nothing and says nothing.
void TestContractListPrint::nothingWithoutRows()
{
    // Starts as true so that only print() can turn it false.
    bool shown = true;
    // The nearest end to come is 30 days away, outside the 2 days typed, and the contract that
    // ended yesterday does not count as expiring.
    print(4, QStringLiteral("2"), true, &shown);
    QVERIFY(!shown);
    QCOMPARE(m_prompter.shown().size(), 0);
}

QTEST_MAIN(TestContractListPrint)
#include "tst_contractlistprint.moc"
