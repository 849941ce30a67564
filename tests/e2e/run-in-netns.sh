#!/usr/bin/env bash
# Runs a command in private network and mount namespaces (so the game server can take port 4000,
# and a test can mount a small file system, without touching the machine's own), on a private X
# desktop. X's socket folder and compiled-keymap folder are private too: X servers in separate
# network namespaces all take display :0, and would otherwise remove each other's socket and
# keymap files (/var/lib/xkb/server-0.xkm). The rest of /tmp stays shared: the checkout and its
# builds may live there.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec unshare --net --mount -- bash -c 'set -e
  ip link set lo up
  mkdir -p /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 private-x11 /tmp/.X11-unix
  [ ! -d /var/lib/xkb ] || mount -t tmpfs private-xkb /var/lib/xkb
  exec "$0" "$@"' "$here/scripts/with-desktop.sh" "$@"
