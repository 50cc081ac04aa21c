#pragma once

#include "ChildEditorDeclaration.h"

#include <functional>

class ChildEditor;
class QWidget;
class Session;

// "Garantias, avalistas e fiadores" (TForm36): the contract's guarantees, each identified by the
// moment it was created, with its modality, dates, amount and notes.
ChildEditorDeclaration guaranteesDeclaration();
// `openModalities` opens the register of guarantee modalities (the button is there only for
// users allowed to keep that register); the caller shows the window (exec()) and owns it.
ChildEditor* createGuaranteesWindow(Session& session, QWidget* parent = nullptr,
                                    std::function<void(QWidget*)> openModalities = {});

// "Bancos" (TForm61): the bank accounts linked to the contract in hand. The data module reads
// every account; the window shows and edits only those of the contract while it is open.
ChildEditorDeclaration banksDeclaration();
ChildEditor* createBanksWindow(Session& session, QWidget* parent = nullptr);
