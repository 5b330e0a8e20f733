#!/usr/bin/env bash
# The verdicts on real runs: this machine measured twice (A and B), then once
# more (C) with one busy process pinned to each processor, each run's JSON
# kept. The set A + B should find mostly no difference ("~"), the set A + C
# the compute tests "slower". Prints both sets' verdict sections.
# Usage: test/bench/korvanti/verdicts_on_real_runs.sh [FOLDER] [korvanti-cli options...]
# (default options: --all --min-time 0.25 --repeat 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
folder=${1:-$(mktemp -d)}
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(--all --min-time 0.25 --repeat 10)
mkdir -p "$folder"

"$root/tools/install-deps.sh" >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
cli=$root/build/native/korvanti/cli/korvanti-cli

busy=()
stop_busy() {
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
  busy=()
}
trap stop_busy EXIT

run() {
  echo "run $1: load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  "$cli" "${options[@]}" --run --describe "model=$1" --json "$folder/$1.json" >/dev/null
}
run A
run B
for processor in $(seq 0 $(($(nproc) - 1))); do
  taskset -c "$processor" sh -c 'while :; do :; done' &
  busy+=($!)
done
run C
stop_busy

for other in B C; do
  echo "== A and $other"
  "$cli" --add "$folder/A.json" --add "$folder/$other.json" --baseline A |
    sed -n '/^Against the baseline/,$p'
done
