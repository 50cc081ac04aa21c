#pragma once

#include <QString>

class TDM;

// What "Atualiza" of the contract update carries from the amendment in hand into the contract.
struct ContractUpdateChoice {
    bool period = false;    // DTINICIO and DTFINAL := the amendment's (each when it has one)
    bool finalDate = false; // DTFINAL := the amendment's end
    bool value = false;     // TOTALCT := the amendment's new value
    bool phase = false;     // ATIVO := 0 (active) when the amendment has a start
};

struct ContractUpdateResult {
    bool ok = true;           // the contract row was stored (or nothing was asked)
    bool changedPhase = false; // the contract was in another phase and is active now
    bool historyWritten = false;
    QString error;            // translated, for the user
};

// Copies the chosen values of the current amendment of dm.tblAditivos (pending edits included)
// into the contract row dm.tblRegistros and stores it. The phase history gets its row (number 0
// on the amendment's start) only when the contract's phase was actually changed to active; a
// failed save leaves the row unchanged and says why.
ContractUpdateResult updateContractFromAmendment(TDM& dm, const ContractUpdateChoice& choice);
