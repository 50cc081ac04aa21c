#pragma once

#include <QString>

// User passwords are stored as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" (fits USUARIOS.SENHA).
namespace PasswordHash {

QString make(const QString& password);
// Constant-time check of a typed password against a stored hash. The typed text is
// compared exactly: case and trailing blanks count.
bool verify(const QString& password, const QString& stored);
// Whether a stored value is one of our hashes (older databases hold typed passwords).
bool isHash(const QString& stored);
// A random password of `length` letters and digits for a first administrator.
QString generate(int length = 12);

} // namespace PasswordHash
