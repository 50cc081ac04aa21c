/*
 * Registers the openers of four contract tool windows and moves the main window on when its
 * contract has been deleted. Each opener builds its window on the stack and runs it modally, so
 * the window is gone when the opener returns. The two mass-change windows first pass through
 * refusesNonAdministrator.
 */
#include "ContractToolWindows.h"

#include "MainWindow.h"
#include "WindowRegistry.h"

#include "BatchDeletionWindow.h"
#include "DocumentPathsWindow.h"
#include "ManagerReplacementWindow.h"
#include "Prompter.h"
#include "SelectedContractsWindow.h"
#include "data/DM.h"
#include "db/SqlExec.h"
#include "startup/Session.h"

#include <QSqlQuery>

namespace {

// Windows that change many contracts at once are for administrators only.
bool refusesNonAdministrator(WindowContext& c)
{
    // Anything but exactly "A" is refused, an empty UsuarioTipo included. The refusal holds even
    // when there is no prompter to show the warning.
    if (c.state().UsuarioTipo == QLatin1String("A"))
        return false;
    if (Prompter* p = c.session.prompter())
        p->warning(QStringLiteral("Sem permissão para acessar este módulo"));
    return true;
}

} // namespace

void registerContractToolWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm62"), [](WindowContext& c) {
        DocumentPathsWindow w(c.session, c.owner);
        w.exec();
    }, QStringLiteral("Caminho de documentos digitais do contrato"));
    r.setOpener(QStringLiteral("TForm28"), [](WindowContext& c) {
        SelectedContractsWindow w(c.session, c.owner);
        w.exec();
    }, QStringLiteral("Relação de contratos selecionados"));
    r.setOpener(QStringLiteral("TForm104"), [](WindowContext& c) {
        if (refusesNonAdministrator(c))
            return;
        ManagerReplacementWindow w(c.session, c.owner);
        w.exec();
    }, QStringLiteral("Substituição de Gestores em Massa"));
    r.setOpener(QStringLiteral("TForm132"), [](WindowContext& c) {
        if (refusesNonAdministrator(c))
            return;
        BatchDeletionWindow w(c.session, c.owner);
        w.exec();
    }, QStringLiteral("Selecionar contratos para exclusão"));
}

void refreshAfterContractDeletion(MainWindow& window)
{
    Dataset* contract = window.session().DM()->tblRegistros;
    if (!contract || !contract->isOpen() || contract->isEmpty())
        return;
    QSqlQuery q(window.session().DM()->database());
    q.prepare(QStringLiteral("select count(*) from REGISTRO where ANO = ? and CONTRATO = ? and ENTIDADE = ?"));
    // The key comes from oldValue, so a pending change to a key field does not make the search
    // look for a contract that was not stored yet.
    q.addBindValue(contract->oldValue(QStringLiteral("ANO")));
    q.addBindValue(contract->oldValue(QStringLiteral("CONTRATO")));
    q.addBindValue(contract->oldValue(QStringLiteral("ENTIDADE")));
    // A failed count is treated like a contract that still exists: the screen and its pending edit
    // stay as they are.
    if (!Database::exec(q) || !q.next() || q.value(0).toInt() > 0)
        return;
    // The row on screen is gone: its pending edit has nothing to be saved into.
    contract->cancel();
    window.MostraUltimoContrato();
}
