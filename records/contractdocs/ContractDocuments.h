#pragma once

#include "pairlists/PairList.h"

#include <QString>

class PairListWindow;
class QWidget;
struct SharedState;

// "Documentação e ações do contrato": which documents and actions of the register the contract
// in hand requires, and whether and when each was delivered or done.
PairListDeclaration contractDocumentsDeclaration();
PairListWindow* createContractDocumentsWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
