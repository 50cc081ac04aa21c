#include "WindowRegistry.h"

#include "ApostilleReport.h"
#include "ApostilleWindows.h"
#include "ChildEditor.h"
#include "data/DM.h"
#include "startup/Session.h"

#include <memory>

// The apostilamento entries and the solutions of the contract in hand (the commands hand the
// contract over before they open), and the apostilamento lists.
void registerApostilleWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm96"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createApostillesWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Apostilamento"));
    r.setOpener(QStringLiteral("TForm105"), [](WindowContext& c) {
        const std::unique_ptr<ChildEditor> w(createSolutionsWindow(c.session, c.owner));
        w->exec();
    }, QStringLiteral("Registra soluções sobre pendências do contrato"));
    r.setOpener(QStringLiteral("TForm97"), [](WindowContext& c) {
        ApostilleReportWindow w(c.session.DM()->connectionName(), c.owner);
        w.exec();
    }, QStringLiteral("Relação de apostilamentos"));
}
