#!/usr/bin/env bash
# Checks tools/test-all.sh with stand-ins for the build and test tools: a
# TERM or a hangup sent to the command alone, or to all its processes at once,
# while a preset's tests run in the foreground, ends those tests too, not only
# the background builds; and a TERM to all its processes at once, or a KILL
# to its process group, ends a build that is running.
#   check_test_all.sh PATH/test-all.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'kill $(cat "$work"/*.pid 2>/dev/null) 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the repository's layout with stand-ins: the builds and the prefix
# set-up succeed at once; ctest writes its id to $work/ctest.pid and waits.
mkdir -p "$work/repo/tools" "$work/repo/cmake" "$work/bin"
cp "$script" "$work/repo/tools/test-all.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/tools/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/cmake/wine32-run.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho $$ >"%s/ctest.pid"\nexec sleep 1000\n' "$work" >"$work/bin/ctest"
chmod +x "$work/repo/tools/"*.sh "$work/repo/cmake/wine32-run.sh" "$work/bin/"*

# SIGNAL WHOM: "alone" is the command's own process; "all" is every process
# whose command line names test-all.sh (`pkill -f test-all.sh`), the
# subshell that waits for the tests among them.
for signal_whom in "TERM alone" "HUP alone" "TERM all" "HUP all"; do
  read -r signal whom <<<"$signal_whom"
  rm -f "$work/ctest.pid"
  PATH="$work/bin:$PATH" "$work/repo/tools/test-all.sh" >"$work/out" 2>&1 &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    [ ! -s "$work/ctest.pid" ] || break
    sleep 0.1
  done
  [ -s "$work/ctest.pid" ] || { fail "$signal_whom: the native tests never started: $(cat "$work/out")"; continue; }
  if [ "$whom" = alone ]; then
    kill "-$signal" "$pid"
  else
    pkill "-$signal" -f "$work/repo/tools/test-all.sh"
  fi
  wait "$pid" 2>/dev/null
  sleep 0.5
  ctest_pid=$(cat "$work/ctest.pid")
  # One that has ended but is not yet reaped by its new parent counts as ended.
  if [[ "$(ps -o stat= -p "$ctest_pid")" = [^Z]* ]]; then
    fail "$signal to test-all.sh ($whom) left its foreground tests running"
    kill "$ctest_pid"
  fi
done
# A build still running when every process of the command is sent TERM at
# once (as `pkill -f test-all.sh` or a runner ending a job does): the
# builds' process group must end with it, even though the subshell that
# started it is gone first. The native build and its tests pass at once; the
# native-asan build writes its id and waits.
printf '#!/bin/sh
case "$1 $3" in "--build native-asan") echo $$ >"%s/build.pid"; exec sleep 1000;; esac
exit 0
' \
  "$work" >"$work/bin/cmake"
printf '#!/bin/sh
exit 0
' >"$work/bin/ctest"
# A KILL to the command's process group (a runner's last resort, or
# `timeout -s KILL`), which no clean-up can follow: the builds, in groups of
# their own, must end with it all the same. The command runs in a session
# (and so a group) of its own here.
for end in "TERM to every process" "KILL to the process group"; do
  rm -f "$work/build.pid"
  PATH="$work/bin:$PATH" setsid "$work/repo/tools/test-all.sh" >"$work/out" 2>&1 &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    [ ! -s "$work/build.pid" ] || break
    sleep 0.1
  done
  if [ ! -s "$work/build.pid" ]; then
    fail "$end: the native-asan build never started: $(cat "$work/out")"
    continue
  fi
  case $end in
    TERM*) pkill -TERM -f "$work/repo/tools/test-all.sh" ;;
    KILL*) kill -KILL -- "-$pid" ;;
  esac
  wait "$pid" 2>/dev/null
  build_pid=$(cat "$work/build.pid")
  # One that has ended but is not yet reaped by its new parent counts as ended.
  for ((i = 0; i < 20; i++)); do
    [[ "$(ps -o stat= -p "$build_pid")" = [^Z]* ]] || break
    sleep 0.1
  done
  if [[ "$(ps -o stat= -p "$build_pid")" = [^Z]* ]]; then
    fail "$end of test-all.sh left a build running"
    kill "$build_pid"
  fi
done

[ "$failures" = 0 ] && echo "all passed"
exit $((failures != 0))
