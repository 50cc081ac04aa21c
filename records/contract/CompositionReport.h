#pragma once

#include "ReportLayout.h"

#include <QString>
#include <QVariant>
#include <memory>

class QWidget;
class QueryDataset;

// The composition of the contract value by managing unit ("COMPOSIÇÃO DO VALOR CONTRATUAL"):
// one group per managing unit with its code, the items with their original and contract values,
// and the totals of both over every unit.
namespace CompositionReport {

// The contract's COMPOSICAO2 rows ordered by managing unit and item, each with the code of its
// unit (empty when the unit is not registered); null (and *error) when they cannot be read.
std::unique_ptr<QueryDataset> query(const QString& connectionName, const QVariant& ano, const QString& contrato,
                                    const QString& entidade, QString* error = nullptr);

ReportLayout layout();

// The preview of the contract's composition, with the company's header and the contract's key.
bool preview(const QString& connectionName, const QVariant& ano, const QString& contrato, const QString& entidade,
             QWidget* parent, QString* error = nullptr);

} // namespace CompositionReport
