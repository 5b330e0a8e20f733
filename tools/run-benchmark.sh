#!/usr/bin/env bash
# Builds korvanti-cli natively and runs the benchmark; arguments are passed on.
# Without any, every processor and memory test runs, each measured for at
# least a second, five times, the median kept (README: korvanti-cli).
set -euo pipefail
cd "$(dirname "$0")/.."
# Set-up and build talk on stderr, so that stdout carries the report alone.
tools/install-deps.sh >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
if [ $# -eq 0 ]; then
  set -- --all --min-time 1 --repeat 5 --run
fi
exec build/native/korvanti/cli/korvanti-cli "$@"
