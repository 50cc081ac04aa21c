/*
 * Sets the openers of the tender register, a contract's tender data and the tender report. The
 * register gets a hook through which it opens other windows by id, while the other two need only
 * the session and the owner.
 */
#include "WindowRegistry.h"

#include "Prompter.h"
#include "TenderDataWindow.h"
#include "TenderRegisterWindow.h"
#include "TenderReportWindow.h"
#include "startup/Session.h"

#include <memory>

// The tender register opens the entity register through this registry; the contract's tender data
// reads LicitacaoAtual, which its commands have set.
void registerTenderWindows(WindowRegistry& r)
{
    r.setOpener(
        QStringLiteral("TForm98"),
        [&r](WindowContext& c) {
            Session& session = c.session;
            TenderWindowHooks hooks;
            // The registry and the session are held by reference and the lookup waits until the
            // hook is called, so a window registered after this one is found too.
            hooks.openWindow = [&r, &session](const QString& id, QWidget* parent) {
                const WindowEntry* e = r.window(id);
                if (e && e->open) {
                    WindowContext inner{session, parent};
                    e->open(inner);
                } else if (Prompter* p = session.prompter()) {
                    p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."));
                }
            };
            // The unique_ptr frees the window when the opener returns, also on an exception;
            // otherwise it would live on as a child of its owner.
            const std::unique_ptr<TenderRegisterWindow> w(
                createTenderRegisterWindow(session, session.state, std::move(hooks), c.owner));
            w->exec();
        },
        QStringLiteral("Registro de licitações"));
    r.setOpener(
        QStringLiteral("TForm99"), [](WindowContext& c) { showTenderData(c.session, c.owner); },
        QStringLiteral("Dados da licitação"));
    r.setOpener(
        QStringLiteral("TForm101"),
        [](WindowContext& c) {
            TenderReportWindow w(c.session, c.owner);
            w.exec();
        },
        QStringLiteral("Relatório de licitações"));
}
