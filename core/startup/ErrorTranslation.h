#pragma once

#include <QString>

// The text the user sees for an error that no window handled: the first rule whose key the
// error text holds decides (lower-case keys as written, upper-case keys in any case).
QString translateError(const QString& errorText);
