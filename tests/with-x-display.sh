#!/usr/bin/env bash
# Runs one test program on an X server of its own: a fresh Xvfb on a free display number, ready
# to accept connections before the program starts, and stopped when the program ends. Tests that
# share one server see each other's windows, focus and key presses, and an X server that is left
# with no client resets itself and refuses the next connection for a moment: neither happens here.
#
#   tests/with-x-display.sh program [arguments...]
#
# ORVANE_X_SCREEN sets the screen's size and depth (1280x1024x24 unless given).
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-x-display: Xvfb is not installed (scripts/setup-debian.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/x-display.XXXXXX") || exit 1
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# -displayfd: the server picks a free display number and writes it once its sockets listen, so
# the read below waits for the server itself and no two runs can pick the same number.
mkfifo "$work/ready"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${ORVANE_X_SCREEN:-1280x1024x24}" 3>"$work/ready" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=
read -r -t 30 number <"$work/ready"
if [ -z "$number" ]; then
  if kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-x-display: Xvfb did not report a display within 30 s" >&2
  else
    echo "with-x-display: Xvfb ended before it was ready; its output:" >&2
    cat "$work/xvfb.log" >&2
  fi
  exit 1
fi
socket=/tmp/.X11-unix/X$number
if [ ! -S "$socket" ]; then
  echo "with-x-display: Xvfb reported display :$number but its socket $socket is missing" >&2
  exit 1
fi

export DISPLAY=:$number
"$@"
