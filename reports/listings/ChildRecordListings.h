#pragma once

#include "ListingModule.h"

// The child records of the contracts: the resources allocated (TForm80), the contract events
// (TForm81) and the guarantees (TForm79), each over its table joined to the contract.
ListingDeclaration resourcesListing();
ListingDeclaration eventsListing();
ListingDeclaration guaranteesListing();

ListingModule childRecordListings();
