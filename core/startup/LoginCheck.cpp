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

} // namespace

bool checkLogin(Dataset& u, const QString& name, const QString& password)
{
    if (!u.isOpen() || name.isEmpty())
        return false;
    for (int row = 0; row < u.recordCount(); ++row) {
        u.moveTo(row);
        if (u.asString(QStringLiteral("NOME")) != name)
            continue;
        const QString stored = u.asString(QStringLiteral("SENHA"));
        if (PasswordHash::isHash(stored)) {
            if (PasswordHash::verify(password, stored))
                return true;
            continue;
        }
        if (!stored.isEmpty() && sameText(stored, password)) {
            // Replace the typed password by its hash; a failed rewrite still lets the user in.
            if (!u.edit() || !u.setValue(QStringLiteral("SENHA"), PasswordHash::make(password))
                || !u.post(Dataset::ErrorPolicy::Quiet))
                u.cancel();
            return true;
        }
    }
    return false;
}
