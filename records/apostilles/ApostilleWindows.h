#pragma once

#include "ChildEditorDeclaration.h"

class QWidget;

// "Apostilamento" (TForm96): the apostilamento entries of the contract in hand, one per
// reference year.
ChildEditorDeclaration apostillesDeclaration();
ChildEditor* createApostillesWindow(Session& session, QWidget* parent = nullptr);

// "Registra soluções sobre pendências do contrato" (TForm105): solutions to the contract's
// pending items, each valid for a period.
ChildEditorDeclaration solutionsDeclaration();
ChildEditor* createSolutionsWindow(Session& session, QWidget* parent = nullptr);
