#!/usr/bin/env bash
# Runs the fuzz targets of build/fuzz (scripts/build.sh fuzz), each for FUZZ_SECONDS on a copy of
# its seeds (fuzz/corpus/<target>), as many at once as JOBS allows. A target fails the run when it
# finds an input that breaks or hangs it (kept in build/fuzz/artifacts) or when it did not get
# past its seeds: a run that only replays them proves nothing new.
#
#   FUZZ_SECONDS=20 scripts/fuzz.sh [target...]     every target, or only those named
#
# The time per target is set in one place, ./test.sh, which passes it here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:?set FUZZ_SECONDS, the seconds each target runs (./test.sh sets it)}
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
# The leaks of system libraries that the tests know of are known to the fuzzers too.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}

fuzz_one() {
  local target=$1 name work log seeds inited runs
  name=$(basename "$target")
  work=$(mktemp -d)
  log=$work.log
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/"; fi
  seeds=$(find "$work" -type f | wc -l)
  # One input that runs for 10 s is a hang, and a failure like any other.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -close_fd_mask=3 \
      -artifact_prefix="$artifacts/$name-" "$work" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $name failed; the input is kept in $artifacts/$name-*"
    rm -rf "$work"
    return 1
  fi
  inited=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$log" | head -n 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ -z "$inited" ] || [ -z "$runs" ] || [ "$runs" -le "$inited" ]; then
    tail -n 20 "$log"
    echo "fuzz target $name did not get past its $seeds seeds in ${seconds} s"
    rm -rf "$work"
    return 1
  fi
  echo "fuzz: $name, $seeds seeds, $runs runs, corpus $(find "$work" -type f | wc -l) at the end"
  rm -rf "$work" "$log"
}

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=(build/fuzz/fuzz/*/"$name"); done
else
  shopt -s nullglob
  targets=(build/fuzz/fuzz/*/fuzz_*)
fi

echo "== fuzz: ${seconds} s per target, ${jobs} at once"
begin=$SECONDS
running=0
count=0
failed=0
for target in "${targets[@]}"; do
  if [ ! -x "$target" ]; then
    echo "no fuzz target $target"
    failed=1
    continue
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
  count=$((count + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing failed"
  exit 1
fi
echo "== fuzz: $count targets in $((SECONDS - begin)) s"
