// The options of the listing-report frame, each used by a declaration of its own kind: the
// statements they give per panel state, run on a real database, and what the window does with
// them (refusals, choices, pickers, messages, look-ups, options, the sheet).
#include "ListingModule.h"
#include "Screenshot.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "lookupcombo/XDBLookUp.h"
#include "startup/SharedState.h"
#include "values/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// Filters of the payments listing, in declaration order.
enum Filter {
    // Each name is an index into both the declaration's filters and ListingState::values, so a
    // filter added or moved in paymentsListing() needs the same change here. FilterCount follows
    // the last one and gives the size, 16.
    DateKind, Period, Payer, Account, PaidToo, WithNotes, Unit, Type, TypeBy, Location, Contract, Due, Delivery, Phase,
    Amendments, Contacts, FilterCount
};

// {DATA} is a gap that the chosen date kind fills with a column name. The alias DATA keeps the
// field's name the same for the report and the sheet, whichever column was chosen. OBSERVA is read
// twice, as stored and as a cast text, so that the sheet test can follow both forms.
const char* kSelect =
    "select Pagamentos.ANO, Pagamentos.CONTRATO, Pagamentos.ENTIDADE, Pagamentos.NOTAFISCAL, Pagamentos.{DATA} as DATA, "
    "Pagamentos.VALOR, Pagamentos.PLANOPAG, Pagamentos.MODOUE, Pagamentos.OBSERVA, "
    "cast(Pagamentos.OBSERVA as varchar(400)) as OBSTEXTO, Registro.UNIDADENEGOCIO "
    "from Pagamentos, Registro, Entidade, UnidadeNegocio";
// The payment is tied to its contract by year, number and entity together. The last condition
// follows the date kind as well: by date paid, a payment not yet paid drops out even before a
// period is applied.
const char* kWhere =
    " where (Pagamentos.Ano=Registro.Ano) and (Pagamentos.Contrato=Registro.Contrato) and "
    "(Pagamentos.Entidade=Registro.Entidade) and (Registro.Entidade=Entidade.Entidade) and "
    "(Registro.UnidadeNegocio=UnidadeNegocio.Unidade) and (Pagamentos.{DATA} is not null) ";
// The note number settles the order among payments with the same date, which keeps the expected
// lists fixed.
const char* kOrder = " order by Pagamentos.{DATA}, Pagamentos.NOTAFISCAL";
// Not part of the declaration below. It is the text the frame is expected to add by itself for
// restricted users, and statement() puts it in place.
const char* kRestriction = " and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ";

// Builds a choice item from its caption and whatever else it needs. An item with neither pieces
// nor clause, like "Ambas", adds nothing to the statement.
ListingChoice item(const QString& caption, const QHash<QString, QString>& pieces = {}, const QString& clause = {},
                   const QVariant& value = {})
{
    ListingChoice c;
    c.caption = caption;
    c.pieces = pieces;
    c.clause = clause;
    c.value = value;
    return c;
}

// A payments listing that uses every option of the frame.
ListingDeclaration paymentsListing()
{
    using F = ListingFilter;
    ListingDeclaration d;
    d.formName = QStringLiteral("TFormPagamentos");
    d.caption = QStringLiteral("Relação de pagamentos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    d.queryName = QStringLiteral("qPagamentos");
    d.select = QString::fromUtf8(kSelect);
    d.where = QString::fromUtf8(kWhere);
    d.order = QString::fromUtf8(kOrder);

    // The piece named DATA fills the {DATA} gaps. The item's own titles replace the general ones
    // of the report and the sheet while it is chosen.
    ListingChoice emission = item(QStringLiteral("Data da emissão"), {{"DATA", "Data"}});
    emission.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE EMISSÃO");
    emission.sheetTitle = QStringLiteral("Quorvane - Pagamentos pela data de emissão da NF");
    ListingChoice paid = item(QStringLiteral("Data do pagamento"), {{"DATA", "Pagto"}});
    paid.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DO PAGAMENTO");
    paid.sheetTitle = QStringLiteral("Quorvane - Pagamentos pela data de pagamento da NF");
    ListingChoice all = item(QStringLiteral("Todas as datas"), {{"DATA", "Data"}});
    // Names the filter to switch off by its own name, the first argument of fixedPeriod() below.
    // This item sets no titles, so the general ones stand.
    all.turnsOff = {QStringLiteral("Periodo")};

    // The units offered are themselves limited to the user's, so this source needs :USUARIO bound;
    // sourceRestricted is set further down for this filter.
    const QString unitSource = QStringLiteral(
        "Select Unidade From UnidadeNegocio \n where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
        " order By Unidade");
    // Order matters: Filter indexes this list, and clauses and parameters come out in the same
    // sequence. Some entries work in pairs. The type list's clause is just {TIPO}, and RadioGroup3
    // supplies the text for it, so one value can apply to entity, unit or both. The contract box
    // names the unit and place lists whose choices narrow the contracts it offers.
    // clauseWhenClear() turns a check box round, so that its clause is added when it is not
    // ticked. The numbers given to startingAt() are days counted from today.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtro a ser utilizado para o relatório"), {emission, paid, all}),
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "),
                       QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Pagamento realizado pela:"),
                  {item(QStringLiteral("Unidade de Negócio"), {}, QStringLiteral(" and  (Pagamentos.ModoUE = :vmodo) "), "U"),
                   item(QStringLiteral("Entidade contratual"), {}, QStringLiteral(" and  (Pagamentos.ModoUE = :vmodo) "), "E"),
                   item(QStringLiteral("Ambas"))},
                  2, QStringLiteral("vmodo")),
        F::account(QStringLiteral("CheckBox3"), QStringLiteral("Conta (Plano de Contas)"),
                   QStringLiteral(" and  (Pagamentos.PlanoPag = :vplano) "), QStringLiteral("vplano"),
                   QStringLiteral("DBLookupComboBox3")),
        F::check(QStringLiteral("CheckBox2"), QStringLiteral("Incluir notas pagas"), QStringLiteral(" and  (Pagamentos.Pagto is Null) "),
                 true)
            .clauseWhenClear(),
        F::check(QStringLiteral("CheckBox10"), QStringLiteral("Somente notas com observação"),
                 QStringLiteral(" and (Pagamentos.Observa is not null) ")),
        F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"), QStringLiteral("Todas as unidades de negócio"),
                unitSource, QStringLiteral(" and (Registro.UnidadeNegocio = :vUnidade)"), QStringLiteral("vUnidade"), 2,
                QStringLiteral("SpeedButton2")),
        F::list(QStringLiteral("ComboBox4"), QStringLiteral("Tipo"), QStringLiteral("Todos os tipos de entidade"),
                QStringLiteral("Select Tipo From TipoEntidade order by Tipo"), QStringLiteral("{TIPO}"), QStringLiteral("vTipo")),
        F::choice(QStringLiteral("RadioGroup3"), QStringLiteral("Filtrar o tipo por:"),
                  {item(QStringLiteral("Unidade e Entidade"),
                        {{"TIPO", " and (Entidade.Tipo = :vTipo)  and (UnidadeNegocio.Tipo = :vTipo)"}}),
                   item(QStringLiteral("Somente Entidade"), {{"TIPO", " and (Entidade.Tipo = :vTipo) "}}),
                   item(QStringLiteral("Somente Unidade"), {{"TIPO", " and (UnidadeNegocio.Tipo = :vTipo) "}})}),
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Local"), QStringLiteral("Todos os locais"),
                QStringLiteral("Select distinct(Local) From Registro where Local is not null order By Local"),
                QStringLiteral(" and (Registro.Local = :vLocal)"), QStringLiteral("vLocal"))
            .alsoAll({QStringLiteral("Todos os lugares")}, QStringLiteral("Todos os lugares")),
        F::contract(QStringLiteral("CheckBox4"), QStringLiteral("XDBLookUp1"), QStringLiteral("Contrato"),
                    QStringLiteral(" and (Pagamentos.Contrato = :vContrato) "), QStringLiteral("vContrato"),
                    {{QStringLiteral("ComboBox2"), QStringLiteral(" and (UnidadeNegocio = :vUnidade)")},
                     {QStringLiteral("ComboBox1"), QStringLiteral(" and (Local = :vLocal)")}}),
        F::period(QStringLiteral("CheckBox5"), QStringLiteral("Vencimento"),
                  QStringLiteral(" and (Pagamentos.Prazo >= :vDatv) and (Pagamentos.Prazo <= :vDetv) "), QStringLiteral("vDatv"),
                  QStringLiteral("vDetv"), {QStringLiteral("DateEdit3"), QStringLiteral("DateEdit4")})
            .withBox(QStringLiteral("Todos os prazos"), true)
            .startingAt(0, 30),
        F::period(QStringLiteral("CheckBox6"), QStringLiteral("Entrega"),
                  QStringLiteral(" and (Pagamentos.DataEntrega >= :vDate) and (Pagamentos.DataEntrega <= :vDete) "),
                  QStringLiteral("vDate"), QStringLiteral("vDete"), {QStringLiteral("DateEdit5"), QStringLiteral("DateEdit6")})
            .withBox(QStringLiteral("Filtrar pela entrega"), false, false)
            .startingAt(-30, 0),
        F::code(QStringLiteral("CheckBox7"), QStringLiteral("Fase"), QStringLiteral("select NUMERO, FASE from FASES order by FASE"),
                QStringLiteral(" and (Registro.Ativo = :nAtivo) "), QStringLiteral("nAtivo"), QStringLiteral("DBLookupComboBox1"))
            .whenUnpicked(ListingFilter::Unpicked::LastPicked),
        F::option(QStringLiteral("CheckBox8"), QStringLiteral("Incluir aditivos"), QStringLiteral("IncluirAditivos")),
        F::option(QStringLiteral("CheckBox9"), QStringLiteral("Incluir contatos na relação"), QStringLiteral("IncluirContatos")),
    };
    // Must come after the list has been assigned, since it reaches into it by index.
    d.filters[Unit].sourceRestricted = true;
    // Administrators, type "A" in these tests, see every unit; type "O" gets the restriction
    // clause.
    d.restriction = UnitRestriction::NotAdministrators;

    // The account's description, and the contract's sums over all its payments: one read each.
    ListingRowLookup account;
    // Row field and source columns are paired by position, not by name: PLANOPAG is matched with
    // IDENTIFICA, and the column after the key fills DESCREVE.
    account.keyFields = {QStringLiteral("PLANOPAG")};
    account.source = QStringLiteral("select IDENTIFICA, DESCRICAO from PLANOCONTAS");
    account.fields = {Field::calc(QStringLiteral("DESCREVE"), FieldType::String, 60)};
    ListingRowLookup sums;
    // Three key columns come first in the source, then the sum and the count for the two fields.
    // The source knows nothing of the panel's filters, so a row shows its contract's total over
    // all payments: 100 + 250.50 = 350.50 for 001/2025, even when only one of them is listed.
    sums.keyFields = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    sums.source = QStringLiteral("select ANO, CONTRATO, ENTIDADE, sum(VALOR), count(*) from PAGAMENTOS group by ANO, CONTRATO, ENTIDADE");
    sums.fields = {Field::calc(QStringLiteral("TOTCONTRATO"), FieldType::Float), Field::calc(QStringLiteral("NOTAS"), FieldType::Integer)};
    // The contract's object, read as the stored bytes.
    ListingRowLookup object;
    object.keyFields = sums.keyFields;
    object.source = QStringLiteral("select ANO, CONTRATO, ENTIDADE, OBJETO from REGISTRO");
    // Declared as a blob so that the value reaches the row as bytes. The sheet test checks this
    // type before it checks the flattened text.
    object.fields = {Field::calc(QStringLiteral("OBJETO"), FieldType::Blob)};
    // The position is used elsewhere: the read failure test breaks entry 1, the sums.
    d.rowLookups = {account, sums, object};

    // One text serves the main statement and the row look-ups alike; a failure in either stops the
    // print and the export.
    d.messages.readFailure = QStringLiteral("Não houve possibilidade de gerar a relação de pagamentos.");
    d.messages.empty = QStringLiteral("Nenhum pagamento com esta seleção");
    // Print and export have a switch each. Both are set here, and the test of empty results clears
    // them to see the window go on.
    d.messages.emptyStopsPrint = true;
    d.messages.emptyStopsExport = true;

    d.report.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    // DESCREVE and TOTCONTRATO are not in the statement. They come from the row look-ups and are
    // placed like the other fields.
    d.report.detail = ReportBand::of({ReportItem::value(QStringLiteral("NOTAFISCAL"), 0, 20),
                                      ReportItem::value(QStringLiteral("DATA"), 22, 20).formatted(QStringLiteral("dd/mm/yyyy")),
                                      ReportItem::value(QStringLiteral("DESCREVE"), 44, 60),
                                      ReportItem::value(QStringLiteral("TOTCONTRATO"), 106, 30).formatted(QStringLiteral("#,##0.00"))});
    // Labels are made from the panel's state. The text handed to periodLabel() is what it gives
    // while no period applies, as with "Todas as datas", and options are read under the name given
    // as the third argument of option().
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        const ListingValues v = listingValues(decl, s);
        return QStringList{periodLabel(decl, s, QStringLiteral("Período: todos")),
                           v.value(QStringLiteral("IncluirContatos")).toBool() ? QStringLiteral("Com os contatos do contrato")
                                                                              : QStringLiteral("Sem os contatos")};
    };
    // The extra line goes into the detail band, so it is printed once for each row and not once
    // for the report.
    d.adjustReport = [](ReportLayout& layout, const ListingValues& v) {
        if (v.value(QStringLiteral("IncluirAditivos")).toBool())
            layout.detail.lines.append(ReportLine{{ReportItem::label(QStringLiteral("ADITIVOS AO CONTRATO"), 0, 80)}});
    };

    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos");
    using V = SheetValue;
    // Ten columns, A to J in the sheet. The last three are plain text columns although their
    // values arrive in different forms: as selected, cast to text, and as bytes from the look-up.
    d.sheetColumns = {{QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
                      {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
                      {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), V::Text, {}},
                      {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
                      {QStringLiteral("DESCREVE"), QStringLiteral("Plano de contas"), V::Text, {}},
                      {QStringLiteral("TOTCONTRATO"), QStringLiteral("Total do contrato"), V::Money, {}},
                      {QStringLiteral("OBSERVA"), QStringLiteral("Observações"), V::Text, {}},
                      {QStringLiteral("OBSTEXTO"), QStringLiteral("Observações (texto)"), V::Text, {}},
                      {QStringLiteral("OBJETO"), QStringLiteral("Objeto"), V::Text, {}}};
    return d;
}

// The panel as a fresh window has it, with a March 2025 period typed in.
ListingState panel(const QString& userType = QStringLiteral("O"))
{
    // States are written by hand so that the statement tests need no window.
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = userType;
    // Entries not set below stay inactive. For a filter, active means that it applies, which is
    // not always the tick: the contract, due and phase boxes mean "all" when ticked in the window,
    // and their entries are active when the box is clear. PaidToo is the other way round, as its
    // clause is added when it is inactive.
    s.values.resize(FilterCount);
    s.values[DateKind].choice = 0;
    s.values[Period].active = true;
    s.values[Period].from = QDate(2025, 3, 1);
    s.values[Period].to = QDate(2025, 3, 31);
    // The third item, "Ambas", which has no clause.
    s.values[Payer].choice = 2;
    s.values[PaidToo].active = true;
    s.values[Unit].text = QStringLiteral("Todas as unidades de negócio");
    s.values[Type].text = QStringLiteral("Todos os tipos de entidade");
    s.values[TypeBy].choice = 0;
    s.values[Location].text = QStringLiteral("Todos os lugares");
    return s;
}

// Clauses carry their own leading line break, as the statement puts each on a new line. The column
// is already filled in here, since this form is used when the date kind is the emission date.
const QString kPeriodClause = QStringLiteral("\n and (Pagamentos.Data >= :vDat) and (Pagamentos.Data <= :vDet) ");
const Params kMarch{{"vDat", QDate(2025, 3, 1)}, {"vDet", QDate(2025, 3, 31)}};

// Puts together the text the frame should give: select, where, the filters' clauses, the user's
// restriction and the order, each on its own line. {DATA} is replaced last, so one call fills the
// select, the condition and the order together. Clauses passed in already contain their real
// column.
QString statement(const QString& dateColumn, const QString& clauses, bool restricted = true)
{
    QString sql = QString::fromUtf8(kSelect) + QLatin1Char('\n') + QString::fromUtf8(kWhere) + clauses;
    if (restricted)
        sql += QLatin1Char('\n') + QString::fromUtf8(kRestriction);
    sql += QLatin1Char('\n') + QString::fromUtf8(kOrder);
    return sql.replace(QStringLiteral("{DATA}"), dateColumn);
}

} // namespace

// The statement and refusal tests call buildListingQuery() on hand-made states. The others work a
// real window through its controls, looked up by object name, and read the results from its
// dataset, the printed PDF or the written sheet.
class TestListingFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statementPerPanelState_data();
    void statementPerPanelState();
    void refusedPanels_data();
    void refusedPanels();

    void windowStartsAsDeclared();
    void fixedPeriodRefusesAnEmptyDate();
    void choicePicksTitlesAndTurnsThePeriodOff();
    void codeBoxBindsTheNumberPickedLast();
    void accountBoxPicksByTextKey();
    void contractListFollowsTheChosenListsAndTheRestriction();
    void readFailureIsToldAndStopsPrintAndExport();
    void emptyResultIsToldAndStops_data();
    void emptyResultIsToldAndStops();
    void rowLookupsAndSumsByKey();
    void contractBalanceFromGroupedReads();
    void optionsReachTheLayoutAndTheLabels();
    void sheetFlattensRichTextCellByCell_data();
    void sheetFlattensRichTextCellByCell();
    void moduleWindowIsBuiltFromItsDeclaration();

private:
    // The declaration is passed in, so a test can change a copy first, for instance to break a
    // read. The default type "O" makes the restriction apply unless a test asks for "A".
    std::unique_ptr<ListingReportWindow> window(const ListingDeclaration& d, const QString& type = QStringLiteral("O"));
    void typeMarch(ListingReportWindow& w);
    QStringList notes(const Dataset& d) const;

    // Windows get m_state by reference and the connection by name. The hooks hold a pointer to
    // m_opened until cleanupTestCase() removes them.
    TestDatabase m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    QStringList m_opened;
};

void TestListingFrame::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Rich text with a font table, a hex escape and a paragraph mark. Flattened, \'e9 must become
    // "é", \par a line break, and the font name must not show: "Entrega parcial, conférida", then
    // "Segunda via".
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Entrega parcial, conf\\'e9rida\\par Segunda via}");
    // The operator has the unit OBRAS only. Payment 300 belongs to SAUDE and is dated in March
    // like 100 and 200, so nothing but the restriction keeps it out of the March lists. Payment
    // 101 is dated in April and is the one of OBRAS not yet paid. 001/2025 has two payments and
    // 002/2025 one, which the sums rely on. Due and delivery dates are set on few rows, so those
    // filters select by them alone.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"TIPO", "MUNICIPAL"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}, {"TIPO", "ESTADUAL"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"TIPOENTIDADE", {{"TIPO", "ESTADUAL"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}, {"TIPO", "ESTADUAL"}}},
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"FASES", {{"NUMERO", 7}, {"FASE", "Encerrado"}}},
        {"PLANOCONTAS", {{"IDENTIFICA", "3.3.90.30"}, {"DESCRICAO", "Material de consumo"}}},
        {"PLANOCONTAS", {{"IDENTIFICA", "3.3.90.39"}, {"DESCRICAO", "Serviços de terceiros"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"LOCAL", "ARQUIVO 1"}, {"ATIVO", 5}, {"TOTALCT", 1000}, {"CONSIDERAAGPG", 1}, {"CONSIDERABRUTO", "S"},
                      {"OBJETO", QByteArray("{\\rtf1\\ansi Fornecimento de \\b cimento\\b0\\par e areia}")}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"LOCAL", "ARQUIVO 2"}, {"ATIVO", 7}, {"TOTALCT", 500}, {"CONSIDERAAGPG", 1}, {"CONSIDERABRUTO", "S"}}},
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"LOCAL", "ARQUIVO 1"}, {"ATIVO", 5}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "100"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 10)}, {"VALOR", 100}, {"PAGTO", QDate(2025, 3, 20)}, {"PLANOPAG", "3.3.90.30"},
                        {"MODOUE", "U"}, {"PRAZO", QDate(2025, 3, 15)}, {"DATAENTREGA", QDate(2025, 3, 11)}, {"OBSERVA", rtf}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "101"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 4, 5)}, {"VALOR", 250.5}, {"PLANOPAG", "3.3.90.39"}, {"MODOUE", "E"},
                        {"PRAZO", QDate(2025, 4, 30)}, {"OBSERVA", QByteArray("Sem ressalvas")}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"NOTAFISCAL", "200"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 12)}, {"VALOR", 80}, {"PAGTO", QDate(2025, 3, 25)}, {"PLANOPAG", "3.3.90.30"},
                        {"MODOUE", "U"}}},
        {"PAGAMENTOS", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "BETA SA"}, {"NOTAFISCAL", "300"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 14)}, {"VALOR", 999.99}}},
    };
    // A row that cannot be inserted ends initTestCase() with its table's name, and QTest then
    // skips the tests.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

void TestListingFrame::cleanupTestCase()
{
    removeListingHooks();
}

void TestListingFrame::init()
{
    // Messages and opened sheets are compared in full, so each test and each data row starts with
    // none.
    m_prompter.clear();
    m_opened.clear();
}

void TestListingFrame::cleanup()
{
    // Handlers set by the tests capture local variables by reference. Left in place, one would
    // refer to variables that are gone when the next report is previewed.
    setReportPreviewHandler({});
}

std::unique_ptr<ListingReportWindow> TestListingFrame::window(const ListingDeclaration& d, const QString& type)
{
    return showListing(d, m_state, m_connection, type);
}

// The fixed period starts empty and an empty date is refused, so tests that need March rows call
// this before they print or export.
void TestListingFrame::typeMarch(ListingReportWindow& w)
{
    w.dateEdit(QStringLiteral("XDateEdit1"))->setDateValue(QDate(2025, 3, 1));
    w.dateEdit(QStringLiteral("XDateEdit2"))->setDateValue(QDate(2025, 3, 31));
}

// Returns the note numbers in row order. Rows are read by index, so the dataset's current record
// stays where it is.
QStringList TestListingFrame::notes(const Dataset& d) const
{
    QStringList out;
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.value(r, d.fieldIndex(QStringLiteral("NOTAFISCAL"))).toString();
    return out;
}

// Needed for the state column of the data tables, which QTest keeps in QVariants, and placed ahead
// of the first function that uses it.
Q_DECLARE_METATYPE(ListingState)

void TestListingFrame::statementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("rows");
    // The user's parameter is last in every restricted row, because the restriction is the last
    // condition of the statement.
    const QPair<QString, QVariant> user{"USUARIO", QStringLiteral("MARIA")};
    // :vTipo appears twice in this clause but is expected once among the parameters.
    const QString typeByBoth = QStringLiteral("\n and (Entidade.Tipo = :vTipo)  and (UnidadeNegocio.Tipo = :vTipo)");

    ListingState s = panel();
    QTest::newRow("fresh panel, operator") << s << statement("Data", kPeriodClause) << (kMarch + Params{user})
                                           << QStringList{"100", "200"};
    // Without the restriction payment 300 of the unit SAUDE joins the list, and the statement has
    // neither the clause nor the user's parameter.
    s = panel(QStringLiteral("A"));
    QTest::newRow("administrator, not restricted") << s << statement("Data", kPeriodClause, false) << kMarch
                                                   << QStringList{"100", "200", "300"};

    // A choice's item puts its column into the select, the period and the order.
    s = panel();
    s.values[DateKind].choice = 1;
    // 100 and 200 were paid within March. 101 has no date paid, so the null test on the same
    // column excludes it.
    QTest::newRow("by date paid")
        << s << statement("Pagto", QStringLiteral("\n and (Pagamentos.Pagto >= :vDat) and (Pagamentos.Pagto <= :vDet) "))
        << (kMarch + Params{user}) << QStringList{"100", "200"};
    // ... and the last item switches the period off, whatever its dates.
    s.values[DateKind].choice = 2;
    // An empty start date would be refused while the period applies, as the refusal test shows.
    // Here it must pass, because the chosen item has turned the period off.
    s.values[Period].from = QDate();
    QTest::newRow("all dates") << s << statement("Data", {}) << Params{user} << QStringList{"100", "200", "101"};

    s = panel();
    // The first two payer items share one clause and differ in the value bound, "U" or "E".
    s.values[Payer].choice = 0;
    QTest::newRow("paid by the unit") << s << statement("Data", kPeriodClause + "\n and  (Pagamentos.ModoUE = :vmodo) ")
                                      << (kMarch + Params{{"vmodo", "U"}, user}) << QStringList{"100", "200"};

    s = panel();
    // Every date, since the one payment on this account, 101, lies outside March.
    s.values[DateKind].choice = 2;
    s.values[Account].active = true;
    // The key is a text and is bound as such, in contrast to the phase further down, whose key is
    // a number.
    s.values[Account].code = QStringLiteral("3.3.90.39");
    QTest::newRow("account by its text key")
        << s << statement("Data", "\n and  (Pagamentos.PlanoPag = :vplano) ")
        << Params{{"vplano", QStringLiteral("3.3.90.39")}, user} << QStringList{"101"};

    s = panel();
    s.values[DateKind].choice = 2;
    // "Incluir notas pagas" not ticked limits the list to unpaid notes, which leaves 101.
    s.values[PaidToo].active = false;
    QTest::newRow("check box clear adds its clause") << s << statement("Data", "\n and  (Pagamentos.Pagto is Null) ")
                                                     << Params{user} << QStringList{"101"};
    // Ticked again, so its clause goes and the next row tests the other kind of check box by
    // itself. 200 has no note text and drops out.
    s.values[PaidToo].active = true;
    s.values[WithNotes].active = true;
    QTest::newRow("check box ticked adds its clause") << s << statement("Data", "\n and (Pagamentos.Observa is not null) ")
                                                      << Params{user} << QStringList{"100", "101"};

    // One clause from two controls: the type list and the choice of what it applies to.
    s = panel();
    s.values[DateKind].choice = 2;
    s.values[Type].text = QStringLiteral("MUNICIPAL");
    // Both conditions hold for 001/2025, as its entity and its unit are of this type.
    QTest::newRow("type on unit and entity") << s << statement("Data", typeByBoth)
                                             << Params{{"vTipo", QStringLiteral("MUNICIPAL")}, user}
                                             << QStringList{"100", "101"};
    s.values[Type].text = QStringLiteral("ESTADUAL");
    s.values[TypeBy].choice = 1;
    // The entity BETA is of this type while the unit of its contract 002/2025 is not, so the
    // choice of what to compare decides: 200 is found here.
    QTest::newRow("type on entity only") << s << statement("Data", "\n and (Entidade.Tipo = :vTipo) ")
                                         << Params{{"vTipo", QStringLiteral("ESTADUAL")}, user} << QStringList{"200"};
    s.values[TypeBy].choice = 2;
    // The one unit of this type is SAUDE, which the operator may not see. The empty list shows
    // that the type filter and the restriction work together.
    QTest::newRow("type on unit only") << s << statement("Data", "\n and (UnidadeNegocio.Tipo = :vTipo) ")
                                       << Params{{"vTipo", QStringLiteral("ESTADUAL")}, user} << QStringList{};

    // Several texts mean "all" in one list, each compared whole.
    for (const char* all : {"Todos os locais", "Todos os lugares"}) {
        // The state is rebuilt on each pass; both texts must leave the statement without a place
        // clause.
        s = panel();
        s.values[DateKind].choice = 2;
        s.values[Location].text = QString::fromUtf8(all);
        QTest::newRow(all) << s << statement("Data", {}) << Params{user} << QStringList{"100", "200", "101"};
    }
    // The comparison is exact, so a different capital turns the text into a place to look for, and
    // no contract is there.
    s.values[Location].text = QStringLiteral("Todos os Lugares");
    QTest::newRow("an all text in other case is a value")
        << s << statement("Data", "\n and (Registro.Local = :vLocal)") << Params{{"vLocal", QStringLiteral("Todos os Lugares")}, user}
        << QStringList{};
    s.values[Location].text = QStringLiteral("ARQUIVO 2");
    QTest::newRow("location") << s << statement("Data", "\n and (Registro.Local = :vLocal)")
                              << Params{{"vLocal", QStringLiteral("ARQUIVO 2")}, user} << QStringList{"200"};

    s = panel();
    s.values[DateKind].choice = 2;
    s.values[Contract].active = true;
    // The contract is picked by its number. Both payments of 001/2025 are expected, whatever their
    // dates.
    s.values[Contract].code = QStringLiteral("001/2025");
    QTest::newRow("contract picked") << s << statement("Data", "\n and (Pagamentos.Contrato = :vContrato) ")
                                     << Params{{"vContrato", QStringLiteral("001/2025")}, user} << QStringList{"100", "101"};

    // A box that means "all" when ticked, and one that filters when ticked.
    s = panel();
    s.values[DateKind].choice = 2;
    s.values[Due].active = true;
    s.values[Due].from = QDate(2025, 3, 1);
    s.values[Due].to = QDate(2025, 3, 31);
    QTest::newRow("due period")
        << s << statement("Data", "\n and (Pagamentos.Prazo >= :vDatv) and (Pagamentos.Prazo <= :vDetv) ")
        << Params{{"vDatv", QDate(2025, 3, 1)}, {"vDetv", QDate(2025, 3, 31)}, user} << QStringList{"100"};
    s = panel();
    s.values[DateKind].choice = 2;
    s.values[Delivery].active = true;
    s.values[Delivery].from = QDate(2025, 3, 11);
    // A range of a single day: it finds 100 only if both limits are included.
    s.values[Delivery].to = QDate(2025, 3, 11);
    QTest::newRow("delivery period, both ends included")
        << s << statement("Data", "\n and (Pagamentos.DataEntrega >= :vDate) and (Pagamentos.DataEntrega <= :vDete) ")
        << Params{{"vDate", QDate(2025, 3, 11)}, {"vDete", QDate(2025, 3, 11)}, user} << QStringList{"100"};

    // Box off and nothing picked: the number picked last, 0 before any pick.
    s = panel();
    s.values[DateKind].choice = 2;
    s.values[Phase].active = true;
    QTest::newRow("phase never picked") << s << statement("Data", "\n and (Registro.Ativo = :nAtivo) ")
                                        << Params{{"nAtivo", 0}, user} << QStringList{};
    // The state is kept from the row before, with just the number added. Phase 7 belongs to
    // 002/2025, whose one payment is 200.
    s.values[Phase].code = 7;
    QTest::newRow("phase") << s << statement("Data", "\n and (Registro.Ativo = :nAtivo) ") << Params{{"nAtivo", 7}, user}
                           << QStringList{"200"};

    // Options are read by the layout and add nothing to the statement.
    s = panel();
    // The expected text is the same as for the fresh panel, so any trace of an option in the
    // statement would show.
    s.values[Amendments].active = true;
    s.values[Contacts].active = true;
    QTest::newRow("report options") << s << statement("Data", kPeriodClause) << (kMarch + Params{user})
                                    << QStringList{"100", "200"};
}

void TestListingFrame::statementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, rows);
    const ListingQuery q = buildListingQuery(paymentsListing(), state);
    // Checked first, so that a refusal shows its own text instead of a difference against an empty
    // statement.
    QVERIFY2(q.error.isEmpty(), qPrintable(q.error));
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);

    // The statement is run as well as compared: the text check alone would pass for a clause that
    // the database rejects or that selects the wrong rows.
    QueryDataset d(q.sql);
    d.setConnectionName(m_connection);
    // Names go in as they stand in the list, without a colon.
    for (const auto& [name, value] : q.params)
        d.setParam(name, value);
    // With the Quiet policy the failure is left for the test to report, from the dataset's last
    // error.
    QVERIFY2(d.open(Dataset::ErrorPolicy::Quiet), qPrintable(d.lastError().message));
    QCOMPARE(notes(d), rows);
}

void TestListingFrame::refusedPanels_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("Data inválida, proceda a correção.");

    // The fixed period has no box that could turn it off, so its message only asks for a
    // correction. The boxed filters below name the way out.
    ListingState s = panel();
    s.values[Period].from = QDate();
    QTest::newRow("empty start date") << s << invalid;
    s = panel();
    s.values[Period].to = QDate();
    QTest::newRow("empty end date") << s << invalid;
    s = panel();
    s.values[Account].active = true;
    // The message quotes the filter's title and the caption of its box. This box applies the
    // filter when ticked, so the user is told to clear it.
    QTest::newRow("account ticked, none picked")
        << s << QStringLiteral("Escolha um item de \"Conta (Plano de Contas)\" ou desmarque \"Selecionar\".");
    s = panel();
    s.values[Contract].active = true;
    // Here the box means every contract, so the advice is the opposite: tick it.
    QTest::newRow("contract box clear, none picked")
        << s << QStringLiteral("Escolha um item de \"Contrato\" ou marque \"Todos os contratos\".");
    s = panel();
    s.values[Due].active = true;
    // One date is not enough for a boxed period. The message takes the caption given to withBox().
    s.values[Due].from = QDate(2025, 3, 1);
    QTest::newRow("due period without its end") << s << QStringLiteral("Informe as duas datas de \"Vencimento\" ou marque \"Todos os prazos\".");
}

void TestListingFrame::refusedPanels()
{
    QFETCH(ListingState, state);
    QFETCH(QString, error);
    const ListingQuery q = buildListingQuery(paymentsListing(), state);
    QCOMPARE(q.error, error);
    // A refused panel must give no statement and no parameters either, so that a caller cannot run
    // a half-built one.
    QVERIFY(q.sql.isEmpty());
    QVERIFY(q.params.isEmpty());
}

void TestListingFrame::windowStartsAsDeclared()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    const QDate today = QDate::currentDate();
    // "Todos os prazos": ticked means all, the dates today and today + 30, disabled.
    QVERIFY(w->box(QStringLiteral("CheckBox5"))->isChecked());
    // The caption comes from withBox() in the declaration.
    QCOMPARE(w->box(QStringLiteral("CheckBox5"))->text(), QStringLiteral("Todos os prazos"));
    QCOMPARE(w->dateEdit(QStringLiteral("DateEdit3"))->dateValue(), today);
    QCOMPARE(w->dateEdit(QStringLiteral("DateEdit4"))->dateValue(), today.addDays(30));
    QVERIFY(!w->dateEdit(QStringLiteral("DateEdit3"))->isEnabled());
    // Clearing a box that means "all" makes the filter apply, and its dates can then be edited.
    w->box(QStringLiteral("CheckBox5"))->setChecked(false);
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit3"))->isEnabled());
    // "Filtrar pela entrega": clear means all, so its dates wait for the tick.
    QVERIFY(!w->box(QStringLiteral("CheckBox6"))->isChecked());
    QCOMPARE(w->dateEdit(QStringLiteral("DateEdit5"))->dateValue(), today.addDays(-30));
    QVERIFY(!w->dateEdit(QStringLiteral("DateEdit5"))->isEnabled());
    // The opposite kind: this box has to be ticked for its dates to be enabled.
    w->box(QStringLiteral("CheckBox6"))->setChecked(true);
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit5"))->isEnabled());
    // The fixed period starts empty and enabled.
    QVERIFY(w->dateEdit(QStringLiteral("XDateEdit1"))->dateValue().isNull());
    QVERIFY(w->dateEdit(QStringLiteral("XDateEdit1"))->isEnabled());
    // Choices start on their declared items; a list may show a first text of its own.
    QVERIFY(w->radio(QStringLiteral("RadioGroup1"), 0)->isChecked());
    // "Ambas" was declared as the starting item, index 2, whereas the date kind starts on its
    // first item.
    QVERIFY(w->radio(QStringLiteral("RadioGroup2"), 2)->isChecked());
    QCOMPARE(w->radio(QStringLiteral("RadioGroup2"), 2)->text(), QStringLiteral("Ambas"));
    QCOMPARE(w->list(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Todos os lugares"));
    // The list's first item is still the general text. What the box shows at the start is a text
    // of its own that is not among the items, hence three: the general one and the two distinct
    // places of the contracts.
    QCOMPARE(w->list(QStringLiteral("ComboBox1"))->itemText(0), QStringLiteral("Todos os locais"));
    QCOMPARE(w->list(QStringLiteral("ComboBox1"))->count(), 3);
    QVERIFY(w->box(QStringLiteral("CheckBox2"))->isChecked());
    QVERIFY(!w->box(QStringLiteral("CheckBox8"))->isChecked());
    QCOMPARE(w->box(QStringLiteral("CheckBox9"))->text(), QStringLiteral("Incluir contatos na relação"));
    // Ticked means every contract, so the look-up beside it is disabled.
    QVERIFY(w->box(QStringLiteral("CheckBox4"))->isChecked());
    QVERIFY(!w->contractLookup(QStringLiteral("CheckBox4"))->isEnabled());
    // values() is what the labels and the layout read: an option appears under its own name as
    // true or false, a choice under its control's name as the index of its item.
    const ListingValues values = w->values();
    QCOMPARE(values.value(QStringLiteral("IncluirAditivos")), QVariant(false));
    QCOMPARE(values.value(QStringLiteral("RadioGroup2")), QVariant(2));
    saveScreenshot(*w, QStringLiteral("TFormPagamentos.png"));
}

void TestListingFrame::fixedPeriodRefusesAnEmptyDate()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    bool previewed = false;
    // The handler notes that it was called and returns true, so a print that got this far would
    // count as done.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    // The start date alone is given, so the print is refused for the end date.
    w->dateEdit(QStringLiteral("XDateEdit1"))->setDateValue(QDate(2025, 3, 1));
    QVERIFY(!w->Imprime());
    // The 31st of February is no date, and such a text is refused with the same message as an
    // empty edit.
    w->dateEdit(QStringLiteral("XDateEdit2"))->setDateText(QStringLiteral("31/02/2025"));
    QVERIFY(w->Exporta().isEmpty());
    QVERIFY(!previewed);
    QVERIFY(m_opened.isEmpty());
    // One message for the print and one for the export, and nothing else.
    QCOMPARE(m_prompter.texts(), QStringList(2, QStringLiteral("Data inválida, proceda a correção.")));
}

void TestListingFrame::choicePicksTitlesAndTurnsThePeriodOff()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    const QString path = m_dir.filePath(QStringLiteral("pagamentos.pdf"));
    // Writes the report to the same file at each print, so the text must be read back before the
    // next one.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    typeMarch(*w);
    // The item fills the date column and brings its titles: the report's title, the sheet's second
    // row and the dates shown must all follow it.
    w->radio(QStringLiteral("RadioGroup1"), 1)->click();
    QVERIFY(w->Imprime());
    QString text = ReadBack::pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DO PAGAMENTO")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Período: 01/03/2025 a 31/03/2025")));
    QVERIFY(text.contains(QStringLiteral("20/03/2025")));   // the date paid, under DATA
    const QString sheet = w->Exporta();
    QCOMPARE(ReadBack::xlsxCells(sheet).value(QStringLiteral("A2")).value,
             QStringLiteral("Quorvane - Pagamentos pela data de pagamento da NF"));

    // "Todas as datas" disables the period, which then needs no date.
    w->dateEdit(QStringLiteral("XDateEdit1"))->setDateText(QString());
    // The start date has just been emptied. Choosing this item afterwards makes the print pass
    // without it.
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    QVERIFY(!w->dateEdit(QStringLiteral("XDateEdit1"))->isEnabled());
    QVERIFY(!w->dateEdit(QStringLiteral("XDateEdit2"))->isEnabled());
    QVERIFY(w->Imprime());
    text = ReadBack::pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Período: todos")));
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE PAGAMENTOS")));
    // Both item titles contain these words, so their absence shows that the general title is used
    // again.
    QVERIFY(!text.contains(QStringLiteral("PELA DATA")));
    const QString all = w->Exporta();
    QCOMPARE(ReadBack::xlsxCells(all).value(QStringLiteral("A2")).value, QStringLiteral("Quorvane - Pagamentos"));
    // Returning to an item that uses the period must enable its dates again.
    w->radio(QStringLiteral("RadioGroup1"), 0)->click();
    QVERIFY(w->dateEdit(QStringLiteral("XDateEdit1"))->isEnabled());
    // The two sheet messages are the whole list, so neither print was refused and no empty result
    // was told.
    QCOMPARE(m_prompter.texts(), sheetsWritten({sheet, all}));
}

void TestListingFrame::codeBoxBindsTheNumberPickedLast()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    // Every date, so that the empty period does not stand in the way of what is tested here.
    // Several tests below do the same.
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    auto* phases = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
    QVERIFY(phases);
    QVERIFY(phases->findData(7) >= 0);
    // Index -1 is a combo box without a selection.
    QCOMPARE(phases->currentIndex(), -1);
    // Box off, nothing picked yet: phase 0, no rows, and no refusal.
    w->box(QStringLiteral("CheckBox7"))->setChecked(false);
    QVERIFY(phases->isEnabled());
    // Filtro() succeeds here although nothing was picked and no row is found. A filter without
    // whenUnpicked(), like the account, is refused in this position.
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->param(QStringLiteral("nAtivo")), QVariant(0));
    QCOMPARE(w->query()->recordCount(), 0);
    // A pick is remembered when the list later shows nothing.
    const int encerrado = phases->findData(7);
    phases->setCurrentIndex(encerrado);
    // setCurrentIndex() does not emit activated(), which Qt sends for a user's pick, so the test
    // emits it itself.
    emit phases->activated(encerrado);
    // The selection is taken away again, and the number bound next must still be the one picked
    // before.
    phases->setCurrentIndex(-1);
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->param(QStringLiteral("nAtivo")), QVariant(7));
    QCOMPARE(notes(*w->query()), QStringList{"200"});
    // One message, from the first run with phase 0; the second run found payment 200.
    QCOMPARE(m_prompter.texts(), QStringList{"Nenhum pagamento com esta seleção"});
}

void TestListingFrame::accountBoxPicksByTextKey()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    QCheckBox* select = w->box(QStringLiteral("CheckBox3"));
    auto* accounts = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox3"));
    QVERIFY(accounts);
    // No caption was declared for this box, and the default one appears. It is also the word
    // quoted in the refusal message.
    QCOMPARE(select->text(), QStringLiteral("Selecionar"));
    QVERIFY(!select->isChecked());
    QVERIFY(!accounts->isEnabled());
    // The list shows the description and keeps the account's key as the item's data.
    QCOMPARE(accounts->itemText(1), QStringLiteral("Serviços de terceiros"));
    QCOMPARE(accounts->itemData(1), QVariant(QStringLiteral("3.3.90.39")));
    select->setChecked(true);
    QVERIFY(accounts->isEnabled());
    // Ticked with nothing picked is refused before any statement is run.
    QVERIFY(!w->Filtro());
    QCOMPARE(m_prompter.texts(), QStringList{"Escolha um item de \"Conta (Plano de Contas)\" ou desmarque \"Selecionar\"."});
    // Setting the index is enough here, without activated().
    accounts->setCurrentIndex(1);
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->param(QStringLiteral("vplano")), QVariant(QStringLiteral("3.3.90.39")));
    QCOMPARE(notes(*w->query()), QStringList{"101"});
    // The statement gets the key, while values() gives the description, the form meant for people
    // to read.
    QCOMPARE(w->values().value(QStringLiteral("CheckBox3")), QVariant(QStringLiteral("Serviços de terceiros")));
}

void TestListingFrame::contractListFollowsTheChosenListsAndTheRestriction()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    XDBLookUp* lookup = w->contractLookup(QStringLiteral("CheckBox4"));
    QVERIFY(lookup);
    QCOMPARE(lookup->listField(), QStringLiteral("ANO;CONTRATO"));
    // Reads the look-up's list as "year contract" lines. A list that is not open counts as empty,
    // the state in which it is while every contract is wanted.
    auto contracts = [&] {
        QStringList out;
        const Dataset* list = lookup->listSource();
        if (!list->isOpen())
            return out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << lookup->listText(r, 0) + QLatin1Char(' ') + lookup->listText(r, 1);
        return out;
    };
    QVERIFY(contracts().isEmpty());
    // Clearing "Todos os contratos" lists the contracts of the user's units only.
    w->box(QStringLiteral("CheckBox4"))->setChecked(false);
    QVERIFY(lookup->isEnabled());
    // 003/2026 belongs to SAUDE and is missing, since the operator's list is restricted like the
    // statement.
    QCOMPARE(contracts(), (QStringList{"2025 001/2025", "2025 002/2025"}));
    // A change of the place or unit list must reach the contract list at once, with no further
    // action.
    w->list(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("ARQUIVO 2"));
    QCOMPARE(contracts(), QStringList{"2025 002/2025"});
    w->list(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("Todos os lugares"));
    // Typed in by hand, a unit outside the user's own gives no contracts: the restriction applies
    // on top of the chosen unit.
    w->list(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("SAUDE"));
    QVERIFY(contracts().isEmpty());
    w->list(QStringLiteral("ComboBox2"))->setEditText(QStringLiteral("OBRAS"));
    QCOMPARE(contracts().size(), 2);
    // Entering the lookup reads the list again.
    QVERIFY(m_db.insert(QStringLiteral("REGISTRO"), {{"ANO", 2025}, {"CONTRATO", "004/2025"}, {"ENTIDADE", "ALFA LTDA"},
                                                     {"UNIDADENEGOCIO", "OBRAS"}}));
    // The focus event is sent directly to the look-up, so the test does not depend on the window
    // system giving it the focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(lookup, &focusIn);
    // The contract is deleted before the list is compared. It still appears, because the list
    // holds what was read on entering. The deletion also puts the table back to the three
    // contracts that later checks count.
    QVERIFY(m_db.exec(QStringLiteral("delete from REGISTRO where CONTRATO = '004/2025'")));
    QCOMPARE(contracts(), (QStringList{"2025 001/2025", "2025 002/2025", "2025 004/2025"}));
    lookup->setKeyValue(QStringLiteral("001/2025"));
    QVERIFY(w->Filtro());
    // Both payments of the picked contract, with the date kind still set to every date.
    QCOMPARE(notes(*w->query()), (QStringList{"100", "101"}));
    // The box ticked again empties the list and drops the filter.
    w->box(QStringLiteral("CheckBox4"))->setChecked(true);
    QVERIFY(contracts().isEmpty());
    QVERIFY(w->Filtro());
    // The three payments of OBRAS again, although a contract had been picked before.
    QCOMPARE(w->query()->recordCount(), 3);

    // An administrator's list is not restricted.
    auto admin = window(paymentsListing(), QStringLiteral("A"));
    admin->box(QStringLiteral("CheckBox4"))->setChecked(false);
    // All three contracts, the one of SAUDE included.
    QCOMPARE(admin->contractLookup(QStringLiteral("CheckBox4"))->listSource()->recordCount(), 3);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestListingFrame::readFailureIsToldAndStopsPrintAndExport()
{
    ListingDeclaration broken = paymentsListing();
    // A column that does not exist makes the main statement fail.
    broken.select.replace(QStringLiteral("Pagamentos.VALOR"), QStringLiteral("Pagamentos.NAOEXISTE"));
    ListingDeclaration brokenLookup = paymentsListing();
    // Here the main statement is sound, and the failure comes from the read behind the sums. The
    // window must treat both alike.
    brokenLookup.rowLookups[1].source = QStringLiteral("select ANO from NAOEXISTE");
    for (const ListingDeclaration& d : {broken, brokenLookup}) {
        // init() runs once per test, not per pass of this loop, so the messages and sheets of the
        // first declaration are cleared by hand.
        m_prompter.clear();
        m_opened.clear();
        auto w = window(d);
        QVERIFY(w);
        typeMarch(*w);
        bool previewed = false;
        setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
        QVERIFY(!w->Imprime());
        QVERIFY(w->Exporta().isEmpty());
        QVERIFY(!previewed);
        QVERIFY(m_opened.isEmpty());
        // The print and the export each tell the failure once.
        QCOMPARE(m_prompter.texts(), QStringList(2, QStringLiteral("Não houve possibilidade de gerar a relação de pagamentos.")));
    }
}

void TestListingFrame::emptyResultIsToldAndStops_data()
{
    QTest::addColumn<bool>("stops");
    QTest::newRow("stops print and export") << true;
    QTest::newRow("goes on") << false;
}

void TestListingFrame::emptyResultIsToldAndStops()
{
    QFETCH(bool, stops);
    ListingDeclaration d = paymentsListing();
    // The rows cover both settings of the two switches, changed together on a copy of the
    // declaration.
    d.messages.emptyStopsPrint = stops;
    d.messages.emptyStopsExport = stops;
    auto w = window(d);
    QVERIFY(w);
    // A month without payments: the panel is accepted and the result is empty, which is a
    // different case from a refusal.
    w->dateEdit(QStringLiteral("XDateEdit1"))->setDateValue(QDate(2024, 1, 1));
    w->dateEdit(QStringLiteral("XDateEdit2"))->setDateValue(QDate(2024, 1, 31));
    bool previewed = false;
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    // With the switches off the print goes through to the preview with no rows, after the message.
    QCOMPARE(w->Imprime(), !stops);
    QCOMPARE(previewed, !stops);
    const QString sheet = w->Exporta();
    QCOMPARE(sheet.isEmpty(), stops);
    // J4 is the last heading in the Excel layout, which is the one in use when the box has not
    // been touched.
    if (!stops)
        QCOMPARE(ReadBack::xlsxCells(sheet).value(QStringLiteral("J4")).value, QStringLiteral("Objeto"));
    // Going on, the sheet of titles and headings is written and said where.
    QCOMPARE(m_prompter.texts(), QStringList(2, QStringLiteral("Nenhum pagamento com esta seleção"))
                                     + (stops ? QStringList() : sheetsWritten({sheet})));
}

void TestListingFrame::rowLookupsAndSumsByKey()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    QVERIFY(w->Filtro());
    QueryDataset* q = w->query();
    QCOMPARE(notes(*q), (QStringList{"100", "200", "101"}));
    struct Expected {
        QString account;
        double total;
        int count;
    };
    // 100 and 101 belong to the same contract and show the same sum, 100 + 250.50 = 350.50, and
    // the count 2; 200 is alone in its contract with 80. The account differs by payment, not by
    // contract.
    const QVector<Expected> expected{{"Material de consumo", 350.5, 2}, {"Material de consumo", 80, 1},
                                     {"Serviços de terceiros", 350.5, 2}};
    for (int r = 0; r < expected.size(); ++r) {
        // Reading a field by name takes the current record, so the row has to be made current
        // first.
        q->moveTo(r);
        QCOMPARE(q->asString(QStringLiteral("DESCREVE")), expected[r].account);
        QCOMPARE(q->value(QStringLiteral("TOTCONTRATO")).toDouble(), expected[r].total);
        QCOMPARE(q->value(QStringLiteral("NOTAS")).toInt(), expected[r].count);
    }
}

void TestListingFrame::contractBalanceFromGroupedReads()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TFormSaldos");
    d.queryName = QStringLiteral("qSaldos");
    d.select = QStringLiteral("select * from REGISTRO");
    // A condition that holds for each row, so the statement has a where part without selecting
    // anything.
    d.where = QStringLiteral(" where (1 = 1) ");
    d.order = QStringLiteral(" order by ANO, CONTRATO");
    // No restriction, so the contract of SAUDE is read as well and there are three rows.
    d.restriction = UnitRestriction::None;
    // The figures are worked out for each row in addition to the selected columns, which is why
    // fields such as TOTPAGO can be read though the statement does not name them.
    d.rowFigures = contractListBalanceFigures();
    auto w = window(d);
    QVERIFY(w);
    QVERIFY(w->Filtro());
    QueryDataset* q = w->query();
    QCOMPARE(q->recordCount(), 3);
    // The figures are Money values inside a QVariant; they are taken out as Money and turned into
    // a double for the comparison.
    auto money = [q](const char* field) { return q->value(QString::fromLatin1(field)).value<Money>().toDouble(); };
    q->moveTo(0);
    // 001/2025 has two payments, but only the one of 100 carries a date paid; the open one of
    // 250.50 does not count. The balance is 1000 - 100 = 900.
    QCOMPARE(money("TOTPAGO"), 100.0);
    QCOMPARE(money("TOTUTILIZADO"), 100.0);
    QCOMPARE(money("VALOR"), 900.0);
    q->moveTo(1);
    QCOMPARE(money("TOTUTILIZADO"), 80.0);
    // For the second contract 500 - 80 = 420.
    QCOMPARE(money("VALOR"), 420.0);
}

void TestListingFrame::optionsReachTheLayoutAndTheLabels()
{
    auto w = window(paymentsListing());
    QVERIFY(w);
    typeMarch(*w);
    const QString path = m_dir.filePath(QStringLiteral("opcoes.pdf"));
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w->Imprime());
    QString text = ReadBack::pdfText(path);
    // First with both options off, so that the texts found later are due to the boxes.
    QVERIFY(text.contains(QStringLiteral("Sem os contatos")));
    QVERIFY(!text.contains(QStringLiteral("ADITIVOS AO CONTRATO")));
    w->box(QStringLiteral("CheckBox8"))->setChecked(true);
    w->box(QStringLiteral("CheckBox9"))->setChecked(true);
    QCOMPARE(w->values().value(QStringLiteral("IncluirAditivos")), QVariant(true));
    QVERIFY(w->Imprime());
    text = ReadBack::pdfText(path);
    QVERIFY(text.contains(QStringLiteral("Com os contatos do contrato")));
    // March has two rows, 100 and 200, and the added line stands under each.
    QCOMPARE(text.count(QStringLiteral("ADITIVOS AO CONTRATO")), 2);
}

void TestListingFrame::sheetFlattensRichTextCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestListingFrame::sheetFlattensRichTextCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(paymentsListing());
    QVERIFY(w);
    w->radio(QStringLiteral("RadioGroup1"), 2)->click();
    // Set before the export, which writes the layout the box asks for.
    w->calcBox()->setChecked(calc);
    // The rich-text column arrives once as bytes and once as text.
    QVERIFY(w->Filtro());
    QCOMPARE(w->query()->value(0, w->query()->fieldIndex(QStringLiteral("OBJETO"))).typeId(), QMetaType::QByteArray);
    QCOMPARE(w->query()->value(0, w->query()->fieldIndex(QStringLiteral("OBSERVA"))).typeId(), QMetaType::QString);
    QCOMPARE(w->query()->value(0, w->query()->fieldIndex(QStringLiteral("OBSTEXTO"))).typeId(), QMetaType::QString);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    // Looks at every cell, so rich-text marks are noticed in any column and not just in the three
    // compared below.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(!it.value().value.contains(QStringLiteral("{\\rtf")), qPrintable(it.key()));
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Pagamentos"));
    // The Calc text ends in a blank and the Excel one does not, and the comparison keeps that
    // difference.
    QCOMPARE(cells.value("A3").value, calc ? QStringLiteral("Período: Todos ") : QStringLiteral("Período: Todos"));
    // The headings stand on row 5 in Calc and row 4 in Excel, with the first payment directly
    // under them.
    const int heading = calc ? 5 : 4;
    const QStringList headings{"Ano", "Contrato", "Nota Fiscal", "Data", "Valor", "Plano de contas", "Total do contrato",
                               "Observações", "Observações (texto)", "Objeto"};
    const QString letters = QStringLiteral("ABCDEFGHIJ");
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(cells.value(letters[c] + QString::number(heading)).value, headings[c]);
    // The expected plain text: paragraph marks become line breaks inside the cell, and bold marks
    // vanish without leaving blanks.
    const QString rich = QStringLiteral("Entrega parcial, conférida\nSegunda via");
    const QString object = QStringLiteral("Fornecimento de cimento\ne areia");
    struct Expected {
        QChar column;
        QString calcText;
        bool excelNumber;
        QString excelValue;
    };
    // Days from 30 December 1899, the way a spreadsheet counts dates: 45726 for 10 March 2025.
    const double serial = QDate(1899, 12, 30).daysTo(QDate(2025, 3, 10));
    const QVector<Expected> first{{'A', "2025", true, "2025"},
                                  {'B', "001/2025", false, "001/2025"},
                                  {'C', "100", false, "100"},
                                  {'D', "10/03/2025", true, QString::number(serial)},
                                  {'E', "100.00", true, "100"},
                                  {'F', "Material de consumo", false, "Material de consumo"},
                                  {'G', "350.50", true, "350.5"},
                                  {'H', rich, false, rich},
                                  {'I', rich, false, rich},
                                  {'J', object, false, object}};
    const int row = heading + 1;
    for (const Expected& e : first) {
        const QString ref = e.column + QString::number(row);
        const ReadBack::Cell cell = cells.value(ref);
        // In Calc each of these cells is text, with dates written out and amounts with two
        // decimals.
        if (calc) {
            QCOMPARE(cell.value, e.calcText);
            QVERIFY2(!cell.number, qPrintable(ref));
        } else {
            // Numbers are compared by value, so the way the sheet writes them, "350.5" or
            // otherwise, does not matter.
            QCOMPARE(cell.number, e.excelNumber);
            if (e.excelNumber)
                QCOMPARE(cell.value.toDouble(), e.excelValue.toDouble());
            else
                QCOMPARE(cell.value, e.excelValue);
        }
    }
    // Plain stored text stays as it is; the third row is the last.
    QCOMPARE(cells.value(QStringLiteral("H%1").arg(row + 2)).value, QStringLiteral("Sem ressalvas"));
    QCOMPARE(cells.value(QStringLiteral("I%1").arg(row + 2)).value, QStringLiteral("Sem ressalvas"));
    // Three payments fill the rows from the one under the headings, so the fourth must be empty.
    QVERIFY(!cells.contains(QStringLiteral("A%1").arg(row + 3)));
}

void TestListingFrame::moduleWindowIsBuiltFromItsDeclaration()
{
    // A module is a list of entries, here with a single one: the window's name, its title and the
    // function that makes the declaration.
    const ListingModule module{{QStringLiteral("TForm999"), QStringLiteral("Relação de teste"),
                                [] {
                                    ListingDeclaration d = paymentsListing();
                                    // Name and caption are cleared so that the values checked
                                    // below can only come from the module's entry.
                                    d.formName.clear();
                                    d.caption.clear();
                                    return d;
                                },
                                {}}};
    // Starts from a fresh state, so nothing left by earlier windows has a part in the result.
    m_state = SharedState();
    const auto w = makeListingWindow(module.first(), m_state, m_connection, nullptr);
    QCOMPARE(w->objectName(), QStringLiteral("TForm999"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Relação de teste"));
    // A radio button from the declaration's third date kind shows that the panel was built too,
    // and not just the window's name and title.
    QVERIFY(w->radio(QStringLiteral("RadioGroup1"), 2));
}

// Provides main() with an application object, which the windows need. The moc output follows
// because the test class is defined in this source file.
QTEST_MAIN(TestListingFrame)
#include "tst_listingframe.moc"
