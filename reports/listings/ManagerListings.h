#pragma once

#include "ListingModule.h"

// The managers and inspectors appointed to contracts, one line per appointment, by business unit
// and entity (TForm57). Either radio group rebuilds the names offered for the role chosen.
ListingDeclaration managersListing();
std::unique_ptr<ListingReportWindow> makeManagersWindow(SharedState& state, const QString& connection, QWidget* owner);

ListingModule managerListings();
