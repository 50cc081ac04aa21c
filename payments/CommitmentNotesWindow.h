#pragma once

#include "ChildEditorDeclaration.h"

#include <QString>
#include <functional>

class ChildEditor;
class QWidget;
class Session;

// "Notas de empenho do contrato" (TForm85): the commitment notes of the contract in hand, edited
// in DM's TblNotaEmpenho as the main window opened it, with the running totals of the notes
// against the payments charged to them, every movement, and the printed note "NOTA DE EMPENHO".
// `openWindow` opens another window of the program (the business-unit register) over the editor.
ChildEditorDeclaration commitmentNotesDeclaration(std::function<void(const QString& id, QWidget* parent)> openWindow = {});
ChildEditor* createCommitmentNotesWindow(Session& session, std::function<void(const QString& id, QWidget* parent)> openWindow,
                                         QWidget* parent = nullptr);

namespace CommitmentNotesWindow {
// The totals block as shown ("R$ 1,200.00"), by the caption of its line.
QString shownTotal(ChildEditor& window, const QString& objectName);
// Recomputes as the window's triggers do: stores the note in hand (a refusal is shown and the
// note stays in edit), then the totals and the movements.
void recompute(ChildEditor& window);
// "Impressão": the note in hand as the document "NOTA DE EMPENHO".
bool print(ChildEditor& window);
} // namespace CommitmentNotesWindow
