#!/usr/bin/env bash
# Runs COMMAND in a virtual display of its own: Xvfb picks a free display
# number itself and tells it through -displayfd, so that two of these started
# at once never take the same one. Tests that answer every window of their
# display (window_driver) can so run side by side, each in its own.
# Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
number=$(mktemp)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -f "$number"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
xvfb=$!
# Xvfb writes the number once it takes connections: 30 s at most.
for ((waited = 0; waited < 300; waited++)); do
  if grep -q '^[0-9]' "$number"; then
    break
  fi
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-display.sh: Xvfb ended before it opened a display" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^[0-9]' "$number"; then
  echo "with-display.sh: Xvfb opened no display within 30 s" >&2
  exit 1
fi
DISPLAY=:$(head -n 1 "$number") "$@"
