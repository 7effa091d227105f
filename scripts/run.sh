#!/usr/bin/env bash
# Builds the programs and shows a backup folder: the one given, or a demo
# backup made by the recorder simulator.
#   scripts/run.sh [BACKUP_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target orvel-backup

if [ "$#" -ge 1 ]; then
  folder=$1
else
  folder=$build/demo-backup
  rm -rf "$folder"
  "$build/cli/orvel-backup" demo "$folder"
fi
exec "$build/cli/orvel-backup" info "$folder"
