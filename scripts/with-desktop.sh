#!/usr/bin/env bash
# Runs a command on a private X desktop: Xvfb, the icewm window manager (with its taskbar and
# notification area; none with QUELT_WINDOW_MANAGER=none), a fresh XDG_RUNTIME_DIR and no
# session bus. Everything started here ends with the command.
#
# Usage: scripts/with-desktop.sh COMMAND [ARG...]
set -euo pipefail

runtime=$(mktemp -d /tmp/quelt-desktop-XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# -displayfd picks a free display number itself and writes it to the descriptor. -noreset:
# by default the server resets when its last client leaves and drops a client that connected
# meanwhile, so the window manager, starting while the wait below polls, could be refused.
exec 3> "$runtime/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 1 200); do
  [ -s "$runtime/display" ] && break
  sleep 0.05
done
[ -s "$runtime/display" ] || { echo "Xvfb did not start" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$runtime/display")"
export XDG_RUNTIME_DIR="$runtime"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM

# QUELT_WINDOW_MANAGER=none: the bare X server, for figures without a window manager.
if [ "${QUELT_WINDOW_MANAGER:-icewm}" = none ]; then
  "$@"
  exit
fi

HOME="$runtime" icewm >"$runtime/icewm.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || {
  echo "icewm did not start; it printed:" >&2
  cat "$runtime/icewm.log" >&2
  echo "Xvfb printed:" >&2
  cat "$runtime/xvfb.log" >&2
  exit 1
}

"$@"
