#include "WindowRegistry.h"

#include "CadastroPadrao.h"
#include "ChildEditor.h"
#include "ReferenceRegisters.h"
#include "contractdocs/GuaranteesAndBanks.h"
#include "data/DM2.h"
#include "startup/Session.h"

#include <memory>

// Guarantees and bank accounts of the contract in hand; the main window's commands hand over
// the contract before each opens.
void registerGuaranteeBankWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm36"), [](WindowContext& c) {
        Session& session = c.session;
        const std::unique_ptr<ChildEditor> w(createGuaranteesWindow(session, c.owner, [&session](QWidget* parent) {
            CadastroPadrao reg(ReferenceRegisters::byForm(QStringLiteral("TForm77")), session.DM2(), parent);
            reg.exec();
        }));
        w->exec();
    }, QStringLiteral("Garantias, avalistas e fiadores"));
    r.setOpener(QStringLiteral("TForm61"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createBanksWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Bancos"));
}
