#!/usr/bin/env bash
# Every configure preset turns the GoogleTest programs on, whatever its build
# folder was configured with before: tools/test-all.sh configures its native
# build without them, and its other builds run their cases; so a folder once
# configured with -DPROJECT_UNIT_TESTS=OFF by hand must not leave the command
# without them. Checked on a stand-in project with the repository's presets.
#   check_presets_unit_tests.sh SOURCE-DIR CMAKE
set -uo pipefail
source=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cmake"
cp "$source/CMakePresets.json" "$work/"
cp "$source"/cmake/toolchain-*.cmake "$work/cmake/"
cat >"$work/CMakeLists.txt" <<'EOS'
cmake_minimum_required(VERSION 3.25)
project(presets_check NONE)
option(PROJECT_UNIT_TESTS "" ON)
EOS
cd "$work" || exit 1
# `  "native"   - Linux, g++: ...`
presets=$("$cmake" --list-presets=configure | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ -n "$presets" ] || { echo "FAIL: no configure presets listed"; exit 1; }
failures=0
unit_tests() { sed -n 's/^PROJECT_UNIT_TESTS:[A-Z]*=//p' "build/$1/CMakeCache.txt"; }
for preset in $presets; do
  "$cmake" --preset "$preset" -DPROJECT_UNIT_TESTS=OFF >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  [ "$(unit_tests "$preset")" = OFF ] || { echo "FAIL: $preset: -DPROJECT_UNIT_TESTS=OFF not taken"; failures=$((failures + 1)); }
  "$cmake" --preset "$preset" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  value=$(unit_tests "$preset")
  [ "$value" = ON ] || { echo "FAIL: $preset: a folder configured without unit tests keeps them off ($value)"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] && echo "passed: $(echo $presets)"
exit $((failures != 0))
