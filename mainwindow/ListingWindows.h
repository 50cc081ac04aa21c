#pragma once

#include "ListingModule.h"

class WindowRegistry;

// Sets the openers of a module's listing windows: each is built on the contract data module's
// connection with the main window as owner, shown modally and freed on return.
void registerListingModule(WindowRegistry& registry, const ListingModule& module);

// TForm126, the contracts of the business units ticked: a window of its own, not a listing.
void registerUnitContractsWindow(WindowRegistry& registry);

// TForm52, the amendments of the contract in hand from the contract data module.
void registerContractAmendmentsWindow(WindowRegistry& registry);
