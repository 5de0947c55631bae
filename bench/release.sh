#!/usr/bin/env bash
# The release benchmark (bench/run RUNS release): ./dev release around a generated client of a real
# client's size (build/bench-big-client, bench/make_big_payload.py; a copy of it in the work folder,
# so that a file can be changed) against makensis building a stored NSIS installer of the same
# folder (`SetCompress off`, one section, `File /r`). Each round, ours and the peer in turn, the
# order swapped every round (twenty editions in rounds of their own, after those):
#   change   one payload file of about 1.3 MB changed, then ./dev release (the sample edition)
#   edition  a new edition file (its own edition id) released from the existing payload pack
#   twenty   twenty new edition files released at once
#   noop     ./dev release again with nothing changed
#   nsis     makensis, stored
# Every run is timed as a whole, with the peak resident memory of its largest process (GNU time:
# the largest of the command's processes, each reaped). The releases go to build/bench-release/dist
# and use the release tree build/release. Then once: the release's largest process with the sample
# payload (how it grows with the payload), and the full build of a fresh clone without ccache, with
# the payload's share of it (the pack made from nothing, then one edition laid).
# RELEASE_BENCH_PAIRED=1: the paired rounds alone (change, edition, nothing changed, makensis).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
ROOT=$PWD
./dev deps all  # git and GNU time, besides the build and the Wine bench
RUNS=${1:-3}
BIG_CLIENT=$ROOT/build/bench-big-client
work=$ROOT/build/bench-release
[ -d "$BIG_CLIENT" ] || { echo "no $BIG_CLIENT: make it with bench/run first (or bench/make_big_payload.py)"; exit 1; }
rm -rf "$work"; mkdir -p "$work/editions"
cp -a "$BIG_CLIENT" "$work/client"
unset MOVANI_EDITION MOVANI_SIGN_PFX MOVANI_SIGN_PASSWORD_FILE MOVANI_SIGN_TIMESTAMP_URL MOVANI_REQUIRE_SIGNATURE
export MOVANI_DIST=$work/dist MOVANI_PAYLOAD_DIR=$work/client
python3 bench/make_nsi.py payload/manifest.txt "$work/client" "$work/peer.nsi"

# measure CASE COMMAND...: "<wall s> <peak KiB> <user s> <system s>" appended to $work/CASE.txt.
measure() {
  local name=$1; shift
  sync
  if ! /usr/bin/time -f '%e %M %U %S' -o "$work/time.out" "$@" >>"$work/$name.log" 2>&1; then
    tail -20 "$work/$name.log"; echo "failed: $*"; exit 1
  fi
  cat "$work/time.out" >>"$work/$name.txt"
}
nsis=(makensis -V1 "-XTarget amd64-unicode" -DSTORED -DOUTFILE="$work/nsis.exe" "$work/peer.nsi")
# edition_file ROUND N: a new edition, the veltrana one under its own edition id.
edition_file() {
  local file=$work/editions/bench$1x$2.edition
  sed "s/^edition_id = \(.*\)$/edition_id = \1_b$1x$2/" editions/veltrana.edition >"$file"
  echo "$file"
}
# The file closest to 1.3 MB, changed in its middle each round.
changed=$(find "$work/client" -type f -printf '%s %p\n' | awk '{d = $1 - 1300000; if (d < 0) d = -d; print d, $2}' \
          | sort -n | head -1 | cut -d' ' -f2-)

./dev release >"$work/warm-up.log" 2>&1 || { tail -20 "$work/warm-up.log"; exit 1; }  # the tree and the pack
"${nsis[@]}"
for i in $(seq "$RUNS"); do
  python3 tests/release/release_files.py mark "$changed" "bench round $i $RANDOM"
  ours_change() { measure change ./dev release; }
  ours_edition() { measure edition ./dev release "$(edition_file "$i" 0)"; }
  if [ $((i % 2)) -eq 1 ]; then
    ours_change; measure nsis "${nsis[@]}"; ours_edition; measure nsis-edition "${nsis[@]}"; measure noop ./dev release
  else
    measure nsis "${nsis[@]}"; ours_change; measure nsis-edition "${nsis[@]}"; ours_edition; measure noop ./dev release
  fi
done
# Twenty editions: their rounds come after the paired ones.
twenty_runs=$RUNS
[ "${RELEASE_BENCH_PAIRED:-}" != 1 ] || twenty_runs=0
for i in $(seq "$twenty_runs"); do
  files=()
  for n in $(seq 1 20); do files+=("$(edition_file "t$i" "$n")"); done
  measure twenty ./dev release "${files[@]}"
done

# How the largest process grows: the same release with the sample payload (22 MB), the pack made afresh.
if [ "${RELEASE_BENCH_PAIRED:-}" != 1 ]; then
MOVANI_PAYLOAD_DIR= measure sample-payload ./dev release
MOVANI_PAYLOAD_DIR= measure sample-noop ./dev release

# A fresh clone, built without ccache: the whole release, then its payload work on its own.
git clone -q "$ROOT" "$work/clone"
( cd "$work/clone" && CCACHE_DISABLE=1 MOVANI_DIST=$work/clone-dist measure fresh-clone ./dev release )
measure fresh-pack /usr/bin/python3 tools/payload_pack.py pack payload/manifest.txt "$work/client" "$work/fresh-pack"
program=$work/clone/build/release/release/sample/program.exe
measure fresh-lay /usr/bin/python3 tools/lay_payload.py "$program" "$work/fresh-pack" "$work/fresh-laid.exe"
fi

row() { # label file column scale: median, min, max
  [ -s "$2" ] || return 0
  awk -v c="$3" -v k="$4" '{print $c * k}' "$2" | sort -g | label="$1" awk '{v[NR]=$1} END {
    m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "| %s | %.2f | %.2f | %.2f | %d |\n", ENVIRON["label"], m, v[1], v[NR], NR}'
}
ratio() { # label numerator denominator: wall times run i against run i
  paste "$2" "$3" | awk '{print $1 / $5}' | sort -g | label="$1" awk '{v[NR]=$1} END {
    m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "| %s | %.2f | %.2f | %.2f | %d |\n", ENVIRON["label"], m, v[1], v[NR], NR}'
}
bytes=$(find "$work/client" -type f -printf '%s\n' | awk '{s+=$1} END {print s}')
echo "Command: \`bench/run $RUNS release\` ($(date -u +%Y-%m-%d), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg));" \
     "client: $(find "$work/client" -type f | wc -l) files, $bytes bytes; changed file: ${changed#"$work/client/"}, $(stat -c %s "$changed") bytes"
echo
echo "| release, wall time (s) | median | min | max | runs |"
echo "|---|---|---|---|---|"
row "one payload file changed, \`./dev release\`" "$work/change.txt" 1 1
row "a new edition from the existing pack" "$work/edition.txt" 1 1
row "twenty new editions at once" "$work/twenty.txt" 1 1
row "nothing changed" "$work/noop.txt" 1 1
row "makensis, stored (after ours)" "$work/nsis.txt" 1 1
row "makensis, stored (beside the new edition)" "$work/nsis-edition.txt" 1 1
echo
echo "| ratio, pair by pair | median | min | max | runs |"
echo "|---|---|---|---|---|"
ratio "one file changed / makensis stored" "$work/change.txt" "$work/nsis.txt"
ratio "a new edition / makensis stored" "$work/edition.txt" "$work/nsis-edition.txt"
echo
echo "| largest process (MiB, peak resident) | median | min | max | runs |"
echo "|---|---|---|---|---|"
row "one payload file changed ($((bytes / 1048576)) MB client)" "$work/change.txt" 2 0.0009765625
row "a new edition" "$work/edition.txt" 2 0.0009765625
row "twenty new editions" "$work/twenty.txt" 2 0.0009765625
row "nothing changed" "$work/noop.txt" 2 0.0009765625
row "the sample payload (22 MB), pack made afresh" "$work/sample-payload.txt" 2 0.0009765625
row "the sample payload, nothing changed" "$work/sample-noop.txt" 2 0.0009765625
row "makensis, stored" "$work/nsis.txt" 2 0.0009765625
echo
echo "| fresh clone, no ccache | wall (s) | largest process (MiB) |"
echo "|---|---|---|"
[ -s "$work/fresh-clone.txt" ] || exit 0
for c in "fresh-clone:\`./dev release\`, everything" "fresh-pack:of it, the payload pack made from nothing" \
         "fresh-lay:of it, one edition laid from the pack"; do
  awk -v l="${c#*:}" '{printf "| %s | %.2f | %.1f |\n", l, $1, $2 / 1024}' "$work/${c%%:*}.txt"
done
