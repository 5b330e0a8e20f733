#!/usr/bin/env bash
# Files in use: a silent install and a silent removal while torvelle.exe runs
# from the install folder. Both end with 3010 and name their moves for the
# next restart; a restart (wineboot, which carries the moves out) then
# finishes each, and nothing of Lumivane comes back after its removal.
source "$(dirname "$0")/admin_test_lib.sh"

member="$install_dir/torvelle.exe"
session_manager='HKLM\System\CurrentControlSet\Control\Session Manager'
# Once moves are named for the next restart, every Wine program of the test
# runs without a wineboot, which would carry them out: only restart() does.
pending() {
  "$wine_run" "$prefix" reg query "$session_manager" /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' || true
}
# Starts torvelle.exe from the install folder; it shows its message box until it is ended.
start_torvelle() {
  "$wine_run" "$prefix" 'C:\Lumi Test\torvelle.exe' >/dev/null 2>&1 &
  for _ in $(seq 150); do pgrep -f 'Lumi Test.torvelle\.exe' >/dev/null && break; sleep 0.2; done
  pgrep -f 'Lumi Test.torvelle\.exe' >/dev/null || fail "torvelle.exe did not start"
  sleep 2  # until its file is mapped as a running program's
}
end_torvelle() {
  pkill -f 'Lumi Test.torvelle\.exe' || true
  for _ in $(seq 100); do pgrep -f 'Lumi Test.torvelle\.exe' >/dev/null || return 0; sleep 0.2; done
  fail "torvelle.exe did not end"
}
restart() { WINE_RUN_KEEP_PENDING= "$wine_run" "$prefix" wineboot >/dev/null 2>&1 || true; }
trap 'pkill -f "Lumi Test.torvelle\.exe" 2>/dev/null || true' EXIT

echo "--- installed, and torvelle.exe started from the install folder"
drive "$torvinst_win /S /D=C:\Lumi Test"
saw "exit 0"
start_torvelle
export WINE_RUN_KEEP_PENDING=1

echo "--- installing again while it runs: 3010, its new file beside it, the move named for the next restart"
started=$(now)
drive "$torvinst_win /S /LOG=C:\inuse.log /D=C:\Lumi Test"
saw "exit 3010"
ended=$(now)
moves=$(pending)
echo "$moves"
grep -qF '\??\C:\Lumi Test\torvelle.exe.~new\0!\??\C:\Lumi Test\torvelle.exe' <<<"$moves" ||
  fail "no move of torvelle.exe.~new onto torvelle.exe at the next restart"
check "the new file beside it is not the payload's" cmp -s "$stage/torvelle.exe" "$member.~new"
log=$(log_text "$drive_c/inuse.log" "$started" "$ended")
grep -qxF 'in use C:\Lumi Test\torvelle.exe: written as C:\Lumi Test\torvelle.exe.~new, moved into place at the next restart' <<<"$log" ||
  fail "the log does not say which file waits: $log"
grep -qF 'message Restart..! ' <<<"$log" || fail "the log does not say a restart is needed"
grep -qx 'file torvelle.exe.~new' <(tr -d '\r' <"$install_dir/uninstall.lst") || fail "the list does not name the waiting file"
[ "$(value_of DisplayName)" = "Lumivane 0.41" ] || fail "no entry after the install that waits for the restart"

echo "--- the restart moves the new file into place"
new_inode=$(stat -c %i "$member.~new")
end_torvelle
restart
[ ! -e "$member.~new" ] || fail "torvelle.exe.~new is still there after the restart"
[ "$(stat -c %i "$member")" = "$new_inode" ] || fail "torvelle.exe is not the file that waited"
check "torvelle.exe differs from the payload's after the restart" cmp -s "$stage/torvelle.exe" "$member"

echo "--- removed while it runs: 3010, torvelle.exe renamed and named for removal at the next restart"
start_torvelle
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 3010"
[ ! -e "$member" ] || fail "torvelle.exe kept its name: a new install there would go at the restart"
check "the held file was not renamed beside itself" test -f "$member.~old"
wait_gone "$install_dir/uninstall.exe"
# The uninstaller's copy names the folder once it has removed uninstall.exe.
for _ in $(seq 50); do moves=$(pending); grep -qF '\??\C:\Lumi Test\0' <<<"$moves" && break; sleep 0.2; done
echo "$moves"
grep -qF '\??\C:\Lumi Test\torvelle.exe.~old\0' <<<"$moves" || fail "torvelle.exe.~old is not named for removal"
grep -qF '\??\C:\Lumi Test\0' <<<"$moves" || fail "the install folder is not named for removal"
[ -z "$(entry "$uninstall_key")" ] || fail "the entry is still there"
[ "$(cd "$install_dir" && find . -type f)" = "./torvelle.exe.~old" ] || fail "left in the folder: $(find "$install_dir")"

echo "--- the restart removes it, and the folder with it"
end_torvelle
restart
[ ! -e "$install_dir" ] || fail "left after the restart: $(find "$install_dir")"
echo PASS
