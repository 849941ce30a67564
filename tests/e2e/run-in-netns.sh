#!/usr/bin/env bash
# Runs a command in private network and mount namespaces (so the game server can take port 4000,
# and a test can mount a small file system, without touching the machine's own), on a private X
# desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec unshare --net --mount -- bash -c 'ip link set lo up && exec "$0" "$@"' "$here/scripts/with-desktop.sh" "$@"
