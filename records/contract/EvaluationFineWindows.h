#pragma once

#include "ChildEditorDeclaration.h"

class ChildEditor;
class QWidget;
class Session;

// "Avaliação do Contrato" (TForm20): dated evaluations of the contract in hand, one a date, with
// a grade of at most 100.
ChildEditorDeclaration evaluationsDeclaration();
ChildEditor* createEvaluationsWindow(Session& session, QWidget* parent = nullptr);

// "Entrada de multas contratuais" (TForm31): the contract's fines; a paid fine is not deleted.
ChildEditorDeclaration finesDeclaration();
ChildEditor* createFinesWindow(Session& session, QWidget* parent = nullptr);

// "Registra indicadores e programa reajustes do contrato" (TForm43): the indicators the
// contract's adjustments follow, each with its day and month.
ChildEditorDeclaration adjustmentProgrammingDeclaration();
ChildEditor* createAdjustmentProgrammingWindow(Session& session, QWidget* parent = nullptr);

// The windows are created for the contract in hand; the caller shows them (exec()) and owns them.
