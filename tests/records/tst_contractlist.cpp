// The contract list window's statements: per kind and panel state, the lines and values they
// carry, and the contracts they select from a small real database.
#include "ContractListDetails.h"
#include "ContractListQuery.h"

#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "db/Dataset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

using Params = ContractListParams;

// The day counts are worked out from this date and not from the system clock, so the expected
// dates hold whenever the tests run: 30 days back is 2026-05-16, 45 days forward is 2026-07-30.
const QDate kToday(2026, 6, 15);

// The user type decides whether the statement is limited by unit: the cases run as "O" expect the
// kRestriction line, those run as "A" do not.
const QString kAdmin = QStringLiteral("A");
const QString kClerk = QStringLiteral("O");

// The expected texts are compared character by character, so the uneven capitals, double spaces
// and trailing blanks in these constants are part of what is checked. Tidying one here makes its
// cases fail. Ativo 1 marks a closed contract, which kinds 0, 1 and 4 leave out and kind 2 asks
// for.
const QString kBase0 = QStringLiteral("Select * from Registro where (Ativo <> :vAtivo) ");
// An entity type does not add a line of its own. It swaps the base line for one with the subquery
// already inside, which is why kinds 0, 3 and 5 have a second base here.
const QString kBase0ByType = QStringLiteral(
    "Select * from Registro where (Ativo <> :vAtivo) and Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade))");
const QString kBase1 = QStringLiteral("select * from Registro where (Ativo<> :vModo) ");
const QString kBase2 = QStringLiteral("select * from Registro where (Ativo = :vModo) ");
const QString kBase3 = QStringLiteral("select * from Registro  where Entidade is not null ");
const QString kBase3ByType = QStringLiteral(
    "select * from Registro where Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade) ) ");
const QString kBase4 = QStringLiteral("Select * from Registro where (DtFinal >= :Agora) and (Ativo <> :vAtivo)");
const QString kBase5 = QStringLiteral("select * from Registro where (DtInicio is not null) ");
const QString kBase5ByType = QStringLiteral(
    "select * from Registro where (DtInicio is not null) and Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade))");
// Two separate lines that share one parameter, vdet. A contract without an end date still counts
// as in force, and both the first and the last day belong to the term.
const QStringList kOnDate = {QStringLiteral(" and (DtInicio <= :vdet) "),
                             QStringLiteral(" and ( (DtFinal >= :vdet) or (DtFinal is null) ) ")};
// Both ends are inclusive, so a period of a single day finds the contracts ending on that very
// day.
const QString kPeriod = QStringLiteral(" and DtFinal >= :vdat and DtFinal <= :vdet ");
// A null TOTALCT satisfies neither comparison, so a contract without a value drops out as soon as
// this line is present, even with a lower bound of 0.
const QString kRange = QStringLiteral(" and (TOTALCT>= :valor1) and (TOTALCT<= :valor2) ");
// The units come from the user's rows in RESTRITO. For MARIA these are ALMOXARIFADO and OBRAS, so
// contract 003/2026 in SAUDE is out of her reach.
const QString kRestriction =
    QStringLiteral("  and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
// The entity sorts before the contract number: within OBRAS, 005/2026 of PAPELARIA CENTRAL
// therefore comes before 002/2026 of Todas as Obras Ltda.
const QString kOrder = QStringLiteral(" order by UnidadeNegocio, Entidade, Ano, Contrato");

// One set of inputs for ContractListQuery::build. The defaults are kind 0, an unrestricted user
// and printing, so a case sets just what differs from them.
struct Case {
    int kind = 0;
    ContractListPanel panel;
    QString userType = kAdmin;
    ContractListUse use = ContractListUse::Print;
};

} // namespace

// Lets a Case be a column of the test table, written by addColumn and read back by QFETCH. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Case)

class TestContractList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void panelToStatement_data();
    void panelToStatement();
    void detailOfAContract_data();
    void detailOfAContract();
    void listTotalsAndLookups();
    void listTotalsByChoice_data();
    void listTotalsByChoice();

private:
    // Filled once in initTestCase and shared by the statement, detail and look-up tests. A row
    // added for one of them can change the contracts or totals another expects.
    TestDatabase m_db;
    // Kept apart from m_db because listTotalsByChoice adds a contract per data row, which would
    // otherwise turn up in the lists panelToStatement expects.
    TestDatabase m_totals;
    // Number of the last contract put into m_totals. While it is 0, the TIPO rows have not been
    // inserted yet.
    int m_totalsContract = 0;
    // The open connection to m_db, set in initTestCase. The look-up test also passes its name on
    // to the dataset.
    QSqlDatabase m_conn;
};

// Qt Test runs this once before the test functions, and a failed check here keeps them from
// running at all. The five contracts differ in phase, dates, unit, value and original mark, so
// that each filter has something to keep and something to drop.
void TestContractList::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    m_conn = m_db.connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
    // ATIVO is the phase: 1 is closed, 5 and 6 are open. Columns left out of a row matter as much
    // as those given: 005/2026 has no dates and no value, so it shows how the filters treat nulls.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"ENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "FORNECEDOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "Todas as Obras Ltda"}, {"TIPO", "PRESTADOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "PRESTADOR"}}},
        // Ended 14 days before the test's today; started 2026-01-01.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "ALMOXARIFADO"}, {"ATIVO", 5}, {"DTINICIO", QDate(2026, 1, 1)}, {"DTFINAL", QDate(2026, 6, 1)}, {"ORIGINAL", "1"},
                      {"TOTALCT", 1000}, {"NATUREZADESP", "MATERIAL"}, {"MODALIDADELICITA", "PREGAO"},
                      {"MOEDA", "Real"}, {"CONSIDERABRUTO", "N"}, {"CONSIDERAAGPG", 2}}},
        // Ended 106 days before; started 2025-09-01.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"TIPO", "OBRAS"},
                      {"UNIDADENEGOCIO", "OBRAS"}, {"ATIVO", 6}, {"DTINICIO", QDate(2025, 9, 1)}, {"DTFINAL", QDate(2026, 3, 1)}, {"ORIGINAL", "0"},
                      {"TOTALCT", 50000}, {"NATUREZADESP", "SERVICOS"}, {"MOEDA", "Dólar"}, {"CONSIDERABRUTO", "N"}}},
        // Closed, ended 45 days before; started 2025-05-01.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "SAUDE"}, {"ATIVO", 1}, {"DTINICIO", QDate(2025, 5, 1)}, {"DTFINAL", QDate(2026, 5, 1)}, {"ORIGINAL", "1"},
                      {"TOTALCT", 2000}}},
        // Ends in 30 days; started 2026-02-01.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "004/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "ALMOXARIFADO"}, {"ATIVO", 5}, {"DTINICIO", QDate(2026, 2, 1)}, {"DTFINAL", QDate(2026, 7, 15)},
                      {"TOTALCT", 3000}}},
        // Indeterminate, without a value or a start date.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "005/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "OBRAS"}, {"ATIVO", 5}}},
        // Totals and look-ups: a currency, one entity's data, one phase; a scheduled payment with a
        // fine, one programmed payment paid and one not.
        {"MOEDA", {{"DESCRICAO", "Real"}, {"SIMBOLO", "R$"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"CNPJCPF", "12.345.678/0001-90"}}},
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"PAGAMENTOS", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"NOTAFISCAL", "1"},
                        {"SEQ", 0}, {"DATA", QDate(2026, 2, 1)}, {"VALOR", 100}, {"MULTAS", 10}, {"AGENDADO", QDate(2026, 2, 5)}}},
        {"PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"DATA", QDate(2026, 3, 1)},
                         {"NUMORDEM", "OF1"}, {"VALOR", 300}, {"PAGTO", QDate(2026, 3, 5)}}},
        {"PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"DATA", QDate(2026, 4, 1)},
                         {"NUMORDEM", "OF1"}, {"VALOR", 200}}},
        // Detail blocks: two managers, one, none; a unit with a manager, one without, one unregistered.
        {"GESTORCONTRATO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"RESPONSAVEL", "ANA"}}},
        {"GESTORCONTRATO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"RESPONSAVEL", "BRUNO"}}},
        {"GESTORCONTRATO", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"RESPONSAVEL", "CARLOS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "ALMOXARIFADO"}, {"GERENTE", "JOANA"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"CONTATOREG", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"CONTATO", "LUCIA"}}},
        {"ADITIVOS", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"ADITIVO", "02"},
                      {"DTINICIO", QDate(2026, 3, 1)}, {"TIPO", "A"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 200}}},
        {"ADITIVOS", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"ADITIVO", "01"},
                      {"DTINICIO", QDate(2026, 4, 1)}, {"TIPO", "S"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 100}}},
        {"APOSTILAMENTO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"REFERENTE", "0002"},
                           {"DATA", QDate(2026, 5, 2)}, {"STATUS", "E"}}},
        {"APOSTILAMENTO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"REFERENTE", "0001"},
                           {"DATA", QDate(2026, 5, 1)}, {"STATUS", "V"}, {"VALOR", 50}}},
    };
    // A row that cannot be inserted ends the set-up at once, since the expected lists below count
    // on the complete set.
    for (const auto& [table, row] : rows)
        QVERIFY(m_db.insert(table, row));
}

// Long on purpose: one table of cases, a row per report kind and panel setting, read best as a single list.
void TestContractList::panelToStatement_data()
{
    // The values streamed into each newRow must follow this order of columns and match their
    // types.
    QTest::addColumn<Case>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Params>("params");
    // The number of days the statement reports as used. It is 0 for the kinds that do not read the
    // days box, whatever is typed there.
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("daysMessage");
    // Contract numbers in the order the query returns them, so the sort line is checked along with
    // the filters.
    QTest::addColumn<QStringList>("contracts");

    const QString days0 = QStringLiteral("0");

    // Kind 0 counts the days back: ended at least N days ago.
    Case c;
    // 2026-06-15 less 30 days is 2026-05-16. 002/2026 ended on 1 March and is listed; 001/2026
    // ended on 1 June, too recently. 003/2026 ended early enough but is closed, and 005/2026 has
    // no end date to compare.
    c.panel.days = QStringLiteral("30");
    QTest::newRow("expired, days") << c << QStringList{kBase0, " and (DtFinal <= :vDias) ", kOrder}
                                   << Params{{"vAtivo", 1}, {"vDias", QDate(2026, 5, 16)}} << 30 << false
                                   << QStringList{"002/2026"};
    // c is not reset here, so the 30 days are still set and the start date just added must change
    // nothing in the expected statement.
    c.panel.from = QDate(2026, 6, 1);
    QTest::newRow("expired, days win over the period")
        << c << QStringList{kBase0, " and (DtFinal <= :vDias) ", kOrder}
        << Params{{"vAtivo", 1}, {"vDias", QDate(2026, 5, 16)}} << 30 << false << QStringList{"002/2026"};

    // Zero days means no limit, not "ended by today": with no period either, just the base line
    // remains and even 004/2026, which has not ended, is listed.
    c = Case();
    c.panel.days = days0;
    QTest::newRow("expired, no days, no period")
        << c << QStringList{kBase0, kOrder} << Params{{"vAtivo", 1}} << 0 << false
        << QStringList{"001/2026", "004/2026", "005/2026", "002/2026"};

    // A days text that is not a number reads as 0; the start date alone is a one-day period.
    c = Case();
    // The last character is the letter o, not a zero. Because the text falls back to 0 days, the
    // period is used, and it finds 001/2026, which ended on that day.
    c.panel.days = QStringLiteral("3o");
    c.panel.from = QDate(2026, 6, 1);
    QTest::newRow("expired, bad days, empty end date")
        << c << QStringList{kBase0, kPeriod, kOrder}
        << Params{{"vAtivo", 1}, {"vdat", QDate(2026, 6, 1)}, {"vdet", QDate(2026, 6, 1)}} << 0 << true
        << QStringList{"001/2026"};

    // An entity named like the "all" item is a value; type, modality and the phase filter too.
    c = Case();
    c.panel.days = days0;
    c.panel.entity = QStringLiteral("Todas as Obras Ltda");
    QTest::newRow("expired, entity named Todas")
        << c << QStringList{kBase0, " and (Entidade = :vEntidade)", kOrder}
        << Params{{"vAtivo", 1}, {"vEntidade", "Todas as Obras Ltda"}} << 0 << false << QStringList{"002/2026"};
    c = Case();
    c.panel.days = days0;
    // The type leaves the three contracts of PAPELARIA CENTRAL, all in phase 5. The modality then
    // decides, as 001/2026 alone has PREGAO.
    c.panel.entityType = QStringLiteral("FORNECEDOR");
    c.panel.modality = QStringLiteral("PREGAO");
    c.panel.allPhases = false;
    c.panel.phase = 5;
    QTest::newRow("expired, entity type, phase, modality")
        << c << QStringList{kBase0ByType, " and (Ativo = :nAtivo)", " and (ModalidadeLicita = :vLicita)", kOrder}
        << Params{{"vAtivo", 1}, {"vTipoEntidade", "FORNECEDOR"}, {"nAtivo", 5}, {"vLicita", "PREGAO"}} << 0 << false
        << QStringList{"001/2026"};
    c = Case();
    c.panel.days = days0;
    // With "all phases" off and no phase set, the filter is still written, with 0. No contract has
    // phase 0, so the list is empty instead of unfiltered.
    c.panel.allPhases = false;
    QTest::newRow("expired, phase not picked")
        << c << QStringList{kBase0, " and (Ativo = :nAtivo)", kOrder} << Params{{"vAtivo", 1}, {"nAtivo", 0}} << 0
        << false << QStringList{};
    // Only the upper bound typed: the lower is 0; a contract without a value is out.
    c = Case();
    c.panel.days = days0;
    c.panel.upperValue = 2500;
    QTest::newRow("expired, upper bound only")
        << c << QStringList{kBase0, kRange, kOrder} << Params{{"vAtivo", 1}, {"valor1", 0.0}, {"valor2", 2500.0}} << 0
        << false << QStringList{"001/2026"};
    // The upper bound of 2500 is still set from the case before. A negative lower bound drops the
    // whole range line, not just its own half, so the contract without a value comes back too.
    c.panel.lowerValue = -1;
    QTest::newRow("expired, negative lower bound")
        << c << QStringList{kBase0, kOrder} << Params{{"vAtivo", 1}} << 0 << false
        << QStringList{"001/2026", "004/2026", "005/2026", "002/2026"};

    // Kind 1 reads no days: the period is the only time filter.
    c = Case();
    // The 30 typed days must leave no trace: no line, no parameter and 0 reported. In OBRAS the
    // period keeps 002/2026, which ended on 1 March, and drops 005/2026, which has no end date.
    c.kind = 1;
    c.panel.days = QStringLiteral("30");
    c.panel.from = QDate(2026, 1, 1);
    c.panel.to = QDate(2026, 6, 30);
    c.panel.unit = QStringLiteral("OBRAS");
    QTest::newRow("active, period, unit")
        << c << QStringList{kBase1, kPeriod, " and (UnidadeNegocio = :vNegocio) ", kOrder}
        << Params{{"vModo", 1}, {"vdat", QDate(2026, 1, 1)}, {"vdet", QDate(2026, 6, 30)}, {"vNegocio", "OBRAS"}} << 0
        << false << QStringList{"002/2026"};

    // Kind 2 counts the days back from today to the end date, and has no phase filter.
    c = Case();
    // 60 days before 2026-06-15 is 2026-04-16, and 003/2026 ended after that, on 1 May. The
    // comparison runs the other way from kind 0: ended within the last N days, not at least N days
    // ago. A phase filter of 5 would have emptied the list, as closed contracts have phase 1.
    c.kind = 2;
    c.panel.days = QStringLiteral("60");
    c.panel.allPhases = false;
    c.panel.phase = 5;
    QTest::newRow("closed, days, phase ignored")
        << c << QStringList{kBase2, " and (DtFinal >= :vDias) ", kOrder}
        << Params{{"vModo", 1}, {"vDias", QDate(2026, 4, 16)}} << 60 << false << QStringList{"003/2026"};

    // Kind 3: entity type, range and original document; the clerk sees only his units.
    c = Case();
    c.kind = 3;
    c.panel.entityType = QStringLiteral("PRESTADOR");
    c.panel.upperValue = 10000;
    // The choice on the panel and the stored mark are reversed: 0 asks for ORIGINAL "1", and 1
    // asks for "0". Of the two PRESTADOR contracts, 003/2026 has "1" and a value of 2000, within
    // the range.
    c.panel.original = 0;
    QTest::newRow("all, entity type, range, original")
        << c << QStringList{kBase3ByType, " and (Original = :vOrige)", kRange, kOrder}
        << Params{{"vTipoEntidade", "PRESTADOR"}, {"vOrige", "1"}, {"valor1", 0.0}, {"valor2", 10000.0}} << 0 << false
        << QStringList{"003/2026"};
    c = Case();
    c.kind = 3;
    // Choice 1 looks for the stored "0", which 002/2026 alone has. Its unit, OBRAS, is one MARIA
    // may see, so the restriction leaves it in the list.
    c.panel.original = 1;
    c.panel.contractType = QString();   // an emptied combo filters nothing
    c.panel.entityType = QString();
    c.userType = kClerk;
    c.panel.order = 3;
    QTest::newRow("all, restricted, by contract number")
        << c << QStringList{kBase3, " and (Original = :vOrige)", kRestriction, " order by Contrato"}
        << Params{{"vOrige", "0"}, {"USUARIO", "MARIA"}} << 0 << false << QStringList{"002/2026"};
    c = Case();
    c.kind = 3;
    // The typed text travels as a bound value and is compared whole with Tipo, which matches
    // nothing. Pasted into the statement, its "or" would make the condition true for each
    // contract.
    c.panel.contractType = QStringLiteral("x' or '1'='1");
    QTest::newRow("all, typed quote is a value")
        << c << QStringList{kBase3, " and Tipo = :vTipo", kOrder} << Params{{"vTipo", "x' or '1'='1"}} << 0 << false
        << QStringList{};
    c = Case();
    c.kind = 3;
    c.use = ContractListUse::Export;
    // Order 6 sorts by the expense nature first, then by year, contract, entity and unit.
    c.panel.order = 6;
    c.panel.nature = QStringLiteral("SERVICOS");
    QTest::newRow("all, export order")
        << c
        << QStringList{kBase3, " and NaturezaDesp = :vNatureza",
                       " order by NaturezaDesp, Ano, Contrato, Entidade, UnidadeNegocio"}
        << Params{{"vNatureza", "SERVICOS"}} << 0 << false << QStringList{"002/2026"};
    // An order number that is not known falls back to a sort of its own, not to kOrder: contract
    // comes before entity, so in OBRAS 002/2026 now precedes 005/2026. The nature is the "all"
    // item's text and adds neither a line nor a parameter.
    c.panel.order = 42;
    c.panel.nature = QStringLiteral("Todas as naturezas de despesa");
    QTest::newRow("all, order outside the list")
        << c << QStringList{kBase3, " order by UnidadeNegocio, ano, Contrato, Entidade"} << Params{} << 0 << false
        << QStringList{"001/2026", "004/2026", "002/2026", "005/2026", "003/2026"};

    // Kind 4 counts the days forward, and never lists what ended before today.
    c = Case();
    // 45 days after 2026-06-15 is 2026-07-30, and 004/2026 ends before that, on 15 July. The base
    // line's Agora keeps out 001/2026, which ended on 1 June.
    c.kind = 4;
    c.panel.days = QStringLiteral("45");
    QTest::newRow("expiring, days")
        << c << QStringList{kBase4, " and (DtFinal <= :vDias) ", kOrder}
        << Params{{"Agora", kToday}, {"vAtivo", 1}, {"vDias", QDate(2026, 7, 30)}} << 45 << false
        << QStringList{"004/2026"};
    // The limit is now 25 June, before 004/2026 ends, and that is what empties the list: the
    // contract's unit is one MARIA may see.
    c.panel.days = QStringLiteral("10");
    c.userType = kClerk;
    QTest::newRow("expiring, too few days, restricted")
        << c << QStringList{kBase4, " and (DtFinal <= :vDias) ", kRestriction, kOrder}
        << Params{{"Agora", kToday}, {"vAtivo", 1}, {"vDias", QDate(2026, 6, 25)}, {"USUARIO", "MARIA"}} << 10
        << false << QStringList{};
    c = Case();
    c.kind = 4;
    // Without days there is no upper limit, but the base line still compares DtFinal with today,
    // so the contract with no end date stays out.
    c.panel.days = days0;
    QTest::newRow("expiring, no days")
        << c << QStringList{kBase4, kOrder} << Params{{"Agora", kToday}, {"vAtivo", 1}} << 0 << false
        << QStringList{"004/2026"};
    // Kind 5 lists what is in force on DateEdit3, whatever the phase and ignoring days and period;
    // without a date, every contract that has started.
    c = Case();
    c.kind = 5;
    // Neither the bad number nor the period start may show in the result: no message, 0 days and
    // no period line. On 1 April 002/2026 had already ended, while the closed 003/2026 was still
    // within its term.
    c.panel.days = QStringLiteral("3o");
    c.panel.from = QDate(2026, 6, 1);
    c.panel.reference = QDate(2026, 4, 1);
    QTest::newRow("on a date, closed one too")
        << c << (QStringList{kBase5} << kOnDate << kOrder) << Params{{"vdet", QDate(2026, 4, 1)}} << 0 << false
        << QStringList{"001/2026", "004/2026", "003/2026"};
    // 001/2026 ends on this very day and is still listed. 003/2026, which ended on 1 May, is gone.
    c.panel.reference = QDate(2026, 6, 1);
    QTest::newRow("on a date, its last day")
        << c << (QStringList{kBase5} << kOnDate << kOrder) << Params{{"vdet", QDate(2026, 6, 1)}} << 0 << false
        << QStringList{"001/2026", "004/2026"};
    // An empty date removes both kOnDate lines. The base line still asks for a start date, so
    // 005/2026 is missing.
    c.panel.reference = QDate();
    QTest::newRow("no date, started ones")
        << c << QStringList{kBase5, kOrder} << Params{} << 0 << false
        << QStringList{"001/2026", "004/2026", "002/2026", "003/2026"};
    c = Case();
    c.kind = 5;
    // This case fixes the order of the lines when several filters meet: date, unit, phase,
    // restriction, sort. 001/2026 shares the unit and the phase but ended 14 days earlier, which
    // leaves 004/2026.
    c.panel.reference = kToday;
    c.panel.allPhases = false;
    c.panel.phase = 5;
    c.panel.unit = QStringLiteral("ALMOXARIFADO");
    c.userType = kClerk;
    QTest::newRow("on a date, phase, unit, restricted")
        << c
        << (QStringList{kBase5} << kOnDate << " and (UnidadeNegocio = :vNegocio) " << " and (Ativo = :nAtivo)"
                                << kRestriction << kOrder)
        << Params{{"vdet", kToday}, {"vNegocio", "ALMOXARIFADO"}, {"nAtivo", 5}, {"USUARIO", "MARIA"}} << 0 << false
        << QStringList{"004/2026"};
    // The four filters agree on 002/2026: its entity is a PRESTADOR, it started, its mark is "0"
    // and its value of 50000 lies under 60000.
    c = Case();
    c.kind = 5;
    c.use = ContractListUse::Export;
    c.panel.order = 3;
    c.panel.entityType = QStringLiteral("PRESTADOR");
    c.panel.original = 1;
    c.panel.upperValue = 60000;
    QTest::newRow("no date, entity type, original, range, export order")
        << c << QStringList{kBase5ByType, " and (Original = :vOrige)", kRange, " order by Contrato"}
        << Params{{"vTipoEntidade", "PRESTADOR"}, {"vOrige", "0"}, {"valor1", 0.0}, {"valor2", 60000.0}} << 0 << false
        << QStringList{"002/2026"};
}

// Checks each case twice: first the lines and values that build returns, then the contracts the
// joined statement finds in m_db. The first catches a changed text that happens to give the same
// rows, the second a text the database would reject or read differently.
void TestContractList::panelToStatement()
{
    QFETCH(Case, input);
    QFETCH(QStringList, lines);
    QFETCH(Params, params);
    QFETCH(int, days);
    QFETCH(bool, daysMessage);
    QFETCH(QStringList, contracts);

    // The user name is MARIA for the unrestricted type too, so a missing restriction line can come
    // just from the user type.
    const ContractListStatement s = ContractListQuery::build(ContractListKind(input.kind), input.panel,
                                                             QStringLiteral("MARIA"), input.userType, input.use, kToday);
    QCOMPARE(s.lines, lines);
    QCOMPARE(s.params, params);
    QCOMPARE(s.days, days);
    QCOMPARE(s.daysMessage,
             daysMessage ? QStringLiteral("Valor não é um inteiro válido\ro aplicativo assumiu 0 dias.") : QString());

    QSqlQuery q(m_conn);
    QVERIFY2(q.prepare(s.sql()), qPrintable(q.lastError().text()));
    // The parameters are kept without their colon, which is put in front here. The one vdet value
    // also serves both places in the kOnDate lines.
    for (const auto& [name, value] : s.params)
        q.bindValue(QLatin1Char(':') + name, value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Rows are gathered in the order of the query, and comparing the lists therefore also compares
    // the sorting.
    QStringList found;
    while (q.next())
        found << q.value(QStringLiteral("CONTRATO")).toString();
    QCOMPARE(found, contracts);
}

// The date in each row is handed to detailFor and need not equal the stored one: 002/2026 ends on
// 1 March in the database, yet 01/06/2026 is expected, because the end date shown comes from the
// argument.
void TestContractList::detailOfAContract_data()
{
    QTest::addColumn<QString>("contrato");
    QTest::addColumn<QString>("entidade");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDate>("dtFinal");
    QTest::addColumn<int>("amendmentOrder");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("amendments");   // number and the value after it
    QTest::addColumn<QStringList>("apostilles");   // reference and kind

    const QDate end(2026, 6, 1);
    // The value after an amendment starts from the amendment's own VLCONTRATUAL: type A adds, 1000
    // + 200 = 1200, and type S subtracts, 1000 - 100 = 900. The amendments and apostilles were
    // stored in reverse, so the ascending numbers show that they are sorted.
    QTest::newRow("two managers, unit manager, contact, by number")
        << "001/2026" << "PAPELARIA CENTRAL" << "ALMOXARIFADO" << end << 0 << "01/06/2026"
        << QStringList{"Gestores do contrato: ANA; BRUNO", "Gerente: JOANA", "Contatos da entidade: LUCIA"}
        << QStringList{"01 900", "02 1200"}
        << QStringList{"0001 Variação do valor contratual", "0002 Empenho de dotação orçamentária suplementar"};
    // Order 1 sorts amendments by start date: 02 began on 1 March and 01 on 1 April. The
    // apostilles keep their order by reference.
    QTest::newRow("amendments by start date")
        << "001/2026" << "PAPELARIA CENTRAL" << "ALMOXARIFADO" << end << 1 << "01/06/2026"
        << QStringList{"Gestores do contrato: ANA; BRUNO", "Gerente: JOANA", "Contatos da entidade: LUCIA"}
        << QStringList{"02 1200", "01 900"}
        << QStringList{"0001 Variação do valor contratual", "0002 Empenho de dotação orçamentária suplementar"};
    // Ticked boxes with nothing found keep their captions.
    QTest::newRow("one manager, unit without a manager")
        << "002/2026" << "Todas as Obras Ltda" << "OBRAS" << end << 0 << "01/06/2026"
        << QStringList{"Gestores do contrato: CARLOS", "Gerente: ", "Contatos da entidade: "} << QStringList{}
        << QStringList{};
    // A null end date is shown as INDETER, although this contract has an end date in the database.
    QTest::newRow("no manager, unit not registered, no end date")
        << "003/2026" << "CLINICA BOA SAUDE" << "SAUDE" << QDate() << 0 << "INDETER"
        << QStringList{"Gestores do contrato: ", "Gerente: ", "Contatos da entidade: "} << QStringList{}
        << QStringList{};
}

void TestContractList::detailOfAContract()
{
    QFETCH(QString, contrato);
    QFETCH(QString, entidade);
    QFETCH(QString, unit);
    QFETCH(QDate, dtFinal);
    QFETCH(int, amendmentOrder);
    QFETCH(QString, endDate);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, amendments);
    QFETCH(QStringList, apostilles);

    // The five flags tick each detail block; the last member is the order of the amendments, 0 by
    // number and 1 by start date.
    ContractListDetailOptions all{true, true, true, true, true, amendmentOrder};
    // The work is in two steps: read takes the connection and the options, then detailFor picks
    // out one contract by its key of year, number and entity.
    const auto details = ContractListDetails::read(m_conn, all);
    QVERIFY(details);
    const ContractKey key = ContractKey::make(2026, contrato, entidade);
    const ContractDetail d = details->detailFor(key, unit, dtFinal);
    QCOMPARE(d.endDate, endDate);
    QCOMPARE(d.lines, lines);
    QStringList gotAmendments, gotApostilles;
    // An amendment without a value is written as 0, so it would show up as a mismatch instead of
    // being skipped.
    for (const ContractAmendmentRow& r : d.amendments)
        gotAmendments << r.aditivo + QLatin1Char(' ') + QString::number(r.valor.value_or(Money()).toDouble());
    for (const ContractApostilleRow& r : d.apostilles)
        gotApostilles << r.referente + QLatin1Char(' ') + r.status;
    QCOMPARE(gotAmendments, amendments);
    QCOMPARE(gotApostilles, apostilles);

    // Unticked boxes give nothing, whatever there is to read.
    const auto none = ContractListDetails::read(m_conn, ContractListDetailOptions());
    QVERIFY(none);
    const ContractDetail bare = none->detailFor(key, unit, dtFinal);
    // The end date does not depend on a tick box and is filled in even when no detail is asked
    // for.
    QCOMPARE(bare.endDate, endDate);
    QVERIFY(bare.lines.isEmpty());
    QVERIFY(bare.amendments.isEmpty());
    QVERIFY(bare.apostilles.isEmpty());
}

// The list of expired contracts: scheduled payments gross, programmed payments still unpaid, and the
// currency symbol, the entity's CNPJ/CPF and the phase's name, each empty when not registered.
void TestContractList::listTotalsAndLookups()
{
    // Both runs use the same contracts, so a difference between them comes from the expired option
    // alone. The programme of 001/2026 holds 300 paid and 200 unpaid: the expired list counts 200,
    // the other one 500.
    for (const bool expired : {true, false}) {
        // The sort fixes which row is which in the checks below: row 0 is 001/2026 and row 1 is
        // 002/2026.
        QueryDataset list(QStringLiteral("select * from REGISTRO where CONTRATO in ('001/2026', '002/2026') order by CONTRATO"));
        list.setConnectionName(m_conn.connectionName());
        // The calculation gets its connection and its date through callbacks. Options and look-ups
        // are set before the list is opened, and the date is again the fixed one.
        ContractListBalance* calc = installContractListBalance(list, [&] { return m_conn; }, [] { return kToday; });
        calc->setOptions(BalanceOptions{true, expired});
        calc->addLookups(list);
        QVERIFY2(list.open(), qPrintable(list.lastError().message));
        QCOMPARE(list.recordCount(), 2);
        // Money is turned into plain text, and a null becomes an empty string. A look-up that
        // found nothing can thus be compared with QString().
        auto at = [&](int row, const char* field) {
            const QVariant v = list.value(row, list.fieldIndex(QString::fromLatin1(field)));
            if (v.typeId() == qMetaTypeId<Money>())
                return v.value<Money>().toPlainString();
            return v.isNull() ? QString() : v.toString();
        };
        QCOMPARE(at(0, "SIMBOLO"), QStringLiteral("R$"));
        QCOMPARE(at(0, "CNPJCPF"), QStringLiteral("12.345.678/0001-90"));
        QCOMPARE(at(0, "FASE"), QStringLiteral("Em execução"));
        QCOMPARE(at(0, "TOTPROG"), Money::fromInt(expired ? 200 : 500).toPlainString());
        // This contract's CONSIDERAAGPG is 2, so the used value is the programmed total and
        // follows it from 200 to 500.
        QCOMPARE(at(0, "TOTUTILIZADO"), Money::fromInt(expired ? 200 : 500).toPlainString());
        // Nothing is registered for 002/2026: its currency is Dólar while MOEDA has just Real, its
        // entity has no DADOSENTIDADE row, and FASES lacks phase 6.
        QCOMPARE(at(1, "SIMBOLO"), QString());
        QCOMPARE(at(1, "CNPJCPF"), QString());
        QCOMPARE(at(1, "FASE"), QString());
        // A net contract's scheduled payment counts its whole value.
        QCOMPARE(at(1, "TOTAGENDADOS"), Money::fromInt(100).toPlainString());
        // 50000 less the scheduled 100. The fine of 10 is not taken off, and with no CONSIDERAAGPG
        // given the scheduled payments are what counts as used.
        QCOMPARE(at(1, "VALOR"), Money::fromInt(49900).toPlainString());
    }
}

// The used and available value of a net contract by its choice, with the same payments,
// programme, shipments and commitment notes: a paid payment of 100 with a fine of 10 (net 90), a
// scheduled one of 50 with an addition of 5 (gross 50, net 55), programmed 300 paid and 200 not,
// shipments 70 paid and 30 not, commitment notes created 500, annulled 100 and one other event.
void TestContractList::listTotalsByChoice_data()
{
    // A QVariant and not an int, so that a null choice can be tested next to the numbers.
    QTest::addColumn<QVariant>("agpg");        // CONSIDERAAGPG
    QTest::addColumn<int>("embarq");           // CONSIDERAEMBARQ
    QTest::addColumn<bool>("shipmentType");    // the contract's type uses shipments
    QTest::addColumn<QVariant>("totalct");
    QTest::addColumn<bool>("expired");         // the list of expired contracts
    QTest::addColumn<QString>("used");         // TOTUTILIZADO; empty: not computed
    QTest::addColumn<QString>("available");    // VALOR

    const QVariant thousand(1000);
    // Available is TOTALCT less used, here 1000 - 50. The scheduled payment's addition of 5 is
    // left out, as this choice takes the gross value.
    QTest::newRow("0 scheduled, gross") << QVariant(0) << 0 << false << thousand << false << "50" << "950";
    QTest::newRow("1 paid, net") << QVariant(1) << 0 << false << thousand << false << "90" << "910";
    QTest::newRow("2 programmed") << QVariant(2) << 0 << false << thousand << false << "500" << "500";
    QTest::newRow("2 programmed, expired list: unpaid") << QVariant(2) << 0 << false << thousand << true << "200" << "800";
    QTest::newRow("3 programmed and paid") << QVariant(3) << 0 << false << thousand << false << "300" << "700";
    // Registered means paid and scheduled together, both net: 90 + 55 = 145.
    QTest::newRow("4 registered, net") << QVariant(4) << 0 << false << thousand << false << "145" << "855";
    // Created less annulled: 500 - 100 = 400. The note with another event is worth 999, so
    // counting it by mistake would be plain to see.
    QTest::newRow("5 committed") << QVariant(5) << 0 << false << thousand << false << "400" << "600";
    QTest::newRow("null reads as 0") << QVariant() << 0 << false << thousand << false << "50" << "950";
    // An unknown choice leaves both fields empty. That differs from a used value of 0, which would
    // read "0".
    QTest::newRow("outside 0-5") << QVariant(7) << 0 << false << thousand << false << "" << "";
    // When shipments apply they replace the payment choice: choice 1 alone would give 90, but 70 +
    // 30 = 100 is expected.
    QTest::newRow("shipments") << QVariant(1) << 1 << true << thousand << false << "100" << "900";
    QTest::newRow("paid shipments") << QVariant(1) << 2 << true << thousand << false << "70" << "930";
    // Together with the next row this shows that two conditions are needed: the contract's type
    // must use shipments and CONSIDERAEMBARQ must choose them. With one missing, the payment
    // choice counts.
    QTest::newRow("shipment type, shipments not chosen") << QVariant(1) << 0 << true << thousand << false << "90" << "910";
    QTest::newRow("shipments chosen, type without") << QVariant(1) << 1 << false << thousand << false << "90" << "910";
    // A missing contract value counts as 0, so the available value goes negative: 0 - 90.
    QTest::newRow("TOTALCT null") << QVariant(1) << 0 << false << QVariant() << false << "90" << "-90";
}

// Runs once per data row. Each run adds a new contract with the same set of children to m_totals,
// opens a list holding that one contract and compares its calculated fields.
void TestContractList::listTotalsByChoice()
{
    QFETCH(QVariant, agpg);
    QFETCH(int, embarq);
    QFETCH(bool, shipmentType);
    QFETCH(QVariant, totalct);
    QFETCH(bool, expired);
    QFETCH(QString, used);
    QFETCH(QString, available);

    QVERIFY(m_totals.isValid());
    QString error;
    const QSqlDatabase db = m_totals.connect(&error);
    QVERIFY2(db.isOpen(), qPrintable(error));
    // True on the first data row alone, because the counter is raised just below. Moving the
    // increment above this check would leave the TIPO rows out.
    if (m_totalsContract == 0) {
        QVERIFY(m_totals.insert("TIPO", {{"TIPO", "FORNECIMENTO"}, {"UTILIZAEMBARQUE", "S"}}));
        QVERIFY(m_totals.insert("TIPO", {{"TIPO", "SERVICOS"}, {"UTILIZAEMBARQUE", "N"}}));
    }
    // A number not used before keeps the payments and shipments of earlier data rows out of this
    // contract's sums.
    const QString contrato = QStringLiteral("%1/2026").arg(++m_totalsContract);
    const QVariantMap key{{"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", "ALFA"}};
    // Adds the contract's key to a copy of the row, so the children below need not repeat it and
    // cannot drift from the contract they belong to.
    auto with = [&](QVariantMap row) {
        for (auto it = key.begin(); it != key.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    QVERIFY(m_totals.insert("REGISTRO", with({{"TIPO", shipmentType ? "FORNECIMENTO" : "SERVICOS"}, {"ATIVO", 5},
                                               {"CONSIDERABRUTO", "N"}, {"CONSIDERAAGPG", agpg},
                                               {"CONSIDERAEMBARQ", embarq}, {"TOTALCT", totalct}})));
    // These amounts are the same for each data row. They are chosen so that the different choices
    // give different sums, and a total taken from the wrong source shows.
    const QList<QPair<QString, QVariantMap>> children = {
        {"PAGAMENTOS", {{"NOTAFISCAL", "1"}, {"SEQ", 0}, {"DATA", QDate(2026, 2, 1)}, {"VALOR", 100}, {"MULTAS", 10},
                        {"PAGTO", QDate(2026, 2, 10)}}},
        {"PAGAMENTOS", {{"NOTAFISCAL", "2"}, {"SEQ", 0}, {"DATA", QDate(2026, 3, 1)}, {"VALOR", 50}, {"ACRESCE1V", 5},
                        {"AGENDADO", QDate(2026, 3, 5)}}},
        {"PROGRAMAPAG", {{"DATA", QDate(2026, 3, 1)}, {"NUMORDEM", "1"}, {"VALOR", 300}, {"PAGTO", QDate(2026, 3, 5)}}},
        {"PROGRAMAPAG", {{"DATA", QDate(2026, 4, 1)}, {"NUMORDEM", "2"}, {"VALOR", 200}}},
        {"EMBARQUE", {{"NUMERO", 1}, {"VALOR", 70}, {"PAGTO", QDate(2026, 3, 5)}}},
        {"EMBARQUE", {{"NUMERO", 2}, {"VALOR", 30}}},
        {"NOTAEMPENHO", {{"NUMERO", "NE1"}, {"EVENTO", "Criação"}, {"VALOR", 500}}},
        {"NOTAEMPENHO", {{"NUMERO", "NE2"}, {"EVENTO", "Anulação"}, {"VALOR", 100}}},
        {"NOTAEMPENHO", {{"NUMERO", "NE3"}, {"EVENTO", "Outro"}, {"VALOR", 999}}},
    };
    for (const auto& [table, row] : children)
        QVERIFY2(m_totals.insert(table, with(row)), qPrintable(table));

    QueryDataset list(QStringLiteral("select * from REGISTRO where CONTRATO = :vContrato"));
    list.setConnectionName(db.connectionName());
    // The value is set before open(), which runs the query with it; the name goes without its
    // colon.
    list.setParam(QStringLiteral("vContrato"), contrato);
    ContractListBalance* calc = installContractListBalance(list, [db] { return db; }, [] { return kToday; });
    calc->setOptions(BalanceOptions{true, expired});
    QVERIFY2(list.open(), qPrintable(list.lastError().message));
    QCOMPARE(list.recordCount(), 1);
    // Amounts are compared as short number text, such as "50" or "-90". A null gives an empty
    // string, which is how the table writes a value that was not computed.
    auto at = [&](const char* field) {
        const QVariant v = list.value(0, list.fieldIndex(QString::fromLatin1(field)));
        if (v.isNull() || !v.isValid())
            return QString();
        return QString::number(v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble());
    };
    QCOMPARE(at("TOTUTILIZADO"), used);
    QCOMPARE(at("VALOR"), available);
    // These three totals do not depend on the choice: they are filled in the same way for each
    // data row, and the choice just decides which figure becomes the used value.
    QCOMPARE(at("TOTAGENDADOS"), QStringLiteral("50"));
    QCOMPARE(at("TOTPAGO"), QStringLiteral("90"));
    QCOMPARE(at("TOTREGISTRADOS"), QStringLiteral("145"));
    // The shipment total follows the contract's type and not CONSIDERAEMBARQ: it is 100 even where
    // shipments are not chosen or just the paid ones count, and empty when the type does not use
    // them.
    QCOMPARE(at("TOTEMBARQUE"), shipmentType ? QStringLiteral("100") : QString());
}

// Supplies main. The test class is declared in a .cpp file, so the moc output has to be included
// after it for the signal and slot code to be built.
QTEST_MAIN(TestContractList)
#include "tst_contractlist.moc"
