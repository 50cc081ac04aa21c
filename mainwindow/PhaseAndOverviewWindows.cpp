/*
 * Sets the openers for TForm115 and TForm5. From inside TForm5 the hooks reach TForm4 and TForm8
 * by looking them up in the registry at the moment of the call, so the order in which modules
 * register does not matter. The hooks hold the registry by reference, so it must outlive the
 * openers.
 */
#include "PhaseAndOverviewWindows.h"

#include "ContractPhasesWindow.h"
#include "ContractsOverviewWindow.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

namespace {

// Opens another window of the registry from inside an open one, with that one as owner.
void openFromRegistry(const WindowRegistry& registry, Session& session, const QString& id, QWidget* owner)
{
    const WindowEntry* entry = registry.window(id);
    // An unknown id and an entry with an empty opener end alike, with a notice; only the listed
    // one has a caption to pass.
    if (!entry || !entry->open) {
        if (Prompter* p = session.prompter())
            p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."),
                           entry ? entry->caption : QString());
        return;
    }
    // The opener is copied first, so the call no longer depends on the table's entry, which a
    // change to the registry could replace.
    const WindowOpener open = entry->open;
    WindowContext inner{session, owner};
    open(inner);
}

} // namespace

void registerPhaseAndOverviewWindows(WindowRegistry& registry)
{
    registry.setOpener(
        QStringLiteral("TForm115"),
        [](WindowContext& c) {
            ContractPhasesWindow window(c.session, c.owner);
            window.exec();
        },
        QStringLiteral("Registra fases para o contrato"));

    registry.setOpener(
        QStringLiteral("TForm5"),
        [&registry](WindowContext& c) {
            Session& session = c.session;
            // Cleared before the window is built, so a choice left from an earlier use is not
            // taken for a new one.
            session.state.ContratoEscolhido = false;
            ContractsOverviewWindow window(session, c.owner);
            window.openEntityRegister = [&registry, &session](QWidget* owner) {
                openFromRegistry(registry, session, QStringLiteral("TForm4"), owner);
            };
            window.openReports = [&registry, &session](QWidget* owner) {
                openFromRegistry(registry, session, QStringLiteral("TForm8"), owner);
            };
            window.exec();
        },
        QStringLiteral("Verificações"));
}
