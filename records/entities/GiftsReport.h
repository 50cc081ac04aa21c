#pragma once

#include "ReportLayout.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class QueryDataset;

// The gifts given in a period, grouped by entity ("RELAÇÃO DE BRINDES DO PERÍODO").
namespace GiftsReport {

// The second date of the period after the first was typed: never earlier than the first.
QString fixPeriodEnd(const QString& firstText, const QString& secondText);

// The two dates of the period read from their texts ("dd/mm/yyyy"); an empty or invalid one
// gives false and the Portuguese text to show.
bool readPeriod(const QString& firstText, const QString& secondText, QDate* first, QDate* second, QString* message);

// "Período de: 01/01/2024 a 31/12/2024".
QString periodLine(const QString& firstText, const QString& secondText);

// The gifts of the period, ordered by entity and contact, on the contract database's connection.
std::unique_ptr<QueryDataset> query(const QString& connectionName, const QDate& first, const QDate& second,
                                    QString* error = nullptr);

ReportLayout layout();

} // namespace GiftsReport
