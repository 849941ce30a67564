#!/usr/bin/env bash
# Runs a command in a private network namespace (so the game server can take port 4000 without
# touching the machine's own), on a private X desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "$here/scripts/with-desktop.sh" "$@"
