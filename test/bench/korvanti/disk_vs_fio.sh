#!/usr/bin/env bash
# Compares the disk test's rates with fio's on the same folder, file size
# (5 MiB) and block size (32 KiB), both unbuffered, run back to back ROUNDS
# times. korvanti-cli's figures are the averages over its ten passes; fio's
# are one pass (as the plain command line gives them) and ten passes
# (--loops=10), in KiB/s like ours. The folder must be on a real disk.
# Usage: test/bench/korvanti/disk_vs_fio.sh [FOLDER] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
folder=$(realpath -m "${1:-$root/build/native/disk-vs-fio}")
rounds=${2:-3}

"$root/tools/install-deps.sh" >&2
cmake --preset native >/dev/null
cmake --build --preset native --target korvanti-cli >&2
cli=$root/build/native/korvanti/cli/korvanti-cli
mkdir -p "$folder"

# fio's terse output: field 7 is the read bandwidth, field 48 the write
# bandwidth, both in KiB/s.
fio_rate() { # RW FIELD [FIO-OPTION...]
  local rw=$1 field=$2; shift 2
  fio --name=disk --directory="$folder" --direct=1 --bs=32k --size=5M --rw="$rw" "$@" --output-format=terse |
    awk -F';' -v f="$field" '{ print $f }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-5s %10s %10s %10s %6s %6s %10s %10s %10s %6s %6s  %s\n' round \
  write fio1 fio10 w/1 w/10 read fio1 fio10 r/1 r/10 uptime
for round in $(seq "$rounds"); do
  load=$(uptime | sed 's/.*load average: //')
  report=$("$cli" --drive "C=$folder" --run)
  write=$(awk '/^Write average/ { print $3 }' <<<"$report")
  read=$(awk '/^Read average/ { print $3 }' <<<"$report")
  fio_write1=$(fio_rate write 48)
  fio_write10=$(fio_rate write 48 --loops=10)
  fio_read1=$(fio_rate read 7)
  fio_read10=$(fio_rate read 7 --loops=10)
  rm -f "$folder"/disk.*
  printf '%-5s %10s %10s %10s %6s %6s %10s %10s %10s %6s %6s  %s\n' "$round" \
    "$write" "$fio_write1" "$fio_write10" "$(ratio "$write" "$fio_write1")" "$(ratio "$write" "$fio_write10")" \
    "$read" "$fio_read1" "$fio_read10" "$(ratio "$read" "$fio_read1")" "$(ratio "$read" "$fio_read10")" "$load"
done
