#include "WindowRegistry.h"

// Each module that has windows gives one function that sets their openers; one line per module
// below keeps the map of the program in one place.

void registerContractEditorWindows(WindowRegistry& registry);

void installWindows(WindowRegistry& registry)
{
    (void)registry;
    registerContractEditorWindows(registry);
}
