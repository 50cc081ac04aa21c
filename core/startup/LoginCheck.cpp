#include "LoginCheck.h"

#include "db/Dataset.h"
#include "security/PasswordHash.h"

#include <openssl/crypto.h>

namespace {

bool sameText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// A hash of a random password nobody knows, verified when no stored hash is: made once, at
// the cost of the hashes the program stores.
const QString& dummyHash()
{
    static const QString hash = PasswordHash::make(PasswordHash::generate(24));
    return hash;
}

} // namespace

bool checkLogin(Dataset& u, const QString& name, const QString& password, PasswordVerifier verify)
{
    if (!verify)
        verify = PasswordHash::verify;
    if (!u.isOpen())
        return false;
    bool hashChecked = false;
    for (int row = 0; row < u.recordCount() && !name.isEmpty(); ++row) {
        u.moveTo(row);
        if (u.asString(QStringLiteral("NOME")) != name)
            continue;
        const QString stored = u.asString(QStringLiteral("SENHA"));
        if (PasswordHash::isHash(stored)) {
            hashChecked = true;
            if (verify(password, stored))
                return true;
            continue;
        }
        if (!stored.isEmpty() && sameText(stored, password)) {
            verify(password, dummyHash());
            // Replace the typed password by its hash; a failed rewrite still lets the user in.
            if (!u.edit() || !u.setValue(QStringLiteral("SENHA"), PasswordHash::make(password))
                || !u.post(Dataset::ErrorPolicy::Quiet))
                u.cancel();
            return true;
        }
    }
    // Unknown name, or only typed passwords that did not match: the same cost as a known one.
    if (!hashChecked)
        verify(password, dummyHash());
    return false;
}
