#!/usr/bin/env bash
# Builds all presets and runs every test: native, with sanitizers, the fuzz
# targets for a bounded time, the Windows build under wine64 in Xvfb, and a
# lean set of tests of the shipped 32-bit build under wine32.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

presets=(native native-asan fuzz win64 win32)
for preset in "${presets[@]}"; do
  echo "== configure and build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
run() { echo "== $*"; "$@" || status=1; }
run ctest --preset native -j2
run ctest --preset native-asan -j2
run ctest --preset fuzz
# The Windows programs and their GUI tests need a display: a virtual one.
run xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64
# The shipped 32-bit build: its release zip, packed and opened on this
# machine, and under wine32 (through qemu here) the tests where 32-bit code
# can differ and one run of every kernel.
run ctest --preset win32
exit $status
