#!/usr/bin/env bash
# The install folder as a deployment tool may give it: refused as bad input
# before anything is written when no folder can be made there, one folder
# whether typed with \\?\ or without, and an uninstall that stopped part-way
# finished by a second run.
source "$(dirname "$0")/admin_test_lib.sh"

# refused 'FOLDER' 'REASON': /S /D=FOLDER gives exit 4, a log line naming the folder and the reason,
# and writes nothing: no entry, no temporary file, no folder.
refused() {
  local folder=$1 reason=$2 started ended
  rm -f "$drive_c/refused.log"
  started=$(now)
  drive "$torvinst_win /S /LOG=C:\\refused.log /D=$folder"
  ended=$(now)
  saw "exit 4"
  saw_no_window
  log_text "$drive_c/refused.log" "$started" "$ended" | grep -qxF "folder refused $folder: $reason" ||
    fail "no log line naming $folder and why: $(cat "$drive_c/refused.log")"
  [ -z "$(entry "$uninstall_key")" ] || fail "an entry was registered for $folder"
  [ -z "$(find "$drive_c" -name '~TrvlTmp*' -o -name '~LvIn*' | head -n1)" ] || fail "a temporary file was made for $folder"
}

echo "--- /D= naming a file, a name no folder can have, a \\\\?\\ path without a drive: exit 4, nothing written"
echo "keep me" >"$drive_c/afile"
refused 'C:\afile' 'a file of that name exists'
[ "$(cat "$drive_c/afile")" = "keep me" ] || fail "the file changed"
refused 'C:\Lumi?Bad' 'not a name a folder can have'
refused 'C:\Lumi\CON' 'not a name a folder can have'
[ ! -e "$drive_c/Lumi" ] || fail "a folder was made for C:\\Lumi\\CON"
refused '\\?\UNC\server\share\Lumi' 'a \\?\ path without a drive letter'

echo "--- /D=\\\\?\\C:\\Lumi Long: installed, recorded and removed as C:\\Lumi Long"
# Notes where the package's temporary file is while the installer runs.
temporaries=$(mktemp)
( for _ in $(seq 600); do find "$drive_c" -name '~TrvlTmp.aji' >>"$temporaries" 2>/dev/null; sleep 0.05; done ) &
watcher=$!
drive "$torvinst_win /S /D=\\\\?\\C:\\Lumi Long"
saw "exit 0"
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
seen_temporaries=$(sort -u "$temporaries")
rm -f "$temporaries"
echo "temporary package: $seen_temporaries"
[ -n "$seen_temporaries" ] || fail "the temporary package was never seen"
while IFS= read -r temporary; do
  [[ $temporary =~ /Temp/~LvIn[0-9a-f]{16}/~TrvlTmp\.aji$ ]] ||
    fail "the temporary package was not in a folder of its own with an unpredictable name in the temporary folder: $temporary"
done <<<"$seen_temporaries"
[ -z "$(find "$drive_c" -name '~TrvlTmp.aji' -o -name '~LvIn*' | head -n1)" ] || fail "the temporary package or its folder stayed"
[ "$(value_of InstallLocation)" = 'C:\Lumi Long' ] || fail "InstallLocation $(value_of InstallLocation)"
check "not installed" test -f "$drive_c/Lumi Long/torvelle.exe"
# An entry that an earlier installation wrote with the prefix is this folder's too.
"$wine_run" "$prefix" reg add "$uninstall_key" /v InstallLocation /d '\\?\C:\Lumi Long' /f >/dev/null 2>&1
drive "$(value_of QuietUninstallString)"
saw "exit 0"
wait_gone "$drive_c/Lumi Long"
[ -z "$(entry "$uninstall_key")" ] || fail "the entry stayed"
[ ! -e "$common_programs/Torvelle" ] && [ ! -e "$common_desktop/Torvelle.lnk" ] || fail "shortcuts stayed"

echo "--- a read-only shortcut stops the first run (exit 3); made writable, the second run finishes (exit 0)"
drive "$torvinst_win /S /D=C:\\Lumi Test"
saw "exit 0"
grep -qx 'shortcuts common' <(tr -d '\r' <"$install_dir/uninstall.lst") || fail "the list does not say the common folders"
chmod a-w "$common_programs/Torvelle/ReadMe.lnk"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 3"
check "the read-only shortcut went" test -f "$common_programs/Torvelle/ReadMe.lnk"
grep -qx 'shortcuts common' <(tr -d '\r' <"$install_dir/uninstall.lst") ||
  fail "the list written back lost its shortcuts line: $(cat "$install_dir/uninstall.lst")"
chmod u+w "$common_programs/Torvelle/ReadMe.lnk"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 0"
wait_gone "$install_dir"
[ ! -e "$common_programs/Torvelle" ] || fail "the Start-menu folder stayed"
[ -z "$(entry "$uninstall_key")" ] || fail "the entry stayed"

echo "--- the Start-menu folder replaced by a link to another folder: its shortcuts there are not removed"
drive "$torvinst_win /S /D=C:\\Lumi Test"
saw "exit 0"
mv "$common_programs/Torvelle" "$drive_c/Elsewhere"
ln -s "$drive_c/Elsewhere" "$common_programs/Torvelle"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 3"
for name in Torvelle.lnk ReadMe.lnk Template.lnk; do
  check "$name went through the link" test -f "$drive_c/Elsewhere/$name"
done
rm "$common_programs/Torvelle"
mv "$drive_c/Elsewhere" "$common_programs/Torvelle"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 0"
wait_gone "$install_dir"
[ ! -e "$common_programs/Torvelle" ] || fail "the Start-menu folder stayed"
echo PASS
