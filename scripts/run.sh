#!/usr/bin/env bash
# Builds everything and shows a backup folder in the viewer: the one given,
# or a demo backup made by the recorder simulator. Without a display it
# prints the backup's summary and writes a picture of the viewer's window
# with the backup open.
#   scripts/run.sh [BACKUP_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"

if [ "$#" -ge 1 ]; then
  folder=$1
else
  folder=$build/demo-backup
  rm -rf "$folder"
  "$build/cli/orvel-backup" demo "$folder"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/OrvelBackupView" "$folder"
fi

echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the backup's summary and a picture of the viewer follow"
"$build/cli/orvel-backup" info "$folder"
picture=$(realpath "$build")/viewer-window.png
"$build/app/OrvelBackupView" "$folder" --screenshot "$picture"
echo "run: the viewer's window with this backup open: $picture"
