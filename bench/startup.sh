#!/usr/bin/env bash
# Prints the start-up figure (see startup.py). Usage: bench/startup.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_BUILD_DIR="${1:-$here/build}"
exec "$here/tests/e2e/run-in-netns.sh" python3 "$here/bench/startup.py"
