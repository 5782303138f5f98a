#!/usr/bin/env bash
# Sets up a fresh Debian machine, then runs every test twice, once in the sanitizer build and once
# in the optimised build that ./play.sh plays, and every fuzz target on its seeds and past them.
# A test that fails once fails the run: nothing is tried again.
#
# Settings (environment):
#   FUZZ_SECONDS  how long each fuzz target runs (default 20)
#   JOBS          parallel compile jobs, test programs and fuzz targets (default: every core)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
export JOBS=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-20}
started=$SECONDS

scripts/setup-debian.sh

# Every test program that needs X starts an Xvfb of its own (tests/with-x-display.sh); the others
# run with no display at all.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The sanitizer runtime of this compiler can take a thread's dynamic TLS block for an old loader's
# header and crash the leak checker's tracer at exit (the GL driver's threads make such blocks):
# its __tls_get_addr interception is off.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=1}

run_tests() {
  local build=$1 begin=$SECONDS
  echo "== tests: $build"
  ctest --test-dir "build/$build" -j "$JOBS" --output-on-failure
  echo "== tests: $build passed in $((SECONDS - begin)) s"
}

# A suppression that matched no leak in the whole run hides nothing today and might hide one of
# ours tomorrow: say so, so that it is removed.
report_unused_suppressions() {
  local log=build/test/Testing/Temporary/LastTest.log used line
  [ -f "$log" ] || return 0
  used=$(awk '/Suppressions used:/ { on = 1; next }
              on && /count +bytes +template/ { next }
              on && /^ *[0-9]+ +[0-9]+ +[^ ]/ { print $3; next }
              { on = 0 }' "$log" | sort -u)
  while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    if ! grep -Fxq -- "${line#leak:}" <<<"$used"; then
      echo "note: tests/lsan.supp line '$line' matched no leak in this run"
    fi
  done <tests/lsan.supp
}

scripts/build.sh test
run_tests test
report_unused_suppressions

scripts/build.sh play
run_tests play

# Every fuzz target on its seeds and past them.
scripts/build.sh fuzz
FUZZ_SECONDS=$fuzz_seconds scripts/fuzz.sh
echo "== all passed in $((SECONDS - started)) s"
