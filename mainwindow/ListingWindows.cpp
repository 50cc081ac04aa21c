/*
 * Registers openers for the listing windows of a module and for two windows that are not listings.
 * The connection name and the datasets are fetched when a window opens, not at registration.
 */
#include "ListingWindows.h"

#include "ContractAmendmentsWindow.h"
#include "UnitContractsWindow.h"

#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"

void registerListingModule(WindowRegistry& registry, const ListingModule& module)
{
    // The entry is captured by copy, so the opener does not depend on the module outliving the
    // registration.
    for (const ListingWindow& window : module)
        registry.setOpener(
            window.id,
            [window](WindowContext& c) { openListingWindow(window, c.state(), c.session.DM()->connectionName(), c.owner); },
            window.caption);
}

void registerUnitContractsWindow(WindowRegistry& registry)
{
    registry.setOpener(
        QStringLiteral("TForm126"),
        [](WindowContext& c) {
            UnitContractsWindow w(c.state(), c.session.DM()->connectionName(), c.owner);
            w.exec();
        },
        QStringLiteral("Relação de contratos das Unidades de Negócios"));
}

void registerContractAmendmentsWindow(WindowRegistry& registry)
{
    registry.setOpener(
        QStringLiteral("TForm52"),
        [](WindowContext& c) {
            // The window works on the data module's own datasets, so both must exist by the time
            // it opens.
            TDM* dm = c.session.DM();
            ContractAmendmentsWindow w(*dm->tblRegistros, *dm->tblAditivos, dm->connectionName(), c.owner);
            w.exec();
        },
        QStringLiteral("Relação de aditivos ao contrato"));
}
