/*
 * Declares three contract listings over REGISTRO as data: SQL pieces, filters with their clauses
 * and parameters, a report layout and, for two of them, spreadsheet columns. No query runs here;
 * contractFilingListings hands out function pointers, and a declaration is built when its function
 * is called. Each base where already holds one condition, so that filter and restriction clauses
 * can start with "and". Fields, filters and parameters are tied together by name alone, so a
 * renamed string must be changed wherever it is used. ATIVO = 1 marks a closed contract
 * throughout.
 */
#include "ContractFilingListings.h"
#include "ListingItems.h"

#include "db/Dataset.h"

using listing::kAmount;
using listing::caption;
using listing::amount;
using listing::listText;

namespace {

using F = ListingFilter;

const QString kDate = QStringLiteral("dd/mm/yyyy");
// Offers the units that RESTRITO grants to the user, the same table that kRestriction applies to
// the rows, so the choices and the listed contracts agree.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) "
    "order By Unidade");
// These statements read REGISTRO alone: the unit column needs no table name.
const QString kRestriction =
    QStringLiteral(" and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");

// The clause and its parameter name come from the caller because the listings name their
// parameters differently. The two must match: a clause with :unidade goes with "unidade", one with
// :nunidade goes with "nunidade".
ListingFilter unitFilter(const QString& clause, const QString& param)
{
    ListingFilter f = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"),
                              QStringLiteral("Todas as unidades de negócio"), kUnitSource, clause, param, 2,
                              QStringLiteral("SpeedButton4"));
    // This source contains :USUARIO, unlike those of the nature, type and entity filters, which
    // have no parameter and list their whole table.
    f.sourceRestricted = true;
    return f;
}

// The choices come from the NaturezaDespesa table, while the caller's clause compares the chosen
// text with the NATUREZADESP column of REGISTRO.
ListingFilter natureFilter(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox5"), QStringLiteral("Natureza de despesa"), QStringLiteral("Todas as naturezas de despesa"),
                   QStringLiteral("select NaturezaDesp From NaturezaDespesa order by NaturezaDesp"), clause, param, 3,
                   QStringLiteral("SpeedButton7"));
}

// The clause has to name the real column TIPO, even in a listing that selects it under another
// name.
ListingFilter typeFilter(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                   QStringLiteral("select TIPO from TIPO order by tipo"), clause, param, 5, QStringLiteral("SpeedButton3"));
}

ListingFilter entityFilter(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                   QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"), clause, param, 1,
                   QStringLiteral("SpeedButton5"));
}

// Both uses pass an empty text, because their caption is a separate item further left in the same
// band.
ReportItem total(const QString& text, const QString& field, double left, double width)
{
    return ReportItem::sum(text, field, left, width).formatted(kAmount).bolded();
}

// ---- TForm117 -----------------------------------------------------------------------------------

const QStringList kShowItems{QStringLiteral("Somente contratos ativos"), QStringLiteral("Somente contratos encerrados"),
                             QStringLiteral("Contratos ativos e encerrados")};

// "E" beside each closed contract.
ListingRowFigures closedStatus()
{
    // Works in two stages. The outer function receives the query and adds the STATUS field to it;
    // the function it returns then fills that field from the row it is given. The field has to
    // exist before the calculator can set it, so the two steps cannot be swapped.
    return [](QueryDataset& query, const QString&) -> ListingRowCalculator {
        query.addCalculatedField(Field::calc(QStringLiteral("STATUS"), FieldType::String, 1));
        return [](Dataset& d) {
            // The value 1 means closed, whatever the column's name suggests: 1 gives "E", while 0
            // or null gives an empty string. The column must be in the listing's select for this
            // to work.
            const QVariant phase = d.value(QStringLiteral("ATIVO"));
            d.setCalculated(QStringLiteral("STATUS"),
                            !phase.isNull() && phase.toInt() == 1 ? QStringLiteral("E") : QString());
        };
    };
}

// Groups contracts by payment day, with a total under each day and one at the end. Column captions
// sit in the group header, so they are repeated for every day and the layout needs no page
// headings of its own.
ReportLayout paymentDayReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS - DIA DE PAGAMENTO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup day;
    // The listing's order starts with this field, which keeps the contracts of one day together.
    // With another leading sort key, one day could be split over several groups, each with a
    // partial total.
    day.field = QStringLiteral("DIABASEPAGTO");
    day.header.lines = {
        ReportLine{{caption(QStringLiteral("Dia base:"), 0, 18), ReportItem::value(QStringLiteral("DIABASEPAGTO"), 19, 15).bolded()},
                   {}},
        ReportLine{{caption(QStringLiteral("ENTIDADE"), 0, 110), caption(QStringLiteral("ANO"), 111, 12, true),
                    caption(QStringLiteral("CONTRATO"), 125, 30), caption(QStringLiteral("UNIDADE DE NEGÓCIO"), 156, 80),
                    caption(QStringLiteral("PREV. MENSAL"), 244, 40, true)},
                   {}},
    };
    day.header.ruleAbove = 0.3;
    // The day total and the final total sum the same field at the same position as the detail
    // amount, 244 to 284, so the three line up.
    day.footer = ReportBand::of({caption(QStringLiteral("TOTAL NO DIA.........."), 156, 80),
                                 total(QString(), QStringLiteral("VLINICIAL"), 244, 40)});
    r.groups = {day};
    // STATUS has no caption above it: it takes the narrow gap from 237 to 243, between the unit,
    // which ends at 236, and the amount, which starts at 244.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ENTIDADE"), 0, 110),
                               ReportItem::value(QStringLiteral("ANO"), 111, 12).right(),
                               ReportItem::value(QStringLiteral("CONTRATO"), 125, 30),
                               ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 156, 80),
                               ReportItem::value(QStringLiteral("STATUS"), 237, 6),
                               amount(QStringLiteral("VLINICIAL"), 244, 40)});
    r.summary = ReportBand::of({caption(QStringLiteral("TOTAL ......................."), 156, 80),
                                total(QString(), QStringLiteral("VLINICIAL"), 244, 40)});
    r.summary.ruleAbove = 0.3;
    return r;
}

// ---- TForm118 -----------------------------------------------------------------------------------

ReportLayout filingReport()
{
    // Groups by business unit, with two lines for each contract: its data, then its filing place.
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS x LOCAL DE ARQUIVAMENTO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup unit;
    // Relies on filingListing ordering by UnidadeNegocio first, so that the contracts of a unit
    // come together.
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    // This band serves just to build the unit's name line; its lines are copied into the group
    // header and the column captions are appended below them.
    ReportBand box = ReportBand::of({ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 0, 200).bolded()});
    unit.header.lines = box.lines;
    unit.header.lines.append(ReportLine{{caption(QStringLiteral("ANO"), 0, 12, true), caption(QStringLiteral("CONTRATO"), 14, 30),
                                         caption(QStringLiteral("ENTIDADE"), 45, 90), caption(QStringLiteral("Nº PROCESSO"), 136, 35),
                                         caption(QStringLiteral("TIPO DE CONTRATO"), 172, 50),
                                         caption(QStringLiteral("NATUREZA DA DESPESA"), 223, 61)},
                                        {}});
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    r.groups = {unit};
    // The filing place is a memo, plain text or rich text, printed at its whole length.
    r.detail.lines = {
        ReportLine{{ReportItem::value(QStringLiteral("ANO"), 0, 12).right(), ReportItem::value(QStringLiteral("CONTRATO"), 14, 30),
                    ReportItem::value(QStringLiteral("ENTIDADE"), 45, 90), ReportItem::value(QStringLiteral("PROCESSO2"), 136, 35),
                    ReportItem::value(QStringLiteral("TIPOCONTRATO"), 172, 50),
                    ReportItem::value(QStringLiteral("NATUREZADESP"), 223, 61)},
                   {}},
        ReportLine{{caption(QStringLiteral("LOCAL:"), 14, 14), ReportItem::value(QStringLiteral("ARQUIVAMENTO"), 29, 255).rich()}, {}},
    };
    // Stands in the report summary, so the count is for the whole listing and not for one unit.
    r.summary = ReportBand::of({ReportItem::count(QStringLiteral("Total de registros: "), QStringLiteral("CONTRATO"), 0, 80).bolded()});
    r.summary.ruleAbove = 0.3;
    return r;
}

// ---- TForm125 -----------------------------------------------------------------------------------

ListingChoice orderItem(const QString& caption, const QString& order)
{
    // A radio item does two jobs here: it picks the sort order and it carries the condition on the
    // phase. An item added without this helper would lose that condition.
    ListingChoice c;
    c.caption = caption;
    // Whatever the order, a closed contract is never listed.
    c.clause = QStringLiteral(" and (Ativo <> :eAtivo)");
    // Bound to the parameter that validityListing names in its choice filter, so the clause reads
    // Ativo <> 1. In SQL a null Ativo does not satisfy that comparison either.
    c.value = 1;
    // The piece replaces the {ORDEM} placeholder that makes up the whole order of validityListing.
    // Choosing "Data de início", for example, gives " Order By DTINICIO".
    c.pieces = {{QStringLiteral("ORDEM"), order}};
    return c;
}

// A flat list without groups, since the user chooses the sort order and no field is sure to keep
// its rows together. The captions therefore go in the page headings, at the same positions as the
// detail items.
ReportLayout validityReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS ATIVOS - VIGÊNCIA");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({caption(QStringLiteral("CONTRATO"), 0, 30), caption(QStringLiteral("UNIDADE CONTRATUAL"), 31, 70),
                                 caption(QStringLiteral("ENTIDADE"), 102, 90), caption(QStringLiteral("DT INÍCIO"), 193, 22),
                                 caption(QStringLiteral("DT TÉRMINO"), 216, 22), caption(QStringLiteral("LOCAL"), 239, 45)});
    r.headings.ruleBelow = 0.2;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 30),
                               ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 31, 70),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 102, 90),
                               ReportItem::value(QStringLiteral("DTINICIO"), 193, 22).formatted(kDate),
                               ReportItem::value(QStringLiteral("DTFINAL"), 216, 22).formatted(kDate),
                               ReportItem::value(QStringLiteral("LOCAL"), 239, 45)});
    return r;
}

} // namespace

ListingDeclaration paymentDayListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm117");
    d.caption = QStringLiteral("Relação de contratos - Dia base de pagamento");
    d.panelTitle = QStringLiteral("DIA BASE DE PAGAMENTO");
    d.printCaption = QStringLiteral("Imprimir Relação");
    d.queryName = QStringLiteral("qRegistros");
    // ATIVO is selected for closedStatus, which reads it from the row. The nature and type filters
    // test columns that are not selected, which SQL allows in a where clause.
    d.select = QStringLiteral("select DIABASEPAGTO, ANO, CONTRATO, ENTIDADE, DTINICIO, UNIDADENEGOCIO, VLINICIAL, ATIVO from registro");
    // Contracts without a payment day are left out, so no group has an empty day.
    d.where = QStringLiteral(" where (DIABASEPAGTO is not null) ");
    // The first key must remain the field that paymentDayReport groups by; the second sorts the
    // contracts within a day.
    d.order = QStringLiteral(" order By DIABASEPAGTO, ENTIDADE");
    d.restrictionClause = kRestriction;

    // The 1 is bound to :ativo, so this item reads ATIVO <> 1 and the next one ATIVO = 1. A null
    // ATIVO satisfies neither comparison, so such a contract appears only under the third item,
    // which adds no clause.
    ListingChoice active{kShowItems[0], QStringLiteral(" and (ATIVO <> :ativo) "), 1, {}, {}, {}, {}};
    ListingChoice closed{kShowItems[1], QStringLiteral(" and (ATIVO = :ativo) "), 1, {}, {}, {}, {}};
    ListingChoice both{kShowItems[2], {}, {}, {}, {}, {}, {}};
    // The last member names the "Dias" range filter declared below, and the spelling must match
    // it. Neither of the two day choices has a clause of its own; the condition on the day comes
    // from that range.
    ListingChoice everyDay{QStringLiteral("Todos os dias"), {}, {}, {}, {}, {}, {QStringLiteral("Dias")}};
    ListingChoice someDays{QStringLiteral("Dias no período de"), {}, {}, {}, {}, {}, {}};
    // The first group starts on item 0, active contracts. The day range runs within 1 to 31 and
    // includes both ends: from 5 to 10 lists days 5 and 10 as well.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Mostrar"), {active, closed, both}, 0, QStringLiteral("ativo")),
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Modalidade"), {everyDay, someDays}),
        F::range(QStringLiteral("Dias"), QString(), QStringLiteral(" and DIABASEPAGTO >= :DIADE and DIABASEPAGTO <= :DIAATE "),
                 QStringLiteral("DIADE"), QStringLiteral("DIAATE"), {QStringLiteral("Edit1"), QStringLiteral("Edit2")}, 1, 31),
        unitFilter(QStringLiteral(" and (UNIDADENEGOCIO = :unidade) "), QStringLiteral("unidade")),
        natureFilter(QStringLiteral(" and (NATUREZADESP = :natureza) "), QStringLiteral("natureza")),
        typeFilter(QStringLiteral(" and (TIPO = :tipo) "), QStringLiteral("tipo")),
    };
    // Supplies the STATUS value that the report's detail band prints; without it that item would
    // have no field to read.
    d.rowFigures = closedStatus();

    d.report = paymentDayReport();
    // The day range is not printed.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // The state holds the index of the chosen item, which is turned back into text through
        // kShowItems. That works because the choices above stand in the same order as that list:
        // index 1 is "Somente contratos encerrados". An index outside the list gives an empty
        // text.
        const int show = s.values.value(decl.indexOf(QStringLiteral("RadioGroup2"))).choice;
        return QStringList{QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox2")) +
                               QStringLiteral("    Natureza da despesa: ") + listText(decl, s, QStringLiteral("ComboBox5")),
                           QStringLiteral("Tipo de contrato: ") + listText(decl, s, QStringLiteral("ComboBox1")) +
                               QStringLiteral("    Modalidade: ") + kShowItems.value(show)};
    };
    return d;
}

ListingDeclaration filingListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm118");
    d.caption = QStringLiteral("Relação de contratos x local de arquivamento");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS X LOCAL DE ARQUIVAMENTO");
    d.queryName = QStringLiteral("qRegistros");
    // Tipo is renamed here, and the report and the sheet columns read it as TIPOCONTRATO. The type
    // filter's clause still says Tipo, since a where clause cannot use a select alias.
    d.select = QStringLiteral(
        "select Ano, Contrato, Entidade, UnidadeNegocio, NaturezaDesp, Tipo as TipoContrato, Processo2, ARQUIVAMENTO from Registro");
    d.where = QStringLiteral(" where Entidade is not null ");
    // The unit comes first for the report's grouping; year, contract and entity then order the
    // rows inside it.
    d.order = QStringLiteral(" Order By UnidadeNegocio, ano,contrato,entidade ");
    d.restrictionClause = kRestriction;
    // No filter here tests ATIVO, so active and closed contracts are listed together.
    d.filters = {
        unitFilter(QStringLiteral(" and UnidadeNegocio = :nunidade"), QStringLiteral("nunidade")),
        entityFilter(QStringLiteral(" and Entidade = :nentidade"), QStringLiteral("nentidade")),
        typeFilter(QStringLiteral(" and Tipo = :ntipocontrato"), QStringLiteral("ntipocontrato")),
        natureFilter(QStringLiteral(" and NaturezaDesp = :nnatureza"), QStringLiteral("nnatureza")),
    };
    d.report = filingReport();
    d.reportLabels = [](const ListingDeclaration&, const ListingState&) { return QStringList(); };

    // An empty list still gets its title and headings; the headings stand on the fifth row in
    // Calc and on the fourth in Excel.
    d.sheetTitle = QStringLiteral("Quorvane - Relação de contratos x local de arquivamento");
    // Returns a list with one empty line, which differs from the empty list that validityListing
    // returns.
    d.sheetLines = [](const ListingDeclaration&, const ListingState&, SheetLayout) { return QStringList{QString()}; };
    using V = SheetValue;
    // Columns name their fields, so they need not follow the order of the select: the unit stands
    // before the entity here and after it there. The last member holds a second wording of the
    // heading, given just for the filing place.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("PROCESSO2"), QStringLiteral("Processo"), V::Text, {}},
        {QStringLiteral("ARQUIVAMENTO"), QStringLiteral("Local arquivamento"), V::Text, QStringLiteral("Local de arquivamento")},
    };
    return d;
}

ListingDeclaration validityListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm125");
    d.caption = QStringLiteral("Relação de contratos - Vigência");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS ATIVOS - VIGÊNCIA");
    d.printCaption = QStringLiteral("Imprimir");
    d.exportCaption = QStringLiteral("Exporta planilha");
    d.calcBoxName = QStringLiteral("CheckBox5");
    d.queryName = QStringLiteral("qRegistros");
    // All columns are fetched, so the report, the sheet and the sort orders can name any of them.
    // The type keeps its own name, TIPO, unlike in filingListing.
    d.select = QStringLiteral("Select * From Registro");
    d.where = QStringLiteral(" where (DataCelebra is not null)");
    // The entire order clause is this placeholder, so the sorting comes from the chosen radio
    // item.
    d.order = QStringLiteral("{ORDEM}");
    d.restrictionClause = kRestriction;
    // The one filter is the sort choice, starting on item 0, by contract. Its parameter name has
    // to match the :eAtivo in the clause that orderItem writes.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Ordenar por "),
                  {orderItem(QStringLiteral("Contrato"), QStringLiteral(" Order By Contrato")),
                   orderItem(QStringLiteral("Data de início"), QStringLiteral(" Order By DTINICIO")),
                   orderItem(QStringLiteral("Data de término"), QStringLiteral(" Order By DTFINAL")),
                   orderItem(QStringLiteral("Entidade"), QStringLiteral(" Order By ENTIDADE")),
                   orderItem(QStringLiteral("Local"), QStringLiteral(" Order By LOCAL")),
                   orderItem(QStringLiteral("Unidade de Negócio"), QStringLiteral(" Order By UNIDADENEGOCIO"))},
                  0, QStringLiteral("eAtivo")),
    };
    d.report = validityReport();
    d.reportLabels = [](const ListingDeclaration&, const ListingState&) { return QStringList(); };
    // An empty list opens no sheet and says nothing.
    d.messages.emptyStopsExport = true;

    d.sheetTitle = QStringLiteral("Quorvane - Relatório de contratos ativos - vigência");
    d.sheetLines = [](const ListingDeclaration&, const ListingState&, SheetLayout) { return QStringList(); };
    d.sheetBlankRowInCalc = false;
    // Excel leaves two empty rows between the headings and the first contract.
    d.sheetExcelDataGap = 2;
    using V = SheetValue;
    // The dates are declared as date values, while the report prints the same fields as text
    // through kDate.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de contrato"), V::Text, QStringLiteral("Tipo contrato")},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("LOCAL"), QStringLiteral("Local"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, QStringLiteral("Unidade de Negócio")},
        {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), V::Date, {}},
        {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, {}},
    };
    return d;
}

// The form name and caption repeat those set inside each declaration, so a change to one has to be
// made in both places. The functions are passed by address and are not called here.
ListingModule contractFilingListings()
{
    return {
        {QStringLiteral("TForm117"), QStringLiteral("Relação de contratos - Dia base de pagamento"), &paymentDayListing, {}},
        {QStringLiteral("TForm118"), QStringLiteral("Relação de contratos x local de arquivamento"), &filingListing, {}},
        {QStringLiteral("TForm125"), QStringLiteral("Relação de contratos - Vigência"), &validityListing, {}},
    };
}
