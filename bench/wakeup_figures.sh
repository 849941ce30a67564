#!/usr/bin/env bash
# Prints the program's wake-ups a second from 3 s after start on a bare X server, under icewm
# and under Xwayland (see wakeup_figures.py); takes about two minutes.
# Usage: bench/wakeup_figures.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_BUILD_DIR="${1:-$here/build}"
exec "$here/tests/e2e/run-in-netns.sh" python3 "$here/bench/wakeup_figures.py"
