#!/usr/bin/env bash
# Runs a window test of the installer on a Wine prefix made anew for this run.
# Wine links the user's Desktop folder to the host's home folder; it becomes a
# folder of the prefix's own, so that the test writes nothing outside it.
# Usage: fresh_prefix_test.sh WINE-RUN PREFIX-DIR PROGRAM.exe [ARGS...]
set -euo pipefail
wine_run=$1 prefix=$(realpath -m "$2"); shift 2
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A server of an earlier run of this prefix would serve the new one stale state.
WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
rm -rf "$prefix"
"$wine_run" "$prefix" wineboot
for desktop in "$prefix"/drive_c/users/*/Desktop; do
  if [ -L "$desktop" ]; then
    rm "$desktop"
    mkdir "$desktop"
  fi
done
exec "$wine_run" "$prefix" "$@"
