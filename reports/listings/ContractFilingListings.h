#pragma once

#include "ListingModule.h"

// Contract rows listed by their payment base day with day totals (TForm117), with their filing
// place (TForm118, with a sheet) and with their validity dates (TForm125, with a sheet).
ListingDeclaration paymentDayListing();
ListingDeclaration filingListing();
ListingDeclaration validityListing();

ListingModule contractFilingListings();
