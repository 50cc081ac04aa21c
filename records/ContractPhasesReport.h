#pragma once

#include "ListingReport.h"

// "Relação de contratos x fases": the history of contract phases by business unit.
ListingDeclaration contractPhasesListing();

class ContractPhasesReport : public ListingReportWindow {
    Q_OBJECT
public:
    ContractPhasesReport(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
};
