#!/usr/bin/env bash
# Runs the Windows link tests on links made by the host, which Wine cannot
# make itself: a fresh folder with outside/victim.txt and inst/link, a link
# to outside.
# Usage: win32_links_test.sh WORK-DIR PROGRAM.exe WINE-RUN PREFIX
set -euo pipefail
work=$1 program=$2 wine_run=$3 prefix=$4
rm -rf "$work"
mkdir -p "$work/outside" "$work/inst"
printf keep >"$work/outside/victim.txt"
ln -s ../outside "$work/inst/link"
TORVINST_LINK_ROOT=$(realpath "$work") exec "$wine_run" "$prefix" "$program"
