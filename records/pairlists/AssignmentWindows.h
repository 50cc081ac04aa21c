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
// "Tributos da entidade": taxes of the register assigned to the entity in hand (EntidadeAtual).
PairListDeclaration entityTaxesDeclaration();

// The windows for the contract in hand (AnoAtual, ContratoAtual, EntidadeAtual of `state`), on the
// contract module's connection. The caller shows them (exec()) and owns them.
PairListWindow* createContractContactsWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
PairListWindow* createContractManagersWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
PairListWindow* createEntityTaxesWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
