#pragma once

#include <QString>

class Dataset;

// Finds the USUARIOS row of a typed user and password and leaves the dataset on it. The name
// and the password are compared exactly (case and trailing blanks count). Passwords are stored
// as salted hashes; a row that still holds a typed password (an older database) is accepted
// once when it matches exactly and is rewritten as a hash at once.
bool checkLogin(Dataset& usuarios, const QString& name, const QString& password);
