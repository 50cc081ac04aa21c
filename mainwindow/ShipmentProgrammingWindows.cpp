#include "WindowRegistry.h"

#include "ChildEditor.h"
#include "ProgrammingWindow.h"
#include "ShipmentsWindow.h"

#include <memory>

// The contract's shipments and programmed payments; the main window's commands read the totals
// again before each opens.
void registerShipmentProgrammingWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm63"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createShipmentsWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Cadastramento de informações sobre importação"));
    r.setOpener(QStringLiteral("TForm48"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createProgrammingWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Programação de pagamentos"));
}
