/*
 * Turns the two typed dates of a period into the rows and the page layout of the gifts report. The
 * period end is first corrected as text, then readPeriod() parses both texts, query() opens the
 * rows between the resulting dates and layout() describes how they are printed. The functions keep
 * no state between calls, and the grouping in layout() counts on the row order that query() asks
 * for.
 */
#include "GiftsReport.h"

#include "db/Dataset.h"

namespace GiftsReport {

namespace {

QDate dateOf(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString fixPeriodEnd(const QString& firstText, const QString& secondText)
{
    const QDate first = dateOf(firstText);
    const QDate second = dateOf(secondText);
    // With 10/05/2024 and 01/05/2024 the first text is returned, giving a period of one day. If
    // either text is not a date there is nothing to compare, and the second stays as typed.
    if (first.isValid() && second.isValid() && first > second)
        return firstText;
    return secondText;
}

bool readPeriod(const QString& firstText, const QString& secondText, QDate* first, QDate* second, QString* message)
{
    *first = dateOf(firstText);
    *second = dateOf(secondText);
    // Both outputs are already written here, so on failure the unreadable one holds an invalid
    // QDate. The first date is tested first, so two bad texts give only the message about the
    // first.
    if (!first->isValid()) {
        *message = QStringLiteral("Informe uma data inicial válida para o período (dd/mm/aaaa).");
        return false;
    }
    if (!second->isValid()) {
        *message = QStringLiteral("Informe uma data final válida para o período (dd/mm/aaaa).");
        return false;
    }
    return true;
}

QString periodLine(const QString& firstText, const QString& secondText)
{
    return QStringLiteral("Período de: ") + firstText + QStringLiteral(" a ") + secondText;
}

std::unique_ptr<QueryDataset> query(const QString& connectionName, const QDate& first, const QDate& second, QString* error)
{
    // Both bounds are inclusive. Sorting by entity keeps the rows of one entity together for the
    // group on ENTIDADE.
    auto q = std::make_unique<QueryDataset>(
        QStringLiteral("select * from brindes where (Data>= :vDat) and (Data<= :vDet) order by entidade, contato"));
    q->setObjectName(QStringLiteral("qBrindes"));
    q->setConnectionName(connectionName);
    q->setParam(QStringLiteral("vDat"), first);
    q->setParam(QStringLiteral("vDet"), second);
    // The error text is copied out before the return, which destroys the dataset that holds it.
    if (!q->open(Dataset::ErrorPolicy::Quiet)) {
        if (error)
            *error = q->lastError().message;
        return nullptr;
    }
    return q;
}

ReportLayout layout()
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE BRINDES DO PERÍODO");
    l.orientation = QPageLayout::Portrait;
    l.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);

    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    ReportItem name = ReportItem::value(QStringLiteral("ENTIDADE"), 0, 190);
    name.text = QStringLiteral("Entidade: ");
    name.bold = true;
    entity.header.lines.append(ReportLine{{name}});
    // The number pairs of these titles repeat those of the detail band below; change them together
    // or the columns lose their alignment.
    entity.header.lines.append(ReportLine{{ReportItem::label(QStringLiteral("NOME DO CONTATO"), 0, 70).bolded(),
                                           ReportItem::label(QStringLiteral("DATA"), 72, 24).bolded(),
                                           ReportItem::label(QStringLiteral("DESCRIÇÃO DO BRINDE"), 98, 98).bolded()}});
    entity.header.pointSize = 9;
    entity.header.ruleAbove = 0.2;
    entity.keepHeaderWithRow = true;
    l.groups.append(entity);

    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTATO"), 0, 70),
                               ReportItem::value(QStringLiteral("DATA"), 72, 24).formatted(QStringLiteral("dd/mm/yyyy")),
                               ReportItem::value(QStringLiteral("DESCRICAO"), 98, 98).growing()});
    l.detail.pointSize = 9;
    return l;
}

} // namespace GiftsReport
