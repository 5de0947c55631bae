#!/usr/bin/env bash
# ./dev release signs the release with a throw-away certificate made here with openssl:
# osslsigncode verify passes, the program name is the edition's file description in the Unicode
# form of the signature, the signed file less its signature is the build whose SHA-256 was
# printed, and a signed copy with one byte changed inside the payload fails verification. Without
# a certificate the release says so and stays unsigned. The releases go to a dist folder of the
# test's own (MOVANI_DIST).
#   signature.sh SOURCE_ROOT
set -euo pipefail
root=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
python=/usr/bin/python3  # Debian's, which the build uses: not a version manager's shim first on the PATH
work=$(mktemp -d /tmp/movani-signature.XXXXXX)
trap 'rm -rf "$work"' EXIT
unset MOVANI_EDITION MOVANI_PAYLOAD_DIR MOVANI_SIGN_PFX MOVANI_SIGN_PASSWORD_FILE MOVANI_SIGN_TIMESTAMP_URL MOVANI_REQUIRE_SIGNATURE \
  MOVANI_PAYLOAD_EXTRA
export MOVANI_DIST=$work/dist
fail() { echo "FAILED: $*"; exit 1; }
release=$MOVANI_DIST/sample/setup.exe
payload=$root/build/release/payload  # the sample client the release tree lays out

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
  -subj "/CN=movani throw-away test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
echo "a throw-away password" >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.pfx" \
  -passout "file:$work/password"

"$root/dev" release >"$work/unsigned.out" 2>&1 || { cat "$work/unsigned.out"; fail "./dev release without a certificate"; }
grep -q "MOVANI_SIGN_PFX is not set: $release is left unsigned" "$work/unsigned.out" \
  || fail "no word of the missing certificate"
"$python" "$here/release_files.py" signed "$release" && fail "signed without a certificate"
cp "$release" "$work/unsigned.exe"
unsigned_hash=$(sha256sum "$work/unsigned.exe" | cut -d' ' -f1)
grep -q "SHA-256 of the build: $unsigned_hash" "$work/unsigned.out" || fail "the printed hash is not the file's"

MOVANI_SIGN_PFX=$work/signer.pfx MOVANI_SIGN_PASSWORD_FILE=$work/password "$root/dev" release >"$work/signed.out" 2>&1 \
  || { cat "$work/signed.out"; fail "./dev release with a certificate"; }
grep -E "SHA-256|signed" "$work/signed.out"
grep -q "SHA-256 of the build: $unsigned_hash" "$work/signed.out" || fail "the signed release was not the same build"
"$python" "$here/release_files.py" signed "$release" || fail "./dev release did not sign"
cp "$release" "$work/signed.exe"

osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed.exe" >"$work/verify.out" 2>&1 \
  || { cat "$work/verify.out"; fail "the signature does not verify"; }
grep -E "Message digest algorithm|Signature verification" "$work/verify.out"
grep -q "Message digest algorithm  : SHA256" "$work/verify.out" || fail "not SHA-256"
# The certificate entry's length is the certificate table's size, padding included, as the signing
# tool writes it: osslsigncode 2.5 (Debian 12's own) calls the signature invalid otherwise.
"$python" - "$work/signed.exe" <<'CHECK' || fail "the certificate entry's length is not the table's size"
import struct, sys
image = open(sys.argv[1], "rb").read()
optional = struct.unpack_from("<I", image, 0x3C)[0] + 24
directories = optional + (96 if struct.unpack_from("<H", image, optional)[0] == 0x10B else 112)
offset, size = struct.unpack_from("<II", image, directories + 8 * 4)
sys.exit(0 if struct.unpack_from("<I", image, offset)[0] == size and size % 8 == 0 else 1)
CHECK

# The elevation prompt shows the program name: the edition's file description, in the Unicode form.
name=$("$python" "$here/release_files.py" program-name "$work/signed.exe")
echo "the signature's program name: $name"
[ "$name" = "unicode 莫瓦4826 Setup" ] || fail "the program name is not the edition's in its Unicode form"

osslsigncode remove-signature -in "$work/signed.exe" -out "$work/stripped.exe" >/dev/null
cmp "$work/stripped.exe" "$work/unsigned.exe" || fail "the signed file differs from the build by more than its signature"
echo "the signed file less its signature is the build itself"

"$python" "$here/release_files.py" damage "$work/signed.exe" "$payload" "$work/damaged.exe"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/damaged.exe" >"$work/damaged.out" 2>&1; then
  cat "$work/damaged.out"; fail "a copy with a changed payload byte verifies"
fi
grep -E "mismatch|MISMATCH|failed" "$work/damaged.out" | head -3
echo "the damaged copy fails verification"
