#pragma once

#include "PairList.h"

#include <QString>

class PairListWindow;
class QWidget;
struct SharedState;

// "Contatos para este Contrato": the contracted entity's contacts linked to the contract.
PairListDeclaration contractContactsDeclaration();
// "Gestores e fiscais para o contrato": persons of the manager register as managers or inspectors.
PairListDeclaration contractManagersDeclaration();

// The windows for the contract in hand (AnoAtual, ContratoAtual, EntidadeAtual of `state`), on the
// contract module's connection. The caller shows them (exec()) and owns them.
PairListWindow* createContractContactsWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
PairListWindow* createContractManagersWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
