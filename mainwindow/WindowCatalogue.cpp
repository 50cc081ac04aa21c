#include "WindowRegistry.h"

void addNavigationCommands(WindowRegistry& registry);

// Each module that has windows gives one function that sets their openers; one line per module
// below keeps the map of the program in one place.

void installWindows(WindowRegistry& registry)
{
    (void)registry;
    addNavigationCommands(registry);
}
