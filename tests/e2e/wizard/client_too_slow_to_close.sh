# An update in the wizard while the earlier install's client does not close within the 15 s the
# install waits: the incomplete notice, status 3, and the earlier install as it was, file for
# file, with the user's file in config\ and nothing new in the folder.
close_ms=60000
source "$(dirname "${BASH_SOURCE[0]}")/closing_client.inc"
notice=$(xdo_wait_sized_window 300 150 60)
xdo_wait_opaque "$notice"
xdo_window_shot "$notice" wizard-client-too-slow-notice
xdo_click "$notice" 150 113         # 确定
status=0
wait $setup_pid || status=$?
trap 'kill $client_pid 2>/dev/null || true' EXIT
echo "setup.exe ended with status $status"
[ "$status" -eq 3 ]
kill -0 "$client_pid" 2>/dev/null || { echo "the client was ended"; exit 1; }
[ "$(install_files)" = "$files_before" ] || { diff <(echo "$files_before") <(install_files); exit 1; }
[ "$(install_names)" = "$names_before" ] || { diff <(echo "$names_before") <(install_names); exit 1; }
MOVANI_STUB_LOG="$stub_log" "$WINE64" "$E2E_PROGRAM" --gtest_filter=AfterWizard.EarlierInstallKeptForAClientStillClosing
