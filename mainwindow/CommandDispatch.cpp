#include "MainWindow.h"

#include "ContractPage.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"
#include "values/Money.h"

namespace {
const QString kNoPermission = QStringLiteral("Sem permissão para acessar este módulo");
const QString kNotYet = QStringLiteral("Esta função ainda não está disponível nesta versão do programa.");
}

void MainWindow::SomenteLeitura()
{
    m_pages->SomenteLeitura();
}

bool MainWindow::runCommand(const QString& handler)
{
    Command* found = m_registry->command(handler);
    if (!found)
        return false;
    // The command may be replaced while it runs (a window that registers another); work on a copy.
    const Command c = *found;
    SharedState& s = state();
    Prompter* p = m_session.prompter();
    if (c.lockFirst)
        SomenteLeitura();
    if (c.refuseConsultation && s.UsuarioTipo == QLatin1String("C")) {
        if (p)
            p->warning(kNoPermission);
        return false;
    }
    Dataset* contract = m_session.DM()->tblRegistros;
    const bool hasRow = contract && contract->isOpen() && !contract->isEmpty();
    if (c.needsRow && !hasRow)
        return false;
    if (c.lockBefore)
        SomenteLeitura();
    if (hasRow) {
        if (c.handOver == HandOver::Key) {
            s.AnoAtual = int(contract->asInteger(QStringLiteral("ANO")));
            s.ContratoAtual = contract->asString(QStringLiteral("CONTRATO"));
            s.EntidadeAtual = contract->asString(QStringLiteral("ENTIDADE"));
        } else if (c.handOver == HandOver::Entity) {
            s.EntidadeAtual = contract->asString(QStringLiteral("ENTIDADE"));
        }
        if (c.value == ContractValue::TotalCt)
            s.ValorContratualAtual = moneyFromValue(contract->value(QStringLiteral("TOTALCT"))).value_or(Money()).toDouble();
        else if (c.value == ContractValue::VlInicial)
            s.ValorContratualAtual = moneyFromValue(contract->value(QStringLiteral("VLINICIAL"))).value_or(Money()).toDouble();
    }
    if (c.before && !c.before(*this))
        return false;
    if (c.run) {
        c.run(*this);
    } else {
        const WindowEntry* w = m_registry->window(c.window);
        if (!w || !w->open) {
            if (p)
                p->information(kNotYet, w ? w->caption : QString());
            return false;
        }
        const WindowOpener open = w->open;
        WindowContext context{m_session, this};
        open(context);
    }
    if (c.after)
        c.after(*this);
    return true;
}
