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

# Each ctest run's output is kept, so that the end can say which tests timed
# out once and were run again (the test presets give such a test one more try,
# and only such a test): a hang of Wine, not of the programs, costs a retry
# rather than the run, and the retry is told rather than hidden.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
run() {
  echo "== $*"
  local log
  log=$logs/$(printf '%02d' "$(ls "$logs" | wc -l)").log
  echo "$*" >"$log"
  "$@" 2>&1 | tee -a "$log" || status=1
}
run ctest --preset native -j2
run ctest --preset native-asan -j2
run ctest --preset fuzz
# The Windows programs and their GUI tests need a display: a virtual one.
run xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64
# The shipped 32-bit build: its release zip, packed and opened on this
# machine, and under wine32 (through qemu here) the tests where 32-bit code
# can differ and one run of every kernel.
run ctest --preset win32

# In each run's log: "Test #N: NAME ....***Timeout", then NAME's second result.
retries=$(awk '
  FNR == 1 { run = $0; delete timedOut; next }
  /Test +#[0-9]+: / {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    if (name in timedOut) { printf "  %s (%s): timed out, then %s on its second try\n", name, run, ($0 ~ / Passed /) ? "passed" : "failed"; delete timedOut[name] }
    else if ($0 ~ /\*\*\*Timeout/) timedOut[name] = 1
  }' "$logs"/*.log)
if [ -n "$retries" ]; then
  echo "== Tests run again after a timeout:"
  echo "$retries"
else
  echo "== No test timed out."
fi
exit $status
