/*
 * Begins and stores rows of a composition dataset, writing the contract's key both when a row is
 * started and again just before it is posted.
 */
#include "CompositionRules.h"

#include "db/Dataset.h"

namespace {

void writeKey(Dataset& d, const CompositionContract& c)
{
    d.setValue(QStringLiteral("ANO"), c.ano);
    d.setValue(QStringLiteral("CONTRATO"), c.contrato);
    d.setValue(QStringLiteral("ENTIDADE"), c.entidade);
}

} // namespace

bool newCompositionRow(Dataset& composicao, const CompositionContract& contract)
{
    if (!composicao.isOpen() || !composicao.append())
        return false;
    writeKey(composicao, contract);
    composicao.setValue(QStringLiteral("UNIDADEGESTORA"), contract.unidadeNegocio);
    composicao.setValue(QStringLiteral("ITEM"), QStringLiteral("N/I"));
    return true;
}

bool closeComposition(Dataset& composicao, const CompositionContract& contract, bool contractLocked)
{
    if (!composicao.isEditing())
        return true;
    // Dropping the row counts as success, so a locked contract does not stop the panel from
    // closing.
    if (contractLocked) {
        composicao.cancel();
        return true;
    }
    // Overwrites whatever key the pending row carries.
    writeKey(composicao, contract);
    if (composicao.post(Dataset::ErrorPolicy::Quiet))
        return true;
    return false;
}
