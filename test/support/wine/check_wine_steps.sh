#!/usr/bin/env bash
# Checks wine_step and wine_set_up (cmake/wine-steps.sh) with stand-in
# commands: a hung attempt is ended with every process it started and only
# those, and tried again; a signal that ends the caller ends the attempt too;
# a set-up that hung is not taken as done and costs its limit once.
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

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "wine_step and wine_set_up: every case as expected"
