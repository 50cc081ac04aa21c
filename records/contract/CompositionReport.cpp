/*
 * Reads the composition rows of one contract and lays them out as a report grouped by managing
 * unit with a grand total. preview() ties the parts together: query() opens the rows, layout()
 * describes the bands, and previewReport() receives both with the company header. The amounts are
 * formatted by callbacks stored in the report items, which run against the dataset while the
 * report is rendered. Grouping depends on the order set in the query, so the sort and the group
 * field must change together.
 */
#include "CompositionReport.h"

#include "ListingReport.h"
#include "ReportRenderer.h"
#include "db/Dataset.h"
#include "values/Formats.h"

#include <QSqlDatabase>

namespace CompositionReport {

namespace {

// "$#,0.00;-$#,0.00".
QString dollars(const Money& m)
{
    // The sign goes before the currency symbol, so the amount is formatted without it: minus 5
    // gives "-$" followed by the formatted 5.
    return (m.isNegative() ? QStringLiteral("-$") : QStringLiteral("$")) + Formats::amount(m.abs());
}

// A null or unreadable amount counts as zero, both in its own line and in the totals.
Money valueAt(const Dataset& d, int row, const QString& field)
{
    return moneyFromValue(d.value(row, d.fieldIndex(field))).value_or(Money());
}

ReportItem amount(const QString& field, double left)
{
    ReportItem i = ReportItem::value(field, left, 40).right();
    // The field name is captured by value because the callback outlives this call.
    i.compute = [field](const Dataset& d, int row) { return dollars(valueAt(d, row, field)); };
    return i;
}

// The summary's total of a column over every row.
ReportItem total(const QString& field, double left)
{
    ReportItem i = ReportItem::value(field, left, 40).right().bolded();
    // Ignores the row it is given and walks the whole dataset: rows of 100, null and 50 give 150.
    i.compute = [field](const Dataset& d, int) {
        Money sum;
        for (int r = 0; r < d.recordCount(); ++r)
            sum += valueAt(d, r, field);
        return dollars(sum);
    };
    return i;
}

} // namespace

std::unique_ptr<QueryDataset> query(const QString& connectionName, const QVariant& ano, const QString& contrato,
                                    const QString& entidade, QString* error)
{
    // The left join keeps items whose unit has no match. The totals count on at most one
    // UNIDADENEGOCIO row per UNIDADE, since a second match would repeat the item.
    auto q = std::make_unique<QueryDataset>(QStringLiteral(
        "select c.UNIDADEGESTORA, c.ITEM, c.VALORI, c.VALORA, u.CODIGOUNIDADE from COMPOSICAO2 c "
        "left join UNIDADENEGOCIO u on u.UNIDADE = c.UNIDADEGESTORA "
        "where c.ANO = :ANO and c.CONTRATO = :CONTRATO and c.ENTIDADE = :ENTIDADE order by c.UNIDADEGESTORA, c.ITEM"));
    q->setObjectName(QStringLiteral("qCompoe"));
    q->setConnectionName(connectionName);
    q->setParam(QStringLiteral("ANO"), ano);
    q->setParam(QStringLiteral("CONTRATO"), contrato);
    q->setParam(QStringLiteral("ENTIDADE"), entidade);
    if (!q->open(Dataset::ErrorPolicy::Quiet)) {
        // The message is copied here because the dataset that holds it is destroyed on return.
        if (error)
            *error = q->lastError().message;
        return nullptr;
    }
    return q;
}

ReportLayout layout()
{
    ReportLayout l;
    l.title = QStringLiteral("COMPOSIÇÃO DO VALOR CONTRATUAL");
    ReportGroup unit;
    // Rows of one unit must be adjacent for this group, which the query's order by ensures.
    unit.field = QStringLiteral("UNIDADEGESTORA");
    unit.header.lines.append(ReportLine{{ReportItem::value(QStringLiteral("CODIGOUNIDADE"), 0, 25).bolded(),
                                         ReportItem::value(QStringLiteral("UNIDADEGESTORA"), 27, 160).bolded()}});
    // The headings use the same left edge and width as the amounts below: 105 to 145 and 150 to
    // 190, both right-aligned.
    unit.header.lines.append(ReportLine{{ReportItem::label(QStringLiteral("ITEM"), 0, 100).bolded(),
                                         ReportItem::label(QStringLiteral("VL ORIGINAL"), 105, 40).bolded().right(),
                                         ReportItem::label(QStringLiteral("VL CONTRATUAL"), 150, 40).bolded().right()}});
    unit.header.pointSize = 9;
    unit.header.ruleAbove = 0.2;
    l.groups.append(unit);
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("ITEM"), 0, 100).growing(), amount(QStringLiteral("VALORI"), 105),
                               amount(QStringLiteral("VALORA"), 150)});
    l.detail.pointSize = 9;
    l.summary = ReportBand::of({ReportItem::label(QStringLiteral("TOTAL GERAL................................."), 0, 100).bolded(),
                                total(QStringLiteral("VALORI"), 105), total(QStringLiteral("VALORA"), 150)});
    l.summary.pointSize = 9;
    l.summary.ruleAbove = 0.3;
    return l;
}

bool preview(const QString& connectionName, const QVariant& ano, const QString& contrato, const QString& entidade,
             QWidget* parent, QString* error)
{
    // The rows are owned here and stay alive until previewReport() returns.
    const std::unique_ptr<QueryDataset> rows = query(connectionName, ano, contrato, entidade, error);
    if (!rows)
        return false;
    // The false keeps Qt from opening the connection at this point; the query above has already
    // used it.
    ReportHeader header = companyReportHeader(QSqlDatabase::database(connectionName, false));
    header.labels = {QStringLiteral("ANO: ") + ano.toString(), QStringLiteral("CONTRATO: ") + contrato,
                     QStringLiteral("ENTIDADE: ") + entidade};
    // A false result from here leaves *error untouched; that text comes from query() alone.
    return previewReport(layout(), *rows, header, parent);
}

} // namespace CompositionReport
