#pragma once

#include <QString>

// The Firebird client library reads its configuration from the folder named by the
// FIREBIRD variable the first time it is used. The shipped configuration runs the
// embedded engine in Super mode, which locks a database file to one process; the
// three programs must share the file, so they point the library at a private root
// that runs the engine in SuperClassic mode.
namespace FirebirdEnvironment {

// Makes the private root (once; safe when several processes start together) and sets
// FIREBIRD and FIREBIRD_LOCK. Must run before any database is opened. Returns false
// with a reason when the Firebird files of the system cannot be found or copied.
bool prepare(QString* error = nullptr);

// VELMORA_FIREBIRD_ROOT when set, else a folder under the user's cache.
QString rootPath();

} // namespace FirebirdEnvironment
