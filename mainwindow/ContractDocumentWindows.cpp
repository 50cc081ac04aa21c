/*
 * Ties four form names to openers that build a window over the shared state and a database
 * connection, run it, and destroy it when it closes. Nothing is built at registration: the lambdas
 * run when an opener is called.
 */
#include "WindowRegistry.h"

#include "CadastroPadrao.h"
#include "ReferenceRegisters.h"
#include "contractdocs/CheckListWindow.h"
#include "contractdocs/ContractDocuments.h"
#include "contractdocs/OrderBalanceWindow.h"
#include "contractdocs/OrdersWindow.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "pairlists/PairListWindow.h"
#include "startup/Session.h"

#include <memory>

// Documents and check list of the contract in hand, and the supply/service orders.
void registerContractDocumentWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm35"), [](WindowContext& c) {
        // The factory returns a bare pointer, so the unique_ptr destroys the window when the
        // opener ends instead of leaving it to its parent.
        std::unique_ptr<PairListWindow> w(createContractDocumentsWindow(c.state(), c.session.DM()->connectionName(), c.owner));
        // The callback captures the session itself, not the context, which is merely the opener's
        // parameter.
        Session& session = c.session;
        w->openRegister = [&session](QWidget* parent) {
            CadastroPadrao reg(ReferenceRegisters::byForm(QStringLiteral("TForm34")), session.DM2(), parent);
            reg.exec();
        };
        w->exec();
    }, QStringLiteral("Documentação e ações do contrato"));
    r.setOpener(QStringLiteral("TForm37"), [](WindowContext& c) {
        CheckListWindow w(c.state(), c.session.DM()->connectionName(), c.owner);
        w.exec();
    }, QStringLiteral("Check List para o contrato"));
    r.setOpener(QStringLiteral("TForm68"), [](WindowContext& c) {
        // The orders dataset comes from DM2, so the window gets DM2's connection to match.
        OrdersWindow w(c.state(), c.session.DM2()->connectionName(), c.session.DM2()->dataset(QStringLiteral("TblOrdemFornece")),
                       c.owner);
        w.exec();
    }, QStringLiteral("Cadastramento de ordens de fornecimento/serviço"));
    r.setOpener(QStringLiteral("TForm69"), [](WindowContext& c) {
        OrderBalanceWindow w(c.state(), c.session.DM()->connectionName(), c.owner);
        w.exec();
    }, QStringLiteral("Registros da ordem de fornecimento/serviço"));
}
