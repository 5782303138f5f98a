#!/bin/sh
# Runs a test program on a session bus of its own with a secret service on it: a keyring daemon
# whose login collection is made and unlocked with a password of the run's own (no prompt), in a
# home folder of the run's own. The bus, the daemon and the folder end with the program.
set -eu
run=$(mktemp -d "${TMPDIR:-/tmp}/orvane-secret-service.XXXXXX")
trap 'rm -rf "$run"' EXIT INT TERM
mkdir -m 700 "$run/home" "$run/runtime"
HOME="$run/home" XDG_DATA_HOME="$run/home/data" XDG_CONFIG_HOME="$run/home/config" XDG_RUNTIME_DIR="$run/runtime"
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
unset DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- sh -c '
  printf "%s" "keyring of this test run" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  gdbus wait --session --timeout 20 org.freedesktop.secrets
  exec "$@"' sh "$@" || status=$?
exit "$status"
