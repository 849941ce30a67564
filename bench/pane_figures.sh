#!/usr/bin/env bash
# Prints the pane benchmark's figures twice: on Qt's offscreen platform, and on a private X
# server (Xvfb with icewm), each beside the widget the pane replaced. Some 4 minutes.
# Usage: bench/pane_figures.sh [BUILD_DIR] [BENCHMARK ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$here/build}"
shift || true
echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$build/bench/quelt_pane_bench" "$@"
echo
echo "== X server (Xvfb)"
"$here/scripts/with-desktop.sh" env QT_QPA_PLATFORM=xcb "$build/bench/quelt_pane_bench" "$@"
