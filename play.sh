#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and the demo data set, and plays it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh

cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/play -j "$(nproc)"

if [ ! -x build/play/murloft ]; then
  echo "The program is not built yet: only the engine libraries and the data tools exist so far."
  exit 0
fi
cd build/play
exec ./murloft "$@"
