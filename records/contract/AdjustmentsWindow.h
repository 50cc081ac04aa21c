#pragma once

#include "ChildEditorDeclaration.h"

class ChildEditor;
class QWidget;
class Session;

// "Cadastramento de Reajustes" (TForm15): the price adjustments of the contract in hand, the
// published values of the adjustment's index around its date and the contract's programming.
ChildEditorDeclaration adjustmentsDeclaration();
// The window for the contract in hand; the caller shows it (exec()) and owns it.
ChildEditor* createAdjustmentsWindow(Session& session, QWidget* parent = nullptr);
