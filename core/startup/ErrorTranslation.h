#pragma once

#include <QString>

struct DatasetError;

// The text the user sees for an error that no window handled: the first rule whose key the
// error text holds decides (lower-case keys as written, upper-case keys in any case).
QString translateError(const QString& errorText);

// The same for an error of the dataset layer: a refusal of the database (a repeated key, a value
// too large, a missing reference) and a lost connection are already in the window's words.
QString translateError(const DatasetError& error);
