// "Monta relatório": the width budget, the list moves, the statement and the page's orientation
// of a composition, and a composed report printed from a small real database.
#include "ReportComposerWindow.h"

#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "TestDatabase.h"
#include "listings/ReportComposition.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Params = QVector<QPair<QString, QVariant>>;

// Works on two levels. The first tests use ReportComposition directly, with neither window nor
// database; the later ones drive ReportComposerWindow through its widgets and read back the
// printed PDF or the composition it holds. The rows are inserted once, in initTestCase(), and the
// tests add none of their own.
class TestReportComposer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void budget_data();
    void budget();
    void removalAndMoves();
    void statement_data();
    void statement();
    void orientationAndPlaces_data();
    void orientationAndPlaces();
    void composedReportPrinted_data();
    void composedReportPrinted();
    void valuesStandApartFromTheNextColumn_data();
    void valuesStandApartFromTheNextColumn();
    void windowDrivesTheComposition();

private:
    // Declared before m_conn, so at destruction the connection handle goes first and the database
    // behind it afterwards.
    TestDatabase m_db;
    QSqlDatabase m_conn;
    // Replaced by init() before each test and data row, because composedReportPrinted() changes
    // the user type in it.
    SharedState m_state;
    // Keeps the messages shown, and the tests compare their number: 0 after a good print, 1 after
    // a refused column.
    ScriptedPrompter m_prompter;
    // Holds the PDFs that the tests print; QTemporaryDir deletes the directory and its content
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestReportComposer::initTestCase()
{
    // A failed check returns at once, and a failure in initTestCase() makes Qt Test skip the test
    // functions, so a missing database shows as one failure here rather than many later.
    QVERIFY(m_db.isValid());
    QString error;
    m_conn = m_db.connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
    // composedReportPrinted() looks for this name on the page, so the two texts must stay equal.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE VELMORA'")));
    // The rows differ in what the reports filter and sort by. ATIVO 1 is the closed phase; 5 and
    // 999 both count as active. TOTALCT 50, 70 and 1234.5 give an ascending order unlike the order
    // of insertion. MARIA has only OBRAS, which hides K-SUSPENSO, of SAUDE, from her when she is a
    // clerk.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "K-ATIVO"}, {"ENTIDADE", "ALFA"}, {"ATIVO", 5}, {"TOTALCT", 1234.5},
                      {"UNIDADENEGOCIO", "OBRAS"}}},
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "K-SUSPENSO"}, {"ENTIDADE", "BETA"}, {"ATIVO", 999}, {"TOTALCT", 50},
                      {"UNIDADENEGOCIO", "SAUDE"}}},
        {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "K-FECHADO"}, {"ENTIDADE", "GAMA"}, {"ATIVO", 1}, {"TOTALCT", 70},
                      {"UNIDADENEGOCIO", "OBRAS"}}},
        // Without a phase: under none of the situations.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "K-SEMFASE"}, {"ENTIDADE", "DELTA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
    };
    for (const auto& [table, values] : rows)
        QVERIFY2(m_db.insert(table, values), qPrintable(table));
    installListingHooks(m_prompter, m_dir.path());
}

void TestReportComposer::init()
{
    // Qt Test calls init() before each test function and each data row, so messages counted in one
    // row do not include those of the row before.
    m_prompter.clear();
    m_state = SharedState();
    m_state.UsuarioNome = QStringLiteral("MARIA");
    // Type "A" sees the contracts of all units; a row that needs the restriction by unit sets "O"
    // itself.
    m_state.UsuarioTipo = QStringLiteral("A");
}

void TestReportComposer::cleanupTestCase()
{
    // The hooks were given m_prompter, a member of this object, so they are taken down while it
    // still exists.
    setReportPreviewHandler({});
    removeListingHooks();
}

// The expected totals agree with these widths: Entidade 115, Un Negócio 54, Tipo 54, Lei 44,
// Contrato 24, Vl Contratual 24, Dt Início 17 and Ano 8. A change to one of them also moves the
// totals in the removal, orientation and window tests.
void TestReportComposer::budget_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<int>("used");
    // Entidade and Un Negócio take 169. Tipo would make 223 and Dt Início 186, both past 180,
    // while Ano makes 177 and is taken although two labels before it were refused.
    QTest::newRow("eleven units left")
        << QStringList{"Entidade", "Un Negócio", "Tipo", "Dt Início", "Ano"} << QStringList{"Entidade", "Un Negócio", "Ano"}
        << QStringList{"Tipo", "Dt Início"} << 177;
    // 115 + 44 = 159. Contrato would bring it to 183; Dt Início brings it to 176.
    QTest::newRow("one that would pass 180 is refused, a smaller one still fits")
        << QStringList{"Entidade", "Lei", "Contrato", "Dt Início"} << QStringList{"Entidade", "Lei", "Dt Início"}
        << QStringList{"Contrato"} << 176;
    // 180 is the most a composition holds.
    QTest::newRow("exactly 180")
        << QStringList{"Entidade", "Contrato", "Vl Contratual", "Dt Início", "Ano"}
        << QStringList{"Entidade", "Contrato", "Vl Contratual", "Dt Início"} << QStringList{"Ano"} << 180;
}

void TestReportComposer::budget()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, refused);
    QFETCH(int, used);
    ReportComposition c;
    QStringList tooWide;
    for (const QString& l : labels) {
        // Starts false for each label: a refusal counts as too wide only when include() also sets
        // the flag, and a value left from the label before would blur that.
        bool wide = false;
        if (!c.include(l, &wide) && wide)
            tooWide << l;
    }
    QCOMPARE(c.chosen(), chosen);
    QCOMPARE(tooWide, refused);
    QCOMPARE(c.usedWidth(), used);
    // kBudget is an exclusive bound: the row that uses exactly 180 has to pass here too, so the
    // constant lies above 180.
    QVERIFY(c.usedWidth() < ReportComposition::kBudget);
}

void TestReportComposer::removalAndMoves()
{
    ReportComposition c;
    QVERIFY(c.include(QStringLiteral("Ano")));
    QVERIFY(c.include(QStringLiteral("Tipo")));
    QVERIFY(c.include(QStringLiteral("Lei")));
    // A removed column goes back to the end of the available ones and frees its width.
    QVERIFY(c.remove(QStringLiteral("Ano")));
    // Of fifteen fields three were taken and one came back, which leaves 13. The width was 8 + 54
    // + 44 = 106 and falls to 98 without Ano.
    QCOMPARE(c.available().last(), QStringLiteral("Ano"));
    QCOMPARE(c.available().size(), 13);
    QCOMPARE(c.usedWidth(), 98);
    // Removing a column that is not chosen fails, and must not take its width off a second time.
    QVERIFY(!c.remove(QStringLiteral("Ano")));
    QCOMPARE(c.usedWidth(), 98);

    // moveChosen() returns the index where the entry ends up, here 0 for Lei coming from 1, so a
    // caller can follow it. At either edge the index comes back unchanged.
    QCOMPARE(c.moveChosen(1, -1), 0);
    QCOMPARE(c.chosen(), (QStringList{"Lei", "Tipo"}));
    QCOMPARE(c.moveChosen(0, -1), 0);   // not above the first
    QCOMPARE(c.moveChosen(1, 1), 1);    // nor below the last
    QCOMPARE(c.chosen(), (QStringList{"Lei", "Tipo"}));
    // A sort entry keeps its mark when it moves.
    c.setSortChecked(13, true);
    QCOMPARE(c.moveSort(13, -1), 12);
    QCOMPARE(c.sortList()[12].label, QStringLiteral("Vl Contratual"));
    QVERIFY(c.sortList()[12].checked);
    // FieldIndexOf() counts from 1, unlike the list positions above, so Vl Mensal is the fifteenth
    // field. 0 means that no field has the label, and the match is case-sensitive.
    QCOMPARE(ReportComposition::FieldIndexOf(QStringLiteral("Vl Mensal")), 15);
    QCOMPARE(ReportComposition::FieldIndexOf(QStringLiteral("vl mensal")), 0);
}

void TestReportComposer::statement_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<QStringList>("sorted");   // labels checked, in the order given after moves
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    // The statement is compared character by character, so the doubled and trailing blanks in
    // these texts are part of what is expected.
    const QString base = QStringLiteral("select * from REGISTRO where (CONTRATO is not null) ");
    // Expected for user type "O" only. The subquery reads RESTRITO, so a clerk without a row there
    // would get no contract at all.
    const QString restriction =
        QStringLiteral(" and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
    // A vector of pairs, so the comparison covers the order too: ativo comes ahead of USUARIO. The
    // statement for both situations names :ativo twice, yet the parameter is listed once.
    const Params admin{{"ativo", 1}};
    const Params clerk{{"ativo", 1}, {"USUARIO", "MARIA"}};
    QTest::newRow("active, unsorted") << 0 << QStringList{} << "A" << base + " and (ATIVO <> :ativo) " << admin;
    QTest::newRow("closed, by year") << 1 << QStringList{"Ano"} << "A"
                                     << base + " and (ATIVO = :ativo)  Order by ANO" << admin;
    // The order of the sort list decides the priority, not the order of the fields: TOTALCT stands
    // ahead of ANO although Ano is the earlier field.
    QTest::newRow("both, value moved above year")
        << 2 << QStringList{"Vl Contratual", "Ano"} << "A"
        << base + " and ((ATIVO = :ativo) or (ATIVO <> :ativo))  Order by TOTALCT , ANO" << admin;
    QTest::newRow("clerk, his units") << 0 << QStringList{"Entidade"} << "O"
                                      << base + " and (ATIVO <> :ativo) " + restriction + " Order by ENTIDADE" << clerk;
}

void TestReportComposer::statement()
{
    QFETCH(int, situation);
    QFETCH(QStringList, sorted);
    QFETCH(QString, userType);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    ReportComposition c;
    // The data rows carry plain numbers: 0 is active, 1 closed and 2 both.
    c.situation = ReportComposition::Situation(situation);
    // Bring each sort label to the top in reverse, so they stand first in the given order.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        // FieldIndexOf() is one-based, hence the -1. The result holds only while the list has its
        // initial order, so the loop below replaces it with the place the label has after earlier
        // moves.
        int at = ReportComposition::FieldIndexOf(*it) - 1;
        for (int i = 0; i < c.sortList().size(); ++i)
            if (c.sortList()[i].label == *it)
                at = i;
        c.setSortChecked(at, true);
        // Each step goes on from the index that moveSort() returns. For Vl Contratual and Ano, Ano
        // is settled at 0 first; then Vl Contratual climbs from 13 to 0 and pushes Ano to 1, which
        // gives TOTALCT , ANO.
        while (at > 0)
            at = c.moveSort(at, -1);
    }
    const ReportComposition::Statement s = c.statement(QStringLiteral("MARIA"), userType);
    QCOMPARE(s.sql, sql);
    QCOMPARE(s.params, params);
}

// The lefts are pixels, 96 to the inch, and start at 5. The gaps fit five pixels per unit of
// width: 29 units of Nº processo take 145, 54 of Tipo take 270. So 29 + 24 + 24 + 17 = 94 stays
// upright, and 54 + 24 + 17 = 95 turns the page.
void TestReportComposer::orientationAndPlaces_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QVector<int>>("lefts");
    QTest::newRow("94 is portrait") << QStringList{"Nº processo", "Vl Contr Inicial", "Vl Contratual", "Dt Início"} << false
                                    << QVector<int>{5, 150, 270, 390};
    QTest::newRow("95 is landscape") << QStringList{"Tipo", "Contrato", "Dt Início"} << true << QVector<int>{5, 275, 395};
}

void TestReportComposer::orientationAndPlaces()
{
    QFETCH(QStringList, labels);
    QFETCH(bool, landscape);
    QFETCH(QVector<int>, lefts);
    ReportComposition c;
    for (const QString& l : labels)
        QVERIFY(c.include(l));
    QCOMPARE(c.landscape(), landscape);
    QCOMPARE(c.columnLefts(), lefts);
    // The layout has to carry over what the composition decided, so it is held against the same
    // expected values.
    const ReportLayout r = composedReport(c);
    QCOMPARE(r.orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QCOMPARE(r.detail.lines.first().items.size(), labels.size());
    // The layout measures in millimetres: 395 pixels * 25.4 / 96 is about 104.5.
    QCOMPARE(r.detail.lines.first().items.last().left, lefts.last() * 25.4 / 96);
}

void TestReportComposer::composedReportPrinted_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QStringList>("contracts");   // in the printed order
    QTest::newRow("active, suspended included") << 0 << "A" << QStringList{"K-SUSPENSO", "K-ATIVO"};
    QTest::newRow("closed") << 1 << "A" << QStringList{"K-FECHADO"};
    QTest::newRow("both, no phase left out") << 2 << "A" << QStringList{"K-SUSPENSO", "K-FECHADO", "K-ATIVO"};
    // Asks for both situations, so K-SUSPENSO is missing here because of its unit alone.
    QTest::newRow("clerk, his units") << 2 << "O" << QStringList{"K-FECHADO", "K-ATIVO"};
}

void TestReportComposer::composedReportPrinted()
{
    QFETCH(int, situation);
    QFETCH(QString, userType);
    QFETCH(QStringList, contracts);
    m_state.UsuarioTipo = userType;
    ReportComposerWindow w(m_state, m_conn.connectionName());
    // Widgets are found by object name, so the window has to keep these names; findChild() gives
    // null for one it does not know.
    auto* title = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    w.show();
    title->setFocus();
    // Real key events, not setText(), so that the change to capitals while typing is tested as
    // well.
    QTest::keyClicks(title, QStringLiteral("contratos por valor"));
    QCOMPARE(title->text(), QStringLiteral("CONTRATOS POR VALOR"));

    auto* available = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* include = w.findChild<QToolButton*>(QStringLiteral("IncluirCampo"));
    // Contrato goes in first to stand leftmost, which the search for lines beginning with "K-"
    // relies on. The three take 24 + 115 + 24 = 163 units, so none is refused.
    for (const char* label : {"Contrato", "Entidade", "Vl Contratual"}) {
        available->setCurrentItem(available->findItems(QString::fromUtf8(label), Qt::MatchExactly).value(0));
        include->click();
    }
    // Sorted by value, highest last in an ascending order.
    auto* sort = w.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    sort->findItems(QStringLiteral("Vl Contratual"), Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
    // The button is taken by position, so the order of the group must follow the situation
    // numbers.
    w.findChild<QWidget*>(QStringLiteral("RadioGroup1"))->findChildren<QAbstractButton*>().at(situation)->click();

    const QString path = m_dir.filePath(QStringLiteral("composto.pdf"));
    // The data rows share one path: without this, a print that wrote nothing would leave the PDF
    // of the row before to be read.
    QFile::remove(path);
    setReportPreviewHandler([path](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w.GerarClick());
    const QString text = ReadBack::pdfText(path);
    for (const char* s : {"PREFEITURA DE VELMORA", "CONTRATOS POR VALOR", "Contrato", "Entidade", "Vl Contratual"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // The first word of a line beginning with "K-" is the contract, so this gathers the records in
    // printed order and leaves the headings out.
    QStringList got;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("K-")))
            got << line.trimmed().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(got, contracts);
    // 1234.5 prints with a thousands separator and two decimals. The check is conditional because
    // the closed report does not contain this contract.
    if (contracts.contains(QStringLiteral("K-ATIVO")))
        QVERIFY(text.contains(QStringLiteral("1,234.50")));
    // ATIVO is null in this row. In SQL neither null = 1 nor null <> 1 is true, so even the two
    // conditions joined by "or" leave it out.
    QVERIFY(!text.contains(QStringLiteral("K-SEMFASE")));
    QCOMPARE(m_prompter.shown().size(), 0);
}

void TestReportComposer::valuesStandApartFromTheNextColumn_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("value");   // what K-ATIVO prints in the first column
    QTest::addColumn<QString>("next");    // and in the second
    QTest::newRow("money, then the year") << QStringList{"Vl Contratual", "Ano"} << "1,234.50" << "2025";
    QTest::newRow("money, then the contract") << QStringList{"Vl Contratual", "Contrato"} << "1,234.50" << "K-ATIVO";
    QTest::newRow("contract, then money") << QStringList{"Contrato", "Vl Contratual"} << "K-ATIVO" << "1,234.50";
}

// A right-aligned value ends short of the next column: read back with the page's layout, the
// two are separated by blanks.
void TestReportComposer::valuesStandApartFromTheNextColumn()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, value);
    QFETCH(QString, next);
    ReportComposerWindow w(m_state, m_conn.connectionName());
    auto* available = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (const QString& label : labels) {
        available->setCurrentItem(available->findItems(label, Qt::MatchExactly).value(0));
        w.findChild<QToolButton*>(QStringLiteral("IncluirCampo"))->click();
    }
    // The places of the columns follow the order of inclusion, so that order is confirmed before
    // the page is judged.
    QCOMPARE(w.composition().chosen(), labels);

    const QString path = m_dir.filePath(QStringLiteral("colunas.pdf"));
    QFile::remove(path);
    setReportPreviewHandler([path](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w.GerarClick());
    const QString text = ReadBack::pdfText(path);
    // escape() keeps the point of 1,234.50 literal. Only blanks may stand between the values, not
    // a line break, so both have to be on one line.
    const QRegularExpression apart(QRegularExpression::escape(value) + QStringLiteral("[ ]+")
                                   + QRegularExpression::escape(next));
    QVERIFY2(text.contains(apart), qPrintable(text));
    // Finds a glued pair such as 1,234.502025 even when another line of the page matches the
    // pattern above.
    QVERIFY2(!text.contains(value + next), qPrintable(text));
}

void TestReportComposer::windowDrivesTheComposition()
{
    ReportComposerWindow w(m_state, m_conn.connectionName());
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm109"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Monta relatório"));
    auto* available = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* chosen = w.findChild<QListWidget*>(QStringLiteral("ListBox2"));
    QCOMPARE(available->count(), 15);
    QCOMPARE(available->item(0)->text(), QStringLiteral("Ano"));

    // Nothing chosen: "Gerar" does nothing.
    bool previewed = false;
    // The assignment yields true, so the lambda both notes the call and reports a successful
    // preview.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    QVERIFY(!w.GerarClick());
    QVERIFY(!previewed);

    // Selects first and clicks second, because the button includes the current item of the list.
    auto pick = [&](const QString& label) {
        available->setCurrentItem(available->findItems(label, Qt::MatchExactly).value(0));
        w.findChild<QToolButton*>(QStringLiteral("IncluirCampo"))->click();
    };
    pick(QStringLiteral("Entidade"));
    pick(QStringLiteral("Un Negócio"));
    pick(QStringLiteral("Tipo"));
    // 115 + 54 = 169 leaves 11 units, too few for the 54 of Tipo: one message, and the chosen list
    // stays at two. The 8 of Ano still fit.
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().text, QStringLiteral("Campo Supera o Tamanho da Pagina"));
    QCOMPARE(chosen->count(), 2);
    pick(QStringLiteral("Ano"));
    QCOMPARE(chosen->count(), 3);

    // The moved column stays selected; a removed one goes to the end of the available list.
    chosen->setCurrentRow(2);
    w.findChild<QToolButton*>(QStringLiteral("CampoUP"))->click();
    QCOMPARE(chosen->currentItem()->text(), QStringLiteral("Ano"));
    QCOMPARE(w.composition().chosen(), (QStringList{"Entidade", "Ano", "Un Negócio"}));
    chosen->setCurrentRow(0);
    w.findChild<QToolButton*>(QStringLiteral("RemoverCampo"))->click();
    QCOMPARE(available->item(available->count() - 1)->text(), QStringLiteral("Entidade"));
    // Un Negócio with 54 and Ano with 8 remain.
    QCOMPARE(w.composition().usedWidth(), 62);
    saveScreenshot(w, QStringLiteral("TForm109.png"));

    auto* sort = w.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    // Row 1 is Contrato in the initial order. After the move the item is read again by position,
    // text and mark, to show that both travelled together.
    sort->item(1)->setCheckState(Qt::Checked);
    sort->setCurrentRow(1);
    w.findChild<QToolButton*>(QStringLiteral("OrdemUp"))->click();
    QCOMPARE(sort->currentRow(), 0);
    QCOMPARE(sort->item(0)->text(), QStringLiteral("Contrato"));
    QCOMPARE(sort->item(0)->checkState(), Qt::Checked);
    QVERIFY(w.GerarClick());
    // The handler is the one that stayed silent for the empty composition; with columns chosen it
    // is reached.
    QVERIFY(previewed);
}

QTEST_MAIN(TestReportComposer)
#include "tst_reportcomposer.moc"
