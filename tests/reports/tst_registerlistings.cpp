// The listings of the registers behind the contracts: entities with their registry completion and
// blocks (TForm65), contacts (TForm66) and the user's business units (TForm67), run on a real
// database, with their sheets read back cell by cell and their reports through pdftotext.
#include "ContractAmendmentsWindow.h"
#include "ModuleFixture.h"
#include "RegisterListings.h"
#include "UnitContractsWindow.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "startup/SharedState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QSqlQuery>
#include <QTableView>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// The where clause gives each panel condition an "and" to hang on. The test compares the statement
// as text, so its line breaks, letter case and trailing spaces count.
const QString kContactsBase = QStringLiteral("select * From Contatos\n where (Nome is not null) ");
const QString kContactsOrder = QStringLiteral("\n order By Entidade, Nome");

// Builds the panel state without opening a window. The position in values is what carries the
// meaning: 0 is the entity, 1 the expense nature and 2 the contract type, so these must stay in
// step with the order the contacts listing reads them in.
ListingState contactsPanel(const QString& entity, const QString& nature, const QString& type)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = QStringLiteral("O");
    s.values.resize(3);
    s.values[0].text = entity;
    s.values[1].text = nature;
    s.values[2].text = type;
    return s;
}

// Drops blank lines and shrinks each run of blanks to one space, so that a row can be compared
// whole whatever column spacing pdftotext chose: "02    SAUDE   Eva" becomes "02 SAUDE Eva".
QStringList simplifiedLines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

} // namespace

// Qt Test stores the data columns as QVariant, so addColumn and QFETCH need the type registered.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ListingState)

class TestRegisterListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these four by name: the first pair once around the whole run, the second pair
    // around each test function and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void contactsStatementPerPanelState_data();
    void contactsStatementPerPanelState();
    // Slots run in the order they are declared, on one shared database. This one has to come
    // before the other tests that open the entities window, because opening it adds the row whose
    // arrival is counted here.
    void completionInsertsOnceNotAgain();
    void entityBlocksAndContacts();
    void entitiesSheetCellByCell_data();
    void entitiesSheetCellByCell();
    void contactsSheetAndEmptyExport_data();
    void contactsSheetAndEmptyExport();
    void unitsOfTheUserOnly();
    void unitContractsOrderAndSheet();
    void contractAmendmentsGridAndReport();

private:
    std::unique_ptr<ListingReportWindow> window(int entry, const QString& user = QStringLiteral("MARIA"),
                                                const QString& type = QStringLiteral("O"));
    QString print(ListingReportWindow& w, const QString& name);

    // One database serves the listing tests, so rows that one test adds are seen by the later
    // ones. Only the amendments test brings its own.
    TestDatabase m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    // The hooks are given this list's address and add to it during exports, so it has to live as
    // long as they are installed.
    QStringList m_opened;
};

// A failed check here makes Qt Test skip all the test functions, so none of them runs on
// half-filled tables. Only the connection's name is kept; the tests look the connection up by it.
void TestRegisterListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Rows that others refer to come first: units before RESTRITO, entities before their details,
    // contracts and contacts. The gaps matter as much as the values. GAMA ME has no DADOSENTIDADE
    // row, BETA SA has no address, only 001/2025 carries an expense nature, and MARIA is tied to
    // SAUDE alone. Zeca is entered before Ana so that an alphabetical result can only come from
    // sorting. Several tests count on these gaps, so check them before adding a row.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"CODIGOUNIDADE", "01"}, {"GERENTE", "Rui"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}, {"CODIGOUNIDADE", "02"}, {"GERENTE", "Eva"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}}},
        {"ENTIDADE", {{"ENTIDADE", "GAMA ME"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"CNPJCPF", "12.345.678/0001-90"}, {"ENDERECO", "Rua Um, 10"},
                           {"CIDADE", "Campinas"}, {"ENDERECOCOBRA", "Caixa Postal 5"}, {"ESTADOCOBRA", "SP"},
                           {"CEPCOBRA", "13000-000"},
                           {"OBSERVACOES", QByteArray("{\\rtf1\\ansi Cliente \\b antigo\\b0}")}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "BETA SA"}, {"CNPJCPF", "98.765.432/0001-10"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "3.3.90.39"}}},
        {"TIPO", {{"TIPO", "Serviços"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"NATUREZADESP", "3.3.90.39"}, {"TIPO", "Serviços"}}},
        // Contracts of the unit MARIA may see, in no particular order.
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "010/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DTINICIO", QDate(2025, 5, 1)}, {"DTFINAL", QDate(2025, 12, 31)}, {"ATIVO", 0}, {"TIPO", "Serviços"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "011/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DTINICIO", QDate(2025, 6, 1)}, {"DTFINAL", QDate(2025, 7, 31)}, {"ATIVO", 1}}},
        {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "012/2024"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DTINICIO", QDate(2024, 1, 1)}, {"ATIVO", 999}}},
        {"CONTATOS", {{"ENTIDADE", "ALFA LTDA"}, {"NOME", "Zeca"}, {"FUNCAO", "Diretor"}, {"EMAIL", "zeca@alfa.com"}}},
        {"CONTATOS", {{"ENTIDADE", "ALFA LTDA"}, {"NOME", "Ana"}, {"TELEFONE", "3333-0000"}}},
        {"CONTATOS", {{"ENTIDADE", "BETA SA"}, {"NOME", "Bia"}, {"CELULAR", "99999-0000"}}},
    };
    // The table name is the failure message, which tells which insert was refused.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

// The hooks refer to members of this object, so they are taken out while those members still
// exist.
void TestRegisterListings::cleanupTestCase()
{
    removeListingHooks();
}

// Tests compare the complete list of messages, so anything left by an earlier test or data row
// would make them fail.
void TestRegisterListings::init()
{
    m_prompter.clear();
    m_opened.clear();
}

// Runs even when a test returned early on a failed check, so a preview handler set by one test
// can't catch the reports of the next.
void TestRegisterListings::cleanup()
{
    setReportPreviewHandler({});
}

// The entry is an index into registerListings(): 0 for entities, 1 for contacts, 2 for business
// units. The result may be null, which is why callers check it before use.
std::unique_ptr<ListingReportWindow> TestRegisterListings::window(int entry, const QString& user, const QString& type)
{
    auto w = showListingAs(m_state, user, type,
                           [&] { return makeListingWindow(registerListings().at(entry), m_state, m_connection, nullptr); });
    if (w)
        saveScreenshot(*w, w->objectName() + QStringLiteral(".png"));
    return w;
}

// Reports go to the temporary folder under the given name. A test may use the same name twice,
// since it works on the returned text and not on the file.
QString TestRegisterListings::print(ListingReportWindow& w, const QString& name)
{
    return printedText(w, m_dir.filePath(name));
}

// Each row gives a panel state, the exact statement and parameters it must produce, and the
// contacts that statement must find. By nature, only contract 001/2025 of ALFA LTDA matches, hence
// Ana and Zeca but not Bia.
void TestRegisterListings::contactsStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("names");
    // These three captions stand for "no filter": a panel that shows them adds neither a condition
    // nor a parameter.
    const QString allEntities = QStringLiteral("Todas as entidades");
    const QString allNatures = QStringLiteral("Todas as naturezas de despesa");
    const QString allTypes = QStringLiteral("Todos os tipos");
    // Contacts are not contracts: no unit restriction, whoever the user.
    QTest::newRow("every contact") << contactsPanel(allEntities, allNatures, allTypes) << kContactsBase + kContactsOrder
                                   << Params() << QStringList{"Ana", "Zeca", "Bia"};
    QTest::newRow("one entity") << contactsPanel("BETA SA", allNatures, allTypes)
                                << kContactsBase + "\n and (Entidade = :vEntidade) " + kContactsOrder
                                << Params{{"vEntidade", QStringLiteral("BETA SA")}} << QStringList{"Bia"};
    // The entities with a contract of that nature or type.
    QTest::newRow("by nature") << contactsPanel(allEntities, "3.3.90.39", allTypes)
                               << kContactsBase +
                                      "\n and ENTIDADE in (Select ENTIDADE From Registro where NaturezaDesp = :natureza)" +
                                      kContactsOrder
                               << Params{{"natureza", QStringLiteral("3.3.90.39")}} << QStringList{"Ana", "Zeca"};
    // OBRAS exists in the data as a unit, not as a contract type: the contracts are of type
    // "Serviços" or have none. The subquery is therefore empty and no contact comes back.
    QTest::newRow("by type, none") << contactsPanel(allEntities, allNatures, "Obras")
                                   << kContactsBase + "\n and ENTIDADE in (Select ENTIDADE From Registro where Tipo = :tipo)" +
                                          kContactsOrder
                                   << Params{{"tipo", QStringLiteral("Obras")}} << QStringList();
}

// Checks the statement twice: first as text, which pins the order of its parts, then by running
// it, which proves that the database accepts it and that its filters pick the right rows.
void TestRegisterListings::contactsStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, names);
    const ListingQuery q = buildListingQuery(contactsListing(), state);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QSqlQuery s(QSqlDatabase::database(m_connection));
    QVERIFY(s.prepare(q.sql));
    // The parameters are kept without the colon, but bindValue wants the placeholder as written in
    // the statement: "vEntidade" is bound as ":vEntidade".
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    QVERIFY(s.exec());
    QStringList got;
    // With "select *" the column's position depends on the table, so it is looked up by name;
    // QSqlRecord ignores case in that search.
    while (s.next())
        got << s.value(s.record().indexOf(QStringLiteral("NOME"))).toString();
    // The order is compared too: ALFA's contacts come before BETA's, and Ana before Zeca although
    // she was inserted later.
    QCOMPARE(got, names);
}

void TestRegisterListings::completionInsertsOnceNotAgain()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    // Asks the database on each call, so the numbers reflect what the windows really stored and
    // not what they hold in memory.
    auto count = [this] { return m_db.scalar(QStringLiteral("select count(*) from DADOSENTIDADE")).toInt(); };
    // Taken before any window opens. With the rows of initTestCase this is 2, so the first window
    // must bring it to 3 and the second must leave it there.
    const int before = count();
    // GAMA ME lacks its row: the window adds it when it opens, once.
    auto w = window(0);
    QVERIFY(w);
    QCOMPARE(count(), before + 1);
    QCOMPARE(m_db.scalar(QStringLiteral("select ENDERECO from DADOSENTIDADE where ENTIDADE = 'GAMA ME'")).toString(),
             QStringLiteral("N/C"));
    auto again = window(0);
    QVERIFY(again);
    QCOMPARE(count(), before + 1);
    // Called directly, the completion also reports that nothing was left to add.
    QCOMPARE(completeEntityRegistry(db), 0);
}

// Prints the same window twice, without and with contacts, and counts block titles in the text.
// "ENDEREÇO DE COBRANÇA" contains "ENDEREÇO", so the billing titles are subtracted to count the
// address blocks: 3 hits less 1 leaves 2, for ALFA and GAMA.
void TestRegisterListings::entityBlocksAndContacts()
{
    auto w = window(0);
    QVERIFY(w);
    QString text = print(*w, QStringLiteral("entidades.pdf"));
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE ENTIDADES CADASTRADAS")));
    // Only ALFA has a billing address and notes; the contacts are left out while the box is clear.
    QCOMPARE(text.count(QStringLiteral("ENDEREÇO DE COBRANÇA")), 1);
    QCOMPARE(text.count(QStringLiteral("OBSERVAÇÕES")), 1);
    // The notes are stored as RTF with one word in bold; the report has to show the words without
    // the control codes.
    QVERIFY(text.contains(QStringLiteral("Cliente antigo")));
    QVERIFY(!text.contains(QStringLiteral("{\\rtf")));
    // BETA has no address: no address block, GAMA's reads "N/C".
    QCOMPARE(text.count(QStringLiteral("ENDEREÇO")) - text.count(QStringLiteral("ENDEREÇO DE COBRANÇA")), 2);
    QVERIFY(text.contains(QStringLiteral("N/C")));
    QVERIFY(!text.contains(QStringLiteral("CONTATOS DA ENTIDADE")));
    // The box is changed on the open window, so this also shows that printing reads the panel anew
    // each time.
    w->box(QStringLiteral("CheckBox2"))->setChecked(true);
    text = print(*w, QStringLiteral("entidades.pdf"));
    QCOMPARE(text.count(QStringLiteral("CONTATOS DA ENTIDADE")), 2);   // GAMA has none
    QVERIFY(text.contains(QStringLiteral("zeca@alfa.com")));
    QVERIFY(text.indexOf(QStringLiteral("Ana")) < text.indexOf(QStringLiteral("Zeca")));
}

// The calc box switches between two sheet layouts, and the same checks run on both.
void TestRegisterListings::entitiesSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Company and title take rows 1 and 2, row 3 stays blank, headings are in row 4 and data starts in
// row 5. By entity that puts ALFA in 5, BETA in 6 and GAMA in 7. GAMA's "N/C" comes from the
// completion done on opening, so the test also works when run alone.
void TestRegisterListings::entitiesSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(0);
    QVERIFY(w);
    // Has to be set before the export, which picks its layout from it.
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Entidades Contratuais"));
    QVERIFY(!cells.contains(QStringLiteral("A3")));
    QCOMPARE(cells.value("A4").value, QStringLiteral("Entidade"));
    // The last two headings are worded differently in the two layouts. The literals are the
    // expected wording, so don't make them uniform.
    QCOMPARE(cells.value("P4").value, calc ? QStringLiteral("UF de cobrança") : QStringLiteral("UF cobrança"));
    QCOMPARE(cells.value("Q4").value, calc ? QStringLiteral("Cep de cobranças") : QStringLiteral("Cep cobrança"));
    // Q is the last column, so the sheet has 17 headings, A to Q.
    QVERIFY(!cells.contains(QStringLiteral("R4")));
    QCOMPARE(cells.value("A5").value, QStringLiteral("ALFA LTDA"));
    QCOMPARE(cells.value("G5").value, QStringLiteral("12.345.678/0001-90"));
    QCOMPARE(cells.value("Q5").value, QStringLiteral("13000-000"));
    QCOMPARE(cells.value("A7").value, QStringLiteral("GAMA ME"));
    QCOMPARE(cells.value("B7").value, QStringLiteral("N/C"));
    // Text cells in both layouts.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().number, qPrintable(it.key()));
    QVERIFY(!cells.contains(QStringLiteral("A8")));
}

void TestRegisterListings::contactsSheetAndEmptyExport_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Here the sheet also states the three panel choices, which moves the headings down to row 6 and
// the contacts to row 7. The second half adds a filter that matches nothing and compares how
// export and print treat an empty result.
void TestRegisterListings::contactsSheetAndEmptyExport()
{
    QFETCH(bool, calc);
    auto w = window(1);
    QVERIFY(w);
    w->calcBox()->setChecked(calc);
    // The text is typed rather than picked, so the test doesn't depend on what the list offers.
    // That matters below, where the type "Obras" is not in the TIPO rows.
    w->list(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("3.3.90.39"));
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    const QStringList lines{"PREFEITURA DE TESTE", "Quorvane - Contatos", "Entidade: Todas as entidades",
                            "Natureza da despesa: 3.3.90.39", "Tipo de contrato: Todos os tipos"};
    // Rows count from 1 in the sheet: r = 0 is checked in A1, r = 4 in A5.
    for (int r = 0; r < lines.size(); ++r)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(r + 1)).value, lines[r]);
    const QStringList headings{"Entidade", "Contato", "Telefone", "Celular", "Email"};
    // The column letter is counted up from 'A': c = 0 gives A6, c = 4 gives E6.
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(QString(QChar('A' + c)) + QStringLiteral("6")).value, headings[c]);
    QCOMPARE(cells.value("B7").value, QStringLiteral("Ana"));
    QCOMPARE(cells.value("C7").value, QStringLiteral("3333-0000"));
    QCOMPARE(cells.value("E8").value, QStringLiteral("zeca@alfa.com"));
    // Only ALFA's two contacts fit the nature, so row 8 is the last.
    QVERIFY(!cells.contains(QStringLiteral("A9")));

    QCOMPARE(m_prompter.texts(), sheetsWritten({path}));

    // Nothing of that type: the export says so; the print shows the empty report without a word.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("Obras"));
    // The first export left its message and possibly a path behind. Both lists are emptied so that
    // the next checks see the second export alone.
    m_opened.clear();
    m_prompter.clear();
    QVERIFY(w->Exporta().isEmpty());
    QVERIFY(m_opened.isEmpty());
    // The message is compared exactly as the program words it, so a change of its text has to be
    // made here too.
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Nenhuma contato cadastrado")});
    const QString text = print(*w, QStringLiteral("contatos.pdf"));
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE CONTATOS DE ENTIDADES CONTRATUAIS")));
    QVERIFY(text.contains(QStringLiteral("Tipo de contrato: Obras")));
    // The one message is still the export's; printing added none.
    QCOMPARE(m_prompter.texts().size(), 1);
}

// Type A is used on purpose, to show that the RESTRITO rows limit this listing whatever the user's
// type. MARIA has one such row, so the sheet ends at row 5.
void TestRegisterListings::unitsOfTheUserOnly()
{
    // Administrators too see only their own units.
    auto w = window(2, QStringLiteral("MARIA"), QStringLiteral("A"));
    QVERIFY(w);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Unidades de Negócio"));
    QCOMPARE(cells.value("A4").value, QStringLiteral("Código"));
    QCOMPARE(cells.value("C4").value, QStringLiteral("Gerente"));
    QCOMPARE(cells.value("B5").value, QStringLiteral("SAUDE"));
    QVERIFY(!cells.contains(QStringLiteral("A6")));
    const QStringList lines = simplifiedLines(print(*w, QStringLiteral("unidades.pdf")));
    QVERIFY(lines.contains(QStringLiteral("02 SAUDE Eva")));
    // The lines are joined first so that the unit is searched for anywhere in the report, not just
    // as a line of its own.
    QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("OBRAS")));

    // A user without RESTRITO rows: an empty report, and the export tells it.
    auto none = window(2, QStringLiteral("JOSE"), QStringLiteral("A"));
    QVERIFY(none);
    // MARIA's export above used the same lists, so they are emptied before JOSE's.
    m_opened.clear();
    m_prompter.clear();
    QVERIFY(none->Exporta().isEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Nenhuma Unidade de Negócio cadastrada")});
}

void TestRegisterListings::unitContractsOrderAndSheet()
{
    // This window reads the shared state directly instead of going through window(), so the state
    // is reset and the user set before the window is built.
    m_state = SharedState();
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.UsuarioTipo = QStringLiteral("A");
    UnitContractsWindow w(m_state, m_connection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    saveScreenshot(w, QStringLiteral("TForm126.png"));
    QStringList opened;
    // Replaces the opening of a sheet program by noting the path. Returning true reports the sheet
    // as opened.
    w.setSheetOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    // The workbooks go to the system's temporary folder, where the user's sheet program opens them.
    const auto removeWorkbooks = qScopeGuard([&opened] {
        // Runs on every way out of the test, including a failed check, and covers each workbook
        // noted up to then.
        for (const QString& path : opened)
            QFile::remove(path);
    });
    // Only the user's units are offered, none ticked: the sheet holds the headings alone.
    QCOMPARE(w.units()->count(), 1);
    QCOMPARE(w.units()->item(0)->text(), QStringLiteral("SAUDE"));
    QString path = w.Exporta();
    QVERIFY(!path.isEmpty());
    auto cells = ReadBack::xlsxCells(path);
    const QStringList headings{"Unidade de Negócio", "Entidade", "Tipo", "Ano", "Contrato", "Dt Início", "Dt Término", "ATIVO"};
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(QString(QChar('A' + c)) + QStringLiteral("1")).value, headings[c]);
    // Unlike the other listings, this sheet has no title lines: headings are in row 1 and data
    // would start in row 2.
    QVERIFY(!cells.contains(QStringLiteral("A2")));

    // By unit, entity and start; typed values; no end date, no cell.
    w.units()->item(0)->setCheckState(Qt::Checked);
    path = w.Exporta();
    cells = ReadBack::xlsxCells(path);
    // The entity weighs more than the date: 010/2025 starts in May, before 011/2025 in June, yet
    // comes last because BETA SA sorts after ALFA LTDA. Within ALFA the start decides, 2024 before
    // 2025.
    QCOMPARE(cells.value("E2").value, QStringLiteral("012/2024"));
    QCOMPARE(cells.value("E3").value, QStringLiteral("011/2025"));
    QCOMPARE(cells.value("E4").value, QStringLiteral("010/2025"));
    QCOMPARE(cells.value("B4").value, QStringLiteral("BETA SA"));
    QVERIFY(!cells.contains(QStringLiteral("A5")));
    QVERIFY(cells.value("D2").number);
    QVERIFY(cells.value("F2").number);
    // A sheet stores a date as the number of days since 30 December 1899, so 1 January 2024 must
    // read 45292.
    QCOMPARE(cells.value("F2").value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 1, 1))));
    // 012/2024 was entered without DTFINAL; its cell is left out altogether rather than written as
    // empty or zero.
    QVERIFY(!cells.contains(QStringLiteral("G2")));
    QCOMPARE(cells.value("H2").value, QStringLiteral("999"));
    // Both exports were handed to the opener, the one with headings only as well.
    QCOMPARE(opened.size(), 2);

    // "Somente ativos" keeps every phase but the closed one; the dates can be left out.
    const QString pdf = m_dir.filePath(QStringLiteral("contratos-unidades.pdf"));
    // Takes the place of the preview and writes the PDF instead. The path is captured by value,
    // and each print overwrites the file, so the text must be read again after every Imprime.
    setReportPreviewHandler([pdf](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    // A closed contract is one with ATIVO 1. Button 0 therefore keeps 010/2025 with 0 and 012/2024
    // with 999, and drops 011/2025. click() is used so that the window reacts as it does to a
    // user.
    w.phase()->button(0)->click();
    QVERIFY(w.Imprime());
    QString text = ReadBack::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE CONTRATOS DAS UNIDADES DE NEGÓCIO")));
    QVERIFY(text.contains(QStringLiteral("012/2024")));
    QVERIFY(text.contains(QStringLiteral("010/2025")));
    QVERIFY(!text.contains(QStringLiteral("011/2025")));
    // Printed in place of the end date that 012/2024 lacks. It disappears with the date columns
    // below, while the contract itself stays.
    QVERIFY(text.contains(QStringLiteral("INDETERMINADO")));
    QVERIFY(text.contains(QStringLiteral("DT INÍCIO")));
    w.hideDates()->setChecked(true);
    QVERIFY(w.Imprime());
    text = ReadBack::pdfText(pdf);
    QVERIFY(!text.contains(QStringLiteral("DT INÍCIO")));
    QVERIFY(!text.contains(QStringLiteral("INDETERMINADO")));
    QVERIFY(text.contains(QStringLiteral("012/2024")));
    // "Somente inativos": the closed ones only.
    w.phase()->button(1)->click();
    QVERIFY(w.Imprime());
    text = ReadBack::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("011/2025")));
    QVERIFY(!text.contains(QStringLiteral("010/2025")));
}

// Works on the fixture's own database, so it neither needs nor disturbs the rows of initTestCase.
// It follows two amendments of one contract through the dataset, the grid and the printed report.
void TestRegisterListings::contractAmendmentsGridAndReport()
{
    ModuleFixture<TDM> f;
    QVERIFY(f.connect());
    const QVariantMap key{{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}};
    // Adds the contract's three key fields to a row, so that the contract and its amendments are
    // sure to match. If a row already had one of those fields, the value from key would win.
    auto with = [&key](QVariantMap row) {
        row.insert(key);
        return row;
    };
    QVERIFY(f.db.insert(QStringLiteral("ENTIDADE"), {{"ENTIDADE", "ALFA LTDA"}}));
    QVERIFY(f.db.insert(QStringLiteral("REGISTRO"),
                        with({{"PROCESSO2", "PROC-7"}, {"LEI", "Lei 8.666"}, {"DTINICIO", QDate(2025, 1, 1)},
                              {"OBJETO", QByteArray("{\\rtf1\\ansi Obra \\b nova\\b0}")}})));
    QVERIFY(f.db.insert(QStringLiteral("ADITIVOS"),
                        with({{"ADITIVO", "01"}, {"TIPO", "A"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 150},
                              {"DTINICIO", QDate(2025, 2, 1)},
                              {"DESCRICAO", QByteArray("{\\rtf1\\ansi Acr\\'e9scimo de \\b \\'e1rea\\b0}")}})));
    // Same amounts as amendment 01 but type X, so that the type alone explains why no new value is
    // worked out.
    QVERIFY(f.db.insert(QStringLiteral("ADITIVOS"),
                        with({{"ADITIVO", "02"}, {"TIPO", "X"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 150}})));
    TableDataset* contract = f.openWith(QStringLiteral("tblRegistros"), key);
    TableDataset* amendments = f.openWith(QStringLiteral("tblAditivos"), key);
    QVERIFY(contract && amendments);
    QCOMPARE(amendments->recordCount(), 2);

    // The window works on the fixture's datasets by reference. The fixture is declared first and
    // so outlives it.
    ContractAmendmentsWindow w(*contract, *amendments, f.dm->connectionName());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    saveScreenshot(w, QStringLiteral("TForm52.png"));
    QAbstractItemModel* model = w.grid()->model();
    // VALOR is not among the inserted fields; it is worked out from the others. For type A that is
    // 1000 + 150 = 1150. The dataset's field index also serves as the column number in the grid's
    // model.
    const int valor = amendments->fieldIndex(QStringLiteral("VALOR"));
    QCOMPARE(model->headerData(valor, Qt::Horizontal).toString(), QStringLiteral("Vl Contratual (novo)"));
    // The description is kept out of the grid but still printed in the report, as checked below.
    QVERIFY(w.grid()->isColumnHidden(amendments->fieldIndex(QStringLiteral("DESCRICAO"))));
    QCOMPARE(w.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Another type than A, S and N shows no value here.
    QCOMPARE(amendments->value(0, valor).toDouble(), 1150.0);
    QVERIFY(amendments->value(1, valor).isNull());

    const QString pdf = m_dir.filePath(QStringLiteral("aditivos-contrato.pdf"));
    setReportPreviewHandler([pdf](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    QVERIFY(w.Imprime());
    const QString text = ReadBack::pdfText(pdf);
    const QStringList lines = simplifiedLines(text);
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE ADITIVOS DO CONTRATO")));
    QVERIFY(lines.contains(QStringLiteral("Nº DO CONTRATO: 001/2025 PROCESSO: PROC-7")));
    QVERIFY(lines.contains(QStringLiteral("OBJETO: Obra nova")));
    QVERIFY(!text.contains(QStringLiteral("{\\rtf")));
    // Number, start, description, contract value, amendment and new value. The RTF escapes \'e9
    // and \'e1 must come out as accented letters.
    QVERIFY(lines.contains(QStringLiteral("01 01/02/2025 Acréscimo de área 1,000.00 150.00 1,150.00")));
    // With no date, description or new value, only three columns are left. A new value printed as
    // 0.00 would break this match.
    QVERIFY(lines.contains(QStringLiteral("02 1,000.00 150.00")));
}

// QTEST_MAIN creates the QApplication the windows need. Since the Q_OBJECT class is defined in a
// .cpp, its moc output has to be included here as well.
QTEST_MAIN(TestRegisterListings)
#include "tst_registerlistings.moc"
