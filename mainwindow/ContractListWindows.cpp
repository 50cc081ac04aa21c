#include "ContractListWindow.h"
#include "ReportComposerWindow.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"

// The contract list reports: opened by the menu and by the overview's "Relatórios".
void registerContractListWindows(WindowRegistry& registry)
{
    registry.setOpener(
        QStringLiteral("TForm8"),
        [](WindowContext& c) { openContractListWindow(c.state(), c.session.DM()->connectionName(), c.owner); },
        QStringLiteral("Relatórios de contratos"));
    // The composer; its report page is built by "Gerar" from a composition, never opened alone.
    registry.setOpener(
        QStringLiteral("TForm109"),
        [](WindowContext& c) { openReportComposer(c.state(), c.session.DM()->connectionName(), c.owner); },
        QStringLiteral("Monta relatório"));
}
