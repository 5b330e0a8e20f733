#!/usr/bin/env bash
# Builds korvanti-cli natively and runs the benchmark; arguments are passed on.
# Without any, every processor and memory test runs, each measurement lasting
# at least a quarter of a second, in rounds until the interval of each
# test's median lies within 1 % of it (at least six rounds, at most
# korvanti-cli's default --max-time). --fixed runs the earlier fixed
# settings instead: five rounds of at least a second each (README:
# korvanti-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
# Set-up and build talk on stderr, so that stdout carries the report alone.
tools/install-deps.sh >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
if [ $# -eq 0 ]; then
  set -- --all --min-time 0.25 --until 1 --run
elif [ "$1" = --fixed ] && [ $# -eq 1 ]; then
  set -- --all --min-time 1 --repeat 5 --run
fi
exec build/native/korvanti/cli/korvanti-cli "$@"
