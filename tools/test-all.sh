#!/usr/bin/env bash
# Builds all presets and runs every test: native, with sanitizers, the fuzz
# targets for a bounded time, the Windows build under wine64 in Xvfb, and a
# lean set of tests of the shipped 32-bit build under wine32.
#
# Each test runs where it can find a fault (the test presets' label filters
# in CMakePresets.json), tests run side by side, one per processor, and the
# run ends by telling where its time went: each stage's wall time and the
# ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
logs=$(mktemp -d)
stages=$logs/stages
touch "$stages"
background=
cleanup() {
  if [ -n "$background" ]; then
    # The whole group of the set-up: its shell and the step it waits on.
    kill -TERM -- "-$background" 2>/dev/null || true
    cmake/wine32-run.sh build/win32/wineprefix --end-server || true
  fi
  rm -rf "$logs"
}
trap cleanup EXIT
status=0

# stage NAME COMMAND...: runs COMMAND, keeps its output and its wall time.
stage() {
  local name=$1
  shift
  local log start result=0
  log=$logs/$(printf '%02d' "$(find "$logs" -name '*.log' | wc -l)")-$name.log
  echo "== $name: $*"
  echo "$*" >"$log"
  start=$(date +%s)
  "$@" 2>&1 | tee -a "$log" || result=1
  printf '  %-18s %5d s\n' "$name" $(($(date +%s) - start)) >>"$stages"
  return $result
}

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

# Where the time went: each stage's wall time and the ten slowest tests.
summary() {
  echo "== Where the time went (wall time of each stage):"
  cat "$stages"
  awk '{ total += $2 } END { printf "  %-18s %5d s\n", "all stages", total }' "$stages"
  echo "== The ten slowest tests:"
  # ctest's line for a finished test: "  3/120 Test  #7: NAME ......   Passed   12.34 sec".
  local log preset
  for log in "$logs"/*-test-*.log; do
    [ -e "$log" ] || continue
    preset=$(basename "$log" .log)
    preset=${preset#*-test-}
    sed -n 's/.*Test \+#[0-9]\+: \([^ ]*\) .* \([0-9.]\+\) sec$/\2 \1/p' "$log" |
      awk -v preset="$preset" '{ printf "  %7.1f s  %s (%s)\n", $1, $2, preset }'
  done | sort -rn | head -10
}

# build_stage PRESET: a build that fails ends the run, after the summary.
build_stage() {
  stage "build-$1" build "$1" || { echo "== the $1 build failed"; summary; exit 1; }
}

# The 32-bit Wine prefix is set up under qemu: a processor's work for minutes
# that needs nothing built. It goes on beside the native builds and tests, so
# that both processors stay busy; the win32 tests' fixture finds it ready (or
# sets it up again, should this attempt have failed).
mkdir -p build/win32
# It runs as a process group of its own, so that a run that ends early (a
# failed build, Ctrl+C) ends it whole.
setsid bash -c 'cmake/wine32-run.sh build/win32/wineprefix --prepare &&
  cmake/wine32-run.sh build/win32/wineprefix --end-server && echo "ready after $SECONDS s"' \
  >"$logs/wine32-prefix.out" 2>&1 &
background=$!

build_stage native
stage test-native ctest --preset native -j"$jobs" || status=1
build_stage native-asan
stage test-native-asan ctest --preset native-asan -j"$jobs" || status=1
build_stage fuzz
# The fuzz targets side by side, one per processor, each for its own time.
stage test-fuzz ctest --preset fuzz -j"$jobs" || status=1
build_stage win64
# The Windows programs and their GUI tests need a display: a virtual one.
# Tests that share it, or a prefix, take a RESOURCE_LOCK; the others run side
# by side.
stage test-win64 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64 -j"$jobs" || status=1
build_stage win32
if wait "$background"; then
  echo "== the 32-bit Wine prefix, set up beside the native builds: $(tail -n 1 "$logs/wine32-prefix.out")"
else
  echo "== setting up the 32-bit Wine prefix failed; the tests' fixture tries again:"
  cat "$logs/wine32-prefix.out"
fi
background=
# The shipped 32-bit build: its release zip, packed and opened on this
# machine, and under wine32 (through qemu here) the tests where 32-bit code
# can differ and one run of every kernel.
stage test-win32 ctest --preset win32 -j"$jobs" || status=1

# In each run's log: "Test #N: NAME ....***Timeout", then NAME's second result.
retries=$(awk '
  FNR == 1 { run = $0; delete timedOut; next }
  /Test +#[0-9]+: / {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    if (name in timedOut) { printf "  %s (%s): timed out, then %s on its second try\n", name, run, ($0 ~ / Passed /) ? "passed" : "failed"; delete timedOut[name] }
    else if ($0 ~ /\*\*\*Timeout/) timedOut[name] = 1
  }' "$logs"/*-test-*.log)
if [ -n "$retries" ]; then
  echo "== Tests run again after a timeout:"
  echo "$retries"
else
  echo "== No test timed out."
fi
summary
exit $status
