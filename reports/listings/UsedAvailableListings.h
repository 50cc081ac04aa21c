#pragma once

#include "ListingModule.h"

// "Relação valor utilizado e disponível" (TForm86): the signed contracts with their contract value,
// the value used, the value still available and the IRF, from the list balance of core/calc.
ListingDeclaration usedAvailableListing();

// The summary's IRF: the used share of the listed contracts' whole value, "0.00000" when that
// value is not positive.
QString overallRealizationText(const Dataset& contracts);

ListingModule usedAvailableListings();
