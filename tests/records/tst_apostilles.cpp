/*
 * Drives the apostille and solution editors, the report window and their registration through real
 * widgets, then checks the result in the database, in the prompter's record or in the text of a
 * PDF. Most tests build an EditorRun, store contracts and entries, and open a window on its
 * session or connection; the editors also need openContract first. Reports go to a ReportCapture
 * in place of a preview. The clock is fixed before each test, so default dates and the year that
 * decides what is pending do not depend on the day of the run.
 */
#include "WindowDriver.h"
#include "EditorFixture.h"
#include "ReadBack.h"
#include "../mainwindow/LoginFixture.h"
#include "Screenshot.h"

#include "ApostilleReport.h"
#include "ApostilleWindows.h"
#include "ChildEditor.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "WindowRegistry.h"
#include "calc/Reminders.h"
#include "calc/BalanceSql.h"
#include "dateedit/DateEdit.h"
#include "values/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Declared by hand, so the signature must match the definition for the test to link.
void registerApostilleWindows(WindowRegistry& registry);

namespace {

const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-01");
const QString kEntidade = QStringLiteral("ACME LTDA");
// The expected values are built around this day: 15/06/2025 is yesterday, 17/06/2025 is tomorrow,
// and 2025 is the year whose entry can be pending for a contract of kAno.
const QDate kToday(2025, 6, 16);

// The key, the reference and the date are put in after more, so more can add columns such as
// NUMERO or VALOR but cannot change those five.
bool addApostille(EditorRun& run, const QString& contrato, const QString& referente, const QDate& data,
                  const QVariantMap& more = {})
{
    QVariantMap row = more;
    row.insert(QStringLiteral("ANO"), kAno);
    row.insert(QStringLiteral("CONTRATO"), contrato);
    row.insert(QStringLiteral("ENTIDADE"), kEntidade);
    row.insert(QStringLiteral("REFERENTE"), referente);
    row.insert(QStringLiteral("DATA"), data);
    return run.db.insert(QStringLiteral("APOSTILAMENTO"), row);
}

// A multi-year contract running through the fixed year, not closed.
bool addRunningContract(EditorRun& run, const QString& contrato, const QString& unidade = QStringLiteral("Obras"),
                        const QString& tipo = QStringLiteral("Serviços"))
{
    // The term starts in the year before kToday and ends after it. The pending report depends on
    // this: such a contract is listed, while one that starts in 2025 is not.
    return run.addContract(kAno, contrato, kEntidade,
                           {{"DTINICIO", QDate(2024, 3, 1)}, {"DTFINAL", QDate(2027, 2, 28)}, {"ATIVO", 0},
                            {"UNIDADENEGOCIO", unidade}, {"TIPO", tipo}});
}

// The report the window would preview, written to a PDF and read back.
struct ReportCapture {
    // Declared before pdf, whose initializer takes its path from this folder. The folder and the
    // PDF in it are removed with the object.
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    // Counted before the PDF is written, so it tells how often a preview was asked for, not how
    // often writing succeeded.
    int shown = 0;
    ReportCapture()
    {
        // The handler captures this and stays installed until the destructor, so a capture must
        // live through each print() it serves. Two must not overlap: the second takes the handler
        // from the first, and whichever is destroyed first clears it for both.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            ++shown;
            return r.writePdf(pdf);
        });
    }
    ~ReportCapture() { setReportPreviewHandler({}); }
    // Reads the file again at each call, so it has a report to read only after a print has reached
    // the handler.
    QString text() const { return ReadBack::pdfText(pdf); }
};

} // namespace

// The slots share only process-wide state, the clock and the application's prompter, which init
// and cleanup handle. Rows, sessions and windows are local to one slot, so the tests can run alone
// or in another order.
class ApostillesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row too, so a row does not inherit the clock
    // or the prompter of the one before.
    void init() { Clock::setFixed(QDateTime(kToday, QTime(10, 0))); }
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        // Some tests install run.prompter for the application, and run is already destroyed when
        // cleanup is called, also after a check that failed halfway. Clearing the pointer keeps it
        // from dangling into the next test.
        Prompter::setInstance(nullptr);
    }

    // ---- TForm96 ------------------------------------------------------------------------------

    void apostilleIsRecorded()
    {
        EditorRun run;
        QVERIFY(addRunningContract(run, kContrato));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade, 30000));
        std::unique_ptr<ChildEditor> w(createApostillesWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm96"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Apostilamento"));
        QCOMPARE(w->pages()->currentIndex(), 0);
        QCOMPARE(w->pages()->tabText(1), QStringLiteral("Apostilamentos cadastrados"));

        // Moves to the list first, so that page 0 after the click shows that Novo itself returns
        // to the form.
        w->pages()->setCurrentIndex(1);
        button(*w, "Novo")->click();
        QCOMPARE(w->pages()->currentIndex(), 0);
        // openContract does not touch this dataset, so the insert state, the contract key and the
        // defaults checked here are the work of the window's own code.
        Dataset* d = run.dm()->TblApostilamento;
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asInteger("ANO"), kAno);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QCOMPARE(d->asString("ENTIDADE"), kEntidade);
        QCOMPARE(d->asDate("DATA"), kToday);
        QCOMPARE(d->asString("STATUS"), QStringLiteral("E"));
        // Focus may arrive only once events are processed after the click, so the check is retried
        // for a while instead of made once.
        QTRY_VERIFY(w->editor("REFERENTE")->hasFocus());
        // STATUS0 goes with the default status E checked above, and STATUS2, clicked below, with
        // the V found in the stored row.
        QVERIFY(w->findChild<QRadioButton*>("STATUS0")->isChecked());

        typeInto(w->editor("REFERENTE"), "2025");
        typeInto(w->editor("NUMERO"), "AP-7");
        typeInto(w->editor("EMPENHO"), "2025NE0012");
        typeInto(w->editor("VALOR"), "1234.5");
        QTest::mouseClick(w->findChild<QRadioButton*>("STATUS2"), Qt::LeftButton);
        // The description changes while the record is still being inserted, so this checks the
        // path from the radio button to the dataset; the stored STATUS is checked after the close.
        QCOMPARE(d->asString("DSTATUS"), QStringLiteral("Variação do valor contratual"));
        saveScreenshot(*w, QStringLiteral("TForm96.png"));
        // No other button is pressed after the typing, so the count of 1 below shows that closing
        // posts the pending insert. The typed 1234.5 matches 1234.50 there because the comparison
        // is numeric.
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.count("SELECT COUNT(*) FROM APOSTILAMENTO WHERE REFERENTE = '2025' AND NUMERO = 'AP-7' "
                           "AND EMPENHO = '2025NE0012' AND VALOR = 1234.50 AND STATUS = 'V' AND DATA = ? "
                           "AND ANO = ? AND CONTRATO = ? AND ENTIDADE = ?",
                           {kToday, kAno, kContrato, kEntidade}),
                 1);
    }

    // A second entry for the same year cannot be stored: closing tells why and keeps what was typed.
    void duplicateReferenceKeepsTheWindowOpen()
    {
        EditorRun run;
        QVERIFY(addRunningContract(run, kContrato));
        // Takes the year 2025 for this contract, so the insert made through the window below
        // collides with it when it is posted.
        QVERIFY(addApostille(run, kContrato, "2025", QDate(2025, 1, 10),
                             {{"NUMERO", "AP-1"}, {"VALOR", "2500"}, {"STATUS", "C"}, {"EMPENHO", "NE-3"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createApostillesWindow(*run.session));
        showWindow(*w);
        w->pages()->setCurrentIndex(1);
        QCOMPARE(w->grid()->model()->rowCount(), 1);
        saveScreenshot(*w, QStringLiteral("TForm96-lista.png"));
        button(*w, "Novo")->click();
        typeInto(w->editor("REFERENTE"), "2025");
        typeInto(w->editor("NUMERO"), "AP-8");
        button(*w, "Fecha")->click();
        QVERIFY(w->isVisible());
        QVERIFY(!run.prompter.shown().isEmpty());
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        // The database's own wording of a key violation must not reach the user. On failure the
        // test prints the text that was shown.
        QVERIFY2(!run.prompter.shown().last().text.contains(QLatin1String("violation")),
                 qPrintable(run.prompter.shown().last().text));
        Dataset* d = run.dm()->TblApostilamento;
        // AP-8 is still in the record: the refused post did not cancel the insert, so only the
        // year has to be corrected.
        QCOMPARE(d->asString("NUMERO"), QStringLiteral("AP-8"));

        // The year mended, the same close stores it.
        typeInto(w->editor("REFERENTE"), "2026");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // The two rows are AP-1 for 2025, stored at the start, and AP-8 for 2026.
        QCOMPARE(run.count("SELECT COUNT(*) FROM APOSTILAMENTO WHERE CONTRATO = ?", {kContrato}), 2);
        QCOMPARE(run.db.scalar("SELECT NUMERO FROM APOSTILAMENTO WHERE REFERENTE = '2026'").toString(), QStringLiteral("AP-8"));
    }

    // yes is the scripted answer to the confirmation, left the number of rows expected to remain
    // of the two stored.
    void apostilleDelete_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::newRow("sim") << true << 1;
        QTest::newRow("não") << false << 2;
    }
    void apostilleDelete()
    {
        QFETCH(bool, yes);
        QFETCH(int, left);
        EditorRun run;
        QVERIFY(addRunningContract(run, kContrato));
        QVERIFY(addApostille(run, kContrato, "2024", QDate(2024, 5, 1)));
        QVERIFY(addApostille(run, kContrato, "2025", QDate(2025, 5, 1)));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createApostillesWindow(*run.session));
        showWindow(*w);
        // The latest entry is the current one when the window opens, and Exclui acts on the
        // current record. That is why the 2024 row is expected to survive whatever the answer.
        QCOMPARE(run.dm()->TblApostilamento->asString("REFERENTE"), QStringLiteral("2025"));
        // Queued before the click, since the question is asked and answered while click() is still
        // running.
        run.prompter.answer(yes);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este apostilamento"));
        QCOMPARE(run.prompter.shown().last().caption, QStringLiteral("Confirmação"));
        button(*w, "Fecha")->click();
        // Counted after the close, so the outcome includes anything closing might write: 2 - 1 = 1
        // for yes, 2 for no.
        QCOMPARE(run.count("SELECT COUNT(*) FROM APOSTILAMENTO"), left);
        QCOMPARE(run.count("SELECT COUNT(*) FROM APOSTILAMENTO WHERE REFERENTE = '2024'"), 1);
    }

    // ---- TForm105 -----------------------------------------------------------------------------

    void solutionsAreRecordedAndCountAsSolved()
    {
        EditorRun run;
        QVERIFY(addRunningContract(run, kContrato));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createSolutionsWindow(*run.session));
        showWindow(*w);
        QCOMPARE(w->objectName(), QStringLiteral("TForm105"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Registra soluções sobre pendências do contrato"));

        // Nothing to delete yet.
        button(*w, "Exclui")->click();
        // One message in total: an empty table gets the notice alone, with no confirmation, so no
        // answer had to be queued.
        QCOMPARE(run.prompter.shown().size(), 1);
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Nenhum registro para excluir"));

        button(*w, "Novo")->click();
        // As with the apostilles, openContract leaves this dataset alone; the date and the key
        // come from the window's code.
        Dataset* d = run.dm()->TblRegistraSolucao;
        QCOMPARE(d->state(), Dataset::State::Insert);
        QCOMPARE(d->asDate("DATA"), kToday);
        QCOMPARE(d->asString("CONTRATO"), kContrato);
        QTRY_VERIFY(w->editor("DATA")->hasFocus());
        typeInto(w->editor("SOLUCAO"), "Prazo renegociado");
        typeInto(w->editor("DATADE"), "15/06/2025");
        typeInto(w->editor("DATAATE"), "17/06/2025");
        saveScreenshot(*w, QStringLiteral("TForm105.png"));
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        // Day/month/year text ends up as real dates, 15 and 17 June. DATA was not typed and keeps
        // the fixed today it was given by Novo.
        QCOMPARE(run.count("SELECT COUNT(*) FROM REGISTRASOLUCAO WHERE SOLUCAO = 'Prazo renegociado' AND DATA = ? "
                           "AND DATADE = ? AND DATAATE = ?",
                           {kToday, QDate(2025, 6, 15), QDate(2025, 6, 17)}),
                 1);

        // Valid from yesterday to tomorrow: solved today; another contract whose solution ended
        // yesterday is not.
        QVERIFY(addRunningContract(run, "CT-02"));
        // 1 to 15 June against a today of 16 June misses by a single day, the closest case on that
        // side.
        QVERIFY(run.db.insert("REGISTRASOLUCAO", {{"ANO", kAno}, {"CONTRATO", "CT-02"}, {"ENTIDADE", kEntidade},
                                                  {"DATA", QDate(2025, 6, 1)}, {"DATADE", QDate(2025, 6, 1)},
                                                  {"DATAATE", QDate(2025, 6, 15)}}));
        // Reads from the database and takes the day as an argument, so it sees the record only
        // because the close above has posted it.
        const auto solved = SolvedContracts::read(run.dm()->database(), kToday);
        QVERIFY(solved);
        QVERIFY(solved->contains(ContractKey::make(kAno, kContrato, kEntidade)));
        QVERIFY(!solved->contains(ContractKey::make(kAno, "CT-02", kEntidade)));
    }

    void solutionOnTheSameDateIsRefused()
    {
        EditorRun run;
        QVERIFY(addRunningContract(run, kContrato));
        // DATA equals the date that Novo fills in, so the new record collides on closing without a
        // date being typed.
        QVERIFY(run.db.insert("REGISTRASOLUCAO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                                  {"DATA", kToday}, {"SOLUCAO", "Primeira"}}));
        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> w(createSolutionsWindow(*run.session));
        showWindow(*w);
        button(*w, "Novo")->click();
        typeInto(w->editor("SOLUCAO"), "Segunda");
        button(*w, "Fecha")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(run.prompter.shown().last().kind, QStringLiteral("error"));
        // Only the date is changed. The record that was refused is then stored under 17 June with
        // the text typed before the refusal.
        typeInto(w->editor("DATA"), "17/06/2025");
        button(*w, "Fecha")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(run.db.scalar("SELECT SOLUCAO FROM REGISTRASOLUCAO WHERE DATA = ?", {QDate(2025, 6, 17)}).toString(),
                 QStringLiteral("Segunda"));

        // Deleting asks first.
        w.reset(createSolutionsWindow(*run.session));
        showWindow(*w);
        run.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(run.prompter.shown().last().text, QStringLiteral("Vai excluir este registro"));
        button(*w, "Fecha")->click();
        // Two rows, of 16 and 17 June, less the one deleted. Which of them went is not checked.
        QCOMPARE(run.count("SELECT COUNT(*) FROM REGISTRASOLUCAO"), 1);
    }

    // ---- TForm97 ------------------------------------------------------------------------------

    void reportWindowChoices()
    {
        EditorRun run;
        // Takes a connection name and no contract, so openContract is not needed for this window.
        ApostilleReportWindow w(run.dm()->connectionName());
        showWindow(w);
        saveScreenshot(w, QStringLiteral("TForm97-pendentes.png"));
        // Pending is the opening choice and has no period to set: the box and both dates are
        // disabled, and only its own sort group shows.
        QVERIFY(w.pendingChoice()->isChecked());
        QVERIFY(!w.allBox()->isEnabled());
        QVERIFY(!w.allBox()->isChecked());
        QVERIFY(!w.firstDate()->isEnabled());
        QVERIFY(!w.secondDate()->isEnabled());
        QVERIFY(w.pendingSortGroup()->isVisible());
        QVERIFY(!w.registeredSortGroup()->isVisible());

        // Registered enables the box and checks it as well; as long as it is checked the dates
        // stay disabled.
        w.registeredChoice()->click();
        QVERIFY(w.allBox()->isEnabled());
        QVERIFY(w.allBox()->isChecked());
        QVERIFY(!w.firstDate()->isEnabled());
        QVERIFY(!w.pendingSortGroup()->isVisible());
        QVERIFY(w.registeredSortGroup()->isVisible());

        // The box was checked, so this click clears it, and that is what opens the two dates for
        // entry.
        w.allBox()->click();
        QVERIFY(w.firstDate()->isEnabled());
        QVERIFY(w.secondDate()->isEnabled());
        saveScreenshot(w, QStringLiteral("TForm97-cadastrados.png"));

        // The return starts with the dates enabled, the case in which resetting the box alone
        // would leave them open.
        w.pendingChoice()->click();
        QVERIFY(!w.allBox()->isEnabled());
        QVERIFY(!w.allBox()->isChecked());
        QVERIFY(!w.firstDate()->isEnabled());
        QVERIFY(!w.secondDate()->isEnabled());
    }

    void registeredReport_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("total");
        // The total is the sum of the listed values: 1001.25 + 2000 + 500 = 3501.25 for all three,
        // and 2000 + 500 = 2500 within the period.
        QTest::newRow("todos") << true << "" << "" << "Período: Todos" << QStringList{"AP-1", "AP-2", "AP-3"}
                               << QStringList{} << "3,501.25";
        // Both ends of the period included.
        QTest::newRow("período") << false << "10/01/2025" << "20/03/2025" << "Período: 10/01/2025 a 20/03/2025"
                                 << QStringList{"AP-2", "AP-3"} << QStringList{"AP-1"} << "2,500.00";
    }
    void registeredReport()
    {
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, period);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, absent);
        QFETCH(QString, total);
        EditorRun run;
        Prompter::setInstance(&run.prompter);
        QVERIFY(run.db.exec("UPDATE CONFIGURA SET RAZAO = ?", {QStringLiteral("Prefeitura de Velmora")}));
        QVERIFY(addRunningContract(run, kContrato, "Obras", "Serviços"));
        QVERIFY(addRunningContract(run, "CT-02", "Saúde", "Compras"));
        // AP-1 is dated ten days before the period begins, while AP-2 and AP-3 fall exactly on its
        // first and last day, so an exclusive bound at either end would drop one of them.
        QVERIFY(addApostille(run, kContrato, "2024", QDate(2024, 12, 31),
                             {{"NUMERO", "AP-1"}, {"VALOR", "1001.25"}, {"STATUS", "E"}, {"EMPENHO", "NE-11"}}));
        QVERIFY(addApostille(run, kContrato, "2025", QDate(2025, 1, 10),
                             {{"NUMERO", "AP-2"}, {"VALOR", "2000"}, {"STATUS", "V"}}));
        QVERIFY(addApostille(run, "CT-02", "2025", QDate(2025, 3, 20),
                             {{"NUMERO", "AP-3"}, {"VALOR", "500"}, {"STATUS", "C"}}));
        ReportCapture capture;
        ApostilleReportWindow w(run.dm()->connectionName());
        w.registeredChoice()->setChecked(true);
        w.allBox()->setChecked(all);
        w.firstDate()->setDateText(from);
        w.secondDate()->setDateText(to);
        // By date the rows run AP-1, AP-2, AP-3, the order in which listed names them and the loop
        // below expects them.
        w.setSortIndex(4);  // "Data, Número"
        QVERIFY(w.print());
        QCOMPARE(capture.shown, 1);
        const QString text = capture.text();
        // With VELMORA_GRAB_DIR set the PDF is kept for viewing, since the temporary folder goes
        // with capture. QFile::copy does not overwrite, so an earlier PDF of the same name stays
        // as it was.
        if (const QString grab = qEnvironmentVariable("VELMORA_GRAB_DIR"); !grab.isEmpty())
            QFile::copy(capture.pdf, QDir(grab).filePath(QStringLiteral("TForm97-%1.pdf").arg(all ? "todos" : "periodo")));
        QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE APOSTILAMENTOS NO PERÍODO")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Prefeitura de Velmora")));
        QVERIFY(text.contains(period));
        QVERIFY(text.contains(QStringLiteral("ENTIDADE/UNIDADE DE NEGÓCIO")));
        QVERIFY(text.contains(QStringLiteral("Legenda tipo de apostilamento: V - Variação do valor contratual")));
        // The label is followed by a run of dots of no fixed length, hence the pattern. Escaping
        // the amount keeps its point from matching any character.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total\\.+\\s+") + QRegularExpression::escape(total))),
                 qPrintable(text));
        // Starting at -1 lets one comparison cover two failures: a number not found gives -1, and
        // one printed too early gives a position before last.
        int last = -1;
        for (const QString& n : listed) {
            const int at = text.indexOf(n);
            QVERIFY2(at > last, qPrintable(n));
            last = at;
        }
        for (const QString& n : absent)
            QVERIFY2(!text.contains(n), qPrintable(n));
        // The date and NE-11 belong to AP-1, which the period leaves out, so they are looked for
        // only in the full list.
        if (all) {
            QVERIFY(text.contains(QStringLiteral("31/12/2024")));
            QVERIFY(text.contains(QStringLiteral("Saúde")));
            QVERIFY(text.contains(QStringLiteral("NE-11")));
        }
    }

    // Each row breaks the period in one way: no start, no end, or a start after the end.
    void registeredReportRefusesBadPeriods_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("sem data inicial") << "" << "31/12/2025";
        QTest::newRow("sem data final") << "01/01/2025" << "";
        QTest::newRow("invertido") << "31/12/2025" << "01/01/2025";
    }
    void registeredReportRefusesBadPeriods()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        EditorRun run;
        // The report window is given no session, so its warnings are caught through the
        // application's prompter, not through the session's.
        Prompter::setInstance(&run.prompter);
        ReportCapture capture;
        ApostilleReportWindow w(run.dm()->connectionName());
        w.registeredChoice()->setChecked(true);
        w.allBox()->setChecked(false);
        w.firstDate()->setDateText(from);
        w.secondDate()->setDateText(to);
        QVERIFY(!w.print());
        // The refusal comes before the preview: the handler was not called, and one warning was
        // all the user saw.
        QCOMPARE(capture.shown, 0);
        QCOMPARE(run.prompter.shown().size(), 1);
        QCOMPARE(run.prompter.shown().first().kind, QStringLiteral("warning"));
        // The three cases share this check, so it asks only for the word "data", not for the exact
        // wording of each.
        QVERIFY(run.prompter.shown().first().text.contains(QStringLiteral("data")));
    }

    // The contract without this year's entry is listed until the entry is registered in TForm96.
    void pendingReportFollowsTheRegistration()
    {
        EditorRun run;
        Prompter::setInstance(&run.prompter);
        QVERIFY(addRunningContract(run, kContrato, "Obras", "Serviços"));
        QVERIFY(addRunningContract(run, "CT-02", "Saúde", "Compras"));
        // Started this year: no apostilamento due.
        QVERIFY(run.addContract(2025, "CT-03", kEntidade, {{"DTINICIO", QDate(2025, 1, 1)}, {"DTFINAL", QDate(2027, 1, 1)},
                                                            {"ATIVO", 0}}));
        // CT-02 has its entry for 2025 and CT-03 is not due, so of the three contracts only CT-01
        // is left to be listed.
        QVERIFY(addApostille(run, "CT-02", "2025", QDate(2025, 2, 1)));
        {
            // The block ends this capture and window before the second round begins; a capture
            // still alive then would clear the new handler when destroyed, or lose its own to it.
            ReportCapture capture;
            ApostilleReportWindow w(run.dm()->connectionName());
            QVERIFY(w.print());
            const QString text = capture.text();
            QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE APOSTILAMENTOS PENDENTES (NÃO CADASTRADOS)")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("UNIDADE DE NEGÓCIO")));
            QVERIFY(text.contains(kContrato));
            QVERIFY(text.contains(QStringLiteral("Obras")));
            QVERIFY(!text.contains(QStringLiteral("CT-02")));
            QVERIFY(!text.contains(QStringLiteral("CT-03")));
        }

        QVERIFY(run.openContract(kAno, kContrato, kEntidade));
        std::unique_ptr<ChildEditor> editor(createApostillesWindow(*run.session));
        showWindow(*editor);
        button(*editor, "Novo")->click();
        // Only the year is typed. Number and value stay empty, so the year alone must be enough to
        // take the contract off the pending list.
        typeInto(editor->editor("REFERENTE"), "2025");
        button(*editor, "Fecha")->click();
        QVERIFY(!editor->isVisible());

        ReportCapture capture;
        // A new window and a new PDF in another folder, so the text read below cannot be left over
        // from the first report.
        ApostilleReportWindow w(run.dm()->connectionName());
        QVERIFY(w.print());
        const QString text = capture.text();
        // The heading proves that a report was printed and read back. Without this check, an empty
        // text would also satisfy the absence of the contract.
        QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE APOSTILAMENTOS PENDENTES")), qPrintable(text));
        QVERIFY(!text.contains(kContrato));
    }

    void pendingSortOrders()
    {
        EditorRun run;
        // Unit and type run in opposite orders: CT-01 comes last by unit (Saúde after Obras) but
        // first by type, so the first row tells a sort by unit from a sort by type or number.
        QVERIFY(addRunningContract(run, "CT-01", "Saúde", "A-Tipo"));
        QVERIFY(addRunningContract(run, "CT-02", "Obras", "B-Tipo"));
        // Goes through each sort the report offers: the query must open, and the order must not
        // change which rows are found, so both contracts stay.
        for (int i = 0; i < ApostilleReport::pendingSorts().size(); ++i) {
            QString error;
            auto rows = ApostilleReport::pendingQuery(run.dm()->connectionName(), kToday, i, &error);
            QVERIFY2(rows, qPrintable(error));
            QCOMPARE(rows->recordCount(), 2);
        }
        // Index 2 sorts by unit, which puts Obras, and with it CT-02, first.
        auto byUnit = ApostilleReport::pendingQuery(run.dm()->connectionName(), kToday, 2);
        QVERIFY(byUnit);
        byUnit->first();
        QCOMPARE(byUnit->asString("CONTRATO"), QStringLiteral("CT-02"));
        for (int i = 0; i < ApostilleReport::registeredSorts().size(); ++i) {
            QString error;
            // All entries are asked for, so the period is left empty. No apostille is stored here;
            // the loop checks only that the query opens with each sort.
            auto rows = ApostilleReport::registeredQuery(run.dm()->connectionName(), true, {}, {}, i, &error);
            QVERIFY2(rows, qPrintable(error));
        }
    }

    // ---- the main window's registry -----------------------------------------------------------

    // The main window's buttons and menu open the windows on the contract in hand.
    void commandsOpenTheWindows()
    {
        AdminRun run;
        QVERIFY(run.window->startedUp());
        QVERIFY(run.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade}, {"TOTALCT", "30000"}}));
        // Shares the year and entity of the first contract and differs only in its number. Its
        // entry AP-9 would show up as a second row if the window did not filter by the whole key.
        QVERIFY(run.db.insert("REGISTRO", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade}}));
        QVERIFY(run.db.insert("APOSTILAMENTO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                                {"REFERENTE", "2025"}, {"NUMERO", "AP-1"}}));
        QVERIFY(run.db.insert("APOSTILAMENTO", {{"ANO", kAno}, {"CONTRATO", "OUTRO"}, {"ENTIDADE", kEntidade},
                                                {"REFERENTE", "2025"}, {"NUMERO", "AP-9"}}));
        QVERIFY(run.db.insert("REGISTRASOLUCAO", {{"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                                  {"DATA", QDate(2025, 6, 1)}, {"SOLUCAO", "Acordo"}}));
        SharedState& s = run.window->state();
        // MostraContrato takes no argument and works on the contract in the shared state, so these
        // fields are set first.
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        QVERIFY(run.window->MostraContrato());

        const struct {
            const char* handler;
            const char* id;
            const char* shown;  // in the first row of the list; empty: a report window
        } commands[] = {{"sBitBtn23Click", "TForm96", "AP-1"},
                        {"sBitBtn40Click", "TForm105", "Acordo"},
                        {"Apostilamentos1Click", "TForm97", ""}};
        for (const auto& c : commands) {
            const QString id = QLatin1String(c.id);
            QStringList seen;
            int rows = -1;
            // Queued before the command runs: runCommand does not return until the window is
            // closed, so the look inside has to happen in the event loop running meanwhile. For
            // the same reason the lambda can hold seen, rows and id by reference.
            QTimer::singleShot(0, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == id && top->isVisible()) {
                        seen << top->windowTitle();
                        // The report window is not a ChildEditor, so the cast gives null there,
                        // rows stays at -1 and only the title is collected.
                        if (auto* editor = qobject_cast<ChildEditor*>(top)) {
                            const QAbstractItemModel* m = editor->grid()->model();
                            rows = m->rowCount();
                            for (int col = 0; col < m->columnCount(); ++col)
                                seen << m->index(0, col).data().toString();
                        }
                        // Closes the window from inside its own event loop; without this click
                        // runCommand would not return and the test would hang.
                        button(*top, "Fecha")->click();
                    }
            });
            QVERIFY(run.window->runCommand(QLatin1String(c.handler)));
            // The title is added even when it is empty, so an empty list means that no visible
            // window had this id when the timer fired.
            QVERIFY2(!seen.isEmpty(), c.id);
            if (*c.shown) {
                // The index 0 read above is valid only with a row present, and exactly one means
                // the other contract's entry was left out.
                QCOMPARE(rows, 1);
                QVERIFY2(seen.contains(QLatin1String(c.shown)), qPrintable(seen.join("|")));
            }
        }
        // The test never assigns this field: 30000 comes from TOTALCT of the contract's row by way
        // of the main window, and the three commands have left it as it was.
        QCOMPARE(s.ValorContratualAtual, 30000.0);
    }

    void openersAreRegistered()
    {
        // A registry of its own, filled only by the call below, so an entry found here was
        // registered by that function and not by a main window.
        WindowRegistry r;
        registerApostilleWindows(r);
        const struct {
            const char* id;
            const char* caption;
        } expected[] = {{"TForm96", "Apostilamento"},
                        {"TForm105", "Registra soluções sobre pendências do contrato"},
                        {"TForm97", "Relação de apostilamentos"}};
        for (const auto& e : expected) {
            const WindowEntry* entry = r.window(QLatin1String(e.id));
            // Stops the test with the id before entry, null for an unknown id, is dereferenced.
            QVERIFY2(entry, e.id);
            QCOMPARE(entry->caption, QString::fromUtf8(e.caption));
            // Checks only that an opener is set; calling it here would need a session. The openers
            // are run through the main window in the test above.
            QVERIFY(bool(entry->open));
        }
    }
};

// Supplies main and the application object, which must exist before the first widget is made.
QTEST_MAIN(ApostillesTest)
#include "tst_apostilles.moc"
