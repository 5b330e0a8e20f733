#!/usr/bin/env bash
# Checks wine_step and wine_set_up (cmake/wine-steps.sh) with stand-in
# commands: a hung attempt is ended with every process it started and only
# those, and tried again; a signal that ends the caller ends the attempt too;
# a set-up that hung is not taken as done and costs its limit once; a prefix
# just set up is kept as a template that empty prefixes are copied from.
#   check_wine_steps.sh PATH/wine-steps.sh
set -uo pipefail
steps=$1
work=$(mktemp -d)
trap 'kill $(cat "$work"/*.pids 2>/dev/null) 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A stand-in that hangs: it ignores TERM, starts a child that ignores it too,
# and writes its own id and the child's to $work/NAME.pids.
cat >"$work/hang" <<'END'
#!/usr/bin/env bash
trap '' TERM
sleep 1000 &
echo "$$ $!" >>"$1"
wait
END
chmod +x "$work/hang"
# alive FILE: those of the ids in FILE whose processes still run (one that
# has ended but is not yet reaped by its new parent counts as ended).
alive() {
  local pid
  for pid in $(cat "$1" 2>/dev/null); do
    case $(ps -o stat= -p "$pid") in
      '' | Z*) ;;
      *) echo "$pid" ;;
    esac
  done
}

# caller NAME COMMANDS: a script that sources wine-steps.sh and runs COMMANDS.
caller() {
  printf '#!/usr/bin/env bash\nset -euo pipefail\n. %q\n%s\n' "$steps" "$2" >"$work/$1"
  chmod +x "$work/$1"
}

# 1. Every attempt hangs: each is ended, the caller's own process is kept,
# three attempts in all, status 124.
caller hung 'sleep 1000 >/dev/null 2>&1 & echo $! >"$1/own.pids"
s=0; wine_step 1 3 "$1/hang" "$1/hung.pids" || s=$?
echo "status $s"'
out=$("$work/hung" "$work" 2>&1)
grep -q "^status 124$" <<<"$out" || fail "an attempt that hangs every time: not 124: $out"
[ "$(wc -l <"$work/hung.pids")" = 3 ] || fail "a hung step was not tried three times: $(cat "$work/hung.pids")"
[ -z "$(alive "$work/hung.pids")" ] || fail "processes of the hung attempts still run: $(alive "$work/hung.pids")"
[ -n "$(alive "$work/own.pids")" ] || fail "the caller's own process was ended with the attempt"

# 1b. The limit is the whole of its seconds, whenever within a second of
# the clock the step starts.
caller timed 'start=${EPOCHREALTIME//[!0-9]/}; wine_step 1 1 "$1/hang" "$1/timed.pids" || true
echo "took $((${EPOCHREALTIME//[!0-9]/} - start))"'
for _ in 1 2 3; do
  out=$("$work/timed" "$work" 2>&1)
  took=$(sed -n 's/^took //p' <<<"$out")
  [ "${took:-0}" -ge 1000000 ] || fail "a step of 1 s was ended after ${took:-?} microseconds: $out"
  sleep 0.3
done

# 2. A step that ends in time gives its own status, tried once.
caller status 's=0; wine_step 5 3 sh -c "echo x >>\"$1/status.runs\"; exit 3" || s=$?; echo "status $s"'
out=$("$work/status" "$work" 2>&1)
grep -q "^status 3$" <<<"$out" || fail "a failing step did not give its status 3: $out"
[ "$(wc -l <"$work/status.runs")" = 1 ] || fail "a step that failed in time was tried again"

# 3. A signal that ends the caller ends the attempt it waits for, and the
# caller ends by that signal (HUP: a closed terminal; INT: Ctrl-C, which
# reaches only the terminal's process group, not the attempt's session).
for signal in HUP INT TERM; do
  caller "signal-$signal" "wine_step 60 1 \"\$1/hang\" \"\$1/signal-$signal.pids\""
  # A background job of a script starts with INT ignored: the caller is
  # started with every signal at its default, in a session of its own.
  setsid env --default-signal "$work/signal-$signal" "$work" 2>/dev/null &
  pid=$!
  for _ in $(seq 50); do [ -s "$work/signal-$signal.pids" ] && break; sleep 0.1; done
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  sleep 0.5
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "the caller ended by $signal with status $status"
  [ -z "$(alive "$work/signal-$signal.pids")" ] ||
    fail "after $signal to the caller the attempt still runs: $(alive "$work/signal-$signal.pids")"
done

# 4. A signal the caller was started with ignored stays ignored: the step
# runs to its end.
caller ignored 's=0; wine_step 30 1 sleep 2 || s=$?; echo "status $s"'
(trap '' TERM; exec "$work/ignored" "$work" >"$work/ignored.out" 2>&1) &
pid=$!
sleep 0.5
kill -TERM "$pid"
wait "$pid"
grep -q "^status 0$" "$work/ignored.out" || fail "an ignored TERM ended the step: $(cat "$work/ignored.out")"

# 5. wine_set_up whose wineboot --init hangs every time: three attempts of
# one limit each (the server is not waited for after a hang), the prefix not
# marked as set up, the user's own file in it kept.
prefix="$work/a prefix"
mkdir -p "$prefix/drive_c/windows/system32" "$prefix/drive_c/users/me"
touch "$prefix/drive_c/windows/system32/kernel32.dll"
echo mine >"$prefix/drive_c/users/me/letter.txt"
cat >"$work/wine" <<END
#!/usr/bin/env bash
echo "wine \$*" >>"$work/calls"
exec "$work/hang" "$work/setup.pids"
END
cat >"$work/wineserver" <<END
#!/usr/bin/env bash
echo "wineserver \$*" >>"$work/calls"
END
chmod +x "$work/wine" "$work/wineserver"
caller setup 'export WINEPREFIX=$2; s=0; wine_set_up "$1/wine" "$1/wineserver" 1 || s=$?; echo "status $s"'
out=$("$work/setup" "$work" "$prefix" 2>&1)
grep -q "^status 1$" <<<"$out" || fail "a set-up that hung every time did not fail: $out"
[ "$(grep -c 'wineboot --init' "$work/calls")" = 3 ] || fail "the set-up was not tried three times: $(cat "$work/calls")"
! grep -q 'wineserver -w' "$work/calls" || fail "the server was waited for after a set-up that hung: $(cat "$work/calls")"
[ ! -e "$prefix/.set-up-complete" ] || fail "a set-up that hung marked the prefix as set up"
[ "$(cat "$prefix/drive_c/users/me/letter.txt")" = mine ] || fail "the user's file in the prefix is gone"
[ -z "$(alive "$work/setup.pids")" ] || fail "processes of the hung set-up still run"

# 6. A set-up that finishes keeps its prefix as a template once; an empty
# prefix given that template becomes a copy of it without a set-up of its
# own; a prefix that holds anything is never copied over; a prefix found set
# up already (used since) is not kept as the template.
cat >"$work/wine" <<END
#!/usr/bin/env bash
echo "wine \$*" >>"$work/calls"
mkdir -p "\$WINEPREFIX/drive_c/windows/system32"
touch "\$WINEPREFIX/drive_c/windows/system32/kernel32.dll"
END
: >"$work/calls"
caller keep 'export WINEPREFIX=$2; wine_set_up "$1/wine" "$1/wineserver" 5; wine_keep_template; echo kept'
made="$work/made"
out=$("$work/keep" "$work" "$made" 2>&1)
[ -f "$made.template/.set-up-complete" ] && [ -f "$made.template/drive_c/windows/system32/kernel32.dll" ] ||
  fail "a prefix just set up was not kept as the template: $out"
echo used >"$made/drive_c/used.txt"
"$work/keep" "$work" "$made" >/dev/null 2>&1
[ ! -e "$made.template/drive_c/used.txt" ] || fail "a prefix used since its set-up became the template"
: >"$work/calls"
caller copy 'export WINEPREFIX=$2 WINE_PREFIX_TEMPLATE=$3; wine_set_up "$1/wine" "$1/wineserver" 5; echo done'
"$work/copy" "$work" "$work/copied" "$made.template" >/dev/null 2>&1
[ -f "$work/copied/.set-up-complete" ] && [ -f "$work/copied/drive_c/windows/system32/kernel32.dll" ] ||
  fail "an empty prefix did not become a copy of the template"
! grep -q 'wineboot' "$work/calls" || fail "a prefix copied from the template was set up again: $(cat "$work/calls")"
mkdir -p "$work/own"
echo mine >"$work/own/letter.txt"
"$work/copy" "$work" "$work/own" "$made.template" >/dev/null 2>&1
[ ! -e "$work/own/drive_c/windows/system32/kernel32.dll" ] || grep -q 'wineboot' "$work/calls" ||
  fail "a prefix that held a file was copied over"
[ "$(cat "$work/own/letter.txt")" = mine ] || fail "the file in a prefix given a template is gone"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "wine_step, wine_set_up and the template: every case as expected"
