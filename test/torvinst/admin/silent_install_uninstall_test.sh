#!/usr/bin/env bash
# An unattended install and removal as a deployment tool runs them: a failed
# install into a folder under a file, /S /D=C:\Lumi Test with a log, the
# QuietUninstallString, and the same again once everything is gone.
source "$(dirname "$0")/admin_test_lib.sh"

echo "--- a switch it does not know: exit code 4, no window"
drive "$torvinst_win /S /SILENT"
saw "exit 4"
saw_no_window

echo "--- /LOG= naming a host's link: no log through it, exit code 4, the file it leads to keeps its bytes"
echo "keep me" >"$drive_c/victim.log"
ln -s "$drive_c/victim.log" "$drive_c/linked.log"
drive "$torvinst_win /S /LOG=C:\linked.log /D=C:\Lumi Test"
saw "exit 4"
[ "$(cat "$drive_c/victim.log")" = "keep me" ] || fail "the log went through the link"
[ ! -e "$install_dir" ] || fail "installed despite the unusable log"

echo "--- /S into a folder under a file: exit code 3, no entry"
echo "not a folder" >"$drive_c/plain-file"
started=$(now)
drive "$torvinst_win /S /LOG=C:\failed.log /D=C:\plain-file\Lumi"
saw "exit 3"
ended=$(now)
# The log names the file that could not be written and the system's reason.
failed_log=$(log_text "$drive_c/failed.log" "$started" "$ended")
grep -q '^failed C:\\plain-file\\Lumi\\[^:]*: [A-Z].' <<<"$failed_log" ||
  fail "the log names no failed file and reason: $(cat "$drive_c/failed.log")"
saw_no_window
[ -z "$(entry "$uninstall_key")" ] || fail "an entry was registered"

echo "--- /S /LOG= /D=C:\\Lumi Test: exit code 0, no window, the shortcuts in the folders every user sees"
day_before=$(date +%Y%m%d)
started=$(now)
drive "$torvinst_win /s /LOG=C:\lumi.log /D=C:\Lumi Test"
saw "exit 0"
ended=$(now)
day_after=$(date +%Y%m%d)
saw_no_window
check_members
check_links "$common_programs" "$common_desktop"
[ ! -e "$programs/Torvelle" ] && [ ! -e "$desktop/Torvelle.lnk" ] || fail "shortcuts in the user's folders"
grep -qx 'shortcuts common' <(tr -d '\r' <"$install_dir/uninstall.lst") || fail "the list does not say the common folders"
log=$(log_text "$drive_c/lumi.log" "$started" "$ended")
while IFS= read -r member; do
  grep -qxF "file C:\\Lumi Test\\${member//\//\\}" <<<"$log" || fail "the log does not name $member"
done < <(cd "$stage" && find . -type f | sed 's|^\./||')
for name in Torvelle.lnk ReadMe.lnk Template.lnk; do
  grep -q "^shortcut .*\\\\Torvelle\\\\$name -> " <<<"$log" || fail "the log does not name the shortcut $name"
done
grep -qxF 'file C:\Lumi Test\uninstall.exe' <<<"$log" || fail "the log does not name the uninstaller"
grep -qxF 'folder C:\Lumi Test' <<<"$log" || fail "the log does not name the install folder it made"
grep -q '^folder .*\\Programs\\Torvelle$' <<<"$log" || fail "the log does not name the Start-menu folder it made"
echo "$(entry "$uninstall_key")"
[ "$(value_of DisplayName)" = "Lumivane 0.41" ] || fail "DisplayName"
[ "$(value_of DisplayVersion)" = "0.41" ] || fail "DisplayVersion"
[ "$(value_of InstallLocation)" = 'C:\Lumi Test' ] || fail "InstallLocation"
[ "$(value_of DisplayIcon)" = 'C:\Lumi Test\torvelle.exe' ] || fail "DisplayIcon"
[ "$(value_of UninstallString)" = '"C:\Lumi Test\uninstall.exe"' ] || fail "UninstallString"
[ "$(value_of NoModify)" = 0x1 ] && [ "$(value_of NoRepair)" = 0x1 ] || fail "NoModify, NoRepair"
size_kb=$(( $(value_of EstimatedSize) ))
[ "$size_kb" -ge "$(( $(du -sb "$stage" | cut -f1) / 1024 ))" ] || fail "EstimatedSize $size_kb KB"
# What inventories sort by: the maker, the day of the install, the version as numbers.
version_h="$stage/../../../generated/version.h"
major=$(sed -n 's/^#define LUMIVANE_VERSION_MAJOR //p' "$version_h")
minor=$(sed -n 's/^#define LUMIVANE_VERSION_MINOR //p' "$version_h")
[ -n "$major" ] && [ -n "$minor" ] || fail "no version in $version_h"
values=$(entry "$uninstall_key")
grep -qE '^Publisher +REG_SZ +Lumivane$' <<<"$values" || fail "Publisher"
install_date=$(sed -n 's/^InstallDate  *REG_SZ  *//p' <<<"$values")
[ "$install_date" = "$day_before" ] || [ "$install_date" = "$day_after" ] || fail "InstallDate $install_date"
grep -qE "^VersionMajor +REG_DWORD +$(printf '0x%x' "$major")\$" <<<"$values" || fail "VersionMajor"
grep -qE "^VersionMinor +REG_DWORD +$(printf '0x%x' "$minor")\$" <<<"$values" || fail "VersionMinor"
quiet=$(value_of QuietUninstallString)
[ "$quiet" = '"C:\Lumi Test\uninstall.exe" /S' ] || fail "QuietUninstallString: $quiet"

echo "--- installing again keeps one entry and one list"
drive "$torvinst_win \"/D=C:\Lumi Test\" /S"
saw "exit 0"
[ "$(grep -c '^file ' "$install_dir/uninstall.lst")" -eq 58 ] || fail "the list does not name the 58 members once each"
[ "$("$wine_run" "$prefix" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
     tr -d '\r' | grep -c 'Uninstall\\Lumivane$')" -eq 1 ] || fail "not exactly one entry"

echo "--- a list that names a folder the installer never made: damaged, exit code 2, nothing removed"
cp "$install_dir/uninstall.lst" "$drive_c/good.lst"
mkdir -p "$drive_c/ProgramData/Victim"
printf 'menu C:\\ProgramData\\Victim\r\n' >>"$install_dir/uninstall.lst"
drive "$quiet"
saw "exit 2"
check "the foreign folder went" test -d "$drive_c/ProgramData/Victim"
check "a member went" test -f "$install_dir/torvelle.exe"
cp "$drive_c/good.lst" "$install_dir/uninstall.lst"

echo "--- the QuietUninstallString: everything it made goes, a file of the user's stays"
echo "mine" >"$install_dir/templates/Default/notes.txt"
# Notes where the uninstaller's temporary copy runs from while it runs.
copies=$(mktemp)
( for _ in $(seq 600); do find "$drive_c/users" -maxdepth 7 -path "*~LvUn*" -name "*.exe" >>"$copies" 2>/dev/null; sleep 0.05; done ) &
watcher=$!
drive "$quiet"
saw "exit 0"
saw_no_window
wait_gone "$install_dir/uninstall.exe"
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
copy=$(sort -u "$copies" | head -n1)
rm -f "$copies"
[[ $copy =~ /Temp/~LvUn[0-9a-f]{16}/uninstall\.exe$ ]] || fail "the copy did not run from a folder of its own with an unpredictable name: '$copy'"
[ "$(cd "$install_dir" && find . -type f)" = "./templates/Default/notes.txt" ] || fail "left in the folder: $(find "$install_dir")"
[ "$(cat "$install_dir/templates/Default/notes.txt")" = mine ] || fail "the user's file changed"
for gone in "$common_programs/Torvelle" "$common_desktop/Torvelle.lnk" "$install_dir/templates/Round Corner"; do
  [ ! -e "$gone" ] || fail "$gone is still there"
done
[ -z "$(entry "$uninstall_key")" ] || fail "the entry is still there"
# The copy ends a moment after it removed the uninstaller: its file goes then. Its folder goes
# with it, or is left empty and named for removal at the next restart.
for _ in $(seq 100); do [ -z "$(find "$drive_c" -path '*~LvUn*' -type f)" ] && break; sleep 0.2; done
[ -z "$(find "$drive_c" -path '*~LvUn*' -type f)" ] || fail "the uninstaller's temporary copy is still there"
pending=$("$wine_run" "$prefix" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
          /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' || true)
for left in $(find "$drive_c" -name '~LvUn*' -type d -printf '%f\n'); do
  grep -qF "$left" <<<"$pending" || fail "the copy's folder $left stays for good"
done

echo "--- the QuietUninstallString again: harmless"
drive "$quiet"
saw "not started"
[ "$(cat "$install_dir/templates/Default/notes.txt")" = mine ] || fail "the user's file changed"

echo "--- and with nothing of its own left, the install folder goes too"
rm "$install_dir/templates/Default/notes.txt"
drive "$torvinst_win /S /NOICON /D=C:\Lumi Test"
saw "exit 0"
[ ! -e "$common_desktop/Torvelle.lnk" ] || fail "/NOICON made a desktop shortcut"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 0"
wait_gone "$install_dir"

echo "--- /S /CURRENTUSER: the shortcuts in the user's folders, and the uninstaller removes them there"
drive "$torvinst_win /S /CURRENTUSER /D=C:\Lumi Test"
saw "exit 0"
check_links "$programs" "$desktop"
[ ! -e "$common_programs/Torvelle" ] && [ ! -e "$common_desktop/Torvelle.lnk" ] || fail "shortcuts in the common folders"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 0"
wait_gone "$install_dir"
[ ! -e "$programs/Torvelle" ] && [ ! -e "$desktop/Torvelle.lnk" ] || fail "the user's shortcuts stayed"

echo "--- /D= with forward slashes and with ..: the folder is recorded as the system resolves it, and the entry goes"
for form in 'C:/Lumi Fwd' 'C:\setup\..\Lumi Dots'; do
  drive "$torvinst_win /S /D=$form"
  saw "exit 0"
  resolved=$(value_of InstallLocation)
  case $form in C:/*) want='C:\Lumi Fwd' ;; *) want='C:\Lumi Dots' ;; esac
  [ "$resolved" = "$want" ] || fail "InstallLocation $resolved for /D=$form"
  [ "$(value_of UninstallString)" = "\"$want\\uninstall.exe\"" ] || fail "UninstallString for /D=$form"
  # An entry that an earlier installation wrote with the folder as typed is recognised too.
  "$wine_run" "$prefix" reg add "$uninstall_key" /v InstallLocation /d "$form" /f >/dev/null 2>&1
  drive "$(value_of QuietUninstallString)"
  saw "exit 0"
  [ -z "$(entry "$uninstall_key")" ] || fail "the entry stayed after removing /D=$form"
done

echo "--- uninstall.lst a host's link: neither the install nor the uninstaller removes or writes through it"
drive "$torvinst_win /S /NOICON /D=C:\Lumi Test"
saw "exit 0"
cp "$install_dir/uninstall.lst" "$drive_c/victim.lst"
rm "$install_dir/uninstall.lst"
ln -s "$drive_c/victim.lst" "$install_dir/uninstall.lst"
cp "$drive_c/victim.lst" "$drive_c/victim.expected"
drive "$torvinst_win /S /NOICON /D=C:\Lumi Test"
saw "exit 3"
check "the install wrote through the list's link" cmp -s "$drive_c/victim.lst" "$drive_c/victim.expected"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 3"
check "the uninstaller removed the file the list's link leads to" cmp -s "$drive_c/victim.lst" "$drive_c/victim.expected"
check "the list's link went" test -L "$install_dir/uninstall.lst"
[ ! -e "$install_dir/torvelle.exe" ] || fail "the members stayed"
echo PASS
