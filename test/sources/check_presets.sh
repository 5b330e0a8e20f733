#!/usr/bin/env bash
# The presets, on a stand-in project with the repository's CMakePresets.json:
# - every configure preset turns the GoogleTest programs on, whatever its
#   build folder was configured with before: tools/test-all.sh configures its
#   native build without them, and its other builds run their cases; so a
#   folder once configured with -DPROJECT_UNIT_TESTS=OFF by hand must not
#   leave the command without them;
# - every test preset fails when it finds no test to run (in the command's
#   native folder `ctest --preset native -R NAME` of a unit test finds none),
#   rather than passing with nothing run.
#   check_presets.sh SOURCE-DIR CMAKE CTEST
set -uo pipefail
source=$1 cmake=$2 ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cmake"
cp "$source/CMakePresets.json" "$work/"
cp "$source"/cmake/toolchain-*.cmake "$work/cmake/"
cat >"$work/CMakeLists.txt" <<'EOS'
cmake_minimum_required(VERSION 3.25)
project(presets_check NONE)
option(PROJECT_UNIT_TESTS "" ON)
enable_testing()
add_test(NAME stand_in COMMAND ${CMAKE_COMMAND} -E true)
set_tests_properties(stand_in PROPERTIES LABELS script)
EOS
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# `  "native"   - Linux, g++: ...`
presets() { "$@" | sed -n 's/^ *"\([^"]*\)".*/\1/p'; }

configure_presets=$(presets "$cmake" --list-presets=configure)
[ -n "$configure_presets" ] || fail "no configure presets listed"
unit_tests() { sed -n 's/^PROJECT_UNIT_TESTS:[A-Z]*=//p' "build/$1/CMakeCache.txt"; }
for preset in $configure_presets; do
  "$cmake" --preset "$preset" -DPROJECT_UNIT_TESTS=OFF >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  [ "$(unit_tests "$preset")" = OFF ] || fail "$preset: -DPROJECT_UNIT_TESTS=OFF not taken"
  "$cmake" --preset "$preset" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  value=$(unit_tests "$preset")
  [ "$value" = ON ] || fail "$preset: a folder configured without unit tests keeps them off ($value)"
done

test_presets=$(presets "$ctest" --list-presets)
[ -n "$test_presets" ] || fail "no test presets listed"
for preset in $test_presets; do
  "$ctest" --preset "$preset" >"$work/out" 2>&1 || fail "$preset: the stand-in test did not pass: $(cat "$work/out")"
  if "$ctest" --preset "$preset" -R no_such_test >"$work/out" 2>&1; then
    fail "$preset: passes with no test run"
  fi
done
[ "$failures" = 0 ] && echo "passed: $(echo $configure_presets), $(echo $test_presets)"
exit $((failures != 0))
