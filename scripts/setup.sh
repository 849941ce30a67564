#!/usr/bin/env bash
# Installs what Quelt needs on Debian 12 or 13 for one or more purposes, when any of it is
# missing. These lists are the only ones; the README points here. On any other system it says
# what it would need and stops, installing nothing.
#
# Usage: scripts/setup.sh PURPOSE...
#   build    compile the program, the fixture game server, the tests and the benchmarks
#   desktop  a private X desktop to run the program on (the demo without a display of yours)
#   test     everything the whole test suite uses (build and desktop included)
set -euo pipefail

# The few names that differ between the releases: clang's sanitizer runtime carries its version.
release=$("$(dirname "$0")/release.sh")
case "$release" in
debian-12) clang_runtime=libclang-rt-14-dev ;;
debian-13) clang_runtime=libclang-rt-19-dev ;;
*) clang_runtime="libclang-rt-<clang's version>-dev" ;;
esac

build=(
  g++ cmake make pkg-config
  qt6-base-dev libxcb1-dev libxcb-res0-dev libxcb-render0-dev  # Qt 6 Widgets, and X11 calls of our own
  libgtest-dev libgmock-dev libbenchmark-dev
)
desktop=(
  xvfb xauth icewm                        # an X server and a window manager with a tray
  xdotool x11-utils                       # typing into it, and reading its windows
  imagemagick                             # screenshots
  fonts-liberation                        # metric twins of Courier New and Arial
  iproute2 util-linux python3             # a private network namespace for the realm's port
)
test=(
  "${build[@]}" "${desktop[@]}"
  xclip                                   # the X selections
  x11-xserver-utils                       # xrdb: the desktop's resolution (Xft.dpi)
  twm                                     # a desktop without a notification area
  xfwm4 xfce4-panel marco mate-panel mate-settings-daemon-common openbox lxqt-panel trayer mutter
  cinnamon                                # the notification areas of Xfce, MATE, LXQt, a
                                          # standalone tray and Cinnamon, and GNOME's window
                                          # manager
  weston xwayland qt6-wayland             # a Wayland session that offers X11 too
  gnome-shell gnome-shell-extension-appindicator  # GNOME on Wayland, with and without a tray
  kwin-wayland kwin-style-breeze waybar   # KDE's compositor on Wayland, with a tray of items
  plasma-workspace                        # xembedsniproxy: Plasma's X11 notification area
  desktop-file-utils appstream            # the install's launcher and app metadata, validated
  devscripts                              # hardening-check: the program's hardening
  git                                     # two clones built and compared byte for byte
  clang-format
  clang "$clang_runtime" e2fsprogs        # libFuzzer and the sanitizers; chattr
  dbus at-spi2-core python3-pyatspi orca  # the accessibility bus, and a screen reader on it
  g++-mingw-w64-x86-64-posix googletest   # the Windows build, and GoogleTest's sources for it
  nsis                                    # the Windows installer
  wine wine64                             # the Windows build's tests
  nftables                                # networks that drop what they are sent
)

[ $# -gt 0 ] || { echo "usage: scripts/setup.sh build|desktop|test..." >&2; exit 2; }
packages=()
for purpose in "$@"; do
  case "$purpose" in
  build) packages+=("${build[@]}") ;;
  desktop) packages+=("${desktop[@]}") ;;
  test) packages+=("${test[@]}") ;;
  *) echo "setup.sh: no such purpose: $purpose" >&2; exit 2 ;;
  esac
done
case "$release" in
debian-12 | debian-13) ;;
*)
  echo "setup.sh: this is not Debian 12 or 13 (/etc/os-release says ${release})." >&2
  echo "Install these, or your system's packages of the same, then build as the README says:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
  ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
