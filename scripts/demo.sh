#!/usr/bin/env bash
# Sets up, builds, and runs Quelt against the bundled demo realm on 127.0.0.1 port 4000.
# With a display: the demo server starts in the background and the program opens on your
# desktop. Without one: a short session is driven on a private desktop and screenshotted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset default
cmake --build --preset default -j"$(nproc)" --target quelt quelt-gameserver

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/tools/quelt-gameserver --demo --port 4000 &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT
  sleep 0.3
  echo "Day files go beside the program: $(pwd)/build/qt/quelt<yymmdd>.log"
  build/qt/quelt "$@"
else
  scripts/setup.sh desktop
  echo "No display: running a short demo session on a private desktop."
  QUELT_BUILD_DIR="$(pwd)/build" tests/e2e/run-in-netns.sh python3 scripts/demo_session.py
fi
