/*
 * Declares the listing of contracts with their total, the amount used and the amount still
 * available. Nothing is queried here: usedAvailableListing fills one ListingDeclaration with the
 * SQL, the filters, the report page and the sheet columns, and the functions stored in it are
 * called later with the window's current state. The printed totals end with an overall index
 * worked out from the summed amounts. usedAvailableListings then offers the declaration as a
 * module entry.
 */
#include "UsedAvailableListings.h"
#include "ListingItems.h"

#include "calc/BalanceRules.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

using listing::caption;
using listing::listText;
using listing::ticked;

namespace {

using F = ListingFilter;
using V = SheetValue;

// The part after the semicolon is for negative amounts and keeps their minus sign, so an overspent
// contract is not mistaken for one with money left. Rows and totals share the pattern.
const QString kSignedAmount = QStringLiteral("#,0.00;-#,0.00");

ReportItem amount(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width).right().formatted(kSignedAmount);
}

// Callers pass the same field, left edge and width as for the column above, so that each total
// stands under its own amounts.
ReportItem total(const QString& field, double left, double width)
{
    return ReportItem::sum(QString(), field, left, width).formatted(kSignedAmount).bolded();
}

// A missing column, given as -1, and a null both count as an empty amount, the value the sums
// start from, so one incomplete contract does not spoil the total.
Money moneyAt(const Dataset& d, int row, int column)
{
    const QVariant v = column >= 0 ? d.value(row, column) : QVariant();
    if (v.isNull() || !v.isValid())
        return Money();
    // A number beyond the amounts held is an overflow, not 0.
    return moneyFromValue(v).value_or(Money());
}

// Columns follow one another with a gap of 1: 0 + 28 leads to 29, 29 + 24 to 54, 54 + 60 to 115,
// 115 + 68 to 184, 184 + 26 to 211, 211 + 24 to 236, 236 + 26 to 263, and the last ends at 284.
// Headings, rows and totals each write these places out, so they must be moved together.
ReportLayout usedAvailableReport()
{
    ReportLayout r;
    // The window's own subject: the contract validity listing bears another title.
    r.title = QStringLiteral("RELATÓRIO: UTILIZADO E DISPONÍVEL");
    r.orientation = QPageLayout::Landscape;
    // The note explaining the abbreviation ends at 204 + 80 = 284, the same right edge as the IRF
    // column, 263 + 21.
    ReportItem note = ReportItem::label(QStringLiteral("IRF - Índice de Realização Financeira"), 204, 80).right();
    r.headings.lines.append(ReportLine{{note}, {}});
    r.headings.lines.append(ReportLine{{caption(QStringLiteral("CONTRATO"), 0, 28), caption(QStringLiteral("DT CELEBRADO"), 29, 24),
                                        caption(QStringLiteral("UNIDADE CONTRATUAL"), 54, 60), caption(QStringLiteral("ENTIDADE"), 115, 68),
                                        caption(QStringLiteral("VL CONTRATUAL"), 184, 26, true),
                                        caption(QStringLiteral("VL UTILIZADO"), 211, 24, true),
                                        caption(QStringLiteral("VL DISPONÍVEL"), 236, 26, true), caption(QStringLiteral("IRF"), 263, 21, true)},
                                       {}});
    // A size below the rows, so that the headings fit over the amount columns.
    r.headings.pointSize = 7;
    r.headings.ruleBelow = 0.2;
    ReportItem signedOn = ReportItem::value(QStringLiteral("DATACELEBRA"), 29, 24).formatted(QStringLiteral("dd/mm/yyyy"));
    signedOn.align = Qt::AlignHCenter;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 28), signedOn,
                               ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 54, 60),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 115, 68), amount(QStringLiteral("TOTALCT"), 184, 26),
                               amount(QStringLiteral("TOTUTILIZADO"), 211, 24), amount(QStringLiteral("VALOR"), 236, 26),
                               ReportItem::value(QStringLiteral("IRF"), 263, 21).right().formatted(QStringLiteral("0.00 %"))});
    // The label's own text is empty because compute supplies it. The row number is ignored, as the
    // figure is taken over the whole dataset.
    ReportItem overall = ReportItem::label(QString(), 263, 21).right().bolded();
    overall.compute = [](const Dataset& d, int) { return overallRealizationText(d); };
    r.summary = ReportBand::of({caption(QStringLiteral("Totais............................................."), 0, 114),
                                total(QStringLiteral("TOTALCT"), 184, 26), total(QStringLiteral("TOTUTILIZADO"), 211, 24),
                                total(QStringLiteral("VALOR"), 236, 26), overall});
    r.summary.ruleAbove = 0.3;
    return r;
}

// The sheet carries fields that the page has no room for, such as the nature of the expense, the
// start and end dates and the place. In turn it leaves out the signing date and the index, which
// only the page shows.
QVector<SheetColumn> usedAvailableColumns()
{
    return {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de contrato"), V::Text, QStringLiteral("Tipo contrato")},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), V::Date, {}},
        {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, {}},
        {QStringLiteral("VLINICIAL"), QStringLiteral("Vl prev mensal"), V::Money, {}},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("ATIVO"), QStringLiteral("Ativo"), V::Integer, {}},
        {QStringLiteral("LOCAL"), QStringLiteral("Local"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, QStringLiteral("Unidade de Negócio")},
        {QStringLiteral("TOTUTILIZADO"), QStringLiteral("Total utilizado"), V::Money, QStringLiteral("Total Utilizado")},
        {QStringLiteral("VALOR"), QStringLiteral("Disponível"), V::Float, {}},
    };
}

// The period is found through the declaration by its box name, so renaming CheckBox1 in the
// filters means changing it here as well. The caller chooses the words between the two dates.
QString dates(const ListingDeclaration& d, const ListingState& s, const QString& between)
{
    const ListingFilterValue v = s.values.value(d.indexOf(QStringLiteral("CheckBox1")));
    return Formats::date(v.from) + between + Formats::date(v.to);
}

} // namespace

// The index comes from the two sums, not from an average of the rows. With one contract of 100
// fully used and another of 900 untouched, it is taken from 100 over 1000, whereas averaging would
// give the small contract as much weight as the large one.
QString overallRealizationText(const Dataset& d)
{
    const int totalCt = d.fieldIndex(QStringLiteral("TOTALCT"));
    const int used = d.fieldIndex(QStringLiteral("TOTUTILIZADO"));
    Money contractSum, usedSum;
    for (int r = 0; r < d.recordCount(); ++r) {
        contractSum += moneyAt(d, r, totalCt);
        usedSum += moneyAt(d, r, used);
    }
    // Checked before raw() is read, since a sum that has overflowed holds no amount worth
    // comparing or dividing.
    if (!contractSum.isValid() || !usedSum.isValid())
        return Money::overflowText();
    // An empty list or a total of zero or less would leave nothing valid to divide by, so a plain
    // zero with five decimals and no percent sign is returned.
    if (contractSum.raw() <= 0)
        return Formats::number(0.0, QStringLiteral("0.00000"));
    return Formats::number(realizationIndex(usedSum, contractSum), QStringLiteral("#,##0.00")) + QStringLiteral(" %");
}

// Each placeholder in a filter's clause must match the name given beside it, such as vDat or
// encerrados. The period casts DataCelebra to a date, so a contract signed in the afternoon of the
// last day still falls within it. In the two exclusions a null Ativo becomes 0, which differs from
// both 1 and 999.
ListingDeclaration usedAvailableListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm86");
    d.caption = QStringLiteral("Relação valor utilizado e disponível");
    d.panelTitle = QStringLiteral("RELATÓRIO: UTILIZADO E DISPONÍVEL");
    d.printCaption = QStringLiteral("Imprimir");
    d.exportCaption = QStringLiteral("Exporta planilha");
    d.queryName = QStringLiteral("qRegistros");
    // The where clause is there from the start, so each filter's text can begin with " and"
    // whichever boxes are ticked. It also keeps contracts without a signing date out of the
    // listing.
    d.select = QStringLiteral("Select * From Registro where (DataCelebra is not null)");
    // The order is held apart from the select because the filter clauses have to come before it;
    // the leading blank separates it from whatever precedes it.
    d.order = QStringLiteral(" Order By Contrato");
    // A contract without a phase is neither closed nor suspended: the exclusions keep it.
    d.filters = {
        F::period(QStringLiteral("CheckBox1"), QStringLiteral("Período"),
                  QStringLiteral(" and (cast(DataCelebra as date) >= :vDat) and (cast(DataCelebra as date) <= :vDet)"),
                  QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .withBox(QStringLiteral("Todos"), true)
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        F::code(QStringLiteral("CheckBox2"), QStringLiteral("Fase em que se encontra o contrato"),
                QStringLiteral("select NUMERO, FASE from FASES order by FASE"), QStringLiteral(" and (Ativo = :nAtivo)"),
                QStringLiteral("nAtivo"), QStringLiteral("DBLookupComboBox1"))
            .withBox(QString(), true)
            .whenUnpicked(ListingFilter::Unpicked::LastPicked),
        F::check(QStringLiteral("CheckBox3"), QStringLiteral("Não considerar contratos encerrados"),
                 QStringLiteral(" and (coalesce(Ativo, 0) <> :encerrados)"))
            .binding(QStringLiteral("encerrados"), 1),
        F::check(QStringLiteral("CheckBox4"), QStringLiteral("Não considerar contratos suspensos"),
                 QStringLiteral(" and (coalesce(Ativo, 0) <> :suspensos)"))
            .binding(QStringLiteral("suspensos"), 999),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    d.rowFigures = contractListBalanceFigures();
    // The print shows an empty list; the sheet needs rows and says nothing without them.
    d.messages.emptyStopsExport = true;

    d.report = usedAvailableReport();
    // The function captures nothing and works on the declaration and state passed to it, so it
    // stays valid after the local d has been returned and copied.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período: ") + dates(decl, s, QStringLiteral(" a "))};
    };

    d.sheetTitle = QStringLiteral("Quorvane - Relatório UtilizadosxDisponíveis");
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout layout) {
        const QString period = ticked(decl, s, QStringLiteral("CheckBox1"))
            ? QStringLiteral("Período: ") + dates(decl, s, layout == SheetLayout::Calc ? QStringLiteral(" ") : QStringLiteral(" a "))
            : QStringLiteral("Período: Todos");
        const QString phase = ticked(decl, s, QStringLiteral("CheckBox2"))
            ? QStringLiteral("Fase: ") + listText(decl, s, QStringLiteral("CheckBox2"))
            : QStringLiteral("Fase: Todas as fases");
        return QStringList{period, phase};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = usedAvailableColumns();
    return d;
}

// The entry holds the address of usedAvailableListing rather than its result, so listing the
// module does not build the declaration. The form name is written both here and in the
// declaration, and the two must stay the same.
ListingModule usedAvailableListings()
{
    return {
        {QStringLiteral("TForm86"), QStringLiteral("Relação sintética de contratos (Valor utilizado e disponível)"),
         &usedAvailableListing, {}},
    };
}
