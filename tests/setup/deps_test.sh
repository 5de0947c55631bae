#!/usr/bin/env bash
# ./dev deps on a machine that has none of the project's packages, offline: dpkg-query, dpkg,
# apt-get and sudo are stand-ins on the PATH that answer as such a machine would (nothing installed
# until apt installs it; apt records what it was asked and succeeds, or fails when told to), and the
# 32-bit bench goes to a folder of the test's own. Cases:
#   - both forms of apt's sources (one-line sources.list, deb822 .sources): every package of the
#     lists is asked for, the backports archive is the one the sources name, status 0, and a second
#     run asks apt for nothing;
#   - apt failing: a message that names the failed step, and a failure status;
#   - no source for the system's release: the 32-bit bench stops with its reason.
set -uo pipefail
ROOT=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
CODENAME=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release); CODENAME=${CODENAME:-bookworm}

# The packages ./dev and tools/wow64-install name.
declarations() { # file name...: the array NAME=(...) of the file, on one line or several
  local name; for name in "${@:2}"; do awk -v start="^$name=\\(" '$0 ~ start { on = 1 } on { print } on && /\)[ \t]*$/ { exit }' "$1"; done
}
eval "$(declarations "$ROOT/dev" BUILD_PACKAGES BENCH_PACKAGES)"
eval "$(declarations "$ROOT/tools/wow64-install" I386_PACKAGES)"
expected=("${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}")
for p in "${I386_PACKAGES[@]}"; do expected+=("$p:i386"); done

mkdir -p "$work/bin"
# dpkg-query -W [-f FORMAT] PACKAGE...: what the stand-in apt installed, as dpkg-query prints it;
# status 1 and a complaint for each package it does not know, as on a new machine.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
format='${Package} ${Status}\n' status=0 packages=()
while [ $# -gt 0 ]; do
  case "$1" in -W) ;; -f) format=$2; shift ;; -f=*) format=${1#-f=} ;; -f*) format=${1#-f} ;; --showformat=*) format=${1#*=} ;; *) packages+=("$1") ;; esac
  shift
done
declare -A installed=()
if [ -f "$STANDIN/installed" ]; then while IFS= read -r line; do [ -z "$line" ] || installed[$line]=1; done <"$STANDIN/installed"; fi
for p in "${packages[@]}"; do
  if [ -n "${installed[$p]:-}" ]; then
    out=${format//'${Package}'/${p%:*}}; out=${out//'${Status}'/install ok installed}; out=${out//'${Version}'/8.0~standin}
    pct=%; printf "${out//$pct/$pct$pct}"
  else
    echo "dpkg-query: no packages found matching $p" >&2; status=1
  fi
done
exit $status
STUB
cat >"$work/bin/dpkg" <<'STUB'
#!/usr/bin/env bash
case "$1" in
  --print-foreign-architectures) cat "$STANDIN/architectures" 2>/dev/null ;;
  --add-architecture) echo "$2" >>"$STANDIN/architectures" ;;
  *) exec /usr/bin/dpkg "$@" ;;
esac
STUB
# apt-get: records each call; install marks its packages installed; download makes a small real
# package holding the one file tools/wow64-install takes from it; APT_FAIL=install|update fails.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STANDIN/apt.log"
args=() sources=
while [ $# -gt 0 ]; do
  case "$1" in
    -o) [[ $2 == Dir::Etc::SourceList=* ]] && sources=${2#*=}; shift ;;
    -*) ;;
    *) args+=("$1") ;;
  esac
  shift
done
[ "${APT_FAIL:-}" != "${args[0]}" ] || { echo "E: the stand-in apt was told to fail" >&2; exit 100; }
case "${args[0]}" in
  update) [ -z "$sources" ] || cat "$sources" >>"$STANDIN/private-sources" ;;
  install) for p in "${args[@]:1}"; do echo "$p" >>"$STANDIN/installed"; done ;;
  download)
    package=${args[1]} deb=$(mktemp -d)
    case "$package" in
      wine32:i386=*) mkdir -p "$deb/usr/lib/wine"; printf '#!/bin/sh\n' >"$deb/usr/lib/wine/wine"; name=wine32_8.0~standin_i386 ;;
      qemu-user) mkdir -p "$deb/usr/bin"; printf '#!/bin/sh\necho "qemu-i386 version 10.0.0"\n' >"$deb/usr/bin/qemu-i386"
                 name=qemu-user_10.0.0_amd64 ;;
      *) echo "E: Unable to locate package $package" >&2; exit 100 ;;
    esac
    chmod +x "$deb"/usr/*/*/* "$deb"/usr/bin/* 2>/dev/null
    mkdir -p "$deb/DEBIAN"
    printf 'Package: %s\nVersion: 1\nArchitecture: all\nMaintainer: x <x@x>\nDescription: x\n' "${name%%_*}" >"$deb/DEBIAN/control"
    dpkg-deb --build -Zgzip "$deb" "$name.deb" >/dev/null
    rm -rf "$deb" ;;
esac
STUB
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

# run CASE [ENV...]: ./dev deps on a new stand-in machine (or the one of the case before, with
# "again"), with apt's sources in $work/CASE/etc; output in $work/CASE/out, status in $status.
run() {
  local case=$1; shift
  export STANDIN=$work/$case
  mkdir -p "$STANDIN/etc/sources.list.d"
  status=0
  env PATH="$work/bin:$PATH" MOVANI_APT_ETC="$STANDIN/etc" MOVANI_WOW64_DIR="$STANDIN/wow64" "$@" \
    "$ROOT/dev" deps >"$STANDIN/out" 2>&1 || status=$?
}
asked_for_everything() { # case
  local asked; asked=$(sed -n 's/^apt-get .*install -y -qq --no-install-recommends //p' "$work/$1/apt.log" | tr ' ' '\n')
  for p in "${expected[@]}"; do
    grep -qx -- "$p" <<<"$asked" || fail "$1: apt was not asked for $p"
  done
}

# Both forms of the sources: the backports archive is the one they name for this release.
printf_sources() { # case form
  case "$2" in
    one-line) printf 'deb http://security.archive.test/debian-security %s-security main\ndeb [arch=amd64] http://archive.test/debian %s main\n' \
                "$CODENAME" "$CODENAME" >"$work/$1/etc/sources.list" ;;
    deb822) printf 'Types: deb\nURIs: http://security.archive.test/debian-security\nSuites: %s-security\n\nTypes: deb\nURIs: http://archive.test/debian\nSuites: %s %s-updates\nComponents: main\n' \
              "$CODENAME" "$CODENAME" "$CODENAME" >"$work/$1/etc/sources.list.d/debian.sources" ;;
  esac
}
for form in one-line deb822; do
  mkdir -p "$work/$form/etc/sources.list.d"; printf_sources "$form" "$form"
  run "$form"
  [ "$status" -eq 0 ] || fail "$form: ./dev deps ended with status $status: $(tail -n 5 "$work/$form/out")"
  asked_for_everything "$form"
  grep -qx "deb http://archive.test/debian $CODENAME-backports main" "$work/$form/private-sources" 2>/dev/null ||
    fail "$form: qemu-user was not taken from the configured archive's backports: $(cat "$work/$form/private-sources" 2>/dev/null)"
  [ -x "$work/$form/wow64/qemu-i386" ] && [ -x "$work/$form/wow64/wine-i386" ] || fail "$form: the 32-bit bench was not put in place"
  : >"$work/$form/apt.log"
  run "$form"
  [ "$status" -eq 0 ] && [ ! -s "$work/$form/apt.log" ] || fail "$form: a second run asked apt again ($(cat "$work/$form/apt.log")) or failed ($status)"
done

# apt failing: the step is named, and the status is a failure.
for step in update install; do
  run "apt-$step-fails" APT_FAIL=$step
  [ "$status" -ne 0 ] || fail "apt-get $step failing: ./dev deps still ended with status 0"
  grep -q "./dev deps: apt-get $step failed" "$work/apt-$step-fails/out" ||
    fail "apt-get $step failing: no message names it: $(cat "$work/apt-$step-fails/out")"
done

# No package source for this release: the 32-bit bench stops and says why.
run no-sources
[ "$status" -ne 0 ] || fail "no sources: ./dev deps ended with status 0"
grep -q "no package source for Debian $CODENAME is configured" "$work/no-sources/out" ||
  fail "no sources: no reason given: $(cat "$work/no-sources/out")"

[ "$failures" -eq 0 ] && echo "./dev deps: new machine, both forms of sources, apt failing, no sources: all as expected"
exit $((failures > 0))
