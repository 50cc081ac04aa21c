#pragma once

#include "RegisterDeclaration.h"

// The business units register: locked until "Edita", a rename that carries the unit to the
// contracts, commitment notes and grants after a question, a new unit granted to every user
// once it is stored, and a search among the units granted to the user.
RegisterDeclaration businessUnitsDeclaration();
