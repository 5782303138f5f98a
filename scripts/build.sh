#!/usr/bin/env bash
# Configures and builds one of the project's build folders; ./play.sh and ./test.sh both use it,
# so that the tests run on exactly the build that is played.
#
#   scripts/build.sh play   optimised (Release), in build/play
#   scripts/build.sh test   AddressSanitizer and UndefinedBehaviorSanitizer (Debug), in build/test
#   scripts/build.sh fuzz   the libFuzzer targets, with clang, in build/fuzz
#
# JOBS sets the number of parallel compile jobs (every core by default).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

case "${1:-}" in
  play) cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
  test) cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON >/dev/null ;;
  fuzz)
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    ;;
  *)
    echo "usage: scripts/build.sh play|test|fuzz" >&2
    exit 2
    ;;
esac
cmake --build "build/$1" -j "$jobs"
