# An update in the wizard while two copies of the earlier install's client run, each taking 6 s
# to close and holding one of its libraries meanwhile: one question, each copy asked to close
# through its own windows and waited for; then every file is replaced, the held libraries too,
# and the new client starts; status 0.
close_ms=6000
second_client=1
# Under emulation the pages' fades alone take about 6 s from the question to the progress page, so
# that the client could be gone before the install starts: there it takes 10 s, still well inside
# the install's 15 s wait.
[ "${MOVANI_SETUP_BITS:-64}" = 32 ] && close_ms=10000
source "$(dirname "${BASH_SOURCE[0]}")/closing_client.inc"
kill -0 "$client_pid" 2>/dev/null || { echo "the client ended before the progress page: nothing was waited for"; exit 1; }
xdo_wait_sized_window 306 93 90 >/dev/null
status=0
wait $setup_pid || status=$?
trap 'kill $client_pid $second_pid 2>/dev/null || true' EXIT
echo "setup.exe ended with status $status"
[ "$status" -eq 0 ]
for log in old-client second-client; do
  grep -q 'HOLD failed' "$PREFIX/drive_c/$log.log" && { echo "$log did not hold its library"; exit 1; }
  grep -qa 'WM_CLOSE 1' "$PREFIX/drive_c/$log.log" || { echo "$log was not asked to close"; exit 1; }
done
kill -0 "$client_pid" 2>/dev/null && { echo "the earlier client still runs"; exit 1; }
kill -0 "$second_pid" 2>/dev/null && { echo "its second copy still runs"; exit 1; }
# Every file of the client is the new one, byte for byte.
while read -r path _; do
  case "$path" in ''|'#'*) continue ;; esac
  cmp -s "$BUILD/payload/$path" "$folder/$path" || { echo "not the new $path"; exit 1; }
done <"$BUILD/../../payload/manifest.txt"
MOVANI_STUB_LOG="$stub_log" "$WINE64" "$E2E_PROGRAM" --gtest_filter=AfterWizard.QuickUpdate
