#include "RegisterCommands.h"

#include "CadastroPadrao.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

void installRegisterCommands(MainWindow& window)
{
    for (const ReferenceRegister& reg : ReferenceRegisters::all()) {
        const RegisterDeclaration declaration = reg.declaration;
        window.setCommand(reg.menuCaption, [&window, declaration] {
            Session& session = window.session();
            DataModule* module = declaration.module == QLatin1String("DM3") ? static_cast<DataModule*>(session.DM3())
                                                                            : static_cast<DataModule*>(session.DM2());
            CadastroPadrao dialog(declaration, module, &window);
            // The shipment flag of a contract type is offered only where shipments are used.
            if (QWidget* shipment = dialog.editor(QStringLiteral("UTILIZAEMBARQUE")))
                shipment->setVisible(window.state().ConfigUtilizaEmbarque == QLatin1String("S"));
            dialog.exec();
        });
    }
}
