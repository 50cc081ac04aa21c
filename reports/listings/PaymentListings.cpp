/*
 * Builds the declarations of the commitment-note, payment, fine and supply-order listings:
 * statements, filters, printed report and spreadsheet, all as data. Each public listing function
 * fills one ListingDeclaration, and paymentListings() registers these functions under their form
 * names. A statement is split into select, where and order texts; the filter clauses start with
 * "and", so they belong after the where text and before any Group By held in the order text.
 * Placeholders such as {DATA} stand for text carried by the radio choices. The parts are tied by
 * strings: filter names are looked up again by the label functions, and column names by report
 * items, sheet columns, row lookups and calculators, so renaming one means following it through
 * the whole declaration.
 */
#include "PaymentListings.h"
#include "ListingItems.h"

#include "calc/ContractBalance.h"
#include "payments/OrderFigures.h"
#include "values/Formats.h"

using listing::kAmount;

namespace {

using F = ListingFilter;
using V = SheetValue;

// The inner select limits the units to those RESTRITO holds for :USUARIO, so a user without a row
// there is offered no unit. Of the four list statements this is the one with a parameter, which is
// why unitList() also sets sourceRestricted.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio \n"
    " where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
    " order By Unidade");

// The four lists every payment listing offers, each with its lookup button. The units offered are
// the user's own (RESTRITO), administrators included.
F unitList(const QString& clause, const QString& param)
{
    // The clause and its parameter come from the caller, while the control name, texts and source
    // statement are fixed here. The control name is also the key by which labels read the chosen
    // value, so it must stay the same in both places.
    F f = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"), QStringLiteral("Todas as unidades de negócio"),
                  kUnitSource, clause, param, 2, QStringLiteral("SpeedButton2"));
    // Goes together with the :USUARIO parameter in kUnitSource; the other three lists have a
    // statement without parameters and leave this flag alone.
    f.sourceRestricted = true;
    return f;
}

// Registered as ComboBox1, the name the report labels use to print the chosen nature.
// ordersListing() gives the same name to its list of orders, so what ComboBox1 means depends on
// the declaration it is read from.
F natureList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox1"), QStringLiteral("Natureza da despesa"), QStringLiteral("Todas as naturezas de despesa"),
                   QStringLiteral("select NATUREZADESP from NaturezaDespesa order By naturezaDesp"), clause, param, 3,
                   QStringLiteral("SpeedButton6"));
}

// The caller supplies the clause because the entity is compared in the listing's own table:
// NotaEmpenho.Entidade for notes, Pagamentos.Entidade for payments and ProgramaPag.Entidade for
// programmed payments. The parameter name passed in must be the one written in that clause.
F entityList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                   QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"), clause, param, 1,
                   QStringLiteral("SpeedButton4"));
}

// Filters on Entidade.Tipo in each listing that uses it, so the statement must join Entidade. The
// contract's own type is a different column, selected under the alias TipoContrato.
F entityTypeList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox4"), QStringLiteral("Tipo de entidade"), QStringLiteral("Todos os tipos de entidade"),
                   QStringLiteral("Select Tipo From TipoEntidade order by Tipo"), clause, param, 4, QStringLiteral("SpeedButton5"));
}

// Without a clause the choice narrows nothing, which is how entries such as "Ambas" are written.
// With one, the value is meant for the parameter named in the clause: "U" or "E" for :vmodo, so
// two choices can share one clause text and differ only in the value.
ListingChoice item(const QString& caption, const QString& clause = {}, const QVariant& value = {})
{
    ListingChoice c;
    c.caption = caption;
    c.clause = clause;
    c.value = value;
    return c;
}

// Makes a choice that decides which date column the statement works on. The column replaces
// {DATA}: with "Agendado", the text "Pagamentos.{DATA} >= :vDat" becomes "Pagamentos.Agendado >=
// :vDat". SQL cannot take a column name as a bound parameter, so it is spliced in as text and must
// be a literal from this code, not something a user typed. The report and sheet titles travel with
// the same choice, so they agree with the dates listed.
ListingChoice dateItem(const QString& caption, const QString& column, const QString& title, const QString& sheetTitle)
{
    ListingChoice c = item(caption);
    c.pieces = {{QStringLiteral("DATA"), column}};
    c.title = title;
    c.sheetTitle = sheetTitle;
    return c;
}

// Reads a filter's value by the name the filter was declared with. The match is by string, so a
// renamed control has to be renamed in the label functions too.
QString listText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    return listingValues(d, s).value(name).toString();
}

// Takes the raw filter state instead of listingValues(), because a period has two ends, from and
// to. The values in the state are parallel to the declaration's filters, so the name is first
// turned into an index with indexOf(). The result is both dates joined by " a ".
QString periodText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    const ListingFilterValue v = s.values.value(d.indexOf(name));
    return Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
}

// The net committed value and the contract value still to commit, read with the contracts.
ListingRowLookup committedNotes()
{
    ListingRowLookup l;
    // The keys and fields follow the columns of committedNotesStatement(): three key columns, then
    // the net committed value, then the remainder. The two computed columns have no alias in the
    // SQL, so their names are given only here, and a change of column order in the statement must
    // be repeated in this function.
    l.keyFields = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    l.source = committedNotesStatement();
    Field committed = Field::calc(QStringLiteral("VLEMPENHADO"), FieldType::Money);
    committed.scale = 2;
    committed.displayFormat = QStringLiteral("#,###,###,##0.00");
    // Copied from the first field so that type, scale and display format stay equal; only the name
    // changes. It must remain the second entry of the list, since notesByPeriodListing() renames
    // it through fields[1].
    Field rest = committed;
    rest.name = QStringLiteral("SALDO");
    l.fields = {committed, rest};
    return l;
}

// Chooses how a payment row's TOTAL is worked out: by the rules of its contract when byContract is
// true, as the plain net amount otherwise. The result is a function run in two stages, first once
// for the query to declare the calculated field, then through the calculator it returns for the
// rows.
ListingRowFigures paymentTotal(bool byContract)
{
    // byContract is captured by value because the lambda outlives this call inside the
    // declaration. The return type is spelled out because the two branches return different lambda
    // types, which have to be converted to one ListingRowCalculator.
    return [byContract](QueryDataset& query, const QString&) -> ListingRowCalculator {
        // The field has to be declared on the query before a calculator can store a value in it,
        // so this comes before either return.
        declarePaymentReportTotal(query);
        if (byContract)
            return [](Dataset& d) { calculateContractPaymentTotal(d); };
        return [](Dataset& d) { calculateNetPaymentTotal(d); };
    };
}

// Column headings a size below the rows, so that they fit over narrow columns.
ReportItem heading(const char* text, double left, double width, bool right = false, double points = 7)
{
    // Captions contain accented Portuguese text and are decoded as UTF-8. Field names, in field()
    // below, are plain ASCII column names and go through Latin-1.
    ReportItem i = ReportItem::label(QString::fromUtf8(text), left, width);
    i.bold = true;
    i.pointSize = points;
    if (right)
        i.align = Qt::AlignRight;
    return i;
}

// Binds an item to a column by name. The name has to exist in the select list, in a lookup or
// among the calculated fields of the listing that uses the layout.
ReportItem field(const char* name, double left, double width)
{
    return ReportItem::value(QString::fromLatin1(name), left, width);
}

// Money column in the common amount format, right-aligned so that the decimals line up. Its
// heading needs the right flag set and the same right edge to stand over the figures.
ReportItem amount(const char* name, double left, double width)
{
    return field(name, left, width).formatted(kAmount).right();
}

// A bold sum of one column, in the same format as amount(). A null text leaves the sum without a
// caption; the callers here pass null and place the caption as a separate heading, so that it can
// start further left than the figures.
ReportItem total(const char* text, const char* name, double left, double width)
{
    ReportItem i = ReportItem::sum(QString(), QString::fromLatin1(name), left, width).bolded();
    i.format = kAmount;
    if (text)
        i.text = QString::fromUtf8(text);
    return i;
}

// Builds the first header line from a caption up to 45 and the group's value from 46 on, in bold.
// The column headings, when given, become a second line; an empty list leaves the header with one
// line, as for the unit group of paymentsReport(), whose inner group prints the headings.
ReportBand groupHeader(const char* caption, const char* name, const QVector<ReportItem>& headings = {})
{
    ReportBand b = ReportBand::of({heading(caption, 0, 45), field(name, 46, 200).bolded()});
    if (!headings.isEmpty())
        b.lines.append(ReportLine{headings, {}});
    // Sets the size for the band as a whole; the captions made by heading() carry their own point
    // size.
    b.pointSize = 8;
    return b;
}

// Band for sums, used for group footers and for the closing summary alike, with a thin rule that
// separates the sums from the rows above.
ReportBand footer(std::initializer_list<ReportItem> items)
{
    ReportBand b = ReportBand::of(items);
    b.ruleAbove = 0.2;
    return b;
}

// ---- commitment notes ----------------------------------------------------------------------------

ReportLayout notesByPeriodReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup entity;
    // The group breaks when ENTIDADE changes, so it needs rows sorted by entity.
    // notesByPeriodListing() orders by NotaEmpenho.Entidade and then by date; with another leading
    // sort column one entity would be split into several blocks.
    entity.field = QStringLiteral("ENTIDADE");
    entity.header = groupHeader("ENTIDADE", "ENTIDADE",
                                {heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("UNIDADE DE NEGÓCIO", 44, 60),
                                 heading("PROCESSO", 106, 30), heading("Nº NOTA EMPENHO", 138, 30), heading("DATA", 170, 20),
                                 heading("VALOR CONTRATUAL", 192, 30, true), heading("VALOR EMPENHADO", 224, 28, true),
                                 heading("SALDO", 254, 30, true)});
    entity.header.background = QColor(0xd9, 0xd9, 0xd9);
    // Only the note's own VALOR is summed. TOTALCT and NAOEMPENHADO belong to the contract and
    // repeat on each of its notes: a contract of 100,000 with three notes would enter such a sum
    // as 300,000.
    entity.footer = footer({heading("Totais da entidade", 150, 70), total(nullptr, "VALOR", 224, 28)});
    r.groups.append(entity);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("UNIDADENEGOCIO", 44, 60),
                               field("PROCESSO2", 106, 30), field("NUMERO", 138, 30),
                               field("DATA", 170, 20).formatted(QStringLiteral("dd/mm/yyyy")), amount("TOTALCT", 192, 30),
                               amount("VALOR", 224, 28), amount("NAOEMPENHADO", 254, 30)});
    r.summary = footer({heading("Totais do período", 150, 70), total(nullptr, "VALOR", 224, 28)});
    return r;
}

// Prints one row per contract, so the committed value and the balance appear once for each
// contract and can be added up, which the layout with one row per note cannot do for the balance.
// The rows must come sorted by business unit, the group's field.
ReportLayout activeContractNotesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header = groupHeader("UNIDADE DE NEGÓCIO:", "UNIDADENEGOCIO",
                              {heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("ENTIDADE", 44, 90),
                               heading("PROCESSO", 136, 30), heading("VALOR CONTRATUAL", 168, 36, true),
                               heading("VALOR EMPENHADO", 206, 36, true), heading("SALDO", 244, 36, true)});
    unit.header.background = QColor(0xd9, 0xd9, 0xd9);
    // The sums repeat the left position and width of their detail columns, 206 and 244, both 36
    // wide, so that each total stands under its own figures. Moving a column means changing the
    // heading, the detail, this footer and the summary together.
    unit.footer = footer({heading("Totais da Unidade", 120, 70), total(nullptr, "VLEMPENHADO", 206, 36),
                          total(nullptr, "SALDO", 244, 36)});
    r.groups.append(unit);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("ENTIDADE", 44, 90),
                               field("PROCESSO2", 136, 30), amount("TOTALCT", 168, 36), amount("VLEMPENHADO", 206, 36),
                               amount("SALDO", 244, 36)});
    r.summary = footer({heading("Totais do período", 120, 70), total(nullptr, "VLEMPENHADO", 206, 36),
                        total(nullptr, "SALDO", 244, 36)});
    return r;
}

// Columns shared by the two note listings, followed by the ones that differ. The first nine come
// from the contract and its entity and are the same in both; the flag tells whether a row is one
// note or one contract.
QVector<SheetColumn> notesColumns(bool perNote)
{
    QVector<SheetColumn> c = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de entidade"), V::Text, QStringLiteral("Tipo de Entidade")},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("PROCESSO2"), QStringLiteral("Processo"), V::Text, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
    };
    // A row per note shows the note's date and value and reads the contract's remainder as
    // NAOEMPENHADO. A row per contract reads VLEMPENHADO and SALDO. These names must equal those
    // of the lookup fields, one of which notesByPeriodListing() renames.
    if (perNote)
        c += {{QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
              {QStringLiteral("VALOR"), QStringLiteral("Vl Empenhado"), V::Money, {}},
              {QStringLiteral("NAOEMPENHADO"), QStringLiteral("Vl Não Empenhado"), V::Money, {}}};
    else
        c += {{QStringLiteral("VLEMPENHADO"), QStringLiteral("Vl Empenhado"), V::Money, {}},
              {QStringLiteral("SALDO"), QStringLiteral("Saldo"), V::Money, {}}};
    return c;
}

// The sheets of these listings carry no period or filter line: an empty third row keeps the
// headings where the spreadsheet users expect them.
QStringList noSheetLines(const ListingDeclaration&, const ListingState&, SheetLayout)
{
    return {QString()};
}

// ---- payments -----------------------------------------------------------------------------------

ReportLayout paymentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    r.orientation = QPageLayout::Landscape;
    // The date columns of this layout are only 13 to 17 wide, against 20 for the dates with a
    // four-digit year in the notes report, so the year is printed with two digits.
    const QString shortDate = QStringLiteral("dd/mm/yy");

    // The unit is the outer group and the entity the inner one, appended in that order.
    // paymentsListing() sorts by UnidadeNegocio and then Entidade to match; reversing either side
    // would break the blocks and their subtotals apart.
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header = groupHeader("UNIDADE DE NEGÓCIO:", "UNIDADENEGOCIO");
    unit.header.background = QColor(0xd9, 0xd9, 0xd9);
    // The pages print and add the stored VALOR. The sheet of the same listing writes the
    // calculated TOTAL under its "Valor" heading, so the two figures come from different sources.
    unit.footer = footer({heading("Total da Unidade de Negócio ............................", 80, 110),
                          total(nullptr, "VALOR", 192, 24)});
    r.groups.append(unit);

    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    // These headings use 6 points because the row has seventeen fields. The VALOR heading starts
    // at 189 and is 27 wide, the amounts start at 192 and are 24 wide: both end at 216, so caption
    // and figures share their right edge. The currency symbol, at 182, has no heading of its own.
    entity.header = groupHeader(
        "ENTIDADE CONTRATUAL:", "ENTIDADE",
        {heading("ANO", 0, 9, false, 6), heading("CONTRATO", 10, 20, false, 6), heading("PROCESSO", 31, 22, false, 6), heading("SERVIÇO/MEDIÇÃO", 54, 30, false, 6),
         heading("REF. DE", 85, 13, false, 6), heading("REF. ATÉ", 99, 13, false, 6), heading("PAG", 113, 7, false, 6), heading("CÓDIGO ENT", 121, 17, false, 6),
         heading("NF/Dctº", 139, 16, false, 6), heading("SEQ", 156, 7, false, 6), heading("DT EMISSÃO", 164, 17, false, 6), heading("VALOR", 189, 27, true, 6),
         heading("DT ENTREGA", 218, 16, false, 6), heading("DT AGEND", 235, 16, false, 6), heading("DT VENCTO", 252, 16, false, 6),
         heading("DT PAGTO", 269, 15, false, 6)});
    entity.footer = footer({heading("Total da Entidade Contratual ............................", 80, 110),
                            total(nullptr, "VALOR", 192, 24)});
    r.groups.append(entity);

    r.detail = ReportBand::of(
        {field("ANO", 0, 9), field("CONTRATO", 10, 20), field("PROCESSO2", 31, 22), field("MEDICAO", 54, 30),
         field("PERIODODE", 85, 13).formatted(shortDate), field("PERIODOATE", 99, 13).formatted(shortDate),
         field("MODOUE", 113, 7), field("CODIGO", 121, 17), field("NOTAFISCAL", 139, 16), field("SEQ", 156, 7),
         field("DATA", 164, 17).formatted(shortDate), field("SIMBOLO", 182, 8), amount("VALOR", 192, 24),
         field("DATAENTREGA", 218, 16).formatted(shortDate), field("AGENDADO", 235, 16).formatted(shortDate),
         field("PRAZO", 252, 16).formatted(shortDate), field("PAGTO", 269, 15).formatted(shortDate)});
    // One point above the headings of this report and set for the whole row, so that the narrow
    // columns can hold their text.
    r.detail.pointSize = 7;
    r.summary = footer({heading("Total Geral............................", 80, 110), total(nullptr, "VALOR", 192, 24)});
    return r;
}

// Groups by DATA, which in paymentsByInvoiceDateListing() is the alias of whichever date column
// was chosen. One layout therefore serves delivery, issue, programming and scheduling dates, and
// only the title changes. It adds up the calculated TOTAL, not the stored VALOR.
ReportLayout paymentsByDateReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS POR DATA");
    r.orientation = QPageLayout::Landscape;
    ReportGroup date;
    date.field = QStringLiteral("DATA");
    // Written out instead of calling groupHeader(), because the date needs a display format, which
    // that helper does not accept, and the short caption leaves room to place the value at 13.
    date.header = ReportBand::of({heading("Data:", 0, 12), field("DATA", 13, 30).formatted(QStringLiteral("dd/mm/yyyy")).bolded()});
    date.header.lines.append(ReportLine{{heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("ENTIDADE", 44, 80),
                                         heading("UNIDADE DE NEGÓCIO", 126, 60), heading("TIPO DE CONTRATO", 188, 60),
                                         heading("VALOR", 250, 34, true)},
                                        {}});
    date.header.background = QColor(0xd9, 0xd9, 0xd9);
    date.footer = footer({heading("Total de pagamentos  na data                              ............................", 60, 150),
                          field("DATA", 212, 24).formatted(QStringLiteral("dd/mm/yyyy")), total(nullptr, "TOTAL", 250, 34)});
    r.groups.append(date);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("ENTIDADE", 44, 80),
                               field("UNIDADENEGOCIO", 126, 60), field("TIPOCONTRATO", 188, 60), amount("TOTAL", 250, 34)});
    r.summary = footer({heading("Total de pagamentos  ............................", 60, 150), total(nullptr, "TOTAL", 250, 34)});
    return r;
}

} // namespace

// Nets the notes of each contract. Events 'Criação' and 'Reforço', and notes without an event, add
// their value; 'Anulação' subtracts it; other events count 0. For a contract of 1,000 with a
// creation of 600, a reinforcement of 150 and an annulment of 50, the net is 700 and the remainder
// 300. Event texts are trimmed before they are compared, so padding does not matter.
// committedNotes() reads the result by column position.
QString committedNotesStatement()
{
    // Contracts without notes come with 0 committed and their whole value still to commit.
    const QString net = QStringLiteral(
        "coalesce(sum(case when trim(NotaEmpenho.Evento) in ('Criação', 'Reforço') or coalesce(trim(NotaEmpenho.Evento), '') = '' "
        "then NotaEmpenho.Valor when trim(NotaEmpenho.Evento) = 'Anulação' then -NotaEmpenho.Valor else 0 end), 0)");
    // The left join keeps contracts that have no note. Their Evento and Valor are null, the sum is
    // null, and the outer coalesce in the net expression turns it into 0. TotalCt is grouped along
    // with the key because it is used outside an aggregate. arg() replaces both places marked %1,
    // so the committed value and the subtraction cannot drift apart.
    return QStringLiteral("select Registro.Ano, Registro.Contrato, Registro.Entidade, %1, coalesce(Registro.TotalCt, 0) - %1 "
                          "from Registro left join NotaEmpenho on (NotaEmpenho.Ano = Registro.Ano) and "
                          "(NotaEmpenho.Contrato = Registro.Contrato) and (NotaEmpenho.Entidade = Registro.Entidade) "
                          "group by Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.TotalCt")
        .arg(net);
}

// Lists one row per note dated within the period, with data of its contract and entity. The net
// and remaining figures of the contract are not in this statement: they are attached to each row
// through the lookup, keyed by year, contract and entity.
ListingDeclaration notesByPeriodListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm112");
    d.caption = QStringLiteral("Relação de notas de empenho por período");
    d.panelTitle = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO POR PERÍODO");
    d.queryName = QStringLiteral("qNotas");
    // Registro.Tipo is renamed because Entidade.Tipo is selected too. Without the alias two
    // columns would be called Tipo, and the sheet's TIPO and TIPOCONTRATO could not be told apart.
    d.select = QStringLiteral(
        "select NotaEmpenho.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Registro.Tipo as TipoContrato, Registro.TotalCt, "
        "Registro.Moeda, Registro.Processo2, Entidade.Tipo from NotaEmpenho, Registro, Entidade ");
    d.where = QStringLiteral(
        " where (NotaEmpenho.Ano=Registro.Ano) and (NotaEmpenho.Contrato=Registro.Contrato) and "
        "(NotaEmpenho.Entidade=Registro.Entidade) and (Registro.Entidade=Entidade.Entidade) ");
    // The entity comes first because the report groups on it; within an entity the notes run by
    // date.
    d.order = QStringLiteral(" order by NotaEmpenho.Entidade, NotaEmpenho.Data");
    // The clauses share no order requirement among themselves, but each must start with "and",
    // since the where text already holds the joins. The period includes both end dates. The names
    // given here are the ones the labels below ask for, such as Periodo, ComboBox1 and ComboBox4.
    d.filters = {
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (NotaEmpenho.Data >= :vDat) and (NotaEmpenho.Data <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        entityList(QStringLiteral(" and (NotaEmpenho.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        // The contract's nature, not the note's own.
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
    };
    // No separate restriction clause is set, because Registro, which holds the business unit, is
    // part of this statement. Listings that read a table without joining Registro have to add
    // contractOfUnitsClause().
    d.restriction = UnitRestriction::NotAdministrators;
    // Works on a copy of the lookup and renames the balance to the name the report and the sheet
    // use. The lookup knows nothing of the period: a contract of 1,000 with additive notes of 600
    // and 150 shows 250 left to commit on both rows, even when only one of the notes falls within
    // the dates.
    ListingRowLookup notes = committedNotes();
    notes.fields[1].name = QStringLiteral("NAOEMPENHADO");
    d.rowLookups = {notes};
    d.report = notesByPeriodReport();
    // The labels are computed from the filter state when called, not when the declaration is
    // built. They receive the declaration as an argument, so the lambda does not need to hold a
    // reference to the local d.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período de ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Notas de Empenho");
    d.sheetColumns = notesColumns(true);
    d.sheetLines = noSheetLines;
    return d;
}

// Lists contracts, not notes. NotaEmpenho is absent from the statement, so a contract without
// notes still gets its row, and the committed value and balance come from the lookup. There is no
// period here, hence one label line fewer than in the listing by period.
ListingDeclaration activeContractNotesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm113");
    d.caption = QStringLiteral("Notas de empenho para contratos ativos");
    d.panelTitle = QStringLiteral("NOTAS DE EMPENHO PARA CONTRATOS ATIVOS");
    d.queryName = QStringLiteral("qContratos");
    d.select = QStringLiteral(
        "select Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.UnidadeNegocio, Registro.NaturezaDesp, "
        "Registro.Tipo as TipoContrato, Registro.TotalCt, Registro.Moeda, Registro.Processo2, Entidade.Tipo "
        "from Registro, Entidade ");
    // Every phase but closed (1), a contract without a phase included.
    d.where = QStringLiteral(" where (Registro.Entidade=Entidade.Entidade) and (coalesce(Registro.Ativo, 0) <> 1) ");
    // Starts with the business unit, the field on which activeContractNotesReport() breaks its
    // groups; the entity only orders the contracts inside a unit.
    d.order = QStringLiteral(" order by Registro.UnidadeNegocio, Registro.Entidade");
    d.filters = {
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    // Used as it comes, with the balance still named SALDO, which is the name
    // activeContractNotesReport() and notesColumns(false) read.
    d.rowLookups = {committedNotes()};
    d.report = activeContractNotesReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Notas de Empenho");
    d.sheetColumns = notesColumns(false);
    d.sheetLines = noSheetLines;
    return d;
}

// Lists payments joined to contract and entity, filtered on one of four dates. The date chosen
// changes only the period clause and the titles: DATA in the rows remains the payment's own column
// of that name, brought by Pagamentos.*, unlike in paymentsByInvoiceDateListing().
ListingDeclaration paymentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm54");
    d.caption = QStringLiteral("Relação de pagamentos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    d.queryName = QStringLiteral("qProgramados");
    d.select = QStringLiteral(
        "select Pagamentos.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, Registro.Tipo as TipoContrato, "
        "Registro.VlContinicial, Registro.TOTALCT, Registro.Moeda, Registro.Processo2, Registro.ConsideraBruto "
        "from Pagamentos, Registro, Entidade  ");
    // Contract and payment are matched on the full key of entity, year and contract. Leaving out
    // one of the three would pair payments with contracts that merely share the other two, and
    // repeat them in the totals.
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (Pagamentos.Entidade=Registro.Entidade) and "
        "(Pagamentos.Ano=Registro.Ano) and (Pagamentos.Contrato=Registro.Contrato) ");
    // The contracts with their entities are hashed once and the payments read in their stored
    // order, as the indexed join read them, so the sort gets the same rows in the same order: joining
    // each payment through the indexes took most of the time before the first row. The select list
    // stays whole: the sort leaves no order among payments of one unit and entity, and what it
    // gives them depends on the record it carries, so fewer columns would reorder them.
    d.order = QStringLiteral(
        " PLAN SORT (HASH (PAGAMENTOS NATURAL, JOIN (REGISTRO NATURAL, ENTIDADE INDEX (PK_ENTIDADE))))"
        " order By UnidadeNegocio,Entidade");
    // What the pages, the totals, the look-ups and the sheet read of each row.
    d.columns = QStringList{"ANO", "CONTRATO", "ENTIDADE", "NOTAFISCAL", "SEQ", "DATA", "DATAENTREGA", "AGENDADO",
                            "PRAZO", "PAGTO", "MODOUE", "MEDICAO", "PERIODODE", "PERIODOATE", "PLANOPAG", "VALOR",
                            "ACRESCE1V", "ACRESCE2V", "DEDUZ1V", "DEDUZ2V", "MULTAS", "OUTRADEDUCAO", "OBSERVA",
                            "UNIDADENEGOCIO", "NATUREZADESP", "TIPO", "TIPOCONTRATO", "VLCONTINICIAL", "TOTALCT",
                            "MOEDA", "PROCESSO2", "CONSIDERABRUTO"};
    // One clause for two choices: "U" and "E" differ only in the value bound to :vmodo. The third
    // choice, "Ambas", has no clause, so nothing is compared with that parameter.
    const QString modeClause = QStringLiteral(" and  (Pagamentos.ModoUE = :vmodo) ");
    // RadioGroup1 provides the column for {DATA} in the period clause below. Choosing "Vencimento"
    // gives "(Pagamentos.Prazo >= :vDat) and (Pagamentos.Prazo <= :vDet)". A payment whose chosen
    // date is null drops out, because a comparison with null is not true; so under "Pagamento"
    // only paid ones can appear.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Modalidade"),
                  {dateItem(QStringLiteral("Entrega NF"), QStringLiteral("DataEntrega"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS - ENTREGA DE NOTAS FISCAIS"),
                            QStringLiteral("Quorvane - Data entrega de Notas Fiscais")),
                   dateItem(QStringLiteral("Agendamento"), QStringLiteral("Agendado"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS - AGENDADOS"), QStringLiteral("Quorvane - Pagamentos Agendados")),
                   dateItem(QStringLiteral("Vencimento"), QStringLiteral("Prazo"), QStringLiteral("RELAÇÃO DE PAGAMENTOS - VENCIMENTO"),
                            QStringLiteral("Quorvane - Vencimento")),
                   dateItem(QStringLiteral("Pagamento"), QStringLiteral("Pagto"), QStringLiteral("RELAÇÃO DE PAGAMENTOS - REALIZADOS"),
                            QStringLiteral("Quorvane - Pagamentos Realizados"))},
                  1),
        F::choice(QStringLiteral("RadioGroup3"), QStringLiteral("Pagamento realizado pela:"),
                  {item(QStringLiteral("Unidade de Negócio"), modeClause, QStringLiteral("U")),
                   item(QStringLiteral("Entidade contratual"), modeClause, QStringLiteral("E")), item(QStringLiteral("Ambas"))},
                  2, QStringLiteral("vmodo")),
        F::account(QStringLiteral("CheckBox3"), QStringLiteral("Conta (Plano de Contas)"),
                   QStringLiteral(" and  (Pagamentos.PlanoPag = :vplano) "), QStringLiteral("vplano"),
                   QStringLiteral("DBLookupComboBox3")),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Com relação as  notas fiscais filtrar para:"),
                  {item(QStringLiteral("Relação com notas fiscais não pagas e pagas")),
                   item(QStringLiteral("Relação somente com notas fiscais não pagas"), QStringLiteral(" and (Pagamentos.Pagto is Null) ")),
                   item(QStringLiteral("Relação somente com notas fiscais pagas"),
                        QStringLiteral(" and (Pagamentos.Pagto is not Null) "))}),
        // Always applies; an empty date edit stands for day zero, so it lists nothing.
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "),
                       QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
        entityList(QStringLiteral(" and (Pagamentos.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
    };
    // The restriction takes in administrators as well, in line with the unit list, which offers
    // each user just the units in RESTRITO. The note listings above use NotAdministrators instead.
    d.restriction = UnitRestriction::Everyone;
    // The currency's symbol and the entity's code, each register read once per list.
    d.lookups = {{QStringLiteral("SIMBOLO"), 4, QStringLiteral("MOEDA"), QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA")},
                 {QStringLiteral("CODIGO"), 8, QStringLiteral("ENTIDADE"),
                  QStringLiteral("select ENTIDADE, CODIGO from DADOSENTIDADE where CODIGO is not null")}};
    // The sheet's value: what the payment counts for by its contract (the fines are the stored MULTAS).
    d.rowFigures = paymentTotal(true);
    d.report = paymentsReport();
    // Each entry is one label, in a fixed sequence. The payer line is the fourth and is the only
    // one whose text is picked from a list by index.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // Indexed by the choice of RadioGroup3, so the texts must keep the order of its items:
        // unit, entity, both. QStringList::value() gives an empty string for an index outside the
        // list instead of failing.
        static const QStringList payers = {QStringLiteral("Pagas pela Unidade de Negócio"),
                                           QStringLiteral("Pagas pela Entidade contratual"),
                                           QStringLiteral("Pagas pela Unidade e entidade contratual")};
        const ListingValues v = listingValues(decl, s);
        return QStringList{QStringLiteral("Período de ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + v.value(QStringLiteral("ComboBox1")).toString(),
                           QStringLiteral("Plano de conta:") + v.value(QStringLiteral("CheckBox3")).toString(),
                           payers.value(v.value(QStringLiteral("RadioGroup3")).toInt()),
                           QStringLiteral("Tipo:") + v.value(QStringLiteral("ComboBox4")).toString()};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos Agendados");
    d.sheetLines = noSheetLines;
    // A column added here must also be added to d.columns, unless it is produced afterwards. TOTAL
    // comes from the row calculator and CODIGO from the entity lookup, so neither is in that list.
    // The heading "Valor" stands over TOTAL, not over the stored VALOR.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("PLANOPAG"), QStringLiteral("Plano de contas"), V::Text, {}},
        {QStringLiteral("MEDICAO"), QStringLiteral("Serviço/medição"), V::Text, {}},
        {QStringLiteral("PERIODODE"), QStringLiteral("Ref de"), V::Date, QStringLiteral("Ref. de")},
        {QStringLiteral("PERIODOATE"), QStringLiteral("Ref até"), V::Date, QStringLiteral("Ref. até")},
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de entidade"), V::Text, QStringLiteral("Tipo de Entidade")},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Dt Emissão"), V::Date, {}},
        {QStringLiteral("DATAENTREGA"), QStringLiteral("Dt Entrega"), V::Date, {}},
        {QStringLiteral("AGENDADO"), QStringLiteral("Dt Agendamento"), V::Date, {}},
        {QStringLiteral("PRAZO"), QStringLiteral("Dt Vencimento"), V::Date, {}},
        {QStringLiteral("PAGTO"), QStringLiteral("Dt Pegamento"), V::Date, QStringLiteral("Dt Pagamento")},
        {QStringLiteral("TOTAL"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MODOUE"), QStringLiteral("Realizado pela"), V::Text, {}},
        {QStringLiteral("OBSERVA"), QStringLiteral("Observações"), V::Text, {}},
    };
    return d;
}

// Lists unpaid payments by one of four dates, one row per payment. The chosen date is selected
// under the fixed alias Data, so the report's group, its footer and the sheet can use one column
// name whichever date is in force.
ListingDeclaration paymentsByInvoiceDateListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm71");
    d.caption = QStringLiteral("Relação de pagamentos por data da NF");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS POR DATA");
    d.queryName = QStringLiteral("qProgramados");
    // {DATA} is replaced here as well as in the period clause, so the date shown is the date
    // filtered on. With "Data do agendamento" the text reads "Pagamentos.Agendado as Data". The
    // other columns are listed one by one: with Pagamentos.* the table's own Data would stand next
    // to the alias.
    d.select = QStringLiteral(
        "select  Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, "
        "Registro.Moeda, Registro.Tipo as TipoContrato,  Pagamentos.{DATA} as Data,  Pagamentos.Valor, Pagamentos.Multas, "
        "Pagamentos.Acresce1V, Pagamentos.Deduz1v, Pagamentos.Deduz2v, Pagamentos.Outradeducao from Registro , Entidade, Pagamentos ");
    // Unpaid payments only, whatever the date chosen.
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (Pagamentos.Entidade=Registro.Entidade) and "
        "(Pagamentos.Ano=Registro.Ano) and (Pagamentos.Contrato=Registro.Contrato)  and (Pagto is Null) ");
    d.order = QStringLiteral(" order By Data");
    // Each date choice also carries a full report title and a sheet title. Unlike in
    // paymentsListing(), the period here does not call emptyAsDayZero().
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtro a ser utilizado para o relatório"),
                  {dateItem(QStringLiteral("Data da entrega"), QStringLiteral("DataEntrega"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DA ENTREGA DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de entrega da NF")),
                   dateItem(QStringLiteral("Data da emissão"), QStringLiteral("Data"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE EMISSÃO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de emissão da NF")),
                   dateItem(QStringLiteral("Data da programação"), QStringLiteral("DataPrograma"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE PROGRAMAÇÃO DE PAGTO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de programação de pagto da NF")),
                   dateItem(QStringLiteral("Data do agendamento"), QStringLiteral("Agendado"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE AGENDAMENTO DE PAGTO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de agendamento de pagto da NF"))},
                  1),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
        entityList(QStringLiteral(" and (Pagamentos.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        // An empty or invalid date is refused with "Data inválida, proceda a correção.".
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "),
                       QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
    };
    d.restriction = UnitRestriction::Everyone;
    // Takes the plain net total. This select does not bring the contract's ConsideraBruto or
    // TotalCt, which paymentsListing() reads for a total that goes by the contract.
    d.rowFigures = paymentTotal(false);
    d.report = paymentsByDateReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos pela data de emissão da NF");
    // The layout argument has no name because the line is the same for both kinds of spreadsheet;
    // ordersListing() is the listing here that tells them apart.
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MULTAS"), QStringLiteral("Multa"), V::Money, QStringLiteral("Multas")},
        {QStringLiteral("ACRESCE1V"), QStringLiteral("Acréscimo"), V::Money, {}},
        {QStringLiteral("DEDUZ1V"), QStringLiteral("Dedução 1"), V::Money, QStringLiteral("Dedução")},
        {QStringLiteral("DEDUZ2V"), QStringLiteral("Tributos"), V::Money, {}},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), V::Money, {}},
    };
    return d;
}

// ---- consolidated payments, fines, programmed payments and orders ---------------------------------

namespace {

// Users who are not administrators see the rows of their units' contracts only, also in the
// listings whose rows carry the contract key without the contract.
QString contractOfUnitsClause(const char* table)
{
    // Correlates on year, contract and entity. For "Multas" the first test becomes "Registro.Ano =
    // Multas.Ano"; arg() fills the three places at once. An exists test only keeps or drops a row
    // and cannot repeat it, so the sums of a grouped statement stay right, where a join could
    // multiply them. The table name goes into the SQL as text, so pass a literal that appears in
    // the listing's FROM.
    return QStringLiteral(" and exists (select 1 from Registro where (Registro.Ano = %1.Ano) and (Registro.Contrato = %1.Contrato) "
                          "and (Registro.Entidade = %1.Entidade) and "
                          "Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)) ")
        .arg(QLatin1String(table));
}

// Two sections separated by a semicolon: the first formats positive amounts, the second negative
// ones with their minus sign. It is used where a net figure may fall below zero, for example when
// the deductions exceed the value.
const QString kSignedAmount = QStringLiteral("#,0.00;-#,0.00");

ReportItem signedAmount(const char* name, double left, double width)
{
    return field(name, left, width).formatted(kSignedAmount).right();
}

// Reuses total() and then replaces its format, so a sum prints just like the signedAmount() column
// above it.
ReportItem signedTotal(const char* name, double left, double width)
{
    ReportItem i = total(nullptr, name, left, width);
    i.format = kSignedAmount;
    return i;
}

// Column titles for layouts whose titles do not belong to a group header. The rule goes below,
// where footer() has it above, so the rows lie between two lines.
ReportBand headingBand(const QVector<ReportItem>& items)
{
    ReportBand b;
    b.lines.append(ReportLine{items, {}});
    b.ruleBelow = 0.2;
    return b;
}

// The six payment dates of the consolidated list: column, label of the report, title of the sheet.
struct DateKind {
    // Text of the radio item. It holds accents and is decoded as UTF-8, like the label and the
    // sheet title.
    const char* caption;
    // Column of Pagamentos that replaces {DATA} in the statements. It becomes part of the SQL, so
    // it must be an existing column name.
    const char* column;
    // First header line of the printed report, picked by consolidatedLabels(). The title of these
    // reports is the same for each date, so this line is what tells the reader which date was
    // used.
    const char* label;
    // Sheet title that goes with the radio item. The one of the second entry is also the declared
    // title of the two listings that use this table.
    const char* sheet;
};
// The order matters: dateKindChoices() makes the radio items in this sequence and
// consolidatedLabels() uses the chosen index to come back to the same entry. Adding an entry means
// raising the upper bound 5 there, and moving the second one changes the declared sheet title,
// which is taken from index 1.
const DateKind kDateKinds[] = {
    {"Data da entrega", "DataEntrega", "Filtrado pela data de entrega da nota fiscal", "Quorvane - Pagamentos pela data de entrega da NF"},
    {"Data da emissão", "Data", "Filtrado pela data de emissão da nota fiscal", "Quorvane - Pagamentos pela data de emissão da NF"},
    {"Data da programação", "DataPrograma", "Filtrado pela data de programação de pagto da nota fiscal",
     "Quorvane - Pagamentos pela data de programação de pagto da NF"},
    {"Data do agendamento", "Agendado", "Filtrado pela data de agendamento de pagto da nota fiscal",
     "Quorvane - Pagamentos pela data de agendamento de pagto da NF"},
    {"Data do vencimento", "Prazo", "Filtrado pela data do vencimento da nota fiscal", "Quorvane - Pagamentos pela data de vencimento da NF"},
    {"Data do pagamento", "Pagto", "Filtrado pela data do pagamento da nota fiscal", "Quorvane - Pagamentos pela data de pagamento da NF"},
};

// Layout for one row per date, where the statement has already summed the payments. No group is
// needed; the closing summary adds the dates up.
ReportLayout consolidatedByDateReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS");
    r.headings = headingBand({heading("DATA", 0, 26), heading("VALOR", 27, 22, true), heading("MULTAS", 50, 19, true),
                              heading("ACRÉSCIMO", 70, 20, true), heading("DEDUÇÃO", 91, 19, true), heading("TRIBUTOS", 111, 19, true),
                              heading("OUTRA DEDUÇÃO", 131, 28, true), heading("TOTAL", 160, 36, true)});
    // The names are the aliases the statement gives to its sums, equal to the names of the single
    // payment columns. That is what lets signedAmount(), the totals and the row calculator work on
    // summed rows without special cases.
    r.detail = ReportBand::of({field("DATA", 0, 26).formatted(QStringLiteral("dd/mm/yyyy")), signedAmount("VALOR", 27, 22),
                               signedAmount("MULTAS", 50, 19), signedAmount("ACRESCE1V", 70, 20), signedAmount("DEDUZ1V", 91, 19),
                               signedAmount("DEDUZ2V", 111, 19), signedAmount("OUTRADEDUCAO", 131, 28), signedAmount("TOTAL", 160, 36)});
    r.summary = footer({heading("Totais no período", 0, 26), signedTotal("VALOR", 27, 22), signedTotal("MULTAS", 50, 19),
                        signedTotal("ACRESCE1V", 70, 20), signedTotal("DEDUZ1V", 91, 19), signedTotal("DEDUZ2V", 111, 19),
                        signedTotal("OUTRADEDUCAO", 131, 28), signedTotal("TOTAL", 160, 36)});
    return r;
}

// Layout for one row per invoice, in blocks by date. The date stands in the group header instead
// of on each row, and the sums are given per date; there is no summary for the whole period.
ReportLayout consolidatedByNoteReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS");
    ReportGroup date;
    // Needs the rows sorted by the chosen date. The by-invoice ORDER text in
    // consolidatedPaymentsListing() starts with that column.
    date.field = QStringLiteral("DATA");
    date.header = ReportBand::of({heading("NOTAS FISCAIS - DATA", 0, 40), field("DATA", 41, 30).formatted(QStringLiteral("dd/mm/yyyy")).bolded()});
    date.header.lines.append(ReportLine{{heading("NF/Dctº", 0, 20), heading("Seq", 21, 8), heading("VALOPR", 30, 22, true),
                                         heading("MULTAS", 53, 18, true), heading("ACRÉSCIMO", 72, 18, true),
                                         heading("DEDUÇÃO", 91, 18, true), heading("TRIBUTOS", 110, 18, true),
                                         heading("OUTRAS DEDUÇÕES", 129, 30, true), heading("TOTAL", 160, 36, true)},
                                        {}});
    date.header.background = QColor(0xd9, 0xd9, 0xd9);
    date.footer = footer({heading("Totais na data", 0, 29), signedTotal("VALOR", 30, 22), signedTotal("MULTAS", 53, 18),
                          signedTotal("ACRESCE1V", 72, 18), signedTotal("DEDUZ1V", 91, 18), signedTotal("DEDUZ2V", 110, 18),
                          signedTotal("OUTRADEDUCAO", 129, 30), signedTotal("TOTAL", 160, 36)});
    r.groups.append(date);
    r.detail = ReportBand::of({field("NOTAFISCAL", 0, 20), field("SEQ", 21, 8), signedAmount("VALOR", 30, 22),
                               signedAmount("MULTAS", 53, 18), signedAmount("ACRESCE1V", 72, 18), signedAmount("DEDUZ1V", 91, 18),
                               signedAmount("DEDUZ2V", 110, 18), signedAmount("OUTRADEDUCAO", 129, 30), signedAmount("TOTAL", 160, 36)});
    return r;
}

// The six date kinds as the radio's items: each names the column read as DATA and the sheet's title.
QVector<ListingChoice> dateKindChoices()
{
    QVector<ListingChoice> kinds;
    for (const DateKind& k : kDateKinds) {
        // Unlike dateItem(), this sets no report title, so the layout keeps its own; the chosen
        // date is named by a label line instead. The items are created in the table's order, so an
        // item's index is also its index in kDateKinds.
        ListingChoice c = item(QString::fromUtf8(k.caption));
        c.pieces = {{QStringLiteral("DATA"), QString::fromLatin1(k.column)}};
        c.sheetTitle = QString::fromUtf8(k.sheet);
        kinds << c;
    }
    return kinds;
}

// The header lines of the consolidated lists: the date kind, the period, the account and the payer.
QStringList consolidatedLabels(const ListingDeclaration& decl, const ListingState& s)
{
    // Both consolidated listings use this function, so each must declare filters named
    // RadioGroup1, RadioGroup2, CheckBox3 and Periodo, with the choices in the same order.
    const ListingValues v = listingValues(decl, s);
    static const QStringList payers = {QStringLiteral("Pagamentos realizados pela Unidade de Negócio"),
                                       QStringLiteral("Pagamentos realizados pela Entidade Contratual"),
                                       QStringLiteral("Pagamentos pela Unidade e Entidade")};
    const QString account = v.value(QStringLiteral("CheckBox3")).toString();
    // Whether the account filter is on is read from the raw state, not from its text. With the box
    // off, the line says that all accounts are included, whatever account is still selected.
    const bool accountOn = s.values.value(decl.indexOf(QStringLiteral("CheckBox3"))).active;
    // kDateKinds is a plain array without a bounds check, so the index is forced into 0 to 5: -1
    // would give the first entry and 9 the last. The payer list further down is a QStringList,
    // whose value() copes with a bad index by giving an empty text.
    return QStringList{QString::fromUtf8(kDateKinds[qBound(0, v.value(QStringLiteral("RadioGroup1")).toInt(), 5)].label),
                       QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo")),
                       accountOn ? QStringLiteral("Conta (Plano de contas): ") + account
                                 : QStringLiteral("Todas as contas (Plano de contas)"),
                       payers.value(v.value(QStringLiteral("RadioGroup2")).toInt())};
}

// The same lines in the sheet, whose account and payer texts differ from the report's.
QStringList consolidatedSheetLines(const ListingDeclaration& decl, const ListingState& s, SheetLayout)
{
    // Three lines against the report's four: the kind of date is left out, since the sheet title
    // chosen with it already names it.
    const ListingValues v = listingValues(decl, s);
    static const QStringList payers = {QStringLiteral("Pagamentos realizados pela Unidade de Negócio"),
                                       QStringLiteral("Pagamentos realizados pela Entidade contratual"),
                                       QStringLiteral("Pagamentos realizados pela Unidade e pela entidade")};
    const bool accountOn = s.values.value(decl.indexOf(QStringLiteral("CheckBox3"))).active;
    return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo")),
                       accountOn ? QStringLiteral("Conta (Plano de contas): ") + v.value(QStringLiteral("CheckBox3")).toString()
                                 : QStringLiteral("Todas as contas (Plano de Contas)"),
                       payers.value(v.value(QStringLiteral("RadioGroup2")).toInt())};
}

// The date must stay the first column, because invoiceFirstColumn() overwrites index 0. The type
// of the total is a parameter because the two listings differ there: one writes it as Money, the
// other as Float.
QVector<SheetColumn> consolidatedColumns(V totalType)
{
    return {
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MULTAS"), QStringLiteral("Multa"), V::Money, {}},
        {QStringLiteral("ACRESCE1V"), QStringLiteral("Acréscimo"), V::Money, {}},
        {QStringLiteral("DEDUZ1V"), QStringLiteral("Dedução"), V::Money, {}},
        {QStringLiteral("DEDUZ2V"), QStringLiteral("Tributos"), V::Money, {}},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), totalType, {}},
    };
}

// By invoice, the sheet's first column is the invoice number instead of the date.
void invoiceFirstColumn(QVector<SheetColumn>& columns, const ListingValues& v)
{
    // Index 1 is "Relação por nota fiscal" in both listings that use this function, so the order
    // of the two RadioButton items must not change. Index 0 leaves the columns as declared.
    if (v.value(QStringLiteral("RadioButton")).toInt() == 1)
        columns[0] = {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), V::Text, {}};
}

} // namespace

// One declaration for two different statements over Pagamentos: sums per date, or the single
// payments. The RadioButton choice supplies the whole select and order texts, RadioGroup1 the date
// column, and adjustReport and adjustSheet then switch the output to fit.
ListingDeclaration consolidatedPaymentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm72");
    d.caption = QStringLiteral("Relação de pagamentos consolidado");
    d.panelTitle = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS");
    d.queryName = QStringLiteral("qConsolida");
    // By date, the sums of each date; by invoice, the payments themselves, grouped by date in the
    // report and written date after date in the sheet.
    d.select = QStringLiteral("{SELECT}");
    // Carries the FROM as well, since the select is only a placeholder. The null test keeps
    // payments without the chosen date out, and gives the filter clauses a where to follow.
    d.where = QStringLiteral(" from Pagamentos where (Pagamentos.{DATA} is not null) ");
    d.order = QStringLiteral("{ORDER}");
    // The texts put in for {SELECT} and {ORDER} contain {DATA} themselves, so the replacement has
    // to reach inside them. For "Data do vencimento" by date, the statement starts with "select
    // Pagamentos.Prazo as Data" and ends with "Group By Pagamentos.Prazo order by 1", where 1 is
    // the date column.
    const QVector<ListingChoice> kinds = dateKindChoices();
    ListingChoice byDate = item(QStringLiteral("Relação por data"));
    byDate.pieces = {{QStringLiteral("SELECT"),
                      QStringLiteral("select Pagamentos.{DATA} as Data, Sum(Valor) as Valor, Sum(Multas) as Multas, Sum(Acresce1V) as Acresce1v, "
                                     "Sum(Deduz1v) as Deduz1v, Sum(Deduz2v) as Deduz2v, Sum(OUTRADEDUCAO) as OUTRADEDUCAO ")},
                     {QStringLiteral("ORDER"), QStringLiteral(" Group By Pagamentos.{DATA} order by 1")}};
    // Keeps one row per payment and adds invoice number and sequence. The date leads the sort for
    // the report's groups, then invoice and sequence give a steady order within a date.
    ListingChoice byNote = item(QStringLiteral("Relação por nota fiscal"));
    byNote.pieces = {{QStringLiteral("SELECT"),
                      QStringLiteral("select Pagamentos.{DATA} as Data, Pagamentos.NotaFiscal, Pagamentos.Seq, Pagamentos.Valor, "
                                     "Pagamentos.Multas, Pagamentos.Acresce1v, Pagamentos.Deduz1v, Pagamentos.Deduz2v, "
                                     "Pagamentos.OUTRADEDUCAO ")},
                     {QStringLiteral("ORDER"), QStringLiteral(" order by Pagamentos.{DATA}, Pagamentos.NotaFiscal, Pagamentos.Seq")}};
    const QString modeClause = QStringLiteral(" and  (ModoUE = :vmodo) ");
    // The "Incluir notas pagas" box works in reverse: its clause keeps unpaid payments and applies
    // when the box is clear. It starts ticked, so paid and unpaid payments are both listed at
    // first. The mode and account clauses need no table prefix, as Pagamentos is the only table in
    // this FROM.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtro a ser utilizado para o relatório"), kinds, 1),
        F::choice(QStringLiteral("RadioButton"), QString(), {byDate, byNote}, 0),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Pagamento realizado pela:"),
                  {item(QStringLiteral("Unidade de Negócio"), modeClause, QStringLiteral("U")),
                   item(QStringLiteral("Entidade contratual"), modeClause, QStringLiteral("E")), item(QStringLiteral("Ambas"))},
                  2, QStringLiteral("vmodo")),
        F::account(QStringLiteral("CheckBox3"), QStringLiteral("Conta (Plano de Contas)"), QStringLiteral(" and  (PlanoPag = :vplano) "),
                   QStringLiteral("vplano"), QStringLiteral("DBLookupComboBox3")),
        F::check(QStringLiteral("CheckBox2"), QStringLiteral("Incluir notas pagas"), QStringLiteral(" and  (Pagto is Null) "), true)
            .clauseWhenClear(),
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .checkedWith(QStringLiteral("Data inicial não informada"), QStringLiteral("Data final não informada"),
                         QStringLiteral("Data final maior que a inicial")),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    // Needed because the statement does not join Registro, where the business unit is. The clause
    // only filters payments, so the sums per date are not affected by a second table.
    d.restrictionClause = contractOfUnitsClause("Pagamentos");
    // The same calculator serves both statements, since the sums per date bear the names of the
    // payment columns. By date it works on the sums of a day, by invoice on a single payment.
    d.rowFigures = paymentTotal(false);
    d.report = consolidatedByDateReport();
    // Which layout applies is known only once the choice is made, so it is changed here and not in
    // d.report. The replacement is complete: anything set on the by-date layout is gone when the
    // list runs by invoice, and has to be set in both layout functions.
    d.adjustReport = [](ReportLayout& layout, const ListingValues& v) {
        if (v.value(QStringLiteral("RadioButton")).toInt() == 1)
            layout = consolidatedByNoteReport();
    };
    d.reportLabels = consolidatedLabels;
    d.sheetTitle = QString::fromUtf8(kDateKinds[1].sheet);
    d.sheetLines = consolidatedSheetLines;
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = consolidatedColumns(V::Money);
    d.adjustSheet = invoiceFirstColumn;
    return d;
}

namespace {

// One line per payment of the period, under its account's description.
ReportLayout accountPaymentsByDateReport()
{
    // The landscape page leaves room for the account's description and the payer mode before the
    // amounts. Each payment has a row of its own, so several rows may show the same date.
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS");
    r.orientation = QPageLayout::Landscape;
    r.headings = headingBand({heading("PLANO DE CONTAS", 0, 70), heading("PAG", 71, 10), heading("DATA", 82, 22),
                              heading("VALOR", 105, 24, true), heading("MULTAS", 130, 20, true), heading("ACRÉSCIMO", 151, 21, true),
                              heading("DEDUÇÃO", 173, 20, true), heading("TRIBUTOS", 194, 20, true),
                              heading("OUTRA DEDUÇÃO", 215, 30, true), heading("TOTAL", 246, 38, true)});
    // DESCREVE is not a column of the statement: it comes from the lookup in
    // accountPaymentsListing(), which turns the account code into its description.
    r.detail = ReportBand::of({field("DESCREVE", 0, 70), field("MODOUE", 71, 10), field("DATA", 82, 22).formatted(QStringLiteral("dd/mm/yyyy")),
                               signedAmount("VALOR", 105, 24), signedAmount("MULTAS", 130, 20), signedAmount("ACRESCE1V", 151, 21),
                               signedAmount("DEDUZ1V", 173, 20), signedAmount("DEDUZ2V", 194, 20), signedAmount("OUTRADEDUCAO", 215, 30),
                               signedAmount("TOTAL", 246, 38)});
    r.summary = footer({heading("Totais no período", 0, 70), signedTotal("VALOR", 105, 24), signedTotal("MULTAS", 130, 20),
                        signedTotal("ACRESCE1V", 151, 21), signedTotal("DEDUZ1V", 173, 20), signedTotal("DEDUZ2V", 194, 20),
                        signedTotal("OUTRADEDUCAO", 215, 30), signedTotal("TOTAL", 246, 38)});
    return r;
}

// A block per date of the period, from the same rows: the date's payments and their sums.
ReportLayout accountPaymentsByNoteReport()
{
    // Shows the same rows as the by-date layout, broken into blocks by DATA, with the invoice
    // number and sequence added to each row. Sums are printed per date, and no summary follows.
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS");
    r.orientation = QPageLayout::Landscape;
    ReportGroup date;
    date.field = QStringLiteral("DATA");
    date.header = ReportBand::of({heading("NOTAS FISCAIS - DATA", 0, 40), field("DATA", 41, 30).formatted(QStringLiteral("dd/mm/yyyy")).bolded()});
    date.header.lines.append(ReportLine{{heading("PLANO DE CONTAS", 0, 60), heading("PAG", 61, 9), heading("NF/Dctº", 71, 20),
                                         heading("Seq", 92, 9), heading("VALOPR", 102, 24, true), heading("MULTAS", 127, 20, true),
                                         heading("ACRÉSCIMO", 148, 21, true), heading("DEDUÇÃO", 170, 20, true),
                                         heading("TRIBUTOS", 191, 20, true), heading("OUTRAS DEDUÇÕES", 212, 32, true),
                                         heading("TOTAL", 245, 39, true)},
                                        {}});
    date.header.background = QColor(0xd9, 0xd9, 0xd9);
    date.footer = footer({heading("Totais na data", 0, 60), signedTotal("VALOR", 102, 24), signedTotal("MULTAS", 127, 20),
                          signedTotal("ACRESCE1V", 148, 21), signedTotal("DEDUZ1V", 170, 20), signedTotal("DEDUZ2V", 191, 20),
                          signedTotal("OUTRADEDUCAO", 212, 32), signedTotal("TOTAL", 245, 39)});
    r.groups.append(date);
    r.detail = ReportBand::of({field("DESCREVE", 0, 60), field("MODOUE", 61, 9), field("NOTAFISCAL", 71, 20), field("SEQ", 92, 9),
                               signedAmount("VALOR", 102, 24), signedAmount("MULTAS", 127, 20), signedAmount("ACRESCE1V", 148, 21),
                               signedAmount("DEDUZ1V", 170, 20), signedAmount("DEDUZ2V", 191, 20), signedAmount("OUTRADEDUCAO", 212, 32),
                               signedAmount("TOTAL", 245, 39)});
    return r;
}

} // namespace

// Like consolidatedPaymentsListing(), but without grouping in SQL: each row is a payment, with its
// account code and mode. Only the layout and the first sheet column depend on the by-date or
// by-invoice choice.
ListingDeclaration accountPaymentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm121");
    d.caption = QStringLiteral("Relação de pagamentos (Plano de Contas)");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS (PLANO DE CONTAS)");
    d.queryName = QStringLiteral("qConsolida");
    // One statement serves both layouts: by invoice, the report groups its rows by date and the
    // sheet writes them date after date, the rows the preview shows.
    d.select = QStringLiteral(
        "select Pagamentos.PlanoPag, Pagamentos.ModoUE, Pagamentos.{DATA} as Data, Pagamentos.Valor, Pagamentos.Multas, "
        "Pagamentos.Acresce1v, Pagamentos.Deduz1v, Pagamentos.Deduz2v, Pagamentos.OUTRADEDUCAO, Pagamentos.NotaFiscal, "
        "Pagamentos.Seq from Pagamentos");
    d.where = QStringLiteral(" where (Pagamentos.{DATA} is not null) ");
    // Serves both layouts. The leading date keeps each block of the by-invoice report in one
    // piece, and the by-date report uses the same sequence.
    d.order = QStringLiteral(" order by Pagamentos.{DATA}, Pagamentos.NotaFiscal, Pagamentos.Seq");
    const QString modeClause = QStringLiteral(" and  (ModoUE = :vmodo) ");
    // The last filter, RadioButton, has neither clauses nor pieces, so it leaves the statement
    // unchanged. It is declared so that adjustReport and adjustSheet can read the choice by name;
    // removing it as unused would fix the listing to one layout.
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtro a ser utilizado para o relatório"), dateKindChoices(), 1),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Pagamento realizado pela:"),
                  {item(QStringLiteral("Unidade de Negócio"), modeClause, QStringLiteral("U")),
                   item(QStringLiteral("Entidade contratual"), modeClause, QStringLiteral("E")), item(QStringLiteral("Ambas"))},
                  2, QStringLiteral("vmodo")),
        F::account(QStringLiteral("CheckBox3"), QStringLiteral("Conta (Plano de Contas)"), QStringLiteral(" and  (PlanoPag = :vplano) "),
                   QStringLiteral("vplano"), QStringLiteral("DBLookupComboBox3")),
        F::check(QStringLiteral("CheckBox2"), QStringLiteral("Incluir notas pagas"), QStringLiteral(" and  (Pagto is Null) "), true)
            .clauseWhenClear(),
        // An empty or invalid date is refused with "Data inválida, proceda a correção.".
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vdat) and (Pagamentos.{DATA} <= :vDet) "), QStringLiteral("vdat"),
                       QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
        F::choice(QStringLiteral("RadioButton"), QString(),
                  {item(QStringLiteral("Relação por data")), item(QStringLiteral("Relação por nota fiscal"))}, 0),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    d.restrictionClause = contractOfUnitsClause("Pagamentos");
    // PLANOPAG of the row is matched with the first column, IDENTIFICA, and the second, DESCRICAO,
    // becomes DESCREVE. Both columns must stay in this order.
    d.lookups = {{QStringLiteral("DESCREVE"), 60, QStringLiteral("PLANOPAG"), QStringLiteral("select IDENTIFICA, DESCRICAO from PLANOCONTAS")}};
    d.rowFigures = paymentTotal(false);
    d.report = accountPaymentsByDateReport();
    d.adjustReport = [](ReportLayout& layout, const ListingValues& v) {
        if (v.value(QStringLiteral("RadioButton")).toInt() == 1)
            layout = accountPaymentsByNoteReport();
    };
    d.reportLabels = consolidatedLabels;
    d.sheetTitle = QString::fromUtf8(kDateKinds[1].sheet);
    d.sheetLines = consolidatedSheetLines;
    d.sheetBlankRowInCalc = false;
    // The same columns as in consolidatedPaymentsListing(), apart from the total, which is written
    // here as Float instead of Money.
    d.sheetColumns = consolidatedColumns(V::Float);
    d.adjustSheet = invoiceFirstColumn;
    return d;
}

// Adds up payments by the contract's nature of expense, one row per nature. Since Registro is
// joined for the nature, it also provides the business unit, and no extra restriction clause is
// needed.
ListingDeclaration paymentsByNatureListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm74");
    d.caption = QStringLiteral("Pagamentos pela natureza da despesa");
    d.panelTitle = QStringLiteral("PAGAMENTOS PELA NATUREZA DA DESPESA");
    d.queryName = QStringLiteral("qPagamentos");
    d.select = QStringLiteral(
        "select Registro.NaturezaDesp as NaturezaDesp, sum(Pagamentos.Valor) as Valor, sum(Pagamentos.Multas) as Multas, "
        "sum(Pagamentos.Acresce1v) as Acresce1v,  sum(Pagamentos.Deduz1v) as deduz1v, sum(pagamentos.Deduz2v) as Deduz2v, "
        "sum(pagamentos.Outradeducao) as Outradeducao from Registro , Pagamentos ");
    d.where = QStringLiteral(
        " where  (Registro.Entidade=Pagamentos.Entidade) and (Registro.Ano=Pagamentos.Ano) and (Registro.Contrato=Pagamentos.Contrato) ");
    // The Group By is kept in the order text so that the filter clauses come before it, as SQL
    // requires for conditions on single rows. "order by 1" sorts by the nature, the first selected
    // column.
    d.order = QStringLiteral(" Group By Registro.NaturezaDesp order by 1");
    // Has no clause of its own. The period below compares Pagto with two dates, and a payment with
    // a null Pagto passes neither test, so paid payments are all that remain. If the period were
    // made optional, this choice would need its own condition.
    ListingChoice paid = item(QStringLiteral("Somente pagas"));
    ListingChoice unpaid = item(QStringLiteral("Somente não pagas"), QStringLiteral(" and (Pagamentos.Pagto is Null) "));
    // Every unpaid payment: the dates are not read.
    unpaid.turnsOff = {QStringLiteral("Periodo")};
    d.filters = {
        F::choice(QStringLiteral("RadioButton"), QString(), {paid, unpaid}, 1),
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Pagas no período de"),
                       QStringLiteral(" and (Pagamentos.Pagto >= :vDat) and (Pagamentos.Pagto <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    d.rowFigures = paymentTotal(false);
    // A reference into the declaration, so the layout is built in place and there is nothing to
    // assign back at the end.
    ReportLayout& r = d.report;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS POR NATUREZA DE DESPESA");
    r.headings = headingBand({heading("NATUREZA DA DESPESA", 0, 46), heading("VALOR", 47, 22, true), heading("MULTAS", 70, 18, true),
                              heading("ACRÉSCIMOS", 89, 20, true), heading("DEDUÇÕES", 110, 18, true),
                              heading("TRIBUTOS", 129, 18, true), heading("OUTRAS DED", 148, 20, true), heading("TOTAL", 169, 27, true)});
    r.detail = ReportBand::of({field("NATUREZADESP", 0, 46), signedAmount("VALOR", 47, 22), signedAmount("MULTAS", 70, 18),
                               signedAmount("ACRESCE1V", 89, 20), signedAmount("DEDUZ1V", 110, 18), signedAmount("DEDUZ2V", 129, 18),
                               signedAmount("OUTRADEDUCAO", 148, 20), signedAmount("TOTAL", 169, 27)});
    r.summary = footer({heading("Totais", 0, 46), signedTotal("VALOR", 47, 22), signedTotal("MULTAS", 70, 18),
                        signedTotal("ACRESCE1V", 89, 20), signedTotal("DEDUZ1V", 110, 18), signedTotal("DEDUZ2V", 129, 18),
                        signedTotal("OUTRADEDUCAO", 148, 20), signedTotal("TOTAL", 169, 27)});
    // Index 0 is "Somente pagas", the first item of RadioButton. The test is shared by the report
    // labels and the sheet lines, which each capture a copy, because they are called after this
    // function has returned.
    auto paidOnly = [](const ListingDeclaration& decl, const ListingState& s) {
        return listingValues(decl, s).value(QStringLiteral("RadioButton")).toInt() == 0;
    };
    // For unpaid payments the period is turned off, so no label is printed; showing dates there
    // would suggest a filter that was not applied.
    d.reportLabels = [paidOnly](const ListingDeclaration& decl, const ListingState& s) {
        return paidOnly(decl, s) ? QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))}
                                 : QStringList{};
    };
    d.sheetTitle = QStringLiteral("Quorvane");
    // Returns two lines in either case, so the headings below do not move when the choice changes:
    // unpaid payments get a text in place of the period.
    d.sheetLines = [paidOnly](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return QStringList{QStringLiteral("RELAÇÃO CONSOLIDADA DE PAGAMENTOS POR NATUREZA DE DESPESA"),
                           paidOnly(decl, s) ? QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))
                                             : QStringLiteral("Filtro: a serem pagas")};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MULTAS"), QStringLiteral("Multa"), V::Money, {}},
        {QStringLiteral("ACRESCE1V"), QStringLiteral("Acréscimo"), V::Money, {}},
        {QStringLiteral("DEDUZ1V"), QStringLiteral("Dedução"), V::Money, {}},
        {QStringLiteral("DEDUZ2V"), QStringLiteral("Tributo"), V::Money, {}},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), V::Money, {}},
    };
    return d;
}

// Lists the contract fines from Multas alone. This declaration sets a report but no sheet title,
// lines or columns, unlike the other listings here.
ListingDeclaration contractFinesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm83");
    d.caption = QStringLiteral("Relação de multas contratuais");
    d.panelTitle = QStringLiteral("RELAÇÃO DE MULTAS CONTRATUAIS");
    d.queryName = QStringLiteral("qMultas");
    d.select = QStringLiteral("Select * From Multas ");
    // A condition that is true for each row. The table needs no join, and this gives the filter
    // clauses, which begin with "and", a where to attach to.
    d.where = QStringLiteral(" where (1 = 1) ");
    d.order = QStringLiteral(" Order By Data, Contrato");
    d.filters = {
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Período da multa"),
                       QStringLiteral(" and (Data >= :vDat) and (Data <= :vDet)"), QStringLiteral("vDat"), QStringLiteral("vDet"),
                       {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(-30, 0)
            .emptyAsDayZero(),
        F::choice(QStringLiteral("RadioButton"), QString(),
                  {item(QStringLiteral("Multas não pagas"), QStringLiteral(" and (DtPaga is Null) ")),
                   item(QStringLiteral("Multas pagas"), QStringLiteral(" and (DtPaga is not Null) ")),
                   item(QStringLiteral("Todos as multas"))},
                  2),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    // Multas holds the year, contract and entity but not the business unit, so the units of a user
    // are checked through the contract.
    d.restrictionClause = contractOfUnitsClause("Multas");
    ReportLayout& r = d.report;
    r.title = QStringLiteral("RELAÇÃO DE MULTAS CONTRATUAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = headingBand({heading("DT DA MULTA", 0, 22), heading("CONTRATO", 24, 28), heading("ENTIDADE", 54, 70),
                              heading("VALOR", 126, 28, true), heading("DATA PAGTO", 158, 22), heading("OBSERVAÇÕES", 182, 102)});
    r.detail = ReportBand::of({field("DATA", 0, 22).formatted(QStringLiteral("dd/mm/yyyy")), field("CONTRATO", 24, 28),
                               field("ENTIDADE", 54, 70).growing(), amount("VALOR", 126, 28),
                               field("DTPAGA", 158, 22).formatted(QStringLiteral("dd/mm/yyyy")), field("OBSERVA", 182, 102).rich()});
    // The summary consists of a rule alone and closes the list; the values of the fines are not
    // added up.
    r.summary.ruleAbove = 0.3;
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // Indexed by RadioButton, so the texts follow the order of its items: unpaid, paid, all.
        // An index outside the list gives an empty text.
        static const QStringList kinds = {QStringLiteral("Multas não pagas"), QStringLiteral("Multas pagas"),
                                          QStringLiteral("Todas as multas")};
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo")) + QStringLiteral(" Multas: ")
                           + kinds.value(listingValues(decl, s).value(QStringLiteral("RadioButton")).toInt())};
    };
    return d;
}

// Lists planned payments from ProgramaPag, with data of their contract and entity. No row figures
// are set: the report and the sheet both use the stored VALOR.
ListingDeclaration programmedPaymentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm50");
    d.caption = QStringLiteral("Relação de pagamentos programados");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS PROGRAMADOS");
    d.queryName = QStringLiteral("qProgramados");
    // ProgramaPag.* supplies the payment's own columns, and the contract's type is renamed so that
    // it does not meet Entidade.Tipo under the same name.
    d.select = QStringLiteral(
        "select ProgramaPag.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, Registro.VlContInicial, "
        "Registro.TOTALCT, Registro.Moeda, registro.Tipo as TipoContrato from ProgramaPag, Registro, Entidade  ");
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (ProgramaPag.Entidade=Registro.Entidade) and "
        "(ProgramaPag.Ano=Registro.Ano) and (ProgramaPag.Contrato=Registro.Contrato) ");
    d.order = QStringLiteral("  order By ProgramaPag.Data");
    d.filters = {
        // Always applies; an empty date edit stands for day zero, so it lists nothing.
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Programados de"),
                       QStringLiteral(" and (ProgramaPag.Data >= :vDat) and (ProgramaPag.Data <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
        entityList(QStringLiteral(" and (ProgramaPag.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
    };
    d.restriction = UnitRestriction::Everyone;
    // Both values are attached by lookup and not by a join. An entity without a code, or a
    // currency without a symbol, therefore cannot remove a payment from the list, as an inner join
    // would.
    d.lookups = {{QStringLiteral("SIMBOLO"), 4, QStringLiteral("MOEDA"), QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA")},
                 {QStringLiteral("CODIGO"), 8, QStringLiteral("ENTIDADE"),
                  QStringLiteral("select ENTIDADE, CODIGO from DADOSENTIDADE where CODIGO is not null")}};
    ReportLayout& r = d.report;
    r.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS PROGRAMADOS");
    r.orientation = QPageLayout::Landscape;
    r.headings = headingBand({heading("DATA", 0, 16), heading("ANO", 18, 10), heading("CONTRATO", 30, 24), heading("ENTIDADE", 56, 60),
                              heading("CÓDIGO ENT", 118, 18), heading("UNIDADE DE NEGÓCIO", 138, 50),
                              heading("TIPO DE CONTRATO", 190, 50), heading("VALOR", 250, 34, true)});
    // The symbol takes 242 to 250 and the amount begins at 250, so the currency stands directly
    // before the figure. The row prints at the default size, with two-digit years for a date
    // column of 16.
    r.detail = ReportBand::of({field("DATA", 0, 16).formatted(QStringLiteral("dd/mm/yy")), field("ANO", 18, 10), field("CONTRATO", 30, 24),
                               field("ENTIDADE", 56, 60), field("CODIGO", 118, 18), field("UNIDADENEGOCIO", 138, 50),
                               field("TIPOCONTRATO", 190, 50), field("SIMBOLO", 242, 8), amount("VALOR", 250, 34)});
    // A second line for the same row, printed only when OBSERVA is filled, so payments without a
    // note take up no extra height.
    r.detail.lines.append(ReportLine{{heading("Observações:", 0, 24), field("OBSERVA", 26, 258).rich()}, ReportCondition::filled(QStringLiteral("OBSERVA"))});
    // Rows may have one line or two, so a fine rule marks where each payment ends.
    r.detail.ruleBelow = 0.1;
    r.summary = footer({heading("Total de pagamentos programados ............................", 120, 120), total(nullptr, "VALOR", 250, 34)});
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período de ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos Programados");
    d.sheetLines = noSheetLines;
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("VLInicial"), V::Money, QStringLiteral("Vl Inicial")},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("OBSERVA"), QStringLiteral("Observações"), V::Text, {}},
    };
    return d;
}

namespace {

// Per order: the programmed sum (every programmed payment with a value, any date) and the sums of
// the payments tied to it, each one grouped read; the figures from the rule of core/payments.
QVector<ListingRowLookup> orderSums(bool withPayments)
{
    // Two decimals for the sums read from the database. orderFigures() declares its own results
    // with four.
    auto money = [](const char* name) {
        Field f = Field::calc(QString::fromLatin1(name), FieldType::Money);
        f.scale = 2;
        return f;
    };
    ListingRowLookup programmed;
    programmed.keyFields = {QStringLiteral("NUMORDEM")};
    // Rows with a null value are left out before grouping, so an order with nothing but such rows
    // has no entry at all. Its SOMAPROGRAMADA is then null rather than 0, a difference
    // orderFigures() passes on.
    programmed.source = QStringLiteral("select NumOrdem, sum(Valor) from ProgramaPag where (Valor is not null) group by NumOrdem");
    programmed.fields = {money("SOMAPROGRAMADA")};
    // Without payments the second grouped read is skipped, and VLPAG does not exist on the row.
    // orderFigures() must therefore be given the same flag as this function.
    if (!withPayments)
        return {programmed};
    ListingRowLookup paid;
    paid.keyFields = {QStringLiteral("NUMORDEM")};
    paid.source = QStringLiteral(
        "select NumOrdem, sum(Valor), sum(Multas), sum(Acresce1v), sum(Deduz1v), sum(Deduz2v), sum(OUTRADEDUCAO) from Pagamentos "
        "where (NumOrdem is not null) group by NumOrdem");
    // These names follow the sums of the select by position, after the key. The sum of Valor is
    // called VLPAG, so it cannot be taken for the order's own value; orderFigures() hands that
    // name to paymentSumsOf().
    paid.fields = {money("VLPAG"), money("MULTAS"), money("ACRESCE1V"), money("DEDUZ1V"), money("DEDUZ2V"),
                   Field::calc(QStringLiteral("OUTRADEDUCAO"), FieldType::Float)};
    return {programmed, paid};
}

// Adds the programmed, available and, with payments, linked amounts to each order row. The name of
// the order's value is a parameter because the listings select it under different aliases: VALOR1
// in ordersListing(), VLORDEM in consolidatedOrdersListing(). It depends on the fields orderSums()
// attaches.
ListingRowFigures orderFigures(const QString& orderValueField, bool withPayments)
{
    return [orderValueField, withPayments](QueryDataset& query, const QString&) -> ListingRowCalculator {
        for (const char* name : {"VLPROGRAMADO", "VLDISPONIVEL", "VLVINCULADO"}) {
            // The calculator fills VLVINCULADO only when payments are read, so the field is not
            // declared otherwise. The name is wrapped in QByteArray to compare the text; comparing
            // two char pointers with == would compare addresses.
            if (!withPayments && QByteArray(name) == "VLVINCULADO")
                continue;
            Field f = Field::calc(QString::fromLatin1(name), FieldType::Money);
            f.scale = 4;
            f.displayFormat = QStringLiteral("#,###,###,##0.00");
            query.addCalculatedField(f);
        }
        return [orderValueField, withPayments](Dataset& d) {
            const QVariant programmed = d.value(QStringLiteral("SOMAPROGRAMADA"));
            // Stays empty when the order has no payment sum, that is, when VLPAG is null because
            // no payment is tied to it or none of them has a value.
            std::optional<PaymentSums> sums;
            if (withPayments && !d.value(QStringLiteral("VLPAG")).isNull())
                sums = paymentSumsOf(d, QStringLiteral("VLPAG"));
            // A missing programmed sum is passed as nullopt, not as zero, so the calculation can
            // tell an order with nothing programmed from one whose programmed payments add up to
            // 0.
            const OrderFigures f = computeOrderFigures(
                d.asMoney(orderValueField), programmed.isNull() ? std::nullopt : std::optional<Money>(d.asMoney(QStringLiteral("SOMAPROGRAMADA"))),
                sums);
            d.setCalculated(QStringLiteral("VLPROGRAMADO"), QVariant::fromValue(f.programmed));
            d.setCalculated(QStringLiteral("VLDISPONIVEL"), QVariant::fromValue(f.available));
            // Uses the same condition as the declaration above; setting a field that was not
            // declared must be avoided, so change both together.
            if (withPayments)
                d.setCalculated(QStringLiteral("VLVINCULADO"), QVariant::fromValue(f.linked));
        };
    };
}

} // namespace

// Lists programmed payments under their supply or service order. The join leaves out orders
// without a programmed payment; consolidatedOrdersListing() reads the orders themselves and shows
// those too.
ListingDeclaration ordersListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm70");
    d.caption = QStringLiteral("Relação de ordens de fornecimento/serviço");
    d.panelTitle = QStringLiteral("RELAÇÃO DE ORDENS FORNECIMENTO/SERVIÇO");
    d.queryName = QStringLiteral("qOrdemFornece");
    // ProgramaPag already brings NumOrdem, Data and Valor, so the order's columns get a 1 at the
    // end. VALOR is thus the programmed payment and VALOR1 the whole order, and the report uses
    // both.
    d.select = QStringLiteral(
        "select ProgramaPag.*, OrdemFornece.NumOrdem as NumOrdem1, OrdemFornece.Data as Data1, OrdemFornece.Valor as Valor1  "
        "from programapag, ordemfornece ");
    d.where = QStringLiteral(" where (ProgramaPag.NumOrdem=OrdemFornece.NumOrdem) ");
    // One group per order: two orders of one date stay apart.
    d.order = QStringLiteral(" order By OrdemFornece.Data, OrdemFornece.NumOrdem, ProgramaPag.Data");
    // The two radio items exclude each other: each turns off the filter of the other, by the
    // filter's declared name. Choosing one order therefore lists its payments of any date.
    ListingChoice period = item(QStringLiteral("Período"));
    period.turnsOff = {QStringLiteral("ComboBox1")};
    ListingChoice order = item(QStringLiteral("Ordem de fornecimento/serviço"));
    order.turnsOff = {QStringLiteral("Periodo")};
    // The number is selected twice because a code list takes a key and a text to show, and here
    // both are the order's number.
    F orderList = F::code(QStringLiteral("ComboBox1"), QStringLiteral("Ordem de fornecimento/serviço"),
                          QStringLiteral("select NumOrdem, NumOrdem as Numero from OrdemFornece order By 1"),
                          QStringLiteral(" and (ProgramaPag.NumOrdem = :vNum) "), QStringLiteral("vNum"), QStringLiteral("ComboBox1"));
    // The list has no box of its own to switch it on, since the RadioButton above decides whether
    // it applies.
    orderList.hasBox = false;
    orderList.textKey = true;
    orderList.allItem = QStringLiteral("Período");
    d.filters = {
        F::choice(QStringLiteral("RadioButton"), QString(), {period, order}, 0),
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (ProgramaPag.data >= :vDat) and (ProgramaPag.data <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
        orderList,
    };
    d.restriction = UnitRestriction::NotAdministrators;
    d.restrictionClause = contractOfUnitsClause("ProgramaPag");
    // The sum covers all programmed payments of the order, whatever their date. An order with 600
    // programmed, of which 200 fall in the period, lists rows worth 200, while its header figures
    // start from 600.
    d.rowLookups = orderSums(false);
    // VALOR1 is the value of the order. VALOR would be that of the single programmed payment on
    // the row and would give a different available amount on each line.
    d.rowFigures = orderFigures(QStringLiteral("VALOR1"), false);
    ReportLayout& r = d.report;
    r.title = QStringLiteral("RELAÇÃO DE ORDENS DE FORNECIMENTO/SERVIÇO");
    ReportGroup group;
    // The group goes by the number, not the date. Its header shows fields of the order, which are
    // equal on all its rows, and the detail shows the payments.
    group.field = QStringLiteral("NUMORDEM1");
    group.header = ReportBand::of({heading("Nº ", 0, 8), field("NUMORDEM1", 8, 24).bolded(), heading("Data:", 34, 10),
                                   field("DATA1", 44, 22).formatted(QStringLiteral("dd/mm/yyyy")), heading("Valor:", 68, 12),
                                   field("VALOR1", 80, 30).formatted(kSignedAmount), heading("Valor disponível:", 112, 30),
                                   field("VLDISPONIVEL", 142, 30).formatted(kSignedAmount)});
    group.header.lines.append(ReportLine{{heading("ANO", 0, 12), heading("CONTRATO", 14, 30), heading("ENTIDADE", 46, 80),
                                          heading("VALOR", 128, 30, true), heading("DT PAGTO", 162, 30)},
                                         {}});
    group.header.background = QColor(0xd9, 0xd9, 0xd9);
    // Adds the rows listed, so under a period filter it can be lower than the programmed sum
    // behind the available value in the header.
    group.footer = footer({heading("Total programado...............", 46, 80), signedTotal("VALOR", 128, 30)});
    r.groups.append(group);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 30), field("ENTIDADE", 46, 80), signedAmount("VALOR", 128, 30),
                               field("PAGTO", 162, 30).formatted(QStringLiteral("dd/mm/yyyy"))});
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // Index 1 is the choice of a single order, for which the period is off; the label then
        // names the order instead of the dates.
        if (listingValues(decl, s).value(QStringLiteral("RadioButton")).toInt() == 1)
            return QStringList{QStringLiteral("Número da ordem de fornecimento/serviço: ")
                               + listingValues(decl, s).value(QStringLiteral("ComboBox1")).toString()};
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Relação de ordens de fornecimento/serviços");
    d.excelSheetTitle = QStringLiteral("Quorvane - Relação de ordens de fornecimento/serviço");
    // Calc keeps the order's number a row lower than Excel; the headings follow in row 5 (Calc)
    // and row 4 (Excel) either way.
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout layout) {
        // In both branches Calc gets two lines and Excel one, with an empty line filling the
        // difference. A change that returns another number of lines for one choice would move the
        // headings for that choice only.
        const ListingValues v = listingValues(decl, s);
        if (v.value(QStringLiteral("RadioButton")).toInt() == 1) {
            const QString number = QStringLiteral("Número da ordem de fornecimento/serviço: ") + v.value(QStringLiteral("ComboBox1")).toString();
            return layout == SheetLayout::Calc ? QStringList{QString(), number} : QStringList{number};
        }
        const QString line = QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"));
        return layout == SheetLayout::Calc ? QStringList{line, QString()} : QStringList{line};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("PAGTO"), QStringLiteral("Dt Pagto"), V::Date, {}},
    };
    return d;
}

// One row per order, read from OrdemFornece without joins. Orders with nothing programmed or paid
// are therefore listed as well; their figures come from the two lookups and the calculator.
ListingDeclaration consolidatedOrdersListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm73");
    d.caption = QStringLiteral("Relação consolidada de ordens de fornecimento/serviço");
    d.panelTitle = QStringLiteral("RELAÇÃO CONSOLIDADA DE OF/OS");
    d.queryName = QStringLiteral("qOrdemFornece");
    // The value is renamed VlOrdem, the name given to orderFigures() below and used by the report
    // and the sheet.
    d.select = QStringLiteral("select NumOrdem, Data, Valor as VlOrdem from OrdemFornece");
    d.where = QStringLiteral(" where (1 = 1) ");
    d.order = QStringLiteral(" order by Data, NumOrdem");
    // The period applies to the date of the order only. The programmed and paid sums have no date
    // condition, so a payment made after the period still counts for its order.
    d.filters = {
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"), QStringLiteral(" and (data >= :vdat) and (data <= :vDet) "),
                       QStringLiteral("vdat"), QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
    };
    // Orders belong to no contract: their sums count every contract's rows.
    d.restriction = UnitRestriction::None;
    // Both calls need the same true flag: the calculator reads VLPAG and the other payment sums,
    // which exist only when the second lookup is included.
    d.rowLookups = orderSums(true);
    d.rowFigures = orderFigures(QStringLiteral("VLORDEM"), true);
    ReportLayout& r = d.report;
    r.title = QStringLiteral("RELAÇÃO CONSOLIDADA DE ORDENS DE FORNECIMENTO/SERVIÇO");
    r.headings = headingBand({heading("Nº ORDEM", 0, 24), heading("DATA", 26, 22), heading("VL DA ORDEM", 50, 34, true),
                              heading("VL PROGRAMADO", 86, 34, true), heading("VL VINCULADO", 122, 34, true),
                              heading("VL DISPONÍVEL", 158, 38, true)});
    r.detail = ReportBand::of({field("NUMORDEM", 0, 24), field("DATA", 26, 22).formatted(QStringLiteral("dd/mm/yyyy")),
                               signedAmount("VLORDEM", 50, 34), signedAmount("VLPROGRAMADO", 86, 34), signedAmount("VLVINCULADO", 122, 34),
                               signedAmount("VLDISPONIVEL", 158, 38)});
    // Each order is a single row, so its value and its three figures can be added without counting
    // an order twice.
    r.summary = footer({heading("Totais", 0, 24), signedTotal("VLORDEM", 50, 34), signedTotal("VLPROGRAMADO", 86, 34),
                        signedTotal("VLVINCULADO", 122, 34), signedTotal("VLDISPONIVEL", 158, 38)});
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane");
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return QStringList{QStringLiteral("Relação consolidada de ordens de fornecimento"),
                           QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("NUMORDEM"), QStringLiteral("Nº Ordem"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("VLORDEM"), QStringLiteral("Vl da ordem"), V::Money, QStringLiteral("Vl ordem")},
        {QStringLiteral("VLPROGRAMADO"), QStringLiteral("Vl programado"), V::Money, {}},
        {QStringLiteral("VLVINCULADO"), QStringLiteral("Vl vinculado"), V::Money, {}},
        {QStringLiteral("VLDISPONIVEL"), QStringLiteral("Vl disponível"), V::Money, {}},
    };
    return d;
}

// Each entry passes the function itself, not its result, so a declaration is built when that
// function is called. The form name and the caption repeat those set inside the declaration and
// have to be changed in both places. A new listing must be added here to become part of the
// module.
ListingModule paymentListings()
{
    return {
        {QStringLiteral("TForm112"), QStringLiteral("Relação de notas de empenho por período"), notesByPeriodListing, {}},
        {QStringLiteral("TForm113"), QStringLiteral("Notas de empenho para contratos ativos"), activeContractNotesListing, {}},
        {QStringLiteral("TForm54"), QStringLiteral("Relação de pagamentos"), paymentsListing, {}},
        {QStringLiteral("TForm71"), QStringLiteral("Relação de pagamentos por data da NF"), paymentsByInvoiceDateListing, {}},
        {QStringLiteral("TForm72"), QStringLiteral("Relação de pagamentos consolidado"), consolidatedPaymentsListing, {}},
        {QStringLiteral("TForm121"), QStringLiteral("Relação de pagamentos (Plano de Contas)"), accountPaymentsListing, {}},
        {QStringLiteral("TForm74"), QStringLiteral("Pagamentos pela natureza da despesa"), paymentsByNatureListing, {}},
        {QStringLiteral("TForm83"), QStringLiteral("Relação de multas contratuais"), contractFinesListing, {}},
        {QStringLiteral("TForm50"), QStringLiteral("Relação de pagamentos programados"), programmedPaymentsListing, {}},
        {QStringLiteral("TForm70"), QStringLiteral("Relação de ordens de fornecimento/serviço"), ordersListing, {}},
        {QStringLiteral("TForm73"), QStringLiteral("Relação consolidada de ordens de fornecimento/serviço"), consolidatedOrdersListing, {}},
    };
}
