#pragma once

#include <QString>

class Dataset;

// How a typed password is checked against a stored hash (tests count the calls).
using PasswordVerifier = bool (*)(const QString& password, const QString& storedHash);

// Finds the USUARIOS row of a typed user and password and leaves the dataset on it. The name
// and the password are compared exactly (case and trailing blanks count). Passwords are stored
// as salted hashes; a row that still holds a typed password (an older database) is accepted
// once when it matches exactly and is rewritten as a hash at once.
// Every check costs the same one hash verification, whether the name exists or not, so that
// the time of an answer does not tell which user names exist.
bool checkLogin(Dataset& usuarios, const QString& name, const QString& password,
                PasswordVerifier verify = nullptr);
