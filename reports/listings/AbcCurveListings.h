#pragma once

#include "ListingModule.h"

// "Curva ABC" (TForm108): the contracts not closed ranked by contract value, each classed A, B or
// C by its position (core/listings/AbcCurve).
ListingDeclaration abcCurveListing();

ListingModule abcCurveListings();
