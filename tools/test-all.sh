#!/usr/bin/env bash
# Builds all presets and runs every test: native, with sanitizers, the fuzz
# targets for a bounded time, the Windows build under wine64 in Xvfb, and a
# lean set of tests of the shipped 32-bit build under wine32.
#
# Each test runs where it can find a fault (the test presets' label filters
# in CMakePresets.json), tests run side by side, one per processor, and the
# run ends by telling where its time went: each stage's wall time and
# processor time, and the ten slowest tests.
#
# The builds run one after another in the background, at the lowest
# priority, while the tests of the presets already built run in the
# foreground: the processors' time that the tests leave (a test waiting for
# Wine, for a browser, for a pause of the disk test) goes to the next build,
# and the tests, timed as they are, lose next to nothing to it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
logs=$(mktemp -d)
stages=$logs/stages
touch "$stages"
prefix_setup= builds=
# descendants PID: every process PID started, and those they started.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
cleanup() {
  # A TERM or a hangup sent to this script alone (not Ctrl+C, which reaches
  # every process of the terminal's group) would leave the stage running in
  # the foreground, its tests among them, to go on without it.
  # shellcheck disable=SC2046  # one id a word
  kill -TERM $(descendants $$) 2>/dev/null || true
  # Each background job is a process group of its own: its shell and what
  # it waits on end together.
  [ -z "$builds" ] || kill -TERM -- "-$builds" 2>/dev/null || true
  if [ -n "$prefix_setup" ]; then
    kill -TERM -- "-$prefix_setup" 2>/dev/null || true
    cmake/wine32-run.sh build/win32/wineprefix --end-server || true
  fi
  rm -rf "$logs"
}
trap cleanup EXIT
status=0

# seconds_of "XmY.ZZZs": the seconds of one of bash's `times` figures.
seconds_of() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); printf "%d", p[1] * 60 + p[2] }'; }
# children_seconds VAR: sets VAR to the processor time (user and system) of
# every process this shell has waited for so far. Not through $(...): a
# subshell starts its count afresh.
children_seconds() {
  local user system file=$logs/times.$BASHPID
  times >"$file"
  read -r user system < <(sed -n 2p "$file")
  printf -v "$1" '%d' $(($(seconds_of "$user") + $(seconds_of "$system")))
}

# stage NAME COMMAND...: runs COMMAND, keeps its output and its wall and
# processor time (the processor time of the processes it waited for: Wine's
# server and the programs it starts on its own are not among them).
# The body is a subshell of its own: the count of the processor time is then
# this stage's alone, not also that of a background job reaped meanwhile.
stage() (
  # A TERM or a hangup sent to every process named test-all.sh at once
  # (`pkill -f test-all.sh`) reaches this subshell too, but not the command
  # it waits for. Caught, it ends only once that command has, so the
  # command stays its child, and the script's clean-up finds and ends it
  # (left to the default, this subshell would go at once and leave the
  # command, the tests among them, to run on without a parent).
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  local name=$1
  shift
  local log start cpu_before cpu_after result=0
  log=$logs/$name.log
  echo "== $name: $*"
  echo "$*" >"$log"
  start=$SECONDS
  children_seconds cpu_before
  "$@" 2>&1 | tee -a "$log" || result=1
  children_seconds cpu_after
  printf '  %-18s %5d s  %6d s\n' "$name" $((SECONDS - start)) $((cpu_after - cpu_before)) >>"$stages"
  return $result
)

# The native build makes no GoogleTest programs here (PROJECT_UNIT_TESTS):
# their cases run under the sanitizers in native-asan, and the same sources
# at -O2 under wine64. Its tests are the checks of the programs, the pages
# and the playbook. A later `cmake --preset native` builds them all again.
build() {
  local options=()
  [ "$1" != native ] || options=(-DPROJECT_UNIT_TESTS=OFF)
  cmake --preset "$1" "${options[@]}" >/dev/null && cmake --build --preset "$1"
}

# Where the time went: each stage's wall and processor time, the whole
# command's wall time and the ten slowest tests.
summary() {
  echo "== Where the time went (each stage's wall time, and its processes' processor time;"
  echo "   the builds ran beside the tests):"
  echo "  stage                  wall  processor"
  cat "$stages"
  printf '  %-18s %5d s\n' "the whole command" "$SECONDS"
  echo "== The ten slowest tests:"
  # ctest's line for a finished test: "  3/120 Test  #7: NAME ......   Passed   12.34 sec".
  local log preset
  for log in "$logs"/test-*.log; do
    [ -e "$log" ] || continue
    preset=$(basename "$log" .log)
    preset=${preset#test-}
    sed -n 's/.*Test \+#[0-9]\+: \([^ ]*\) .* \([0-9.]\+\) sec$/\2 \1/p' "$log" |
      awk -v preset="$preset" '{ printf "  %7.1f s  %s (%s)\n", $1, $2, preset }'
  done | sort -rn | sed -n 1,10p  # sed reads to the end: head, ending early, would fail the pipeline (SIGPIPE)
}

# in_group COMMAND...: runs COMMAND in a process group of its own, so that
# a run that ends early (a failed build, Ctrl+C) can end it whole. Not a
# session of its own (setsid): where the kernel shares the processors among
# sessions first (autogroups), a session would take half of them from the
# tests whatever its nice value; in this one, at nice 19, it gets what the
# tests leave, and with load from elsewhere the command as a whole keeps its
# share.
# Started in the background (`in_group ... &`), it replaces the job's
# subshell (exec), so that $! is the group's own id: the group can then be
# ended whole even when that subshell is gone, and none of it is left behind.
# A small keeper heads the group and waits for COMMAND, with its status: when
# this script ends without its clean-up (a KILL, or a signal that bash does
# not catch, sent to the terminal's or the runner's process group, which this
# group is not part of), the kernel tells the keeper (PR_SET_PDEATHSIG), and
# it ends the group with a TERM.
in_group() {
  exec python3 -c '
import ctypes, os, signal, sys
def end_group(*_):
    os.killpg(0, signal.SIGTERM)
os.setpgid(0, 0)
inherited = signal.signal(signal.SIGUSR1, end_group)
ctypes.CDLL(None).prctl(1, signal.SIGUSR1)  # PR_SET_PDEATHSIG
if os.getppid() != int(sys.argv[1]):  # the script ended before that
    end_group()
child = os.fork()
if child == 0:
    signal.signal(signal.SIGUSR1, inherited)
    os.execvp(sys.argv[2], sys.argv[2:])
status = os.waitstatus_to_exitcode(os.waitpid(child, 0)[1])
sys.exit(128 - status if status < 0 else status)
' "$$" "$@"
}

# The 32-bit Wine prefix is set up under qemu: a processor's work for minutes
# that needs nothing built. It goes on beside the native builds and tests, at
# the lowest priority; the win32 tests' fixture finds it ready (or sets it up
# again, should this attempt have failed).
mkdir -p build/win32
in_group nice -n 19 bash -c 'cmake/wine32-run.sh build/win32/wineprefix --prepare &&
  cmake/wine32-run.sh build/win32/wineprefix --end-server && echo "ready after $SECONDS s"' \
  >"$logs/prefix-setup.out" 2>&1 &
prefix_setup=$!

# Every preset's build, one after another; each leaves build-PRESET.done
# with its status. A build that fails stops the chain.
build_all() {
  local preset result
  for preset in native native-asan fuzz win64 win32; do
    result=0
    stage "build-$preset" build "$preset" >/dev/null || result=1
    echo "$result" >"$logs/build-$preset.done"
    [ "$result" = 0 ] || return 1
  done
}
export -f build_all build stage children_seconds seconds_of
export logs stages
in_group nice -n 19 bash -c 'set -o pipefail; build_all' >/dev/null 2>&1 &
builds=$!
echo "== building native, native-asan, fuzz, win64 and win32 in the background, one after another;"
echo "   each preset's tests start once it is built"

# built PRESET: waits for PRESET's build; a failed one, or a chain that
# ended without it, ends the run with its log and the summary.
built() {
  while [ ! -e "$logs/build-$1.done" ] && kill -0 "$builds" 2>/dev/null; do
    sleep 1
  done
  if [ "$(cat "$logs/build-$1.done" 2>/dev/null)" != 0 ]; then
    echo "== the $1 build failed:"
    tail -n 60 "$logs/build-$1.log" 2>/dev/null || true
    summary
    exit 1
  fi
  echo "== $1 built ($(tail -n 1 "$logs/build-$1.log"))"
}

built native
stage test-native ctest --preset native -j"$jobs" || status=1
built native-asan
stage test-native-asan ctest --preset native-asan -j"$jobs" || status=1
built fuzz
# The fuzz targets side by side, one per processor, each for its own time.
stage test-fuzz ctest --preset fuzz -j"$jobs" || status=1
built win64
# The Windows programs and their GUI tests need a display: a virtual one.
# Tests that share it, or a prefix, take a RESOURCE_LOCK; the others run side
# by side.
stage test-win64 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win64 -j"$jobs" || status=1
built win32
builds=
if wait "$prefix_setup"; then
  echo "== the 32-bit Wine prefix, set up beside the native builds: $(tail -n 1 "$logs/prefix-setup.out")"
else
  echo "== setting up the 32-bit Wine prefix failed; the tests' fixture tries again:"
  cat "$logs/prefix-setup.out"
fi
prefix_setup=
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
  }' "$logs"/test-*.log)
if [ -n "$retries" ]; then
  echo "== Tests run again after a timeout:"
  echo "$retries"
else
  echo "== No test timed out."
fi
summary
exit $status
