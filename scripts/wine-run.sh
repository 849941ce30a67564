#!/usr/bin/env bash
# Runs a Windows program under Wine, as ctest's emulator for the windows preset: in the build's
# own Wine prefix, with Wine's chatter off, and with the program's output passed on through a
# file (the helpers Wine starts in the background would otherwise keep ctest's pipe open).
# Usage: scripts/wine-run.sh [--fresh-prefix] PROGRAM.exe [ARG...]
#   --fresh-prefix  in a prefix of its own, removed afterwards (for a run in a private namespace,
#                   whose wineserver no other run may find)
set -uo pipefail
fresh=""
if [ "${1:-}" = "--fresh-prefix" ]; then
  shift
  fresh=$(mktemp -d /tmp/quelt-wine-XXXXXX)
  export WINEPREFIX="$fresh"
fi
export WINEPREFIX="${WINEPREFIX:-$PWD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" # no Mono or Gecko prompts
out=$(mktemp)
wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
rm -f "$out"
if [ -n "$fresh" ]; then
  wineserver -k
  rm -rf "$fresh"
fi
exit $status
