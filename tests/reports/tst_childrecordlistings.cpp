// The listings of the contracts' child records: resources (TForm80), events (TForm81) and
// guarantees (TForm79). Statements per panel state run on a real database, the contract pick (its
// list rebuilt by focus, combos and box, and the whole key bound), the empty results and the
// printed labels read back with pdftotext. One contract number, "010", exists in two years and for
// two entities.
#include "ChildRecordListings.h"

#include "ListingHooks.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "lookupcombo/XDBLookUp.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// The pair the access restriction adds for a user of type "O". The expected lists put it last,
// because the restriction follows the filter clauses in the SQL and parameters are compared in
// order.
const QPair<QString, QVariant> kUser{"USUARIO", QStringLiteral("MARIA")};
// Limits a listing to the business units that RESTRITO grants the user. The text is compared
// character by character, so its leading newline and trailing space are part of the expectation.
const QString kRestriction =
    QStringLiteral("\n and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
// The guarantees statement selects from Garantias2 alone, so the unit has to be reached through a
// subquery on Registro. It matches year, number and entity together, since the number "010" alone
// would find contracts of other years and entities.
const QString kGuaranteeRestriction = QStringLiteral(
    "\n and exists (select 1 from Registro where (Registro.Ano = Garantias2.Ano) and (Registro.Contrato = Garantias2.Contrato)"
    " and (Registro.Entidade = Garantias2.Entidade)"
    " and Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)) ");
// The date a period's end is bound as when its date field is empty. With both ends on this day the
// range matches none of the fixture's rows, which are all dated 2025.
const QDate kZero(1899, 12, 30);

// Positions in ListingState::values, one enum per listing. They follow the order in which the
// clauses appear in the statement, so a filter inserted or moved in a listing needs the same
// change here. The closing count sizes the vector.
enum Resources { RDelivery, RInspection, RNext, RWithdrawal, RContract, RSituation, RLocation, REntity, RUnit, RCount };
enum Events { EPeriod, EUnit, EEntity, EContract, ESituation, ECount };
enum Guarantees { GPeriod, GSituation, GModality, GCount };

// A contract pick as the filter receives it. The three parts are bound in this order to vAno,
// vContrato and vEntidadeContrato.
QVariant key(int year, const QString& number, const QString& entity)
{
    return QVariantList{year, number, entity};
}

ListingState resourcesPanel(const QString& type)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    s.values.resize(RCount);
    s.values[RSituation].choice = 0;
    s.values[RLocation].text = QStringLiteral("Todos os locais");
    s.values[REntity].text = QStringLiteral("Todas as entidades");
    s.values[RUnit].text = QStringLiteral("Todas as unidades de negócio");
    return s;
}

// An events panel with only the period filtering. Here the neutral situation is 2, not 0 as for
// resources: 0 asks for events not carried out and 1 for those carried out. March 2025 covers the
// limit dates of all three events in the fixture.
ListingState eventsPanel(const QString& type)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    s.values.resize(ECount);
    s.values[EPeriod].active = true;
    s.values[EPeriod].from = QDate(2025, 3, 1);
    s.values[EPeriod].to = QDate(2025, 3, 31);
    s.values[EUnit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[EEntity].text = QStringLiteral("Todas as entidades");
    s.values[ESituation].choice = 2;
    return s;
}

// A guarantees panel with only the period filtering, over the whole of 2025 so that all three
// guarantees fall inside it. Situation 2 is the neutral choice, as for events.
ListingState guaranteesPanel(const QString& type)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    s.values.resize(GCount);
    s.values[GPeriod].active = true;
    s.values[GPeriod].from = QDate(2025, 1, 1);
    s.values[GPeriod].to = QDate(2025, 12, 31);
    s.values[GSituation].choice = 2;
    s.values[GModality].text = QStringLiteral("Todas as modalidades");
    return s;
}

// Puts the expected SQL together: base, each clause on a line of its own, the restriction, then
// the order on a new line. Clauses are passed with the exact leading and trailing spaces they must
// have. With no clauses and no restriction the result is base, newline, order.
QString statement(const QString& base, const QStringList& clauses, const QString& restriction, const QString& order)
{
    QString sql = base;
    for (const QString& c : clauses)
        sql += QLatin1Char('\n') + c;
    return sql + restriction + QLatin1Char('\n') + order;
}

// Joins on all three parts of the contract key; leaving one out would pair a resource with several
// "010" contracts and list it more than once. The base already has its where, so each filter
// clause can start with "and".
const QString kResourcesBase = QStringLiteral(
    "Select Recursos.*, Registro.UnidadeNegocio From Recursos, Registro\n"
    "where (Recursos.Ano=Registro.Ano) and (Recursos.Entidade=Registro.Entidade) and (Recursos.Contrato=Registro.Contrato)");
const QString kResourcesOrder = QStringLiteral(" Order By Recursos.Prazo, Recursos.Recebido");
const QString kEventsBase = QStringLiteral(
    "Select Eventos.*, Registro.UnidadeNegocio From Eventos, registro\n"
    "where (Eventos.Ano=Registro.ano) and (Eventos.entidade=registro.entidade) and (Eventos.contrato=Registro.contrato) ");
const QString kEventsOrder = QStringLiteral(" Order By DtLimite, Assunto");
// Unlike the other two bases this one has no where. The period clause brings it, so that clause
// comes first in every guarantees expectation and the later ones start with "and".
const QString kGuaranteesBase = QStringLiteral("Select * From Garantias2\n");
const QString kGuaranteesPeriod = QStringLiteral("where (DTVencto >= :vDat) and (DtVencto <= :vDet)");
const QString kGuaranteesOrder = QStringLiteral(" Order By DtVencto, Modalidade");

} // namespace

// Lets ListingState travel through QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ListingState)

class TestChildRecordListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statementPerPanelState_data();
    void statementPerPanelState();
    void windowsOpenAsDeclared();
    void contractPickRebuildsAndBindsTheWholeKey_data();
    void contractPickRebuildsAndBindsTheWholeKey();
    void emptyResults_data();
    void emptyResults();
    void printedLabelsAndColumns();

private:
    // Opens the listing with the given form id as user MARIA. The default type "A" sees every
    // unit; "O" is held to the units granted in RESTRITO.
    std::unique_ptr<ListingReportWindow> window(const QString& id, const QString& type = QStringLiteral("A"));
    QStringList column(const Dataset& d, const QString& field) const;
    // Prints to the same file name each time and returns the text read back. An empty string is
    // what the tests expect when the window refuses to print.
    QString print(ListingReportWindow& w) { return printedText(w, m_dir.filePath(QStringLiteral("relato.pdf"))); }

    // Declared first and therefore destroyed last, after the other members, the temporary
    // directory included.
    TestDatabase m_db;
    // Windows and datasets get the connection by name, so the name is kept rather than the
    // QSqlDatabase handle.
    QString m_connection;
    SharedState m_state;
    // Collects the messages the windows show. The tests compare the whole list, so an unexpected
    // extra message fails them as well as a missing one.
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
};

// Fills the database once for all tests. Expected rows and counts everywhere else are derived from
// this data, so a changed unit, date or key here shifts them, and a test that adds a row has to
// remove it again.
void TestChildRecordListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Holds a font table, bold text and a paragraph break on purpose: the print test expects only
    // the words "Vistoria do canteiro norte Levar o projeto", with no markup left.
    const QByteArray vistoria("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Vistoria do canteiro \\b norte\\b0\\par Levar o projeto}");
    const QDateTime seq(QDate(2025, 1, 2), QTime(10, 0));
    // Lookup values and contracts come before the child rows that refer to them. Four contracts
    // exist: 2024 "010" ALFA, 2025 "010" ALFA and 2025 "020" BETA in OBRAS, and 2025 "010" BETA in
    // SAUDE. MARIA is granted OBRAS only, so as an operator she loses exactly the children of the
    // last one: Maca, Entrega and the Fiança bancária.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}}},
        {"MODALIDADE", {{"MODALIDADE", "Caução"}}},
        {"MODALIDADE", {{"MODALIDADE", "Fiança bancária"}}},
        {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "020"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RECURSOS", {{"ANO", 2024}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"RECURSO", "Betoneira"}, {"QUANTIDADE", 2},
                      {"PRAZO", QDate(2025, 3, 10)}, {"DATA", QDate(2025, 3, 9)}, {"RECEBIDO", "João"}, {"LOCAL", "Canteiro"},
                      {"DTINSPECAO", QDate(2025, 4, 1)}, {"PROXINSPECAO", QDate(2025, 10, 1)},
                      {"DTRETIRADA", QDate(2025, 11, 1)}, {"RESPONSARETIRA", "Ana"}}},
        {"RECURSOS", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"RECURSO", "Andaime"},
                      {"PRAZO", QDate(2025, 3, 20)}, {"RECEBIDO", "Pedro"}, {"LOCAL", "Depósito"}}},
        {"RECURSOS", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "BETA SA"}, {"RECURSO", "Maca"},
                      {"PRAZO", QDate(2025, 3, 5)}, {"DATA", QDate(2025, 3, 6)}, {"LOCAL", "Depósito"}}},
        {"RECURSOS", {{"ANO", 2025}, {"CONTRATO", "020"}, {"ENTIDADE", "BETA SA"}, {"RECURSO", "Guindaste"},
                      {"PRAZO", QDate(2025, 5, 1)}, {"LOCAL", "Canteiro"}}},
        {"EVENTOS", {{"ANO", 2024}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"DATA", QDate(2025, 1, 10)},
                     {"ASSUNTO", "Vistoria"}, {"DTLIMITE", QDate(2025, 3, 15)}, {"EVENTO", vistoria}}},
        {"EVENTOS", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"DATA", QDate(2025, 2, 1)},
                     {"ASSUNTO", "Medição"}, {"DTLIMITE", QDate(2025, 3, 1)}, {"REALIZADO", QDate(2025, 3, 1)},
                     {"EVENTO", QByteArray("{\\rtf1\\ansi Primeira medi\\'e7\\'e3o}")}}},
        {"EVENTOS", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "BETA SA"}, {"DATA", QDate(2025, 2, 2)},
                     {"ASSUNTO", "Entrega"}, {"DTLIMITE", QDate(2025, 3, 10)}}},
        {"GARANTIAS2", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"MODALIDADE", "Caução"},
                        {"DTINICIO", QDate(2025, 1, 1)}, {"DTVENCTO", QDate(2025, 3, 31)}, {"SEQUENCIA", seq}}},
        {"GARANTIAS2", {{"ANO", 2025}, {"CONTRATO", "010"}, {"ENTIDADE", "BETA SA"}, {"MODALIDADE", "Fiança bancária"},
                        {"DTVENCTO", QDate(2025, 3, 15)}, {"REALIZADO", QDate(2025, 3, 10)}, {"SEQUENCIA", seq}}},
        {"GARANTIAS2", {{"ANO", 2024}, {"CONTRATO", "010"}, {"ENTIDADE", "ALFA LTDA"}, {"MODALIDADE", "Seguro garantia"},
                        {"DTVENCTO", QDate(2025, 6, 30)}, {"SEQUENCIA", seq}}},
    };
    // The first row that cannot be inserted ends the function, and Qt Test then runs none of the
    // tests, so none works on half a fixture. The table name in the message tells where it
    // stopped.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    installListingHooks(m_prompter, m_dir.path());
}

// Takes the hooks out while the prompter and the directory they were given still exist.
void TestChildRecordListings::cleanupTestCase()
{
    removeListingHooks();
}

// Runs before every test function and every data row, so each one starts with an empty message
// list.
void TestChildRecordListings::init()
{
    m_prompter.clear();
}

// Runs after every data row, also when a check has failed, so that no preview handler carries over
// into the next one.
void TestChildRecordListings::cleanup()
{
    setReportPreviewHandler({});
}

// Looks the id up among the declared windows and creates the match under the given user and type.
// An unknown id yields null, which callers check before they use the window.
std::unique_ptr<ListingReportWindow> TestChildRecordListings::window(const QString& id, const QString& type)
{
    for (const ListingWindow& entry : childRecordListings())
        if (entry.id == id)
            return showListingAs(m_state, QStringLiteral("MARIA"), type,
                                 [&] { return makeListingWindow(entry, m_state, m_connection, nullptr); });
    return nullptr;
}

// Returns one field of all records in the order the dataset delivers them, so comparing with a
// list checks the sorting as well as the selection. A null value becomes an empty string.
QStringList TestChildRecordListings::column(const Dataset& d, const QString& field) const
{
    QStringList out;
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.value(r, d.fieldIndex(field)).toString();
    return out;
}

// Each row gives a panel state, the exact SQL and parameters it must produce, and the records that
// SQL must find. The state is copied into the row, so one variable can be changed and used again
// for the next.
void TestChildRecordListings::statementPerPanelState_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("rows");

    // Resources, listed by deadline.
    ListingState s = resourcesPanel(QStringLiteral("O"));
    // Sorted by Prazo: 10 March, 20 March, 1 May. Maca is missing because its contract belongs to
    // SAUDE.
    QTest::newRow("80 fresh, operator") << "80" << s << statement(kResourcesBase, {}, kRestriction, kResourcesOrder)
                                        << Params{kUser} << QStringList{"Betoneira", "Andaime", "Guindaste"};
    s = resourcesPanel(QStringLiteral("A"));
    // Without the restriction Maca joins the list, and comes first with its deadline of 5 March.
    QTest::newRow("80 fresh, administrator") << "80" << s << statement(kResourcesBase, {}, {}, kResourcesOrder) << Params{}
                                             << QStringList{"Maca", "Betoneira", "Andaime", "Guindaste"};
    // Every filter at once, in the statement's order.
    s = resourcesPanel(QStringLiteral("O"));
    // The ranges end 30 days after these days, for example 1 March to 31 March and 1 April to 1
    // May. Betoneira's inspection, next inspection and withdrawal fall exactly on the first day of
    // their ranges, which shows that the lower bound is inclusive.
    const QVector<QPair<Resources, QDate>> starts{{RDelivery, QDate(2025, 3, 1)}, {RInspection, QDate(2025, 4, 1)},
                                                  {RNext, QDate(2025, 10, 1)}, {RWithdrawal, QDate(2025, 11, 1)}};
    for (const auto& [filter, day] : starts) {
        s.values[filter].active = true;
        s.values[filter].from = day;
        s.values[filter].to = day.addDays(30);
    }
    // The contract pick and the entity combo can both name an entity in one statement. They use
    // separate parameters, vEntidadeContrato and vEntidade, so neither value overwrites the other.
    s.values[RContract].active = true;
    s.values[RContract].code = key(2024, "010", "ALFA LTDA");
    // Choice 2 keeps resources whose Data is filled, choice 1 those where it is null.
    s.values[RSituation].choice = 2;
    s.values[RLocation].text = QStringLiteral("Canteiro");
    s.values[REntity].text = QStringLiteral("ALFA LTDA");
    s.values[RUnit].text = QStringLiteral("OBRAS");
    QTest::newRow("80 every filter")
        << "80" << s
        << statement(kResourcesBase,
                     {"and (Recursos.Prazo >= :vDat) and (Recursos.Prazo <= :vDet)",
                      "and (Recursos.DtInspecao >= :vDati) and (Recursos.DtInspecao <= :vDeti)",
                      "and (Recursos.ProxInspecao >= :vDatp) and (Recursos.ProxInspecao <= :vDetp)",
                      "and (Recursos.Dtretirada >= :vDatr) and (Recursos.DtRetirada <= :vDetr)",
                      " and (Recursos.Ano = :vAno) and (Recursos.Contrato = :vContrato) and (Recursos.Entidade = :vEntidadeContrato) ",
                      " and (Recursos.Data is not Null) ", " and (Recursos.Local = :vLocal)", " and (Recursos.Entidade = :vEntidade)",
                      " and (Registro.UnidadeNegocio = :vUnidade) "},
                     kRestriction, kResourcesOrder)
        << Params{{"vDat", QDate(2025, 3, 1)},   {"vDet", QDate(2025, 3, 31)},   {"vDati", QDate(2025, 4, 1)},
                  {"vDeti", QDate(2025, 5, 1)},  {"vDatp", QDate(2025, 10, 1)},  {"vDetp", QDate(2025, 10, 31)},
                  {"vDatr", QDate(2025, 11, 1)}, {"vDetr", QDate(2025, 12, 1)},  {"vAno", 2024},
                  {"vContrato", "010"},          {"vEntidadeContrato", "ALFA LTDA"}, {"vLocal", "Canteiro"},
                  {"vEntidade", "ALFA LTDA"},    {"vUnidade", "OBRAS"},          kUser}
        << QStringList{"Betoneira"};
    s = resourcesPanel(QStringLiteral("O"));
    // Andaime and Guindaste have no DATA. Maca has one, and is in SAUDE as well.
    s.values[RSituation].choice = 1;
    QTest::newRow("80 not allocated") << "80" << s
                                      << statement(kResourcesBase, {" and (Recursos.Data is Null) "}, kRestriction, kResourcesOrder)
                                      << Params{kUser} << QStringList{"Andaime", "Guindaste"};
    // One number of two years and two entities: the pick is one contract.
    s = resourcesPanel(QStringLiteral("A"));
    s.values[RContract].active = true;
    // The number "010" alone would match Betoneira, Andaime and Maca. The year rules out the first
    // and the entity the last.
    s.values[RContract].code = key(2025, "010", "ALFA LTDA");
    QTest::newRow("80 contract by its whole key")
        << "80" << s
        << statement(kResourcesBase,
                     {" and (Recursos.Ano = :vAno) and (Recursos.Contrato = :vContrato) and (Recursos.Entidade = :vEntidadeContrato) "},
                     {}, kResourcesOrder)
        << Params{{"vAno", 2025}, {"vContrato", "010"}, {"vEntidadeContrato", "ALFA LTDA"}} << QStringList{"Andaime"};
    // Empty dates are the zero date: nothing listed.
    s = resourcesPanel(QStringLiteral("A"));
    // The period is switched on but its dates are left as null QDates. The clause is still
    // written, with the zero date bound at both ends.
    s.values[RDelivery].active = true;
    QTest::newRow("80 empty delivery dates")
        << "80" << s
        << statement(kResourcesBase, {"and (Recursos.Prazo >= :vDat) and (Recursos.Prazo <= :vDet)"}, {}, kResourcesOrder)
        << Params{{"vDat", kZero}, {"vDet", kZero}} << QStringList{};

    // Events, by limit date.
    s = eventsPanel(QStringLiteral("O"));
    const QString ePeriod = QStringLiteral(" and (Eventos.DTLimite >= :vDat) and (Eventos.DtLimite <= :vDet)");
    // The period's two parameters come first in the events rows; further filter values are
    // appended, and the user last.
    const Params march{{"vDat", QDate(2025, 3, 1)}, {"vDet", QDate(2025, 3, 31)}};
    // Medição has its limit on 1 March, the first day of the period, and is still listed. Entrega,
    // due on 10 March, drops out with its SAUDE contract.
    QTest::newRow("81 fresh, operator") << "81" << s << statement(kEventsBase, {ePeriod}, kRestriction, kEventsOrder)
                                        << (march + Params{kUser}) << QStringList{"Medição", "Vistoria"};
    s = eventsPanel(QStringLiteral("A"));
    // Entrega now stands between the other two: 1, 10 and 15 March.
    QTest::newRow("81 fresh, administrator") << "81" << s << statement(kEventsBase, {ePeriod}, {}, kEventsOrder) << march
                                             << QStringList{"Medição", "Entrega", "Vistoria"};
    s = eventsPanel(QStringLiteral("O"));
    s.values[EUnit].text = QStringLiteral("OBRAS");
    s.values[EEntity].text = QStringLiteral("ALFA LTDA");
    s.values[EContract].active = true;
    s.values[EContract].code = key(2024, "010", "ALFA LTDA");
    // Choice 0 asks for Realizado null, which holds for Vistoria. The clauses are expected in the
    // order period, unit, entity, contract, situation, whatever the order of the assignments here.
    s.values[ESituation].choice = 0;
    QTest::newRow("81 every filter")
        << "81" << s
        << statement(kEventsBase,
                     {ePeriod, " and (Registro.UnidadeNegocio = :vUnidade) ", " and (Eventos.Entidade = :vEntidade) ",
                      " and (Eventos.Ano = :vAno) and (Eventos.Contrato = :vContrato) and (Eventos.Entidade = :vEntidadeContrato) ",
                      " and (Eventos.Realizado is Null) "},
                     kRestriction, kEventsOrder)
        << (march + Params{{"vUnidade", "OBRAS"}, {"vEntidade", "ALFA LTDA"}, {"vAno", 2024}, {"vContrato", "010"},
                           {"vEntidadeContrato", "ALFA LTDA"}, kUser})
        << QStringList{"Vistoria"};
    s = eventsPanel(QStringLiteral("A"));
    // An inactive period leaves no clause and no parameters behind. The next clause can still
    // begin with "and" because the base has its where.
    s.values[EPeriod].active = false;
    s.values[ESituation].choice = 1;
    QTest::newRow("81 all periods, carried out")
        << "81" << s << statement(kEventsBase, {" and (Eventos.Realizado is not Null) "}, {}, kEventsOrder) << Params{}
        << QStringList{"Medição"};

    // Guarantees, by due date; the restriction goes through the guarantee's contract.
    const Params year{{"vDat", QDate(2025, 1, 1)}, {"vDet", QDate(2025, 12, 31)}};
    s = guaranteesPanel(QStringLiteral("O"));
    // Caução is due on 31 March and Seguro garantia on 30 June, both under ALFA contracts in
    // OBRAS. The Fiança bancária of 15 March belongs to BETA's SAUDE contract, which the exists
    // clause shuts out.
    QTest::newRow("79 fresh, operator") << "79" << s
                                        << statement(kGuaranteesBase, {kGuaranteesPeriod}, kGuaranteeRestriction, kGuaranteesOrder)
                                        << (year + Params{kUser}) << QStringList{"Caução", "Seguro garantia"};
    s = guaranteesPanel(QStringLiteral("A"));
    QTest::newRow("79 fresh, administrator") << "79" << s << statement(kGuaranteesBase, {kGuaranteesPeriod}, {}, kGuaranteesOrder)
                                             << year << QStringList{"Fiança bancária", "Caução", "Seguro garantia"};
    // Continues from the administrator's state above. Not realised leaves Caução and Seguro
    // garantia, and the modality then leaves Caução alone.
    s.values[GSituation].choice = 0;
    s.values[GModality].text = QStringLiteral("Caução");
    QTest::newRow("79 not realised, one modality")
        << "79" << s
        << statement(kGuaranteesBase, {kGuaranteesPeriod, " and (Realizado is Null) ", " and (Modalidade = :vModalidade) "}, {},
                     kGuaranteesOrder)
        << (year + Params{{"vModalidade", "Caução"}}) << QStringList{"Caução"};
    s = guaranteesPanel(QStringLiteral("A"));
    // Only the Fiança bancária has a REALIZADO date.
    s.values[GSituation].choice = 1;
    QTest::newRow("79 realised") << "79" << s
                                 << statement(kGuaranteesBase, {kGuaranteesPeriod, " and (Realizado is not Null) "}, {},
                                              kGuaranteesOrder)
                                 << year << QStringList{"Fiança bancária"};
    s = guaranteesPanel(QStringLiteral("A"));
    // Clears the dates but keeps the period active: the clause must remain, since it carries the
    // statement's where.
    s.values[GPeriod].from = QDate();
    s.values[GPeriod].to = QDate();
    QTest::newRow("79 empty period") << "79" << s << statement(kGuaranteesBase, {kGuaranteesPeriod}, {}, kGuaranteesOrder)
                                     << Params{{"vDat", kZero}, {"vDet", kZero}} << QStringList{};
}

// Checks the builder's output first, then runs that same SQL on the database without any window. A
// mismatch in the text or parameters therefore shows up before a wrong result does.
void TestChildRecordListings::statementPerPanelState()
{
    QFETCH(QString, listing);
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, rows);
    // Whatever is neither "80" nor "81" is taken as the guarantees listing, so a further listing
    // needs a branch here and another for the field below.
    const ListingDeclaration d = listing == "80" ? resourcesListing() : listing == "81" ? eventsListing() : guaranteesListing();
    const ListingQuery q = buildListingQuery(d, state);
    QVERIFY2(q.error.isEmpty(), qPrintable(q.error));
    QCOMPARE(q.sql, sql);
    // The vectors are compared element by element, so the order of the parameters counts, not just
    // their names and values.
    QCOMPARE(q.params, params);
    QueryDataset data(q.sql);
    data.setConnectionName(m_connection);
    // Values are bound by name and must all be set before the dataset is opened.
    for (const auto& [name, value] : q.params)
        data.setParam(name, value);
    // The open is quiet, and the database's own message goes into the test's failure text.
    QVERIFY2(data.open(Dataset::ErrorPolicy::Quiet), qPrintable(data.lastError().message));
    const QString field = listing == "80" ? "RECURSO" : listing == "81" ? "ASSUNTO" : "MODALIDADE";
    QCOMPARE(column(data, field), rows);
}

void TestChildRecordListings::windowsOpenAsDeclared()
{
    // The windows start from the current date, so the expected dates are computed rather than
    // fixed.
    const QDate today = QDate::currentDate();
    for (const ListingWindow& entry : childRecordListings()) {
        auto w = window(entry.id);
        QVERIFY(w);
        QCOMPARE(w->objectName(), entry.id);
        QCOMPARE(w->windowTitle(), entry.caption);
        saveScreenshot(*w, entry.id + QStringLiteral(".png"));
    }
    // The resources' four periods start ticked ("all"), their dates today and today + 30.
    auto resources = window(QStringLiteral("TForm80"));
    // CheckBox2 is left out because it governs the contract pick, not a period.
    const QStringList boxes{"CheckBox1", "CheckBox3", "CheckBox4", "CheckBox5"};
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY(resources->box(boxes[i])->isChecked());
        // Box i owns two consecutive date fields: i = 0 gives DateEdit1 and DateEdit2, i = 3 gives
        // DateEdit7 and DateEdit8.
        TXDateEdit* from = resources->dateEdit(QStringLiteral("DateEdit%1").arg(2 * i + 1));
        TXDateEdit* to = resources->dateEdit(QStringLiteral("DateEdit%1").arg(2 * i + 2));
        QCOMPARE(from->dateValue(), today);
        QCOMPARE(to->dateValue(), today.addDays(30));
        QVERIFY(!from->isEnabled());
    }
    QCOMPARE(resources->box(QStringLiteral("CheckBox3"))->text(), QStringLiteral("Todos as datas de inspeção"));
    // A period box means "all", so unticking it is what makes its dates available.
    resources->box(QStringLiteral("CheckBox1"))->setChecked(false);
    QVERIFY(resources->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    QVERIFY(resources->radio(QStringLiteral("GroupBox1"), 0)->isChecked());
    // radio() counts positions within the group, which differ from the numbers in the object
    // names: position 0 is RadioButton3.
    QCOMPARE(resources->radio(QStringLiteral("GroupBox1"), 0)->objectName(), QStringLiteral("RadioButton3"));
    QCOMPARE(resources->list(QStringLiteral("ComboBox1"))->itemText(1), QStringLiteral("Canteiro"));
    // The units offered are the user's only.
    auto operatorResources = window(QStringLiteral("TForm80"), QStringLiteral("O"));
    // Two items are the "Todas as unidades de negócio" entry and OBRAS; SAUDE is not granted to
    // MARIA.
    QCOMPARE(operatorResources->list(QStringLiteral("ComboBox2"))->count(), 2);
    // The events' period starts unticked, its dates enabled.
    auto events = window(QStringLiteral("TForm81"));
    QVERIFY(!events->box(QStringLiteral("CheckBox1"))->isChecked());
    QVERIFY(events->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    QCOMPARE(events->dateEdit(QStringLiteral("DateEdit2"))->dateValue(), today.addDays(30));
    // Position 2 is the neutral situation for events, as in eventsPanel().
    QVERIFY(events->radio(QStringLiteral("GroupBox1"), 2)->isChecked());
    QVERIFY(events->box(QStringLiteral("CheckBox2"))->isChecked());
    auto guarantees = window(QStringLiteral("TForm79"));
    QCOMPARE(guarantees->list(QStringLiteral("ComboBox1"))->itemText(0), QStringLiteral("Todas as modalidades"));
    QCOMPARE(guarantees->dateEdit(QStringLiteral("DateEdit1"))->dateValue(), today);
    // Opening all these windows must not have raised a single message.
    QVERIFY(m_prompter.texts().isEmpty());
}

// The full lists are an administrator's, in the listing's own order. The picked rows belong to the
// 2025 "010" contract of ALFA LTDA.
void TestChildRecordListings::contractPickRebuildsAndBindsTheWholeKey_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("allRows");
    QTest::addColumn<QStringList>("pickedRows");
    QTest::newRow("resources") << "TForm80" << "RECURSO" << QStringList{"Maca", "Betoneira", "Andaime", "Guindaste"}
                               << QStringList{"Andaime"};
    QTest::newRow("events") << "TForm81" << "ASSUNTO" << QStringList{"Medição", "Entrega", "Vistoria"}
                            << QStringList{"Medição"};
}

// Takes one window through the whole life of a contract pick, so the steps depend on each other:
// later checks rely on the combos having been put back to their "all" entries and on the added
// contract being gone.
void TestChildRecordListings::contractPickRebuildsAndBindsTheWholeKey()
{
    QFETCH(QString, id);
    QFETCH(QString, field);
    QFETCH(QStringList, allRows);
    QFETCH(QStringList, pickedRows);
    auto w = window(id);
    QVERIFY(w);
    // The events' period is active from the start and begins today, which would miss the fixture's
    // dates. The resources' periods start as "all" and need no change.
    if (id == QLatin1String("TForm81")) {
        w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 3, 1));
        w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 3, 31));
    }
    QCheckBox* all = w->box(QStringLiteral("CheckBox2"));
    XDBLookUp* lookup = w->contractLookup(QStringLiteral("CheckBox2"));
    QVERIFY(lookup);
    QCOMPARE(all->text(), QStringLiteral("Todos os contratos"));
    QCOMPARE(lookup->listField(), QStringLiteral("ANO;CONTRATO"));
    QCOMPARE(lookup->dropDownRows(), 14);
    // The pointer is taken once and read again after each rebuild, so the checks see the list as
    // it currently stands.
    const Dataset* list = lookup->listSource();
    // Describes the list as "year number entity" lines. The entity is read from the dataset
    // because the two displayed fields cannot tell ALFA's 2025 "010" from BETA's. A closed dataset
    // counts as an empty list.
    auto contracts = [&] {
        QStringList out;
        if (!list->isOpen())
            return out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << lookup->listText(r, 0) + QLatin1Char(' ') + lookup->listText(r, 1) + QLatin1Char(' ') +
                    list->value(r, list->fieldIndex(QStringLiteral("ENTIDADE"))).toString();
        return out;
    };
    // Delivers the event directly and synchronously, so the test does not depend on the platform
    // giving the window real focus.
    auto focusIn = [&] {
        QFocusEvent event(QEvent::FocusIn);
        QApplication::sendEvent(lookup, &event);
    };
    // Box ticked: no list, even on focus.
    focusIn();
    QVERIFY(contracts().isEmpty());
    QVERIFY(!lookup->isEnabled());
    // Unticking builds it at once, then each combo narrows it.
    all->setChecked(false);
    QVERIFY(lookup->isEnabled());
    QCOMPARE(contracts(), (QStringList{"2024 010 ALFA LTDA", "2025 010 ALFA LTDA", "2025 010 BETA SA", "2025 020 BETA SA"}));
    // OBRAS removes BETA's "010", which is in SAUDE; the entity below then removes BETA's "020".
    w->list(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("OBRAS"));
    QCOMPARE(contracts(), (QStringList{"2024 010 ALFA LTDA", "2025 010 ALFA LTDA", "2025 020 BETA SA"}));
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("ALFA LTDA"));
    QCOMPARE(contracts(), (QStringList{"2024 010 ALFA LTDA", "2025 010 ALFA LTDA"}));
    // A contract added meanwhile shows on the next focus (and, for resources, on a location pick).
    QVERIFY(m_db.insert(QStringLiteral("REGISTRO"),
                        {{"ANO", 2025}, {"CONTRATO", "030"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"}}));
    // The new contract matches both combos, so the list grows from two to three. The location does
    // not narrow the contracts, since all three still show with "Depósito" chosen; changing it
    // only causes the rebuild.
    if (id == QLatin1String("TForm80"))
        w->list(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("Depósito"));
    else
        focusIn();
    QCOMPARE(contracts().size(), 3);
    // The database is shared with the tests that follow, and the operator's count at the end of
    // this one would be 4 instead of 3 with this row left in.
    QVERIFY(m_db.exec(QStringLiteral("delete from REGISTRO where CONTRATO = '030'")));
    focusIn();
    QCOMPARE(contracts().size(), 2);
    // The combos filter the listing as well as the contract list. Left as they were, they would
    // narrow the results checked below.
    if (id == QLatin1String("TForm80"))
        w->list(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("Todos os locais"));
    w->list(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("Todas as unidades de negócio"));
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("Todas as entidades"));

    // No pick: told, nothing printed.
    QVERIFY(print(*w).isEmpty());
    // With the box unticked a contract is required, so printing stops at this message instead of
    // falling back to all contracts.
    QCOMPARE(m_prompter.texts(), QStringList{"Selecione um contrato."});

    // The 2025 "010" of ALFA: neither the 2024 one nor BETA's.
    const int row = contracts().indexOf(QStringLiteral("2025 010 ALFA LTDA"));
    // indexOf gives -1 for a missing line, which must not be used as a record number below.
    QVERIFY(row >= 0);
    // The lookup is keyed by the single field CHAVE, while the filter binds three separate
    // parameters; the two param() checks below confirm that the year and the entity arrive.
    lookup->setKeyValue(list->value(row, list->fieldIndex(QStringLiteral("CHAVE"))));
    QCOMPARE(lookup->text().isEmpty(), false);
    // Filtro() applies the panel's present state to the window's query, so it has to be called
    // again after each change before the rows are read.
    QVERIFY(w->Filtro());
    QCOMPARE(column(*w->query(), field), pickedRows);
    QCOMPARE(w->query()->param(QStringLiteral("vAno")), QVariant(2025));
    QCOMPARE(w->query()->param(QStringLiteral("vEntidadeContrato")), QVariant(QStringLiteral("ALFA LTDA")));
    // A rebuild that keeps the contract keeps the pick; one that drops it drops the pick.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("ALFA LTDA"));
    QVERIFY(w->Filtro());
    QCOMPARE(column(*w->query(), field), pickedRows);
    // The list now holds BETA's contracts only. A pick kept here would filter by a contract the
    // user can no longer see in it.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("BETA SA"));
    QVERIFY(lookup->keyValue().isNull());
    // Ticking the box again empties the list and drops the filter.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("Todas as entidades"));
    // The entity combo is reset first, otherwise its own filter would keep the full list from
    // coming back.
    all->setChecked(true);
    QVERIFY(contracts().isEmpty());
    QVERIFY(w->Filtro());
    QCOMPARE(column(*w->query(), field), allRows);
    // Still the one message from the attempt without a pick: none of the later Filtro() calls may
    // have asked again.
    QCOMPARE(m_prompter.texts(), QStringList{"Selecione um contrato."});

    // An operator is offered the contracts of his units only.
    auto operatorWindow = window(id, QStringLiteral("O"));
    // The list is built when the box is unticked, so this has to come before counting. The three
    // are both ALFA contracts and BETA's "020", all in OBRAS.
    operatorWindow->box(QStringLiteral("CheckBox2"))->setChecked(false);
    QCOMPARE(operatorWindow->contractLookup(QStringLiteral("CheckBox2"))->listSource()->recordCount(), 3);
}

void TestChildRecordListings::emptyResults_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("resources") << "TForm80" << "Nenhum recurso com esta seleção";
    QTest::newRow("events") << "TForm81" << "Nenhum evento com esta seleção";
    // An empty message stands for a listing that prints its headings even without records.
    QTest::newRow("guarantees, headers only") << "TForm79" << QString();
}

void TestChildRecordListings::emptyResults()
{
    QFETCH(QString, id);
    QFETCH(QString, message);
    auto w = window(id);
    QVERIFY(w);
    // A period of 2030 lists nothing in any of them.
    if (QCheckBox* all = w->box(QStringLiteral("CheckBox1")))
        all->setChecked(false);
    // A month in 2030 lies beyond every date in the fixture, so the period alone empties each
    // listing.
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2030, 1, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2030, 1, 31));
    const QString text = print(*w);
    if (message.isEmpty()) {
        QVERIFY(m_prompter.texts().isEmpty());
        QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE GARANTIAS CONTRATUAIS")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("DT REALIZAÇÃO")), qPrintable(text));
        // The headings are there but no guarantee is; Caução would appear if a record had slipped
        // through.
        QVERIFY(!text.contains(QStringLiteral("Caução")));
    } else {
        // For these two listings the message replaces the print, so no text may come back.
        QVERIFY(text.isEmpty());
        QCOMPARE(m_prompter.texts(), QStringList{message});
    }
}

// Compares the printed text with the labels and records expected for several panel settings, one
// listing after the other. Each window is printed again after its controls change, so the heading
// must follow the panel.
void TestChildRecordListings::printedLabelsAndColumns()
{
    auto resources = window(QStringLiteral("TForm80"));
    QVERIFY(resources);
    // simplified() turns runs of spaces and line breaks into single spaces, so a label and its
    // value, or a whole record, can be matched as one string whatever the layout in the PDF text.
    QString text = print(*resources).simplified();
    // The last entry is a complete record and fixes the column order: contract, resource,
    // receiver, quantity, deadline, date, inspection, next inspection, withdrawal and who withdrew
    // it. The literals are UTF-8, hence fromUtf8().
    for (const char* expected :
         {"RELAÇÃO DE RECURSOS CONTRATUAIS", "Período entrega: Todo o período", "Filtro: Todos os recursos",
          "Período inspeção: Todo o período", "Local: Todos os locais", "Período próx inspeção: Todo o período",
          "Período retirada: Todo o período", "Unidade de negócio: Todas as unidades de negócio",
          "Entidade contratual: Todas as entidades", "RESPONSÁVEL ENTREGA", "RESPONSÁVEL RETIRADA",
          "010 Betoneira João 2 10/03/25 09/03/25 01/04/25 01/10/25 01/11/25 Ana"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    resources->box(QStringLiteral("CheckBox1"))->setChecked(false);
    resources->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 3, 1));
    resources->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 3, 31));
    // Betoneira's deadline of 10 March lies within the period set above, so its absence below is
    // due to this choice alone: it has a DATA. Andaime, due on 20 March, has none.
    resources->radio(QStringLiteral("GroupBox1"), 1)->click();
    text = print(*resources).simplified();
    QVERIFY2(text.contains(QStringLiteral("Período entrega: 01/03/2025 a 31/03/2025 Filtro: Recursos não alocados")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Andaime")));
    QVERIFY(!text.contains(QStringLiteral("Betoneira")));

    // Events: one composed line ending in the situation, the description under each event.
    auto events = window(QStringLiteral("TForm81"));
    // Sets the period to the fixture's month; the window opens on today's dates.
    events->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 3, 1));
    events->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 3, 31));
    text = print(*events).simplified();
    QVERIFY2(text.contains(QStringLiteral("Período: 01/03/2025 a 31/03/2025 Unidade de Negócio : Todas as unidades de negócio "
                                          "Entidade: Todas as entidades Situação: Todos")),
             qPrintable(text));
    // The RTF's paragraph break ends up as a plain space after simplified(), and the bold word
    // carries no marks. In the next check the escapes \'e7 and \'e3 must come out as "ç" and "ã".
    QVERIFY(text.contains(QStringLiteral("DESCRIÇÃO DO EVENTO Vistoria do canteiro norte Levar o projeto")));
    QVERIFY(text.contains(QStringLiteral("DESCRIÇÃO DO EVENTO Primeira medição")));
    // Limit dates of 1 and 15 March decide the order. The search is case-sensitive, so "Medição"
    // finds the subject and not "Primeira medição" in the description.
    QVERIFY(text.indexOf(QStringLiteral("Medição")) < text.indexOf(QStringLiteral("Vistoria")));
    events->box(QStringLiteral("CheckBox1"))->setChecked(true);
    events->radio(QStringLiteral("GroupBox1"), 0)->click();
    text = print(*events).simplified();
    QVERIFY2(text.contains(QStringLiteral("Período: Todo o período Unidade de Negócio : Todas as unidades de negócio "
                                          "Entidade: Todas as entidades Situação: Eventos não realizados")),
             qPrintable(text));

    // Guarantees: period, modality and the situation's text.
    auto guarantees = window(QStringLiteral("TForm79"));
    guarantees->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 1, 1));
    guarantees->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 12, 31));
    // Position 1 is the realised choice, which leaves only the Fiança bancária.
    guarantees->radio(QStringLiteral("GroupBox1"), 1)->click();
    text = print(*guarantees).simplified();
    QVERIFY2(text.contains(QStringLiteral("Período: 01/01/2025 a 31/12/2025 Modalidade: Todas as modalidades "
                                          "Garantias: Garantias realizadas / cumpridas")),
             qPrintable(text));
    // Modality, due date, date realised, contract and entity, in that order. Records print
    // two-digit years, while the heading's period has four.
    QVERIFY(text.contains(QStringLiteral("Fiança bancária 15/03/25 10/03/25 010 BETA SA")));
    // None of the five prints above may have raised a message.
    QVERIFY(m_prompter.texts().isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a .cpp, so its generated .moc has to be included after it.
QTEST_MAIN(TestChildRecordListings)
#include "tst_childrecordlistings.moc"
