#!/usr/bin/env bash
# ./dev release of several editions at once, into a dist folder of its own (MOVANI_DIST), around a
# copy of the release tree's payload folder as the client (MOVANI_PAYLOAD_DIR):
# - both editions in dist/<name>/setup.exe, listed in SHA256SUMS; the sample one the same bytes as
#   the release tree's setup.exe (same sources, edition and payload);
# - run again with nothing changed: nothing is laid or written again;
# - a payload file changed and given an older time stamp: the next release carries it, not the old;
# - a bad edition file stops the release before anything is built, dist and build/release as they were;
# - a release names its own editions: after one of veltrana alone, a plain one is the sample's again,
#   and neither touches the other edition's output.
#   editions_release.sh SOURCE_ROOT RELEASE_TREE
set -euo pipefail
root=$(readlink -f "$1"); tree=$(readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")
python=/usr/bin/python3  # Debian's, which the build uses: not a version manager's shim first on the PATH
cd "$root"  # edition files are named as a release engineer names them, from the project's root
work=$(mktemp -d /tmp/movani-editions.XXXXXX)
trap 'rm -rf "$work"' EXIT
unset MOVANI_EDITION MOVANI_SIGN_PFX MOVANI_SIGN_PASSWORD_FILE MOVANI_SIGN_TIMESTAMP_URL MOVANI_REQUIRE_SIGNATURE
export MOVANI_DIST=$work/dist MOVANI_PAYLOAD_DIR=$work/client
fail() { echo "FAILED: $*"; exit 1; }
payload=$(sed -n 's/^MOVANI_PAYLOAD_DIR:[A-Z]*=//p' "$tree/CMakeCache.txt")
[ -n "$payload" ] || payload=$tree/payload
cp -a "$payload" "$work/client"
release() { # output file, then the arguments of ./dev release
  local out=$1; shift
  "$root/dev" release "$@" >"$out" 2>&1
}
ids() { stat -c '%n %i %Y' "$MOVANI_DIST"/*/setup.exe "$MOVANI_DIST/SHA256SUMS"; }
sums_check() { (cd "$MOVANI_DIST" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"; }

# Two editions at once.
release "$work/first.out" "$root/editions/sample.edition" editions/veltrana.edition \
  || { cat "$work/first.out"; fail "./dev release of two editions"; }
for name in sample veltrana; do
  [ -f "$MOVANI_DIST/$name/setup.exe" ] || { cat "$work/first.out"; fail "no $name/setup.exe in dist"; }
done
[ "$(wc -l <"$MOVANI_DIST/SHA256SUMS")" -eq 2 ] || fail "SHA256SUMS does not list two setups"
sums_check
cmp "$MOVANI_DIST/sample/setup.exe" "$tree/setup.exe" || fail "the sample edition's release differs from the release tree's setup.exe"
cmp -s "$MOVANI_DIST/sample/setup.exe" "$MOVANI_DIST/veltrana/setup.exe" && fail "the two editions are the same file"
grep -E "SHA-256|SHA256SUMS" "$work/first.out"
echo "two editions released at once into dist/, listed in SHA256SUMS; the sample one is the release tree's setup.exe"

# Nothing changed: everything is checked, nothing made again.
before=$(ids)
release "$work/again.out" editions/sample.edition editions/veltrana.edition || { cat "$work/again.out"; fail "the release again"; }
[ "$(ids)" = "$before" ] || fail "a release with nothing changed wrote dist/ again"
grep -q "Laying the payload\|Linking" "$work/again.out" && { cat "$work/again.out"; fail "a release with nothing changed made a setup again"; }
[ "$(grep -c "setup.exe: unchanged" "$work/again.out")" -eq 2 ] || { cat "$work/again.out"; fail "not both editions reported unchanged"; }
echo "a release with nothing changed leaves every output as it was"

# A changed payload file with an older time stamp (as an unzip or a rollback leaves it).
changed=$(find "$work/client" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
cp "$changed" "$work/old-content"
"$python" "$here/release_files.py" mark "$changed" "changed payload file $RANDOM$RANDOM"
touch -d '2001-02-03 04:05:06' "$changed"
release "$work/changed.out" editions/sample.edition editions/veltrana.edition || { cat "$work/changed.out"; fail "the release after a change"; }
for name in sample veltrana; do
  "$python" "$here/release_files.py" carries "$MOVANI_DIST/$name/setup.exe" "$changed" \
    || fail "the changed ${changed#"$work/client/"} is not in $name/setup.exe"
  "$python" "$here/release_files.py" carries "$MOVANI_DIST/$name/setup.exe" "$work/old-content" \
    && fail "$name/setup.exe still carries the old ${changed#"$work/client/"}"
done
sums_check
echo "a payload file changed under an older time stamp is in the next release of both editions"

# A bad edition file: stopped before building, nothing changed.
sed 's/^edition_id = .*/edition_id = /' "$root/editions/veltrana.edition" >"$work/bad.edition"
before=$(ids); cache=$(md5sum "$root/build/release/CMakeCache.txt")
if release "$work/bad.out" editions/sample.edition "$work/bad.edition"; then cat "$work/bad.out"; fail "a bad edition file was released"; fi
cat "$work/bad.out"
grep -q "bad.edition:[0-9]*: edition_id" "$work/bad.out" || fail "the message does not name the file, line and key"
[ "$(ids)" = "$before" ] || fail "a stopped release changed dist/"
[ "$(md5sum "$root/build/release/CMakeCache.txt")" = "$cache" ] || fail "a stopped release changed the release tree"
[ ! -e "$MOVANI_DIST/bad" ] || fail "a stopped release made dist/bad"
echo "a bad edition file stops the release with the file, line and key, dist/ and the tree as they were"

# No sticky state: veltrana alone, then a plain release is the sample edition again.
sample_id=$(stat -c '%i %Y' "$MOVANI_DIST/sample/setup.exe")
release "$work/one.out" editions/veltrana.edition || { cat "$work/one.out"; fail "a release of veltrana alone"; }
grep -q "^release: veltrana;" "$work/one.out" || fail "not a release of veltrana alone"
[ "$(stat -c '%i %Y' "$MOVANI_DIST/sample/setup.exe")" = "$sample_id" ] || fail "a release of veltrana touched sample/setup.exe"
release "$work/plain.out" || { cat "$work/plain.out"; fail "a plain release"; }
grep -q "^release: sample;" "$work/plain.out" || { cat "$work/plain.out"; fail "a plain release after veltrana's is not the sample edition's"; }
sums_check
echo "each release builds the editions it names: a plain one after veltrana's is the sample edition's"
