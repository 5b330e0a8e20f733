# Shared by the installer's administrator tests: the prefix made anew, the
# paths inside it, and checks that stop the test with a message.
# The sourcing script is run as: SCRIPT WINE-RUN FRESH-PREFIX PREFIX DRIVER.exe TORVINST.exe STAGE-DIR
set -euo pipefail
wine_run=$1 fresh_prefix=$2 prefix=$(realpath -m "$3") driver=$4 torvinst=$5 stage=$6

"$fresh_prefix" "$wine_run" "$prefix" wineboot >/dev/null 2>&1
drive_c=$prefix/drive_c
user_dir=$(ls -d "$drive_c"/users/*/ | grep -v '/Public/$' | head -n1)
programs="${user_dir}AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
desktop="${user_dir}Desktop"
# The folders every user sees, as the machine's Shell Folders key names them.
common_programs="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
common_desktop="$drive_c/users/Public/Desktop"
install_dir="$drive_c/Lumi Test"
# The installer is started from a folder of the prefix, as from a download folder.
mkdir -p "$drive_c/setup"
cp "$torvinst" "$drive_c/setup/torvinst.exe"
torvinst_win='C:\setup\torvinst.exe'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumivane'

fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

# drive [--press TEXT]... 'COMMAND LINE': runs the command line under the
# driver, which answers the dialogs; its output, CR removed, in $seen.
drive() {
  local command=${*: -1}
  seen=$(DRIVER_COMMAND=$command "$wine_run" "$prefix" "$driver" "${@:1:$#-1}" 2>/dev/null | tr -d '\r' || true)
  echo "$seen"
}
saw() { grep -qF -- "$1" <<<"$seen" || fail "expected \"$1\" in the driver's output"; }
saw_no_window() { if grep -q '^window ' <<<"$seen"; then fail "a window appeared"; fi; }

# The uninstall entry's values ("NAME TYPE DATA" lines), empty when there is none.
entry() { "$wine_run" "$prefix" reg query "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^    //p' || true; }
value_of() { entry "$uninstall_key" | sed -n "s/^$1 *REG_[A-Z]* *//p"; }

# The installed members, byte for byte as staged, and nothing beyond the uninstaller and its list.
check_members() {
  check "members differ from the payload" diff -r --exclude=uninstall.exe --exclude=uninstall.lst "$stage" "$install_dir"
  [ "$(find "$stage" -type f | wc -l)" -eq 58 ] || fail "the payload does not have 58 members"
  check "no uninstaller" test -f "$install_dir/uninstall.exe"
  check "no uninstall list" test -f "$install_dir/uninstall.lst"
}

# log_text FILE FROM TO: the log's lines, CR removed and without their times, after checking that every
# line begins with a local time (ISO 8601, to the second) from FROM to TO (both `date +%Y-%m-%dT%H:%M:%S`;
# Wine's local time is the host's).
log_text() {
  local file=$1 from=$2 to=$3 line stamp
  [ -s "$file" ] || fail "the log $file is empty"
  while IFS= read -r line; do
    [[ $line =~ ^([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2})\ (.*)$ ]] ||
      fail "a log line without its time: $line"
    stamp=${BASH_REMATCH[1]}
    [[ ! $stamp < $from && ! $stamp > $to ]] || fail "a log line's time $stamp is not from $from to $to"
    printf '%s\n' "${BASH_REMATCH[2]}"
  done < <(tr -d '\r' <"$file")
}
now() { date +%Y-%m-%dT%H:%M:%S; }

# check_links FOLDER DESKTOP: the four shortcuts are there and start their programs in the install
# folder (a shortcut file holds its target's path as text).
check_links() {
  local link
  for link in "$1/Torvelle/Torvelle.lnk" "$1/Torvelle/ReadMe.lnk" "$1/Torvelle/Template.lnk" "$2/Torvelle.lnk"; do
    check "no shortcut $link" test -f "$link"
    { cat "$link"; iconv -c -f UTF-16LE -t UTF-8 "$link" 2>/dev/null || true; } | grep -aqF 'C:\Lumi Test\' ||
      fail "$link does not lead into the install folder"
  done
}

# Waits up to 20 s for a path to go: the uninstaller's copy removes it after the uninstaller ended.
wait_gone() { for _ in $(seq 100); do [ -e "$1" ] || return 0; sleep 0.2; done; fail "$1 is still there"; }
