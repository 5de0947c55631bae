#!/usr/bin/env bash
# The release tree's setup.exe built a second time, later, somewhere else: from a copy of the
# sources in another folder, into another build folder, with the payload taken from a copy of the
# release tree's payload folder (as a client build folder, MOVANI_PAYLOAD_DIR). The two must be
# the same bytes (the release tree's without any signature ./dev release gave it).
# Then that second tree follows its payload folder's content: a changed file (also one given an older
# time stamp) and another folder setting are each in the next build; a touched file changes nothing.
#   reproducible.sh SOURCE_ROOT RELEASE_TREE
set -euo pipefail
root=$(readlink -f "$1"); tree=$(readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")
python=/usr/bin/python3  # Debian's, which the build uses: not a version manager's shim first on the PATH
work=$(mktemp -d /tmp/movani-second-build.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
build() { cmake --build "$work/build" -j "${JOBS:-2}" --target setup >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "$1"; }; }

# The same edition (a file of the sources is taken from their copy) and the same payload bytes.
edition=$(cached MOVANI_EDITION)
case "$edition" in "$root"/*) edition=$work/source/${edition#"$root"/} ;; esac
payload=$(cached MOVANI_PAYLOAD_DIR)
[ -n "$payload" ] || payload=$tree/payload
mkdir -p "$work/source"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/source" -xf -
cp -a "$payload" "$work/client"

started=$(date +%s)
cmake -S "$work/source" -B "$work/build" -G "$(cached CMAKE_GENERATOR)" -DCMAKE_TOOLCHAIN_FILE="$work/source/cmake/toolchain-i686.cmake" \
      -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DMOVANI_TESTS=OFF -DMOVANI_EDITION="$edition" \
      -DMOVANI_PAYLOAD_DIR="$work/client" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
build "the second build"
echo "second build of the release setup: $(($(date +%s) - started)) s in $work/build"

reference=$tree/setup.exe
first=$(sha256sum "$reference" | cut -d' ' -f1)
second=$(sha256sum "$work/build/setup.exe" | cut -d' ' -f1)
echo "SHA-256 $first  $tree/setup.exe"
echo "SHA-256 $second  second build"
if [ "$first" != "$second" ]; then
  cmp -l "$reference" "$work/build/setup.exe" | head -20
  fail "the two builds differ"
fi

# A changed payload file is in the next build, and its old content is gone.
# The largest file: the client's programs may share their bytes, its largest library does not.
changed=$(find "$work/client" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
name=${changed#"$work/client/"}
cp "$changed" "$work/old-content"
mark="changed payload file $RANDOM$RANDOM"
"$python" "$here/release_files.py" mark "$changed" "$mark"
build "the build after a payload file changed"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$changed" || fail "the changed $name is not in setup.exe"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$work/old-content" && fail "setup.exe still carries the old $name"
echo "a changed payload file ($name) is in the next build"

# Content decides, not time stamps: nothing changed or a file only touched leaves setup.exe be; a
# file changed under an older time stamp (as unzip, cp -p or a rollback leave it) is in the next build.
laid="Laying the payload into .*/setup.exe"
build "a build with nothing changed"
grep -q "$laid" "$work/build.log" && fail "setup.exe was made again with nothing changed"
touch "$(find "$work/client" -type f | sort | tail -1)"
build "the build after a payload file was touched"
grep -q "$laid" "$work/build.log" && fail "a touched payload file, its content the same, made setup.exe again"
cp "$changed" "$work/newer-content"
"$python" "$here/release_files.py" mark "$changed" "older time stamp $RANDOM$RANDOM"
touch -d '2001-02-03 04:05:06' "$changed"
build "the build after a payload file changed under an older time stamp"
grep -q "$laid" "$work/build.log" || fail "a file changed under an older time stamp did not make setup.exe again"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$changed" || fail "the file changed under an older time stamp is not in setup.exe"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$work/newer-content" && fail "setup.exe still carries what the file held before"
echo "a payload file only touched leaves setup.exe be; one changed under an older time stamp is in the next build"

# Another folder setting on the configured tree takes effect on the next build.
cp -a "$work/client" "$work/other-client"
mark2="other payload folder $RANDOM$RANDOM"
"$python" "$here/release_files.py" mark "$work/other-client/$name" "$mark2"
cmake "$work/build" -DMOVANI_PAYLOAD_DIR="$work/other-client" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure again"; }
build "the build for another payload folder"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$work/other-client/$name" \
  || fail "the other payload folder is not in setup.exe"
"$python" "$here/release_files.py" carries "$work/build/setup.exe" "$changed" && fail "setup.exe still carries the first payload folder"
echo "another MOVANI_PAYLOAD_DIR on a configured tree is in the next build"
