# Shared by the Wine wrappers: the test bench's environment, the per-tree template prefix,
# the zh_CN locale and a display. Source it with BUILD set to a build tree.
# shellcheck shell=bash

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
BENCH="$BUILD/wine"
TEMPLATE="$BENCH/template"
# Raised whenever the template's settings change, so that older prefixes are made again.
BENCH_GENERATION=2

export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export LOCPATH="$BENCH/locale"  # a real zh_CN.UTF-8 locale: Chinese file names and arguments need it

bench_ensure_locale() {
  [ -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ] && return 0
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" >/dev/null 2>&1 || [ -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]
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
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$fdfile" >/dev/null 2>&1 &
  BENCH_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

bench_stop_display() {
  if [ -n "${BENCH_XVFB_PID:-}" ]; then kill "$BENCH_XVFB_PID" 2>/dev/null || true; fi
}

# The prefix every test starts from: booted once per build tree, with the face the program
# asks for mapped to an installed CJK font and the URL handler pointed at a recorder.
bench_ensure_template() {
  bench_ensure_locale
  mkdir -p "$BENCH"
  (
    flock 8
    bench_prefix_current "$TEMPLATE" && exit 0
    rm -rf "$TEMPLATE"
    WINEPREFIX="$TEMPLATE" "$WINE64" wineboot -i </dev/null >/dev/null 2>&1
    # Wine: with no window manager on the display, hiding a window Wine lets the manager handle
    # (any activated one, such as a modal dialog) waits 2 s for a withdrawal that never comes.
    WINEPREFIX="$TEMPLATE" "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      </dev/null >/dev/null 2>&1
    WINEPREFIX="$TEMPLATE" "$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '微软雅黑' \
      /d 'WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
    cat >"$BENCH/browser-recorder" <<'REC'
#!/bin/sh
# Stands in for a web browser: records what it was asked to open.
printf '%s\n' "$*" >>"${MOVANI_BROWSER_LOG:-/dev/null}"
REC
    chmod +x "$BENCH/browser-recorder"
    WINEPREFIX="$TEMPLATE" "$WINE64" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers \
      /d "$BENCH/browser-recorder" /f </dev/null >/dev/null 2>&1
    bench_stop_server "$TEMPLATE"
    echo "$BENCH_GENERATION" >"$TEMPLATE/.ready"
  ) 8>"$BENCH/.template.lock"
}

# True when the prefix was made from the current template settings.
bench_prefix_current() {
  [ "$(cat "$1/.ready" 2>/dev/null)" = "$BENCH_GENERATION" ]
}

# Copies the template into a new prefix: the system DLLs are hard-linked (never written),
# everything else is copied. D: is mapped to the new prefix's drive_d.
bench_fresh_prefix() {
  local fresh="$1"
  mkdir -p "$fresh"
  (cd "$TEMPLATE" && find . -mindepth 1 -maxdepth 1 ! -name drive_c ! -name .ready -exec cp -a {} "$fresh/" \;)
  mkdir -p "$fresh/drive_c"
  (cd "$TEMPLATE/drive_c" && find . -mindepth 1 -maxdepth 1 ! -name windows -exec cp -a {} "$fresh/drive_c/" \;)
  mkdir -p "$fresh/drive_c/windows"
  (cd "$TEMPLATE/drive_c/windows" && for e in * .[!.]*; do
     [ -e "$e" ] || continue
     case "$e" in system32|syswow64) cp -al "$e" "$fresh/drive_c/windows/" ;; *) cp -a "$e" "$fresh/drive_c/windows/" ;; esac
   done)
  mkdir -p "$fresh/drive_d"
  ln -sfn ../drive_d "$fresh/dosdevices/d:"
}

# Windows path of a Unix path (through drive Z:).
bench_winpath() {
  printf 'Z:%s' "$(readlink -f "$1" | tr / '\\')"
}
