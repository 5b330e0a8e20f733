#!/usr/bin/env bash
# Runs a Windows program of the 64-bit build under wine64, in a prefix of the
# build's own, never the user's ~/.wine.
# Usage: wine-run.sh PREFIX-DIR PROGRAM.exe [ARGS...]
#        wine-run.sh PREFIX-DIR --prepare      (sets the prefix up and keeps a
#                                              Wine server up for it; runs nothing)
#        wine-run.sh PREFIX-DIR --end-server   (ends that server)
set -euo pipefail
. "$(dirname "$0")/wine-steps.sh"
prefix=$(realpath -m "$1"); shift
export WINEPREFIX=$prefix
# No Mono or Gecko installer prompts; and no menu builder, which would copy
# every shortcut a program saves in the Start menu or on the desktop into the
# host's own menus and desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=-all
export WINEARCH=win64

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "wine-run.sh: wine64 not found (run tools/install-deps.sh)" >&2
  exit 127
fi

wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# When the 32-bit half of Wine is installed too (the 32-bit programs are tested
# with it, through qemu), wine64 finds its loader beside its own and sets every
# new 64-bit prefix up for 32-bit programs as well: minutes under qemu, for
# nothing the 64-bit programs use. A copy of the wine64 loader in a tree of
# its own, whose library and data folders lead back to the installed ones,
# finds no 32-bit loader beside it, so the prefix stays 64-bit only.
wine_lib=$(dirname "$(realpath "$wine")")
if [ -x "$wine_lib/wine" ] && [ -d "$wine_lib/../x86_64-linux-gnu" ]; then
  mirror="$prefix.wine64-only"
  if [ ! -x "$mirror/lib/wine/wine64" ]; then
    mkdir -p "$mirror/lib/wine"
    ln -sfn "$(realpath "$wine_lib/../x86_64-linux-gnu")" "$mirror/lib/x86_64-linux-gnu"
    ln -sfn "$(realpath "$wine_lib/../../share")" "$mirror/share"
    cp "$(realpath "$wine")" "$mirror/lib/wine/wine64.tmp.$$"
    mv "$mirror/lib/wine/wine64.tmp.$$" "$mirror/lib/wine/wine64"
  fi
  wine="$mirror/lib/wine/wine64"
fi

if [ "${1:-}" = --end-server ]; then
  "$wineserver" -k >/dev/null 2>&1 || true
  exit 0
fi

# The first use creates the prefix; parallel tests wait for it under a lock
# on the prefix's folder (flock on a descriptor opened for reading: it writes
# nothing, and follows no planted link as a lock file would).
mkdir -p "$prefix"
(
  flock 9
  wine_set_up "$wine" "$wineserver" 240
  # The build's own prefix (--prepare, the tests' fixture) is kept as it was
  # made, for the tests that need a prefix made anew.
  if [ "${1:-}" = --prepare ]; then
    wine_keep_template
  fi
  # A server still up from a run on another X display (each xvfb-run has its
  # own) would draw there: end it first.
  if [ "$(cat "$prefix.display" 2>/dev/null)" != "${DISPLAY:-}" ]; then
    "$wineserver" -k >/dev/null 2>&1 || true
    wine_step 60 1 "$wineserver" -w || true
    # Written under a name of its own, then moved over the old one: a link
    # planted as $prefix.display is replaced, never written through.
    printf '%s' "${DISPLAY:-}" >"$prefix.display.$$"
    mv -f "$prefix.display.$$" "$prefix.display"
  fi
) 9<"$prefix"

# The server and the prefix's system processes (cmake/wine-steps.sh); without
# --prepare the server stays up 30 s after its last client.
wine_up "$wine" "$wineserver" 30 90 "${1:-}" || exit 1
if [ "${1:-}" = --prepare ]; then
  exit 0
fi

exec "$wine" "$@"
