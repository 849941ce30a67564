#!/usr/bin/env bash
# Builds the checkout's commit twice, from two clones in two folders of other names and depths,
# the second's files dated years earlier, and compares what is handed out: the windows preset's
# Quelt.exe and zip, and the default preset's program, stripped. They must be the same bytes.
# Usage: scripts/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/quelt-reproducible-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
jobs=$(nproc)
sources=("$work/one/quelt" "$work/second/build-here/q")
for source in "${sources[@]}"; do
  git clone -q --no-hardlinks . "$source"
done
find "${sources[1]}" -path "${sources[1]}/.git" -prune -o -exec touch -h -d "2001-02-03 04:05:06" {} +
for source in "${sources[@]}"; do
  (cd "$source" &&
    cmake --preset windows >/dev/null && cmake --build --preset windows -j"$jobs" --target quelt_zip >/dev/null &&
    cmake --preset default >/dev/null && cmake --build --preset default -j"$jobs" --target quelt >/dev/null &&
    strip -o quelt.stripped build/qt/quelt)
done
status=0
for file in build-windows/win32/Quelt.exe build-windows/Quelt-0.1-windows.zip quelt.stripped; do
  if cmp -s "${sources[0]}/$file" "${sources[1]}/$file"; then
    echo "reproducible: $file ($(sha256sum <"${sources[0]}/$file" | cut -c1-16))"
  else
    echo "NOT reproducible: $file differs between two builds of $(git rev-parse --short HEAD):"
    cmp -l "${sources[0]}/$file" "${sources[1]}/$file" | head -5 || true
    status=1
  fi
done
exit $status
