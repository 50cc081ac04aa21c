#pragma once

#include "ListingModule.h"

// The contracts signed in a period: by business unit with their amendments and apostilles
// (TForm51), and by business unit and entity with the entity's registration data (TForm55). Both
// show each contract's used and available value from the list balance of core/calc.
ListingDeclaration contractsSignedListing();
ListingDeclaration contractsSignedAnalyticListing();

ListingModule contractsSignedListings();
