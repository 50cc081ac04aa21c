/*
 * Turns passwords into salted hashes, checks typed passwords against them and makes random ones.
 * make() and verify() both go through derive(), and verify() takes the iterations, salt and hash
 * length from the stored text, so hashes made with other settings still verify. A failing random
 * source ends the program through qFatal.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace PasswordHash {

namespace {
// Settings for new hashes; changing them leaves the stored ones valid.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    // OpenSSL returns 1 on success. The empty result of a failure differs in size from the
    // expected hash, so verify() answers false.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}
} // namespace

QString make(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        qFatal("No random source for password salts");
    const QByteArray hash = derive(password.toUtf8(), salt, kIterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isHash(const QString& stored)
{
    // Three separators mean four parts, which lets verify() index parts[1] to parts[3] without
    // checking.
    return stored.startsWith(kPrefix + QLatin1Char('$')) && stored.count(QLatin1Char('$')) == 3;
}

bool verify(const QString& password, const QString& stored)
{
    if (!isHash(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper limit bounds how long one check can take.
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray actual = derive(password.toUtf8(), salt, iterations, int(expected.size()));
    // Sizes are compared first because CRYPTO_memcmp reads the same length from both buffers.
    return actual.size() == expected.size()
        && CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

QString generate(int length)
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr int kAlphabetSize = sizeof kAlphabet - 1;
    QString out;
    while (out.size() < length) {
        unsigned char b = 0;
        if (RAND_bytes(&b, 1) != 1)
            qFatal("No random source for passwords");
        // Reject the top of the range so every letter is equally likely.
        if (b >= 256 - (256 % kAlphabetSize))
            continue;
        // With 56 characters, bytes 224 to 255 are drawn again and four bytes lead to each
        // character: byte 60 gives index 4, "e".
        out += QLatin1Char(kAlphabet[b % kAlphabetSize]);
    }
    return out;
}

} // namespace PasswordHash
