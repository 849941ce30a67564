#!/usr/bin/env bash
# Runs a command on another Debian release: in a root of its own, made from Debian's packages
# with debootstrap, holding a copy of this checkout (its builds left out) at /src/quelt. The
# root's mounts live in a mount namespace of this script's, so they end with it; the root stays
# for the next run unless --fresh asks for a new one. Needs root (debootstrap, chroot, mounts).
#
# Usage: scripts/in-release.sh [--fresh] RELEASE COMMAND [ARG...]
#   e.g.  scripts/in-release.sh --fresh trixie scripts/test.sh --all
# The roots live in $QUELT_ROOTS (default /var/tmp/quelt-roots), one folder a release.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fresh=false
if [ "${1:-}" = --fresh ]; then
  fresh=true
  shift
fi
[ $# -ge 2 ] || { echo "usage: scripts/in-release.sh [--fresh] RELEASE COMMAND..." >&2; exit 2; }
release=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "in-release.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
roots=${QUELT_ROOTS:-/var/tmp/quelt-roots}
root=$roots/$release
mirror=http://deb.debian.org/debian

if $fresh || [ ! -x "$root/usr/bin/apt-get" ]; then
  command -v debootstrap >/dev/null || {
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
  }
  rm -rf "$root" "$root.new"
  mkdir -p "$roots"
  echo "Making a $release root in $root"
  debootstrap --variant=minbase "$release" "$root.new" "$mirror" >"$roots/$release.debootstrap.log"
  cat >"$root.new/etc/apt/sources.list" <<EOF
deb $mirror $release main
deb $mirror $release-updates main
deb http://deb.debian.org/debian-security $release-security main
EOF
  # Packages installed in the root start no services of theirs.
  printf '#!/bin/sh\nexit 101\n' >"$root.new/usr/sbin/policy-rc.d"
  chmod 755 "$root.new/usr/sbin/policy-rc.d"
  mv "$root.new" "$root"
fi

# The checkout as it stands, uncommitted changes and .git included, over the last run's copy
# (whose builds are kept, so that a rerun builds only what changed).
mkdir -p "$root/src/quelt"
tar -C "$here" --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$root/src/quelt" -xf -
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The root is bind-mounted onto itself so that it is a mount point, which unshare --mount
# within the chroot (the tests' private network and mount namespaces) needs.
exec unshare --mount --propagation private -- bash -c 'set -e
  root=$0
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  mount -t tmpfs -o mode=1777 tmp "$root/tmp"
  mount -t tmpfs -o mode=755 run "$root/run"
  exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
    bash -c "cd /src/quelt && exec \"\$@\"" bash "$@"' "$root" "$@"
