// The contracts signed listings (TForm51 and TForm55) and the used and available value listing
// (TForm86): their statements per panel state, run on a real database; each contract's balance
// against the contract row's own calculation; messages and stops; the sheets in both layouts read
// back cell by cell; the printed reports read back.
#include "ContractsSignedListings.h"
#include "UsedAvailableListings.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "dateedit/DateEdit.h"
#include "startup/SharedState.h"
#include "values/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// These values index ListingState::values, so their order has to follow the order of the panel's
// inputs in each listing's declaration. The last entry of each enum is the count used to size the
// vector.
enum Signed { SPeriod, SUnit, SType, STypeBy, SAmendments, SApostilles, SignedCount };
enum Analytic { APeriod, APhase, AUnit, AEntity, AnalyticCount };
enum UsedAvailable { UPeriod, UPhase, UClosed, USuspended, UsedAvailableCount };

// The tests compare the statement text exactly, so the line breaks and trailing spaces in these
// constants matter. The joins stand in the where clause: a contract without a matching entity row
// or unit row would not be listed, which is why the fixture fills both tables.
const QString kSignedSelect = QStringLiteral(
    "select Registro.*, Entidade.Tipo as TipoE, UnidadeNegocio.Tipo as TipoU from Registro, Entidade, UnidadeNegocio \n"
    " where (Registro.Entidade=Entidade.Entidade) and (Registro.UnidadeNegocio=UnidadeNegocio.Unidade) \n"
    " and (Registro.DataCelebra>= :vDat) and (Registro.DataCelebra<= :vDet) ");
// Sorting by unit and then by signing date puts 001/2025 and 003/2025, both of OBRAS, before
// 002/2025 of SAUDE, although 002/2025 was signed earlier than 003/2025.
const QString kSignedOrder = QStringLiteral("\n order By Registro.UnidadeNegocio, Registro.DataCelebra");
// This listing reads REGISTRO alone, without joins, so its column names need no table prefix.
const QString kAnalyticSelect =
    QStringLiteral("Select * from Registro\n\n where (DataCelebra >= :vDat) and (DataCelebra <= :vDet)");
const QString kAnalyticOrder = QStringLiteral("\n order by UnidadeNegocio, Entidade, Ano, Contrato");
// Limits the list to the units that RESTRITO grants the user. It is expected for user type "O" and
// left out for type "A"; in the fixture MARIA has OBRAS alone.
const QString kRestriction =
    QStringLiteral("\n and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
// The date an empty date edit is expected to bind. As a start it lets every signed contract of the
// fixture through; as an end it lets none through. It is also day 0 of the serial numbers used for
// dates in the Excel layout.
const QDate kZero(1899, 12, 30);
const QDate kMarch1(2025, 3, 1), kMarch31(2025, 3, 31);

ListingState signedPanel(const QString& userType = QStringLiteral("O"))
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = userType;
    s.values.resize(SignedCount);
    s.values[SPeriod].active = true;
    s.values[SPeriod].from = kMarch1;
    s.values[SPeriod].to = kMarch31;
    s.values[SUnit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[SType].text = QStringLiteral("Todos os tipos de entidade");
    s.values[STypeBy].choice = 0;
    return s;
}

// The same for TForm55. An active phase input means that the filter applies, that is, that the box
// for all phases has been cleared; here it is off, so every phase is listed.
ListingState analyticPanel(const QString& userType = QStringLiteral("O"))
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = userType;
    s.values.resize(AnalyticCount);
    s.values[APeriod].active = true;
    s.values[APeriod].from = kMarch1;
    s.values[APeriod].to = kMarch31;
    s.values[APhase].active = false;
    s.values[AUnit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[AEntity].text = QStringLiteral("Todas as entidades");
    return s;
}

ListingState usedAvailablePanel(const QString& userType = QStringLiteral("A"))
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = userType;
    s.values.resize(UsedAvailableCount);
    s.values[UPeriod].from = QDate(2025, 4, 1);
    s.values[UPeriod].to = QDate(2025, 4, 30);
    return s;
}

// One balance case of the fixture: a contract with the same child rows as every other case.
struct BalanceCase {
    const char* contrato;
    // Goes into CONSIDERAAGPG and chooses which sum counts as used: 0 scheduled payments, 1 paid
    // payments, 2 everything programmed, 3 what is programmed and paid, 4 all payments, 5
    // commitment notes. A null is expected to act as 0, and 7 stands for a code outside the list.
    QVariant agpg;
    // Goes into CONSIDERABRUTO: "S" takes payments at their gross value, "N" takes off fines and
    // deductions.
    const char* bruto;
    // Goes into CONSIDERAEMBARQ. For a contract type with UTILIZAEMBARQUE "S", 1 counts all
    // shipments (350 + 50 = 400) and 2 the paid ones (50), whatever the code in agpg: BE1 has code
    // 7 and still uses 400. With 0, or with a type that has no shipments as in BX1, the agpg code
    // decides and gives 180.
    QVariant embarq;
    const char* tipo;
    std::optional<double> used;   // none: the used and available values are empty
};

// Every case has: a scheduled unpaid payment of 100 with a fine of 10, a paid one of 200 less 20,
// a registered one of 50; notes of 400 created and 30 annulled; programmed 300 unpaid and 120
// paid; shipments of 350 unpaid and 50 paid. TOTALCT is 1000.
const QVector<BalanceCase>& balanceCases()
{
    // The expected figures follow from the shared child rows. Code 0 gives 100, or 100 - 10 = 90
    // net; code 1 gives 200, or 200 - 20 = 180 net. Code 2 gives 300 + 120 = 420 and code 3 the
    // 120 already paid. Code 4 gives 100 + 200 + 50 = 350, or 90 + 180 + 50 = 320 net. Code 5
    // gives 400 - 30 = 370. Changing a child row in initTestCase() means working these out again.
    static const QVector<BalanceCase> cases{
        {"B00N/2025", 0, "N", QVariant(), "Serviços", 90},    {"B00S/2025", 0, "S", QVariant(), "Serviços", 100},
        {"B01N/2025", 1, "N", QVariant(), "Serviços", 180},   {"B01S/2025", 1, "S", QVariant(), "Serviços", 200},
        {"B02S/2025", 2, "S", QVariant(), "Serviços", 420},   {"B03S/2025", 3, "S", QVariant(), "Serviços", 120},
        {"B04N/2025", 4, "N", QVariant(), "Serviços", 320},   {"B04S/2025", 4, "S", QVariant(), "Serviços", 350},
        {"B05S/2025", 5, "S", QVariant(), "Serviços", 370},   {"B07S/2025", 7, "S", QVariant(), "Serviços", std::nullopt},
        {"BNUL/2025", QVariant(), "S", QVariant(), "Serviços", 100},
        {"BE1/2025", 7, "S", 1, "Importação", 400},            {"BE2/2025", 1, "S", 2, "Importação", 50},
        {"BE0/2025", 1, "N", 0, "Importação", 180},            {"BX1/2025", 1, "N", 1, "Serviços", 180},
    };
    // The list is static, so the reference stays valid for every caller and initTestCase() and the
    // tests read the same cases. Other tests also use its size, 15, in their expected row counts.
    return cases;
}

// The calculated fields that the listing and the contract row must agree on, field by field. VALOR
// is the value still available, as the balance test checks it against 1000 less the used amount.
const QStringList kFigures{"TOTAGENDADOS", "TOTPAGO", "TOTREGISTRADOS", "TOTPROG", "TOTPROGP",
                           "TOTEMBARQUE", "TOTEMBARQUEP", "TOTUTILIZADO", "VALOR", "IRF"};

// Builds an expected amount through Money, so that the comparison with a dataset field does not
// set a bare double against it.
QVariant money(double v)
{
    return QVariant::fromValue(Money::fromDouble(v).value());
}

} // namespace

// Lets a ListingState travel through the test tables with addColumn() and QFETCH. The macro has to
// stand outside the anonymous namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(ListingState)

class TestContractsSigned : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests; if it fails, Qt Test does not run them. init() and cleanup(), in
    // contrast, run around every data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signedStatementPerPanelState_data();
    void signedStatementPerPanelState();
    void analyticStatementPerPanelState_data();
    void analyticStatementPerPanelState();

    void balanceEqualsTheContractRowCalculation_data();
    void balanceEqualsTheContractRowCalculation();
    void messagesAndStops();
    void analyticPhaseBoxAndItsLine();
    void signedSheetCellByCell_data();
    void signedSheetCellByCell();
    void analyticSheetCellByCell_data();
    void analyticSheetCellByCell();
    void signedReportWithUnitAmendmentsAndTotals();
    void analyticReportGroupsAndTotals();

    void usedAvailableStatementPerPanelState_data();
    void usedAvailableStatementPerPanelState();
    void usedAvailablePanelAndSheet_data();
    void usedAvailablePanelAndSheet();
    void usedAvailableReport_data();
    void usedAvailableReport();

private:
    std::unique_ptr<ListingReportWindow> window(const ListingDeclaration& d, const QString& type = QStringLiteral("O"));
    void typeMarch(ListingReportWindow& w);
    // Runs a built statement on the test database and returns the contract numbers in the order
    // the database gives them.
    QStringList contractsOf(const ListingQuery& q);

    // Shared by all tests. The rows are inserted in initTestCase() and no test here adds or
    // changes one afterwards, so the tests can rely on fixed counts and run in any order.
    TestDatabase m_db;
    // The connection is kept by name; the tests fetch the handle with QSqlDatabase::database()
    // when they need it.
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    // Filled through the hooks with the files that an export opens. messagesAndStops() uses it to
    // see that a stopped export opened nothing.
    QStringList m_opened;
};

// Builds the whole data set as one list of table and row pairs and inserts it at the end in list
// order. Signing months keep the groups apart: fillers in January, balance cases in February, the
// detailed contracts in March and the phase cases in April. A new contract must go into the month
// whose counts and expected lists are meant to change.
void TestContractsSigned::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    // This name is what cell A1 of each exported sheet must show. It is an update, so it relies on
    // the test database already holding a CONFIGURA row.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // The three March contracts carry the expected figures of the sheets and reports. 001/2025
    // uses paid payments at gross value: 300 of 1200, leaving 900. 002/2025 has code 7, so its
    // used and available values stay empty. 003/2025 has code 4 but no payments, so it uses 0 and
    // keeps 300. The first has no end date, and its texts mix RTF with plain Windows-1252 bytes to
    // exercise both ways of reading them.
    QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"TIPO", "MUNICIPAL"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}, {"TIPO", "ESTADUAL"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"TIPOENTIDADE", {{"TIPO", "ESTADUAL"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}, {"TIPO", "ESTADUAL"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"CODIGO", "A01"}, {"CNPJCPF", "12.345.678/0001-90"},
                           {"ENDERECO", "Rua Um, 10"}, {"BAIRRO", "Centro"}, {"CIDADE", "Campinas"}, {"ESTADO", "SP"},
                           {"TELEFONE", "(19) 3333-0000"}}},
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"FASES", {{"NUMERO", 7}, {"FASE", "Encerrado"}}},
        {"MOEDA", {{"DESCRICAO", "Real"}, {"SIMBOLO", "R$"}}},
        {"TIPO", {{"TIPO", "Serviços"}, {"UTILIZAEMBARQUE", "N"}}},
        {"TIPO", {{"TIPO", "Importação"}, {"UTILIZAEMBARQUE", "S"}}},
        // The contracts signed in March 2025.
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"TIPO", "Serviços"}, {"NATUREZADESP", "3.3.90.39"}, {"PROCESSO2", "PROC-10"},
                      {"OBJETO", QByteArray("{\\rtf1\\ansi Limpeza \\b predial\\b0\\par e jardins}")},
                      {"OBSERVACAO", QByteArray("{\\rtf1\\ansi Sem \\i ressalvas\\i0}")}, {"CRITERIOS", QByteArray("Menor pre\xe7o")},
                      {"QUALIFICA", QByteArray("{\\rtf1\\ansi Empresa \\b habilitada\\b0}")}, {"LOCAL", "ARQUIVO 1"},
                      {"CONTATO", "João"}, {"DATACELEBRA", QDate(2025, 3, 5)}, {"DATAPUBLICA", QDate(2025, 3, 7)},
                      {"DTINICIO", QDate(2025, 3, 10)}, {"VLCONTINICIAL", 1000}, {"TOTALCT", 1200}, {"ATIVO", 5},
                      {"MOEDA", "Real"}, {"CONSIDERAAGPG", 1}, {"CONSIDERABRUTO", "S"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"TIPO", "Importação"}, {"DATACELEBRA", QDate(2025, 3, 20)}, {"DTINICIO", QDate(2025, 3, 20)},
                      {"DTFINAL", QDate(2026, 3, 19)}, {"VLCONTINICIAL", 500}, {"TOTALCT", 500}, {"ATIVO", 7},
                      {"CONSIDERAAGPG", 7}, {"CONSIDERABRUTO", "S"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "003/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"TIPO", "Serviços"}, {"DATACELEBRA", QDate(2025, 3, 25)}, {"DTINICIO", QDate(2025, 4, 1)},
                      {"DTFINAL", QDate(2025, 12, 31)}, {"VLCONTINICIAL", 300}, {"TOTALCT", 300}, {"ATIVO", 5},
                      {"CONSIDERAAGPG", 4}, {"CONSIDERABRUTO", "S"}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "1"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 15)}, {"VALOR", 300}, {"PAGTO", QDate(2025, 3, 30)}}},
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"ADITIVO", "01/2025"},
                      {"DTINICIO", QDate(2025, 6, 1)}, {"DTFINAL", QDate(2025, 12, 31)}, {"TIPO", "A"},
                      {"VLCONTRATUAL", 1000}, {"VLADITIVO", 200}, {"DESCRICAO", QByteArray("{\\rtf1\\ansi Acr\\'e9scimo de \\b \\'e1rea\\b0}")}}},
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"ADITIVO", "02/2025"},
                      {"DTINICIO", QDate(2025, 7, 1)}, {"TIPO", "X"}, {"VLCONTRATUAL", 1200}, {"VLADITIVO", 99},
                      {"DESCRICAO", QByteArray("Tipo desconhecido")}}},
        {"APOSTILAMENTO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"REFERENTE", "AP1"},
                           {"DATA", QDate(2025, 8, 1)}, {"STATUS", "V"}, {"VALOR", 50}, {"NUMERO", "N-1"}}},
    };
    // The balance cases, signed in February, with the same child rows each.
    for (const BalanceCase& b : balanceCases()) {
        // The key columns are shared by the contract and all of its child rows, so the rows of one
        // case cannot slip into another's sums.
        const QVariantMap key{{"ANO", 2025}, {"CONTRATO", b.contrato}, {"ENTIDADE", "ALFA LTDA"}};
        QVariantMap r = key;
        r.insert({{"UNIDADENEGOCIO", "OBRAS"}, {"TIPO", b.tipo}, {"DATACELEBRA", QDate(2025, 2, 10)}, {"TOTALCT", 1000},
                  {"CONSIDERAAGPG", b.agpg}, {"CONSIDERABRUTO", b.bruto}, {"CONSIDERAEMBARQ", b.embarq}});
        rows.append({"REGISTRO", r});
        // Appends to the common list, after the contract's own row, so each contract is inserted
        // before the rows that refer to it.
        auto child = [&](const char* table, const QVariantMap& values) {
            QVariantMap m = key;
            m.insert(values);
            rows.append({QString::fromLatin1(table), m});
        };
        // Which dates a payment has decides which sums it enters: this one has a scheduled date
        // and no payment date, the next has a payment date, and the third has neither and counts
        // just as registered.
        child("PAGAMENTOS", {{"NOTAFISCAL", "1"}, {"SEQ", 1}, {"DATA", QDate(2025, 2, 1)}, {"VALOR", 100}, {"MULTAS", 10},
                             {"AGENDADO", QDate(2025, 2, 20)}});
        child("PAGAMENTOS", {{"NOTAFISCAL", "2"}, {"SEQ", 1}, {"DATA", QDate(2025, 2, 2)}, {"VALOR", 200}, {"DEDUZ1V", 20},
                             {"PAGTO", QDate(2025, 2, 25)}});
        child("PAGAMENTOS", {{"NOTAFISCAL", "3"}, {"SEQ", 1}, {"DATA", QDate(2025, 2, 3)}, {"VALOR", 50}});
        // The event decides the sign of a commitment note: 400 created less 30 annulled leaves
        // 370.
        child("NOTAEMPENHO", {{"NUMERO", "NE1"}, {"VALOR", 400}, {"EVENTO", "Criação"}});
        child("NOTAEMPENHO", {{"NUMERO", "NE2"}, {"VALOR", 30}, {"EVENTO", "Anulação"}});
        // The first programmed row has no PAGTO and the second has one, which separates code 2,
        // counting both, from code 3, counting the second. The two shipments below differ in the
        // same way.
        child("PROGRAMAPAG", {{"DATA", QDate(2025, 2, 5)}, {"NUMORDEM", "1"}, {"VALOR", 300}});
        child("PROGRAMAPAG", {{"DATA", QDate(2025, 2, 6)}, {"NUMORDEM", "2"}, {"VALOR", 120}, {"PAGTO", QDate(2025, 2, 7)}});
        child("EMBARQUE", {{"NUMERO", 1}, {"VALOR", 350}});
        child("EMBARQUE", {{"NUMERO", 2}, {"VALOR", 50}, {"PAGTO", QDate(2025, 2, 8)}});
    }
    // More contracts of January, so that the list reads its sums grouped, as long lists do.
    for (int i = 1; i <= 20; ++i) {
        // The number is padded to two digits, giving F01/2025 to F20/2025.
        const QString contrato = QStringLiteral("F%1/2025").arg(i, 2, 10, QLatin1Char('0'));
        // The remainder by 6 spreads the fillers over codes 0 to 5, and odd numbers are gross
        // while even ones are net. F07/2025, for example, has code 1, gross payments and a total
        // of 700. They have no hand-written figures; the balance test compares them with the
        // contract row's own calculation.
        rows.append({"REGISTRO", {{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                                  {"TIPO", "Serviços"}, {"DATACELEBRA", QDate(2025, 1, 15)}, {"TOTALCT", 100 * i},
                                  {"CONSIDERAAGPG", i % 6}, {"CONSIDERABRUTO", i % 2 ? "S" : "N"}}});
        // Every filler payment is paid, and every third one lacks a scheduled date. Most rows are
        // thus both scheduled and paid, a mix that the balance cases do not have.
        rows.append({"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", "BETA SA"}, {"NOTAFISCAL", "9"},
                                    {"SEQ", 1}, {"DATA", QDate(2025, 1, 20)}, {"VALOR", 10 * i}, {"MULTAS", 1},
                                    {"PAGTO", QDate(2025, 1, 21)}, {"AGENDADO", i % 3 ? QVariant(QDate(2025, 1, 22)) : QVariant()}}});
    }
    // Signed in April, one per phase the exclusions tell apart, and one never signed.
    for (const auto& [contrato, ativo] : QVector<QPair<const char*, QVariant>>{
             {"E01/2025", 1}, {"E05/2025", 5}, {"E99/2025", 999}, {"ENUL/2025", QVariant()}, {"ESEM/2025", 5}}) {
        // The phase may be a null QVariant, which leaves ATIVO null for ENUL/2025. That contract
        // shows how the phase conditions treat a missing phase.
        QVariantMap r{{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"TIPO", "Serviços"}, {"TOTALCT", 100}, {"ATIVO", ativo}};
        // Wrapping the name in a QByteArray compares the characters; two plain char pointers would
        // be compared by address. The contract skipped here keeps a null signing date and must
        // stay out of every listing.
        if (QByteArray(contrato) != "ESEM/2025")
            r.insert(QStringLiteral("DATACELEBRA"), QDate(2025, 4, 2));
        rows.append({"REGISTRO", r});
    }
    // A row that fails to insert stops the set-up and names its table and contract, so that later
    // tests do not fail on counts with no visible cause.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table + QLatin1Char(' ') + row.value("CONTRATO").toString()));
    // Installed last, once the data is in. The hooks keep pointers or references to members of
    // this object, and cleanupTestCase() removes them before it is destroyed.
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

void TestContractsSigned::cleanupTestCase()
{
    removeListingHooks();
}

// Messages and opened files left by the previous data row would otherwise be counted against the
// next one.
void TestContractsSigned::init()
{
    m_prompter.clear();
    m_opened.clear();
}

// The tests install preview handlers that capture local variables by reference. Clearing the
// handler here, which also happens after a failed check, keeps a later print from calling into a
// finished test.
void TestContractsSigned::cleanup()
{
    setReportPreviewHandler({});
}

// Opens a listing window on the shared connection for the given user type. The caller owns the
// window, and it closes when the pointer goes out of scope.
std::unique_ptr<ListingReportWindow> TestContractsSigned::window(const ListingDeclaration& d, const QString& type)
{
    return showListing(d, m_state, m_connection, type);
}

void TestContractsSigned::typeMarch(ListingReportWindow& w)
{
    w.dateEdit(QStringLiteral("DateEdit1"))->setDateValue(kMarch1);
    w.dateEdit(QStringLiteral("DateEdit2"))->setDateValue(kMarch31);
}

QStringList TestContractsSigned::contractsOf(const ListingQuery& q)
{
    QSqlQuery s(QSqlDatabase::database(m_connection));
    // A failure is returned as a one-entry list. An empty list would look like a valid empty
    // result, while this text shows up in the failed comparison.
    if (!s.prepare(q.sql))
        return {QStringLiteral("prepare failed")};
    // The parameters carry bare names, so the colon is added here. Binding by name lets one value
    // serve a placeholder that occurs more than once in the statement.
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec())
        return {QStringLiteral("exec failed")};
    QStringList out;
    // The order of the rows is kept, so comparing the result also checks the order by clause.
    while (s.next())
        out << s.value(s.record().indexOf(QStringLiteral("CONTRATO"))).toString();
    return out;
}

// Each row gives a panel state, the exact statement and parameters it must produce, and the
// contracts that statement must find. A wrong condition thus shows up in the text, and a condition
// that is right as text but wrong on the data shows up in the contracts.
void TestContractsSigned::signedStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("contracts");
    const QPair<QString, QVariant> user{"USUARIO", QStringLiteral("MARIA")};
    const Params march{{"vDat", kMarch1}, {"vDet", kMarch31}};
    // The restriction comes after the panel's own conditions and before the order, and its
    // parameter comes last.
    const QString restricted = kSignedSelect + kRestriction + kSignedOrder;

    // Streaming s into a row stores a copy, so the same variable can be changed for the next row
    // without touching the earlier ones.
    ListingState s = signedPanel();
    QTest::newRow("operator: his units only") << s << restricted << (march + Params{user})
                                              << QStringList{"001/2025", "003/2025"};
    s = signedPanel(QStringLiteral("A"));
    QTest::newRow("administrator: every unit") << s << kSignedSelect + kSignedOrder << march
                                               << QStringList{"001/2025", "003/2025", "002/2025"};

    // The type applies to the entity and the unit, to one of them, as the radio says.
    const Params municipal{{"vTipo", QStringLiteral("MUNICIPAL")}};
    s.values[SType].text = QStringLiteral("MUNICIPAL");
    // The placeholder stands twice in the statement but once in the parameter list. 001/2025 alone
    // has both an entity and a unit of type MUNICIPAL.
    QTest::newRow("type of unit and entity")
        << s << kSignedSelect + "\n and (Entidade.Tipo = :vTipo)  and (UnidadeNegocio.Tipo = :vTipo)" + kSignedOrder
        << (march + municipal) << QStringList{"001/2025"};
    s.values[STypeBy].choice = 1;
    QTest::newRow("type of the entity only") << s << kSignedSelect + "\n and (Entidade.Tipo = :vTipo) " + kSignedOrder
                                             << (march + municipal) << QStringList{"001/2025"};
    s.values[STypeBy].choice = 2;
    // OBRAS is MUNICIPAL, so 003/2025 comes in although its entity, BETA SA, is ESTADUAL.
    QTest::newRow("type of the unit only") << s << kSignedSelect + "\n and (UnidadeNegocio.Tipo = :vTipo) " + kSignedOrder
                                           << (march + municipal) << QStringList{"001/2025", "003/2025"};

    // Starts from a fresh panel so that the type filter of the rows above does not carry over.
    s = signedPanel(QStringLiteral("A"));
    s.values[SUnit].text = QStringLiteral("SAUDE");
    QTest::newRow("one unit") << s << kSignedSelect + "\n and (Registro.UnidadeNegocio = :vUnidade)" + kSignedOrder
                              << (march + Params{{"vUnidade", QStringLiteral("SAUDE")}}) << QStringList{"002/2025"};

    // Empty date edits stand for their zero date.
    s = signedPanel(QStringLiteral("A"));
    // With the zero date as start and 28 February as end, the list holds the January fillers and
    // the February cases. The expected list is left empty because the test counts these rows.
    s.values[SPeriod].from = QDate();
    s.values[SPeriod].to = QDate(2025, 2, 28);
    QTest::newRow("empty start: no lower bound") << s << kSignedSelect + kSignedOrder
                                                 << Params{{"vDat", kZero}, {"vDet", QDate(2025, 2, 28)}}
                                                 << QStringList();
    // The start is still empty here, so both bounds are the zero date and nothing was signed on
    // that day.
    s.values[SPeriod].to = QDate();
    QTest::newRow("empty end: no contract") << s << kSignedSelect + kSignedOrder << Params{{"vDat", kZero}, {"vDet", kZero}}
                                            << QStringList();
}

void TestContractsSigned::signedStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, contracts);
    // The statement is built from the declaration and the state alone, without a window, so the
    // rows can describe panel states directly.
    const ListingQuery q = buildListingQuery(contractsSignedListing(), state);
    QVERIFY(q.error.isEmpty());
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QStringList got = contractsOf(q);
    // The period rows without a lower bound are many: the February ones are counted, not named.
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("empty start"))) {
        // 15 balance cases of February and 20 fillers of January make 35. The March contract
        // checked next proves that the upper bound still holds.
        QCOMPARE(got.size(), int(balanceCases().size()) + 20);
        QVERIFY(!got.contains(QStringLiteral("001/2025")));
        return;
    }
    QCOMPARE(got, contracts);
}

// Works like the table for the signed listing, with the phase, unit and entity inputs in place of
// the type. The order by unit, entity, year and contract also gives 001, 003, 002, since ALFA LTDA
// comes before BETA SA within OBRAS.
void TestContractsSigned::analyticStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("contracts");
    const QPair<QString, QVariant> user{"USUARIO", QStringLiteral("MARIA")};
    const Params march{{"vDat", kMarch1}, {"vDet", kMarch31}};

    ListingState s = analyticPanel();
    QTest::newRow("operator: his units only") << s << kAnalyticSelect + kRestriction + kAnalyticOrder << (march + Params{user})
                                              << QStringList{"001/2025", "003/2025"};
    s = analyticPanel(QStringLiteral("A"));
    QTest::newRow("administrator: every unit") << s << kAnalyticSelect + kAnalyticOrder << march
                                               << QStringList{"001/2025", "003/2025", "002/2025"};

    // The box cleared with no phase picked filters by phase 0; a pick binds its number.
    s.values[APhase].active = true;
    // The code was never set and is bound as 0. The March contracts have phases 5 and 7, so none
    // is found.
    QTest::newRow("phase box cleared, nothing picked")
        << s << kAnalyticSelect + "\n and (Ativo = :nAtivo) " + kAnalyticOrder << (march + Params{{"nAtivo", 0}})
        << QStringList();
    s.values[APhase].code = 7;
    QTest::newRow("phase picked") << s << kAnalyticSelect + "\n and (Ativo = :nAtivo) " + kAnalyticOrder
                                  << (march + Params{{"nAtivo", 7}}) << QStringList{"002/2025"};

    // The phase input is still active from the rows above, so all three conditions apply together.
    // OBRAS and BETA SA with phase 5 leave 003/2025.
    s.values[AUnit].text = QStringLiteral("OBRAS");
    s.values[AEntity].text = QStringLiteral("BETA SA");
    s.values[APhase].code = 5;
    QTest::newRow("phase, unit and entity in that order")
        << s
        << kAnalyticSelect + "\n and (Ativo = :nAtivo) \n and (UnidadeNegocio = :vNegocio)\n and (Entidade = :vEntidade)" +
               kAnalyticOrder
        << (march + Params{{"nAtivo", 5}, {"vNegocio", QStringLiteral("OBRAS")}, {"vEntidade", QStringLiteral("BETA SA")}})
        << QStringList{"003/2025"};

    s = analyticPanel(QStringLiteral("A"));
    // The start stays at 1 March while the empty end becomes the zero date, so the range is
    // reversed and finds nothing.
    s.values[APeriod].to = QDate();
    QTest::newRow("empty end: no contract") << s << kAnalyticSelect + kAnalyticOrder
                                            << Params{{"vDat", kMarch1}, {"vDet", kZero}} << QStringList();
}

void TestContractsSigned::analyticStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, contracts);
    const ListingQuery q = buildListingQuery(contractsSignedAnalyticListing(), state);
    QVERIFY(q.error.isEmpty());
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    // Compares contents and order. The expected lists are complete, including the empty ones, so
    // no row needs a branch of its own here.
    QCOMPARE(contractsOf(q), contracts);
}

void TestContractsSigned::balanceEqualsTheContractRowCalculation_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("TForm51") << "TForm51";
    QTest::newRow("TForm55") << "TForm55";
    // Every signed contract: its "Todos" box is ticked when the window opens.
    QTest::newRow("TForm86") << "TForm86";
}

// Checks the balance twice. First every listed contract is compared with CalculaSaldoContrato()
// run on its own row, which shows that the grouped reads and the single calculation agree. Then
// the balance cases are compared with figures worked out by hand, which would catch a mistake
// common to both.
void TestContractsSigned::balanceEqualsTheContractRowCalculation()
{
    QFETCH(QString, form);
    const ListingDeclaration d = form == QLatin1String("TForm51") ? contractsSignedListing()
        : form == QLatin1String("TForm55")                        ? contractsSignedAnalyticListing()
                                                                  : usedAvailableListing();
    // The administrator type leaves the unit restriction out, so contracts of both units are
    // listed and the list is long enough for the grouped reads.
    auto w = window(d, QStringLiteral("A"));
    QVERIFY(w);
    saveScreenshot(*w, form + QStringLiteral(".png"));
    // The whole year covers all 42 signed contracts: 20 in January, 15 in February, 3 in March and
    // 4 in April. TForm86 ignores these dates but lists the same ones, as it leaves out the
    // contract never signed.
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 1, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 12, 31));
    QVERIFY(w->Filtro());
    QueryDataset* q = w->query();
    // Longer than a handful of contracts: the sums come from the grouped reads.
    QVERIFY(q->recordCount() > ContractListBalance::PerContractLimit);

    // The reference reads all of REGISTRO without filters, so each contract that the window lists
    // can be looked up in it.
    QueryDataset reference(QStringLiteral("select * from REGISTRO"));
    reference.setConnectionName(m_connection);
    declareContractBalanceFields(reference);
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    // The fields are declared and the calculation is attached before open(), so that the rows are
    // read with both in place. The lambda holds its own copy of the connection handle.
    reference.onCalcFields = [db](Dataset& d) { CalculaSaldoContrato(d, db, QDate::currentDate()); };
    QVERIFY(reference.open());
    // The two datasets are sorted differently, so rows are matched by contract number. The number
    // alone is enough because no two contracts of the fixture share one.
    QHash<QString, int> rowOf;
    for (int r = 0; r < reference.recordCount(); ++r)
        rowOf.insert(reference.value(r, reference.fieldIndex(QStringLiteral("CONTRATO"))).toString(), r);

    for (int r = 0; r < q->recordCount(); ++r) {
        const QString contrato = q->value(r, q->fieldIndex(QStringLiteral("CONTRATO"))).toString();
        QVERIFY(rowOf.contains(contrato));
        // A mismatch is reported with the contract, the field and both values, since one failed
        // comparison among hundreds would otherwise say little.
        for (const QString& f : kFigures)
            QVERIFY2(q->value(r, q->fieldIndex(f)) == reference.value(rowOf[contrato], reference.fieldIndex(f)),
                     qPrintable(contrato + QLatin1Char(' ') + f + QLatin1String(": ") +
                                q->value(r, q->fieldIndex(f)).toString() + QLatin1String(" / ") +
                                reference.value(rowOf[contrato], reference.fieldIndex(f)).toString()));
    }
    // What each case uses, by its code, its gross or net payments and the shipment override.
    QHash<QString, int> listed;
    for (int r = 0; r < q->recordCount(); ++r)
        listed.insert(q->value(r, q->fieldIndex(QStringLiteral("CONTRATO"))).toString(), r);
    for (const BalanceCase& b : balanceCases()) {
        // The default -1 turns a missing case into a failure; without it, a missing key would
        // return row 0 and check the wrong contract.
        const int r = listed.value(QString::fromLatin1(b.contrato), -1);
        QVERIFY2(r >= 0, b.contrato);
        const QVariant used = q->value(r, q->fieldIndex(QStringLiteral("TOTUTILIZADO")));
        const QVariant available = q->value(r, q->fieldIndex(QStringLiteral("VALOR")));
        if (!b.used) {
            // With a code outside the list both values must be null, not 0: an unknown use must
            // not look like a contract that is still untouched.
            QVERIFY2(used.isNull() && available.isNull(), b.contrato);
            continue;
        }
        QVERIFY2(used == money(*b.used), qPrintable(QString::fromLatin1(b.contrato) + QLatin1Char(' ') + used.toString()));
        // Each case has a total of 1000, so B04N/2025, which uses 320, must have 680 left.
        QVERIFY2(available == money(1000 - *b.used), b.contrato);
    }
}

// Prints and then exports each listing once with an empty result and once with a statement that
// cannot run. Each action should tell the user once, which is why every expected list holds its
// message twice.
void TestContractsSigned::messagesAndStops()
{
    struct Case {
        QString name;
        ListingDeclaration declaration;
        QDate to;
        // Whether Imprime() still reaches the preview after its message.
        bool previewed;
        QStringList texts;
    };
    ListingDeclaration brokenSigned = contractsSignedListing();
    // Renames the column inside the declared select, so the statement fails when it runs. The
    // replaced text must match the declaration exactly; if it did not, nothing would be replaced
    // and the listing would work.
    brokenSigned.select.replace(QStringLiteral("Entidade.Tipo as TipoE"), QStringLiteral("Entidade.NAOEXISTE as TipoE"));
    ListingDeclaration brokenAnalytic = contractsSignedAnalyticListing();
    brokenAnalytic.select = QStringLiteral("Select * from NAOEXISTE");
    const QString signedEmpty = QStringLiteral("Não existem contratos celebrados nesse período");
    const QString signedFailed = QStringLiteral("Não houve possibilidade de gerar a tabela de contratos celebrados.");
    const QString analyticEmpty = QStringLiteral("Nenhum contrato na seleção");
    // An empty QDate as the end date becomes the zero date, which gives an empty period. The cases
    // with a broken select use 31 March, a valid end.
    const QVector<Case> cases{
        // The print goes on after telling that nothing was signed; the sheet stops.
        {"TForm51 empty", contractsSignedListing(), QDate(), true, {signedEmpty, signedEmpty}},
        {"TForm51 unreadable", brokenSigned, kMarch31, false, {signedFailed, signedFailed}},
        {"TForm55 empty", contractsSignedAnalyticListing(), QDate(), false, {analyticEmpty, analyticEmpty}},
        {"TForm55 unreadable", brokenAnalytic, kMarch31, false,
         QStringList(2, QStringLiteral("Não foi possível ler os dados do relatório."))},
    };
    for (const Case& c : cases) {
        // init() runs once for the whole function, so the messages have to be cleared between the
        // cases of this loop.
        m_prompter.clear();
        m_opened.clear();
        auto w = window(c.declaration, QStringLiteral("A"));
        QVERIFY(w);
        w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(kMarch1);
        w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(c.to);
        bool previewed = false;
        // The assignment also supplies the return value, so the handler records the call and
        // reports success without writing a file.
        setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
        w->Imprime();
        // An empty path is how Exporta() tells that it wrote no sheet.
        QVERIFY2(w->Exporta().isEmpty(), qPrintable(c.name));
        QVERIFY2(previewed == c.previewed, qPrintable(c.name));
        QVERIFY2(m_opened.isEmpty(), qPrintable(c.name));
        QCOMPARE(m_prompter.texts(), c.texts);
    }
}

// Follows the phase box through its three states: ticked at first, cleared without and then with a
// pick, and ticked again with the pick still in the list.
void TestContractsSigned::analyticPhaseBoxAndItsLine()
{
    auto w = window(contractsSignedAnalyticListing(), QStringLiteral("A"));
    QVERIFY(w);
    typeMarch(*w);
    QCheckBox* all = w->box(QStringLiteral("CheckBox2"));
    auto* phases = w->findChild<QComboBox*>(QStringLiteral("DBLookupListBox1"));
    QVERIFY(all && phases);
    QVERIFY(all->isChecked());
    QVERIFY(!phases->isEnabled());
    // Cleared without a pick: phase 0, which no March contract has.
    all->setChecked(false);
    QVERIFY(phases->isEnabled());
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->recordCount(), 0);
    const int closed = phases->findText(QStringLiteral("Encerrado"));
    QVERIFY(closed >= 0);
    // Setting the index from code does not emit activated(), which Qt sends for a user's choice.
    // The next line emits it by hand so that the window takes up the pick.
    phases->setCurrentIndex(closed);
    emit phases->activated(closed);
    QVERIFY(w->Filtro());
    // 002/2025 is the one March contract with phase 7, named Encerrado in FASES.
    QCOMPARE(w->query()->recordCount(), 1);
    // Ticked again: no phase filter, but the line still names the phase picked.
    all->setChecked(true);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A6").value, QStringLiteral("Fase: Encerrado"));
    // The data starts in row 9, below the headings in row 8, so a filled A11 means that all three
    // March contracts are back and no phase filter applies.
    QVERIFY(cells.contains(QStringLiteral("A11")));
}

void TestContractsSigned::signedSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Exports the same three contracts in both layouts. The Calc layout writes everything as text,
// already formatted, while the Excel layout writes numbers and dates as numeric cells. The table
// below gives both forms for each cell.
void TestContractsSigned::signedSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(contractsSignedListing(), QStringLiteral("A"));
    QVERIFY(w);
    typeMarch(*w);
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    // Looks at every cell, not just the text columns, so that RTF markup cannot get into the sheet
    // by way of a column the table below leaves out.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    // The same rows in both layouts.
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Contratos Celebrados"));
    QCOMPARE(cells.value("A3").value, QStringLiteral("Período: 01/03/2025 a 31/03/2025"));
    QCOMPARE(cells.value("A4").value, QStringLiteral("Tipo: Todos os tipos de entidade"));
    // Some captions differ between the layouts, in wording or in capitals. They are compared as
    // the sheets write them, so "Di Início" in the Calc layout is expected as it stands.
    const QStringList headings{
        "Ano", "Contrato", "Entidade", "Tipo de contrato", "Natureza da despesa", "Objeto",
        calc ? "Di Início" : "Dt Início", "Dt Término", "Vl Inicial", "Vl Contratual", "Observações", "Ativo", "Local",
        calc ? "Unidade de negócio" : "Unidade de Negócio", "Critérios", "Contato", "Qualificação",
        calc ? "Total agendado" : "Total Agendado", calc ? "Total programado" : "Total Programado", "Total Progr Pago",
        calc ? "Total embarque" : "Total Embarque", calc ? "Total embarq pag" : "Total Embarq Pag", "Total Utilizado",
        "Valor disponível"};
    // One letter for each of the 24 headings, A to X. The check on Y5 below shows that no further
    // column is written.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX");
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(letters[c] + QStringLiteral("5")).value, headings[c]);
    QVERIFY(!cells.contains(QStringLiteral("Y5")));

    // One cell in both layouts: the exact text for Calc, then whether Excel holds a number and the
    // value it must have.
    struct Expected {
        QString ref;
        QString calcText;
        bool excelNumber;
        QString excelValue;
    };
    // The serial number of a date is its distance in days from 30 December 1899, so 10 March 2025
    // becomes 45726.
    const double start = QDate(1899, 12, 30).daysTo(QDate(2025, 3, 10));
    // Row 6 holds 001/2025 with 1,200.00 - 300.00 = 900.00 available. Row 7 holds 003/2025, which
    // has used nothing and so shows 0.00 and the full 300.00. R6 is 0.00 because the one payment
    // of 001/2025 has no scheduled date.
    const QVector<Expected> first{
        {"A6", "2025", true, "2025"},
        {"B6", "001/2025", false, "001/2025"},
        {"C6", "ALFA LTDA", false, "ALFA LTDA"},
        {"D6", "Serviços", false, "Serviços"},
        {"E6", "3.3.90.39", false, "3.3.90.39"},
        {"F6", "Limpeza predial\ne jardins", false, "Limpeza predial\ne jardins"},
        {"G6", "10/03/2025", true, QString::number(start)},
        {"I6", "1,000.00", true, "1000"},
        {"J6", "1,200.00", true, "1200"},
        {"K6", "Sem ressalvas", false, "Sem ressalvas"},
        {"L6", "5", true, "5"},
        {"M6", "ARQUIVO 1", false, "ARQUIVO 1"},
        {"N6", "OBRAS", false, "OBRAS"},
        {"O6", "Menor preço", false, "Menor preço"},
        {"P6", "João", false, "João"},
        {"Q6", "Empresa habilitada", false, "Empresa habilitada"},
        {"R6", "0.00", true, "0"},
        {"W6", "300.00", true, "300"},
        {"X6", "900.00", true, "900"},
        // The unit's second contract, then the other unit's.
        {"B7", "003/2025", false, "003/2025"},
        {"W7", "0.00", true, "0"},
        {"X7", "300.00", true, "300"},
        {"B8", "002/2025", false, "002/2025"},
        {"L8", "7", true, "7"},
    };
    for (const Expected& e : first) {
        const ReadBack::Cell cell = cells.value(e.ref);
        if (calc) {
            QVERIFY2(cell.value == e.calcText, qPrintable(e.ref + QLatin1Char(' ') + cell.value));
            QVERIFY2(!cell.number, qPrintable(e.ref));
        } else {
            QVERIFY2(cell.number == e.excelNumber, qPrintable(e.ref));
            // Numbers are compared as doubles, so the way the sheet spells them, such as 1200 or
            // 1200.0, does not matter.
            if (e.excelNumber)
                QCOMPARE(cell.value.toDouble(), e.excelValue.toDouble());
            else
                QCOMPARE(cell.value, e.excelValue);
        }
    }
    // No end date, and a code outside the list: nothing written.
    for (const char* empty : {"H6", "W8", "X8", "A9"})
        QVERIFY2(!cells.contains(QString::fromLatin1(empty)), empty);
}

void TestContractsSigned::analyticSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Checks the TForm55 sheet, which has one more line above its headings and leaves the balance
// columns out. The unit is set to OBRAS to show both the filter and the line that names it.
void TestContractsSigned::analyticSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(contractsSignedAnalyticListing(), QStringLiteral("A"));
    QVERIFY(w);
    typeMarch(*w);
    // Types the unit into the list's edit field. That leaves 001/2025 and 003/2025, expected in
    // rows 9 and 10.
    w->list(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("OBRAS"));
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    // The lines stand in A1 to A6. The phase line ends after the colon and its space because no
    // phase was picked.
    const QStringList lines{"PREFEITURA DE TESTE", "Quorvane - Celebrados", "Período: 01/03/2025 a 31/03/2025",
                            "Unidade de negócio: OBRAS", "Entidade: Todas as entidades", "Fase: "};
    for (int r = 0; r < lines.size(); ++r)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(r + 1)).value, lines[r]);
    // A blank row separates these lines from the headings in row 8.
    QVERIFY(!cells.contains(QStringLiteral("A7")));
    const QStringList headings{"Ano", "Contrato", "Entidade", "Tipo de contrato", "Natureza da despesa", "Objeto",
                               "Dt Início", "Dt Término", "Vl Inicial", "Vl Contratual", "Observações", "Ativo", "Local",
                               calc ? "Unidade de negócio" : "Unidade de Negócio", "Critérios", "Contato", "Qualificação"};
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQ");
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(letters[c] + QStringLiteral("8")).value, headings[c]);
    // The balance is not exported.
    QVERIFY(!cells.contains(QStringLiteral("R8")));
    QVERIFY(!cells.contains(QStringLiteral("R9")));
    // By unit, entity, year and contract.
    QCOMPARE(cells.value("B9").value, QStringLiteral("001/2025"));
    QCOMPARE(cells.value("C9").value, QStringLiteral("ALFA LTDA"));
    QCOMPARE(cells.value("F9").value, QStringLiteral("Limpeza predial\ne jardins"));
    QCOMPARE(cells.value("B10").value, QStringLiteral("003/2025"));
    QCOMPARE(cells.value("C10").value, QStringLiteral("BETA SA"));
    QVERIFY(!cells.contains(QStringLiteral("A11")));
    // 003/2025 has an end date, unlike 001/2025, so its row is used for the date check. In the
    // Excel layout 31 December 2025 is the number 46022.
    const ReadBack::Cell end = cells.value("H10");
    QCOMPARE(end.number, !calc);
    QCOMPARE(end.value, calc ? QStringLiteral("31/12/2025")
                             : QString::number(QDate(1899, 12, 30).daysTo(QDate(2025, 12, 31))));
    const ReadBack::Cell initial = cells.value("I10");
    QCOMPARE(initial.number, !calc);
    QCOMPARE(initial.value, calc ? QStringLiteral("300.00") : QStringLiteral("300"));
}

// Prints the March contracts twice, first with the amendments and then with the apostilles, and
// reads whole lines back. 001/2025 has rows of both kinds, so each box can be checked to bring in
// its own block and leave the other out.
void TestContractsSigned::signedReportWithUnitAmendmentsAndTotals()
{
    auto w = window(contractsSignedListing(), QStringLiteral("A"));
    QVERIFY(w);
    typeMarch(*w);
    w->box(QStringLiteral("CheckBox2"))->setChecked(true);
    const QString path = m_dir.filePath(QStringLiteral("celebrados.pdf"));
    // Both prints write to the same path, so the second replaces the first. The first text is read
    // before that happens.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w->Imprime());
    const QString text = ReadBack::pdfText(path);
    // Returns the first line that contains the given text, with its spaces reduced to one, or an
    // empty string. Comparing the whole line also checks the column order and that nothing else
    // stands in it.
    auto lineWith = [&text](const QString& what) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.simplified().contains(what))
                return line.simplified();
        return QString();
    };
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE CONTRATOS CELEBRADOS")));
    QVERIFY(text.contains(QStringLiteral("Período: 01/03/2025 a 31/03/2025")));
    QVERIFY(text.contains(QStringLiteral("Tipo: Todos os tipos de entidade")));
    QCOMPARE(lineWith(QStringLiteral("UNIDADE DE NEGÓCIO OBRAS")), QStringLiteral("UNIDADE DE NEGÓCIO OBRAS Tipo: MUNICIPAL"));
    // The contract has no end date, which prints as INDETERMINADO. The amounts are the initial
    // value, the contract value, the used value and the rest: 1,200.00 - 300.00 = 900.00.
    QCOMPARE(lineWith(QStringLiteral("PROC-10")),
             QStringLiteral("05/03/25 001/2025 PROC-10 Serviços 10/03/2025 a INDETERMINADO R$ 1,000.00 1,200.00 300.00 900.00"));
    QCOMPARE(lineWith(QStringLiteral("NATUREZA DA DESPESA:")),
             QStringLiteral("NATUREZA DA DESPESA: 3.3.90.39 Tipo: MUNICIPAL Fase: Em execução"));
    QVERIFY(text.contains(QStringLiteral("Limpeza predial")));
    // The amendments of the one contract that has them; a type other than A, S, N is worth 0.
    QCOMPARE(text.count(QStringLiteral("ADITIVOS AO CONTRATO")), 1);
    // Type A adds its value to the contract's: 1,000.00 + 200.00 = 1,200.00.
    QCOMPARE(lineWith(QStringLiteral("01/2025 01/06/25")),
             QStringLiteral("01/2025 01/06/25 31/12/25 Acréscimo de área A 200.00 1,200.00"));
    QCOMPARE(lineWith(QStringLiteral("02/2025 01/07/25")), QStringLiteral("02/2025 01/07/25 Tipo desconhecido X 99.00 0.00"));
    QVERIFY(!text.contains(QStringLiteral("APOSTILAMENTOS DO CONTRATO")));
    // The contract with a code outside the list adds 0 to the totals.
    QVERIFY(lineWith(QStringLiteral("002/2025 Importação")).endsWith(QStringLiteral("19/03/2026 500.00 500.00")));
    // One total line for each unit. OBRAS adds 1,200 + 300 = 1,500, uses 300 and has 900 + 300 =
    // 1,200 left.
    const QStringList unitTotals = text.split(QLatin1Char('\n')).filter(QStringLiteral("Totais da unidade de negócio"));
    QCOMPARE(unitTotals.size(), 2);
    QCOMPARE(unitTotals[0].simplified(), QStringLiteral("Totais da unidade de negócio..... 1,500.00 300.00 1,200.00"));
    QCOMPARE(unitTotals[1].simplified(), QStringLiteral("Totais da unidade de negócio..... 500.00 0.00 0.00"));
    // The available total is 1,200.00 and not 2,000.00 - 300.00 = 1,700.00, because 002/2025 adds
    // its 500.00 to the contract values but nothing to the used or available ones.
    QCOMPARE(lineWith(QStringLiteral("Totais no período")), QStringLiteral("Totais no período..... 2,000.00 300.00 1,200.00"));

    // The apostilles alone.
    w->box(QStringLiteral("CheckBox2"))->setChecked(false);
    // The window stays open with its dates, so just the boxes change between the two prints.
    w->box(QStringLiteral("CheckBox3"))->setChecked(true);
    QVERIFY(w->Imprime());
    const QString second = ReadBack::pdfText(path);
    QVERIFY(!second.contains(QStringLiteral("ADITIVOS AO CONTRATO")));
    QCOMPARE(second.count(QStringLiteral("APOSTILAMENTOS DO CONTRATO")), 1);
    QVERIFY(second.contains(QStringLiteral("Variação do valor contratual")));
}

// Checks the totals at all three levels, entity, unit and period. Each line gives the initial,
// contract, used and available values in that order.
void TestContractsSigned::analyticReportGroupsAndTotals()
{
    auto w = window(contractsSignedAnalyticListing(), QStringLiteral("A"));
    QVERIFY(w);
    typeMarch(*w);
    const QString path = m_dir.filePath(QStringLiteral("analitico.pdf"));
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w->Imprime());
    const QString text = ReadBack::pdfText(path);
    // The lambda is called at once, so simplified is the finished list of lines. contains() on it
    // compares whole lines.
    auto simplified = [&text] {
        QStringList out;
        for (const QString& line : text.split(QLatin1Char('\n')))
            out << line.simplified();
        return out;
    }();
    QVERIFY(text.contains(QStringLiteral("Unidade de negócio: Todas as unidades de negócio")));
    QVERIFY(text.contains(QStringLiteral("Fase:")));
    QVERIFY(text.contains(QStringLiteral("12.345.678/0001-90")));
    QVERIFY(text.contains(QStringLiteral("Campinas")));
    QVERIFY(simplified.contains(QStringLiteral("Totais da entidade: ALFA LTDA 1,000.00 1,200.00 300.00 900.00")));
    QVERIFY(simplified.contains(QStringLiteral("Totais da entidade: BETA SA 300.00 300.00 0.00 300.00")));
    // The unit's line adds its two entities: 1,000 + 300, 1,200 + 300, 300 + 0 and 900 + 300. The
    // period's line then adds SAUDE, whose code outside the list leaves 0.00 as used and
    // available.
    QVERIFY(simplified.contains(QStringLiteral("Totais da unidade de Negócio: OBRAS 1,300.00 1,500.00 300.00 1,200.00")));
    QVERIFY(simplified.contains(QStringLiteral("Totais da unidade de Negócio: SAUDE 500.00 500.00 0.00 0.00")));
    QVERIFY(simplified.contains(QStringLiteral("Totais gerais do período: 1,800.00 2,000.00 300.00 1,200.00")));
    QVERIFY(text.contains(QStringLiteral("INDETERMINADO")));
}

// ---- used and available value (TForm86) ------------------------------------------------------------

void TestContractsSigned::usedAvailableStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("contracts");
    const QString select = QStringLiteral("Select * From Registro where (DataCelebra is not null)\n");
    // Both sides are compared as dates, so a time of day stored with the signing date cannot push
    // a contract out on the last day.
    const QString period = QStringLiteral("\n and (cast(DataCelebra as date) >= :vDat) and (cast(DataCelebra as date) <= :vDet)");
    const QString order = QStringLiteral("\n Order By Contrato");
    const Params april{{"vDat", QDate(2025, 4, 1)}, {"vDet", QDate(2025, 4, 30)}};
    // A comparison with null is never true in SQL, so without coalesce a contract that has no
    // phase would drop out of the list. Counted as 0, it differs from both excluded phases and
    // stays.
    const QString closed = QStringLiteral("\n and (coalesce(Ativo, 0) <> :encerrados)");
    const QString suspended = QStringLiteral("\n and (coalesce(Ativo, 0) <> :suspensos)");

    ListingState s = usedAvailablePanel();
    s.values[UPeriod].active = true;
    // The order is by contract number alone here, so the units mix and the four April contracts
    // come in the order of their names.
    QTest::newRow("April, every phase") << s << select + period + order << april
                                        << QStringList{"E01/2025", "E05/2025", "E99/2025", "ENUL/2025"};
    s.values[UClosed].active = true;
    s.values[USuspended].active = true;
    // A contract without a phase is neither closed nor suspended.
    QTest::newRow("April, neither closed nor suspended")
        << s << select + period + closed + suspended + order
        << (april + Params{{"encerrados", 1}, {"suspensos", 999}}) << QStringList{"E05/2025", "ENUL/2025"};
    s = usedAvailablePanel();
    s.values[UPeriod].active = true;
    s.values[UPhase].active = true;
    // The phase condition has no coalesce, unlike the two exclusions. ENUL/2025 therefore does not
    // match phase 0 and the list is empty.
    QTest::newRow("phase box cleared, nothing picked: phase 0")
        << s << select + period + "\n and (Ativo = :nAtivo)" + order << (april + Params{{"nAtivo", 0}}) << QStringList{};
    s.values[UPhase].code = 999;
    QTest::newRow("phase picked") << s << select + period + "\n and (Ativo = :nAtivo)" + order
                                  << (april + Params{{"nAtivo", 999}}) << QStringList{"E99/2025"};
    // March for a user of OBRAS: the other unit's contract is left out.
    s = usedAvailablePanel(QStringLiteral("O"));
    s.values[UPeriod].active = true;
    s.values[UPeriod].from = kMarch1;
    s.values[UPeriod].to = kMarch31;
    QTest::newRow("operator: his units only") << s << select + period + kRestriction + order
                                              << Params{{"vDat", kMarch1}, {"vDet", kMarch31}, {"USUARIO", QStringLiteral("MARIA")}}
                                              << QStringList{"001/2025", "003/2025"};
    // "Todos": the dates typed are ignored; the contract never signed is never listed.
    s = usedAvailablePanel();
    // The period input is not active in this state, so no date condition and no date parameters
    // are expected. The test counts these rows, hence the empty list.
    s.values[USuspended].active = true;
    QTest::newRow("every signed contract but the suspended")
        << s << select + suspended + order << Params{{"suspensos", 999}} << QStringList{};
}

void TestContractsSigned::usedAvailableStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, contracts);
    const ListingQuery q = buildListingQuery(usedAvailableListing(), state);
    QVERIFY(q.error.isEmpty());
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    const QStringList got = contractsOf(q);
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("every signed"))) {
        // 15 balance cases, 20 fillers, the 3 March contracts and 3 of April make 41. E99/2025 is
        // missing as suspended and ESEM/2025 as never signed.
        QCOMPARE(got.size(), int(balanceCases().size()) + 20 + 3 + 3);
        QVERIFY(!got.contains(QStringLiteral("E99/2025")) && !got.contains(QStringLiteral("ESEM/2025")));
        return;
    }
    QCOMPARE(got, contracts);
}

void TestContractsSigned::usedAvailablePanelAndSheet_data()
{
    QTest::addColumn<bool>("calc");
    QTest::addColumn<bool>("byPhase");   // every date, phase "Em execução"; else March, every phase
    QTest::addColumn<QVariantMap>("cells");   // reference -> text, or a number as a double
    QTest::addColumn<QStringList>("empty");
    const double march10 = QDate(1899, 12, 30).daysTo(QDate(2025, 3, 10));
    // The cells that all three exports share. Each row below copies them and adds what its layout
    // or filter changes; insert() replaces a cell that is already there.
    const QVariantMap common{{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Relatório UtilizadosxDisponíveis"},
                             {"A5", "Ano"}, {"B5", "Contrato"}, {"E5", "Natureza da despesa"}, {"F5", "Dt Início"},
                             {"G5", "Dt Término"}, {"H5", "Vl prev mensal"}, {"I5", "Vl Inicial"}, {"J5", "Vl Contratual"},
                             {"K5", "Ativo"}, {"L5", "Local"}, {"O5", "Disponível"}, {"B6", "001/2025"}, {"C6", "ALFA LTDA"},
                             {"D6", "Serviços"}, {"L6", "ARQUIVO 1"}, {"M6", "OBRAS"}};
    // In the Calc layout every expected value is a string, and its period line has no "a" between
    // the dates.
    QVariantMap calc = common;
    calc.insert({{"A3", "Período: 01/03/2025 31/03/2025"}, {"A4", "Fase: Todas as fases"}, {"D5", "Tipo de contrato"},
                 {"M5", "Unidade de negócio"}, {"N5", "Total utilizado"}, {"A6", "2025"}, {"F6", "10/03/2025"},
                 {"I6", "1,000.00"}, {"J6", "1,200.00"}, {"K6", "5"}, {"N6", "300.00"}, {"O6", "900.00"},
                 {"B7", "002/2025"}, {"K7", "7"}, {"B8", "003/2025"}, {"N8", "0.00"}, {"O8", "300.00"}});
    // No end date; a used-value code outside the list leaves both values unwritten.
    QTest::newRow("March, Calc") << true << false << calc << QStringList{"P5", "G6", "N7", "O7", "A9"};
    // In the Excel layout numbers and dates are expected as doubles, so a cell written as text
    // would be told apart from a number.
    QVariantMap excel = common;
    excel.insert({{"A3", "Período: 01/03/2025 a 31/03/2025"}, {"A4", "Fase: Todas as fases"}, {"D5", "Tipo contrato"},
                  {"M5", "Unidade de Negócio"}, {"N5", "Total Utilizado"}, {"A6", 2025.0}, {"F6", march10}, {"J6", 1200.0},
                  {"K6", 5.0}, {"N6", 300.0}, {"O6", 900.0}, {"B7", "002/2025"}, {"B8", "003/2025"}, {"N8", 0.0}});
    QTest::newRow("March, Excel") << false << false << excel << QStringList{"P5", "G6", "N7", "O7", "A9"};
    QVariantMap phase = common;
    // Phase 5 without a period finds 001/2025, 003/2025 and E05/2025. ESEM/2025 has the same phase
    // but was never signed, so row 9 stays empty. E05/2025 has no payments, which leaves its full
    // 100 available.
    phase.insert({{"A3", "Período: Todos"}, {"A4", "Fase: Em execução"}, {"D5", "Tipo contrato"}, {"F6", march10},
                  {"B7", "003/2025"}, {"B8", "E05/2025"}, {"J8", 100.0}, {"O8", 100.0}});
    QTest::newRow("every date, one phase, Excel") << false << true << phase << QStringList{"A9"};
}

// Checks the panel as it opens, then sets one filter the way a user would and compares the sheet.
// Each data row clears one of the two boxes, so the other keeps its "all" meaning.
void TestContractsSigned::usedAvailablePanelAndSheet()
{
    QFETCH(bool, calc);
    QFETCH(bool, byPhase);
    QFETCH(QVariantMap, cells);
    QFETCH(QStringList, empty);
    auto w = window(usedAvailableListing(), QStringLiteral("A"));
    QVERIFY(w);
    QCheckBox* every = w->box(QStringLiteral("CheckBox1"));
    QCheckBox* phases = w->box(QStringLiteral("CheckBox2"));
    auto* phaseList = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
    QVERIFY(every && phases && phaseList);
    // Every date and every phase at first, their controls disabled.
    QVERIFY(every->isChecked() && phases->isChecked());
    QVERIFY(!w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled() && !phaseList->isEnabled());
    QCOMPARE(w->printButton()->text(), QStringLiteral("Imprimir"));
    QCOMPARE(w->exportButton()->text(), QStringLiteral("Exporta planilha"));
    if (byPhase) {
        phases->setChecked(false);
        QVERIFY(phaseList->isEnabled());
        const int running = phaseList->findText(QStringLiteral("Em execução"));
        QVERIFY(running >= 0);
        // As in TForm55, the pick needs the activated() signal sent by hand after the index is
        // set.
        phaseList->setCurrentIndex(running);
        emit phaseList->activated(running);
    } else {
        every->setChecked(false);
        QVERIFY(w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
        // The dates are typed after the box is cleared, because the date edits are disabled while
        // it is ticked.
        typeMarch(*w);
    }
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    // If no sheet was written, the failure shows the messages the window gave, which usually name
    // the cause.
    QVERIFY2(!path.isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    const QStringList differences = ReadBack::sheetDifferences(ReadBack::xlsxCells(path), cells, empty);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestContractsSigned::usedAvailableReport_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("lines");   // whole lines of the text, in this order
    // 001: 300 of 1,200 used; 002: a used-value code outside the list; 003: nothing used yet.
    QTest::newRow("March") << kMarch1
                           << QStringList{"RELATÓRIO: UTILIZADO E DISPONÍVEL", "Período: 01/03/2025 a 31/03/2025",
                                          "IRF - Índice de Realização Financeira",
                                          "CONTRATO DT CELEBRADO UNIDADE CONTRATUAL ENTIDADE VL CONTRATUAL VL UTILIZADO VL DISPONÍVEL IRF",
                                          "001/2025 05/03/2025 OBRAS ALFA LTDA 1,200.00 300.00 900.00 25.00 %",
                                          "002/2025 20/03/2025 SAUDE BETA SA 500.00 0.00 %",
                                          "003/2025 25/03/2025 OBRAS BETA SA 300.00 0.00 300.00 0.00 %",
                                          "Totais............................................. 2,000.00 300.00 1,200.00 15.00 %"};
    // Nothing signed: the empty list still prints, its overall index 0 with five decimals.
    QTest::newRow("nothing signed") << QDate(2030, 3, 1)
                                    << QStringList{"RELATÓRIO: UTILIZADO E DISPONÍVEL", "Período: 01/03/2030 a 31/03/2025",
                                                   "Totais............................................. 0.00 0.00 0.00 0.00000"};
}

void TestContractsSigned::usedAvailableReport()
{
    QFETCH(QDate, from);
    QFETCH(QStringList, lines);
    auto w = window(usedAvailableListing(), QStringLiteral("A"));
    QVERIFY(w);
    w->box(QStringLiteral("CheckBox1"))->setChecked(false);
    typeMarch(*w);
    // Comes after typeMarch(), which sets both dates; the other way round, the start under test
    // would be overwritten.
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(from);
    const QString text = printedText(*w, m_dir.filePath(QStringLiteral("utilizado.pdf")));
    QStringList simplified;
    for (const QString& line : text.split(QLatin1Char('\n')))
        simplified << line.simplified();
    // Each search starts after the line found before, so the expected lines must appear in order,
    // though other lines may stand between them.
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = simplified.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line + QStringLiteral(" in\n") + simplified.join(QLatin1Char('\n'))));
        at = found + 1;
    }
    // An empty list prints without a message here, unlike the listings in messagesAndStops().
    QVERIFY(m_prompter.texts().isEmpty());
}

QTEST_MAIN(TestContractsSigned)
#include "tst_contractssigned.moc"
