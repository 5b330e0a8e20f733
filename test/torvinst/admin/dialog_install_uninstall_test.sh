#!/usr/bin/env bash
# The dialog started with /D= and /NOICON shows them and installs as Install
# always does; then the uninstaller as a user starts it, answered No and Yes.
source "$(dirname "$0")/admin_test_lib.sh"

echo "--- the dialog with /NOICON /D=C:\\Lumi Test, Install pressed, the read-me declined"
drive --press Install --press No "$torvinst_win /NOICON /D=C:\\Lumi Test"
saw 'window #32770 "Lumivane 0.41 Installation.."'
saw 'Edit id=1000 "C:\Lumi Test"'
saw 'Button id=1002 "Add icon to desktop" unchecked'
saw 'window #32770 "Finish..!"'
saw "exit 1"
check_members
for link in "$programs/Torvelle/Torvelle.lnk" "$programs/Torvelle/ReadMe.lnk" "$programs/Torvelle/Template.lnk"; do
  check "no shortcut $link" test -f "$link"
done
[ ! -e "$desktop/Torvelle.lnk" ] || fail "a desktop shortcut despite /NOICON"
[ "$(value_of UninstallString)" = '"C:\Lumi Test\uninstall.exe"' ] || fail "no entry"

echo "--- a switch it does not know is named in an error box, exit code 4"
drive --press OK "$torvinst_win /NOICON /X"
saw 'window #32770 "Error..!"'
saw '"Unknown switch, or one whose value can not be used: / /X / Use:'
saw "exit 4"

echo "--- /? shows the switches and the exit codes in a box, and exit code 0; /HELP /S shows nothing"
drive --press OK "$torvinst_win /?"
saw 'window #32770 "Help..!"'
saw 'Exit codes of torvinst.exe /S:'
saw "exit 0"
drive "$torvinst_win /HELP /S"
saw "exit 0"
saw_no_window

echo "--- without switches the dialog offers the default folder, desktop shortcut ticked; Cancel"
drive --press Cancel "$torvinst_win"
saw 'Edit id=1000 "c:\program files\torvelle"'
saw 'Button id=1002 "Add icon to desktop" checked'
saw "exit 1"

echo "--- the uninstaller answered No: nothing goes"
drive --press No '"C:\Lumi Test\uninstall.exe"'
saw '"Remove Lumivane 0.41 and all of its components?"'
saw "exit 1"
check_members
check "a shortcut went" test -f "$programs/Torvelle/ReadMe.lnk"
[ -n "$(entry "$uninstall_key")" ] || fail "the entry went"

echo "--- the uninstaller answered Yes: everything goes, and it says so"
drive --press Yes --press OK '"C:\Lumi Test\uninstall.exe"'
saw '"Remove Lumivane 0.41 and all of its components?"'
saw '"Lumivane 0.41 was removed."'
saw "exit 0"
wait_gone "$install_dir"
[ ! -e "$programs/Torvelle" ] || fail "the Start-menu folder is still there"
[ -z "$(entry "$uninstall_key")" ] || fail "the entry is still there"

echo "--- the dialog with /ALLUSERS: the shortcuts in the folders every user sees, and the uninstaller removes them there"
drive --press Install --press No "$torvinst_win /ALLUSERS /D=C:\\Lumi Test"
saw 'window #32770 "Finish..!"'
saw "exit 1"
check_links "$common_programs" "$common_desktop"
[ ! -e "$programs/Torvelle" ] && [ ! -e "$desktop/Torvelle.lnk" ] || fail "shortcuts in the user's folders"
drive '"C:\Lumi Test\uninstall.exe" /S'
saw "exit 0"
wait_gone "$install_dir"
[ ! -e "$common_programs/Torvelle" ] && [ ! -e "$common_desktop/Torvelle.lnk" ] || fail "the common shortcuts stayed"
echo PASS
