/*
 * Logs in to a main window over a seeded database and checks the contract's show page, its edit
 * page, the pop-up panels, the statement, the composition report and the record grids. Each test
 * builds its own login run, so edits made in one are not seen by another, while the prompter and
 * the fixed clock are set up and dropped around each test. Expected amounts follow from the seeded
 * payments, commitment notes and contract total, so a change to the seed means reworking them.
 * Programs, mail window and print preview are replaced by callbacks that record what would have
 * been shown.
 */
#include "Screenshot.h"
#include "ContractPage.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ScriptedPrompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "numedit/DBNumEdit.h"
#include "numedit/NumEdit.h"
#include "startup/Session.h"
#include "trafficlight/StopLightSensor.h"
#include "values/Clock.h"

#include <QRadioButton>
#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QStyledItemDelegate>

namespace {

// The clock is fixed to this day, and the seeded contract ends 20 days after it, so the days left
// and the warning light do not depend on when the tests run.
const QDate kToday(2026, 3, 10);

// Text blobs hold Windows-1252 bytes.
QByteArray blobText(const QString& text)
{
    // One byte per character: "ç" becomes E7 here, where UTF-8 would give the two bytes C3 A7.
    QStringEncoder encode("windows-1252");
    return encode(text);
}

// Seeds the data that the expected figures in the tests are worked out from. A failed QVERIFY
// records the failure and returns from this function, so the inserts after it are skipped.
void insertContract(TestDatabase& db)
{
    // An UPDATE, so it relies on the settings row being in the database already. ANTECEDENF = 12
    // is the number of notice days that panels() later expects in DIASANTES.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET AVISO2 = 30, VERNOTAEMPENHO = 'S', VERABAADICIONAIS = 'S', "
                                   "VERLICITACAO = 'N', ANTECEDENF = 12, BRINDE = 'N', STATUSENCERRA = 'N'")));
    QVERIFY(db.insert(QStringLiteral("ENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Construtora Horizonte Ltda")},
                                                 {QStringLiteral("TIPO"), QStringLiteral("Empresa")}}));
    // The list of contracts is not ordered: the rich one is stored last, so it is the one shown.
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2024}, {QStringLiteral("CONTRATO"), QStringLiteral("3/2024")},
                                                 {QStringLiteral("ENTIDADE"), QStringLiteral("Outra")}, {QStringLiteral("ATIVO"), 1}}));
    // ATIVO 0 is the value shown as "Contrato ATIVO"; the 2024 contract above has 1. CONSIDERAAGPG
    // 1 makes the balance count paid amounts, until panels() changes it to 4.
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {
        {QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("014/2026")},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Construtora Horizonte Ltda")}, {QStringLiteral("TIPO"), QStringLiteral("Obras")},
        {QStringLiteral("OBJETO"), blobText(QStringLiteral("Reforma e ampliação da escola municipal Vila Nova."))},
        {QStringLiteral("OBSERVACAO"), blobText(QStringLiteral("Medições mensais até o dia 5."))},
        {QStringLiteral("DTINICIO"), QDate(2026, 1, 15)}, {QStringLiteral("DTFINAL"), kToday.addDays(20)},
        {QStringLiteral("DATACELEBRA"), QDate(2026, 1, 10)}, {QStringLiteral("ATIVO"), 0},
        {QStringLiteral("LOCAL"), QStringLiteral("Vila Nova")}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")},
        {QStringLiteral("TOTALCT"), QStringLiteral("250000")}, {QStringLiteral("VLCONTINICIAL"), QStringLiteral("240000")},
        {QStringLiteral("VLINICIAL"), QStringLiteral("20833.33")}, {QStringLiteral("MULTARESC"), 5000.0},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Obras e instalações")}, {QStringLiteral("VALORU"), QStringLiteral("150000")},
        {QStringLiteral("VALORI"), QStringLiteral("100000")}, {QStringLiteral("FORMAREM"), QStringLiteral("Mensal")},
        {QStringLiteral("PROCESSO2"), QStringLiteral("23000.001234/2026-11")}, {QStringLiteral("MOEDA"), QStringLiteral("REAL")},
        {QStringLiteral("CONSIDERAAGPG"), 1}, {QStringLiteral("CONSIDERABRUTO"), QStringLiteral("S")}}));
    const QVariantMap key{{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("014/2026")},
                          {QStringLiteral("ENTIDADE"), QStringLiteral("Construtora Horizonte Ltda")}};
    // Adds the three columns that tie a row to the 2026 contract. The row is taken by value, so
    // the caller's map is untouched; a column of the same name in it would be overwritten by the
    // key.
    auto with = [&](QVariantMap row) {
        for (auto it = key.begin(); it != key.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    // Invoice, share, amount, scheduled date, payment date. Invoice 103 has an invalid payment
    // date, stored as NULL below, which makes it scheduled but unpaid: 50,000 paid and 25,000
    // still to pay.
    const QList<std::tuple<const char*, const char*, const char*, QDate, QDate>> payments{
        {"101", "U", "30000", QDate(2026, 2, 1), QDate(2026, 2, 10)},
        {"102", "E", "20000", QDate(2026, 2, 15), QDate(2026, 2, 25)},
        {"103", "U", "25000", QDate(2026, 3, 1), QDate()},
    };
    for (const auto& [nf, modo, valor, agendado, pagto] : payments)
        QVERIFY(db.insert(QStringLiteral("PAGAMENTOS"), with({{QStringLiteral("NOTAFISCAL"), QLatin1String(nf)}, {QStringLiteral("SEQ"), 1},
                                                            {QStringLiteral("NUMORDEM"), QStringLiteral("1")}, {QStringLiteral("DATA"), agendado},
                                                            {QStringLiteral("MODOUE"), QLatin1String(modo)}, {QStringLiteral("VALOR"), QLatin1String(valor)},
                                                            {QStringLiteral("AGENDADO"), agendado},
                                                            {QStringLiteral("PAGTO"), pagto.isValid() ? QVariant(pagto) : QVariant()}})));
    // This note and the next commit 120,000 + 30,000 = 150,000. The later one, of 18/02, is the
    // one the show page is expected to select.
    QVERIFY(db.insert(QStringLiteral("NOTAEMPENHO"), with({{QStringLiteral("NUMERO"), QStringLiteral("2026NE000101")}, {QStringLiteral("DATA"), QDate(2026, 1, 20)},
                                                         {QStringLiteral("EVENTO"), QStringLiteral("Criação")}, {QStringLiteral("VALOR"), QStringLiteral("120000")}})));
    QVERIFY(db.insert(QStringLiteral("NOTAEMPENHO"), with({{QStringLiteral("NUMERO"), QStringLiteral("2026NE000155")}, {QStringLiteral("DATA"), QDate(2026, 2, 18)},
                                                         {QStringLiteral("EVENTO"), QStringLiteral("Reforço")}, {QStringLiteral("VALOR"), QStringLiteral("30000")}})));
    // Only invoice 101 is charged to a note, so the balance of the notes falls by 30,000 although
    // 50,000 has been paid in total.
    QVERIFY(db.insert(QStringLiteral("PAGEMPENHO"), with({{QStringLiteral("NOTAFISCAL"), QStringLiteral("101")}, {QStringLiteral("EMPENHO"), QStringLiteral("2026NE000101")},
                                                        {QStringLiteral("DATA"), QDate(2026, 2, 10)}, {QStringLiteral("VALOR"), QStringLiteral("30000")}})));
    // Two attachments in this order; both pages are expected to start on the first, "Contrato
    // assinado".
    for (const char* d : {"Contrato assinado", "Edital"})
        QVERIFY(db.insert(QStringLiteral("CAMINHOS"), with({{QStringLiteral("DESCRICAO"), QLatin1String(d)}})));
    QVERIFY(db.insert(QStringLiteral("ADITIVOS"), with({{QStringLiteral("ADITIVO"), QStringLiteral("1º TA")}, {QStringLiteral("DTINICIO"), QDate(2026, 2, 1)},
                                                      {QStringLiteral("VLADITIVO"), QStringLiteral("10000")}, {QStringLiteral("TIPO"), QStringLiteral("V")}})));
    QVERIFY(db.insert(QStringLiteral("EVENTOS"), with({{QStringLiteral("DATA"), QDate(2026, 1, 16)}, {QStringLiteral("ASSUNTO"), QStringLiteral("Ordem de início")}})));
}

// Searches the whole subtree under w, not just direct children. A name that is missing, or that
// belongs to a widget of another class, gives null after a warning that names it, so the log tells
// which lookup failed.
template <class W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// Tolerates a missing label: the placeholder makes the caller's comparison fail with a readable
// message instead of dereferencing null.
QString text(QWidget& w, const char* name)
{
    QLabel* l = child<QLabel>(w, name);
    return l ? l->text() : QStringLiteral("<none>");
}


// A login run with insertContract as its seed; the type is the kind of user, "A" or "C" in these
// tests.
struct LoggedIn : MainWindowRun {
    explicit LoggedIn(const QString& type)
        : MainWindowRun(type, insertContract)
    {
    }
};

} // namespace

class TestContractPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The prompter belongs to the test object and outlives a single test, so earlier messages are
    // cleared here. The clock is set before a test logs in, because the first page already shows
    // values that depend on the date.
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    // Drops the static pointer to m_prompter and passes an empty time, so neither setting stays
    // behind after a test, whether it passed or failed.
    void cleanup()
    {
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    // Qt Test runs the slots in the order they are declared here, not in the order of their
    // definitions below.
    void showPageAfterLogin();
    void editPageStatus();
    void panels();
    void consultationUser();
    void statementPanel();
    void statementOfTheContractInHand();
    void compositionPrint();
    void richTextShowsAsText();
    void panelsReplaceEachOtherAndEscClosesThem();
    void recordGridsShowCaptions();

private:
    ScriptedPrompter m_prompter;
};

// Checks the page as login leaves it, without any click: the contract is already selected, its
// labels filled and its totals computed.
void TestContractPage::showPageAfterLogin()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    QCOMPARE(w.Notebook1()->currentIndex(), 0);
    QWidget& mostra = *w.Notebook1()->widget(0);
    QCOMPARE(mostra.objectName(), QStringLiteral("Mostra"));
    saveScreenshot(w, QStringLiteral("mostra.png"));

    QCOMPARE(text(mostra, "lblANO"), QStringLiteral("2026"));
    QCOMPARE(text(mostra, "lblCONTRATO"), QStringLiteral("014/2026"));
    QCOMPARE(text(mostra, "lblENTIDADE"), QStringLiteral("Construtora Horizonte Ltda"));
    // The entity has TIPO "Empresa" and the contract itself has TIPO "Obras"; the expected letter
    // matches the entity's.
    QCOMPARE(text(mostra, "lblTIPOE"), QStringLiteral("E"));
    QCOMPARE(text(mostra, "lblUNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras"));
    QCOMPARE(text(mostra, "lblDTINICIO"), QStringLiteral("15/01/2026"));
    QCOMPARE(text(mostra, "lblDTFINAL"), QStringLiteral("30/03/2026"));
    // 15/01 to 30/03: 16 days left in January, 28 in February and 30 in March make 74, so the
    // first day is not counted.
    QCOMPARE(text(mostra, "lblTEMPO"), QStringLiteral("74 dias"));
    QCOMPARE(text(mostra, "lblRESTA"), QStringLiteral("20"));
    // Amounts are expected with a comma for thousands and a point for decimals, although the dates
    // are written day first.
    QCOMPARE(text(mostra, "lblTOTALCT"), QStringLiteral("250,000.00"));
    QCOMPARE(text(mostra, "lblVLINICIAL"), QStringLiteral("20,833.33"));
    QCOMPARE(text(mostra, "lblVALORI"), QStringLiteral("100,000.00"));
    QCOMPARE(text(mostra, "lblMULTARESC"), QStringLiteral("5,000.00"));
    QCOMPARE(text(mostra, "lblPROCESSO2"), QStringLiteral("23000.001234/2026-11"));
    QCOMPARE(text(mostra, "lblFASE"), QStringLiteral("Contrato ATIVO"));
    QCOMPARE(text(mostra, "Label97"), QStringLiteral("1"));
    QCOMPARE(text(mostra, "Label98"), QStringLiteral("1"));
    // Payment totals by share (gross: the contract says "S").
    QCOMPARE(text(mostra, "lblPagosU"), QStringLiteral("30,000.00"));
    // Invoice 102 alone is paid under share "E". Below, paid is 30,000 + 20,000, scheduled is the
    // unpaid 25,000 and registered is the sum of both, 75,000.
    QCOMPARE(text(mostra, "lblPagosE"), QStringLiteral("20,000.00"));
    QCOMPARE(text(mostra, "lblPagosT"), QStringLiteral("50,000.00"));
    QCOMPARE(text(mostra, "lblAgendadosT"), QStringLiteral("25,000.00"));
    QCOMPARE(text(mostra, "lblRegistradosT"), QStringLiteral("75,000.00"));
    QCOMPARE(text(mostra, "lblEmpenhados"), QStringLiteral("150,000.00"));
    // With CONSIDERAAGPG 1 the amount used equals the paid total, 50,000, and what is available is
    // 250,000 - 50,000. The 10,000 amendment does not enter the expected figure.
    QCOMPARE(text(mostra, "lblUtilizado"), QStringLiteral("50,000.00"));
    QCOMPARE(text(mostra, "lblDisponivel"), QStringLiteral("200,000.00"));

    // 20 days remain at the fixed date, against the 30 set in AVISO2.
    QCOMPARE(child<StopLightSensor>(mostra, "StopLightSensor1")->state(), StopLightSensor::slYELLOW);
    QCOMPARE(child<QComboBox>(mostra, "ComboBox3")->currentText(), QStringLiteral("Contrato assinado"));
    QCOMPARE(child<QComboBox>(mostra, "ComboBox3")->count(), 2);
    QCOMPARE(child<QComboBox>(mostra, "ComboBox2")->currentText(), QStringLiteral("18/02/2026 - Nº 2026NE000155"));
    auto* tabs = child<QTabWidget>(mostra, "PageControl2");
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("TabSheet15"));
    // The hidden tab's page is still a child of the tab widget, so it can be looked up by name and
    // turned into the index isTabVisible needs.
    QVERIFY(!tabs->isTabVisible(tabs->indexOf(child<QWidget>(mostra, "TabSheet18"))));
    QCOMPARE(child<QPlainTextEdit>(mostra, "DBRichEdit1")->toPlainText(), QStringLiteral("Reforma e ampliação da escola municipal Vila Nova."));
    QVERIFY(m_prompter.texts().isEmpty());
}

// Reaches the edit page as a user does, through the button on the show page, and checks that the
// page is filled and coloured for the option stored in the contract.
void TestContractPage::editPageStatus()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    QWidget& edita = *w.Notebook1()->widget(1);
    child<QPushButton>(*w.Notebook1()->widget(0), "sBitBtn37")->click();
    QCOMPARE(w.Notebook1()->currentIndex(), 1);
    // Lets pending layout and paint events run, so the screenshot shows the finished page.
    QCoreApplication::processEvents();
    saveScreenshot(w, QStringLiteral("edita.png"));

    auto* phase = child<QLabel>(edita, "sPanel17");
    QCOMPARE(phase->text(), QStringLiteral("Contrato ATIVO"));
    // The colours are checked in the style sheet text, so the test does not depend on how a
    // platform paints them.
    QVERIFY(phase->styleSheet().contains(QStringLiteral("rgb(192, 220, 192)")));
    QCOMPARE(child<QGroupBox>(edita, "SMBevel2")->title(), QStringLiteral("TOTAIS REALIZADOS"));
    // The paid total is the one the balance counts.
    QVERIFY(child<QWidget>(edita, "XDBNumEdit7")->styleSheet().contains(QStringLiteral("rgb(143, 183, 207)")));
    // XDBNumEdit12 is plain here because the contract has option 1; in panels() it takes the
    // highlight once the option is 4.
    for (const char* plain : {"XDBNumEdit6", "XDBNumEdit9", "XDBNumEdit12", "XDBNumEdit23"})
        QVERIFY2(child<QWidget>(edita, plain)->styleSheet().contains(QStringLiteral("rgb(255, 248, 179)")), plain);
    QCOMPARE(child<TXDBNumEdit>(edita, "XDBNumEdit8")->text().trimmed(), QStringLiteral("200,000.00"));
    QVERIFY(child<QWidget>(edita, "Panel12")->isVisible());
    QVERIFY(!child<QWidget>(edita, "Panel9")->isVisible());
    // "Saldo à pagar": 150,000.00 committed less 30,000.00 paid against the notes.
    QCOMPARE(child<TXNumEdit>(edita, "XNumEdit1")->moneyValue(), *Money::parse(u"120000"));
    QCOMPARE(child<QComboBox>(edita, "ComboBox1")->currentText(), QStringLiteral("Contrato assinado"));
    QCOMPARE(child<QLabel>(edita, "Label70")->text(), QStringLiteral("1"));
    QCOMPARE(w.contractDisplay()->TblNotas()->recordCount(), 3);
}

// Opens and closes the panels through their handlers and follows one dataset, r, from the panels'
// changes to the rows saved when the window closes.
void TestContractPage::panels()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    // A widget counts as visible only if its ancestors are visible too, so this page must be the
    // current one before the panels on it are tested.
    w.Notebook1()->setCurrentIndex(1);
    QWidget& edita = *w.Notebook1()->widget(1);
    ContractPages& pages = *w.contractPages();
    Dataset* r = app.session->DM()->tblRegistros;

    // The composition panel of a locked contract: no new or deleted rows, values read-only.
    pages.sBitBtn35Click();
    QVERIFY(child<QWidget>(edita, "Panel14")->isVisible());
    QVERIFY(!child<QPushButton>(edita, "sButton1")->isEnabled());
    QVERIFY(!child<QPushButton>(edita, "sButton2")->isEnabled());
    QVERIFY(child<TXDBNumEdit>(edita, "XDBNumEdit31")->isDataReadOnly());
    QVERIFY(child<QPushButton>(edita, "sButton4")->isEnabled());   // printing changes nothing
    saveScreenshot(w, QStringLiteral("composicao.png"));
    pages.sButton3Click();
    QVERIFY(!child<QWidget>(edita, "Panel14")->isVisible());
    // Opening and closing the panel of an empty composition must leave no blank row behind.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPOSICAO2")).toInt(), 0);

    // Reminders: an empty notice-days field takes the settings' value.
    QVERIFY(r->isNull(QStringLiteral("DIASANTES")));
    pages.SpeedButton8Click();
    QVERIFY(child<QWidget>(edita, "Panel7")->isVisible());
    QCOMPARE(r->asInteger(QStringLiteral("DIASANTES")), 12);
    pages.SpeedButton3Click();

    // Balance options: another option recomputes the display when the panel closes.
    pages.M30();
    QVERIFY(child<QWidget>(edita, "Panel10")->isVisible());
    QVERIFY(child<QWidget>(edita, "DBCheckBox1")->isEnabled());
    saveScreenshot(w, QStringLiteral("calculo.png"));
    // Opening the panel is expected to put the record in edit mode; the next line sets a value
    // without asking for it again.
    QVERIFY(r->isEditing());
    r->setValue(QStringLiteral("CONSIDERAAGPG"), 4);
    pages.SpeedButton2Click();
    QCOMPARE(child<QGroupBox>(edita, "SMBevel2")->title(), QStringLiteral("TOTAIS REGISTRADOS"));
    // Option 4 counts the registered total: 30,000 + 20,000 + 25,000 = 75,000, where option 1 gave
    // 50,000. The group title and the highlighted field must change with it.
    QCOMPARE(app.session->DM()->TblDisponiveis->asMoney(QStringLiteral("Utilizado")), *Money::parse(u"75000"));
    QVERIFY(child<QWidget>(edita, "XDBNumEdit12")->styleSheet().contains(QStringLiteral("rgb(143, 183, 207)")));

    // Closing the program saves what the panels changed.
    w.close();
    // Reads the table itself rather than the dataset, which would show the values even if they had
    // not been saved.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT CONSIDERAAGPG FROM REGISTRO WHERE ANO = 2026")).toInt(), 4);
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT DIASANTES FROM REGISTRO WHERE ANO = 2026")).toInt(), 12);
}

// A user of type "C" sees the contract but may not change it: the panel is refused with a message,
// nothing is filled in and closing writes nothing.
void TestContractPage::consultationUser()
{
    LoggedIn app(QStringLiteral("C"));
    MainWindow& w = *app.w;
    QCOMPARE(w.state().ContratoAtual, QStringLiteral("014/2026"));
    ContractPages& pages = *w.contractPages();
    pages.M30();
    // Compares the whole list, so a second message would fail as well as a different one.
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Sem permissão para acessar este módulo")});
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Panel10"))->isVisible());
    pages.SpeedButton8Click();
    // For user "A" the same click fills in 12 days; here the field must stay empty, or merely
    // looking would alter the record.
    QVERIFY(app.session->DM()->tblRegistros->isNull(QStringLiteral("DIASANTES")));
    w.close();
    // The seed leaves ATUALIZADOEM unset, so a value here would mean that closing the window had
    // saved the record.
    QVERIFY(app.db.scalar(QStringLiteral("SELECT ATUALIZADOEM FROM REGISTRO WHERE ANO = 2026")).isNull());
}

// Takes the statement panel through its two outcomes, a file that is opened and a mail window,
// using real clicks on the panel's buttons.
void TestContractPage::statementPanel()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    w.Notebook1()->setCurrentIndex(1);
    QWidget& edita = *w.Notebook1()->widget(1);
    ContractPages& pages = *w.contractPages();
    QStringList opened;
    // Records the command line instead of starting a program; the 0 is returned as a successful
    // exit code.
    pages.openRunner = [&opened](const QString& program, const QStringList& arguments) {
        opened << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return 0;
    };
    // "T" goes with the text file, Extrato.txt, expected below.
    w.state().ConfigTipoArqEnvia = QStringLiteral("T");

    // "Extrato para arquivo": the statement is written to the data folder and opened.
    QTest::mouseClick(child<QPushButton>(edita, "sBitBtn42"), Qt::LeftButton);
    QVERIFY(child<QWidget>(edita, "Panel11")->isVisible());
    saveScreenshot(w, QStringLiteral("extrato.png"));
    QTest::mouseClick(child<QPushButton>(edita, "sButton7"), Qt::LeftButton);
    QVERIFY(!child<QWidget>(edita, "Panel11")->isVisible());
    const QString file = QDir(app.inst->dir.path()).filePath(QStringLiteral("Extrato.txt"));
    // Comparing the whole list also proves that the file was opened exactly once.
    QCOMPARE(opened, QStringList{QStringLiteral("xdg-open ") + file});
    QVERIFY(QFile::exists(file));
    QVERIFY(w.state().Extrato.join(QLatin1Char('\n')).contains(QStringLiteral("014/2026")));

    // "Mensagem e extrato para e-mail": the statement is written, then the mail window opens.
    QStringList mailWindow;
    // Replaces the opener of the mail window and copies the statement at the moment of the call,
    // which shows that the text was ready before the window opened.
    w.registry().setOpener(QStringLiteral("TForm92"), [&mailWindow](WindowContext& c) {
        mailWindow << c.state().Extrato.join(QLatin1Char('\n'));
    });
    QTest::mouseClick(child<QPushButton>(edita, "sBitBtn42"), Qt::LeftButton);
    child<QRadioButton>(edita, "extratoEmail")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(edita, "sButton7"), Qt::LeftButton);
    QCOMPARE(mailWindow.size(), 1);
    QVERIFY(mailWindow.first().contains(QStringLiteral("014/2026")));
    // Producing the statement must not move the main window to another contract.
    QCOMPARE(w.state().ContratoAtual, QStringLiteral("014/2026"));
    w.close();
}

// Covers two rules of the statement: it uses the record as edited on screen, and when the file
// cannot be written the user is warned and nothing is opened.
void TestContractPage::statementOfTheContractInHand()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    ContractPages& pages = *w.contractPages();
    QStringList opened;
    pages.openRunner = [&opened](const QString& program, const QStringList& arguments) {
        opened << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return 0;
    };
    w.state().ConfigTipoArqEnvia = QStringLiteral("T");
    w.Notebook1()->setCurrentIndex(1);
    // Called before the edit so that setValue is accepted; its result is checked because the rest
    // depends on the new value being in the record.
    pages.PermiteGravar();
    Dataset* r = app.session->DM()->tblRegistros;
    QVERIFY(r->setValue(QStringLiteral("LEI"), QStringLiteral("Lei 14.133/2021")));
    // The statement shows the contract as on screen, the edit not saved yet included.
    pages.M15();
    QCOMPARE(opened.size(), 1);
    QVERIFY2(w.state().Extrato.join(QLatin1Char('\n')).contains(QStringLiteral("BASE LEGAL : Lei 14.133/2021")),
             qPrintable(w.state().Extrato.join(QLatin1Char('\n'))));
    // The database must still lack the edit, otherwise the statement could have shown it merely
    // because M15 saved the record first.
    QVERIFY(app.db.scalar(QStringLiteral("SELECT LEI FROM REGISTRO WHERE ANO = 2026")).toString() != QStringLiteral("Lei 14.133/2021"));

    // A statement that cannot be written is told, and the file there (the previous statement, or
    // here something that is no statement at all) is not opened.
    const QString file = QDir(app.inst->dir.path()).filePath(QStringLiteral("Extrato.txt"));
    QVERIFY(QFile::remove(file));
    // Puts a directory in the place of the file. It cannot be opened for writing, and as it is not
    // empty, a plain delete does not clear it away either.
    QVERIFY(QDir().mkpath(file + QStringLiteral("/ocupado")));
    // Forgets the first, successful call, so that the checks below speak of the failing one alone.
    opened.clear();
    m_prompter.clear();
    pages.M15();
    QVERIFY(opened.isEmpty());
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().kind, QStringLiteral("warning"));
    QVERIFY(m_prompter.texts().first().startsWith(QStringLiteral("Não foi possível gerar o extrato")));
    // Drops the unsaved LEI before the window closes, since closing saves pending changes, as
    // panels() shows.
    r->cancel();
    w.close();
}

// Prints a composition of three items in two units and reads the text back from the PDF to check
// grouping, amounts and totals.
void TestContractPage::compositionPrint()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    // In the order of the first three placeholders of the INSERT below; the list appended to it
    // supplies the other four.
    const QVariantList key{2026, QStringLiteral("014/2026"), QStringLiteral("Construtora Horizonte Ltda")};
    // Only this unit gets a code. "Defesa Civil" has no row here and must still be printed by its
    // name.
    QVERIFY(app.db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QStringLiteral("Secretaria de Obras")},
                                                            {QStringLiteral("CODIGOUNIDADE"), QStringLiteral("SOB")}}));
    // "Defesa Civil" is stored last but expected first, so the order in the report must come from
    // grouping and not from the order of insertion.
    for (const auto& [unit, item, original, contractual] :
         QList<std::tuple<const char*, const char*, const char*, const char*>>{{"Secretaria de Obras", "Fundações", "1000", "1200.5"},
                                                                              {"Secretaria de Obras", "Cobertura", "500", "500"},
                                                                              {"Defesa Civil", "Contenção", "250", "300"}})
        QVERIFY(app.db.exec(QStringLiteral("INSERT INTO COMPOSICAO2 (ANO, CONTRATO, ENTIDADE, UNIDADEGESTORA, ITEM, VALORI, VALORA) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            key + QVariantList{QString::fromUtf8(unit), QString::fromUtf8(item), QLatin1String(original),
                                               QLatin1String(contractual)}));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("composicao.pdf"));
    // Writes the report to a PDF instead of showing a preview. The lambda holds a reference to the
    // local pdf, so the handler is removed again right after the click, while pdf still exists.
    setReportPreviewHandler([&pdf](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    w.Notebook1()->setCurrentIndex(1);
    auto* print = child<QPushButton>(*w.Notebook1()->widget(1), "sButton4");
    // click() does nothing on a disabled button, so this check tells a locked button apart from a
    // report that failed.
    QVERIFY(print->isEnabled());
    print->click();
    setReportPreviewHandler({});
    const QString text = ReadBack::pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("COMPOSIÇÃO DO VALOR CONTRATUAL")), qPrintable(text));
    // 1000 + 500 + 250 gives the original total, $1,750.00, and 1200.50 + 500 + 300 the
    // contractual one, $2,000.50.
    for (const char* expected : {"ANO: 2026", "CONTRATO: 014/2026", "SOB", "Secretaria de Obras", "Defesa Civil", "Fundações",
                                 "$1,200.50", "$1,750.00", "$2,000.50", "TOTAL GERAL"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Grouped by managing unit: the civil defence's items come first, each unit once.
    QVERIFY(text.indexOf(QStringLiteral("Defesa Civil")) < text.indexOf(QStringLiteral("Secretaria de Obras")));
    // The column heading is expected once per unit, so two units give 2. The report's title says
    // "VALOR CONTRATUAL" and does not add to the count.
    QCOMPARE(text.count(QStringLiteral("VL CONTRATUAL")), 2);
    QVERIFY(m_prompter.shown().isEmpty());
    w.close();
}

// The class is declared above, which is enough for main and the moc include; the slots defined
// below are found when linking.
QTEST_MAIN(TestContractPage)
#include "tst_contractpage.moc"

// Rich text shows as its words on the opening page and in the records' grids, never as RTF codes.
void TestContractPage::richTextShowsAsText()
{
    // A \par between the paragraphs becomes one newline in the expected text, and the closing \par
    // adds none.
    const QByteArray objeto = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Reforma da escola\\par "
                              "Vila Nova\\par}";
    // \'ed is "í" in Windows-1252. RTF swallows one space after a control word, so of the two
    // spaces after \b0 one remains, and the bold switches leave "Ordem de início dada".
    const QByteArray evento = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ordem de \\b in\\'edcio\\b0  dada\\par}";
    LoggedIn app(QStringLiteral("A"));
    QVERIFY(app.db.exec(QStringLiteral("UPDATE REGISTRO SET OBJETO = ? WHERE CONTRATO = '014/2026'"), {objeto}));
    QVERIFY(app.db.exec(QStringLiteral("UPDATE EVENTOS SET EVENTO = ?"), {evento}));
    MainWindow& w = *app.w;
    // The rows were changed behind the datasets, which loaded them at login; without a refresh the
    // page would still show the seeded text.
    app.session->DM()->tblRegistros->refresh();
    app.session->DM()->TblEventos->refresh();
    QWidget& mostra = *w.Notebook1()->widget(0);
    QCOMPARE(child<QPlainTextEdit>(mostra, "DBRichEdit1")->toPlainText(), QStringLiteral("Reforma da escola\nVila Nova"));

    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid6"));
    QVERIFY(grid);
    const int column = app.session->DM()->TblEventos->fieldIndex(QStringLiteral("EVENTO"));
    QVERIFY(column >= 0);
    // The seed stores a single event, so row 0 is the one just updated.
    const QModelIndex cell = grid->model()->index(0, column);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(cell));
    QVERIFY(delegate);
    // Asks the delegate for the text because that is what the grid paints; the value in the model
    // may still carry the codes.
    QCOMPARE(delegate->displayText(cell.data(), QLocale()), QStringLiteral("Ordem de início dada"));
}

// One pop-up panel at a time: opening another closes the one in front; Esc closes it.
void TestContractPage::panelsReplaceEachOtherAndEscClosesThem()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    w.show();
    // Focus and key events need a window that is really on screen, so the test waits for it before
    // opening a panel.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Notebook1()->setCurrentIndex(1);
    QWidget& edita = *w.Notebook1()->widget(1);
    ContractPages& pages = *w.contractPages();
    pages.SpeedButton8Click();
    QVERIFY(child<QWidget>(edita, "Panel7")->isVisible());
    pages.M30();
    QVERIFY(child<QWidget>(edita, "Panel10")->isVisible());
    QVERIFY(!child<QWidget>(edita, "Panel7")->isVisible());
    pages.sBitBtn42Click();
    QVERIFY(child<QWidget>(edita, "Panel11")->isVisible());
    QVERIFY(!child<QWidget>(edita, "Panel10")->isVisible());
    saveScreenshot(w, QStringLiteral("extrato-painel.png"));
    // The key goes to the widget that has the focus, as it would for a user, or to the page itself
    // if none has it. A key that the widget ignores travels up through its parents.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&edita);
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(!child<QWidget>(edita, "Panel11")->isVisible());
    // Esc must stop at the panel and not close the main window as well.
    QVERIFY(w.isVisible());
}

// The records grids name their columns as the windows that edit the rows do, never by the
// database's column names.
void TestContractPage::recordGridsShowCaptions()
{
    LoggedIn app(QStringLiteral("A"));
    MainWindow& w = *app.w;
    auto* records = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(records);
    QStringList raw;
    QHash<QString, QStringList> shown;
    for (int t = 0; t < records->count(); ++t) {
        // The grid is itself the tab's page, not a child of it, so a cast is enough.
        auto* grid = qobject_cast<QTableView*>(records->widget(t));
        QVERIFY(grid);
        QStringList titles;
        // Left to right, as the user reads them.
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            // v is the position on screen and c the model's column; they differ once columns have
            // been moved. The header's count includes hidden columns, which are skipped next.
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (grid->isColumnHidden(c))
                continue;
            // A title such as "DTINICIO" is caught by the pattern below, while "Dt Emissão" passes
            // because of its small letters and space. An empty title is caught too.
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            titles << title;
            // A database column name: capitals, digits and underscores only.
            if (title.isEmpty() || QRegularExpression(QStringLiteral("^[A-Z0-9_]+$")).match(title).hasMatch())
                raw << grid->objectName() + QLatin1Char('.') + title;
        }
        QVERIFY2(!titles.isEmpty(), qPrintable(grid->objectName()));
        shown.insert(grid->objectName(), titles);
    }
    QVERIFY2(raw.isEmpty(), qPrintable(raw.join(QStringLiteral(", "))));
    // The titles are the editors' own, in their order.
    QCOMPARE(shown.value(QStringLiteral("DBGrid2")).value(0), QStringLiteral("Número"));
    // value() and mid() give empty or shorter lists when a grid or column is missing, so the
    // comparison fails without reading out of range.
    QCOMPARE(shown.value(QStringLiteral("DBGrid8")).mid(0, 3),
             (QStringList{QStringLiteral("Plano Contas"), QStringLiteral("Pago por U/E"), QStringLiteral("Dt Emissão")}));
    QCOMPARE(shown.value(QStringLiteral("DBGrid7")).value(0), QStringLiteral("Gestor/Fiscal"));
    QCOMPARE(shown.value(QStringLiteral("DBGrid13")),
             (QStringList{QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Descrição da fase")}));
    QVERIFY(shown.value(QStringLiteral("DBGrid6")).contains(QStringLiteral("Descrição do evento")));
    // The page's rows are the contract's: the amendment seeded shows under its caption.
    auto* amendments = w.findChild<QTableView*>(QStringLiteral("DBGrid2"));
    // The dataset's field index serves as the model's column, so the cell is found wherever the
    // column stands on screen.
    const int number = app.session->DM()->tblAditivos->fieldIndex(QStringLiteral("ADITIVO"));
    QCOMPARE(amendments->model()->index(0, number).data().toString(), QStringLiteral("1º TA"));
    // The page and then the tab are brought to the front for the screenshot alone; the checks
    // above read the models and headers directly.
    w.Notebook1()->setCurrentIndex(1);
    records->setCurrentWidget(amendments);
    saveScreenshot(w, QStringLiteral("contract-records-grids.png"));
}
