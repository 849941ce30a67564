#!/usr/bin/env bash
# Runs a command in private network and mount namespaces (so the game server can take port 4000,
# and a test can mount a small file system, without touching the machine's own), on a private X
# desktop. /tmp and X's compiled-keymap folder are private too: X servers in separate network
# namespaces all take display :0, and would otherwise share its lock, socket and keymap files.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec unshare --net --mount -- bash -c 'set -e
  ip link set lo up
  mount -t tmpfs -o mode=1777 private-tmp /tmp
  [ ! -d /var/lib/xkb ] || mount -t tmpfs private-xkb /var/lib/xkb
  exec "$0" "$@"' "$here/scripts/with-desktop.sh" "$@"
