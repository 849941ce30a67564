#!/usr/bin/env bash
# Prints Quelt's idle, start-up and latency figures beside KildClient's, measured in one run of
# the peer harness (see peer_figures.py); some 16 minutes with the default 3 rounds.
# Usage: bench/peer_figures.sh [BUILD_DIR]   (QUELT_PEER_ROUNDS, QUELT_IDLE_SECONDS, PEER_BENCH)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QUELT_BUILD_DIR="${1:-$here/build}"
missing=()
for p in kildclient tmux xvfb xdotool x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
exec python3 "$here/bench/peer_figures.py"
