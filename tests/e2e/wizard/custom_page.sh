# The custom-install page reached with real X input: its picture goes to $SCREENS, then its back
# button brings the welcome page again.
setup=$(bench_winpath "$BUILD/setup.exe")
"$WINE64" "$setup" &
setup_pid=$!
trap 'kill $setup_pid 2>/dev/null || true' EXIT

welcome=$(xdo_wait_window "$WIZARD_TITLE" 60)  # the first page: a start under load can be slow
xdo_wait_opaque "$welcome"
xdo_click "$welcome" 490 372        # 自定义安装
# The custom page has the welcome page's title: wait until the only visible one is another window.
custom=$(xdo_wait_other_window "$WIZARD_TITLE" "$welcome" 20) || { echo "no custom-install page"; exit 1; }
xdo_wait_opaque "$custom"
xdo_window_shot "$custom" wizard-custom
xdo_click "$custom" 45 372          # back
# The custom page fades out while the welcome page fades in: wait until only the welcome page shows.
for _ in $(seq 200); do
  visible=$(xdotool search --onlyvisible --name "$WIZARD_TITLE" 2>/dev/null || true)
  [ "$visible" = "$welcome" ] && { echo "back on the welcome page"; exit 0; }
  xdo_pause 0.1
done
echo "the welcome page did not come back alone: visible now: $visible"
exit 1
