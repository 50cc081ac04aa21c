/*
 * Copies chosen values of the current amendment into the current contract row, posts it, and adds
 * a phase history row when the phase really changed. The amendment and the old phase are read
 * first, then the contract is edited and posted, and the history is written last, so a refused
 * contract leaves no history entry.
 */
#include "ContractUpdate.h"

#include "data/DM.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"
#include "values/Money.h"

#include <QSqlError>
#include <QSqlQuery>

ContractUpdateResult updateContractFromAmendment(TDM& dm, const ContractUpdateChoice& choice)
{
    ContractUpdateResult result;
    Dataset* contract = dm.tblRegistros;
    Dataset* amendment = dm.tblAditivos;
    // Nothing chosen, or no contract row, is not an error: the default result says ok with no
    // changes.
    if (!choice.period && !choice.finalDate && !choice.value && !choice.phase)
        return result;
    if (!contract || !contract->isOpen() || contract->isEmpty())
        return result;
    // A first amendment still being inserted counts too, hence the test for editing on an empty
    // dataset.
    const bool hasAmendment = amendment && amendment->isOpen() && (!amendment->isEmpty() || amendment->isEditing());
    const QDate start = hasAmendment ? amendment->asDate(QStringLiteral("DTINICIO")) : QDate();
    const QDate end = hasAmendment ? amendment->asDate(QStringLiteral("DTFINAL")) : QDate();
    const QVariant newValue = hasAmendment ? amendment->value(QStringLiteral("VALOR")) : QVariant();
    // Must be read before ATIVO is overwritten below; it decides whether there is a change to
    // record.
    const qint64 phaseBefore = contract->asInteger(QStringLiteral("ATIVO"));

    if (!contract->edit()) {
        result.ok = false;
        result.error = translateError(contract->lastError());
        return result;
    }
    bool setPhase = false;
    if (choice.period) {
        if (start.isValid())
            contract->setValue(QStringLiteral("DTINICIO"), start);
        // An amendment without an end date leaves the contract's own date in place instead of
        // clearing it.
        if (end.isValid())
            contract->setValue(QStringLiteral("DTFINAL"), end);
    }
    if (choice.finalDate && end.isValid())
        contract->setValue(QStringLiteral("DTFINAL"), end);
    if (choice.value && newValue.isValid() && !newValue.isNull()) {
        if (const std::optional<Money> m = moneyFromValue(newValue))
            contract->setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(*m));
    }
    // The start date is required because it becomes the date of the history row.
    if (choice.phase && start.isValid()) {
        contract->setValue(QStringLiteral("ATIVO"), 0);
        setPhase = true;
    }
    if (!contract->post(Dataset::ErrorPolicy::Quiet)) {
        result.ok = false;
        result.error = translateError(contract->lastError());
        // The contract stays as it is stored; nothing half-done is left to a later save.
        contract->cancel();
        return result;
    }
    // A contract in phase 3 becomes 0 and gets a history row; one already at 0 does not.
    result.changedPhase = setPhase && phaseBefore != 0;
    if (!result.changedPhase)
        return result;

    QSqlQuery q(dm.database());
    q.prepare(QStringLiteral("INSERT INTO ACOFASES (ANO,CONTRATO,ENTIDADE,NUMERO,DATA) VALUES (?,?,?,?,?)"));
    // The placeholders are positional, so the values must be bound in the order of the column
    // list.
    q.addBindValue(contract->value(QStringLiteral("ANO")));
    q.addBindValue(contract->value(QStringLiteral("CONTRATO")));
    q.addBindValue(contract->value(QStringLiteral("ENTIDADE")));
    q.addBindValue(0);
    q.addBindValue(start);
    if (Database::exec(q)) {
        result.historyWritten = true;
    } else {
        // The same day's entry already in the history says what this one would.
        if (!Database::isDuplicateKey(q.lastError())) {
            result.ok = false;
            result.error = translateError(q.lastError().databaseText());
        }
    }
    // The insert bypasses the dataset, so an open history list has to be read again to show the
    // row.
    if (Dataset* history = dm.TblAcoFases; history && history->isOpen())
        history->refresh();
    return result;
}
