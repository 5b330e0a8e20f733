# Sourced by wine-run.sh and wine32-run.sh: the steps that start Wine before a
# program runs, each with a time limit of its own and a retry.
#
# Now and then Wine hangs without using the processor (under qemu about one
# program start in fifteen, the set-up of a prefix among them). A step that
# hangs costs its limit and is tried again, not the test's whole timeout.

# wine_step SECONDS TRIES COMMAND...: runs COMMAND, its output detached, in a
# session of its own. When it is still running after SECONDS, every process
# of that session (the ids the attempt started, not the other tests' Wine
# processes in the same prefix) is ended and COMMAND tried again, TRIES times
# in all. Returns COMMAND's status, or 124 when every attempt hung.
# A process that makes a session of its own (as the Wine server does) is
# not the attempt's: wine_set_up ends the prefix's server for that.
# end_session ID: ends every process of the session ID. Once more while any
# is left alive (not merely waiting to be reaped): a process forked while
# the first pass read the list of processes escaped it, and would live on
# without its parent.
end_session() {
  local pass
  for ((pass = 0; pass < 50; pass++)); do
    pkill -KILL -s "$1" 2>/dev/null || return 0
    sleep 0.1
    ps -o stat= -s "$1" 2>/dev/null | grep -qv '^Z' || return 0
  done
}
# now_microseconds: the time of day in microseconds (the digits of bash's
# EPOCHREALTIME, whose separator follows the locale).
now_microseconds() { echo "${EPOCHREALTIME//[!0-9]/}"; }
wine_step() {
  local seconds=$1 tries=$2
  shift 2
  local attempt deadline pid status signal saved
  saved=$(trap -p "${WINE_STEP_SIGNALS[@]}")
  for ((attempt = 1; attempt <= tries; attempt++)); do
    # Started in the background of a shell without job control, setsid makes
    # this very process the leader of a new session: its id is the session's.
    setsid "$@" </dev/null >/dev/null 2>&1 &
    pid=$!
    # In a session of its own the attempt gets none of the signals that end
    # this script (Ctrl-C reaches the terminal's process group, a hangup the
    # terminal's session): it would go on alone, a hung Wine for ever. Such a
    # signal ends the attempt, then this shell by the same signal. A signal
    # ignored when the shell started stays ignored (bash keeps it so).
    for signal in "${WINE_STEP_SIGNALS[@]}"; do
      # shellcheck disable=SC2064  # the attempt's id, as it is now
      trap "end_session $pid; trap - $signal; kill -$signal \$BASHPID" "$signal"
    done
    # By the clock, in microseconds: on a loaded machine each short sleep
    # takes longer than asked, and a count of them would stretch the limit;
    # the shell's whole SECONDS could cut it short by up to a second.
    deadline=$(($(now_microseconds) + seconds * 1000000))
    while kill -0 "$pid" 2>/dev/null && (($(now_microseconds) < deadline)); do
      sleep 0.2
    done
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      trap - "${WINE_STEP_SIGNALS[@]}"
      eval "$saved"
      return "$status"
    fi
    echo "$(basename "$0"): '$*' still running after $seconds s (attempt $attempt of $tries): ended" >&2
    end_session "$pid"
    wait "$pid" 2>/dev/null || true
  done
  trap - "${WINE_STEP_SIGNALS[@]}"
  eval "$saved"
  return 124
}
# The signals that end a shell by default.
WINE_STEP_SIGNALS=(HUP INT QUIT PIPE ALRM TERM USR1 USR2)

# wine_set_up WINE WINESERVER SECONDS: sets the prefix $WINEPREFIX up, unless
# an earlier call finished doing so; the caller holds the prefix's lock.
# wineboot --init returns before the set-up is done: its helpers go on, and
# the server ends when the last of them has. The set-up counts as done only
# when the server ended within SECONDS and the system's libraries are there;
# then .set-up-complete marks the prefix. An attempt that hung or stopped
# part-way (as happens under load) is ended, its .update-timestamp removed so
# that wineboot does the whole set-up again rather than take the prefix as
# current, and tried again, three times in all. Nothing else of the prefix is
# removed: it may be one the user made. WINE_SET_UP_NOW is 1 when this call
# did the set-up. An empty prefix becomes a copy of $WINE_PREFIX_TEMPLATE
# instead, when that names a prefix set up (wine_copy_template).
wine_set_up() {
  local wine=$1 wineserver=$2 seconds=$3 attempt status
  mkdir -p "$WINEPREFIX"
  wine_copy_template
  for ((attempt = 1; attempt <= 3; attempt++)); do
    if [ -f "$WINEPREFIX/.set-up-complete" ]; then
      return 0
    fi
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX/.update-timestamp"
    status=0
    wine_step "$seconds" 1 "$wine" wineboot --init || status=$?
    # A set-up that hung and was ended is not done, whatever it left behind;
    # and waiting for the server, which the processes it started in sessions
    # of their own may keep up, would cost the limit a second time.
    if [ "$status" != 124 ] && wine_step "$seconds" 1 "$wineserver" -w &&
       [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
      touch "$WINEPREFIX/.set-up-complete"
      WINE_SET_UP_NOW=1
    else
      echo "$(basename "$0"): setting up $WINEPREFIX did not finish (attempt $attempt of 3)" >&2
      "$wineserver" -k >/dev/null 2>&1 || true
    fi
  done
  if [ ! -f "$WINEPREFIX/.set-up-complete" ]; then
    echo "$(basename "$0"): could not set up the prefix $WINEPREFIX" >&2
    return 1
  fi
}

# wine_up WINE WINESERVER LINGER SECONDS [--prepare]: starts the prefix's
# server and its system processes (services, explorer, device drivers) with
# their output detached: when a test program starts them instead, they
# inherit its stdout and stderr and hold them open as long as they live, and
# whoever reads them (ctest) waits for nothing. With --prepare (the fixture
# that runs before the tests) the server stays up until --end-server ends it;
# otherwise LINGER seconds after its last client. When they are already up,
# both calls return at once.
# wineboot also carries out the moves and removals that programs named for
# the next restart (PendingFileRenameOperations); WINE_RUN_KEEP_PENDING=1
# skips it, for a test that reads them first while the prefix's server is up.
# wineboot has SECONDS, three times; one that fails is run again, three times
# in all; a wineboot that hung three times, or failed three times, returns 1.
wine_up() {
  local wine=$1 wineserver=$2 linger=$3 seconds=$4 mode=${5:-} status=0 attempt
  if [ "$mode" = --prepare ]; then
    # A server left from an earlier run would end on its own time: a new one.
    "$wineserver" -k >/dev/null 2>&1 || true
    wine_step 60 1 "$wineserver" -w || true
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  else
    "$wineserver" -p"$linger" </dev/null >/dev/null 2>&1 || true
  fi
  if [ "${WINE_RUN_KEEP_PENDING:-}" != 1 ]; then
    # A wineboot that fails at once (seen once in some hundred starts, while
    # other tests' programs came and went) is tried again too.
    for attempt in 1 2 3; do
      status=0
      wine_step "$seconds" 3 "$wine" wineboot || status=$?
      [ "$status" != 0 ] && [ "$status" != 124 ] && [ "$attempt" != 3 ] || break
      echo "$(basename "$0"): wineboot ended with status $status (attempt $attempt of 3)" >&2
      sleep 1
    done
    if [ "$status" != 0 ]; then
      echo "$(basename "$0"): wineboot ended with status $status (124: it hung three times)" >&2
      return 1
    fi
  fi
}

# wine_keep_template: keeps a copy of the prefix $WINEPREFIX, set up by this
# very call of the script and not yet used, as $WINEPREFIX.template, unless
# there is one. Tests that need a prefix made anew or of their own start from
# a copy of it (wine_copy_template) in seconds, where a set-up costs half a
# minute of a processor (minutes under qemu). The copy is made under a name
# of its own and moved into place whole, so that a copy cut short is never
# taken for the template.
wine_keep_template() {
  local template=$WINEPREFIX.template
  [ "${WINE_SET_UP_NOW:-}" = 1 ] && [ ! -f "$template/.set-up-complete" ] || return 0
  rm -rf "$template.tmp.$$"
  if cp -a "$WINEPREFIX" "$template.tmp.$$"; then
    rm -rf "$template"
    mv -T "$template.tmp.$$" "$template"
  else
    rm -rf "$template.tmp.$$"
    echo "$(basename "$0"): could not keep a copy of $WINEPREFIX as it was set up" >&2
  fi
}

# wine_copy_template: makes the empty prefix $WINEPREFIX a copy of the one that
# $WINE_PREFIX_TEMPLATE names, when that is set up (wine_keep_template): for
# tests that need a prefix made anew or of their own, the same as a set-up,
# in seconds. A copy that fails is removed (the folder was empty: all of it
# is the copy's), and the prefix is then set up as usual.
wine_copy_template() {
  local template=${WINE_PREFIX_TEMPLATE:-}
  [ -n "$template" ] && [ -f "$template/.set-up-complete" ] && [ ! -f "$WINEPREFIX/.set-up-complete" ] &&
    [ -z "$(ls -A "$WINEPREFIX")" ] || return 0
  if ! cp -a "$template/." "$WINEPREFIX/"; then
    echo "$(basename "$0"): could not copy $template; setting $WINEPREFIX up instead" >&2
    find "$WINEPREFIX" -mindepth 1 -delete 2>/dev/null || true
  fi
}
