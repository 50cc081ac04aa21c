/*
 * Registers the openers of the entity register and of the windows for gifts, contacts, managers
 * and taxes. Each window runs modally and is destroyed when its opener returns, which is why the
 * callbacks may hold the WindowContext by reference. A rename made in the entity register comes
 * back through entityRenamed to followRenamedEntity, which shows the contract on screen again
 * under the new key.
 */
#include "EntityWindows.h"

#include "CadastroPadrao.h"
#include "EntityRegisterWindow.h"
#include "GiftsWindow.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "pairlists/AssignmentWindows.h"
#include "pairlists/PairListWindow.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <memory>

namespace {

// The contract in hand follows a rename of its entity: its row is read again under the new name.
void followRenamedEntity(WindowContext& c, const QString& from, const QString& to)
{
    // Without the main window as owner there is no contract page to follow the rename.
    auto* main = qobject_cast<MainWindow*>(c.owner);
    if (!main)
        return;
    Dataset* contracts = c.session.DM()->dataset(QStringLiteral("tblRegistros"));
    if (contracts && contracts->isOpen() && !contracts->isEmpty()
        && contracts->asString(QStringLiteral("ENTIDADE")) == from) {
        SharedState& s = c.state();
        // EntidadeAtual is lent to MostraContrato and put back afterwards, because the entity
        // register, still open, works on the same state. With row 2020, "12", "A" and a rename
        // from "A" to "B", the contract is shown as 2020, "12", "B".
        const QString inHand = s.EntidadeAtual;
        // The pending edit is dropped before ANO and CONTRATO are read, so the key is built from
        // the stored row.
        contracts->cancel();
        s.AnoAtual = int(contracts->asInteger(QStringLiteral("ANO")));
        s.ContratoAtual = contracts->asString(QStringLiteral("CONTRATO"));
        s.EntidadeAtual = to;
        main->MostraContrato();
        s.EntidadeAtual = inHand;
    }
    main->RecarregaContrato();
}

void openRegister(WindowContext& c, const QString& formName, QWidget* parent)
{
    CadastroPadrao reg(ReferenceRegisters::byForm(formName), c.session.DM2(), parent);
    reg.exec();
}

} // namespace

void registerEntityWindows(WindowRegistry& r)
{
    r.setOpener(
        QStringLiteral("TForm4"),
        [](WindowContext& c) {
            SharedState& s = c.state();
            // With no entity in hand, the register starts from the entity of the contract on
            // screen, if there is one.
            if (s.EntidadeAtual.isEmpty()) {
                Dataset* contracts = c.session.DM()->dataset(QStringLiteral("tblRegistros"));
                if (contracts && contracts->isOpen() && !contracts->isEmpty())
                    s.EntidadeAtual = contracts->asString(QStringLiteral("ENTIDADE"));
            }
            EntityRegisterWindow w(c.session.DM2(), s, c.owner);
            w.entityRenamed = [&c](const QString& from, const QString& to) { followRenamedEntity(c, from, to); };
            w.exec();
        },
        QStringLiteral("Cadastramento de Entidades Cadastrais"));

    r.setOpener(
        QStringLiteral("TForm18"),
        [](WindowContext& c) {
            GiftsWindow w(c.session.DM2(), c.state(), c.owner);
            w.exec();
        },
        QStringLiteral("Brindes para contatos"));

    r.setOpener(
        QStringLiteral("TForm17"),
        [](WindowContext& c) {
            // The unique_ptr frees the window on return; left to its parent alone, it would live
            // as long as the main window.
            std::unique_ptr<PairListWindow> w(createContractContactsWindow(c.state(), c.session.DM()->connectionName(), c.owner));
            w->exec();
        },
        QStringLiteral("Contatos para este Contrato"));

    r.setOpener(
        QStringLiteral("TForm24"),
        [](WindowContext& c) {
            std::unique_ptr<PairListWindow> w(createContractManagersWindow(c.state(), c.session.DM()->connectionName(), c.owner));
            w->openRegister = [&c](QWidget* parent) { openRegister(c, QStringLiteral("TForm23"), parent); };
            w->exec();
        },
        QStringLiteral("Gestores e fiscais para o contrato"));

    r.setOpener(
        QStringLiteral("TForm39"),
        [](WindowContext& c) {
            std::unique_ptr<PairListWindow> w(createEntityTaxesWindow(c.state(), c.session.DM2()->connectionName(), c.owner));
            w->openRegister = [&c](QWidget* parent) { openRegister(c, QStringLiteral("TForm33"), parent); };
            w->exec();
        },
        QStringLiteral("Tributos da entidade"));
}
