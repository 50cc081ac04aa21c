#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the publisher signs for a release: the version and the SHA-256 of the archive, as lines
// "Versao=3.0.0.7", "Arquivo=Quorvane.zip", "SHA256=<64 hex digits>". The signature is a detached
// Ed25519 signature of the manifest's bytes, made with the publisher's private key
// (scripts/sign-release.sh) and checked against the public key installed with the program.
struct ReleaseManifest {
    QString version;
    QString archive;
    QByteArray sha256;  // lower-case hex

    // nullopt, with the reason, when a line is missing, repeated or malformed.
    static std::optional<ReleaseManifest> parse(const QByteArray& text, QString* error);
};

namespace ReleaseSignature {

// Lower-case hex SHA-256 of a file; empty when it cannot be read.
QByteArray sha256File(const QString& path);

// Whether `signature` (64 raw bytes) is the Ed25519 signature of `message` by the key in
// `publicKeyPem` (a PEM "PUBLIC KEY"). `error` says why not.
bool verify(const QByteArray& publicKeyPem, const QByteArray& message, const QByteArray& signature, QString* error);

} // namespace ReleaseSignature
