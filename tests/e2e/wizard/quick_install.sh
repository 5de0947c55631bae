# Quick install through the real wizard with real X input, from the welcome page to the finish
# notice; a picture of each page goes to $SCREENS. Then the install is checked from Windows.
PREFIX=$WINEPREFIX
stub_log='C:\stub.log'
mkdir -p "$PREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/User Pinned/TaskBar"
mkdir -p "$PREFIX/drive_c/start-here"
setup=$(bench_winpath "$BUILD/setup.exe")
# The setup starts the client in its own current folder: start it in one of our choosing.
(cd "$PREFIX/drive_c/start-here" && MOVANI_STUB_LOG="$stub_log" exec "$WINE64" "$setup") &
setup_pid=$!
trap 'kill $setup_pid 2>/dev/null || true' EXIT

welcome=$(xdo_wait_window "$WIZARD_TITLE" 60)  # the first page: a start under load can be slow
xdo_wait_opaque "$welcome"
xdo_window_shot "$welcome" wizard-welcome
owner=$(xdotool getwindowpid "$welcome")
grep -qx "$owner" <<<"$(xdo_program_pids setup.exe)" || { echo "the welcome page is not the setup's: pid $owner"; exit 1; }
xdo_click "$welcome" 402 203        # 快速安装
progress=$(xdo_wait_sized_window 550 400 20)
sleep 1.5
xdo_window_shot "$progress" wizard-progress
finish=$(xdo_wait_sized_window 306 93 60)
sleep 0.3
xdo_window_shot "$finish" wizard-finish
xdo_screenshot wizard-finish-screen
wait $setup_pid
status=$?
trap - EXIT
echo "setup.exe ended with status $status"
[ "$status" -eq 0 ]
MOVANI_STUB_LOG="$stub_log" "$WINE64" "$E2E_PROGRAM" --gtest_filter=AfterWizard.QuickInstall
