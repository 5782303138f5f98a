#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and the demo data set, and plays it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh

scripts/build.sh play

if [ ! -x build/play/murloft ]; then
  echo "The program is not built yet: only the engine libraries and the data tools exist so far."
  exit 0
fi
cd build/play
exec ./murloft "$@"
