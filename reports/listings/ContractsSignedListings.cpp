/*
 * Declares two listings of signed contracts as plain data: the pieces of the SQL statement, the
 * filter panel, the printed layout and the spreadsheet columns. Nothing here queries or draws; the
 * small helpers build filters, columns, sub-lists and layouts, and one function per form assembles
 * them into a ListingDeclaration. The parts find each other by string, so a filter name, an SQL
 * parameter, an option or a field name has to be spelled the same wherever it recurs. The row
 * order of each statement also has to follow the groups of its layout. The last function publishes
 * both declarations by form name.
 */
#include "ContractsSignedListings.h"
#include "ListingItems.h"

#include "ListingLookups.h"

#include "data/ContractFields.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

using listing::kAmount;
using listing::caption;
using listing::amount;
using listing::listText;

namespace {

using F = ListingFilter;

// Two-digit years keep the dates inside columns 14 to 18 wide.
const QString kShortDate = QStringLiteral("dd/mm/yy");
const QString kUnitAll = QStringLiteral("Todas as unidades de negócio");
// Lists the units granted to the user in RESTRITO, so :USUARIO needs a value before the list can
// be read. unitFilter pairs this text with sourceRestricted.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) "
    "order By Unidade");
// The date edits' value when nothing is typed: an empty start sets no lower bound, an empty end
// finds no contract.
const QDate kZeroDate(1899, 12, 30);

QVariant at(const Dataset& d, int row, const QString& field)
{
    // Fields are found by name because the statements select whole tables with *, where the
    // position of a column depends on the table's definition.
    return d.value(row, d.fieldIndex(field));
}

// DTFINAL as a short date, "INDETERMINADO" without one.
QString endLabel(const Dataset& d, int row)
{
    // A null DTFINAL converts to an invalid QDate, and that is what selects the open-ended label.
    // The printed validity of TForm51 and the end column of TForm55 both come through here, so
    // they word it alike.
    const QDate end = at(d, row, QStringLiteral("DTFINAL")).toDate();
    return end.isValid() ? Formats::date(end) : QStringLiteral("INDETERMINADO");
}

// Builds the signing period for both forms. The clause passed in has to use :vDat for the start
// and :vDet for the end, the names given here. The caller also chooses how it opens, with " and"
// after an existing where, or with " where" when it is the first condition.
ListingFilter periodFilter(const QString& label, const QString& clause)
{
    ListingFilter f = F::fixedPeriod(QStringLiteral("Periodo"), label, clause, QStringLiteral("vDat"), QStringLiteral("vDet"),
                                     {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")});
    // Both edits start empty, and an empty one is bound as 30/12/1899 instead of dropping its
    // condition. With 01/03/2024 as start and no end, the test becomes DataCelebra >= 01/03/2024
    // and DataCelebra <= 30/12/1899, which no row can meet.
    f.startingAt(std::nullopt, std::nullopt).emptyDateBinds(kZeroDate);
    return f;
}

// The business unit list both forms share. The param argument is the parameter's name without the
// colon, and the clause has to contain that same name: "vUnidade" goes with :vUnidade in TForm51,
// "vNegocio" with :vNegocio in TForm55.
ListingFilter unitFilter(const QString& name, const QString& clause, const QString& param, const QString& button)
{
    ListingFilter f = F::list(name, QStringLiteral("Unidade de negócio"), kUnitAll, kUnitSource, clause, param, 2, button);
    // The flag set on the next line belongs to kUnitSource, which has the :USUARIO parameter; a
    // list source without that parameter, such as the one for entity types, leaves it unset.
    f.sourceRestricted = true;
    return f;
}

// Print labels and sheet rows both take their period from here, so the two outputs of a form
// describe the selection in the same words.
QString periodText(const ListingDeclaration& d, const ListingState& s)
{
    return periodLabel(d, s, QString());
}

// A column heading: small enough for the narrow amount columns.
ReportItem heading(const QString& text, double left, double width, double points, bool right = false)
{
    // The size is set on the item and not on its band, so headings can differ from their
    // neighbours: the entity header of TForm55 is set to 7 points while its column headings ask
    // for 6.
    ReportItem i = caption(text, left, width, right);
    i.pointSize = points;
    return i;
}

// A bold sum of one field for group footers and summaries. Give it the same left and width as the
// detail column it adds up, as the calls here do, or the total will not stand under its figures.
ReportItem total(const QString& field, double left, double width)
{
    return ReportItem::sum(QString(), field, left, width).formatted(kAmount).bolded();
}

// The columns both sheets begin with; TForm51's Calc layout heads the start date "Di Início".
QVector<SheetColumn> registerColumns(const QString& calcStartHeading)
{
    using V = SheetValue;
    // The order here is the order of the sheet's columns. The second member is the Calc heading
    // and the fourth holds another wording, left as {} for columns that have just one. When "Dt
    // Início" is passed in, both wordings of the start date are equal. ATIVO goes out as the phase
    // number; its name, FASE, is a look-up used by the TForm51 print and is not a column here.
    return {{QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
            {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
            {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
            {QStringLiteral("TIPO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
            {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
            {QStringLiteral("OBJETO"), QStringLiteral("Objeto"), V::Text, {}},
            {QStringLiteral("DTINICIO"), calcStartHeading, V::Date, QStringLiteral("Dt Início")},
            {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, {}},
            {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
            {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
            {QStringLiteral("OBSERVACAO"), QStringLiteral("Observações"), V::Text, {}},
            {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), V::Integer, {}},
            {QStringLiteral("LOCAL"), QStringLiteral("Local"), V::Text, {}},
            {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, QStringLiteral("Unidade de Negócio")},
            {QStringLiteral("CRITERIOS"), QStringLiteral("Critérios"), V::Text, {}},
            {QStringLiteral("CONTATO"), QStringLiteral("Contato"), V::Text, {}},
            {QStringLiteral("QUALIFICA"), QStringLiteral("Qualificação"), V::Text, {}}};
}

// ---- TForm51 ------------------------------------------------------------------------------------

ReportSubList amendmentsSubList()
{
    // The amendments printed under a contract. Its source name, its keys and its option name have
    // to match the "Aditivos" entry in the subListSources of TForm51.
    ReportSubList l;
    l.source = QStringLiteral("Aditivos");
    // A contract is identified by all three fields together: contract 12 of 2023 and contract 12
    // of 2024 are different, and so are equal numbers held with different entities. The source
    // statement sorts by these same fields in this order, which puts the amendments of one
    // contract side by side.
    l.keys = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    // The option is the one set by the "Incluir aditivos" check box; the same name also governs
    // the source, so the reading and the printing of the rows go together.
    l.condition = ReportCondition::option(QStringLiteral("IncluirAditivos"));
    l.title = ReportBand::of({caption(QStringLiteral("ADITIVOS AO CONTRATO"), 10, 50),
                              ReportItem::value(QStringLiteral("CONTRATO"), 61, 40).bolded()});
    l.headings = ReportBand::of({caption(QStringLiteral("NÚMERO"), 10, 22), caption(QStringLiteral("DT INÍCIO"), 33, 16),
                                 caption(QStringLiteral("DT TÉRMINO"), 50, 18), caption(QStringLiteral("DESCRIÇÃO"), 69, 110),
                                 caption(QStringLiteral("TIPO"), 180, 10), caption(QStringLiteral("VL ADITIVO"), 191, 30, true),
                                 caption(QStringLiteral("VL CONTRATUAL"), 222, 32, true)});
    l.headings.pointSize = 7;
    // The label text is empty because the column's content comes from compute. It is right-aligned
    // like a plain amount, at the same 222 and 32 as its heading "VL CONTRATUAL".
    ReportItem value = ReportItem::label(QString(), 222, 32).right();
    // The contract value after the amendment by its type; another type counts 0.
    value.compute = [](const Dataset& d, int row) {
        // The dataset and row given to compute are those of the sub-list, so TIPO is the
        // amendment's type and not the contract's.
        const QString tipo = at(d, row, QStringLiteral("TIPO")).toString();
        // A value that cannot be read as money counts as zero, so an amendment with a blank amount
        // still goes through the calculation.
        const Money contratual = moneyFromValue(at(d, row, QStringLiteral("VLCONTRATUAL"))).value_or(Money());
        const Money aditivo = moneyFromValue(at(d, row, QStringLiteral("VLADITIVO"))).value_or(Money());
        // The result is optional as well: a type that amendmentValue does not handle prints as a
        // formatted zero and not as a blank cell.
        return Formats::number(ContractFields::amendmentValue(tipo, contratual, aditivo).value_or(Money()), kAmount);
    };
    // The braces copy the items, so value needs its alignment and compute function before this
    // point; changing the local variable afterwards would not reach the band.
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("ADITIVO"), 10, 22),
                               ReportItem::value(QStringLiteral("DTINICIO"), 33, 16).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DTFINAL"), 50, 18).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DESCRICAO"), 69, 110).rich(),
                               ReportItem::value(QStringLiteral("TIPO"), 180, 10), amount(QStringLiteral("VLADITIVO"), 191, 30),
                               value});
    l.detail.pointSize = 7;
    return l;
}

ReportSubList apostillesSubList()
{
    // Works like the amendments: "Apostilamento" has to match the name of a source in TForm51, and
    // the keys follow that source's sort order.
    ReportSubList l;
    l.source = QStringLiteral("Apostilamento");
    l.keys = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    l.condition = ReportCondition::option(QStringLiteral("IncluirApostilamentos"));
    l.title = ReportBand::of({caption(QStringLiteral("APOSTILAMENTOS DO CONTRATO"), 10, 60),
                              ReportItem::value(QStringLiteral("CONTRATO"), 71, 40).bolded()});
    l.headings = ReportBand::of({caption(QStringLiteral("REFERÊNCIA"), 10, 22), caption(QStringLiteral("NÚMERO"), 33, 30),
                                 caption(QStringLiteral("DATA"), 64, 16), caption(QStringLiteral("EMPENHO"), 81, 30),
                                 caption(QStringLiteral("TIPO"), 112, 90), caption(QStringLiteral("VALOR"), 203, 30, true)});
    l.headings.pointSize = 7;
    // The column is headed "TIPO" but shows STATUS, turned from its stored code into text for each
    // apostille.
    ReportItem status = ReportItem::label(QString(), 112, 90);
    status.compute = [](const Dataset& d, int row) {
        return ContractFields::apostilleStatusText(at(d, row, QStringLiteral("STATUS")).toString());
    };
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("REFERENTE"), 10, 22),
                               ReportItem::value(QStringLiteral("NUMERO"), 33, 30),
                               ReportItem::value(QStringLiteral("DATA"), 64, 16).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("EMPENHO"), 81, 30), status,
                               amount(QStringLiteral("VALOR"), 203, 30)});
    l.detail.pointSize = 7;
    return l;
}

ReportLayout contractsSignedReport()
{
    // The print of TForm51: one group per business unit, five lines per contract, then the
    // contract's sub-lists. The amount columns end at 284 (256 + 28), which is also the full width
    // given to the object text, so widening one column means moving others.
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS CELEBRADOS");
    r.orientation = QPageLayout::Landscape;

    // A group begins when this field changes from one row to the next, so the rows have to arrive
    // sorted by unit; the order of the listing starts with Registro.UnidadeNegocio for that
    // reason. In any other order a unit would come back several times, each with partial totals.
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header.lines.append(ReportLine{{caption(QStringLiteral("UNIDADE DE NEGÓCIO"), 0, 40),
                                         ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 120).bolded(),
                                         ReportItem::label(QStringLiteral("Tipo:"), 170, 12),
                                         ReportItem::value(QStringLiteral("TIPOU"), 183, 60).bolded()},
                                        {}});
    // The headings sit in the unit's header and repeat the positions of the first detail line. The
    // gap from 163 to 171 is where that line prints the currency symbol, which has no heading.
    unit.header.lines.append(ReportLine{{heading(QStringLiteral("DATA"), 0, 16, 6.5), heading(QStringLiteral("CONTRATO"), 17, 24, 6.5),
                                         heading(QStringLiteral("PROCESSO"), 42, 30, 6.5),
                                         heading(QStringLiteral("TIPO CONTRATO"), 73, 40, 6.5),
                                         heading(QStringLiteral("VIGÊNCIA"), 114, 48, 6.5),
                                         heading(QStringLiteral("VL CONTR INICIAL"), 172, 27, 6.5, true),
                                         heading(QStringLiteral("TOTAL CONTRATUAL"), 200, 27, 6.5, true),
                                         heading(QStringLiteral("TOTAL UTILIZADO"), 228, 27, 6.5, true),
                                         heading(QStringLiteral("VL DISPONÍVEL"), 256, 28, 6.5, true)},
                                        {}});
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    // The unit's footer adds up the total, used and available values; the initial value is printed
    // per contract but not summed in this layout. The summary further down sums the same three
    // fields in the same columns.
    unit.footer = ReportBand::of({caption(QStringLiteral("Totais da unidade de negócio....."), 0, 120),
                                  total(QStringLiteral("TOTALCT"), 200, 27), total(QStringLiteral("TOTUTILIZADO"), 228, 27),
                                  total(QStringLiteral("VALOR"), 256, 28)});
    unit.footer.ruleAbove = 0.2;
    // The group is copied into the layout, so its header and footer have to be complete by now.
    r.groups = {unit};

    // Start and end share one column, so the text is put together per row: the start date, then "
    // a ", then the end date or "INDETERMINADO".
    ReportItem validity = ReportItem::label(QString(), 114, 48);
    validity.compute = [](const Dataset& d, int row) {
        return Formats::date(at(d, row, QStringLiteral("DTINICIO")).toDate()) + QStringLiteral(" a ") + endLabel(d, row);
    };
    // The first line holds what the unit's headings describe; the others carry their own labels.
    // Three types appear on a contract's print and must not be mixed up: TIPO is the contract's,
    // TIPOE the entity's and TIPOU, in the unit header, the unit's. FASE and SIMBOLO are filled by
    // the listing's look-ups and not by its select.
    r.detail.lines = {
        ReportLine{{ReportItem::value(QStringLiteral("DATACELEBRA"), 0, 16).formatted(kShortDate),
                    ReportItem::value(QStringLiteral("CONTRATO"), 17, 24), ReportItem::value(QStringLiteral("PROCESSO2"), 42, 30),
                    ReportItem::value(QStringLiteral("TIPO"), 73, 40), validity,
                    ReportItem::value(QStringLiteral("SIMBOLO"), 163, 8), amount(QStringLiteral("VLCONTINICIAL"), 172, 27),
                    amount(QStringLiteral("TOTALCT"), 200, 27), amount(QStringLiteral("TOTUTILIZADO"), 228, 27),
                    amount(QStringLiteral("VALOR"), 256, 28)},
                   {}},
        ReportLine{{ReportItem::label(QStringLiteral("ENTIDADE:"), 0, 20),
                    ReportItem::value(QStringLiteral("ENTIDADE"), 21, 150).bolded()},
                   {}},
        ReportLine{{ReportItem::label(QStringLiteral("NATUREZA DA DESPESA:"), 0, 36),
                    ReportItem::value(QStringLiteral("NATUREZADESP"), 37, 80), ReportItem::label(QStringLiteral("Tipo:"), 120, 10),
                    ReportItem::value(QStringLiteral("TIPOE"), 131, 40), ReportItem::label(QStringLiteral("Fase:"), 175, 10),
                    ReportItem::value(QStringLiteral("FASE"), 186, 60)},
                   {}},
        ReportLine{{caption(QStringLiteral("OBJETO DO CONTRATO"), 0, 60)}, {}},
        ReportLine{{ReportItem::value(QStringLiteral("OBJETO"), 0, 284).rich()}, {}},
    };
    r.detail.ruleBelow = 0.1;
    // The order here is the print order under each contract: amendments first, then apostilles.
    r.subLists = {amendmentsSubList(), apostillesSubList()};
    r.summary = ReportBand::of({caption(QStringLiteral("Totais no período....."), 0, 120),
                                total(QStringLiteral("TOTALCT"), 200, 27), total(QStringLiteral("TOTUTILIZADO"), 228, 27),
                                total(QStringLiteral("VALOR"), 256, 28)});
    r.summary.ruleAbove = 0.3;
    return r;
}

// The phase's name and the currency's symbol of each contract, read once per list.
QVector<ListingLookupField> phaseAndSymbol()
{
    // Each entry names the new field, the contract field that holds the key, and a statement
    // returning the key first and the text second. A contract with ATIVO 2 therefore gets the FASE
    // of the row whose NUMERO is 2. Swapping the two selected columns would break the match.
    return {{QStringLiteral("FASE"), 30, QStringLiteral("ATIVO"), QStringLiteral("select NUMERO, FASE from FASES")},
            {QStringLiteral("SIMBOLO"), 4, QStringLiteral("MOEDA"), QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA")}};
}

// ---- TForm55 ------------------------------------------------------------------------------------

ReportLayout contractsSignedAnalyticReport()
{
    // The print of TForm55: units, entities inside them, and one line per contract. Footers and
    // summary repeat the same four totals at 202, 226, 246 and 266, the places of the detail's
    // amounts.
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS CELEBRADOS");
    r.orientation = QPageLayout::Landscape;

    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.keepTogether = true;
    unit.header = ReportBand::of({caption(QStringLiteral("UNIDADE DE NEGÓCIO"), 0, 40),
                                  ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 160).bolded()});
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    unit.footer = ReportBand::of({caption(QStringLiteral("Totais da unidade de Negócio:"), 0, 50),
                                  ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 51, 140).bolded(),
                                  total(QStringLiteral("VLCONTINICIAL"), 202, 23), total(QStringLiteral("TOTALCT"), 226, 19),
                                  total(QStringLiteral("TOTUTILIZADO"), 246, 19), total(QStringLiteral("VALOR"), 266, 18)});
    unit.footer.ruleAbove = 0.2;

    // This group is nested in the unit, so an entity with contracts in two units appears once
    // under each, with separate totals.
    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.keepTogether = true;
    // Two lines identify the entity and the third heads the contract columns. The select of
    // TForm55 reads Registro alone, so the listing adds entityDataLookup() to its rows for the
    // entity's own data.
    entity.header.lines = {
        ReportLine{{ReportItem::value(QStringLiteral("ENTIDADE"), 0, 120, QStringLiteral("ENTIDADE")).bolded(),
                    ReportItem::value(QStringLiteral("CODIGO"), 121, 20, QStringLiteral("CÓDIGO")).bolded(),
                    ReportItem::value(QStringLiteral("CNPJCPF"), 142, 40, QStringLiteral("CNPJ/CPF")),
                    ReportItem::value(QStringLiteral("TELEFONE"), 183, 40, QStringLiteral("TELEFONE")),
                    ReportItem::value(QStringLiteral("FAX"), 224, 40, QStringLiteral("FAX"))},
                   {}},
        ReportLine{{ReportItem::value(QStringLiteral("ENDERECO"), 0, 120, QStringLiteral("ENDEREÇO")),
                    ReportItem::value(QStringLiteral("BAIRRO"), 121, 60, QStringLiteral("BAIRRO")),
                    ReportItem::value(QStringLiteral("CIDADE"), 182, 70, QStringLiteral("CIDADE")),
                    ReportItem::value(QStringLiteral("ESTADO"), 253, 10, QStringLiteral("UF"))},
                   {}},
        ReportLine{{heading(QStringLiteral("ANO"), 0, 10, 6), heading(QStringLiteral("CONTRATO"), 11, 22, 6, true),
                    heading(QStringLiteral("TIPO CONTRATO"), 34, 34, 6), heading(QStringLiteral("PROCESSO"), 69, 24, 6),
                    heading(QStringLiteral("NATUREZA DA DESPESA"), 94, 40, 6), heading(QStringLiteral("DT CELEBR."), 135, 14, 6),
                    heading(QStringLiteral("DT PUBLIC"), 150, 14, 6), heading(QStringLiteral("DT INÍCIO"), 165, 17, 6),
                    heading(QStringLiteral("DT TÉRMINO"), 183, 22, 6), heading(QStringLiteral("VL CONTR INICIAL"), 202, 23, 6, true),
                    heading(QStringLiteral("VL CONTR ATUAL"), 226, 19, 6, true), heading(QStringLiteral("VL UTILIZADO"), 246, 19, 6, true),
                    heading(QStringLiteral("VL DISPONÍVEL"), 266, 18, 6, true)},
                   {}},
    };
    entity.header.pointSize = 7;
    entity.footer = ReportBand::of({caption(QStringLiteral("Totais da entidade:"), 0, 34),
                                    ReportItem::value(QStringLiteral("ENTIDADE"), 35, 160).bolded(),
                                    total(QStringLiteral("VLCONTINICIAL"), 202, 23), total(QStringLiteral("TOTALCT"), 226, 19),
                                    total(QStringLiteral("TOTUTILIZADO"), 246, 19), total(QStringLiteral("VALOR"), 266, 18)});
    entity.footer.pointSize = 7;
    // Outer group first. The sequence has to agree with the statement's order by UnidadeNegocio,
    // Entidade.
    r.groups = {unit, entity};

    // Computed instead of bound to DTFINAL, because a plain date field could not show
    // "INDETERMINADO" for a contract without an end.
    ReportItem end = ReportItem::label(QString(), 183, 22);
    end.compute = [](const Dataset& d, int row) { return endLabel(d, row); };
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ANO"), 0, 10),
                               ReportItem::value(QStringLiteral("CONTRATO"), 11, 22).right(),
                               ReportItem::value(QStringLiteral("TIPO"), 34, 34),
                               ReportItem::value(QStringLiteral("PROCESSO2"), 69, 24),
                               ReportItem::value(QStringLiteral("NATUREZADESP"), 94, 40),
                               ReportItem::value(QStringLiteral("DATACELEBRA"), 135, 14).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DATAPUBLICA"), 150, 14).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DTINICIO"), 165, 17).formatted(QStringLiteral("dd/mm/yyyy")),
                               end,
                               amount(QStringLiteral("VLCONTINICIAL"), 202, 23),
                               amount(QStringLiteral("TOTALCT"), 226, 19),
                               amount(QStringLiteral("TOTUTILIZADO"), 246, 19),
                               amount(QStringLiteral("VALOR"), 266, 18)});
    r.detail.pointSize = 7;
    r.summary = ReportBand::of({caption(QStringLiteral("Totais gerais do período:"), 0, 60),
                                total(QStringLiteral("VLCONTINICIAL"), 202, 23), total(QStringLiteral("TOTALCT"), 226, 19),
                                total(QStringLiteral("TOTUTILIZADO"), 246, 19), total(QStringLiteral("VALOR"), 266, 18)});
    r.summary.ruleAbove = 0.3;
    return r;
}

// Reads the phase picked in TForm55, where CheckBox2 is the phase filter. In TForm51 the same name
// belongs to the amendments option, so this text does not suit that form.
QString phaseText(const ListingDeclaration& d, const ListingState& s)
{
    return QStringLiteral("Fase: ") + listText(d, s, QStringLiteral("CheckBox2"));
}

} // namespace

ListingDeclaration contractsSignedListing()
{
    // Assembles TForm51. Its statement is the select, the fixed where, the clauses of the filters
    // in use and the order, joined as text; the blanks at the ends of the pieces keep the words
    // apart.
    ListingDeclaration d;
    // The name has to equal the one given for this function in contractsSignedListings.
    d.formName = QStringLiteral("TForm51");
    d.caption = QStringLiteral("Relação de contratos celebrados");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS CELEBRADOS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qCelebrados");
    // The entity's and the unit's Tipo get aliases because Registro.* already brings a TIPO of its
    // own, the contract's type.
    d.select = QStringLiteral(
        "select Registro.*, Entidade.Tipo as TipoE, UnidadeNegocio.Tipo as TipoU from Registro, Entidade, UnidadeNegocio ");
    // These join conditions are present whatever the panel says, so each filter clause of this
    // form can open with " and". A contract whose entity or unit has no matching row is left out
    // of the list.
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (Registro.UnidadeNegocio=UnidadeNegocio.Unidade) ");
    // The unit comes first to serve the report's group; inside a unit the contracts follow their
    // signing date.
    d.order = QStringLiteral(" order By Registro.UnidadeNegocio, Registro.DataCelebra");
    // The type list's clause, by what the type applies to.
    auto scope = [](const QString& caption, const QString& clause) {
        // Each choice supplies the text for the TIPO placeholder. ComboBox2 has just "{TIPO}" as
        // its clause, so the type picked there gives the value and RadioGroup1 decides what it is
        // compared with. With "Somente Entidade" the clause becomes " and (Entidade.Tipo = :vTipo)
        // ".
        ListingChoice c;
        c.caption = caption;
        c.pieces = {{QStringLiteral("TIPO"), clause}};
        return c;
    };
    // The parameter appears twice with one value, so a contract has to match on both sides: its
    // entity and its unit must be of the same chosen type.
    const ListingChoice both = scope(QStringLiteral("Unidade e Entidade"),
                                     QStringLiteral(" and (Entidade.Tipo = :vTipo)  and (UnidadeNegocio.Tipo = :vTipo)"));
    const ListingChoice entityOnly = scope(QStringLiteral("Somente Entidade"), QStringLiteral(" and (Entidade.Tipo = :vTipo) "));
    const ListingChoice unitOnly = scope(QStringLiteral("Somente Unidade"), QStringLiteral(" and (UnidadeNegocio.Tipo = :vTipo) "));
    d.filters = {
        periodFilter(QStringLiteral("Período de celebração"),
                     QStringLiteral(" and (Registro.DataCelebra>= :vDat) and (Registro.DataCelebra<= :vDet) ")),
        unitFilter(QStringLiteral("ComboBox1"), QStringLiteral(" and (Registro.UnidadeNegocio = :vUnidade)"),
                   QStringLiteral("vUnidade"), QStringLiteral("SpeedButton1")),
        F::list(QStringLiteral("ComboBox2"), QStringLiteral("Tipo"), QStringLiteral("Todos os tipos de entidade"),
                QStringLiteral("Select Tipo From TipoEntidade order by Tipo"), QStringLiteral("{TIPO}"), QStringLiteral("vTipo"), 4,
                QStringLiteral("SpeedButton2")),
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtrar o tipo por:"), {both, entityOnly, unitOnly}),
        F::option(QStringLiteral("CheckBox2"), QStringLiteral("Incluir aditivos"), QStringLiteral("IncluirAditivos")),
        F::option(QStringLiteral("CheckBox3"), QStringLiteral("Incluir apostilamentos"), QStringLiteral("IncluirApostilamentos")),
    };
    // Adds FASE and SIMBOLO to the rows; the print reads both, so dropping this would leave its
    // phase and currency columns without a source.
    d.lookups = phaseAndSymbol();
    d.rowFigures = contractListBalanceFigures();
    d.messages.readFailure = QStringLiteral("Não houve possibilidade de gerar a tabela de contratos celebrados.");
    d.messages.empty = QStringLiteral("Não existem contratos celebrados nesse período");
    // The print goes on after the message; the sheet stops.
    d.messages.emptyStopsExport = true;

    d.report = contractsSignedReport();
    // Neither statement has a condition on the contract or the period: each reads its whole table,
    // and the sub-list's keys pick out the rows of a contract. The sort puts those keys first and
    // the date last, so a contract's entries are together and in date order. The third member is
    // the option that asks for the source.
    d.subListSources = {
        {QStringLiteral("Aditivos"), QStringLiteral("select * from Aditivos order by Ano, Contrato, Entidade, DtInicio ASC"),
         QStringLiteral("IncluirAditivos")},
        {QStringLiteral("Apostilamento"), QStringLiteral("select * from Apostilamento order by Ano, Contrato, Entidade, Data ASC"),
         QStringLiteral("IncluirApostilamentos")},
    };
    // Shared by the print and the sheet. Here ComboBox2 is the entity type; in TForm55 that name
    // is the entity list.
    auto lines = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{periodText(decl, s), QStringLiteral("Tipo: ") + listText(decl, s, QStringLiteral("ComboBox2"))};
    };
    d.reportLabels = lines;

    d.sheetTitle = QStringLiteral("Quorvane - Contratos Celebrados");
    d.sheetColumns = registerColumns(QStringLiteral("Di Início"));
    using V = SheetValue;
    // Seven balance figures follow the 17 shared columns, taking places 18 to 24. They are written
    // as Float, while the shared VLCONTINICIAL and TOTALCT are Money.
    d.sheetColumns += QVector<SheetColumn>{
        {QStringLiteral("TOTAGENDADOS"), QStringLiteral("Total agendado"), V::Float, QStringLiteral("Total Agendado")},
        {QStringLiteral("TOTPROG"), QStringLiteral("Total programado"), V::Float, QStringLiteral("Total Programado")},
        {QStringLiteral("TOTPROGP"), QStringLiteral("Total Progr Pago"), V::Float, {}},
        {QStringLiteral("TOTEMBARQUE"), QStringLiteral("Total embarque"), V::Float, QStringLiteral("Total Embarque")},
        {QStringLiteral("TOTEMBARQUEP"), QStringLiteral("Total embarq pag"), V::Float, QStringLiteral("Total Embarq Pag")},
        {QStringLiteral("TOTUTILIZADO"), QStringLiteral("Total Utilizado"), V::Float, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor disponível"), V::Float, {}},
    };
    // The lambda is captured by value because the declaration outlives this function. The layout
    // argument is ignored: both kinds of sheet get the same rows.
    d.sheetLines = [lines](const ListingDeclaration& decl, const ListingState& s, SheetLayout) { return lines(decl, s); };
    d.sheetBlankRowInCalc = false;
    return d;
}

ListingDeclaration contractsSignedAnalyticListing()
{
    // Assembles TForm55. It sets no fixed where, so the period filter brings the word itself and
    // has to stay first in the list; the other clauses open with " and" and would be invalid SQL
    // without it. Binding a date even for an empty edit keeps that first condition in place.
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm55");
    d.caption = QStringLiteral("Relação de contratos celebrados analítico");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS CELEBRADOS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qProgramados");
    d.select = QStringLiteral("Select * from Registro");
    // Unit and entity come first to match the report's two groups; year and number then order the
    // contracts within an entity.
    d.order = QStringLiteral(" order by UnidadeNegocio, Entidade, Ano, Contrato");
    // The clauses join in this order, whatever the panel's.
    d.filters = {
        periodFilter(QStringLiteral("Data da celebração de"),
                     QStringLiteral(" where (DataCelebra >= :vDat) and (DataCelebra <= :vDet)")),
        F::code(QStringLiteral("CheckBox2"), QStringLiteral("Fase em que se encontra o contrato"),
                QStringLiteral("select NUMERO, FASE from FASES order by NUMERO"), QStringLiteral(" and (Ativo = :nAtivo) "),
                QStringLiteral("nAtivo"), QStringLiteral("DBLookupListBox1"))
            .withBox(QString(), true)
            .whenUnpicked(ListingFilter::Unpicked::LastPicked),
        unitFilter(QStringLiteral("ComboBox1"), QStringLiteral(" and (UnidadeNegocio = :vNegocio)"), QStringLiteral("vNegocio"),
                   QStringLiteral("SpeedButton1")),
        F::list(QStringLiteral("ComboBox2"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"), QStringLiteral(" and (Entidade = :vEntidade)"),
                QStringLiteral("vEntidade"), 1, QStringLiteral("SpeedButton2")),
    };
    // Supplies the entity data shown in the entity header, such as address and telephone, which
    // the select on Registro does not join.
    d.rowLookups = {entityDataLookup()};
    d.rowFigures = contractListBalanceFigures();
    d.messages.empty = QStringLiteral("Nenhum contrato na seleção");
    // An empty selection ends the print as well as the export here, whereas TForm51 lets the print
    // continue after its message.
    d.messages.emptyStopsPrint = true;
    d.messages.emptyStopsExport = true;

    d.report = contractsSignedAnalyticReport();
    // The header's third label shows the unit and the entity chosen, as the sheet's rows do.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{periodText(decl, s),
                           QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox1")) +
                               QStringLiteral("   Entidade: ") + listText(decl, s, QStringLiteral("ComboBox2")),
                           phaseText(decl, s)};
    };

    d.sheetTitle = QStringLiteral("Quorvane - Celebrados");
    // Passing "Dt Início" gives both layouts the same heading. This sheet ends with the 17 shared
    // columns, so the used and available values of this form appear in its print but not in its
    // sheet.
    d.sheetColumns = registerColumns(QStringLiteral("Dt Início"));
    // Unlike the print, which joins unit and entity in one label, the sheet gets a row for each.
    // The empty string at the end adds a fifth, blank entry after the four texts, for either
    // layout.
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return QStringList{periodText(decl, s),
                           QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Entidade: ") + listText(decl, s, QStringLiteral("ComboBox2")), phaseText(decl, s),
                           QString()};
    };
    d.sheetBlankRowInCalc = false;
    return d;
}

ListingModule contractsSignedListings()
{
    // The entries hold the addresses of the functions and not their results, so a declaration is
    // built when its function is called. The first text has to repeat that declaration's formName;
    // the second is a description separate from the window caption.
    return {
        {QStringLiteral("TForm51"), QStringLiteral("Relação de contratos celebrados no período"), &contractsSignedListing, {}},
        {QStringLiteral("TForm55"), QStringLiteral("Relação de contratos da entidade/unidade de negócio"),
         &contractsSignedAnalyticListing, {}},
    };
}
