#!/usr/bin/env bash
# How korvanti-cli's tests scale with two copies at once, next to sysbench's
# own figure for the same machine in the same run: sysbench cpu with two
# threads over one thread, each for SECONDS, then korvanti-cli --all
# --copies 2 --min-time 1 --repeat REPEAT. The load average before each part
# is printed too: on a shared machine the figures mean something only when
# the load was low.
# Usage: test/bench/korvanti/copies_vs_sysbench.sh [REPEAT] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
repeat=${1:-3}
seconds=${2:-10}

"$root/tools/install-deps.sh" >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
cli=$root/build/native/korvanti/cli/korvanti-cli

load() { uptime | sed 's/.*load average: //'; }
events() { # THREADS
  sysbench cpu --threads="$1" --time="$seconds" run | awk '/events per second:/ { print $4 }'
}

echo "load before sysbench: $(load)"
one=$(events 1)
two=$(events 2)
echo "sysbench cpu: 1 thread $one, 2 threads $two events/s, scaling $(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.3f", a / b }')"
echo "load before korvanti-cli: $(load)"
"$cli" --all --copies 2 --min-time 1 --repeat "$repeat" --run | sed -n '/copies at once/,$p'
echo "load after: $(load)"
