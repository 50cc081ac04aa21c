// The listings of managers and inspectors (TForm57), amendments (TForm58) and import shipments
// (TForm64): statements per panel state run on a real database, the managers' radio handler, the
// amendment value by type, sheets in both layouts read back cell by cell and printed reports.
#include "AmendmentImportListings.h"
#include "ManagerListings.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// Expected for user type "O" and absent for type "A". Statements are compared as whole strings, so
// the leading line break and the trailing space here, and in the constants below, are part of the
// expectation.
const QString kRestriction =
    QStringLiteral("\n and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
// Parameter names are kept without the colon; column() puts it in front when it binds them.
const QPair<QString, QVariant> kUser{"USUARIO", QStringLiteral("MARIA")};
const QDate kJan1(2025, 1, 1), kDec31(2025, 12, 31);

// Positions in ListingState::values, one enum per panel. The last enumerator is the size passed to
// state(), so a new filter goes before it, and a changed order would put values into the wrong
// filter.
enum Managers { MDateBy, MRole, MPeriod, MPhase, MManager, MManagerType, MNature, MType, ManagersCount };
enum Amendments { AEntityType, AType, ANature, AUnit, AEntity, APhase, APeriod, AmendmentsCount };
enum Imports { IPeriod, IUnit, IEntity, ImportsCount };

// Gives the state count default entries, which the panel functions below then fill by position.
// The user is the MARIA of the RESTRITO row, so the restriction has something to find.
ListingState state(int count, const QString& userType)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = userType;
    s.values.resize(count);
    return s;
}

// A panel that narrows nothing: the texts are catch-alls, and date choice 3 keeps the period out
// of the statement although both dates are filled. Rows that want the period change only the
// choice, for example 0 for DataCelebra or 2 for DtFinal.
ListingState managersPanel(const QString& userType = QStringLiteral("O"))
{
    ListingState s = state(ManagersCount, userType);
    s.values[MDateBy].choice = 3;
    s.values[MRole].choice = 0;
    s.values[MPeriod].from = kJan1;
    s.values[MPeriod].to = kDec31;
    s.values[MPhase].text = QStringLiteral("Todas as fases");
    s.values[MManager].text = QStringLiteral("Todos os Fiscais/Gestores");
    s.values[MManagerType].text = QStringLiteral("Todos os tipos de gestores/fiscais");
    s.values[MNature].text = QStringLiteral("Todas as natureza de despesas");
    s.values[MType].text = QStringLiteral("Todos os tipos de contrato");
    return s;
}

// Phase and period start inactive and so add no condition. A row that needs one of them sets
// active to true and then fills in its value.
ListingState amendmentsPanel(const QString& userType = QStringLiteral("O"))
{
    ListingState s = state(AmendmentsCount, userType);
    s.values[AEntityType].text = QStringLiteral("Todos os tipos de entidade");
    s.values[AType].text = QStringLiteral("Todos os tipos");
    s.values[ANature].text = QStringLiteral("Todas as naturezas de despesa");
    s.values[AUnit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[AEntity].text = QStringLiteral("Todas as entidades");
    s.values[APhase].active = false;
    s.values[APeriod].active = false;
    return s;
}

// Both dates are filled because this listing has the period in its base statement and binds it in
// every state.
ListingState importsPanel(const QString& userType = QStringLiteral("O"))
{
    ListingState s = state(ImportsCount, userType);
    s.values[IPeriod].from = kJan1;
    s.values[IPeriod].to = kDec31;
    s.values[IUnit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[IEntity].text = QStringLiteral("Todas as entidades");
    return s;
}

// Joins on year, contract and entity, so a contract gives one row per appointment and none if it
// has no appointment. Contract 002 is therefore absent from the managers' results.
const QString kManagersBase = QStringLiteral(
    "Select Registro.*, GestorContrato.Tipo as Tipo1, GestorContrato.Responsavel, GestorContrato.TipoGestor from Registro, "
    "GestorContrato \n where (GestorContrato.Ano=Registro.Ano) and (GestorContrato.Contrato=Registro.Contrato) and "
    "(GestorContrato.Entidade=Registro.Entidade) ");
const QString kManagersOrder = QStringLiteral("\n order by UnidadeNegocio, Entidade, Ano, Contrato");
// The unit comes from Registro, since the restriction and the ordering both work on it, while the
// other amendment columns come from Aditivos.
const QString kAmendmentsBase = QStringLiteral(
    "select Registro.UnidadeNegocio,Registro.NaturezaDesp, Aditivos.* from Registro, Aditivos \n"
    "where (Aditivos.Ano = Registro.Ano) and (Aditivos.Contrato = Registro.Contrato) and (Aditivos.Entidade = Registro.Entidade)");
const QString kAmendmentsOrder =
    QStringLiteral("\n order by Registro.UnidadeNegocio, Aditivos.Ano, Aditivos.Contrato, Aditivos.Entidade, Aditivos.Aditivo");
// The two date conditions belong to the base here, and both ends are included. vDat and vDet
// therefore come first in the expected parameters, ahead of those of optional conditions.
const QString kImportsBase = QStringLiteral(
    "Select Embarque.*, Registro.Tipo, Registro.NaturezaDesp, Registro.Objeto, Registro.DtInicio, Registro.DTFinal, "
    "Registro.VlContInicial, registro.TotalCT, Registro.Observacao, Registro.Ativo, registro.UnidadeNegocio, "
    " Registro.PrevUltEmbarq, Registro.Formarem from Embarque, Registro\n"
    " where (Embarque.Ano=Registro.Ano) and (Embarque.Contrato=registro.Contrato) and (Embarque.Entidade=Registro.Entidade) \n"
    " and (Embarque.Previsto >= :vDat) and (Embarque.Previsto <= :vDet)");
const QString kImportsOrder = QStringLiteral("\n order by Registro.UnidadeNegocio, Embarque.Entidade, Ano, Embarque.Contrato");

} // namespace

// Lets a ListingState travel through a QVariant, which addColumn() and QFETCH need. It has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(ListingState)

class TestManagerListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these four by name: the first two once around the whole run, the other two
    // around each test function and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statementPerPanelState_data();
    void statementPerPanelState();
    void managersRadioHandler();
    void managersPhasePickedOrTyped();
    void managersTwoAppointmentsCountTwice();
    void managersSheetCellByCell_data();
    void managersSheetCellByCell();
    void amendmentValueByType();
    void amendmentsSheetAndReport_data();
    void amendmentsSheetAndReport();
    void amendmentsWithoutRowsShowNothing();
    void importsSupplierRunsAndTotals();
    void importsSheetCellByCell_data();
    void importsSheetCellByCell();

private:
    // The caller owns the window. Type "A" is the default, so tests that don't ask for another
    // type see the contracts of both units.
    std::unique_ptr<ListingReportWindow> window(const ListingWindow& entry, const QString& type = QStringLiteral("A"));
    QStringList column(const ListingQuery& q, const QString& field);
    QString print(ListingReportWindow& w, const QString& name);

    // One database serves the whole run, so a test that changes rows has to put them back for
    // those after it.
    TestDatabase m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    // Filled through the pointer given to installListingHooks(), and emptied by init() so that one
    // test doesn't see the files of another.
    QStringList m_opened;
};

// Fills the database once for all tests. The expected names, sums and row counts further down are
// worked out from these rows, so a changed or added row usually means changing several tests.
void TestManagerListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    // This name is what the sheet tests expect in cell A1.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Contracts 001 and 003 belong to OBRAS, the only unit MARIA may see, and 002 to SAUDE.
    // Contract 001 has no end date, two appointments and three amendments; 002 has no appointment
    // but one amendment and all the shipments; 003 has one appointment and neither amendments nor
    // shipments. The amendment type X is one the report's legend doesn't list, and the third
    // shipment has no rate. The RTF texts carry bold marks and escaped accents to show that sheets
    // receive plain text.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"TIPO", "MUNICIPAL"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}, {"TIPO", "ESTADUAL"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"TIPOENTIDADE", {{"TIPO", "ESTADUAL"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}, {"TIPO", "ESTADUAL"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"CODIGO", "A01"}, {"CNPJCPF", "12.345.678/0001-90"},
                           {"TELEFONE", "(19) 3333-0000"}, {"CIDADE", "Campinas"}}},
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"FASES", {{"NUMERO", 7}, {"FASE", "Encerrado"}}},
        {"TIPOGESTOR", {{"TIPO", "Titular"}}},
        {"TIPOGESTOR", {{"TIPO", "Suplente"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "3.3.90.39"}}},
        {"TIPO", {{"TIPO", "Serviços"}}},
        {"TIPO", {{"TIPO", "Importação"}, {"UTILIZAEMBARQUE", "S"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"TIPO", "Serviços"}, {"NATUREZADESP", "3.3.90.39"}, {"PROCESSO2", "PROC-10"}, {"ATIVO", 5},
                      {"DATACELEBRA", QDate(2025, 3, 5)}, {"DTINICIO", QDate(2025, 3, 10)}, {"VLCONTINICIAL", 1000},
                      {"TOTALCT", 1200}, {"OBJETO", QByteArray("{\\rtf1\\ansi Limpeza \\b predial\\b0}")}, {"LOCAL", "ARQ"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"TIPO", "Importação"}, {"ATIVO", 7}, {"DATACELEBRA", QDate(2024, 11, 5)},
                      {"DTINICIO", QDate(2025, 1, 10)}, {"DTFINAL", QDate(2025, 12, 31)}, {"VLCONTINICIAL", 500},
                      {"TOTALCT", 500}, {"FORMAREM", "Carta crédito"}, {"PREVULTEMBARQ", QDate(2025, 9, 1)}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "003/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"TIPO", "Serviços"}, {"ATIVO", 5}, {"DATACELEBRA", QDate(2025, 6, 1)}, {"VLCONTINICIAL", 300},
                      {"TOTALCT", 300}}},
        // Contract 001 has a manager and an inspector; 003 an inspector.
        {"GESTORCONTRATO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"RESPONSAVEL", "Ana Lima"},
                            {"TIPO", "G"}, {"TIPOGESTOR", "Titular"}}},
        {"GESTORCONTRATO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"RESPONSAVEL", "Bruno Reis"},
                            {"TIPO", "F"}, {"TIPOGESTOR", "Suplente"}}},
        {"GESTORCONTRATO", {{"ANO", 2025}, {"CONTRATO", "003/2025"}, {"ENTIDADE", "BETA SA"}, {"RESPONSAVEL", "Carla Dias"},
                            {"TIPO", "F"}}},
        // Amendments of each type.
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"ADITIVO", "01"}, {"TIPO", "A"},
                      {"DTINICIO", QDate(2025, 4, 1)}, {"DTFINAL", QDate(2025, 6, 30)}, {"VLCONTRATUAL", 1000},
                      {"VLADITIVO", 150}, {"DESCRICAO", QByteArray("{\\rtf1\\ansi Acr\\'e9scimo}")}}},
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"ADITIVO", "02"}, {"TIPO", "S"},
                      {"DTINICIO", QDate(2025, 7, 1)}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 150}}},
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"ADITIVO", "03"}, {"TIPO", "N"},
                      {"DTINICIO", QDate(2025, 8, 1)}, {"DTFINAL", QDate(2025, 8, 31)}, {"VLCONTRATUAL", 1000},
                      {"VLADITIVO", 150}}},
        {"ADITIVOS", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"ADITIVO", "01"}, {"TIPO", "X"},
                      {"DTINICIO", QDate(2025, 2, 1)}, {"DTFINAL", QDate(2025, 3, 1)}, {"VLCONTRATUAL", 1000},
                      {"VLADITIVO", 150}}},
        // Shipments of 002 with alternating suppliers.
        {"EMBARQUE", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"NUMERO", 1}, {"FORNECEDOR", "ACME"},
                      {"PREVISTO", QDate(2025, 2, 1)}, {"VALOR", 1000}, {"TAXA", 5.125}, {"MOEDA", "USD"},
                      {"PRODUTO", QByteArray("{\\rtf1\\ansi Tubos \\b de a\\'e7o\\b0}")}}},
        {"EMBARQUE", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"NUMERO", 2}, {"FORNECEDOR", "BOLT"},
                      {"PREVISTO", QDate(2025, 3, 1)}, {"VALOR", 200}, {"TAXA", 2}}},
        {"EMBARQUE", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"NUMERO", 3}, {"FORNECEDOR", "ACME"},
                      {"PREVISTO", QDate(2025, 4, 1)}, {"VALOR", 300}}},
    };
    // Rows go in as listed, and the first that fails stops the set-up with its table named, rather
    // than letting later tests fail on counts.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    // Installed after the data is in place and kept for the whole run. The hooks are given the
    // prompter and the list by reference and by address, so both are members and not locals.
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

void TestManagerListings::cleanupTestCase()
{
    removeListingHooks();
}

void TestManagerListings::init()
{
    // Prompts and opened files left by the previous test would spoil checks that expect none.
    m_prompter.clear();
    m_opened.clear();
}

void TestManagerListings::cleanup()
{
    // A test may install a preview handler that captures its own locals by reference. Resetting it
    // here, which also happens after a failed test, keeps it from being called once those locals
    // are gone.
    setReportPreviewHandler({});
}

// Builds the window inside showListingAs(), so that it is created under the given user and type.
// The result can be null, which is why each caller checks it before use.
std::unique_ptr<ListingReportWindow> TestManagerListings::window(const ListingWindow& entry, const QString& type)
{
    auto w = showListingAs(m_state, QStringLiteral("MARIA"), type,
                           [&] { return makeListingWindow(entry, m_state, m_connection, nullptr); });
    if (w)
        saveScreenshot(*w, w->objectName() + QStringLiteral(".png"));
    return w;
}

// Runs a built statement on the real database and returns one field as text, in row order. This
// shows that the SQL is valid and selects the right rows, which comparing strings alone can't.
QStringList TestManagerListings::column(const ListingQuery& q, const QString& field)
{
    QSqlQuery s(QSqlDatabase::database(m_connection));
    // Errors come back as a one-item list, not as an empty one, because several data rows expect
    // no rows and would otherwise pass on a broken statement.
    if (!s.prepare(q.sql))
        return {QStringLiteral("prepare failed")};
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec())
        return {QStringLiteral("exec failed")};
    QStringList out;
    // The field is looked up by name without regard to case. An unknown name gives index -1 and so
    // empty strings, which still differ from the expected values.
    while (s.next())
        out << s.value(s.record().indexOf(field)).toString();
    return out;
}

// Prints into the temporary directory and returns the text of the result, so the report tests can
// search it as a string.
QString TestManagerListings::print(ListingReportWindow& w, const QString& name)
{
    return printedText(w, m_dir.filePath(name));
}

// Each row holds a panel state, the exact statement and parameters it must give, and the values
// one field must then have in the database.
void TestManagerListings::statementPerPanelState_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("rows");
    // Parameters are compared as an ordered list, so this pair stands before or after others just
    // as the statement builder adds them.
    const Params year{{"vDat", kJan1}, {"vDet", kDec31}};

    // TForm57: the date column by "Período por...", none for every contract.
    ListingState s = managersPanel();
    // MARIA sees only OBRAS, whose contracts 001 and 003 hold all three appointments. The order by
    // entity puts ALFA LTDA before BETA SA.
    QTest::newRow("57 every contract, operator") << "57" << s << kManagersBase + kRestriction + kManagersOrder << Params{kUser}
                                                 << "RESPONSAVEL" << QStringList{"Ana Lima", "Bruno Reis", "Carla Dias"};
    // With type "A" the restriction and its parameter disappear. Contracts 001 and 003 were signed
    // in March and June 2025, so the same three names remain.
    s = managersPanel(QStringLiteral("A"));
    s.values[MDateBy].choice = 0;
    QTest::newRow("57 signed in 2025") << "57" << s
                                       << kManagersBase + "\n and (DataCelebra >= :vDat) and (DataCelebra <= :vDet)" +
                                              kManagersOrder
                                       << year << "RESPONSAVEL" << QStringList{"Ana Lima", "Bruno Reis", "Carla Dias"};
    // No rows, for two reasons: 001 and 003 have no DtFinal, and a null never satisfies a
    // comparison, while 002 ends on 31/12/2025 but has no appointment.
    s.values[MDateBy].choice = 2;
    QTest::newRow("57 ending in 2025") << "57" << s
                                       << kManagersBase + "\n and (DtFinal >= :vDat) and (DtFinal <= :vDet)" + kManagersOrder
                                       << year << "RESPONSAVEL" << QStringList();
    s = managersPanel(QStringLiteral("A"));
    s.values[MPhase].text = QStringLiteral("Encerrado");
    s.values[MPhase].code = 5;
    s.values[MManager].text = QStringLiteral("Todos os Fiscais");
    s.values[MManagerType].text = QStringLiteral("Suplente");
    QTest::newRow("57 phase by number, role catch-all, manager type")
        << "57" << s
        << kManagersBase + "\n and (Registro.Ativo = :vAtivo) \n and (GestorContrato.TipoGestor = :vTipoGestor) " + kManagersOrder
        << Params{{"vAtivo", 5}, {"vTipoGestor", QStringLiteral("Suplente")}} << "RESPONSAVEL" << QStringList{"Bruno Reis"};
    // A phase typed without a pick binds the number picked last, 0 before any pick.
    s = managersPanel(QStringLiteral("A"));
    // The code keeps its default of 0, and no contract has phase 0, so the result is empty and the
    // typed text is not searched for.
    s.values[MPhase].text = QStringLiteral("Em exec");
    QTest::newRow("57 phase typed, nothing picked") << "57" << s
                                                    << kManagersBase + "\n and (Registro.Ativo = :vAtivo) " + kManagersOrder
                                                    << Params{{"vAtivo", 0}} << "RESPONSAVEL" << QStringList();

    // TForm58: the entity type narrows the base; the period takes both ends of the amendment.
    ListingState a = amendmentsPanel();
    // All three amendments belong to contract 001 in OBRAS. The fourth belongs to 002 in SAUDE and
    // is left out by the restriction.
    QTest::newRow("58 operator") << "58" << a << kAmendmentsBase + kRestriction + kAmendmentsOrder << Params{kUser} << "ADITIVO"
                                 << QStringList{"01", "02", "03"};
    // The type is looked up in Entidade by a subselect. BETA SA is the "ESTADUAL" entity and holds
    // 002 and 003, but only 002 has an amendment.
    a = amendmentsPanel(QStringLiteral("A"));
    a.values[AEntityType].text = QStringLiteral("ESTADUAL");
    QTest::newRow("58 entity type")
        << "58" << a
        << kAmendmentsBase + "\n and Registro.Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade))" +
               kAmendmentsOrder
        << Params{{"vTipoEntidade", QStringLiteral("ESTADUAL")}} << "CONTRATO" << QStringList{"002/2025"};
    // The ends are inclusive: amendment 01 starts on the first day and 03 ends on the last.
    // Amendment 02 starts inside the period but has no end date, so its null fails the second
    // condition, and the one of 002 starts too early, in February.
    a = amendmentsPanel(QStringLiteral("A"));
    a.values[APeriod].active = true;
    a.values[APeriod].from = QDate(2025, 4, 1);
    a.values[APeriod].to = QDate(2025, 8, 31);
    QTest::newRow("58 both ends inside the period")
        << "58" << a << kAmendmentsBase + "\n and (Aditivos.DtInicio >= :vDat) and (Aditivos.DtFinal <= :vDet) " + kAmendmentsOrder
        << Params{{"vDat", QDate(2025, 4, 1)}, {"vDet", QDate(2025, 8, 31)}} << "ADITIVO" << QStringList{"01", "03"};
    // The phase filter is active but its code is still 0, so the condition is added and matches
    // nothing. The parameter is nAtivo here and vAtivo in the managers' listing.
    a = amendmentsPanel(QStringLiteral("A"));
    a.values[APhase].active = true;
    QTest::newRow("58 phase box cleared, nothing picked")
        << "58" << a << kAmendmentsBase + "\n and (Registro.Ativo = :nAtivo)" + kAmendmentsOrder << Params{{"nAtivo", 0}}
        << "ADITIVO" << QStringList();

    // TForm64: the programmed date always; the unit and the entity.
    ListingState i = importsPanel();
    // All shipments belong to contract 002 in SAUDE, a unit MARIA may not see. The user follows
    // the two dates in the parameters, as the restriction follows them in the statement.
    QTest::newRow("64 operator: no shipment of his units") << "64" << i << kImportsBase + kRestriction + kImportsOrder
                                                           << (year + Params{kUser}) << "NUMERO" << QStringList();
    // Both texts name a real row instead of the catch-all, so each adds a condition and a
    // parameter, the unit before the entity.
    i = importsPanel(QStringLiteral("A"));
    i.values[IUnit].text = QStringLiteral("SAUDE");
    i.values[IEntity].text = QStringLiteral("BETA SA");
    QTest::newRow("64 unit and entity")
        << "64" << i
        << kImportsBase + "\n and (Registro.UnidadeNegocio = :vNegocio)\n and (Embarque.Entidade = :vEntidade)" + kImportsOrder
        << (year + Params{{"vNegocio", QStringLiteral("SAUDE")}, {"vEntidade", QStringLiteral("BETA SA")}}) << "NUMERO"
        << QStringList{"1", "2", "3"};
    // An empty start date is bound as 30/12/1899 and not as null, which would match no row. The
    // lower end is thus open in practice, and the end of February leaves only shipment 1, planned
    // for 1 February.
    i = importsPanel(QStringLiteral("A"));
    i.values[IPeriod].from = QDate();
    i.values[IPeriod].to = QDate(2025, 2, 28);
    QTest::newRow("64 empty start date") << "64" << i << kImportsBase + kImportsOrder
                                         << Params{{"vDat", QDate(1899, 12, 30)}, {"vDet", QDate(2025, 2, 28)}} << "NUMERO"
                                         << QStringList{"1"};
}

// The checks go from cause to effect: no builder error, the same statement, the same parameters,
// and only then the rows. The first that fails ends the data row.
void TestManagerListings::statementPerPanelState()
{
    QFETCH(QString, listing);
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QString, field);
    QFETCH(QStringList, rows);
    // Whatever is neither "57" nor "58" falls through to the import shipments, so a new listing id
    // needs its own branch here.
    const ListingDeclaration d = listing == "57" ? managersListing() : listing == "58" ? amendmentsListing() : importShipmentsListing();
    const ListingQuery q = buildListingQuery(d, state);
    QVERIFY(q.error.isEmpty());
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QCOMPARE(column(q, field), rows);
}

// Goes through the clicks in one window, because each step depends on the list and text that the
// step before has left.
void TestManagerListings::managersRadioHandler()
{
    auto w = window(managerListings().first());
    QVERIFY(w);
    QComboBox* managers = w->list(QStringLiteral("ComboBox1"));
    // Reads the list anew at each call, since the radio handler may refill it between checks.
    auto items = [managers] {
        QStringList out;
        for (int i = 0; i < managers->count(); ++i)
            out << managers->itemText(i);
        return out;
    };
    // With both roles shown, the catch-all stands first and the names follow in alphabetical
    // order.
    QCOMPARE(items(), (QStringList{"Todos os Fiscais/Gestores", "Ana Lima", "Bruno Reis", "Carla Dias"}));
    // Inspectors only: their names under their own catch-all.
    w->radio(QStringLiteral("RadioGroup2"), 2)->click();
    // Ana Lima has the role G and drops out, and the catch-all changes its wording along with the
    // list.
    QCOMPARE(items(), (QStringList{"Todos os Fiscais", "Bruno Reis", "Carla Dias"}));
    QCOMPARE(managers->currentText(), QStringLiteral("Todos os Fiscais"));
    // A name picked is reset by a click on the other group.
    managers->setCurrentIndex(1);
    // Index 1 is now Bruno Reis, who has a single appointment, so the filter finds one record.
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->recordCount(), 1);
    // The date group decides whether the period can be edited, yet a click on it resets the chosen
    // name as well. The catch-all stays the one of the inspectors, as the role hasn't changed.
    w->radio(QStringLiteral("RadioGroup1"), 0)->click();
    QCOMPARE(managers->currentText(), QStringLiteral("Todos os Fiscais"));
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    // Choice 3 takes every contract regardless of date, so the date field is disabled.
    w->radio(QStringLiteral("RadioGroup1"), 3)->click();
    QVERIFY(!w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    // No appointment has the role: the names stay, the text goes back to the catch-all.
    QVERIFY(m_db.exec(QStringLiteral("update GESTORCONTRATO set TIPO = 'F' where TIPO = 'G'")));
    // Picks Carla Dias first, so that the text checked below can only come from the reset and not
    // from a list that was never touched.
    managers->setCurrentIndex(2);
    w->radio(QStringLiteral("RadioGroup2"), 1)->click();
    // The refill found no name for role G and left the old entries, while the text moved to the
    // general catch-all. Text and first entry therefore differ at this point.
    QCOMPARE(items(), (QStringList{"Todos os Fiscais", "Bruno Reis", "Carla Dias"}));
    QCOMPARE(managers->currentText(), QStringLiteral("Todos os Fiscais/Gestores"));
    // Restores the role by name, because by now TIPO is F in all the rows. The printed report test
    // below expects Ana Lima with G.
    QVERIFY(m_db.exec(QStringLiteral("update GESTORCONTRATO set TIPO = 'G' where RESPONSAVEL = 'Ana Lima'")));
}

void TestManagerListings::managersPhasePickedOrTyped()
{
    auto w = window(managerListings().first());
    QVERIFY(w);
    QComboBox* phases = w->list(QStringLiteral("ComboBox2"));
    const int closed = phases->findText(QStringLiteral("Encerrado"));
    // Greater than 0 and not just found: the phase must come after the first entry.
    QVERIFY(closed > 0);
    phases->setCurrentIndex(closed);
    // Setting the index from code doesn't emit activated(), which Qt sends only for a user's
    // choice, so the test emits it to let the window take over the phase number.
    emit phases->activated(closed);
    QVERIFY(w->Filtro());
    // Phase 7 belongs to contract 002 alone, which has no appointment.
    QCOMPARE(w->query()->recordCount(), 0);
    const int running = phases->findText(QStringLiteral("Em execução"));
    phases->setCurrentIndex(running);
    emit phases->activated(running);
    QVERIFY(w->Filtro());
    // Phase 5 covers 001 with two appointments and 003 with one, three records in all.
    QCOMPARE(w->query()->recordCount(), 3);
    // Typed text keeps the number picked last.
    phases->setEditText(QStringLiteral("Encerr"));
    // Only the statement is built here, without running it: "Encerr" resembles phase 7, but the
    // number bound is still 5.
    QCOMPARE(buildListingQuery(w->declaration(), w->currentState()).params, (Params{{"vAtivo", 5}}));
}

void TestManagerListings::managersTwoAppointmentsCountTwice()
{
    auto w = window(managerListings().first());
    QVERIFY(w);
    const QString text = print(*w, QStringLiteral("gestores.pdf"));
    // The printed text pads its columns with spaces, so each line is reduced to single spaces
    // before it is compared.
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        lines << l.simplified();
    QVERIFY(text.contains(QStringLiteral("Períoso: Todos o período")));
    QVERIFY(text.contains(QStringLiteral("Tipo gestor/fiscal:Todos os tipos de gestores/fiscais")));
    // One line per appointment: the contract is printed once for Ana Lima and once for Bruno Reis.
    QCOMPARE(lines.filter(QStringLiteral("001/2025")).size(), 2);
    QVERIFY(lines.filter(QStringLiteral("001/2025")).first().contains(QStringLiteral(" G Ana Lima ")));
    // Contract 001 has no end date, and its line shows this word where others have a date.
    QVERIFY(lines.filter(QStringLiteral("001/2025")).first().contains(QStringLiteral("INDETER")));
    const QStringList totals = lines.filter(QStringLiteral("Total ....."));
    // One unit (001 twice, 003 once) and the whole report.
    QCOMPARE(totals.size(), 2);
    // The amounts of 001 are added once per appointment: 1,000 + 1,000 + 300 gives 2,300, and
    // 1,200 + 1,200 + 300 gives 2,700. The unit total equals the report total because OBRAS is the
    // only unit with appointments.
    QVERIFY(totals[0].endsWith(QStringLiteral("2,300.00 2,700.00")));
    QVERIFY(totals[1].endsWith(QStringLiteral("2,300.00 2,700.00")));
    // The number is stored in DADOSENTIDADE and not in the listing's own statement, so finding it
    // shows that the entity's data was looked up.
    QVERIFY(text.contains(QStringLiteral("12.345.678/0001-90")));
}

// The two layouts differ in wording, in blank lines and in whether values are written as text or
// as numbers, so each is read back in full.
void TestManagerListings::managersSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestManagerListings::managersSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(managerListings().first());
    QVERIFY(w);
    // The period has to be filled because the third line of the sheet prints it.
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(kJan1);
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(kDec31);
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    // Looks through the whole sheet, so RTF marks in a column that isn't compared below are found
    // as well.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    QStringList lines{"PREFEITURA DE TESTE", "Quorvane - Contratos Fiscais/Gestores", "Período: 01/01/2025 a 31/12/2025",
                      "Fiscal/Gestor: Todos os Fiscais/Gestores", "Fase: Todas as fases"};
    // The type line comes sixth in the Calc layout. The Excel layout leaves the sixth line blank
    // and puts it seventh with another wording, which moves the headings from row 7 to row 8.
    lines << (calc ? QStringLiteral("Tipo de gestor/fiscal: Todos os tipos de gestores/fiscais") : QString())
          << (calc ? QString() : QStringLiteral("Tipo de gestor/contrato: Todos os tipos de gestores/fiscais"));
    const int heading = calc ? 7 : 8;
    // Compares only the rows above the headings. A cell that isn't in the map reads as an empty
    // value, so the blank line of the Excel layout matches the empty string.
    for (int r = 0; r < heading - 1; ++r)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(r + 1)).value, lines[r]);
    QCOMPARE(cells.value(QStringLiteral("L%1").arg(heading)).value, QStringLiteral("Fase"));
    QCOMPARE(cells.value(QStringLiteral("N%1").arg(heading)).value,
             calc ? QStringLiteral("Unidade de negócio") : QStringLiteral("Unidade de Negócio"));
    QCOMPARE(cells.value(QStringLiteral("R%1").arg(heading)).value, QStringLiteral("Fiscal/Gestor"));
    QCOMPARE(cells.value(QStringLiteral("S%1").arg(heading)).value,
             calc ? QStringLiteral("Tipo de gestor/fiscal") : QStringLiteral("Tipo gestor/fiscal"));
    // S is the last column, so nothing may stand to the right of it.
    QVERIFY(!cells.contains(QStringLiteral("T%1").arg(heading)));
    const int first = heading + 1;
    QCOMPARE(cells.value(QStringLiteral("B%1").arg(first)).value, QStringLiteral("001/2025"));
    // The stored object is RTF with a bold word; the cell holds only its words. The phase in
    // column L is likewise translated, from number 5 to its name.
    QCOMPARE(cells.value(QStringLiteral("F%1").arg(first)).value, QStringLiteral("Limpeza predial"));
    QCOMPARE(cells.value(QStringLiteral("L%1").arg(first)).value, QStringLiteral("Em execução"));
    QCOMPARE(cells.value(QStringLiteral("R%1").arg(first)).value, QStringLiteral("Ana Lima"));
    QCOMPARE(cells.value(QStringLiteral("S%1").arg(first)).value, QStringLiteral("Titular"));
    // The Calc layout writes year and amount as formatted text, the Excel layout as real numbers.
    QCOMPARE(cells.value(QStringLiteral("A%1").arg(first)).number, !calc);
    QCOMPARE(cells.value(QStringLiteral("J%1").arg(first)).number, !calc);
    QVERIFY(!cells.contains(QStringLiteral("H%1").arg(first)));   // no end date
    // The second appointment of the same contract gets a row of its own.
    QCOMPARE(cells.value(QStringLiteral("R%1").arg(first + 1)).value, QStringLiteral("Bruno Reis"));
    // Three appointments fill the rows from first to first + 2, so the next one must be empty.
    QVERIFY(!cells.contains(QStringLiteral("A%1").arg(first + 3)));
}

void TestManagerListings::amendmentValueByType()
{
    auto w = window(amendmentImportListings().first());
    QVERIFY(w);
    QVERIFY(w->Filtro());
    QueryDataset* q = w->query();
    // Keyed by contract and amendment together, because the number 01 exists in both 001 and 002.
    QHash<QString, double> byKey;
    for (int r = 0; r < q->recordCount(); ++r)
        byKey.insert(q->value(r, q->fieldIndex(QStringLiteral("CONTRATO"))).toString() + QLatin1Char('/') +
                         q->value(r, q->fieldIndex(QStringLiteral("ADITIVO"))).toString(),
                     q->value(r, q->fieldIndex(QStringLiteral("VALOR"))).toDouble());
    // Each amendment has 1,000 as contract value and 150 as its own. Type A adds, giving 1,150; S
    // subtracts, giving 850; N leaves 1,000; and X, which is none of these, gives 0.
    const QVector<QPair<QString, double>> expected{
        {"001/2025/01", 1150}, {"001/2025/02", 850}, {"001/2025/03", 1000}, {"002/2025/01", 0}};
    // The default of -1 tells a missing amendment from one whose value really is 0, as for 002.
    for (const auto& [key, value] : expected)
        QCOMPARE(byKey.value(key, -1), value);
}

void TestManagerListings::amendmentsSheetAndReport_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestManagerListings::amendmentsSheetAndReport()
{
    QFETCH(bool, calc);
    auto w = window(amendmentImportListings().first());
    QVERIFY(w);
    // The box affects the sheet only; the report printed further down is expected to be the same
    // in both data rows.
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    // Both layouts have seven lines here, so the headings are in row 8 either way and only some
    // wordings differ.
    const QStringList lines{"PREFEITURA DE TESTE", "Quorvane - Aditivos Ativos e Encerrados", "Tipo: Todos os tipos",
                            "Unidade de negócio: Todas as unidades de negócio", "Entidade: Todas as entidades",
                            calc ? "Período: todo o período" : "Período: Todo o período", "Fase: Todas as fases"};
    for (int r = 0; r < lines.size(); ++r)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(r + 1)).value, lines[r]);
    const QStringList headings{"Ano", "Contrato", "Entidade", "Unidade de negócio", "Aditivo", "Natureza da despesa",
                               "Dt Início", calc ? "Dt Término" : "Dt Final", calc ? "Vl Aditivo" : "Vl aditivo", "Valor",
                               calc ? "Observações" : "Observação", "Descrição"};
    const QString letters = QStringLiteral("ABCDEFGHIJKL");
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(letters[c] + QStringLiteral("8")).value, headings[c]);
    QCOMPARE(cells.value("E9").value, QStringLiteral("01"));
    // The accent is stored as an RTF escape and has to arrive as the letter itself.
    QCOMPARE(cells.value("L9").value, QStringLiteral("Acréscimo"));
    // Calc receives the value already formatted as text, Excel the bare number.
    QCOMPARE(cells.value("J9").value, calc ? QStringLiteral("1,150.00") : QStringLiteral("1150"));
    QCOMPARE(cells.value("J9").number, !calc);
    QCOMPARE(cells.value("G9").number, !calc);
    QVERIFY(!cells.contains(QStringLiteral("H10")));   // no end date
    // Row 12 is the amendment of type X. It comes last because SAUDE sorts after OBRAS, and its
    // value is written as a zero, not left blank.
    QCOMPARE(cells.value("J12").value, calc ? QStringLiteral("0.00") : QStringLiteral("0"));
    QVERIFY(!cells.contains(QStringLiteral("A13")));

    const QString text = print(*w, QStringLiteral("aditivos.pdf"));
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE ADITIVOS")));
    QStringList simplified;
    for (const QString& l : text.split(QLatin1Char('\n')))
        simplified << l.simplified();
    QVERIFY(simplified.contains(QStringLiteral("Legenda para tipo aditivo : A-Acréscimo S-Supressão N-Neutro")));
    QVERIFY(text.contains(QStringLiteral("Período: todo")));
    QVERIFY(text.contains(QStringLiteral("Fase: todas as fases")));
    // The count is taken per unit and counts amendments, not contracts: the three in OBRAS all
    // belong to contract 001.
    QCOMPARE(simplified.filter(QStringLiteral("Contratos listados:")),
             (QStringList{"Contratos listados: 3", "Contratos listados: 1"}));
    // A whole line in printed order, ending in the amendment's 150.00 and the reduced value of
    // 850.00.
    QVERIFY(simplified.contains(QStringLiteral("2025 001/2025 02 ALFA LTDA S 150.00 850.00")));
}

void TestManagerListings::amendmentsWithoutRowsShowNothing()
{
    auto w = window(amendmentImportListings().first());
    QVERIFY(w);
    // Typed text that names no stored row is used as a condition, so the result is empty.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("NINGUEM"));
    bool previewed = false;
    // The handler notes the call and returns true, so a preview opened by mistake would be
    // noticed.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    // Without rows both actions report failure through their results, and the checks below show
    // that they do so silently, with no preview, opened file or prompt.
    QVERIFY(!w->Imprime());
    QVERIFY(w->Exporta().isEmpty());
    QVERIFY(!previewed);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestManagerListings::importsSupplierRunsAndTotals()
{
    // The module lists amendments first and import shipments last, so first() and last() choose
    // between the two windows.
    auto w = window(amendmentImportListings().last());
    QVERIFY(w);
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(kJan1);
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(kDec31);
    QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->text() == QStringLiteral("Abrir com Open-Office"));
    const QString text = print(*w, QStringLiteral("embarques.pdf"));
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        lines << l.simplified();
    // ACME, BOLT, ACME: three runs, each with its total; a missing rate converts to 0.
    const QStringList suppliers = lines.filter(QStringLiteral("Total do fornecedor"));
    QCOMPARE(suppliers.size(), 3);
    // Each total is value times rate: 1,000 × 5.125 gives 5,125, 200 × 2 gives 400, and 300
    // without a rate gives 0. ACME isn't merged into one total, since a run ends whenever the
    // supplier changes.
    QVERIFY(suppliers[0].endsWith(QStringLiteral("5,125.00")));
    QVERIFY(suppliers[1].endsWith(QStringLiteral("400.00")));
    QVERIFY(suppliers[2].endsWith(QStringLiteral("0.00")));
    // 5,125 + 400 + 0. If the line were absent, value(0) would return an empty string and the
    // check would fail without a crash.
    QVERIFY(lines.filter(QStringLiteral("Total geral")).value(0).endsWith(QStringLiteral("5,525.00")));
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE EMBARQUES/IMPORTAÇÃO")));
}

void TestManagerListings::importsSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestManagerListings::importsSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(amendmentImportListings().last());
    QVERIFY(w);
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(kJan1);
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(kDec31);
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    const QString period = QStringLiteral("Período: 01/01/2025 a 31/12/2025");
    // Both layouts use seven lines above the headings, but Calc puts the period on the third line
    // and its two blanks at the end, while Excel leaves the third line blank.
    const QStringList calcLines{"PREFEITURA DE TESTE", "Quorvane - Contratos de Importação", period,
                                "Unidade de negócio: Todas as unidades de negócio", "Entidade: Todas as entidades", "", ""};
    const QStringList excelLines{"PREFEITURA DE TESTE", "Quorvane - Contratos de Importação", "", period,
                                 "Unidade de negócio: Todas as unidades de negócio", "Entidade: Todas as entidades", ""};
    const QStringList& lines = calc ? calcLines : excelLines;
    for (int r = 0; r < lines.size(); ++r)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(r + 1)).value, lines[r]);
    QCOMPARE(cells.value("B8").value, QStringLiteral("LC"));
    QCOMPARE(cells.value("F8").value, calc ? QStringLiteral("NATUREZA DA DESPESA") : QStringLiteral("Natureza da despesa"));
    QCOMPARE(cells.value("N8").value, calc ? QStringLiteral("Prev. último embarque") : QStringLiteral("Prev Últ Embarq "));
    QCOMPARE(cells.value("Z8").value, calc ? QStringLiteral("Valor total") : QStringLiteral("Valor Total"));
    // Z is the last of the 26 columns.
    QVERIFY(!cells.contains(QStringLiteral("AA8")));
    // Bold marks are dropped and the escaped letter is decoded, as in the other two sheets.
    QCOMPARE(cells.value("J9").value, QStringLiteral("Tubos de aço"));
    QCOMPARE(cells.value("K9").value, QStringLiteral("ACME"));
    // Comes from the contract, not from the shipment, so it shows that the join supplies its
    // columns.
    QCOMPARE(cells.value("S9").value, QStringLiteral("Carta crédito"));
    QCOMPARE(cells.value("Z9").value, calc ? QStringLiteral("5,125.00") : QStringLiteral("5125"));
    QCOMPARE(cells.value("Z9").number, !calc);
    QCOMPARE(cells.value("O9").number, !calc);
    // Row 11 is the third shipment, whose missing rate gives a total of zero instead of an empty
    // cell.
    QCOMPARE(cells.value("Z11").value, calc ? QStringLiteral("0.00") : QStringLiteral("0"));
    // Three shipments fill rows 9 to 11, and no total row follows them.
    QVERIFY(!cells.contains(QStringLiteral("A12")));
}

// Creates the application object that the windows need before any test runs. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestManagerListings)
#include "tst_managerlistings.moc"
