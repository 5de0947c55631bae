#!/usr/bin/env bash
# What dist/ holds whatever stops a release: after each case every line of SHA256SUMS matches its
# file (sha256sum -c) and no temporary of a release is left, or the release stopped before anything
# changed. The cases, against one release tree (build/release) and a copy of its sample client:
# - a second ./dev release started while the first runs waits for it; two pack runs at once;
# - a release stopped (SIGTERM) and killed (SIGKILL) once its first edition is laid;
# - a release stopped while an edition is being laid, the lay held (SIGSTOP) so that it is surely under way;
# - a full dist folder (a small tmpfs), and a standard output that cannot be written;
# - a pack object damaged in place (one byte) and one truncated to 0 bytes;
# - edition files with a dotted name (released end to end, by the first of the two releases), a
#   dotted name twice, and names that differ only in '-' and '_' (stopped before the build, the
#   tree's cache unchanged).
#   release_safety.sh SOURCE_ROOT
set -euo pipefail
root=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
python=/usr/bin/python3  # Debian's, which the build uses: not a version manager's shim first on the PATH
work=$(mktemp -d /tmp/movani-release-safety.XXXXXX)
mounted=
cleanup() { [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
unset MOVANI_EDITION MOVANI_SIGN_PFX MOVANI_SIGN_PASSWORD_FILE MOVANI_SIGN_TIMESTAMP_URL MOVANI_REQUIRE_SIGNATURE \
  MOVANI_PAYLOAD_EXTRA MOVANI_PAYLOAD_DIR
fail() { echo "FAILED: $*"; exit 1; }
cd "$root"
editions=(editions/sample.edition editions/veltrana.edition)
release() { # output file, then the arguments of ./dev release
  local out=$1; shift
  "$root/dev" release "$@" >"$out" 2>&1
}
# dist/ says what it holds: every listed file matches, every setup.exe is listed, nothing half-made.
consistent() { # dist [what]
  local dist=$1 listed held left
  if [ -f "$dist/SHA256SUMS" ]; then
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "${2:-}: SHA256SUMS does not match $dist"
    listed=$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort)
  else
    listed=
  fi
  held=$(cd "$dist" && find . -name setup.exe | sed 's|^\./||' | sort)
  [ "$listed" = "$held" ] || fail "${2:-}: SHA256SUMS lists [$listed], $dist holds [$held]"
  # Looked for once, and what was found named: a second look could miss what the first saw.
  left=$(find "$dist" -name '.*' ! -name . ! -name .. -printf '%p (%s bytes) ')
  [ -z "$left" ] || fail "${2:-}: a release left $left"
}
states() { stat -c '%n %i %s %Y' "$1"/*/setup.exe "$1/SHA256SUMS" 2>/dev/null || true; }
# Waits until a file matching the pattern exists below dist (a point of a running release).
wait_for() { # pid dist pattern
  local i
  for i in $(seq 600); do
    [ -z "$(find "$2" -name "$3" 2>/dev/null | head -1)" ] || return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

# The sample client, copied: a folder the cases may change.
MOVANI_DIST=$work/boot release "$work/first.out" || { cat "$work/first.out"; fail "a first release"; }
cp -a build/release/payload "$work/client"
export MOVANI_PAYLOAD_DIR=$work/client
changed=$(find "$work/client" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
change_payload() { "$python" "$here/release_files.py" mark "$changed" "changed payload file $RANDOM$RANDOM$RANDOM"; }

# ---- one release at a time -------------------------------------------------------------------
# The first release builds an edition of a dotted name, new to the tree: it holds the locks a while.
export MOVANI_DIST=$work/dist
mkdir "$MOVANI_DIST"
cp editions/veltrana.edition "$work/x.y.edition"
"$root/dev" release editions/veltrana.edition "$work/x.y.edition" >"$work/one.out" 2>&1 &
first=$!
for i in $(seq 1000); do
  ! flock -n "$MOVANI_DIST" true 2>/dev/null && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.02
done
release "$work/two.out" "${editions[@]}" || { cat "$work/two.out"; fail "the second release"; }
wait "$first" || { cat "$work/one.out"; fail "the first release, with a second one started"; }
grep -q "another release is using .*: waiting for it to end" "$work/two.out" ||
  { cat "$work/two.out"; fail "the second release did not wait for the first"; }
consistent "$MOVANI_DIST" "two releases at once"
grep -q "SHA-256 of the build: .*  $MOVANI_DIST/x.y/setup.exe" "$work/one.out" || { cat "$work/one.out"; fail "x.y not laid"; }
cmp -s "$MOVANI_DIST/x.y/setup.exe" "$MOVANI_DIST/veltrana/setup.exe" || fail "x.y/setup.exe is not the program of its edition file"
echo "a second release waits for the first; an edition of a dotted name is released under it; dist/ matches SHA256SUMS"

pack=$work/pack-twice
for run in 1 2; do
  "$python" tools/payload_pack.py pack payload/manifest.txt "$work/client" "$pack" >"$work/pack$run.out" 2>&1 &
done
wait %1 || { cat "$work/pack1.out"; fail "a pack run beside another"; }
wait %2 || { cat "$work/pack2.out"; fail "a pack run beside another"; }
[ "$(ls -A "$pack/objects" | grep -c '^\.')" -eq 0 ] || fail "two pack runs left temporaries: $(ls -A "$pack/objects")"
"$python" - "$pack" <<'EOF' || fail "two pack runs at once left objects that are not their content"
import hashlib, os, sys
sys.path.insert(0, "tools")
import payload_pack
for e in payload_pack.read_index(sys.argv[1]):
    with open(payload_pack.object_path(sys.argv[1], e.sha256), "rb") as f:
        assert hashlib.sha256(f.read()).hexdigest() == e.sha256, e.name
EOF
echo "two pack runs at once: one waits, the pack is whole"

# ---- stopped and killed once the first edition is laid ---------------------------------------
for signal in TERM KILL; do
  change_payload
  before=$(states "$MOVANI_DIST")
  # One edition at a time, three of them: once the first is laid, two are still to be laid.
  JOBS=1 "$root/dev" release "${editions[@]}" "$work/x.y.edition" >"$work/$signal.out" 2>&1 &
  pid=$!
  # .setup.exe.<run>.tmp: an edition laid whole beside its place, the lay's own temporary renamed.
  wait_for "$pid" "$MOVANI_DIST" '.setup.exe.*.tmp' || { cat "$work/$signal.out"; fail "no edition was laid"; }
  kill -s "$signal" "$pid"
  if wait "$pid"; then cat "$work/$signal.out"; fail "a release stopped by SIG$signal ended well"; fi
  [ "$(states "$MOVANI_DIST")" = "$before" ] || fail "SIG$signal: a stopped release changed dist/"
  if [ "$signal" = TERM ]; then
    grep "^release stopped: stopped by SIGTERM" "$work/$signal.out" || { cat "$work/$signal.out"; fail "no reason given"; }
    consistent "$MOVANI_DIST" "stopped by SIGTERM"
  else
    (cd "$MOVANI_DIST" && sha256sum --quiet -c SHA256SUMS) || fail "SIGKILL: SHA256SUMS does not match"
  fi
  release "$work/after-$signal.out" "${editions[@]}" || { cat "$work/after-$signal.out"; fail "the release after SIG$signal"; }
  consistent "$MOVANI_DIST" "the release after SIG$signal"
  "$python" "$here/release_files.py" carries "$MOVANI_DIST/veltrana/setup.exe" "$changed" || fail "the change is not released"
done
echo "a release stopped or killed once an edition is laid leaves dist/ as it was; the next one ends it"

# ---- stopped while an edition is being laid --------------------------------------------------
# The lay is held (SIGSTOP) when the stop comes, as a slow one on a busy machine may be: once the
# release has ended, nothing it started may run on and write into dist/ later.
state_of() { local stat; stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; stat=${stat##*) }; echo "${stat%% *}"; }
change_payload
before=$(states "$MOVANI_DIST")
JOBS=1 "$root/dev" release "${editions[@]}" >"$work/held.out" 2>&1 &
pid=$!
lay=
for i in $(seq 1500); do
  lay=$(pgrep -f "lay_payload\.py .* $MOVANI_DIST/" | head -n1 || true)
  if [ -n "$lay" ] && kill -STOP "$lay" 2>/dev/null; then
    for j in $(seq 100); do [ "$(state_of "$lay" || true)" != T ] || break 2; sleep 0.01; done
  fi
  lay=
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
[ -n "$lay" ] || { cat "$work/held.out"; fail "no lay was seen to hold"; }
kill -TERM "$pid"
for i in $(seq 3000); do [[ $(state_of "$pid" || echo Z) != Z ]] || break; sleep 0.01; done
if [[ $(state_of "$pid" || echo Z) != Z ]]; then
  kill -CONT "$lay" 2>/dev/null || true; wait "$pid" || true
  fail "the release did not end within 30 s of its stop while its lay was held"
fi
if wait "$pid"; then cat "$work/held.out"; fail "a release stopped during a lay ended well"; fi
grep -q "^release stopped: stopped by SIGTERM" "$work/held.out" || { cat "$work/held.out"; fail "no reason given"; }
if left=$(state_of "$lay") && [ "$left" != Z ]; then
  kill -KILL "$lay" 2>/dev/null || true
  fail "the lay (process $lay, state $left) was left running after the release stopped"
fi
[ "$(states "$MOVANI_DIST")" = "$before" ] || fail "a release stopped during a lay changed dist/"
consistent "$MOVANI_DIST" "stopped during a lay"
release "$work/after-held.out" "${editions[@]}" || { cat "$work/after-held.out"; fail "the release after one stopped during a lay"; }
consistent "$MOVANI_DIST" "the release after one stopped during a lay"
echo "a release stopped during a lay ends it before it ends itself; dist/ is as it was"

# ---- a full disk, an output that cannot be written -------------------------------------------
mkdir "$work/small"
if mount -t tmpfs -o size=60m tmpfs "$work/small" 2>"$work/mount.err"; then
  mounted=$work/small
  export MOVANI_DIST=$work/small/dist
  release "$work/fits.out" "${editions[@]}" || { cat "$work/fits.out"; fail "two editions into 60 MB"; }
  consistent "$MOVANI_DIST" "a release into a small disk"
  change_payload  # two new setups do not fit beside the two old ones
  if release "$work/full.out" "${editions[@]}"; then cat "$work/full.out"; fail "a release into a full disk ended well"; fi
  grep -E "^release stopped: |No space" "$work/full.out" || { cat "$work/full.out"; fail "no release stopped line"; }
  grep -q "Traceback" "$work/full.out" && { cat "$work/full.out"; fail "a traceback"; }
  consistent "$MOVANI_DIST" "a full disk"
  # Not a byte left: SHA256SUMS cannot be written, and nothing is moved into place.
  before=$(states "$MOVANI_DIST")
  cat /dev/zero >"$work/small/filler" 2>/dev/null || true
  if release "$work/no-sums.out" "${editions[@]}"; then cat "$work/no-sums.out"; fail "a release into a full disk ended well"; fi
  grep "^release stopped: .*SHA256SUMS could not be made" "$work/no-sums.out" || { cat "$work/no-sums.out"; fail "no reason"; }
  [ "$(states "$MOVANI_DIST")" = "$before" ] || fail "a release that could not write SHA256SUMS changed dist/"
  consistent "$MOVANI_DIST" "SHA256SUMS that cannot be written"
  rm -rf "$MOVANI_DIST"; head -c 40m /dev/zero >"$work/small/filler"  # a first release that cannot fit
  if release "$work/first-full.out" "${editions[@]}"; then cat "$work/first-full.out"; fail "a first release into a full disk ended well"; fi
  consistent "$MOVANI_DIST" "a first release into a full disk"
  umount "$work/small"; mounted=
  echo "a full disk: the release stops with its reason; dist/ matches SHA256SUMS"
else
  echo "SKIPPED: the full-disk case needs a tmpfs mount (root): $(cat "$work/mount.err")"
fi
export MOVANI_DIST=$work/dist
change_payload
if "$root/dev" release "${editions[@]}" >/dev/full 2>"$work/devfull.err"; then fail "a release whose output cannot be written ended well"; fi
grep "^release stopped: its standard output could not be written" "$work/devfull.err" || { cat "$work/devfull.err"; fail "no release stopped line on a full output"; }
consistent "$MOVANI_DIST" "an output that cannot be written"
# Also when its first line is that it waits for another release.
(exec 9<"$MOVANI_DIST"; flock 9; exec sleep 60) &  # one process, which holds the lock until it is killed
holder=$!
for i in $(seq 500); do ! flock -n "$MOVANI_DIST" true 2>/dev/null && break; sleep 0.01; done
if "$root/dev" release "${editions[@]}" >/dev/full 2>"$work/devfull-wait.err"; then fail "a release whose output cannot be written ended well"; fi
kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true
grep "^release stopped: its standard output could not be written" "$work/devfull-wait.err" ||
  { cat "$work/devfull-wait.err"; fail "no release stopped line when waiting for another release on a full output"; }
consistent "$MOVANI_DIST" "an output that cannot be written while another release runs"
echo "a standard output that cannot be written stops the release with its reason; dist/ matches"

# ---- damaged pack objects --------------------------------------------------------------------
objects=build/release/payload-pack/objects
release "$work/pre-damage.out" editions/sample.edition || { cat "$work/pre-damage.out"; fail "a release"; }
sha=$(sha256sum "$changed" | cut -d' ' -f1)
[ -f "$objects/$sha" ] || fail "no pack object for ${changed#"$work/"}"
for damage in flip truncate; do
  case $damage in
    flip) "$python" -c "import sys; f = open(sys.argv[1], 'r+b'); f.seek(1000); b = f.read(1); f.seek(1000); f.write(bytes([b[0] ^ 0xFF]))" "$objects/$sha" ;;
    truncate) : >"$objects/$sha" ;;
  esac
  rm -rf "$MOVANI_DIST/sample"  # laid again
  release "$work/$damage.out" editions/sample.edition || { cat "$work/$damage.out"; fail "a release over a damaged object ($damage)"; }
  "$python" "$here/release_files.py" carries "$MOVANI_DIST/sample/setup.exe" "$changed" ||
    fail "$damage: the setup does not carry the file whose object was damaged"
  [ "$(sha256sum <"$objects/$sha" | cut -d' ' -f1)" = "$sha" ] || fail "$damage: the object was not stored again"
  consistent "$MOVANI_DIST" "a damaged object ($damage)"
done
grep -q "packing it again from the payload folder" "$work/flip.out" || { cat "$work/flip.out"; fail "the damage was not said"; }
echo "a pack object damaged in place or truncated is stored again from the payload folder; the setup carries it"

# ---- edition names ---------------------------------------------------------------------------
cp editions/veltrana.edition "$work/x.y"
cp editions/sample.edition "$work/a-b.edition"
cp editions/sample.edition "$work/a_b.edition"
before=$(states "$MOVANI_DIST"); cache=$(md5sum build/release/CMakeCache.txt)
while IFS='|' read -r what message files; do
  # shellcheck disable=SC2086
  if release "$work/names.out" $files; then cat "$work/names.out"; fail "$what: released"; fi
  grep -qF "release stopped: $message" "$work/names.out" || { cat "$work/names.out"; fail "$what: not stopped with its reason"; }
  [ "$(md5sum build/release/CMakeCache.txt)" = "$cache" ] || fail "$what: the release tree was configured"
  [ "$(states "$MOVANI_DIST")" = "$before" ] || fail "$what: dist/ changed"
done <<EOF
a dotted name twice|two edition files named x.y|$work/x.y.edition $work/x.y
names that differ only in - and _|the edition files $work/a-b.edition and $work/a_b.edition differ only in|$work/a-b.edition $work/a_b.edition
EOF
echo "an edition name twice and names colliding in the build stop the release before it"
