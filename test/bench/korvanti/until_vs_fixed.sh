#!/usr/bin/env bash
# How well korvanti-cli's scores repeat, and how long a run takes, with
# tools/run-benchmark.sh's settings (--min-time 0.25 --until 1) beside the
# fixed ones (--fixed: --min-time 1 --repeat 5): RUNS runs of each, in turn,
# each writing its JSON. Per setting it prints each run's seconds, and per
# test the largest distance of a run's score from the median of the RUNS
# runs, in percent, and how many measurements the runs took. The load
# average before and after is printed too: the figures mean something only
# on a quiet machine.
# Usage: test/bench/korvanti/until_vs_fixed.sh [RUNS] [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
runs=${1:-5}
folder=${2:-$(mktemp -d)}
mkdir -p "$folder"

"$root/tools/install-deps.sh" >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
cli=$root/build/native/korvanti/cli/korvanti-cli

declare -A settings=(
  [until]="--all --min-time 0.25 --until 1 --run"
  [fixed]="--all --min-time 1 --repeat 5 --run"
)
echo "load before: $(uptime | sed 's/.*load average: //')"
for run in $(seq 1 "$runs"); do
  for name in fixed until; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$cli" ${settings[$name]} --json "$folder/$name-$run.json" >/dev/null
    end=$(date +%s.%N)
    echo "$name run $run: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
  done
done
echo "load after: $(uptime | sed 's/.*load average: //')"

python3 - "$folder" "$runs" <<'PY'
import json, statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])
for name in ("fixed", "until"):
    documents = [json.load(open(f"{folder}/{name}-{run}.json")) for run in range(1, runs + 1)]
    print(f"{name}: largest distance from the median of {runs} runs, measurements per run")
    worst = 0.0
    for index, test in enumerate(documents[0]["run"]["tests"]):
        medians = [document["run"]["tests"][index]["median"] for document in documents]
        middle = statistics.median(medians)
        distance = max(abs(m - middle) / middle * 100 for m in medians)
        worst = max(worst, distance)
        counts = [len(document["run"]["tests"][index]["scores"]) for document in documents]
        missed = sum(1 for document in documents if document["run"]["tests"][index].get("untilReached") is False)
        print(f"  {test['name']:<26} {distance:5.1f} %   {min(counts)} to {max(counts)}"
              + (f"   not within in {missed} runs" if missed else ""))
    print(f"  every test within {worst:.1f} % of its median")
PY
