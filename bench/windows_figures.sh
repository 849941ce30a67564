#!/usr/bin/env bash
# Prints the Windows program's figures under Wine on a private desktop: the day log's write and
# an idle tick beside the bare calls, the output pane's append with 0, a tenth and all of
# N lines kept (1,000,000 by default), and the pane's memory per byte of text. Some minutes.
# Usage: bench/windows_figures.sh [--lines N]   (after cmake --build --preset windows)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exec "$here/tests/e2e/run-in-netns.sh" bash -c '
  export WINEPREFIX=$(mktemp -d /tmp/quelt-wine-XXXXXX) WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1
  out=$(mktemp)
  status=0
  wine "$0" "$@" >"$out" 2>&1 </dev/null || status=$?
  cat "$out"
  wineserver -k
  rm -rf "$WINEPREFIX"
  exit $status' "$here/build-windows/bench/quelt_win32_bench.exe" "$@"
