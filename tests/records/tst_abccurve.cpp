// The ABC curve: the classes by position and count, and the ranking printed from a small real
// database and read back from the PDF.
#include "AbcCurveListings.h"

#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "TestDatabase.h"
#include "listings/AbcCurve.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestAbcCurve : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void classesByCount_data();
    void classesByCount();
    void rankingPrinted_data();
    void rankingPrinted();

private:
    TestDatabase m_db;
    QSqlDatabase m_conn;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
};

void TestAbcCurve::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    m_conn = m_db.connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE VELMORA'")));
    QList<QPair<QString, QVariantMap>> rows = {
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        // Closed: never ranked, whatever its value.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C-FECHADO"}, {"ENTIDADE", "ALFA"}, {"ATIVO", 1}, {"TOTALCT", 99000},
                      {"UNIDADENEGOCIO", "OBRAS"}}},
        // Suspended: ranked.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C-SUSPENSO"}, {"ENTIDADE", "ALFA"}, {"ATIVO", 999}, {"TOTALCT", 500},
                      {"UNIDADENEGOCIO", "SAUDE"}, {"TIPO", "OBRAS"}, {"NATUREZADESP", "MATERIAL"},
                      {"DTINICIO", QDate(2026, 1, 2)}, {"DTFINAL", QDate(2026, 12, 31)}}},
        // Without a value: ranked, printed empty.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "C-SEMVALOR"}, {"ENTIDADE", "ALFA"}, {"ATIVO", 5}, {"UNIDADENEGOCIO", "OBRAS"}}},
    };
    // Eight more, valued 1000 to 8000, alternating units.
    for (int i = 1; i <= 8; ++i)
        rows.append({"REGISTRO", {{"ANO", 2026}, {"CONTRATO", QStringLiteral("C-%1").arg(i)}, {"ENTIDADE", "BETA"},
                                  {"ATIVO", 5}, {"TOTALCT", i * 1000},
                                  {"UNIDADENEGOCIO", i % 2 ? "OBRAS" : "SAUDE"}}});
    for (const auto& [table, values] : rows)
        QVERIFY2(m_db.insert(table, values), qPrintable(table));
    installListingHooks(m_prompter, m_dir.path());
}

void TestAbcCurve::cleanupTestCase()
{
    setReportPreviewHandler({});
    removeListingHooks();
}

void TestAbcCurve::classesByCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("classes");   // by position, from 1
    QTest::newRow("ten: two A, one B") << 10 << "AABCCCCCCC";
    QTest::newRow("five: one A, no B") << 5 << "ACCCC";
    QTest::newRow("four: no A, one B") << 4 << "BCCC";
    QTest::newRow("three: all C") << 3 << "CCC";
    QTest::newRow("one: C") << 1 << "C";
    QTest::newRow("seven: one A, one B") << 7 << "ABCCCCC";
}

void TestAbcCurve::classesByCount()
{
    QFETCH(int, count);
    QFETCH(QString, classes);
    QString got;
    for (int p = 1; p <= count; ++p)
        got += AbcCurve::curva(p, count);
    QCOMPARE(got, classes);
}

void TestAbcCurve::rankingPrinted_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("ranking");   // "class position contract", in the printed order
    // Ten ranked: the two highest A, the third B; nulls sort last in a descending order.
    QTest::newRow("administrator, every unit")
        << "A" << "Todas as unidades de negócio"
        << QStringList{"A 1 C-8", "A 2 C-7", "B 3 C-6", "C 4 C-5", "C 5 C-4", "C 6 C-3", "C 7 C-2", "C 8 C-1",
                       "C 9 C-SUSPENSO", "C 10 C-SEMVALOR"};
    // The clerk sees his unit only: five ranked, one A and no B.
    QTest::newRow("clerk, his units")
        << "O" << "Todas as unidades de negócio"
        << QStringList{"A 1 C-7", "C 2 C-5", "C 3 C-3", "C 4 C-1", "C 5 C-SEMVALOR"};
    // One unit of five: the same cut.
    QTest::newRow("administrator, one unit")
        << "A" << "SAUDE" << QStringList{"A 1 C-8", "C 2 C-6", "C 3 C-4", "C 4 C-2", "C 5 C-SUSPENSO"};
}

void TestAbcCurve::rankingPrinted()
{
    QFETCH(QString, userType);
    QFETCH(QString, unit);
    QFETCH(QStringList, ranking);
    auto w = showListing(abcCurveListing(), m_state, m_conn.connectionName(), userType);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("TForm108"));
    saveScreenshot(*w, QStringLiteral("TForm108.png"));
    w->list(QStringLiteral("ComboBox2"))->setEditText(unit);
    const QString text = printedText(*w, m_dir.filePath(QStringLiteral("abc.pdf")));
    QVERIFY(text.contains(QStringLiteral("CURVA ABC")));
    QVERIFY(text.contains(QStringLiteral("PREFEITURA DE VELMORA")));
    for (const char* caption : {"VL CONTRATUAL", "NATUREZA DA DESPESA", "UNIDADE DE NEGÓCIA", "DI INÍCIO", "DI TÉRIMINO"})
        QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
    QVERIFY(!text.contains(QStringLiteral("C-FECHADO")));

    // Each contract's line: class, position, year and number, in the printed order.
    QStringList got;
    const QRegularExpression line(QStringLiteral("^\\s*([ABC])\\s+(\\d+)\\s+2026\\s+(C-\\S+)"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        got << m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    QCOMPARE(got, ranking);
    if (userType == QLatin1String("A") && unit.startsWith(QLatin1String("Todas"))) {
        // The value printed with its pattern; none for the contract without one.
        QVERIFY(text.contains(QStringLiteral("8,000.00")));
        const QString empty = text.mid(text.indexOf(QStringLiteral("C-SEMVALOR")));
        QVERIFY(!empty.section(QLatin1Char('\n'), 0, 0).contains(QLatin1Char('.')));
        QVERIFY(text.contains(QStringLiteral("02/01/2026")));
    }
}

QTEST_MAIN(TestAbcCurve)
#include "tst_abccurve.moc"
