/*
 * Reads the text manifest of a release, hashes files and checks Ed25519 signatures through
 * OpenSSL. Parsing tolerates blanks and line endings while verify() works on the exact bytes, so a
 * manifest with converted line endings still parses but no longer matches its signature. Nothing
 * is kept between calls.
 */
#include "ReleaseSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <memory>

std::optional<ReleaseManifest> ReleaseManifest::parse(const QByteArray& text, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ReleaseManifest m;
    QSet<QByteArray> seen;
    for (QByteArray line : text.split('\n')) {
        // Also takes off the carriage return of a CRLF line, which the split at "\n" leaves
        // behind.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // Covers both a line without "=" (-1) and one with nothing before it (0).
        if (eq <= 0)
            return fail(QStringLiteral("manifesto da atualização com linha inválida"));
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // A repeated key is refused even with the same value, so no line can silently replace an
        // earlier one.
        if (seen.contains(key))
            return fail(QStringLiteral("manifesto da atualização com chave repetida"));
        seen.insert(key);
        if (key == "versao")
            m.version = QString::fromUtf8(value);
        else if (key == "arquivo")
            m.archive = QString::fromUtf8(value);
        else if (key == "sha256")
            m.sha256 = value.toLower();
        else
            return fail(QStringLiteral("manifesto da atualização com chave desconhecida"));
    }
    // A key with nothing after "=" ends up here too, the same as a missing line.
    if (m.version.isEmpty() || m.archive.isEmpty() || m.sha256.isEmpty())
        return fail(QStringLiteral("manifesto da atualização incompleto"));
    // Upper-case digits pass because the value was lower-cased when read; it can then be compared
    // directly with the result of sha256File().
    const bool hex = std::all_of(m.sha256.cbegin(), m.sha256.cend(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (m.sha256.size() != 64 || !hex)
        return fail(QStringLiteral("manifesto da atualização com resumo SHA-256 inválido"));
    return m;
}

namespace ReleaseSignature {

QByteArray sha256File(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read through to its end. A read error gives the empty result, which can never
    // equal a parsed digest, since that has 64 digits.
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

bool verify(const QByteArray& publicKeyPem, const QByteArray& message, const QByteArray& signature, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The BIO reads the caller's bytes in place without copying them, so publicKeyPem has to
    // outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())), &BIO_free);
    if (!bio)
        return fail(QStringLiteral("memória insuficiente"));
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return fail(QStringLiteral("a chave pública de verificação é inválida"));
    if (signature.size() != 64)
        return fail(QStringLiteral("assinatura da atualização inválida"));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // separate digest for such a key.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail(QStringLiteral("não foi possível verificar a assinatura"));
    const int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                                    reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    // 0 means a mismatch and a negative value an error, so only 1 may count as success.
    if (rc != 1)
        return fail(QStringLiteral("a assinatura da atualização não confere"));
    return true;
}

} // namespace ReleaseSignature
