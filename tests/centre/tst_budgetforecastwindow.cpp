/*
 * Drives the budget forecast window on a fresh database and reads back what a user would see:
 * labels, grid rows, messages and the text of the printed PDF. Every test builds a Fixture,
 * connects it, opens the window on its session and presses the consult button, with a start date
 * entered except where its absence is the point. The expected figures rest on the same four
 * contracts, so changing one of them alters totals in several tests. Prompter, clock and preview
 * handler are process-wide, so the fixture installs them and takes them away again.
 */
#include "BudgetForecastWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

using namespace ReadBack;

namespace {

// The clock stands at 10 March while the tests forecast from 15 March. A run that began at today's
// date would give A-1 2,200.00 (22 days at 100) instead of 1,700.00.
const QDateTime kNow(QDate(2024, 3, 10), QTime(9, 30));

QDate d(const char* text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("dd/MM/yyyy"));
}

// A session on a fresh database with four current contracts (registered payments count as used):
// A-1 (Material, U1) 3,100 over March 2024, B-1 (Serviços, U2) 600 over April, C-1 (Material, U2)
// -310 over May (no row), G-1 (Serviços, U1) suspended, 300 over June.
struct Fixture {
    // Members are destroyed in reverse order, so the session goes before the database it is
    // connected to.
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    int previews = 0;

    Fixture()
    {
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
        Clock::setFixed(kNow);
        // Takes the place of the preview window: the report goes straight to a PDF and the result
        // of writing it returns to the caller. The lambda holds this, so the destructor must
        // remove it.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            ++previews;
            return r.writePdf(pdf());
        });
    }
    // The body runs while the members still exist, so the session closes its databases with the
    // prompter alive, and nothing global points into a dead fixture when the next data row builds
    // its own.
    ~Fixture()
    {
        setReportPreviewHandler({});
        session.FechaBases();
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    // One fixed path: a later report overwrites an earlier one, so a test reads the text before it
    // prints again.
    QString pdf() const { return dir.filePath(QStringLiteral("previsao.pdf")); }
    // Fills the tables first, connects last and gives false at the first insert that fails. Type A
    // logs in as gestor; another type logs in as operador, whom RESTRITO ties to unit U1.
    bool connect(const QString& tipo)
    {
        for (const char* natureza : {"Material", "Serviços"})
            if (!db.insert(QStringLiteral("NATUREZADESPESA"), {{QStringLiteral("NATUREZADESP"), QString::fromUtf8(natureza)}}))
                return false;
        // Worked from 15/03/2024: A-1 spreads 3,100 over 31 days, 100 a day, and 17 days are left,
        // giving 1,700. B-1 and G-1 lie wholly ahead and count in full. C-1 has 90 less the 400
        // paid below, so -310.
        for (const auto& [contrato, ativo, natureza, unidade, totalCt, inicio, fim] :
             {std::tuple{"A-1", 0, "Material", "U1", 3100, "01/03/2024", "31/03/2024"},
              std::tuple{"B-1", 0, "Serviços", "U2", 600, "01/04/2024", "30/04/2024"},
              std::tuple{"C-1", 0, "Material", "U2", 90, "01/05/2024", "31/05/2024"},
              std::tuple{"G-1", 999, "Serviços", "U1", 300, "01/06/2024", "30/06/2024"}})
            if (!db.insert(QStringLiteral("REGISTRO"),
                           {{QStringLiteral("ANO"), 2024}, {QStringLiteral("CONTRATO"), QLatin1String(contrato)},
                            {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa Serviços")},
                            {QStringLiteral("TIPO"), QStringLiteral("Serviço")}, {QStringLiteral("ATIVO"), ativo},
                            {QStringLiteral("NATUREZADESP"), QString::fromUtf8(natureza)},
                            {QStringLiteral("UNIDADENEGOCIO"), QLatin1String(unidade)}, {QStringLiteral("TOTALCT"), totalCt},
                            {QStringLiteral("CONSIDERAAGPG"), 4}, {QStringLiteral("DTINICIO"), d(inicio)},
                            {QStringLiteral("DTFINAL"), d(fim)}}))
                return false;
        if (!db.insert(QStringLiteral("PAGAMENTOS"),
                       {{QStringLiteral("ANO"), 2024}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa Serviços")}, {QStringLiteral("NOTAFISCAL"), QStringLiteral("1")},
                        {QStringLiteral("DATA"), d("01/02/2024")}, {QStringLiteral("SEQ"), 1}, {QStringLiteral("VALOR"), 400}}))
            return false;
        if (!db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('operador', 'U1')")))
            return false;
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = tipo == QLatin1String("A") ? QStringLiteral("gestor") : QStringLiteral("operador");
        session.state.UsuarioTipo = tipo;
        return session.ConectaBases();
    }
};

// Labels are addressed by object name, Label3 for n = 3. The label has to exist, as its text is
// read straight from the found pointer.
QString labelText(QWidget& w, int n)
{
    return w.findChild<QLabel*>(QStringLiteral("Label%1").arg(n))->text();
}

// The line of the PDF's text that holds `start`, its blanks simplified (the text tool spaces items by
// their place on the page).
QString lineWith(const QString& text, const QString& start)
{
    // The first matching line wins and the match is case-sensitive: the summary prints natureza,
    // the analytic report Natureza. No match gives an empty string.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(start))
            return line.simplified();
    return {};
}

// Keeps the grid's row order, so a comparison checks the sorting along with the selection.
QStringList contracts(const MemoryTable& t)
{
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.value(r, t.fieldIndex(QStringLiteral("CONTRATO"))).toString();
    return out;
}

void consult(BudgetForecastWindow& w)
{
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("sButton3")), Qt::LeftButton);
}

} // namespace

// Qt runs a slot ending in _data first and then calls its partner once per row, so the two names
// have to match. Each row works on its own fixture.
class TestBudgetForecastWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStartDateIsRefused();
    void consultShowsTotalsAndRows_data();
    void consultShowsTotalsAndRows();
    void gridEditsStayInMemory();
    void summaryReport();
    void analyticReportGroupsByNature();
};

void TestBudgetForecastWindow::emptyStartDateIsRefused()
{
    Fixture f;
    QVERIFY(f.connect(QStringLiteral("A")));
    BudgetForecastWindow w(f.session);
    w.show();
    consult(w);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("Informe a data a partir da qual a previsão é feita.")});
    QCOMPARE(w.TblContratos()->recordCount(), 0);
    QCOMPARE(labelText(w, 3), QString());
    QCOMPARE(labelText(w, 30), QStringLiteral("0"));
}

void TestBudgetForecastWindow::consultShowsTotalsAndRows_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("grand");
    QTest::addColumn<QString>("count");
    // C-1 has no row but still enters the total and the count: 1,700 + 600 - 310 + 300 = 2,290.00
    // over 4 contracts, with 3 rows.
    QTest::newRow("administrator") << "A" << true << QStringList{"A-1", "B-1", "G-1"} << "2,290.00" << "4";
    QTest::newRow("without suspended") << "A" << false << QStringList{"A-1", "B-1"} << "1,990.00" << "3";
    // U1 holds A-1 and G-1, so 1,700 + 300 = 2,000.00; C-1 belongs to U2 and no longer lowers the
    // sum.
    QTest::newRow("operator of one unit") << "O" << true << QStringList{"A-1", "G-1"} << "2,000.00" << "2";
}

void TestBudgetForecastWindow::consultShowsTotalsAndRows()
{
    QFETCH(QString, tipo);
    QFETCH(bool, suspended);
    QFETCH(QStringList, rows);
    QFETCH(QString, grand);
    QFETCH(QString, count);
    Fixture f;
    QVERIFY(f.connect(tipo));
    BudgetForecastWindow w(f.session);
    w.show();
    QCOMPARE(w.natureBox()->currentText(), QStringLiteral("Todas as naturezas de despesa"));
    QCOMPARE(w.natureBox()->count(), 3);
    QVERIFY(w.suspendedBox()->isChecked());
    w.suspendedBox()->setChecked(suspended);
    w.dateEdit()->setDateValue(d("15/03/2024"));
    // The second pass must show the same figures; a run that added to the previous sums or rows
    // would double them.
    for (int run = 0; run < 2; ++run) {
        consult(w);
        QVERIFY(f.prompter.texts().isEmpty());
        // The first period begins at the entered date, the later ones are whole months, and the
        // twelfth is February 2025.
        QCOMPARE(labelText(w, 3), QStringLiteral("15/03/2024 a 31/03/2024"));
        QCOMPARE(labelText(w, 14), QStringLiteral("01/02/2025 a 28/02/2025"));
        QCOMPARE(labelText(w, 16), QStringLiteral("1,700.00"));
        QCOMPARE(labelText(w, 27), QStringLiteral("0.00"));
        QCOMPARE(labelText(w, 29), grand);
        QCOMPARE(labelText(w, 30), count);
        QCOMPARE(contracts(*w.TblContratos()), rows);
    }
    QVERIFY(!w.detailsPanel()->isVisible());
    w.SMDBGrid1DblClick();
    QVERIFY(w.detailsPanel()->isVisible());
    saveScreenshot(w, QStringLiteral("TForm93-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
}

void TestBudgetForecastWindow::gridEditsStayInMemory()
{
    Fixture f;
    QVERIFY(f.connect(QStringLiteral("A")));
    BudgetForecastWindow w(f.session);
    w.show();
    w.dateEdit()->setDateValue(d("15/03/2024"));
    consult(w);
    MemoryTable& t = *w.TblContratos();
    QVERIFY(t.locate(QStringLiteral("CONTRATO"), QStringLiteral("A-1")));
    QVERIFY(t.edit());
    // A-1 ends in March, so RESUMO02 held nothing; putting 50 there takes its TOTAL from 1,700 to
    // 1,750 without another consult.
    QVERIFY(t.setValue(QStringLiteral("RESUMO02"), QVariant::fromValue(Money::fromInt(50))));
    QVERIFY(t.post());
    QCOMPARE(t.asMoney(QStringLiteral("TOTAL")), Money::fromInt(1750));
    // Nothing of the run reaches the database.
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 4);
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS")).toInt(), 1);
}

void TestBudgetForecastWindow::summaryReport()
{
    Fixture f;
    QVERIFY(f.connect(QStringLiteral("A")));
    BudgetForecastWindow w(f.session);
    w.show();
    w.dateEdit()->setDateValue(d("15/03/2024"));
    consult(w);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("sButton1")), Qt::LeftButton);
    QCOMPARE(f.previews, 1);
    QCOMPARE(pdfPageCount(f.pdf()), 1);
    const QString text = pdfText(f.pdf());
    QCOMPARE(lineWith(text, QStringLiteral("natureza da despesa:")),
             QStringLiteral("natureza da despesa: Todas as naturezas de despesa A partir de: 15/03/2024"));
    for (const char* expected : {"PREVISÃO ORÇAMENTÁRIA", "EMPRESA MODELO",
                                 "PERÍODO",
                                 "VALOR", "15/03/2024 a 31/03/2024", "1,700.00", "01/05/2024 a 31/05/2024", "(310.00)",
                                 "01/02/2025 a 28/02/2025", "Total.......", "2,290.00", "Nº contratos:"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    // A second run that counts nothing shows zeros on screen and in the summary.
    w.natureBox()->setCurrentText(QStringLiteral("Nenhuma"));
    // The nature box has no such entry, so the typed text acts as a nature that no contract has.
    consult(w);
    QCOMPARE(labelText(w, 29), QStringLiteral("0.00"));
    QCOMPARE(labelText(w, 30), QStringLiteral("0"));
    // Overwrites the first PDF, so the missing 1,700.00 shows that the new run was printed and not
    // the old one.
    QVERIFY(w.ImprimeResumo());
    const QString empty = pdfText(f.pdf());
    QVERIFY(!empty.contains(QStringLiteral("1,700.00")));
    QVERIFY(empty.contains(QStringLiteral("natureza da despesa: Nenhuma")));
}

void TestBudgetForecastWindow::analyticReportGroupsByNature()
{
    Fixture f;
    QVERIFY(f.connect(QStringLiteral("A")));
    BudgetForecastWindow w(f.session);
    w.show();
    w.dateEdit()->setDateValue(d("15/03/2024"));
    consult(w);
    QVERIFY(w.ImprimeAnalitico());
    const QString text = pdfText(f.pdf());
    // A group per nature, in nature order, each closed by its sums.
    const qsizetype a = text.indexOf(QStringLiteral("A-1"));
    const qsizetype firstSums = text.indexOf(QStringLiteral("TOTAIS DA NATUREZA DE DESPESA"));
    const qsizetype b = text.indexOf(QStringLiteral("B-1"));
    const qsizetype g = text.indexOf(QStringLiteral("G-1"));
    // indexOf gives -1 for a missing text, so the chain also fails when a later one is absent; the
    // first alone needs its own check against zero.
    QVERIFY(a >= 0 && a < firstSums && firstSums < b && b < g);
    QCOMPARE(text.count(QStringLiteral("TOTAIS DA NATUREZA DE DESPESA")), 2);
    QCOMPARE(lineWith(text, QStringLiteral("Natureza da despesa:")),
             QStringLiteral("Natureza da despesa: Todas as naturezas de despesa | A partir de: 15/03/2024"));
    // The report's totals are the run's: the negative contract lowers them without a row.
    const qsizetype summary = text.indexOf(QStringLiteral("TOTAIS DO RELATÓRIO"));
    QVERIFY(summary > g);
    // The search starts at the report totals, so the same figure printed higher up cannot satisfy
    // it.
    QVERIFY(text.indexOf(QStringLiteral("2,290.00"), summary) > summary);
    QVERIFY(text.indexOf(QStringLiteral("(310.00)"), summary) > summary);
}

// QTEST_MAIN supplies main with a QApplication, which widgets need. The moc file is included
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBudgetForecastWindow)
#include "tst_budgetforecastwindow.moc"
