/*
 * Describes two listings as data, contract amendments and import shipments: each builder returns a
 * ListingDeclaration with the SQL pieces, the filters, a figure calculated per row, the printed
 * layout and the sheet columns. The pieces meet through names given as text. A clause names the
 * parameter of its filter, the label functions look filters up by control name, and report and
 * sheet read fields from the select or the calculated column, so a rename has to be made in all of
 * these places. amendmentImportListings() hands out pointers to the two builders under their form
 * names.
 */
#include "AmendmentImportListings.h"
#include "ListingItems.h"

#include "ListingLookups.h"
#include "data/ContractFields.h"
#include "db/Dataset.h"
#include "values/Money.h"

using listing::kAmount;
using listing::caption;
using listing::amount;
using listing::listText;
using listing::ticked;

namespace {

using F = ListingFilter;

// Used for the date columns of the shipment rows; the amendment rows print no dates.
const QString kDate = QStringLiteral("dd/mm/yyyy");
// Offers only the units that RESTRITO links to the user, so :USUARIO must be bound before this
// runs.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) "
    "order By Unidade");
// Day zero of the OLE date count. It takes the place of an empty end of the shipment period, so
// that the clause still has a date to compare with.
const QDate kZeroDate(1899, 12, 30);

// The parameter name vNegocio is fixed here while the clause comes from the caller, so a clause
// passed in has to use :vNegocio.
ListingFilter unitFilter(const QString& clause)
{
    ListingFilter f = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"),
                              QStringLiteral("Todas as unidades de negócio"), kUnitSource, clause,
                              QStringLiteral("vNegocio"), 2, QStringLiteral("SpeedButton2"));
    // Goes with kUnitSource, whose text holds the :USUARIO parameter.
    f.sourceRestricted = true;
    return f;
}

ListingFilter entityFilter(const QString& clause)
{
    // Lists the whole ENTIDADE table, with no restriction by user as the units have. The clause
    // must use :vEntidade; the callers test it on their child table, Aditivos or Embarque.
    return F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                   QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"), clause, QStringLiteral("vEntidade"), 1,
                   QStringLiteral("SpeedButton3"));
}

// ---- TForm58 ------------------------------------------------------------------------------------

// The contract value after the amendment, by its type; 0 for another type.
ListingRowFigures amendmentValue()
{
    // Works in two stages: the outer function receives the query and adds VALOR to it, and the
    // function it returns works on a row and only fills that field.
    return [](QueryDataset& query, const QString&) -> ListingRowCalculator {
        query.addCalculatedField(Field::calc(QStringLiteral("VALOR"), FieldType::Float));
        query.setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,###,###,##0.00"));
        return [](Dataset& d) {
            // An amount that can't be read counts as the default Money, so an empty column doesn't
            // stop the calculation: with VLADITIVO empty, the figure rests on VLCONTRATUAL and the
            // type alone.
            const Money contratual = moneyFromValue(d.value(QStringLiteral("VLCONTRATUAL"))).value_or(Money());
            const Money aditivo = moneyFromValue(d.value(QStringLiteral("VLADITIVO"))).value_or(Money());
            // TIPO is the amendment's own type, which comes with Aditivos.*, not the contract type
            // that the ComboBox1 filter tests. Adding Registro.Tipo to the select would bring in a
            // second column of that name.
            const std::optional<Money> v =
                ContractFields::amendmentValue(d.value(QStringLiteral("TIPO")).toString(), contratual, aditivo);
            // VALOR is declared as Float, so the Money becomes a double only at this last step;
            // its sheet column is Float too.
            d.setCalculated(QStringLiteral("VALOR"), v ? v->toDouble() : 0.0);
        };
    };
}

// Titles and rows share one grid, where a column starts one unit after the former ends: 0+10+1 =
// 11, 11+24+1 = 36, 36+20+1 = 57, and so on until the last ends at 168+29 = 197. The positions are
// written out twice, in the unit header and in the detail, so a moved column needs both changed.
ReportLayout amendmentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE ADITIVOS");
    ReportGroup unit;
    // Relies on rows sorted by unit, which d.order gives by putting Registro.UnidadeNegocio first.
    // With another leading key the rows of one unit would no longer stand together.
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    // The column titles belong to the group header, so they come again with a new unit. "Valor
    // contratual" stands over VALOR, the calculated figure, not over the stored VLCONTRATUAL.
    unit.header.lines = {
        ReportLine{{caption(QStringLiteral("UNIDADE DE NEGÓCIO:"), 0, 40),
                    ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 150).bolded()},
                   {}},
        ReportLine{{caption(QStringLiteral("ANO"), 0, 10), caption(QStringLiteral("CONTRATO"), 11, 24),
                    caption(QStringLiteral("ADITIVO"), 36, 20), caption(QStringLiteral("ENTIDADE"), 57, 70),
                    caption(QStringLiteral("TIPO"), 128, 10), caption(QStringLiteral("Vl Aditivo"), 139, 28, true),
                    caption(QStringLiteral("Valor contratual"), 168, 29, true)},
                   {}},
    };
    unit.header.ruleAbove = 0.3;
    unit.footer = ReportBand::of({ReportItem::count(QStringLiteral("Contratos listados: "), QStringLiteral("ADITIVO"), 0, 80)
                                      .bolded()});
    r.groups = {unit};
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ANO"), 0, 10),
                               ReportItem::value(QStringLiteral("CONTRATO"), 11, 24),
                               ReportItem::value(QStringLiteral("ADITIVO"), 36, 20),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 57, 70),
                               ReportItem::value(QStringLiteral("TIPO"), 128, 10), amount(QStringLiteral("VLADITIVO"), 139, 28),
                               amount(QStringLiteral("VALOR"), 168, 29)});
    return r;
}

// The wording for all phases comes from the caller, since report and sheet write it with different
// capitals.
QString amendmentPhaseText(const ListingDeclaration& d, const ListingState& s, const QString& all)
{
    // The box ticked means every phase; cleared, the list's text.
    const int i = d.indexOf(QStringLiteral("CheckBox3"));
    // value(i) gives a default entry for an index outside the list, so a filter that isn't found
    // doesn't read past its end.
    return !s.values.value(i).active ? all : QStringLiteral("Fase: ") + s.values.value(i).text;
}

// ---- TForm64 ------------------------------------------------------------------------------------

// The shipment's value converted by its rate, exact to the fourth decimal; 0 when either is empty.
ListingRowFigures shipmentTotal()
{
    // Same two stages as amendmentValue(): the field is added to the query first, then filled for
    // a row. Here it is a Money field, as is its sheet column.
    return [](QueryDataset& query, const QString&) -> ListingRowCalculator {
        Field total = Field::calc(QStringLiteral("VALORTOTAL"), FieldType::Money);
        // Set before the field is handed to the query. Four decimals are held while the display
        // format shows two: a total of 514.9017 stays so in the field and shows as 514.90.
        total.scale = 4;
        query.addCalculatedField(total);
        query.setDisplayFormat(QStringLiteral("VALORTOTAL"), QStringLiteral("#,###,###,##0.00"));
        return [](Dataset& d) {
            // Both go in as raw field values, so an empty column is passed on as empty and not
            // turned into 0 here.
            const double v = ContractFields::shipmentTotal(d.value(QStringLiteral("TAXA")), d.value(QStringLiteral("VALOR")));
            // A total beyond the amounts held shows as such, never as 0.
            d.setCalculated(QStringLiteral("VALORTOTAL"), QVariant::fromValue(moneyFromValue(v).value_or(Money())));
        };
    };
}

// Gives only the words of a total line; the number beside them comes from sum() in the report
// below.
ReportItem totalOf(const QString& text, double width)
{
    ReportItem label = caption(text, 0, width);
    return label;
}

// Nests three groups, unit, entity and supplier, in the order of r.groups, with the shipment rows
// innermost. Each level closes with the same sum over VALORTOTAL.
ReportLayout importShipmentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE EMBARQUES/IMPORTAÇÃO");
    r.orientation = QPageLayout::Landscape;
    // Makes a new item for each footer and for the summary, so the totals line up. They are fixed
    // at 258, while the last column gets its start, 257, from the loop below; changed column
    // widths move that column but not these totals.
    auto sum = [] { return ReportItem::sum(QString(), QStringLiteral("VALORTOTAL"), 258, 26).formatted(kAmount).bolded(); };

    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.keepTogether = true;
    unit.header = ReportBand::of({caption(QStringLiteral("UNIDADE DE NEGÓCIO"), 0, 40),
                                  ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 150).bolded()});
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    unit.footer = ReportBand::of({totalOf(QStringLiteral("Total da unidade de negócio ............................"), 120), sum()});

    ReportGroup entity;
    // Depends on Embarque.Entidade being the second sort key in d.order, right after the unit.
    entity.field = QStringLiteral("ENTIDADE");
    entity.keepTogether = true;
    entity.header = ReportBand::of({ReportItem::value(QStringLiteral("CODIGO"), 0, 20, QStringLiteral("CÓDIGO")),
                                    ReportItem::value(QStringLiteral("ENTIDADE"), 21, 130, QStringLiteral("ENTIDADE")).bolded(),
                                    ReportItem::value(QStringLiteral("CNPJCPF"), 152, 40, QStringLiteral("CNPJ/CPF"))});
    entity.footer = ReportBand::of({totalOf(QStringLiteral("Total  da entidade............................"), 120), sum()});

    ReportGroup supplier;
    supplier.field = QStringLiteral("FORNECEDOR");
    supplier.keepTogether = true;
    // Titles and widths by column index. The list runs parallel to the fields below, fifteen
    // entries each, and both loops take their widths from here. A column added or moved must be
    // changed in both lists and in the index tests of the loops.
    const QVector<QPair<QString, double>> columns{
        {"LC ", 20}, {"DT EMISSÃO", 16}, {"DT EXPIRA", 16}, {"ÚL.EMBARQ", 16}, {"DT PROGR", 16}, {"DT EMBARQUE", 17},
        {"Dt Vencto", 16}, {"DT PAGTO", 16}, {"FATURA (PI)", 20}, {"DI", 18}, {"OPERADOR", 22}, {"MOEDA", 14},
        {"VALOR", 22}, {"TAXA", 14}, {"VL TOTAL", 26}};
    ReportLine headings;
    double left = 0;
    for (int c = 0; c < columns.size(); ++c) {
        // From index 12 on come VALOR, TAXA and VL TOTAL, the columns whose values are set to the
        // right in the rows.
        headings.items << caption(columns[c].first, left, columns[c].second, c >= 12);
        // One unit of space follows a column: the starts run 0, 21, 38, 55 and so on up to 257,
        // and the last column ends at 283.
        left += columns[c].second + 1;
    }
    supplier.header.lines = {
        ReportLine{{caption(QStringLiteral("FORNECEDOR"), 0, 24), ReportItem::value(QStringLiteral("FORNECEDOR"), 25, 120).bolded(),
                    ReportItem::label(QStringLiteral("Forma de pagamento"), 150, 34),
                    ReportItem::value(QStringLiteral("FORMAREM"), 185, 40)},
                   {}},
        headings};
    // The rows use the same size; change the two together so that titles and values still match.
    supplier.header.pointSize = 7;
    supplier.footer = ReportBand::of({totalOf(QStringLiteral("Total do fornecedor ............................"), 120), sum()});
    r.groups = {unit, entity, supplier};

    // Entry c prints under title c: CONTRATO under LC, DTINICIO under DT EMISSÃO, PREVISTO under
    // DT PROGR, PRAZO under Dt Vencto.
    const QStringList fields{"CONTRATO", "DTINICIO", "DTFINAL", "PREVULTEMBARQ", "PREVISTO", "DATA", "PRAZO", "PAGTO",
                             "PI",       "DI",       "OPERADOR", "MOEDA",        "VALOR",    "TAXA", "VALORTOTAL"};
    // Back to the left edge for the rows. Carried over from the title loop it would be 284, and
    // the first value would start beyond the last title.
    left = 0;
    for (int c = 0; c < fields.size(); ++c) {
        ReportItem i = ReportItem::value(fields[c], left, columns[c].second);
        // Indexes 1 to 7 are the dates DTINICIO to PAGTO and 12 to 14 the amounts; 0 and 8 to 11
        // keep the default format.
        if (c >= 1 && c <= 7) {
            i.formatted(kDate);
            i.align = Qt::AlignHCenter;
        } else if (c >= 12) {
            i.right().formatted(kAmount);
        }
        // The first item creates the single detail line and later ones join it, as lines[0]
        // doesn't exist before. The casts give both branches the type void.
        r.detail.lines.isEmpty() ? void(r.detail.lines.append(ReportLine{{i}, {}})) : void(r.detail.lines[0].items.append(i));
        left += columns[c].second + 1;
    }
    r.detail.pointSize = 7;
    // Stands outside the groups, so this sum covers the whole list.
    r.summary = ReportBand::of({totalOf(QStringLiteral("Total geral ............................"), 120), sum()});
    r.summary.ruleAbove = 0.3;
    return r;
}

} // namespace

// The label functions stored in the declaration run later, with the filters as they stand then.
// They take declaration and state as arguments and must not capture the local d, which is gone by
// that time.
ListingDeclaration amendmentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm58");
    d.caption = QStringLiteral("Relatório de aditivos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE ADITIVOS CONTRATUAIS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qAditivosTotal");
    // Only the unit and the expense nature come from Registro; TIPO, VLCONTRATUAL and VLADITIVO,
    // which amendmentValue() reads, come with Aditivos.*.
    d.select = QStringLiteral("select Registro.UnidadeNegocio,Registro.NaturezaDesp, Aditivos.* from Registro, Aditivos ");
    // Year, number and entity together tie an amendment to its contract; with one of them left
    // out, amendments would pair with other contracts too. As this text is there from the start,
    // the filter clauses can begin with "and".
    d.where = QStringLiteral(
        "where (Aditivos.Ano = Registro.Ano) and (Aditivos.Contrato = Registro.Contrato) and (Aditivos.Entidade = Registro.Entidade)");
    d.order = QStringLiteral(" order by Registro.UnidadeNegocio, Aditivos.Ano, Aditivos.Contrato, Aditivos.Entidade, Aditivos.Aditivo");
    // The entity type is tested through a subselect because the table Entidade isn't in the join.
    // Contract type, nature, unit and phase are tested on Registro, entity and period on Aditivos.
    // The parameter in a clause and the name given beside it must agree.
    d.filters = {
        F::list(QStringLiteral("ComboBox4"), QStringLiteral("Tipo de entidade"), QStringLiteral("Todos os tipos de entidade"),
                QStringLiteral("Select Tipo From TipoEntidade order by Tipo"),
                QStringLiteral(" and Registro.Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade))"),
                QStringLiteral("vTipoEntidade"), 4, QStringLiteral("SpeedButton4")),
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                QStringLiteral("select TIPO from TIPO order by tipo"), QStringLiteral(" and (Registro.Tipo = :vTipo)"),
                QStringLiteral("vTipo"), 5, QStringLiteral("SpeedButton1")),
        F::list(QStringLiteral("ComboBox5"), QStringLiteral("Natureza de despesa"), QStringLiteral("Todas as naturezas de despesa"),
                QStringLiteral("select NaturezaDesp From NaturezaDespesa order by NaturezaDesp"),
                QStringLiteral(" and (Registro.NaturezaDesp = :vNatureza)"), QStringLiteral("vNatureza"), 3,
                QStringLiteral("SpeedButton5")),
        unitFilter(QStringLiteral(" and (Registro.UnidadeNegocio = :vNegocio)")),
        entityFilter(QStringLiteral(" and (Aditivos.Entidade = :vEntidade)")),
        F::code(QStringLiteral("CheckBox3"), QStringLiteral("Fase em que se encontra o contrato"),
                QStringLiteral("select NUMERO, FASE from FASES order by FASE"), QStringLiteral(" and (Registro.Ativo = :nAtivo)"),
                QStringLiteral("nAtivo"), QStringLiteral("DBLookupComboBox1"))
            .withBox(QStringLiteral("Todas as fases"), true)
            .whenUnpicked(ListingFilter::Unpicked::LastPicked),
        // Ticked, both ends of the amendment lie inside the period.
        F::period(QStringLiteral("CheckBox2"), QStringLiteral("Período"),
                  QStringLiteral(" and (Aditivos.DtInicio >= :vDat) and (Aditivos.DtFinal <= :vDet) "), QStringLiteral("vDat"),
                  QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .withBox(QStringLiteral("Seleciona data"), false, false)
            .startingAt(std::nullopt, std::nullopt),
    };
    // Adds VALOR, which the last report column and a sheet column read.
    d.rowFigures = amendmentValue();
    // Nothing to show is no preview and no sheet, without a word.
    d.messages.emptyStopsPrint = true;
    d.messages.emptyStopsExport = true;

    d.report = amendmentsReport();
    // The picks for unit, entity and entity type aren't printed here; unit and entity can still be
    // seen in the group header and the rows.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{periodLabel(decl, s, QStringLiteral("Período: todo")) + QStringLiteral("    Tipo: ") +
                               listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Natureza da despesa: ") + listText(decl, s, QStringLiteral("ComboBox5")) +
                               QStringLiteral("    ") + amendmentPhaseText(decl, s, QStringLiteral("Fase: todas as fases")),
                           QStringLiteral("Legenda para tipo aditivo : A-Acréscimo   S-Supressão  N-Neutro")};
    };

    d.sheetTitle = QStringLiteral("Quorvane - Aditivos Ativos e Encerrados");
    using V = SheetValue;
    // An entry holds the field, its title, the value type and, where it isn't {}, a second wording
    // of the title, such as "Dt Final" for "Dt Término". The dates, the nature and the two long
    // texts appear only in the sheet, not in the printed report.
    d.sheetColumns = {{QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
                      {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
                      {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
                      {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
                      {QStringLiteral("ADITIVO"), QStringLiteral("Aditivo"), V::Text, {}},
                      {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
                      {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), V::Date, {}},
                      {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, QStringLiteral("Dt Final")},
                      {QStringLiteral("VLADITIVO"), QStringLiteral("Vl Aditivo"), V::Money, QStringLiteral("Vl aditivo")},
                      {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Float, {}},
                      {QStringLiteral("OBSERVACAO"), QStringLiteral("Observações"), V::Text, QStringLiteral("Observação")},
                      {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), V::Text, {}}};
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout layout) {
        const QString all = layout == SheetLayout::Calc ? QStringLiteral("Período: todo o período")
                                                        : QStringLiteral("Período: Todo o período");
        return QStringList{QStringLiteral("Tipo: ") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox2")),
                           QStringLiteral("Entidade: ") + listText(decl, s, QStringLiteral("ComboBox3")),
                           periodLabel(decl, s, all),
                           amendmentPhaseText(decl, s, QStringLiteral("Fase: Todas as fases"))};
    };
    d.sheetBlankRowInCalc = false;
    return d;
}

ListingDeclaration importShipmentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm64");
    d.caption = QStringLiteral("Relação de contratos de importação");
    d.panelTitle = QStringLiteral("RELAÇAO DE CONTRATOS DE IMPORTAÇÃO");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qProgramados");
    // Embarque gives all its columns, while those of Registro are named one by one, so a further
    // contract field for the sheet has to be added to this text first.
    d.select = QStringLiteral(
        "Select Embarque.*, Registro.Tipo, Registro.NaturezaDesp, Registro.Objeto, Registro.DtInicio, Registro.DTFinal, "
        "Registro.VlContInicial, registro.TotalCT, Registro.Observacao, Registro.Ativo, registro.UnidadeNegocio, "
        " Registro.PrevUltEmbarq, Registro.Formarem from Embarque, Registro");
    d.where = QStringLiteral(
        " where (Embarque.Ano=Registro.Ano) and (Embarque.Contrato=registro.Contrato) and (Embarque.Entidade=Registro.Entidade) ");
    d.order = QStringLiteral(" order by Registro.UnidadeNegocio, Embarque.Entidade, Ano, Embarque.Contrato");
    // Picks shipments by PREVISTO, the programmed date, not by DATA. A row without PREVISTO isn't
    // listed, since null meets neither comparison in SQL.
    ListingFilter period = F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Período progr embarque"),
                                          QStringLiteral(" and (Embarque.Previsto >= :vDat) and (Embarque.Previsto <= :vDet)"),
                                          QStringLiteral("vDat"), QStringLiteral("vDet"),
                                          {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")});
    // Done before the filter is copied into d.filters; a later change to the local wouldn't reach
    // the list. Both dates start empty, and with the final one left empty the upper limit is day
    // zero, so shipments programmed after 30/12/1899 fall outside.
    period.startingAt(std::nullopt, std::nullopt).emptyDateBinds(kZeroDate);
    d.filters = {period, unitFilter(QStringLiteral(" and (Registro.UnidadeNegocio = :vNegocio)")),
                 entityFilter(QStringLiteral(" and (Embarque.Entidade = :vEntidade)"))};
    d.rowLookups = {entityDataLookup()};
    // Adds VALORTOTAL, which the three group footers and the grand total sum.
    d.rowFigures = shipmentTotal();
    // The print previews an empty list; the sheet needs rows.
    d.messages.emptyStopsExport = true;

    d.report = importShipmentsReport();
    // Prints only the period; unit and entity head their own groups in the report.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{periodLabel(decl, s, QString())};
    };

    d.calcBoxCaption = QStringLiteral("Abrir com Open-Office");
    // The sheet bears the window's own subject, not the signed contracts' title.
    d.sheetTitle = QStringLiteral("Quorvane - Contratos de Importação");
    using V = SheetValue;
    // CONTRATO is titled LC here as in the printed report. TAXA is a Float, while VALOR and
    // VALORTOTAL are Money.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("LC"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, QStringLiteral("Unidade de Negócio")},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de contrato"), V::Text, QStringLiteral("Tipo contrato")},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("NATUREZA DA DESPESA"), V::Text, QStringLiteral("Natureza da despesa")},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("OBJETO"), QStringLiteral("Objeto"), V::Text, {}},
        {QStringLiteral("PRODUTO"), QStringLiteral("Produto"), V::Text, {}},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"), V::Text, {}},
        {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), V::Date, {}},
        {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, {}},
        {QStringLiteral("PREVULTEMBARQ"), QStringLiteral("Prev. último embarque"), V::Date, QStringLiteral("Prev Últ Embarq ")},
        {QStringLiteral("PREVISTO"), QStringLiteral("Dt Programada"), V::Date, {}},
        {QStringLiteral("DATA"), QStringLiteral("Dt Embarque"), V::Date, {}},
        {QStringLiteral("PRAZO"), QStringLiteral("Dt Vencto"), V::Date, {}},
        {QStringLiteral("PAGTO"), QStringLiteral("Dt Pagto"), V::Date, {}},
        {QStringLiteral("FORMAREM"), QStringLiteral("Forma pagto"), V::Text, QStringLiteral("Forma de pagto")},
        {QStringLiteral("PI"), QStringLiteral("Fatura - PI"), V::Text, {}},
        {QStringLiteral("DI"), QStringLiteral("DI"), V::Text, {}},
        {QStringLiteral("OPERADOR"), QStringLiteral("Operador"), V::Text, {}},
        {QStringLiteral("MOEDA"), QStringLiteral("Moeda"), V::Text, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("TAXA"), QStringLiteral("Taxa"), V::Float, {}},
        {QStringLiteral("VALORTOTAL"), QStringLiteral("Valor total"), V::Money, QStringLiteral("Valor Total")},
    };
    // Five entries in either layout, the empty strings being blank lines: Calc gets period, unit,
    // entity, blank, blank, and the other blank, period, unit, entity, blank. Dropping an empty
    // one changes the number of lines.
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout layout) {
        const QString period = periodLabel(decl, s, QString());
        const QString unit = QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox2"));
        const QString entity = QStringLiteral("Entidade: ") + listText(decl, s, QStringLiteral("ComboBox3"));
        return layout == SheetLayout::Calc ? QStringList{period, unit, entity, QString(), QString()}
                                           : QStringList{QString(), period, unit, entity, QString()};
    };
    d.sheetBlankRowInCalc = false;
    return d;
}

// Holds the address of each builder without calling it, so no declaration is built here. The form
// names repeat formName in the declarations; keep them alike.
ListingModule amendmentImportListings()
{
    return {
        {QStringLiteral("TForm58"), QStringLiteral("Aditivos ativos e inativos"), &amendmentsListing, {}},
        {QStringLiteral("TForm64"), QStringLiteral("Relação de informações de contratos de importação"), &importShipmentsListing,
         {}},
    };
}
