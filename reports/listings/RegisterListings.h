#pragma once

#include "ListingModule.h"

#include <QSqlDatabase>

// The registers behind the contracts: the entities with their registry data and contacts
// (TForm65), the contacts (TForm66) and the user's business units (TForm67).
ListingDeclaration entitiesListing();
ListingDeclaration contactsListing();
ListingDeclaration unitsListing();

// Gives every entity without registry data a row whose address reads "N/C"; the rows added, or -1
// when the register cannot be written.
int completeEntityRegistry(const QSqlDatabase& db);
std::unique_ptr<ListingReportWindow> makeEntitiesWindow(SharedState& state, const QString& connection, QWidget* owner);

ListingModule registerListings();
