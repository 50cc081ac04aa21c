#include "ListingWindows.h"

#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"

void registerListingModule(WindowRegistry& registry, const ListingModule& module)
{
    for (const ListingWindow& window : module)
        registry.setOpener(
            window.id,
            [window](WindowContext& c) { openListingWindow(window, c.state(), c.session.DM()->connectionName(), c.owner); },
            window.caption);
}
