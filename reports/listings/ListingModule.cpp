/*
 * Turns a module entry into a window and runs it, letting the entry's own maker replace the
 * standard construction.
 */
#include "ListingModule.h"

std::unique_ptr<ListingReportWindow> makeListingWindow(const ListingWindow& window, SharedState& state,
                                                       const QString& connectionName, QWidget* owner)
{
    // The maker wins and returns first, so the fallbacks below don't reach its window: it has to
    // set its own form name and caption.
    if (window.make)
        return window.make(state, connectionName, owner);
    ListingDeclaration declaration = window.declare();
    if (declaration.formName.isEmpty())
        declaration.formName = window.id;
    if (declaration.caption.isEmpty())
        declaration.caption = window.caption;
    return std::make_unique<ListingReportWindow>(std::move(declaration), state, connectionName, owner);
}

void openListingWindow(const ListingWindow& window, SharedState& state, const QString& connectionName, QWidget* owner)
{
    const std::unique_ptr<ListingReportWindow> w = makeListingWindow(window, state, connectionName, owner);
    w->exec();
}
