# Shared by the Wine wrappers: the test bench's environment, the per-tree template prefix,
# the zh_CN locale and a display. Source it with BUILD set to a build tree.
# shellcheck shell=bash

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
BENCH="$BUILD/wine"
TEMPLATE="$BENCH/template"
WOW64_DIR=${MOVANI_WOW64_DIR:-/opt/movani-wow64}  # what tools/wow64-install put there
HERE_TOOLS=${BASH_SOURCE[0]%/*}

# 32 or 64: the kind of program a PE file is (its header's machine field).
bench_pe_bits() {
  local offset machine
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null) || return 1
  machine=$(od -An -tx2 -j$((offset)) -N6 "$1" 2>/dev/null) || return 1
  machine=${machine// /}  # "PE\0\0" and the machine field
  case "$machine" in 45500000014c) echo 32 ;; 455000008664) echo 64 ;; *) return 1 ;; esac
}
# The tree's setup.exe decides the bench: the 64-bit build runs under Wine64; the i686 release
# runs as a 32-bit program on 64-bit Windows (WOW64), Wine's 32-bit loader emulated by qemu-i386.
# Test programs (64-bit) run beside it through the same Wine, so that they start it as Windows would.
export MOVANI_SETUP_BITS; MOVANI_SETUP_BITS=$(bench_pe_bits "$BUILD/setup.exe" || echo 64)
[ "$MOVANI_SETUP_BITS" = 32 ] && WINE64="$BENCH/wow64/lib/wine/wine64"
# Raised whenever the template's settings change, so that older prefixes are made again.
BENCH_GENERATION=4

export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export LOCPATH="$BENCH/locale"  # a real zh_CN.UTF-8 locale: Chinese file names and arguments need it

# Compiled once per tree: cases that start together wait for the first one's compile.
bench_ensure_locale() {
  [ -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ] && return 0
  mkdir -p "$LOCPATH"
  (
    flock 8
    [ -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ] && exit 0
    localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8.tmp" >/dev/null 2>&1 || [ -f "$LOCPATH/zh_CN.UTF-8.tmp/LC_CTYPE" ] ||
      { echo "the test bench's zh_CN.UTF-8 locale could not be compiled (localedef -i zh_CN -f UTF-8)" >&2; exit 1; }
    rm -rf "$LOCPATH/zh_CN.UTF-8" && mv "$LOCPATH/zh_CN.UTF-8.tmp" "$LOCPATH/zh_CN.UTF-8"
  ) 8>"$LOCPATH/.lock"
}
bench_ensure_locale
{ export LC_ALL=zh_CN.UTF-8; } 2>/dev/null  # ANSI code page 936 (GBK), as on the product's machines

# Starts a wineserver for the prefix that outlives single programs; its output goes nowhere,
# so it never holds a caller's pipe open.
bench_start_server() {
  WINEPREFIX="$1" "$WINESERVER" -p10 </dev/null >/dev/null 2>&1 || true
}

bench_stop_server() {
  WINEPREFIX="$1" "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX="$1" "$WINESERVER" -w >/dev/null 2>&1 || true
}

# A display for windows: the caller's, or a private Xvfb for this process.
bench_ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local fdfile; fdfile=$(mktemp)
  # No GLX: nothing under test draws with OpenGL, and its set-up is a third of the server's start.
  # No reset: by default the server starts afresh whenever its last client leaves (between two
  # looks of a script, before a case's first window), compiling its keymap again each time
  # (xkbcomp), about 75 ms of CPU; a script's looks alone made 37 such resets in a quick install.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -extension GLX -noreset 9>"$fdfile" >/dev/null 2>&1 &
  BENCH_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

bench_stop_display() {
  if [ -n "${BENCH_XVFB_PID:-}" ]; then kill "$BENCH_XVFB_PID" 2>/dev/null || true; fi
}

# The Wine that runs 32-bit programs under qemu-i386, in $BENCH/wow64 (laid out as Wine's own
# folders, since Wine finds its libraries and data relative to its loader):
#   lib/wine/wine64      a copy of Wine's 64-bit loader: started from here, Wine looks for the
#                        32-bit one beside it, as lib/wine/wine (a prefix booted with
#                        /usr/lib/wine/wine64 gets an empty syswow64 and no 32-bit program starts)
#   lib/wine/wine        runs the 32-bit loader under qemu-i386; -0 passes this script's path as
#                        argv[0], so that Wine's own restarts and child processes come back here
#   lib/wine/wine-i386   the 32-bit loader; wow64_fixes.so, preloaded into it (tools/wow64_fixes.c)
#   lib/wine/wineserver, lib/x86_64-linux-gnu, lib/i386-linux-gnu, share/wine: links to the system's
bench_ensure_wow64() {
  local root="$BENCH/wow64" source="$HERE_TOOLS/wow64_fixes.c" stamp
  [ -x "$WOW64_DIR/qemu-i386" ] && [ -x "$WOW64_DIR/wine-i386" ] ||
    { echo "the 32-bit bench is not installed ($WOW64_DIR): run ./dev deps" >&2; return 1; }
  stamp="$(sha1sum <"$source" | cut -c1-40) $(cat "$WOW64_DIR/wine-i386.version" 2>/dev/null) $(stat -c %Y "$WOW64_DIR/qemu-i386")"
  [ "$(cat "$root/.ready" 2>/dev/null)" = "$stamp" ] && return 0
  rm -rf "$root"
  mkdir -p "$root/lib/wine" "$root/share"
  local bin="$root/lib/wine"
  cp /usr/lib/wine/wine64 "$bin/wine64"
  cp "$WOW64_DIR/wine-i386" "$bin/wine-i386"
  ln -s "$WINESERVER" "$bin/wineserver"
  ln -s /usr/lib/x86_64-linux-gnu "$root/lib/x86_64-linux-gnu"
  ln -s /usr/lib/i386-linux-gnu "$root/lib/i386-linux-gnu"
  ln -s /usr/share/wine "$root/share/wine"
  gcc -m32 -O2 -fPIC -shared -nostdlib -Wall -Wextra -o "$bin/wow64_fixes.so" "$source"
  cat >"$bin/wine" <<SCRIPT
#!/bin/sh
# Wine's 32-bit loader under qemu's user-mode emulator (made by tools/winebench.sh).
# Wine: without WINELOADERNOEXEC the loader re-executes itself through a preloader: "could not exec the wine loader".
export WINELOADERNOEXEC=1
exec "$WOW64_DIR/qemu-i386" -E "LD_PRELOAD=$bin/wow64_fixes.so" -0 "$bin/wine" "$bin/wine-i386" "\$@"
SCRIPT
  chmod +x "$bin/wine"
  echo "$stamp" >"$root/.ready"
}

# One step of the template's making: a Wine program run in it, tried again (Wine under load now and
# then refuses a process start); when every try fails, says which step and shows its output
# (kept in $BENCH/template.log).
template_wine() {
  local try
  for try in 1 2 3; do
    echo "wine $* (try $try)" >>"$BENCH/template.log"
    WINEPREFIX="$TEMPLATE" "$WINE64" "$@" </dev/null >>"$BENCH/template.log" 2>&1 && return 0
    sleep 1
  done
  echo "the template prefix $TEMPLATE could not be made: wine $* failed three times; its output:" >&2
  tail -n 20 "$BENCH/template.log" >&2
  return 1
}

# The prefix every test starts from: booted once per build tree, with the face the program
# asks for mapped to an installed CJK font and the URL handler pointed at a recorder.
bench_ensure_template() {
  bench_ensure_locale
  mkdir -p "$BENCH"
  (
    flock 8
    if [ "$MOVANI_SETUP_BITS" = 32 ]; then bench_ensure_wow64 || exit 1; fi
    bench_prefix_current "$TEMPLATE" && exit 0
    rm -rf "$TEMPLATE"
    : >"$BENCH/template.log"
    template_wine wineboot -i || exit 1
    # Wine: with no window manager on the display, hiding a window Wine lets the manager handle
    # (any activated one, such as a modal dialog) waits 2 s for a withdrawal that never comes.
    template_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || exit 1
    template_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '微软雅黑' /d 'WenQuanYi Micro Hei' /f || exit 1
    # Services nothing under test uses start when asked rather than with every prefix's first
    # program: Plug and Play, the event log and the network stack's drivers. A case boots a fresh
    # prefix each time, and they were a tenth of that boot.
    for service in PlugPlay Eventlog NDIS nsiproxy; do
      template_wine reg add "HKLM\\System\\CurrentControlSet\\Services\\$service" /v Start /t REG_DWORD /d 3 /f || exit 1
    done
    # Wine's shell mirrors each shortcut it saves into the Linux desktop: it starts winemenubuilder
    # and waits for it. The override above ends that program at once, but every start is still a
    # whole Wine process: 0.4 s of CPU and a second of waiting in a 32-bit silent install, which
    # saves six shortcuts. An empty file in its place makes the start fail before any process is made.
    for folder in system32 syswow64; do
      menubuilder="$TEMPLATE/drive_c/windows/$folder/winemenubuilder.exe"
      if [ -e "$menubuilder" ]; then rm -f "$menubuilder" && : >"$menubuilder" || exit 1; fi
    done
    cat >"$BENCH/browser-recorder" <<'REC'
#!/bin/sh
# Stands in for a web browser: records what it was asked to open.
printf '%s\n' "$*" >>"${MOVANI_BROWSER_LOG:-/dev/null}"
REC
    chmod +x "$BENCH/browser-recorder"
    template_wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$BENCH/browser-recorder" /f || exit 1
    bench_stop_server "$TEMPLATE"
    echo "$BENCH_GENERATION" >"$TEMPLATE/.ready"
  ) 8>"$BENCH/.template.lock"
}

# The template's snapshot (tools/prefix_snapshot.py), made once: a fresh prefix's snapshot takes
# the hashes of the system files it shares with the template from it, rather than reading them.
bench_template_snapshot() {
  (
    flock 8
    [ -f "$TEMPLATE/.snapshot.json" ] && exit 0
    /usr/bin/python3 -S "$HERE_TOOLS/prefix_snapshot.py" take "$TEMPLATE" "$TEMPLATE/.snapshot.json.tmp" &&
      mv -f "$TEMPLATE/.snapshot.json.tmp" "$TEMPLATE/.snapshot.json"
  ) 8>"$BENCH/.template.lock"
}

# Watches the folders a fresh prefix shares with the template (tools/write_watch.c) until
# bench_unwatch_writes, recording into OUT. Built once per tree. Without it (no compiler, no
# watch), the after-run check reads those files again: slower, never less strict.
bench_watch_writes() {
  local out="$1" fresh="$2" watch="$BENCH/write_watch" source="$HERE_TOOLS/write_watch.c" stamp folders=() f
  stamp=$(sha1sum <"$source" | cut -c1-40)
  (
    flock 8
    [ "$(cat "$watch.ready" 2>/dev/null)" = "$stamp" ] && exit 0
    gcc -O2 -Wall -Wextra -o "$watch.tmp" "$source" && mv -f "$watch.tmp" "$watch" && echo "$stamp" >"$watch.ready"
  ) 8>"$BENCH/.template.lock" || { echo "the write watch could not be built" >&2; return 0; }
  for f in "${BENCH_LINKED[@]}"; do
    if [ -d "$fresh/drive_c/windows/$f" ]; then folders+=("$fresh/drive_c/windows/$f"); fi
  done
  "$watch" "$out" "${folders[@]}" </dev/null >/dev/null &
  BENCH_WATCH_PID=$!
  for _ in $(seq 500); do
    [ -e "$out.ready" ] && return 0
    kill -0 "$BENCH_WATCH_PID" 2>/dev/null || break
    sleep 0.01
  done
  # A watch that came up late may have missed what happened before: its record must not be read.
  kill -KILL "$BENCH_WATCH_PID" 2>/dev/null || true
  wait "$BENCH_WATCH_PID" 2>/dev/null || true
  BENCH_WATCH_PID=
  rm -f "$out"
  echo "the write watch did not start" >&2
}

bench_unwatch_writes() {
  [ -n "${BENCH_WATCH_PID:-}" ] || return 0
  kill -TERM "$BENCH_WATCH_PID" 2>/dev/null || true
  wait "$BENCH_WATCH_PID" 2>/dev/null || true
  BENCH_WATCH_PID=
}

# True when the prefix was made from the current template settings.
bench_prefix_current() {
  [ "$(cat "$1/.ready" 2>/dev/null)" = "$BENCH_GENERATION" ]
}

# The folders of the Windows folder whose files every prefix shares with the template.
BENCH_LINKED=(system32 syswow64 winsxs)

# Copies the template into a new prefix: the system DLLs (BENCH_LINKED) are hard-linked (never
# written), everything else is copied. D: is mapped to the new prefix's drive_d.
# One cp for each kind of copy: a case's set-up costs processes, not bytes.
bench_fresh_prefix() {
  local fresh="$1"
  mkdir -p "$fresh/drive_c/windows" "$fresh/drive_d"
  (
    shopt -s dotglob nullglob
    top=() drive_c=() windows=() linked=()
    for e in "$TEMPLATE"/*; do
      case "${e##*/}" in drive_c|.ready|.snapshot.json) ;; *) top+=("$e") ;; esac
    done
    for e in "$TEMPLATE"/drive_c/*; do [ "${e##*/}" = windows ] || drive_c+=("$e"); done
    for e in "$TEMPLATE"/drive_c/windows/*; do
      if [[ " ${BENCH_LINKED[*]} " == *" ${e##*/} "* ]]; then linked+=("$e"); else windows+=("$e"); fi
    done
    cp -a -t "$fresh" "${top[@]}"
    [ ${#drive_c[@]} -eq 0 ] || cp -a -t "$fresh/drive_c" "${drive_c[@]}"
    [ ${#windows[@]} -eq 0 ] || cp -a -t "$fresh/drive_c/windows" "${windows[@]}"
    [ ${#linked[@]} -eq 0 ] || cp -al -t "$fresh/drive_c/windows" "${linked[@]}"
  )
  ln -sfn ../drive_d "$fresh/dosdevices/d:"
}

# Windows path of a Unix path (through drive Z:).
bench_winpath() {
  printf 'Z:%s' "$(readlink -f "$1" | tr / '\\')"
}
