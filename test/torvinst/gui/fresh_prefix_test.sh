#!/usr/bin/env bash
# Runs window tests on a Wine prefix made anew for this run, one program after
# the other; fails when any of them fails. Wine links the user's Desktop
# folder to the host's home folder; it becomes a folder of the prefix's own,
# so that the tests write nothing outside it.
# Where WINE_PREFIX_TEMPLATE names the build's prefix as its set-up left it,
# the new prefix is a copy of that (cmake/wine-steps.sh).
# Usage: fresh_prefix_test.sh WINE-RUN PREFIX-DIR PROGRAM.exe [ARGS...] [-- PROGRAM.exe [ARGS...]]...
set -euo pipefail
wine_run=$1 prefix=$(realpath -m "$2"); shift 2
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A server of an earlier run of this prefix would serve the new one stale state:
# it is ended, and gone, before the prefix is made anew.
make_prefix() {
  WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix timeout 60 "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
  "$wine_run" "$prefix" wineboot
}
# Making a prefix now and then fails on a busy machine: once more, and then a
# word on what failed rather than a silent exit.
if ! make_prefix; then
  echo "fresh_prefix_test.sh: making the prefix failed; making it once more" >&2
  make_prefix || { echo "fresh_prefix_test.sh: could not make the prefix $prefix" >&2; exit 1; }
fi
for desktop in "$prefix"/drive_c/users/*/Desktop; do
  if [ -L "$desktop" ]; then
    rm "$desktop"
    mkdir "$desktop"
  fi
done

status=0
program=()
for argument in "$@" --; do
  if [ "$argument" = -- ]; then
    "$wine_run" "$prefix" "${program[@]}" || {
      echo "fresh_prefix_test.sh: ${program[*]} exited with status $?" >&2
      status=1
    }
    program=()
  else
    program+=("$argument")
  fi
done
exit $status
