/*
 * Builds the declaration of the ABC curve listing and the layout of its printed report. The module
 * entry points at abcCurveListing, which puts together the query pieces, the three list filters
 * and the layout from abcCurveReport. The ranking itself is done by the query: TOTALCT descending
 * decides the row order, and the report turns the row number into position and class. Changing the
 * order clause therefore changes what the report says about a contract, not just its place on the
 * page.
 */
#include "AbcCurveListings.h"

#include "listings/AbcCurve.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

namespace {

using F = ListingFilter;

// The columns asked for here, ANO and TOTALCT, must stay in the select of abcCurveListing.
QVariant at(const Dataset& d, int row, const QString& field)
{
    return d.value(row, d.fieldIndex(field));
}

// Starts from an empty label and hangs a function on it that gets the dataset and the row, so the
// text can depend on the row's place as well as on its fields.
ReportItem computed(double left, double width, const QString& caption, std::function<QString(const Dataset&, int)> compute)
{
    ReportItem i = ReportItem::label(QString(), left, width);
    i.caption = caption;
    i.compute = std::move(compute);
    return i;
}

// Each contract takes two lines. Neighbouring columns leave a gap of 1: CONTRATO starts at 37 with
// width 40 and ends at 77, so ENTIDADE starts at 78.
ReportLayout abcCurveReport()
{
    ReportLayout r;
    r.title = QStringLiteral("CURVA ABC");
    r.orientation = QPageLayout::Landscape;

    // The rows come ranked, so a row's place in the list is its position.
    ReportItem curva = computed(0, 8, QString(), [](const Dataset& d, int row) {
        // Rows count from 0, positions from 1: the first of 40 rows asks for curva(1, 40). Both
        // numbers come from the filtered rows, so narrowing a filter can move a contract to
        // another class.
        return AbcCurve::curva(row + 1, d.recordCount());
    });
    curva.bold = true;
    ReportItem posicao = computed(9, 14, QString(), [](const Dataset&, int row) { return QString::number(row + 1); });
    // A year or a value that is not above zero prints empty.
    ReportItem ano = computed(24, 12, QStringLiteral("ANO"), [](const Dataset& d, int row) {
        const QVariant v = at(d, row, QStringLiteral("ANO"));
        return !v.isNull() && v.toLongLong() > 0 ? v.toString() : QString();
    });
    ReportItem valor = computed(234, 50, QStringLiteral("VL CONTRATUAL"), [](const Dataset& d, int row) {
        const std::optional<Money> v = moneyFromValue(at(d, row, QStringLiteral("TOTALCT")));
        return v && *v > Money() ? Formats::number(*v, QStringLiteral("#,0.00;(#,0.00)")) : QString();
    });
    // Must come before the lines below, which take copies of the items.
    valor.right();
    r.detail.lines = {
        ReportLine{{curva, posicao, ano,
                    ReportItem::value(QStringLiteral("CONTRATO"), 37, 40, QStringLiteral("CONTRATO")).bolded(),
                    ReportItem::value(QStringLiteral("ENTIDADE"), 78, 155, QStringLiteral("ENTIDADE")), valor},
                   {}},
        ReportLine{{ReportItem::value(QStringLiteral("TIPO"), 24, 60, QStringLiteral("TIPO")),
                    ReportItem::value(QStringLiteral("NATUREZADESP"), 85, 60, QStringLiteral("NATUREZA DA DESPESA")),
                    ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 146, 70, QStringLiteral("UNIDADE DE NEGÓCIA")),
                    ReportItem::value(QStringLiteral("DTINICIO"), 217, 22, QStringLiteral("DI INÍCIO"))
                        .formatted(QStringLiteral("dd/mm/yyyy")),
                    ReportItem::value(QStringLiteral("DTFINAL"), 240, 22, QStringLiteral("DI TÉRIMINO"))
                        .formatted(QStringLiteral("dd/mm/yyyy"))},
                   {}},
    };
    r.detail.ruleBelow = 0.1;
    return r;
}

} // namespace

ListingDeclaration abcCurveListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm108");
    d.caption = QStringLiteral("Curva ABC");
    d.panelTitle = QStringLiteral("CURVA ABC");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("TblCurva");
    // The pieces carry their own spaces at the joins, and the fixed where lets each filter clause
    // begin with "and".
    d.select = QStringLiteral("select ANO, CONTRATO, ENTIDADE, TIPO, DTINICIO, DTFINAL, UNIDADENEGOCIO, TOTALCT, NATUREZADESP, "
                              "ATIVO from Registro ");
    // Closed contracts are never ranked.
    d.where = QStringLiteral(" where (ATIVO<> 1) ");
    // Contracts of equal value have no second sort key, so the database decides which gets the
    // better position.
    d.order = QStringLiteral(" ORDER BY TOTALCT DESC");
    ListingFilter units = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"),
                                  QStringLiteral("Todas as unidades de negócio"),
                                  QStringLiteral("Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO "
                                                 "FROM RESTRITO where USUARIO = :USUARIO) order By Unidade"),
                                  QStringLiteral(" and (UNIDADENEGOCIO = :unidade)"), QStringLiteral("unidade"), 2,
                                  QStringLiteral("SpeedButton4"));
    // This source query has a :USUARIO parameter, which the other two lists lack.
    units.sourceRestricted = true;
    d.filters = {
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                QStringLiteral("select TIPO from TIPO order by tipo"), QStringLiteral(" and (TIPO = :tipo)"),
                QStringLiteral("tipo"), 5, QStringLiteral("SpeedButton3")),
        units,
        F::list(QStringLiteral("ComboBox5"), QStringLiteral("Natureza de despesa"), QStringLiteral("Todas as naturezas de despesa"),
                QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp"),
                QStringLiteral(" and (NATUREZADESP = :natureza)"), QStringLiteral("natureza"), 3,
                QStringLiteral("SpeedButton7")),
    };
    // Limits the contracts by the same RESTRITO lookup that limits the unit list; keep the two in
    // step.
    d.restrictionClause = QStringLiteral(
        " and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
    d.report = abcCurveReport();
    // No lines under the title: the ranking has no period.
    d.reportLabels = [](const ListingDeclaration&, const ListingState&) { return QStringList(); };
    return d;
}

// The form name and caption repeat those set in abcCurveListing, so change them together.
ListingModule abcCurveListings()
{
    return {{QStringLiteral("TForm108"), QStringLiteral("Curva ABC"), &abcCurveListing, {}}};
}
