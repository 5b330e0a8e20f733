#!/usr/bin/env bash
# A header saved while a compile that has read it still runs: the build's
# compiler launcher must not keep that compile's object under the header's
# new contents, or a later build that has the new header (another clone or
# worktree sharing the cache) gets the object of the old one. The check uses
# a cache of its own, and a stand-in compiler that, once the real compile is
# done, waits until the header has been saved anew.
#   check_header_saved_during_compile.sh COMPILER LAUNCHER...
set -uo pipefail
compiler=$1
shift
work=$(mktemp -d)
trap 'touch "$work/saved"; wait; rm -rf "$work"' EXIT
export CCACHE_DIR=$work/cache CCACHE_BASEDIR=$work
unset CCACHE_DISABLE CCACHE_READONLY CCACHE_RECACHE
mkdir -p "$work/bin" "$work/first" "$work/second"
# Named g++, so that ccache takes it for GCC. It waits only in a compile,
# not when ccache runs it to preprocess.
cat >"$work/bin/g++" <<EOS
#!/bin/sh
"$compiler" "\$@" || exit
case " \$* " in *" -E "*) exit 0;; *" -c "*) ;; *) exit 0;; esac
touch "$work/compiled"
while [ ! -e "$work/saved" ]; do sleep 0.1; done
EOS
chmod +x "$work/bin/g++"
for folder in first second; do
  printf '#include "text.h"\nconst char *text() { return TEXT; }\n' >"$work/$folder/unit.cpp"
done
printf '#define TEXT "header-before"\n' >"$work/first/text.h"
printf '#define TEXT "header-after"\n' >"$work/second/text.h"
compile_in() { local folder=$1; shift; (cd "$work/$folder" && "$@" "$work/bin/g++" -MD -MT unit.o -MF unit.o.d -c unit.cpp -o unit.o); }

compile_in first "$@" &
for ((i = 0; i < 600; i++)); do
  [ ! -e "$work/compiled" ] || break
  sleep 0.1
done
[ -e "$work/compiled" ] || { echo "FAIL: the first compile never finished"; exit 1; }
# Saved a second later: a file system's times may be coarser than the clock.
sleep 1
printf '#define TEXT "header-after"\n' >"$work/first/text.h"
touch "$work/saved"
wait $! || { echo "FAIL: the first compile failed"; exit 1; }
compile_in second "$@" || { echo "FAIL: the second compile failed"; exit 1; }
if grep -aq header-before "$work/second/unit.o"; then
  echo "FAIL: the second folder's header says header-after, but its object was compiled from header-before"
  exit 1
fi
grep -aq header-after "$work/second/unit.o" || { echo "FAIL: the second object holds neither text"; exit 1; }
echo "passed"
