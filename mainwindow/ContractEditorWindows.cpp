#include "WindowRegistry.h"

#include "AdjustmentsWindow.h"
#include "AmendmentsWindow.h"
#include "ChildEditor.h"
#include "EventsWindow.h"
#include "ResourcesWindow.h"

#include <memory>

// The editors of a contract's child records; the main window's commands hand over the contract
// in hand before each opens.
void registerContractEditorWindows(WindowRegistry& r)
{
    const struct {
        const char* id;
        const char* caption;
        ChildEditor* (*create)(Session&, QWidget*);
    } editors[] = {
        {"TForm2", "Termos Aditivos", createAmendmentsWindow},
        {"TForm14", "Cadastramento de eventos do contrato", createEventsWindow},
        {"TForm15", "Cadastramento de Reajustes", createAdjustmentsWindow},
        {"TForm16", "Cadastramento de Recursos do Contrato", createResourcesWindow},
    };
    for (const auto& e : editors) {
        auto create = e.create;
        r.setOpener(QLatin1String(e.id), [create](WindowContext& c) {
            const std::unique_ptr<ChildEditor> w(create(c.session, c.owner));
            w->exec();
        }, QString::fromUtf8(e.caption));
    }
}
