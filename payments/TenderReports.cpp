/*
 * Supplies the rows and page layouts of three tender reports, which a caller pairs up for preview:
 * lots with products, awards by participant, and tenders of a period. The row functions pass their
 * SQL and bound values through openRows(), while the layout functions only describe bands and
 * refer to columns by name. Each layout therefore depends on its query for column names and
 * aliases, and the grouped ones also on its sort order. Nothing is cached: each call opens a new
 * dataset or builds a new layout.
 */
#include "TenderReports.h"

#include "ListingReport.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>

namespace TenderReports {

namespace {

// Quantities show three decimals and money two. The part after the semicolon is the pattern for
// negative numbers, with its minus sign written out.
const QString kQuantity = QStringLiteral("#,0.000;-#,0.000");
const QString kValue = QStringLiteral("#,0.00;-#,0.00");

// The connection and the parameters are set before open(), since the statement runs there with
// whatever is bound at that moment.
std::unique_ptr<QueryDataset> openRows(const QString& connectionName, const QString& sql, const QVariantMap& params)
{
    auto q = std::make_unique<QueryDataset>(sql);
    q->setConnectionName(connectionName);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->setParam(it.key(), it.value());
    // A statement that cannot be read leaves the report without rows.
    q->open(Dataset::ErrorPolicy::Quiet);
    // The dataset is returned whether or not open() succeeded, so callers get a non-null pointer
    // and may dereference it without a check.
    return q;
}

// "Data/Hora abertura: 10/03/2026 às 14:30:00": the lot's own date and its time in the
// system's long time format.
QString openingText(const Dataset& rows, int row)
{
    // Both aliases come from the left join in lotsRows() and are null for a lot without an opening
    // record. Such a date is invalid and prints as nothing, and the time is skipped, leaving
    // "Data/Hora abertura:  às ". In Qt's date pattern the month is the capital MM; lower-case mm
    // would mean minutes.
    const QDate date = rows.value(row, rows.fieldIndex(QStringLiteral("DATAABERTURA"))).toDate();
    const QVariant hora = rows.value(row, rows.fieldIndex(QStringLiteral("HORAABERTURA")));
    QString text = QStringLiteral("Data/Hora abertura: ") + (date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    text += QStringLiteral(" às ");
    if (hora.isValid() && !hora.isNull()) {
        // A time of day has no zone: the long format without its zone name.
        QString format = QLocale().timeFormat(QLocale::LongFormat);
        // Removing the zone letters can leave a space behind, which trimmed() takes off: "HH:mm:ss
        // t" becomes "HH:mm:ss ", then "HH:mm:ss", and 14:30 prints as 14:30:00.
        format.remove(QLatin1Char('t')).remove(QLatin1Char('T'));
        text += hora.toTime().toString(format.trimmed());
    }
    return text;
}

// Builds a bold column heading. Pass right = true over numeric columns, so that the heading lines
// up with the right-aligned figures below it.
ReportItem head(const QString& text, double left, double width, bool right = false)
{
    ReportItem i = ReportItem::label(text, left, width).bolded();
    if (right)
        i.align = Qt::AlignRight;
    return i;
}

} // namespace

// The left join keeps lots that have no opening record yet. It matches on tender and lot together,
// because a lot number alone could pick up another tender's date. Sorting by lot first keeps each
// lot's products together for the LOTE group in lotsLayout().
std::unique_ptr<QueryDataset> lotsRows(const QString& connectionName, const QString& numero)
{
    return openRows(connectionName,
                    QStringLiteral("select l.*, d.DATA as DATAABERTURA, d.HORA as HORAABERTURA from lotelicita l "
                                   "left join datalicita d on (d.NUMERO = l.NUMERO) and (d.LOTE = l.LOTE) "
                                   "where (l.Numero = :vNumero) order By l.Lote, l.Produto"),
                    {{QStringLiteral("vNumero"), numero}});
}

// Works on the rows of lotsRows(). Headings and detail items repeat the same left and width
// figures, so a column moved in one place must be moved in the other; the last one starts at 167
// and is 28 wide, ending at 195.
ReportLayout lotsLayout()
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE LOTES E PRODUTOS DA LICITAÇÃO");
    ReportGroup lot;
    lot.field = QStringLiteral("LOTE");
    ReportItem number = ReportItem::value(QStringLiteral("LOTE"), 0, 50).prefixed(QStringLiteral("Lote nº ")).bolded();
    ReportItem opening = ReportItem::label(QString(), 55, 140);
    // This item has no fixed text: openingText() works it out from the dataset row, because it
    // joins two columns and has to cope with nulls.
    opening.compute = openingText;
    lot.header.lines.append(ReportLine{{number, opening}, {}});
    lot.header.lines.append(ReportLine{{head(QStringLiteral("PRODUTO"), 0, 90), head(QStringLiteral("QTDADE"), 92, 25, true),
                                        head(QStringLiteral("UNID"), 120, 15), head(QStringLiteral("VL UNITÁRIO"), 137, 28, true),
                                        head(QStringLiteral("VL TOTAL"), 167, 28, true)},
                                       {}});
    lot.header.pointSize = 9;
    lot.header.ruleAbove = 0.2;
    l.groups.append(lot);
    // The unit value and total stay blank: the notice's list is filled in by hand.
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("PRODUTO"), 0, 90).growing(),
                               ReportItem::value(QStringLiteral("QUANTIDADE"), 92, 25).formatted(kQuantity).right(),
                               ReportItem::value(QStringLiteral("UNIDADE"), 120, 15)});
    l.detail.pointSize = 9;
    return l;
}

std::unique_ptr<QueryDataset> participantsRows(const QString& connectionName, const QString& numero,
                                               const QString& lote, const QString& entidade)
{
    // A product with a null quantity or value multiplies to null; coalesce turns that into 0, so
    // the line and the totals still have a number. For example, 10 at 2.50 gives 25.00, and 10
    // with no value gives 0.00.
    QString sql = QStringLiteral("select l.*, coalesce(l.QUANTIDADE * l.VALOR, 0) as TOTALITEM from lotelicita l "
                                 "where (l.Numero = :vNumero) and (l.Lote = :vLote) ");
    QVariantMap params{{QStringLiteral("vNumero"), numero}, {QStringLiteral("vLote"), lote}};
    // The condition and its parameter are added together, so the statement has no placeholder left
    // unbound when all entities are wanted.
    if (!entidade.isEmpty()) {
        sql += QStringLiteral(" and (l.Entidade = :vEntidade)");
        params.insert(QStringLiteral("vEntidade"), entidade);
    }
    // Sorting by entity is needed for the ENTIDADE group in participantsLayout(): scattered rows
    // would split one participant into several groups, each with a partial total.
    sql += QStringLiteral(" order By l.Entidade, l.Produto");
    return openRows(connectionName, sql, params);
}

ReportLayout participantsLayout()
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE LICITAÇÕES x PARTICIPANTES");
    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.header.lines.append(ReportLine{{ReportItem::value(QStringLiteral("ENTIDADE"), 0, 195).bolded()}, {}});
    entity.header.lines.append(ReportLine{{head(QStringLiteral("PRODUTO"), 0, 90), head(QStringLiteral("QTDADE"), 92, 25, true),
                                           head(QStringLiteral("UNID"), 120, 15), head(QStringLiteral("VL UNIT"), 137, 28, true),
                                           head(QStringLiteral("TOTAL"), 167, 28, true)},
                                          {}});
    entity.header.pointSize = 9;
    entity.header.ruleAbove = 0.2;
    // Sums the TOTALITEM alias, not a table column, so the name must match the query in
    // participantsRows(). Starting at 137 with width 58, it ends at 195, the same right edge as
    // the item totals.
    ReportItem groupTotal = ReportItem::sum(QString(), QStringLiteral("TOTALITEM"), 137, 58).formatted(kValue).bolded();
    entity.footer = ReportBand::of({ReportItem::label(QStringLiteral("Totalizador do participante .................."), 0, 130).bolded(),
                                    groupTotal});
    entity.footer.pointSize = 9;
    l.groups.append(entity);
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("PRODUTO"), 0, 90).growing(),
                               ReportItem::value(QStringLiteral("QUANTIDADE"), 92, 25).formatted(kQuantity).right(),
                               ReportItem::value(QStringLiteral("UNIDADE"), 120, 15),
                               ReportItem::value(QStringLiteral("VALOR"), 137, 28).formatted(kValue).right(),
                               ReportItem::value(QStringLiteral("TOTALITEM"), 167, 28).formatted(kValue).right()});
    l.detail.pointSize = 9;
    // The same sum placed in the summary band covers the whole report. When participantsRows() was
    // limited to one entity, only that entity's rows are there, so this figure equals the
    // participant's total.
    ReportItem lotTotal = ReportItem::sum(QString(), QStringLiteral("TOTALITEM"), 137, 58).formatted(kValue).bolded();
    l.summary = ReportBand::of({ReportItem::label(QStringLiteral("Totalizador do lote .................."), 0, 130).bolded(), lotTotal});
    l.summary.pointSize = 9;
    l.summary.ruleAbove = 0.3;
    return l;
}

// Distinct gives each entity once, however many products it won in the lot. If the query fails the
// list comes back empty, which a caller can't tell from a lot without awards.
QStringList awardedEntities(const QString& connectionName, const QString& numero, const QString& lote)
{
    QStringList names;
    // The false argument keeps Qt from opening a closed connection as a side effect of looking it
    // up.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select Distinct(Entidade) From LoteLicita where (Numero = ?) and (Lote = ?) order By Entidade"));
    q.addBindValue(numero);
    q.addBindValue(lote);
    // Placeholders here are positional, so the two values above must be bound in the order of the
    // question marks: tender, then lot.
    if (Database::exec(q))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

std::unique_ptr<QueryDataset> tendersRows(const QString& connectionName, const QString& sql, const QVariantMap& params)
{
    return openRows(connectionName, sql, params);
}

// The statement comes from outside, so it must return NUMERO, DATA, DTFINALIZA and the four text
// columns named below.
ReportLayout tendersLayout()
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE LICITAÇÕES");
    l.headings = ReportBand::of({head(QStringLiteral("NÚMERO"), 0, 60), head(QStringLiteral("DATA"), 62, 30),
                                 head(QStringLiteral("DT ENCERRADA"), 94, 40)});
    l.headings.pointSize = 9;
    l.detail.lines.append(ReportLine{{ReportItem::value(QStringLiteral("NUMERO"), 0, 60).bolded(),
                                      ReportItem::value(QStringLiteral("DATA"), 62, 30).formatted(QStringLiteral("dd/mm/yy")),
                                      ReportItem::value(QStringLiteral("DTFINALIZA"), 94, 40).formatted(QStringLiteral("dd/mm/yy"))},
                                     {}});
    const QList<QPair<QString, QString>> blocks{{QStringLiteral("PARTICIPAÇÃO"), QStringLiteral("PARTICIPACAO")},
                                                {QStringLiteral("OBJETO"), QStringLiteral("OBJETO")},
                                                {QStringLiteral("LOCAL DE DIVULGAÇÃO"), QStringLiteral("LOCALDIVULGACAO")},
                                                {QStringLiteral("LOCAL DE REALIZAÇÃO"), QStringLiteral("LOCALREALIZA")}};
    // Each pair adds a heading line and a full-width text line, so with the first line a tender
    // takes 1 + 4 × 2 = 9 lines in the detail band. Another text needs only another pair, as long
    // as the statement selects its column.
    for (const auto& [heading, field] : blocks) {
        l.detail.lines.append(ReportLine{{head(heading, 0, 195)}, {}});
        l.detail.lines.append(ReportLine{{ReportItem::value(field, 0, 195).rich()}, {}});
    }
    l.detail.pointSize = 9;
    l.detail.ruleBelow = 0.3;
    return l;
}

ReportHeader header(const QString& connectionName, const QStringList& labels)
{
    ReportHeader h = companyReportHeader(QSqlDatabase::database(connectionName, false));
    h.labels = labels;
    return h;
}

} // namespace TenderReports
