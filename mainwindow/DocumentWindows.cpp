#include "WindowRegistry.h"

#include "TemplatesWindow.h"
#include "data/DM2.h"
#include "startup/Session.h"

// The documents of the report centre: contract templates.
void registerDocumentWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm106"), [](WindowContext& c) {
        TemplatesWindow w(c.session.DM2(), c.state(), c.owner);
        w.exec();
    }, QStringLiteral("Minutas de Contrato"));
}
