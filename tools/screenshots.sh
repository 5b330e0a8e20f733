#!/usr/bin/env bash
# Takes the README's screenshots of korvanti: starts the 64-bit build under
# wine64 in a virtual display, ticks every processor test the program has,
# runs them, and saves the main window and the About box as PNG files; then
# ticks drive C as well and saves the window with the drive's block; then
# the description dialog filled in, the report compared with another
# computer's result file, and both descriptions side by side; then torvinst's
# dialog as it opens and half way through an installation. Then qulevel's
# window, once on a display of 24 bits per pixel (the check box) and once on
# one of 8 (the instructions).
# Usage: tools/screenshots.sh [OUTPUT-DIR]   (default: docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs}")

if [ -z "${KORVANTI_SHOTS_IN_XVFB:-}" ]; then
  cd "$root"
  tools/install-deps.sh
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 --target korvanti korvanti-shot-driver torvinst-shot-driver qulevel
  mkdir -p "$out"
  KORVANTI_SHOTS_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$out"
  KORVANTI_SHOTS_IN_XVFB=qulevel xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$out" qulevel-level.png
  KORVANTI_SHOTS_IN_XVFB=qulevel xvfb-run -a -s "-screen 0 1024x768x8" "$0" "$out" qulevel-palette-notice.png
  exit 0
fi

build=$root/build/win64
prefix=$build/screenshot-prefix
run() { "$root/cmake/wine-run.sh" "$prefix" "$@"; }
shot() { # FRAME FILE: the screen area WIDTHxHEIGHT+X+Y as a small PNG
  /usr/bin/import -window root -crop "$1" +repage -strip "$2"
  echo "wrote $2 ($1)"
}

# Without a window manager wine draws the windows' frames and captions itself.
run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Debian's wine64 alone does not find wine's own fonts (fonts-wine), so the
# caption buttons, drawn with the Marlett symbol font, would show as the
# letters "0 1 r", and the dialog and fixed-pitch fonts would be stand-ins.
# The prefix's Fonts folder is searched: put them there.
if [ -d /usr/share/wine/fonts ]; then
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp -u /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
fi

if [ "$KORVANTI_SHOTS_IN_XVFB" = qulevel ]; then
  # On a display of 8 bits per pixel wine maps its colours well only in a
  # colour map of its own, which a capture of the window itself uses.
  run reg add 'HKCU\Software\Wine\X11 Driver' /v PrivateColorMap /d Y /f >/dev/null 2>&1
  run reg add 'HKCU\Control Panel\desktop\WindowMetrics' /v 'Shell Icon BPP' /d 16 /f >/dev/null 2>&1
  run "$build/qulevel/window/qulevel.exe" &
  qulevel=$!
  for _ in $(seq 300); do
    window=$(xwininfo -name "Icon Color Level" 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 1
  /usr/bin/import -window "$window" -strip "$out/$2"
  echo "wrote $out/$2"
  kill "$qulevel"   # nothing to save: the program writes only on OK
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || WINEPREFIX=$prefix /usr/lib/wine/wineserver -k
  exit 0
fi

run "$build/korvanti/window/korvanti.exe" &
korvanti=$!
driver=$build/tools/screenshots/korvanti-shot-driver.exe

run "$driver" wait >/dev/null
frame=$(run "$driver" run | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-main.png"
frame=$(run "$driver" about | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-about.png"
frame=$(run "$driver" drive | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-drive.png"
frame=$(run "$driver" describe | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-description.png"
frame=$(run "$driver" compare 'C:\other-computer.kvr' | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-compare.png"
frame=$(run "$driver" view | tr -d '\r')
sleep 1
shot "$frame" "$out/korvanti-descriptions.png"
run "$driver" close
wait "$korvanti"
WINEPREFIX=$prefix wineserver -w 2>/dev/null || WINEPREFIX=$prefix /usr/lib/wine/wineserver -w

# torvinst: the driver shows the dialog and prints its frame, installs once
# "go1" exists, and stops half way (printing the frame again) until "go2" does.
shots=$(mktemp -d)
(cd "$shots" && run "$build/tools/screenshots/torvinst-shot-driver.exe" >"$shots/frames") &
installer=$!
frame_number() { # N: the N-th frame the driver printed, once it is there
  local line
  for _ in $(seq 600); do
    line=$(sed -n "${1}p" "$shots/frames" | tr -d '\r')
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.1
  done
  echo "torvinst-shot-driver printed no frame $1" >&2
  return 1
}
frame=$(frame_number 1)
sleep 1
shot "$frame" "$out/torvinst-dialog.png"
touch "$shots/go1"
frame=$(frame_number 2)
sleep 1
shot "$frame" "$out/torvinst-installing.png"
touch "$shots/go2"
wait "$installer"
rm -rf "$shots"
WINEPREFIX=$prefix wineserver -w 2>/dev/null || WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
