/*
 * Turns register declarations into window openers. Each opener builds its dialog when called,
 * picks the data module the declaration names, and gives the dialog a context with the shared
 * state and two callbacks around the contract in hand. The variations window, TForm111, is
 * registered apart because it depends on the current indicator.
 */
#include "RegisterCommands.h"

#include "BusinessUnits.h"
#include "CadastroPadrao.h"
#include "IndicatorVariations.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

namespace {

// The contract in hand around a rename that moves contracts' values: its pending edit is
// stored before, and it is read again after.
RegisterContext contextOf(WindowContext& c)
{
    RegisterContext context;
    context.state = &c.state();
    Session* session = &c.session;
    QWidget* owner = c.owner;
    context.storeContract = [session] {
        // Without the data module there is nothing to store. An edit that cannot be posted is
        // cancelled, so the contract never stays in edit after this step.
        Dataset* contract = session->DM() ? session->DM()->tblRegistros : nullptr;
        if (contract && contract->isEditing() && !contract->post())
            contract->cancel();
    };
    context.reloadContract = [session, owner] {
        if (auto* main = qobject_cast<MainWindow*>(owner))
            main->RecarregaContrato();
        // The main window reloads first; the dataset is then refreshed only when open and out of
        // edit, so a running edit is left alone.
        Dataset* contract = session->DM() ? session->DM()->tblRegistros : nullptr;
        if (contract && contract->isOpen() && !contract->isEditing())
            contract->refresh();
    };
    return context;
}

WindowOpener openerFor(const RegisterDeclaration& declaration)
{
    // The declaration is captured by value because the opener outlives its source: `units` below
    // is a local variable.
    return [declaration](WindowContext& c) {
        // Only "DM3" selects that module; another name, or an empty one, falls to DM2.
        DataModule* module = declaration.module == QLatin1String("DM3") ? static_cast<DataModule*>(c.session.DM3())
                                                                        : static_cast<DataModule*>(c.session.DM2());
        CadastroPadrao dialog(declaration, module, c.owner);
        dialog.setContext(contextOf(c));
        // The shipment flag of a contract type is offered only where shipments are used.
        if (QWidget* shipment = dialog.editor(QStringLiteral("UTILIZAEMBARQUE"))) {
            // Anything but "S" counts as not used, so "N" or an empty setting hides both the
            // editor and its column.
            const bool used = c.state().ConfigUtilizaEmbarque == QLatin1String("S");
            shipment->setVisible(used);
            dialog.setColumnShown(QStringLiteral("UTILIZAEMBARQUE"), used);
        }
        dialog.exec();
    };
}

} // namespace

void registerReferenceWindows(WindowRegistry& registry)
{
    for (const ReferenceRegister& reg : ReferenceRegisters::all())
        registry.setOpener(reg.declaration.formName, openerFor(reg.declaration), reg.declaration.caption);
    const RegisterDeclaration units = businessUnitsDeclaration();
    registry.setOpener(units.formName, openerFor(units), units.caption);
    registry.setOpener(
        QStringLiteral("TForm111"),
        [](WindowContext& c) {
            // IndicadorAtual is read when the window opens, so it must be set before this opener
            // is called.
            IndicatorVariationsWindow window(c.state().IndicadorAtual, c.session.DM2(), c.owner);
            window.exec();
        },
        IndicatorVariationsWindow::declaration().caption);
}
