#include "WindowRegistry.h"

#include "AmendmentsWindow.h"
#include "ChildEditor.h"

#include <memory>

// The editors of a contract's child records; the main window's commands hand over the contract
// in hand before each opens.
void registerContractEditorWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm2"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createAmendmentsWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Termos Aditivos"));
}
