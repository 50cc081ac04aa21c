#pragma once

#include "ReportLayout.h"

#include <QString>
#include <memory>

class QueryDataset;

// The three tender reports: the lots and products of a tender, a lot's awards by participant, and
// the tenders of a period with their four texts. Each gives its rows (read on a connection, values
// bound) and its layout; the windows preview them, the tests write them as PDF.
namespace TenderReports {

// "RELAÇÃO DE LOTES E PRODUTOS DA LICITAÇÃO": the tender's lot products by lot, each lot under its
// own opening date and time.
std::unique_ptr<QueryDataset> lotsRows(const QString& connectionName, const QString& numero);
ReportLayout lotsLayout();

// "RELAÇÃO DE LICITAÇÕES x PARTICIPANTES": the awarded products of a lot by entity (one entity, or
// every one when `entidade` is empty) with the participant's and the lot's totals.
std::unique_ptr<QueryDataset> participantsRows(const QString& connectionName, const QString& numero,
                                               const QString& lote, const QString& entidade);
ReportLayout participantsLayout();
// The entities awarded in a lot, for the report's choice list.
QStringList awardedEntities(const QString& connectionName, const QString& numero, const QString& lote);

// "RELAÇÃO DE LICITAÇÕES": the rows of the report's statement with its bound values.
std::unique_ptr<QueryDataset> tendersRows(const QString& connectionName, const QString& sql, const QVariantMap& params);
ReportLayout tendersLayout();

// The company's header with these lines under the title.
ReportHeader header(const QString& connectionName, const QStringList& labels);

} // namespace TenderReports
