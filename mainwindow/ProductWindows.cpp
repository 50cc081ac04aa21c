#include "WindowRegistry.h"

#include "CadastroPadrao.h"
#include "ChildEditor.h"
#include "ContractProductWindows.h"
#include "ProductCatalogue.h"
#include "ProductPicker.h"
#include "ProductsByEntityWindow.h"
#include "data/DM2.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <memory>

// The product catalogue (menu "Tabelas" -> "Produtos"), a contract's product lines (the contract's
// "Produtos" button, which hands over the contract key) with their requests, and the products by
// entity (menu "Relatórios" -> "Produtos"). The requests window opens only from a product line.
void registerProductWindows(WindowRegistry& r)
{
    r.setOpener(
        QStringLiteral("TForm127"),
        [](WindowContext& c) {
            const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(c.session.DM2(), &c.state(), c.owner));
            w->exec();
        },
        QStringLiteral("Cadastramento de produtos"));
    r.setOpener(
        QStringLiteral("TForm128"),
        [](WindowContext& c) { ProductPicker::choose(c.session.DM2()->database(), c.state().ProdutoEscolhido, c.owner); },
        QStringLiteral("Visualização de produtos cadastrados"));
    r.setOpener(
        QStringLiteral("TForm129"),
        [](WindowContext& c) {
            const std::unique_ptr<ChildEditor> w(createContractProductsWindow(c.session, c.owner));
            w->exec();
        },
        QStringLiteral("Registra produtos para fornecimento no contrato"));
    r.setOpener(
        QStringLiteral("TForm131"),
        [](WindowContext& c) {
            const std::unique_ptr<ProductsByEntityWindow> w = std::make_unique<ProductsByEntityWindow>(c.session, c.owner);
            w->exec();
        },
        QStringLiteral("Relação de Produtos x Entidades"));
}
