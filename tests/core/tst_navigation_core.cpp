/*
 * Checks contract search by number, the start-up contract, name completion, grouped contract
 * totals with their spreadsheet export, and the opening of stored file or web targets. A temporary
 * database is filled once with five contracts, a few names and the users' unit grants, and the
 * later expectations are worked out from those rows. Database tests reach it through a shared
 * connection name, while prompts land in a scripted prompter and programs to be started are
 * captured by callbacks instead of run. Tests that add contracts delete them again, because later
 * tests compare exact lists and sums. Changing a seeded contract or grant therefore means
 * recalculating expected values in several tests.
 */
#include "ReadBack.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "excelexport/ExcelExport.h"
#include "navigation/ContractSearch.h"
#include "navigation/ContractSummaries.h"
#include "navigation/StoredPaths.h"
#include "startup/SharedState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the columns the search tests rely on; amounts and grouping columns are added separately
// by the seeding code. An empty processo leaves PROCESSO2 out of the map altogether instead of
// storing an empty text.
QVariantMap contract(int ano, const QString& numero, const QString& entidade, const QString& unidade, int ativo,
                     const QString& processo = {})
{
    QVariantMap row{{"ANO", ano}, {"CONTRATO", numero}, {"ENTIDADE", entidade}, {"UNIDADENEGOCIO", unidade}, {"ATIVO", ativo}};
    if (!processo.isEmpty())
        row.insert("PROCESSO2", processo);
    return row;
}

// One captured call of the runner callback given to openStoredTarget, kept so that both the number
// of calls and their exact arguments can be compared.
struct RunRecord {
    QString program;
    QStringList arguments;
};

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last, and calls a slot ending in _data to supply the rows of the test it is named after. The
// database, prompter and folder are members, so they are shared by all tests and their contents
// carry over from one to the next.
class TestNavigationCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void numberSearch_data();
    void numberSearch();
    void sameNumberInTwoYearsFindsOne();
    void listAndSearchAgree_data();
    void listAndSearchAgree();
    void completion_data();
    void completion();
    void completionProposal_data();
    void completionProposal();
    void summaries();
    void summariesFollowNewContracts();
    void summaryExportReadBack();
    void storedTargets_data();
    void storedTargets();
    void optionLikeFileIsPassedAsAbsolutePath();

private:
    TestDatabase m_db;
    // Name of the connection opened in initTestCase; tests look the connection up by this name, so
    // nothing that uses it can run before the seeding.
    QString m_connection;
    // Receives the prompts while it is installed as the Prompter instance. Its texts accumulate
    // across data rows until clear() is called.
    ScriptedPrompter m_prompter;
    // Holds the exported workbook and the files used as stored targets; QTemporaryDir removes the
    // folder when the test object is destroyed.
    QTemporaryDir m_files;
};

// Opens the database, installs the prompter and seeds the rows. When a check here fails, Qt Test
// skips the test functions, so they can count on an open connection.
void TestNavigationCore::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    Prompter::setInstance(&m_prompter);
    // The grants in RESTRITO drive the search expectations: maria has Obras and Saúde, admin has
    // only Obras, and nobody has Obrigações Fiscais. The users ninguem and chefe appear in later
    // tests precisely because they have no row here. The entity names include an apostrophe, a
    // percent sign and a shared prefix "AC" for the completion tests.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"ENTIDADE", {{"ENTIDADE", "ACME Engenharia"}}},
        {"ENTIDADE", {{"ENTIDADE", "ACTA Serviços"}}},
        {"ENTIDADE", {{"ENTIDADE", "D'Ávila Comércio"}}},
        {"ENTIDADE", {{"ENTIDADE", "50% Descontos"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "Obras"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "Obrigações Fiscais"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "Saúde"}}},
        {"RESTRITO", {{"USUARIO", "maria"}, {"UNIDADENEGOCIO", "Obras"}}},
        {"RESTRITO", {{"USUARIO", "maria"}, {"UNIDADENEGOCIO", "Saúde"}}},
        {"RESTRITO", {{"USUARIO", "admin"}, {"UNIDADENEGOCIO", "Obras"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "Material de consumo"}, {"CODIGO", "339030"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "Serviços de terceiros"}, {"CODIGO", "339039"}}},
    };
    for (const auto& [table, row] : rows)
        QVERIFY(m_db.insert(table, row));
    // Adds the columns the summaries group by and sum to a contract row, then stores it. The last
    // three arguments are the initial value, the total and the monthly amount, in the order the
    // expected summary rows list them.
    auto add = [&](QVariantMap row, const char* tipo, const char* natureza, const char* local, const char* vlc, const char* total,
                   const char* mensal) {
        row.insert("TIPO", tipo);
        row.insert("NATUREZADESP", natureza);
        row.insert("LOCAL", local);
        row.insert("VLCONTINICIAL", vlc);
        row.insert("TOTALCT", total);
        row.insert("VLINICIAL", mensal);
        QVERIFY(m_db.insert("REGISTRO", row));
    };
    // The ATIVO values cover the three phases the summaries name: 0 active, 1 closed (13/2023) and
    // 999 suspended (14/2022). With a single closed contract of 4000, a sum that wrongly includes
    // it is easy to spot.
    add(contract(2025, "10/2025", "ACME Engenharia", "Obras", 0, "PROC-77/2025"), "Obras", "Material de consumo", "Centro", "1000",
        "1200", "100");
    add(contract(2026, "11/2026", "ACTA Serviços", "Saúde", 0), "Serviços", "Serviços de terceiros", "Centro", "2000", "2000", "200");
    add(contract(2024, "12/2024", "ACME Engenharia", "Obrigações Fiscais", 0, "PROC-99/2024"), "Obras", "Material de consumo", "Norte",
        "500", "500", "50");
    add(contract(2023, "13/2023", "ACTA Serviços", "Obras", 1), "Serviços", "Serviços de terceiros", "Norte", "4000", "4400", "400");
    add(contract(2022, "14/2022", "D'Ávila Comércio", "Saúde", 999), "Serviços", "Material de consumo", "Sul", "300", "300", "30");
}

// The prompter is a member of the test object, so the global pointer must be reset before that
// object is destroyed, or it would dangle.
void TestNavigationCore::cleanupTestCase()
{
    Prompter::setInstance(nullptr);
}

// Goes through SharedState so that a test obtains its scope from user name and user type, the two
// inputs the data rows vary.
static ContractScope scopeOf(const QString& usuario, const QString& tipo)
{
    SharedState state;
    state.UsuarioNome = usuario;
    state.UsuarioTipo = tipo;
    return ContractScope::of(state);
}

// Refusals for a missing grant expect the same empty result as an unknown number, and no error
// text. The user type is varied to show that type "A" does not widen the reach: admin lacks Saúde,
// so 11/2026 stays hidden.
void TestNavigationCore::numberSearch_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("found");   // "ANO|CONTRATO|ENTIDADE" or empty
    QTest::newRow("contract number") << "maria" << "O" << "11/2026" << "2026|11/2026|ACTA Serviços";
    QTest::newRow("process number") << "maria" << "O" << "PROC-77/2025" << "2025|10/2025|ACME Engenharia";
    QTest::newRow("closed contract too") << "admin" << "A" << "13/2023" << "2023|13/2023|ACTA Serviços";
    QTest::newRow("unit not granted") << "maria" << "O" << "12/2024" << "";
    QTest::newRow("process in a unit not granted") << "maria" << "O" << "PROC-99/2024" << "";
    QTest::newRow("administrator without the unit") << "admin" << "A" << "11/2026" << "";
    QTest::newRow("consultation user without the unit") << "maria" << "C" << "12/2024" << "";
    QTest::newRow("user without units") << "ninguem" << "O" << "10/2025" << "";
    QTest::newRow("unknown number") << "maria" << "O" << "999/1999" << "";
    // The apostrophe must be treated as part of the searched text; if it ended an SQL literal, the
    // query would fail and the error check in the test would catch it.
    QTest::newRow("quote in the number") << "maria" << "O" << "10'/2025" << "";
}

void TestNavigationCore::numberSearch()
{
    QFETCH(QString, usuario);
    QFETCH(QString, tipo);
    QFETCH(QString, numero);
    QFETCH(QString, found);
    QString error;
    const auto r = findContractByNumber(QSqlDatabase::database(m_connection), numero, scopeOf(usuario, tipo), &error);
    // Checked before the result, because an empty result from a failed query would otherwise pass
    // for a contract that was not found.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (found.isEmpty()) {
        QVERIFY(!r);
        return;
    }
    // QVERIFY leaves the function on failure, so the empty result is never dereferenced below.
    QVERIFY(r);
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(r->ano).arg(r->contrato, r->entidade), found);
}

// Both rows lie in Obras, which maria is granted, so either one is a valid answer. The test fixes
// no preference between the years, only that one of the two comes back.
void TestNavigationCore::sameNumberInTwoYearsFindsOne()
{
    QVERIFY(m_db.insert("REGISTRO", contract(2020, "77/X", "ACME Engenharia", "Obras", 0)));
    QVERIFY(m_db.insert("REGISTRO", contract(2021, "77/X", "ACTA Serviços", "Obras", 0)));
    const auto r = findContractByNumber(QSqlDatabase::database(m_connection), "77/X", scopeOf("maria", "O"));
    QVERIFY(r);
    QVERIFY(r->ano == 2020 || r->ano == 2021);
    QCOMPARE(r->contrato, QStringLiteral("77/X"));
    // Without this, 77/X would be within reach of users granted Obras in the list test, and both
    // rows, being active, would enter the summary totals.
    QVERIFY(m_db.exec("DELETE FROM REGISTRO WHERE CONTRATO = '77/X'"));
}

// The start-up list and the number search reach the same contracts, those of the user's grants,
// for every kind of user: the contract listed is found again, and what one hides the other does
// not find (an administrator without grants is listed nothing rather than a contract the search
// then says does not exist).
void TestNavigationCore::listAndSearchAgree_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("tipo");
    // 12/2024 is in none of these lists, since its unit is granted to no one, while the closed
    // 13/2023 and the suspended 14/2022 are, so the phase does not limit the reach.
    QTest::addColumn<QStringList>("reached");  // contract numbers, in the seeded order
    QTest::newRow("administrator granted one unit") << "admin" << "A" << QStringList{"10/2025", "13/2023"};
    QTest::newRow("administrator without grants") << "chefe" << "A" << QStringList();
    QTest::newRow("operator granted two units") << "maria" << "O" << QStringList{"10/2025", "11/2026", "13/2023", "14/2022"};
    QTest::newRow("operator without grants") << "ninguem" << "O" << QStringList();
    QTest::newRow("consultation user granted two units") << "maria" << "C" << QStringList{"10/2025", "11/2026", "13/2023", "14/2022"};
    QTest::newRow("consultation user without grants") << "ninguem" << "C" << QStringList();
}

void TestNavigationCore::listAndSearchAgree()
{
    QFETCH(QString, usuario);
    QFETCH(QString, tipo);
    QFETCH(QStringList, reached);
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    const ContractScope scope = scopeOf(usuario, tipo);
    QString error;
    const auto last = lastContract(db, scope, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty list of reachable contracts must give no start-up contract, and a non-empty one
    // must give some contract. Which of the reachable ones is listed is left open.
    QCOMPARE(bool(last), !reached.isEmpty());
    if (last) {
        QVERIFY2(reached.contains(last->contrato), qPrintable(last->contrato));
        const auto again = findContractByNumber(db, last->contrato, scope, &error);
        QVERIFY2(again, qPrintable(QStringLiteral("listed and not found: ") + last->contrato));
        QCOMPARE(again->ano, last->ano);
    }
    // Runs over all five seeded numbers, so a contract found without a grant fails just like a
    // granted one that is missed. For admin, 10/2025 and 13/2023 must be found and the other three
    // must not.
    for (const char* numero : {"10/2025", "11/2026", "12/2024", "13/2023", "14/2022"})
        QVERIFY2(bool(findContractByNumber(db, QLatin1String(numero), scope)) == reached.contains(QLatin1String(numero)), numero);
}

// A kind of 0 completes entity names and 1 completes unit names. Unit rows depend on the user's
// grants: "Obri" is the start of a seeded unit, but maria has no grant for it and gets nothing.
void TestNavigationCore::completion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("first in order") << 0 << "maria" << "AC" << "ACME Engenharia";
    QTest::newRow("longer prefix") << 0 << "maria" << "ACT" << "ACTA Serviços";
    QTest::newRow("case as typed") << 0 << "maria" << "ac" << "";
    QTest::newRow("apostrophe") << 0 << "maria" << "D'" << "D'Ávila Comércio";
    // As an SQL wildcard "%" would match every name; as plain text it matches none, because no
    // seeded entity starts with it. Likewise "A_ME" would match ACME Engenharia if the underscore
    // stood for any character.
    QTest::newRow("percent is plain text") << 0 << "maria" << "%" << "";
    QTest::newRow("percent at its place") << 0 << "maria" << "50%" << "50% Descontos";
    QTest::newRow("underscore is plain text") << 0 << "maria" << "A_ME" << "";
    // Every name starts with an empty text, so this row pins down that nothing typed gives no
    // proposal instead of the first name.
    QTest::newRow("empty text") << 0 << "maria" << "" << "";
    QTest::newRow("granted unit") << 1 << "maria" << "Ob" << "Obras";
    QTest::newRow("unit not granted") << 1 << "maria" << "Obri" << "";
    QTest::newRow("accented unit") << 1 << "maria" << "Sa" << "Saúde";
    QTest::newRow("no units") << 1 << "ninguem" << "Ob" << "";
}

void TestNavigationCore::completion()
{
    QFETCH(int, kind);
    QFETCH(QString, usuario);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(firstNameStartingWith(QSqlDatabase::database(m_connection), kind == 0 ? CompletedName::Entity : CompletedName::Unit,
                                   typed, usuario),
             name);
}

// The selection covers the part the user has not typed: it starts at the typed length and runs to
// the end of the name. For "D'" and "D'Ávila" that is start 2 and length 7 - 2 = 5. A name already
// typed in full leaves nothing to select, so no completion is expected.
void TestNavigationCore::completionProposal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");   // empty: no completion
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::newRow("AC -> ACME") << "AC" << "ACME" << "ACME" << 2 << 2;
    QTest::newRow("whole name typed") << "ACME" << "ACME" << "" << 0 << 0;
    QTest::newRow("nothing found") << "AC" << "" << "" << 0 << 0;
    QTest::newRow("quote") << "D'" << "D'Ávila" << "D'Ávila" << 2 << 5;
}

void TestNavigationCore::completionProposal()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    const auto c = completionFor(typed, name);
    // An empty expected text stands for no completion at all; start and length are then not
    // compared.
    if (text.isEmpty()) {
        QVERIFY(!c);
        return;
    }
    QVERIFY(c);
    QCOMPARE(c->text, text);
    QCOMPARE(c->selectionStart, start);
    QCOMPARE(c->selectionLength, length);
}

namespace {
// "group|initial|total|monthly|extra" per row, the amounts as the grid shows them.
QStringList rowsOf(QueryDataset* q, const QString& group, const QString& extra = {})
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r) {
        QString line = q->displayText(r, q->fieldIndex(group));
        for (const char* f : {"VLCONTRATUALI", "VLCONTRATUAL", "PREVMENSAL"})
            line += QLatin1Char('|') + q->displayText(r, q->fieldIndex(QLatin1String(f)));
        if (!extra.isEmpty())
            line += QLatin1Char('|') + q->value(r, q->fieldIndex(extra)).toString();
        out << line;
    }
    return out;
}
} // namespace

// Apart from the phase summary, the totals leave out the closed contract but keep the suspended
// one. Material de consumo, for example, sums 10/2025, 12/2024 and 14/2022: 1000 + 500 + 300 =
// 1,800.00 initially and 1200 + 500 + 300 = 2,000.00 in total.
void TestNavigationCore::summaries()
{
    ContractSummaries s(m_connection);
    QVERIFY(s.open());
    QCOMPARE(rowsOf(s.qcNaturesa(), "NATUREZA", "CODIGO"),
             QStringList({"Material de consumo|1,800.00|2,000.00|180.00|339030", "Serviços de terceiros|2,000.00|2,000.00|200.00|339039"}));
    QCOMPARE(rowsOf(s.qcTipo(), "TIPO"), QStringList({"Obras|1,500.00|1,700.00|150.00", "Serviços|2,300.00|2,300.00|230.00"}));
    QCOMPARE(rowsOf(s.qcUnidade(), "UNIDADE"),
             QStringList({"Obras|1,000.00|1,200.00|100.00", "Obrigações Fiscais|500.00|500.00|50.00", "Saúde|2,300.00|2,300.00|230.00"}));
    // Norte shows only the 500 of 12/2024; the closed 13/2023 is also in Norte and would raise it
    // to 4,500.00.
    QCOMPARE(rowsOf(s.qcLocal(), "LOCAL"), QStringList({"Centro|3,000.00|3,200.00|300.00", "Norte|500.00|500.00|50.00", "Sul|300.00|300.00|30.00"}));
    // Every phase, closed contracts included, with the phase's name.
    QCOMPARE(rowsOf(s.qcFase(), "FASE", "DESCREVE"),
             QStringList({"0|3,500.00|3,700.00|350.00|Contrato ATIVO", "1|4,000.00|4,400.00|400.00|Contrato ENCERRADO",
                          "999|300.00|300.00|30.00|Contrato SUSPENSO"}));
    // The description leads the displayed fields, although the rows are grouped by the phase
    // number.
    QCOMPARE(s.qcFase()->displayFields().first(), QStringLiteral("DESCREVE"));
    QCOMPARE(s.qcNaturesa()->field("VLCONTRATUALI")->label, QStringLiteral("Vl Contratual Inicial"));
    QCOMPARE(s.qcNaturesa()->field("PREVMENSAL")->label, QStringLiteral("Previsão Mensal"));
    // Closing the summaries must close the datasets they own access to, checked here on one of
    // them.
    s.close();
    QVERIFY(!s.qcTipo()->isOpen());
}

// Calling open() again on summaries that are already open must read the contracts afresh. Leste is
// a place no seeded contract uses, so the new contract has to show up as exactly one more row,
// from three to four.
void TestNavigationCore::summariesFollowNewContracts()
{
    ContractSummaries s(m_connection);
    QVERIFY(s.open());
    const int before = s.qcLocal()->recordCount();
    QVERIFY(m_db.insert("REGISTRO", QVariantMap{{"ANO", 2026}, {"CONTRATO", "N1"}, {"ENTIDADE", "ACME Engenharia"}, {"ATIVO", 0},
                                                {"LOCAL", "Leste"}, {"TOTALCT", "10"}, {"VLCONTINICIAL", "10"}, {"VLINICIAL", "1"}}));
    QVERIFY(s.open());
    QCOMPARE(s.qcLocal()->recordCount(), before + 1);
    QVERIFY(rowsOf(s.qcLocal(), "LOCAL").contains("Leste|10.00|10.00|1.00"));
    // Brings the table back to the seeded contracts, on which the exact cells of the export test
    // depend.
    QVERIFY(m_db.exec("DELETE FROM REGISTRO WHERE CONTRATO = 'N1'"));
}

// Exports the summary by contract type and reads the written workbook back, so labels, cell types
// and row count are checked in the file itself and not in the dataset.
void TestNavigationCore::summaryExportReadBack()
{
    ContractSummaries s(m_connection);
    QVERIFY(s.open());
    ExcelExport x;
    const QString file = m_files.filePath("tipo.xlsx");
    x.setFileName(file);
    QString opened;
    // Replaces the step that opens the finished file: the path is recorded and success reported,
    // so no spreadsheet program is started by the test.
    x.setOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    x.setDataset(s.qcTipo());
    QVERIFY(x.Execute());
    QCOMPARE(opened, file);
    const auto cells = ReadBack::xlsxCells(file);
    QCOMPARE(cells.value("A1").value, QStringLiteral("Tipo de contrato"));
    QCOMPARE(cells.value("B1").value, QStringLiteral("Vl Contratual Inicial"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Obras"));
    // The amount must be stored as a numeric cell, not as formatted text such as "1,700.00", so
    // that the spreadsheet can calculate with it.
    QVERIFY(cells.value("C2").number);
    QCOMPARE(cells.value("C2").value.toDouble(), 1700.0);
    QCOMPARE(cells.value("A3").value, QStringLiteral("Serviços"));
    QCOMPARE(cells.value("D3").value.toDouble(), 230.0);
    // Two types give rows 2 and 3 below the header; a filled A4 would mean an extra group or a
    // trailing line.
    QVERIFY(!cells.contains("A4"));
}

void TestNavigationCore::storedTargets_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("kind");        // StoredTargetKind
    QTest::addColumn<QString>("argument"); // what xdg-open gets ("@" = the file's absolute path)
    QTest::addColumn<QString>("message");
    // Two refusals are told apart: text taken as a file name that matches no file gets the first
    // message, and an address of a kind that is not accepted, or http without a host, gets the
    // second. The Windows path belongs to the first group, although "C:" could be read as a
    // scheme.
    const QString notFound = QStringLiteral("O arquivo especificado não foi encontrado.");
    const QString notAllowed = QStringLiteral("Somente arquivos existentes neste computador ou endereços http/https podem ser abertos.");
    QTest::newRow("existing file") << "@contrato assinado.pdf" << int(StoredTargetKind::LocalFile) << "@contrato assinado.pdf" << "";
    QTest::newRow("existing file, blanks around") << " @contrato assinado.pdf " << int(StoredTargetKind::LocalFile)
                                                   << "@contrato assinado.pdf" << "";
    QTest::newRow("file address") << "file://@contrato assinado.pdf" << int(StoredTargetKind::LocalFile) << "@contrato assinado.pdf" << "";
    QTest::newRow("missing file") << "@nao existe.pdf" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("folder") << "@" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("windows path") << "C:\\Contratos\\c.pdf" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("empty") << "" << int(StoredTargetKind::Refused) << "" << notFound;
    // The blank in the address has to arrive percent-encoded, so the argument passed on can differ
    // from the stored text. The row with capitals shows the same for the scheme, which comes out
    // in lower case.
    QTest::newRow("http") << "http://www.exemplo.gov.br/edital 1.pdf" << int(StoredTargetKind::WebAddress)
                          << "http://www.exemplo.gov.br/edital%201.pdf" << "";
    QTest::newRow("https") << "https://www.exemplo.gov.br/e?id=3" << int(StoredTargetKind::WebAddress)
                           << "https://www.exemplo.gov.br/e?id=3" << "";
    QTest::newRow("HTTPS capitals") << "HTTPS://exemplo.gov.br/" << int(StoredTargetKind::WebAddress) << "https://exemplo.gov.br/" << "";
    QTest::newRow("http without host") << "http:///etc/passwd" << int(StoredTargetKind::Refused) << "" << notAllowed;
    QTest::newRow("ftp") << "ftp://exemplo.gov.br/edital.pdf" << int(StoredTargetKind::Refused) << "" << notAllowed;
    QTest::newRow("javascript") << "javascript:alert(1)" << int(StoredTargetKind::Refused) << "" << notAllowed;
    // Refused because no file of that name exists in the current folder, not because of the dash;
    // the last test creates such a file and expects it to be opened.
    QTest::newRow("option") << "-x" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("long option") << "--help" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("shell list") << "@contrato assinado.pdf; rm -rf ~" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("shell substitution") << "$(touch /tmp/velmora-pwned)" << int(StoredTargetKind::Refused) << "" << notFound;
    QTest::newRow("shell pipe") << "a.pdf | sh" << int(StoredTargetKind::Refused) << "" << notFound;
}

// Checks each target twice: first the classification alone, then the opening, which must act on
// that same result.
void TestNavigationCore::storedTargets()
{
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(QString, argument);
    QFETCH(QString, message);
    // The slash is added here because path() returns the folder without one and the data rows put
    // the file name directly after "@".
    const QString folder = m_files.path() + QLatin1Char('/');
    {
        // The inner block closes the file, and so flushes it, before the target is classified.
        QFile f(m_files.filePath("contrato assinado.pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    stored.replace(QLatin1Char('@'), folder);
    argument.replace(QLatin1Char('@'), folder);
    const StoredTarget t = classifyStoredTarget(stored);
    QCOMPARE(int(t.kind), kind);
    QCOMPARE(t.argument, argument);
    QCOMPARE(t.message, message);

    // Opening: the desktop gets exactly the one argument, or nothing runs at all.
    QList<RunRecord> runs;
    // Drops prompts left from the previous data row, since the list of texts is compared as a
    // whole below.
    m_prompter.clear();
    // The callback stands in for starting a program: it records the call and returns 0 as a
    // successful exit code.
    const QString shown = openStoredTarget(stored, [&](const QString& program, const QStringList& arguments) {
        runs << RunRecord{program, arguments};
        return 0;
    });
    if (kind == int(StoredTargetKind::Refused)) {
        QVERIFY(runs.isEmpty());
        QCOMPARE(shown, message);
        // A refusal is both returned and shown to the user, exactly once and with the same text.
        QCOMPARE(m_prompter.texts(), QStringList{message});
    } else {
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].program, QStringLiteral("xdg-open"));
        // Comparing the whole list proves that a name containing blanks stays a single argument
        // and that no further options are added.
        QCOMPARE(runs[0].arguments, QStringList{argument});
        QVERIFY(shown.isEmpty());
        QVERIFY(m_prompter.texts().isEmpty());
    }
    // The shell substitution row would create this file if its text were ever handed to a shell.
    QVERIFY(!QFile::exists("/tmp/velmora-pwned"));
}

void TestNavigationCore::optionLikeFileIsPassedAsAbsolutePath()
{
    // A stored relative name that looks like an option reaches xdg-open as a path, never as an option.
    const QString old = QDir::currentPath();
    // The relative name "-x" is looked up in the current folder, so the process has to move to
    // where the file is created.
    QVERIFY(QDir::setCurrent(m_files.path()));
    {
        QFile f("-x");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList args;
    openStoredTarget("-x", [&](const QString&, const QStringList& a) {
        args = a;
        return 0;
    });
    // The current folder belongs to the whole process, so it is restored before the comparisons,
    // which leave the function when they fail.
    QDir::setCurrent(old);
    // If the target had been refused, args would still be empty; this comparison then fails and
    // returns before first() is called on an empty list.
    QCOMPARE(args, QStringList{m_files.filePath("-x")});
    QVERIFY(!args.first().startsWith(QLatin1Char('-')));
}

// Supplies main(), which creates the application object and runs the test class. The moc output is
// included after it because a class with Q_OBJECT declared in a .cpp file needs its generated code
// in the same translation unit.
QTEST_MAIN(TestNavigationCore)
#include "tst_navigation_core.moc"
