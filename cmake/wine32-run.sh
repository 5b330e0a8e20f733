#!/usr/bin/env bash
# Runs a program of the 32-bit build (the shipped one) under Debian's wine32,
# in a 32-bit prefix of the build's own, never the user's ~/.wine. On a
# machine whose kernel runs no 32-bit x86 programs, qemu-user runs wine32
# (tools/install-deps.sh sets that up).
# Usage: wine32-run.sh PREFIX-DIR PROGRAM.exe [ARGS...]
#        wine32-run.sh PREFIX-DIR --prepare   (sets the prefix up, runs nothing)
set -euo pipefail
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

# The first use creates the prefix (half a minute); parallel tests wait for
# it under a lock. Under qemu the set-up now and then hangs: it is given five
# minutes, then begun again, three times at most. The set-up writes
# .update-timestamp when it has finished.
mkdir -p "$prefix"
(
  flock 9
  attempt=0
  while [ ! -f "$prefix/.update-timestamp" ]; do
    attempt=$((attempt + 1))
    if [ "$attempt" -gt 3 ]; then
      echo "wine32-run.sh: could not set up the prefix $prefix" >&2
      exit 1
    fi
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    timeout -k 10 300 "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
    timeout 120 "$wineserver" -w || "$wineserver" -k >/dev/null 2>&1 || true
  done
) 9>"$prefix.lock"

# As in wine-run.sh: the server and the prefix's system processes are started
# here with their output detached, so that they do not hold the test
# program's stdout and stderr open after it ends; the server stays up a while
# after its last client. When they are already up, both return at once.
"$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

if [ "${1:-}" = --prepare ]; then
  exit 0
fi
exec "$wine" "$@"
