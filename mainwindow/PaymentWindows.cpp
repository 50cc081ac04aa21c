#include "WindowRegistry.h"

#include "MainWindow.h"
#include "ChildEditor.h"
#include "CommitmentNotesWindow.h"
#include "PaymentEntryWindow.h"
#include "PaymentPrintoutReports.h"
#include "Prompter.h"
#include "display/ContractDisplay.h"
#include "startup/Session.h"

#include <memory>

// Payment entry: the main window's command (button, F7, grid) has handed over the contract key and
// its VLINICIAL; the window asks the main window's display for the payment totals after a save and
// opens the invoice's, order's and fines' windows through this registry; its three print-outs
// are declared in payments/.
void registerPaymentWindows(WindowRegistry& r)
{
    r.setOpener(
        QStringLiteral("TForm32"),
        [&r](WindowContext& c) {
            Session& session = c.session;
            PaymentEntryHooks hooks;
            if (auto* main = qobject_cast<MainWindow*>(c.owner))
                if (ContractDisplay* display = main->contractDisplay())
                    hooks.totalizaPagamentos = [display] { return display->TotalizaPagamentos(); };
            hooks.openWindow = [&r, &session](const QString& id, QWidget* parent) {
                const WindowEntry* e = r.window(id);
                if (e && e->open) {
                    WindowContext inner{session, parent};
                    e->open(inner);
                } else if (Prompter* p = session.prompter()) {
                    p->information(QStringLiteral("Esta função ainda não está disponível nesta versão do programa."));
                }
            };
            hooks.print = [&session](const QString& printOut, QWidget* parent) {
                PaymentPrintoutReports::print(session, printOut, parent);
            };
            const std::unique_ptr<PaymentEntryWindow> w(createPaymentEntryWindow(c.session, std::move(hooks), c.owner));
            w->exec();
        },
        QStringLiteral("Entrada de pagamentos"));

    // The contract's commitment notes; the main window's command recomputes its own notes after.
    r.setOpener(
        QStringLiteral("TForm85"),
        [&r](WindowContext& c) {
            Session& session = c.session;
            auto openWindow = [&r, &session](const QString& id, QWidget* parent) {
                const WindowEntry* e = r.window(id);
                if (e && e->open) {
                    WindowContext inner{session, parent};
                    e->open(inner);
                }
            };
            const std::unique_ptr<ChildEditor> w(createCommitmentNotesWindow(session, openWindow, c.owner));
            w->exec();
        },
        QStringLiteral("Notas de empenho do contrato"));
}
