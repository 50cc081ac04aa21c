#pragma once

#include "ListingModule.h"

// The amendments of every contract by business unit (TForm58) and the import shipments by unit,
// entity and supplier with their converted values (TForm64).
ListingDeclaration amendmentsListing();
ListingDeclaration importShipmentsListing();

ListingModule amendmentImportListings();
