/*
 * Tests a filtered contract list at two levels: the SQL and parameters built by
 * contractFilterStatement with its small rule functions, and the ContractFilterWindow that shows
 * the rows. One test database is filled once and shared, while each test starts with a fixed
 * clock, a recording prompter and blank saved criteria. Short criteria texts become a statement
 * through criteriaOf, and rows come back through listed as strings to compare. Windows exchange
 * the picked key and the last criteria through m_state, so expected lists depend on both the
 * fixture rows and that state.
 */
#include "ContractFilter.h"
#include "ContractFilterWindow.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// End dates in the fixture, the row colour cases and the fixed clock are all derived from this
// day. Some criteria spell out dates near it, such as 10/03/2026 to 31/03/2026 in results_data, so
// moving it means changing those texts too.
const QDate kToday(2026, 3, 10);

// Sets criteria from "name=value;name=value" (names as in ContractFilterCriteria).
ContractFilterCriteria criteriaOf(const QString& criteriaText)
{
    ContractFilterCriteria c;
    // Without this text the phase would count as a criterion. With it, an empty criteriaText lists
    // active, closed and suspended contracts alike.
    c.fase = QStringLiteral("Todas as fases");
    for (const QString& part : criteriaText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so "ano=" gives an empty value, which is a
        // case of its own in results_data. A value cannot contain a semicolon, because the text
        // has already been split there.
        const QString value = part.section(QLatin1Char('='), 1);
        const QHash<QString, QString*> fields{
            {"ano", &c.ano}, {"contrato", &c.contrato}, {"entidade", &c.entidade}, {"unidade", &c.unidade}, {"gestor", &c.gestor},
            {"cnpjE", &c.cnpjEntidade}, {"cnpjU", &c.cnpjUnidade}, {"processo", &c.processo}, {"local", &c.local},
            {"evento", &c.evento}, {"recurso", &c.recurso}, {"tipo", &c.tipo}, {"fase", &c.fase}, {"natureza", &c.natureza},
            {"inicioDe", &c.inicioDe}, {"inicioAte", &c.inicioAte}, {"fimDe", &c.fimDe}, {"fimAte", &c.fimAte}};
        // The two integer members are handled ahead of the table of string pointers. A phase needs
        // both parts, as in "fase=Contrato SUSPENSO;faseNumero=999": the text says whether to
        // filter and the number is what gets bound.
        if (name == QLatin1String("faseNumero"))
            c.faseNumero = value.toInt();
        else if (name == QLatin1String("ordem"))
            c.ordem = value.toInt();
        else if (QString* f = fields.value(name))
            *f = value;
        else
            qWarning("unknown criterion %s", qPrintable(name));
    }
    return c;
}

// Gives each row as year and number, for example "2023 1/2023", in dataset order, so comparing the
// result checks the sorting as well as the selection. The year is needed because 1/2023 exists in
// both 2023 and 2024.
QStringList listed(QueryDataset* q)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->value(r, q->fieldIndex("ANO")).toString() + QLatin1Char(' ') + q->value(r, q->fieldIndex("CONTRATO")).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots in declaration order against the same database. A test that added
// or changed contracts would shift the lists and counts expected by the later ones.
class TestContractFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void statementClauses_data();
    void statementClauses();
    void activeCriteria_data();
    void activeCriteria();
    void results_data();
    void results();
    void rowColours_data();
    void rowColours();
    void windowFirstOpening();
    void numberingCountAndNothingWritten();
    void windowColoursRows();
    void pickHandsTheKeyBack();
    void criteriaKeptBetweenOpenings();
    void phaseChoice();
    void yearMustBeANumber();
    void failingStatementLeavesListEmpty();

private:
    TestDatabase m_db;
    // Windows and datasets are given the connection by name, so the name is kept from the one
    // opened in initTestCase.
    QString m_connection;
    ScriptedPrompter m_prompter;
    // Lives through the whole run. Only FiltroContratos is blanked before each test, so a test
    // that relies on the current contract key must set it first.
    SharedState m_state;
};

// Fills the database once, before init has fixed the clock, which is why the dates come from
// kToday directly. The user maria is given the units Obras and Saúde but not Financeiro, and the
// 30 in AVISO2 is the warning period the window later reports.
void TestContractFilter::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    m_state.UsuarioNome = "maria";
    m_state.UsuarioTipo = "A";
    QVERIFY(m_db.exec("UPDATE CONFIGURA SET AVISO2 = 30"));
    // The gaps matter. Beta Serviços has no CNPJCPF, and Delta and D'Ouro have no DADOSENTIDADE
    // row at all, yet their contracts are expected in the lists, so looking up the entity's data
    // must not drop a contract. Saúde and Financeiro have no CNPJCPF either, and the later null
    // counts rely on that.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "Obras"}, {"CNPJCPF", "33.333.333/0001-33"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "Saúde"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "Financeiro"}}},
        {"RESTRITO", {{"USUARIO", "maria"}, {"UNIDADENEGOCIO", "Obras"}}},
        {"RESTRITO", {{"USUARIO", "maria"}, {"UNIDADENEGOCIO", "Saúde"}}},
        {"ENTIDADE", {{"ENTIDADE", "Construtora Alfa"}}},
        {"ENTIDADE", {{"ENTIDADE", "Beta Serviços"}}},
        {"ENTIDADE", {{"ENTIDADE", "Gama_Ltda"}}},
        {"ENTIDADE", {{"ENTIDADE", "Delta 50% Ltda"}}},
        {"ENTIDADE", {{"ENTIDADE", "D'Ouro Ltda"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "Construtora Alfa"}, {"CNPJCPF", "11.111.111/0001-11"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "Beta Serviços"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "Gama_Ltda"}, {"CNPJCPF", "22.222.222/0001-22"}}},
        {"TIPO", {{"TIPO", "Obras"}}},
        {"TIPO", {{"TIPO", "Serviços"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "Material"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "Serviço"}}},
    };
    for (const auto& [table, row] : rows)
        QVERIFY(m_db.insert(table, row));
    // ATIVO holds the phase: 0 is active, 1 closed and 999 suspended. Optional columns come in
    // through the map, and those left out are not part of the insert, which gives contracts
    // without an end date, type or place.
    auto add = [&](int ano, const char* numero, const char* entidade, const char* unidade, int ativo, QVariantMap more = {}) {
        more.insert("ANO", ano);
        more.insert("CONTRATO", numero);
        more.insert("ENTIDADE", entidade);
        more.insert("UNIDADENEGOCIO", unidade);
        more.insert("ATIVO", ativo);
        QVERIFY(m_db.insert("REGISTRO", more));
    };
    add(2023, "1/2023", "Construtora Alfa", "Obras", 0,
        {{"TIPO", "Obras"}, {"NATUREZADESP", "Material"}, {"LOCAL", "Centro"}, {"PROCESSO2", "P-100"},
         {"DTINICIO", QDate(2023, 1, 1)}, {"DTFINAL", kToday.addDays(10)}});
    add(1923, "2/1923", "Beta Serviços", "Saúde", 0, {{"TIPO", "Serviços"}, {"DTINICIO", QDate(1923, 5, 1)}, {"DTFINAL", kToday.addDays(-1)}});
    add(2026, "ab-1/2026", "Construtora Alfa", "Obras", 1, {{"TIPO", "Obras"}, {"DTFINAL", kToday.addDays(-1)}});
    add(2026, "4/2026", "Gama_Ltda", "Saúde", 999, {{"LOCAL", "Sul"}, {"NATUREZADESP", "Serviço"}, {"DTFINAL", kToday.addDays(-1)}});
    add(2025, "5/2025", "Delta 50% Ltda", "Obras", 0, {{"DTINICIO", QDate(2025, 1, 1)}, {"DTFINAL", kToday.addDays(100)}});
    // Belongs to Financeiro, outside maria's units, so it must never be listed. It is the reason
    // why eight contracts are inserted but the widest list has seven.
    add(2026, "6/2026", "Construtora Alfa", "Financeiro", 0);
    // Repeats the number 1/2023 under another year and entity. A lookup of events by number alone
    // would wrongly list this contract for an event that belongs to the 2023 one.
    add(2024, "1/2023", "Beta Serviços", "Saúde", 0);
    add(2026, "9/2026", "D'Ouro Ltda", "Obras", 0);
    auto key = [](int ano, const char* numero, const char* entidade, QVariantMap more) {
        more.insert("ANO", ano);
        more.insert("CONTRATO", numero);
        more.insert("ENTIDADE", entidade);
        return more;
    };
    // Two managers of one contract both match "fiscal". A plain join would return the contract
    // twice, while the expected result has it once.
    QVERIFY(m_db.insert("GESTORCONTRATO", key(2023, "1/2023", "Construtora Alfa", {{"RESPONSAVEL", "João Fiscal"}})));
    QVERIFY(m_db.insert("GESTORCONTRATO", key(2023, "1/2023", "Construtora Alfa", {{"RESPONSAVEL", "Joana Fiscal"}})));
    QVERIFY(m_db.insert("EVENTOS", key(2023, "1/2023", "Construtora Alfa", {{"DATA", QDate(2023, 1, 2)}, {"ASSUNTO", "Reunião de início"}})));
    QVERIFY(m_db.insert("RECURSOS", key(2026, "4/2026", "Gama_Ltda", {{"RECURSO", "Betoneira"}})));
}

// Qt Test calls this before each test function and before each data row. Blanking FiltroContratos
// makes a window open with its defaults whatever the previous window saved on closing.
void TestContractFilter::init()
{
    Prompter::setInstance(&m_prompter);
    m_prompter.clear();
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    m_state.FiltroContratos.fill(QString());
}

// Runs after a failed test as well, so neither the fixed time nor the test's prompter stays
// installed globally.
void TestContractFilter::cleanup()
{
    Clock::setFixed({});
    Prompter::setInstance(nullptr);
}

// Each row names one piece of SQL and one parameter that must appear for its criteria. The two
// need not belong together: the period rows look for the clause of one bound and the value of the
// other, so a single row covers both ends.
void TestContractFilter::statementClauses_data()
{
    QTest::addColumn<QString>("criteriaText");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("ano") << "ano=23" << "cast(Registro.ANO as varchar(11)) LIKE :fAno ESCAPE '\\'" << "fAno" << QVariant("%23%");
    QTest::newRow("contrato without case") << "contrato=ab" << "upper(Registro.CONTRATO) LIKE :fContrato" << "fContrato" << QVariant("%AB%");
    QTest::newRow("entidade") << "entidade=alfa" << "COLLATE WIN1252 LIKE :fEntidade" << "fEntidade" << QVariant("%ALFA%");
    // Typed wildcards must be taken literally. The text 50%_x is upper-cased, gets a backslash
    // before the percent sign and the underscore, and is then wrapped in the real wildcards,
    // giving %50\%\_X%.
    QTest::newRow("percent and underscore escaped") << "entidade=50%_x" << ":fEntidade ESCAPE" << "fEntidade" << QVariant("%50\\%\\_X%");
    QTest::newRow("quote bound") << "entidade=d'o" << ":fEntidade" << "fEntidade" << QVariant("%D'O%");
    QTest::newRow("unidade") << "unidade=obr" << "Registro.UNIDADENEGOCIO AS VARCHAR(50)" << "fUnidade" << QVariant("%OBR%");
    QTest::newRow("gestor once per contract") << "gestor=fiscal" << "exists (select 1 from GestorContrato where" << "fGestor" << QVariant("%FISCAL%");
    QTest::newRow("cnpj entidade") << "cnpjE=11" << "upper(DadosEntidade.CNPJCPF) LIKE :fCNPJ_E" << "fCNPJ_E" << QVariant("%11%");
    QTest::newRow("cnpj unidade") << "cnpjU=33" << "upper(UnidadeNegocio.CNPJCPF) LIKE :fCNPJ_U" << "fCNPJ_U" << QVariant("%33%");
    QTest::newRow("processo") << "processo=p-1" << "upper(Registro.Processo2) LIKE :fProcesso" << "fProcesso" << QVariant("%P-1%");
    QTest::newRow("local") << "local=sul" << "Registro.Local AS VARCHAR(50)" << "fLocal" << QVariant("%SUL%");
    QTest::newRow("evento by the whole key") << "evento=reun" << "EVENTOS.ANO = Registro.ANO" << "fassunto" << QVariant("%REUN%");
    QTest::newRow("recurso by the whole key") << "recurso=bet" << "RECURSOS.ENTIDADE = Registro.ENTIDADE" << "frecurso" << QVariant("%BET%");
    QTest::newRow("inicio") << "inicioDe=01/01/2023;inicioAte=31/12/2023" << "(Registro.DtINICIO >= :vDataI1)" << "vDataI2"
                            << QVariant(QDate(2023, 12, 31));
    QTest::newRow("fim") << "fimDe=01/03/2026;fimAte=31/03/2026" << "(Registro.DtFinal <= :vDataT2)" << "vDataT1" << QVariant(QDate(2026, 3, 1));
    QTest::newRow("fase") << "fase=Contrato SUSPENSO;faseNumero=999" << "(Registro.Ativo = :vFase)" << "vFase" << QVariant(999);
    QTest::newRow("tipo") << "tipo=Obras" << "(Registro.Tipo = :vTipoContrato)" << "vTipoContrato" << QVariant("Obras");
    QTest::newRow("natureza") << "natureza=Material" << "(Registro.NaturezaDesp = :vNatureza)" << "vNatureza" << QVariant("Material");
    // Sorting has no parameter of its own, so this row checks the user name, which is bound
    // whatever the criteria are.
    QTest::newRow("order") << "ordem=3" << "order by Registro.Entidade, Registro.Ano, Registro.Contrato" << "USUARIO" << QVariant("maria");
}

// Checks the statement text without running it. The loop over the typed values ignores case,
// because values are upper-cased when bound, and skips those of one or two characters such as
// "23", which could occur in the SQL by chance. The phase criteria and the order are left out of
// that check.
void TestContractFilter::statementClauses()
{
    QFETCH(QString, criteriaText);
    QFETCH(QString, clause);
    QFETCH(QString, param);
    QFETCH(QVariant, value);
    const ContractFilterStatement s = contractFilterStatement(criteriaOf(criteriaText), "maria");
    QVERIFY2(s.sql.contains(clause), qPrintable(s.sql));
    // Both sides are compared as strings, so 999 matches whichever integer type carries it, and a
    // date is compared in its ISO form, such as 2023-12-31.
    QCOMPARE(s.params.value(param).toString(), value.toString());
    // Typed text never enters the statement itself, and nothing outside this list is touched.
    for (const QString& typed : criteriaText.split(';'))
        if (typed.section('=', 1).size() > 2 && !typed.startsWith("fase") && !typed.startsWith("ordem"))
            QVERIFY2(!s.sql.contains(typed.section('=', 1), Qt::CaseInsensitive), qPrintable(typed));
    // In Firebird, GEN_ID with a step other than zero advances a generator, and a rollback does
    // not undo that. Listing contracts must leave no such trace, so the row numbers cannot come
    // from there.
    QVERIFY(!s.sql.contains("GEN_ID") && !s.sql.contains("GENERATOR"));
    QCOMPARE(s.params.value("USUARIO").toString(), QStringLiteral("maria"));
}

void TestContractFilter::activeCriteria_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("all");
    QTest::addColumn<bool>("active");
    QTest::newRow("Todos") << "Todos" << "Todos" << false;
    QTest::newRow("Todos os tipo de contrato") << "Todos os tipo de contrato" << "Todos" << false;
    QTest::newRow("Todas as fases") << "Todas as fases" << "Todas" << false;
    QTest::newRow("empty text matches all but is active") << "" << "Todos" << true;
    QTest::newRow("text") << "alfa" << "Todas" << true;
    QTest::newRow("Todo") << "Todo" << "Todos" << true;
}

void TestContractFilter::activeCriteria()
{
    QFETCH(QString, text);
    QFETCH(QString, all);
    QFETCH(bool, active);
    QCOMPARE(filterTextActive(text, all), active);
    // The year is switched off only by the exact text 9999, so 999 still filters. Dates need two
    // complete, existing days: a blank in place of a digit, 31 February or a missing end switches
    // the whole period off. These checks do not use the row's data and simply repeat with each
    // row.
    QVERIFY(!filterYearActive("9999"));
    QVERIFY(filterYearActive("999"));
    QVERIFY(filterYearActive(""));
    QVERIFY(filterDatesActive("01/01/2026", "02/01/2026"));
    QVERIFY(!filterDatesActive(" 1/01/2026", "02/01/2026"));
    QVERIFY(!filterDatesActive("01/01/2026", "31/02/2026"));
    QVERIFY(!filterDatesActive("", "02/01/2026"));
}

void TestContractFilter::results_data()
{
    QTest::addColumn<QString>("criteriaText");
    QTest::addColumn<QStringList>("expected");
    // Ordered by year and then by number as text, which puts 4/2026 and 9/2026 ahead of ab-1/2026.
    const QStringList all{"1923 2/1923", "2023 1/2023", "2024 1/2023", "2025 5/2025", "2026 4/2026", "2026 9/2026", "2026 ab-1/2026"};
    QTest::newRow("every phase of the user's units") << "" << all;
    QTest::newRow("active phase") << "fase=Contrato ATIVO;faseNumero=0"
                                  << QStringList{"1923 2/1923", "2023 1/2023", "2024 1/2023", "2025 5/2025", "2026 9/2026"};
    QTest::newRow("suspended phase") << "fase=Contrato SUSPENSO;faseNumero=999" << QStringList{"2026 4/2026"};
    // The year is matched as text anywhere in the number, so 23 finds both 1923 and 2023.
    QTest::newRow("two-digit year") << "ano=23" << QStringList{"1923 2/1923", "2023 1/2023"};
    QTest::newRow("empty year matches all") << "ano=" << all;
    QTest::newRow("contract number without case") << "contrato=ab" << QStringList{"2026 ab-1/2026"};
    QTest::newRow("entity without case") << "entidade=construtora" << QStringList{"2023 1/2023", "2026 ab-1/2026"};
    QTest::newRow("entity with percent") << "entidade=50%" << QStringList{"2025 5/2025"};
    // Left unescaped, the underscore would match any single character and list every contract.
    // Escaped, it finds only Gama_Ltda.
    QTest::newRow("underscore is plain") << "entidade=_" << QStringList{"2026 4/2026"};
    QTest::newRow("apostrophe") << "entidade=d'o" << QStringList{"2026 9/2026"};
    // Upper-casing has to cover accented letters both in the bound value and in the column. If the
    // ú stayed as it was on one side only, Saúde would not be found.
    QTest::newRow("accented unit in lower case") << "unidade=saú" << QStringList{"1923 2/1923", "2024 1/2023", "2026 4/2026"};
    QTest::newRow("manager listed once") << "gestor=fiscal" << QStringList{"2023 1/2023"};
    QTest::newRow("entity CNPJ") << "cnpjE=11.111" << QStringList{"2023 1/2023", "2026 ab-1/2026"};
    QTest::newRow("unit CNPJ") << "cnpjU=33.333" << QStringList{"2023 1/2023", "2025 5/2025", "2026 9/2026", "2026 ab-1/2026"};
    QTest::newRow("process") << "processo=p-1" << QStringList{"2023 1/2023"};
    QTest::newRow("place") << "local=sul" << QStringList{"2026 4/2026"};
    QTest::newRow("event of that contract only") << "evento=reunião" << QStringList{"2023 1/2023"};
    QTest::newRow("resource") << "recurso=beto" << QStringList{"2026 4/2026"};
    // The lower bound is inclusive, since the 2023 contract starts on exactly 01/01/2023.
    // Contracts without a start date drop out as soon as a period is given.
    QTest::newRow("started") << "inicioDe=01/01/2023;inicioAte=31/12/2025" << QStringList{"2023 1/2023", "2025 5/2025"};
    // Only the end date of 20 March lies in the range. The contracts that ended on 9 March miss it
    // by one day, and 5/2025 ends 100 days after the fixed date.
    QTest::newRow("ending") << "fimDe=10/03/2026;fimAte=31/03/2026" << QStringList{"2023 1/2023"};
    QTest::newRow("half a period is no criterion") << "fimDe=10/03/2026" << all;
    QTest::newRow("type") << "tipo=Obras" << QStringList{"2023 1/2023", "2026 ab-1/2026"};
    QTest::newRow("nature") << "natureza=Serviço" << QStringList{"2026 4/2026"};
    QTest::newRow("two criteria") << "entidade=alfa;fase=Contrato ATIVO;faseNumero=0" << QStringList{"2023 1/2023"};
    QTest::newRow("by entity") << "ordem=3"
                               << QStringList{"1923 2/1923", "2024 1/2023", "2023 1/2023", "2026 ab-1/2026", "2026 9/2026",
                                              "2025 5/2025", "2026 4/2026"};
}

// Runs the statement without a window. The parameters are set by name before opening, and the
// quiet policy leaves a failure in lastError, so the test can print the database's message
// together with the SQL.
void TestContractFilter::results()
{
    QFETCH(QString, criteriaText);
    QFETCH(QStringList, expected);
    const ContractFilterStatement s = contractFilterStatement(criteriaOf(criteriaText), "maria");
    QueryDataset q(s.sql);
    q.setConnectionName(m_connection);
    for (auto it = s.params.begin(); it != s.params.end(); ++it)
        q.setParam(it.key(), it.value());
    QVERIFY2(q.open(Dataset::ErrorPolicy::Quiet), qPrintable(q.lastError().message + "\n" + s.sql));
    QCOMPARE(listed(&q), expected);
}

// A phase other than active decides the colour whatever the date. Otherwise a past end is Expired,
// and an end today or later is Due only while the days left are fewer than the warning period: 1
// is below 30, but 30 is not below 30, and 0 is not below 0, so the last two stay Default.
void TestContractFilter::rowColours_data()
{
    QTest::addColumn<QVariant>("ativo");
    QTest::addColumn<QDate>("final");
    QTest::addColumn<int>("aviso2");
    QTest::addColumn<int>("colour");
    QTest::newRow("tomorrow, 30 days") << QVariant(0) << kToday.addDays(1) << 30 << int(FilterRowColour::Due);
    QTest::newRow("today, 30 days") << QVariant(0) << kToday << 30 << int(FilterRowColour::Due);
    QTest::newRow("today, no warning") << QVariant(0) << kToday << 0 << int(FilterRowColour::Default);
    QTest::newRow("in 30 days") << QVariant(0) << kToday.addDays(30) << 30 << int(FilterRowColour::Default);
    QTest::newRow("yesterday") << QVariant(0) << kToday.addDays(-1) << 30 << int(FilterRowColour::Expired);
    QTest::newRow("yesterday, closed") << QVariant(1) << kToday.addDays(-1) << 30 << int(FilterRowColour::Closed);
    QTest::newRow("yesterday, suspended") << QVariant(999) << kToday.addDays(-1) << 30 << int(FilterRowColour::Suspended);
    QTest::newRow("no end") << QVariant(0) << QDate() << 30 << int(FilterRowColour::Default);
    QTest::newRow("no phase, yesterday") << QVariant() << kToday.addDays(-1) << 30 << int(FilterRowColour::Expired);
}

void TestContractFilter::rowColours()
{
    QFETCH(QVariant, ativo);
    QFETCH(QDate, final);
    QFETCH(int, aviso2);
    QFETCH(int, colour);
    // An invalid variant stands for a contract without a phase. It must become nullopt explicitly,
    // because toLongLong would turn it into 0 and the case would silently test the active phase
    // instead.
    const auto phase = ativo.isValid() ? std::optional<qint64>(ativo.toLongLong()) : std::nullopt;
    QCOMPARE(int(filterRowColour(phase, final, kToday, aviso2)), colour);
}

void TestContractFilter::windowFirstOpening()
{
    ContractFilterWindow w(m_state, m_connection);
    QCOMPARE(w.objectName(), QStringLiteral("TForm21"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Filtrar e localizar de contratos"));
    QCOMPARE(w.edit(1)->text(), QStringLiteral("9999"));
    QCOMPARE(w.edit(2)->text(), QStringLiteral("Todos"));
    QCOMPARE(w.edit(3)->text(), QStringLiteral("Todas"));
    QCOMPARE(w.faseList()->currentText(), QStringLiteral("Contrato ATIVO"));
    QCOMPARE(w.faseList()->itemText(0), QStringLiteral("Todas as fases"));
    QCOMPARE(w.tipoList()->itemText(0), QStringLiteral("Todos os tipo de contrato"));
    QCOMPARE(w.tipoList()->currentText(), QStringLiteral("Todos os tipos de contrato"));
    QCOMPARE(w.naturezaList()->currentText(), QStringLiteral("Todas as naturezas de despesa"));
    // The entry for all types plus the two rows of TIPO.
    QCOMPARE(w.tipoList()->count(), 3);
    QCOMPARE(w.phaseNumber(), 0);
    QCOMPARE(w.aviso2(), 30);
    // Five of the seven visible contracts, because the first opening preselects the active phase
    // and leaves out the closed and the suspended one.
    QCOMPARE(listed(w.list()), QStringList({"1923 2/1923", "2023 1/2023", "2024 1/2023", "2025 5/2025", "2026 9/2026"}));
    QCOMPARE(w.countText(), QStringLiteral("5"));
    // Typing regenerates at once.
    w.edit(3)->setText("alfa");
    QCOMPARE(listed(w.list()), QStringList({"2023 1/2023"}));
    QCOMPARE(w.countText(), QStringLiteral("1"));
    w.edit(3)->setText("Todas");
    w.resize(1280, 720);
    w.show();
    QCoreApplication::processEvents();
    saveScreenshot(w, "tform21.png");
    w.reject();
}

// Proves that the row numbers in COD are made for the list alone. The sequence is set to a known
// 500 and must still be there after the list has been generated several times, and the rows
// without a CNPJCPF must not have been filled in.
void TestContractFilter::numberingCountAndNothingWritten()
{
    QVERIFY(m_db.exec("ALTER SEQUENCE NUMERO_DA_LINHA RESTART WITH 500"));
    const int masterRows = m_db.scalar("SELECT COUNT(*) FROM DADOSENTIDADE").toInt();
    ContractFilterWindow w(m_state, m_connection);
    w.faseList()->setEditText("Todas as fases");
    // Called directly because setEditText only changes the text. QComboBox emits activated only
    // when the user picks an entry.
    w.faseChosen();
    QueryDataset* q = w.list();
    QCOMPARE(q->recordCount(), 7);
    for (int r = 0; r < q->recordCount(); ++r)
        QCOMPARE(q->value(r, q->fieldIndex("COD")).toInt(), r + 1);
    QCOMPARE(w.countText(), QStringLiteral("7"));
    // Again, after another criterion: numbered from 1 again.
    w.edit(3)->setText("construtora");
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->value(0, q->fieldIndex("COD")).toInt(), 1);
    QCOMPARE(q->value(1, q->fieldIndex("COD")).toInt(), 2);
    QCOMPARE(w.countText(), QStringLiteral("2"));
    // The database's generator and master data are left as they were.
    QCOMPARE(m_db.scalar("SELECT GEN_ID(NUMERO_DA_LINHA, 0) FROM RDB$DATABASE").toInt(), 500);
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM DADOSENTIDADE").toInt(), masterRows);
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM DADOSENTIDADE WHERE CNPJCPF IS NULL").toInt(), 1);
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM UNIDADENEGOCIO WHERE CNPJCPF IS NULL").toInt(), 2);
    // Calculated columns of the 1923 contract (phase name, days run, days left).
    w.edit(3)->setText("beta");
    // "beta" alone leaves the 1923 and the 2024 contract, and the year narrows the list to the one
    // whose calculated columns are checked next.
    w.edit(1)->setText("1923");
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->value(0, q->fieldIndex("SATIVO")).toString(), QStringLiteral("Contrato ATIVO"));
    // TEMPO counts from the start to the end date, 37568 days here, and does not run on to the
    // current day.
    QCOMPARE(q->value(0, q->fieldIndex("TEMPO")).toLongLong(), QDate(1923, 5, 1).daysTo(kToday.addDays(-1)));
    // The end was yesterday and the expected value is 1, not -1, so the sign does not show that a
    // contract has expired.
    QCOMPARE(q->value(0, q->fieldIndex("RESTA")).toLongLong(), 1);
    QCOMPARE(q->field("E_CNPJCPF")->label, QStringLiteral("CNP/JCPF (Un Ent)"));
    w.reject();
}

void TestContractFilter::windowColoursRows()
{
    ContractFilterWindow w(m_state, m_connection);
    w.faseList()->setEditText("Todas as fases");
    w.faseChosen();
    // Three of these contracts ended yesterday and still get three colours, because the phase goes
    // before the date. 2023 1/2023 has 10 days left, below the 30 of AVISO2, while 5/2025 has 100.
    const QHash<QString, FilterRowColour> expected{
        {"1923 2/1923", FilterRowColour::Expired}, {"2023 1/2023", FilterRowColour::Due},
        {"2025 5/2025", FilterRowColour::Default}, {"2026 4/2026", FilterRowColour::Suspended},
        {"2026 ab-1/2026", FilterRowColour::Closed}};
    const QStringList rows = listed(w.list());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(int(w.rowColour(rows.indexOf(it.key()))), int(it.value()));
    w.resize(1280, 720);
    w.show();
    QCoreApplication::processEvents();
    saveScreenshot(w, "tform21-fases.png");
    w.reject();
}

// The key starts with values that no contract has, so a pick that failed to write one of its three
// parts would show. The window must be visible and laid out before the cell rectangles can be used
// for clicking.
void TestContractFilter::pickHandsTheKeyBack()
{
    m_state.AnoAtual = 1;
    m_state.ContratoAtual = "antes";
    m_state.EntidadeAtual = "antes";
    ContractFilterWindow w(m_state, m_connection);
    w.show();
    QCoreApplication::processEvents();
    const int row = listed(w.list()).indexOf("2025 5/2025");
    QVERIFY(row >= 0);
    QTableView* grid = w.grid();
    int column = 0;
    // A hidden column has an empty rectangle, and a click at its centre would miss the row.
    while (grid->isColumnHidden(column))
        ++column;
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    // The single click comes first because the view accepts a double click only on the cell last
    // pressed. Events go to the viewport, whose coordinates visualRect uses.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(m_state.AnoAtual, 2025);
    QCOMPARE(m_state.ContratoAtual, QStringLiteral("5/2025"));
    QCOMPARE(m_state.EntidadeAtual, QStringLiteral("Delta 50% Ltda"));

    // "Fecha" leaves the key alone.
    ContractFilterWindow again(m_state, m_connection);
    again.reject();
    QCOMPARE(m_state.ContratoAtual, QStringLiteral("5/2025"));
}

// The first window is destroyed before the second one is made, so the criteria can only travel
// through m_state. Closing with reject keeps them too. Field n is stored at index n-1, so field 3
// is at 2 and field 9 at 8, and dates are kept as day/month/year text.
void TestContractFilter::criteriaKeptBetweenOpenings()
{
    {
        ContractFilterWindow w(m_state, m_connection);
        w.edit(3)->setText("alfa");
        w.edit(9)->setText("centro");
        w.tipoList()->setEditText("Obras");
        w.faseList()->setEditText("Todas as fases");
        w.faseChosen();
        w.dateEdit(1)->setDateValue(QDate(2023, 1, 1));
        w.dateEdit(2)->setDateValue(QDate(2023, 12, 31));
        w.reject();
    }
    QCOMPARE(m_state.FiltroContratos[2], QStringLiteral("alfa"));
    QCOMPARE(m_state.FiltroContratos[8], QStringLiteral("centro"));
    QCOMPARE(m_state.FiltroContratos[11], QStringLiteral("Obras"));
    QCOMPARE(m_state.FiltroContratos[12], QStringLiteral("Todas as fases"));
    QCOMPARE(m_state.FiltroContratos[14], QStringLiteral("01/01/2023"));
    {
        ContractFilterWindow w(m_state, m_connection);
        QCOMPARE(w.edit(3)->text(), QStringLiteral("alfa"));
        QCOMPARE(w.tipoList()->currentText(), QStringLiteral("Obras"));
        QCOMPARE(w.faseList()->currentText(), QStringLiteral("Todas as fases"));
        QCOMPARE(w.dateEdit(2)->dateValue(), QDate(2023, 12, 31));
        QCOMPARE(listed(w.list()), QStringList{"2023 1/2023"});
        w.LimpaCampos();
        QCOMPARE(w.edit(3)->text(), QStringLiteral("Todas"));
        QCOMPARE(w.edit(1)->text(), QStringLiteral("9999"));
        QCOMPARE(w.tipoList()->currentText(), QStringLiteral("Todos os tipos de contrato"));
        // Clearing is not the same as a first opening. The phase shows all phases instead of the
        // active one, hence the seven rows below.
        QCOMPARE(w.faseList()->currentText(), QStringLiteral("Todas as fases"));
        QVERIFY(!w.dateEdit(1)->dateValue().isValid());
        QCOMPARE(w.list()->recordCount(), 7);
        // Checked while the window is still open, since closing it stores the criteria again.
        for (const QString& t : m_state.FiltroContratos)
            QVERIFY(t.isEmpty());
        w.reject();
    }
}

void TestContractFilter::phaseChoice()
{
    ContractFilterWindow w(m_state, m_connection);
    w.faseList()->setEditText("Contrato ENCERRADO");
    w.faseChosen();
    QCOMPARE(w.phaseNumber(), 1);
    QCOMPARE(listed(w.list()), QStringList{"2026 ab-1/2026"});
    w.faseList()->setEditText("Todas as fases");
    w.faseChosen();
    // All phases and the suspended phase share the number 999, so the number alone cannot tell
    // them apart. The text of the phase list decides whether it filters: seven rows here, but only
    // 4/2026 for the restored phase below.
    QCOMPARE(w.phaseNumber(), 999);
    QCOMPARE(w.list()->recordCount(), 7);
    w.reject();
    // A phase restored from the last use is the one listed.
    m_state.FiltroContratos[12] = "Contrato SUSPENSO";
    ContractFilterWindow restored(m_state, m_connection);
    QCOMPARE(restored.phaseNumber(), 999);
    QCOMPARE(listed(restored.list()), QStringList{"2026 4/2026"});
    restored.reject();
}

// While typing, "20x" is simply searched for and finds nothing. Only leaving the field reports it,
// and the text is then emptied rather than set back to 9999. An empty year matches everything, so
// the five active contracts return.
void TestContractFilter::yearMustBeANumber()
{
    ContractFilterWindow w(m_state, m_connection);
    w.edit(1)->setText("20x");
    QCOMPARE(w.list()->recordCount(), 0);
    w.anoLeft();
    QCOMPARE(m_prompter.texts(), QStringList{"Valor numérico apenas"});
    QCOMPARE(w.edit(1)->text(), QString());
    QCOMPARE(w.list()->recordCount(), 5);
    // Forgets the first message, so the check after the valid year sees only new ones.
    m_prompter.clear();
    w.edit(1)->setText("2023");
    w.anoLeft();
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(listed(w.list()), QStringList{"2023 1/2023"});
    w.reject();
}

void TestContractFilter::failingStatementLeavesListEmpty()
{
    // A user name that the database cannot hold makes the statement fail: empty list, blank count,
    // no message.
    SharedState other = m_state;
    // Changes a copy, so m_state keeps maria. The copy is declared before the window that uses it
    // and therefore outlives it.
    other.UsuarioNome = QString(40, QLatin1Char('x'));
    ContractFilterWindow w(other, m_connection);
    QCOMPARE(w.list()->recordCount(), 0);
    QVERIFY(m_prompter.texts().isEmpty());
    w.reject();
}

// The window tests need the QApplication that this macro creates when Qt Widgets is in use. The
// moc file has to be included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestContractFilter)
#include "tst_contractfilter.moc"
