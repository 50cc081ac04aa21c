#pragma once

#include "ListingModule.h"

// Child records of the contracts over a period: price adjustments (TForm82), evaluations with
// their five memo sections (TForm84) and the managers and inspectors designated (TForm87).
ListingDeclaration adjustmentsListing();
ListingDeclaration evaluationsListing();
ListingDeclaration designationsListing();

ListingModule adjustmentEvaluationListings();
