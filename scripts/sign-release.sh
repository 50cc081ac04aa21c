#!/bin/sh
# Signs a release of the main program for the automatic update.
#
#   scripts/sign-release.sh --new-key PRIVATE.pem PUBLIC.pub
#       makes the publisher's Ed25519 key pair (once; keep PRIVATE.pem off the update server).
#   scripts/sign-release.sh PRIVATE.pem VERSION Quorvane.zip [OUTPUT_DIR]
#       writes VersaoFTP.ini, Quorvane.manifest (version and SHA-256 of the archive) and
#       Quorvane.manifest.sig (detached Ed25519 signature of the manifest) into OUTPUT_DIR
#       (default: the archive's folder). Upload those three files and the archive to the
#       server folder "quorvane".
set -eu

die() { echo "sign-release: $*" >&2; exit 1; }
command -v openssl >/dev/null 2>&1 || die "openssl is required"

if [ "${1:-}" = "--new-key" ]; then
    [ $# -eq 3 ] || die "usage: $0 --new-key PRIVATE.pem PUBLIC.pub"
    [ ! -e "$2" ] || die "$2 exists; not overwriting a key"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    openssl pkey -in "$2" -pubout -out "$3"
    echo "private key: $2 (keep it secret)"
    echo "public key:  $3 (install it beside the executables as velmora-update.pub)"
    exit 0
fi

[ $# -ge 3 ] && [ $# -le 4 ] || die "usage: $0 PRIVATE.pem VERSION Quorvane.zip [OUTPUT_DIR]"
key=$1
version=$2
archive=$3
out=${4:-$(dirname "$archive")}

echo "$version" | grep -Eq '^[0-9]+(\.[0-9]+)*$' || die "version must be numbers and dots, e.g. 3.0.0.7"
[ -f "$key" ] || die "no private key at $key"
[ -f "$archive" ] || die "no archive at $archive"
[ "$(basename "$archive")" = "Quorvane.zip" ] || die "the archive must be named Quorvane.zip"
mkdir -p "$out"

sha=$(openssl dgst -sha256 -r "$archive" | cut -d' ' -f1)
manifest="$out/Quorvane.manifest"
printf 'Versao=%s\nArquivo=Quorvane.zip\nSHA256=%s\n' "$version" "$sha" > "$manifest"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$manifest" -out "$out/Quorvane.manifest.sig"
printf '[VersaoFTP]\r\nNumero=%s\r\n' "$version" > "$out/VersaoFTP.ini"

# Check the signature with the public half before anything is uploaded.
pub=$(mktemp)
trap 'rm -f "$pub"' EXIT
openssl pkey -in "$key" -pubout -out "$pub"
openssl pkeyutl -verify -rawin -pubin -inkey "$pub" -in "$manifest" -sigfile "$out/Quorvane.manifest.sig" >/dev/null \
    || die "the signature does not verify"
echo "signed $version: $out/VersaoFTP.ini, $manifest, $out/Quorvane.manifest.sig"
