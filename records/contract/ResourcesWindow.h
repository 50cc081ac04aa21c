#pragma once

#include "ChildEditorDeclaration.h"

class ChildEditor;
class QWidget;
class Session;

// "Cadastramento de Recursos do Contrato" (TForm16): the resources allocated to the contract in
// hand; closing removes the resources left without a name.
ChildEditorDeclaration resourcesDeclaration();
// The window for the contract in hand; the caller shows it (exec()) and owns it.
ChildEditor* createResourcesWindow(Session& session, QWidget* parent = nullptr);
