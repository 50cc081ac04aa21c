#pragma once

#include "startup/Utilities.h"

#include <QString>

// Opening a path or address stored in the database (a contract's document, a tender's notice).
// Only two kinds are handed to the desktop: a file that exists on this computer, and an http or
// https address. Anything else is refused with a message and never run. The hand-off is
// `xdg-open` with the target as its one argument (never a shell command line); a local file is
// given by its absolute path, so that no stored text can pass for an option.

enum class StoredTargetKind { LocalFile, WebAddress, Refused };

struct StoredTarget {
    StoredTargetKind kind = StoredTargetKind::Refused;
    QString argument;   // what xdg-open gets: the absolute path or the encoded address
    QString message;    // why it was refused
};

// Classifies a stored text (blanks around it ignored; "\" taken as "/").
StoredTarget classifyStoredTarget(const QString& stored);

// Opens it or tells why not through the prompter; returns the message shown ("" on success).
QString openStoredTarget(const QString& stored, const OpenRunner& runner = {});
