#!/usr/bin/env bash
# Prints the whole-program figures (see program_figures.py); with the 10 MB flood it takes
# some 20 minutes. Usage: bench/program_figures.sh [BUILD_DIR]
# QUELT_IDLE_SECONDS and QUELT_FLOOD_BYTES shorten it for a quick look; QUELT_WINDOW_MANAGER=none
# runs it on the bare X server instead of icewm.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_BUILD_DIR="${1:-$here/build}"
exec "$here/tests/e2e/run-in-netns.sh" python3 "$here/bench/program_figures.py"
