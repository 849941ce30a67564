#!/bin/sh
# Removes what `cmake --install` put into a prefix: the program, its link on the PATH, the
# launcher, the icons and the app metadata, and the folders they leave empty. The day files
# beside the program stay, and with them its folder.
# Usage: PREFIX/lib/quelt/uninstall, or scripts/uninstall.sh PREFIX
set -eu
if [ $# -ge 1 ]; then
  prefix=$(cd "$1" && pwd)
else
  prefix=$(cd "$(dirname "$0")/../.." && pwd)
fi
if [ ! -e "$prefix/lib/quelt/quelt" ] && [ ! -L "$prefix/bin/quelt" ]; then
  echo "uninstall: no Quelt is installed in $prefix" >&2
  exit 1
fi
files="bin/quelt lib/quelt/quelt lib/quelt/uninstall share/applications/quelt.desktop
share/metainfo/org.quelt.Quelt.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
  files="$files share/icons/hicolor/${size}x${size}/apps/quelt.png"
done
for f in $files; do
  rm -f "$prefix/$f"
done
for f in $files; do
  dir=$(dirname "$prefix/$f")
  while [ "$dir" != "$prefix" ] && rmdir "$dir" 2>/dev/null; do
    dir=$(dirname "$dir")
  done
done
echo "Quelt is uninstalled from $prefix."
