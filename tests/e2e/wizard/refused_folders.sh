# Folder texts the custom-install page must refuse, typed with real X input: each gets the page's
# message for a bad path and leaves the page usable; nothing is made or deleted on drive D:,
# whose root holds folders the cleanup would remove. A refused text never becomes the folder of
# a later quick install, which goes into the default folder.
PREFIX=$WINEPREFIX
d="$PREFIX/drive_d"
mkdir -p "$d/config" "$d/log" "$d/data"
printf keep >"$d/config/keep.cfg"; printf keep >"$d/log/keep.log"; printf keep >"$d/data/keep.dat"
before=$(cd "$d" && find . | sort)
mkdir -p "$PREFIX/drive_c/start-here"
setup=$(bench_winpath "$BUILD/setup.exe")
(cd "$PREFIX/drive_c/start-here" && MOVANI_STUB_LOG='C:\stub.log' exec "$WINE64" "$setup") &
setup_pid=$!
trap 'kill $setup_pid 2>/dev/null || true' EXIT

welcome=$(xdo_wait_window "$WIZARD_TITLE" 60)  # the first page: a start under load can be slow
xdo_wait_opaque "$welcome"
xdo_click "$welcome" 490 372        # 自定义安装
custom=$(xdo_wait_other_window "$WIZARD_TITLE" "$welcome" 20) || { echo "no custom-install page"; exit 1; }
xdo_wait_opaque "$custom"

# Prints the id of the visible message dialog: a visible window that is neither page, smaller
# than a page.
message_dialog() {
  local id= width=0 height line
  for _ in $(seq 100); do
    # One xdotool for every visible window's geometry (WINDOW=, WIDTH=, HEIGHT= lines, each window's in turn).
    while IFS= read -r line; do
      case "$line" in
        WINDOW=*) id=${line#WINDOW=} ;;
        WIDTH=*) width=${line#WIDTH=} ;;
        HEIGHT=*)
          height=${line#HEIGHT=}
          [ "$id" = "$welcome" ] || [ "$id" = "$custom" ] && continue
          [ "$width" -ge 250 ] && [ "$width" -le 350 ] && [ "$height" -ge 100 ] && [ "$height" -le 200 ] && { echo "$id"; return 0; } ;;
      esac
    done < <(xdotool search --onlyvisible --name '' getwindowgeometry --shell %@ 2>/dev/null)
    xdo_pause 0.1
  done
  xdotool search --onlyvisible --name '' 2>/dev/null | while read -r id; do
    echo "visible: $id $(xdotool getwindowgeometry "$id" 2>/dev/null | tr '\n' ' ')" >&2
  done
  return 1
}

# Types text into the edit box in place of what it holds, then presses next or Enter; the
# refusal's dialog must come, and its OK must give the page back.
refuse() {
  local text=$1 how=$2 dialog
  xdo_click "$custom" 260 163
  xdo_key "$custom" End shift+Home BackSpace
  xdo_type "$custom" "$text"
  if [ "$how" = next ]; then xdo_click "$custom" 422 254; else xdo_key "$custom" Return; fi
  dialog=$(message_dialog) || { xdo_screenshot wizard-refused-missing; echo "no message for '${text:0:40}' ($how)"; return 1; }
  xdo_window_shot "$dialog" "wizard-refused-$how"
  xdo_click "$dialog" 150 113       # 确定
  for _ in $(seq 50); do xdotool getwindowgeometry "$dialog" >/dev/null 2>&1 &&
    [[ $'\n'$(xdotool search --onlyvisible --name '' 2>/dev/null)$'\n' == *$'\n'$dialog$'\n'* ]] || break
    xdo_pause 0.1; done
  echo "refused ($how): ${text:0:60}$([ ${#text} -gt 60 ] && echo "… (${#text} characters)")"
}

refuse 'D:\.' next
refuse 'D:\x\..' next
refuse 'D:.' enter
refuse "D:\\$(printf 'l%.0s' $(seq 234))" next   # 237 characters: the client's files would not fit
refuse "D:\\$(printf 't%.0s' $(seq 297))" next   # 300 characters: refused, not cut to 259
refuse 'D:\' next
xdo_click "$custom" 45 372          # back
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name "$WIZARD_TITLE" 2>/dev/null)" = "$welcome" ] && break
  xdo_pause 0.1
done
xdo_wait_opaque "$welcome"
xdo_click "$welcome" 402 203        # 快速安装
finish=$(xdo_wait_sized_window 306 93 60)
wait $setup_pid
status=$?
trap - EXIT
echo "setup.exe ended with status $status"
after=$(cd "$d" && find . | sort)
[ "$before" = "$after" ] || { echo "drive D: changed:"; diff <(echo "$before") <(echo "$after"); exit 1; }
for f in config/keep.cfg log/keep.log data/keep.dat; do [ "$(cat "$d/$f")" = keep ] || { echo "D:/$f changed"; exit 1; }; done
[ -f "$PROGRAM_FILES_DIR/movani4826_pwke/movani.exe" ] || { echo "the quick install did not go to the default folder"; exit 1; }
[ "$status" -eq 0 ]
