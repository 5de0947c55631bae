# Real X input for the wizard under test: find its pages by title or size, click at positions
# relative to a window, type, and save what the screen shows. Sourced with DISPLAY, WINE64 and
# WINEPREFIX set; SCREENS names the folder the pictures go to.
# shellcheck shell=bash

WIZARD_TITLE='movani4826_Ondravel专版'
# The Program Files folder of the build under test (tools/winebench.sh sets MOVANI_SETUP_BITS from
# its setup.exe) in the prefix: a 32-bit setup on 64-bit Windows installs into C:\Program Files (x86).
if [ "${MOVANI_SETUP_BITS:-64}" = 32 ]; then
  PROGRAM_FILES_DIR="$WINEPREFIX/drive_c/Program Files (x86)"
else
  PROGRAM_FILES_DIR="$WINEPREFIX/drive_c/Program Files"
fi

# Process ids. "$!" of a setup started with "$WINE64" is the launcher's: waiting for it gives the
# setup's exit status with either build. Its windows carry the pid of the Unix process that runs
# the program, which for the 32-bit build under WOW64 is another one, started by the launcher:
# find windows by name or size, and processes with xdo_program_pids.
# Prints the Unix ids of this prefix's processes whose command line names $1 (say setup.exe).
# One grep finds this prefix's processes among the machine's hundreds: two programs for each of
# those would cost seconds of a busy machine.
xdo_program_pids() {
  local name=$1 environ proc
  while IFS= read -r environ; do
    proc=${environ%/environ}
    { tr '\0' ' ' <"$proc/cmdline"; } 2>/dev/null | grep -qF "$name" && echo "${proc#/proc/}"
  done < <(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null)
  return 0
}

# Each wait looks with as few processes as it can, less often the longer it waits: a case polls
# while the setup under test works, often emulated, on the same cores.

# A pause that starts no process: a read, with a time limit, of a pipe this shell holds open at
# both ends, which nothing ever writes.
exec {XDO_PAUSE_FD}<> <(:)
xdo_pause() {
  read -r -t "$1" -u "$XDO_PAUSE_FD" || true
}

# A wait's looks: the first at once, then after pauses of 50 ms growing to a quarter of a second,
# until $1 seconds have passed. A window that comes at once is seen at once, and a long wait (a
# whole install under emulation, a slow start under load) takes four looks a second, not twenty.
# Use: xdo_looks_start SECONDS; while xdo_next_look; do ...; done
# Sets XDO_NOW_MS (no process: the waits below look often).
xdo_now_ms() { XDO_NOW_MS=${EPOCHREALTIME//[!0-9]/}; XDO_NOW_MS=$((10#$XDO_NOW_MS / 1000)); }
xdo_looks_start() {
  xdo_now_ms
  XDO_LOOKS_END=$((XDO_NOW_MS + $1 * 1000)) XDO_LOOK_PAUSE_MS=0
}
xdo_next_look() {
  local pause
  if [ "$XDO_LOOK_PAUSE_MS" -gt 0 ]; then
    printf -v pause '0.%03d' "$XDO_LOOK_PAUSE_MS"
    xdo_pause "$pause"
    XDO_LOOK_PAUSE_MS=$((XDO_LOOK_PAUSE_MS * 3 / 2 > 250 ? 250 : XDO_LOOK_PAUSE_MS * 3 / 2))
  else
    XDO_LOOK_PAUSE_MS=50
  fi
  xdo_now_ms
  [ "$XDO_NOW_MS" -lt "$XDO_LOOKS_END" ]
}

# Prints the id of the first visible window whose name matches, waiting up to $2 seconds.
xdo_wait_window() {
  local name=$1 seconds=${2:-20} ids
  xdo_looks_start "$seconds"
  while xdo_next_look; do
    if ids=$(xdotool search --onlyvisible --name "$name" 2>/dev/null) && [ -n "$ids" ]; then
      echo "${ids%%$'\n'*}"; return 0
    fi
  done
  echo "no visible window named '$name' within ${seconds}s" >&2
  return 1
}

# Prints the id of a visible window whose name matches other than window $2 (a page that replaces
# another of the same title), waiting up to $3 seconds.
xdo_wait_other_window() {
  local name=$1 other=$2 seconds=${3:-20} id
  xdo_looks_start "$seconds"
  while xdo_next_look; do
    while IFS= read -r id; do
      [ -n "$id" ] && [ "$id" != "$other" ] && { echo "$id"; return 0; }
    done <<<"$(xdotool search --onlyvisible --name "$name" 2>/dev/null)"
  done
  echo "no visible window named '$name' but $other within ${seconds}s" >&2
  return 1
}

# Prints the id of the first visible window of the given size, waiting up to $3 seconds.
xdo_wait_sized_window() {
  local width=$1 height=$2 seconds=${3:-30} line window= w=
  xdo_looks_start "$seconds"
  while xdo_next_look; do
    # One xdotool for every visible window's geometry: WINDOW=, X=, Y=, WIDTH=, HEIGHT=, SCREEN= each.
    while IFS= read -r line; do
      case "$line" in
        WINDOW=*) window=${line#WINDOW=} ;;
        WIDTH=*) w=${line#WIDTH=} ;;
        HEIGHT=*) [ "$w" = "$width" ] && [ "${line#HEIGHT=}" = "$height" ] && { echo "$window"; return 0; } ;;
      esac
    done < <(xdotool search --onlyvisible --name '' getwindowgeometry --shell %@ 2>/dev/null)
  done
  echo "no visible ${width}x${height} window within ${seconds}s" >&2
  return 1
}

# Waits until the window shows fully opaque, up to $2 seconds: a page fades in and takes no click
# before that, and under emulation or load the fade takes longer than its 18 ticks. Wine removes
# _NET_WM_WINDOW_OPACITY when a layered window becomes opaque.
xdo_wait_opaque() {
  local window=$1 seconds=${2:-20}
  xdo_looks_start "$seconds"
  while xdo_next_look; do
    [[ $(xprop -id "$window" _NET_WM_WINDOW_OPACITY 2>/dev/null) == *'not found'* ]] && return 0
  done
  echo "window $window did not become opaque within ${seconds}s" >&2
  return 1
}

# Waits until no visible window of that name is left, up to $2 seconds.
xdo_wait_gone() {
  local name=$1 seconds=${2:-20}
  xdo_looks_start "$seconds"
  while xdo_next_look; do
    xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 || return 0
  done
  return 1
}

# A left click at (x, y) of the window's client area.
xdo_click() {
  local window=$1 x=$2 y=$3
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

xdo_type() {
  local window=$1 text=$2
  xdotool type --window "$window" --delay 20 "$text"
}

xdo_key() {
  local window=$1; shift
  xdotool key --window "$window" "$@"
}

# The whole screen into $SCREENS/$1.png.
xdo_screenshot() {
  mkdir -p "$SCREENS"
  import -window root "$SCREENS/$1.png"
}

# The whole screen, cut to the window's rectangle, into $SCREENS/$2.png.
xdo_window_shot() {
  local window=$1 name=$2 x y w h
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$X; y=$Y; w=$WIDTH; h=$HEIGHT
  mkdir -p "$SCREENS"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$SCREENS/$name.png"
}
