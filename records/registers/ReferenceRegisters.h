#pragma once

#include "RegisterDeclaration.h"

// The reference registers kept with the register window, each with the menu item that opens it.
struct ReferenceRegister {
    QString menuCaption;
    RegisterDeclaration declaration;
};

namespace ReferenceRegisters {

const QList<ReferenceRegister>& all();
// The declaration whose window is `formName`; an empty declaration when there is none.
RegisterDeclaration byForm(const QString& formName);

} // namespace ReferenceRegisters

class RegisterEngine;
// The managers' "L": after a Yes, no reminder of the manager in hand counts as sent, in the
// register and in every contract that names him.
bool clearReminderDates(RegisterEngine& engine);
