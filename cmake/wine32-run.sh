#!/usr/bin/env bash
# Runs a program of the 32-bit build (the shipped one) under Debian's wine32,
# in a 32-bit prefix of the build's own, never the user's ~/.wine. On a
# machine whose kernel runs no 32-bit x86 programs, qemu-user runs wine32
# (tools/install-deps.sh sets that up).
# Usage: wine32-run.sh PREFIX-DIR PROGRAM.exe [ARGS...]
#        wine32-run.sh PREFIX-DIR --prepare   (sets the prefix up and keeps a
#                                            Wine server up for it; runs nothing)
#        wine32-run.sh PREFIX-DIR --end-server
set -euo pipefail
. "$(dirname "$0")/wine-steps.sh"
prefix=$(realpath -m "$1"); shift
export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export WINEARCH=win32

wine=/usr/lib/wine/wine
if [ ! -x "$wine" ]; then
  echo "wine32-run.sh: $wine not found (run tools/install-deps.sh)" >&2
  exit 127
fi
# Without its preloader, wine32 reserves its address space in some 65,000
# steps, each one slow under qemu: every program start took 1.5 to 2 minutes
# instead of half a second.
if [ ! -e /usr/lib/wine/wine-preloader ]; then
  echo "wine32-run.sh: /usr/lib/wine/wine-preloader not found (run tools/install-deps.sh)" >&2
  exit 127
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

if [ "${1:-}" = --end-server ]; then
  "$wineserver" -k >/dev/null 2>&1 || true
  exit 0
fi

# The first use sets the prefix up (half a minute, several under load);
# parallel tests wait for it under a lock on the prefix's folder, as in
# wine-run.sh (cmake/wine-steps.sh).
mkdir -p "$prefix"
(
  flock 9
  wine_set_up "$wine" "$wineserver" 300
  # The build's own prefix (--prepare, the tests' fixture) is kept as it was
  # made, for the tests that need a prefix made anew.
  if [ "${1:-}" = --prepare ]; then
    wine_keep_template
  fi
) 9<"$prefix"

# The server and the prefix's system processes, as in wine-run.sh; without
# --prepare the server stays up a minute after its last client.
wine_up "$wine" "$wineserver" 60 150 "${1:-}" || exit 1

if [ "${1:-}" = --prepare ]; then
  exit 0
fi
exec "$wine" "$@"
