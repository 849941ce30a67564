#!/usr/bin/env bash
# Builds the checkout's commit three times, in three folders of other names and depths, and
# compares what is handed out: the windows preset's Quelt.exe, zip and installer, and the
# default preset's program, stripped. The first is a clone. The second is a source archive (git archive: no .git),
# its files dated years earlier, built as a distribution builds one, with SOURCE_DATE_EPOCH at
# the commit's time: it must give the same bytes as the clone. The third is the archive with no
# date at all: the same exe, installer and program, and a zip dated from the fixed time,
# 1980-01-01.
# Usage: scripts/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/quelt-reproducible-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
jobs=$(nproc)
commit_time=$(git log -1 --format=%ct)
sources=("$work/one/quelt" "$work/second/build-here/q" "$work/third")
git clone -q --no-hardlinks . "${sources[0]}"
for source in "${sources[@]:1}"; do
  mkdir -p "$source"
  git archive HEAD | tar -C "$source" -xf -
done
find "${sources[1]}" -exec touch -h -d "2001-02-03 04:05:06" {} +
build() { # SOURCE [SOURCE_DATE_EPOCH]
  (cd "$1" && unset SOURCE_DATE_EPOCH && if [ -n "${2:-}" ]; then export SOURCE_DATE_EPOCH=$2; fi &&
    cmake --preset windows >/dev/null &&
    cmake --build --preset windows -j"$jobs" --target quelt_zip quelt_setup >/dev/null &&
    cmake --preset default >/dev/null && cmake --build --preset default -j"$jobs" --target quelt >/dev/null &&
    strip -o quelt.stripped build/qt/quelt)
}
build "${sources[0]}"
build "${sources[1]}" "$commit_time"
build "${sources[2]}"
zip=build-windows/Quelt-0.1-windows.zip
status=0
same() { # FILE SOURCE...: the same bytes in each source's build as in the first's
  local file=$1 source
  shift
  for source in "$@"; do
    if ! cmp -s "${sources[0]}/$file" "$source/$file"; then
      echo "NOT reproducible: $file differs between two builds of $(git rev-parse --short HEAD):"
      cmp -l "${sources[0]}/$file" "$source/$file" | head -5 || true
      status=1
      return
    fi
  done
  echo "reproducible: $file ($(sha256sum <"${sources[0]}/$file" | cut -c1-16))"
}
same build-windows/win32/Quelt.exe "${sources[@]:1}"
same build-windows/Quelt-0.1-setup.exe "${sources[@]:1}"
same quelt.stripped "${sources[@]:1}"
same "$zip" "${sources[1]}"
if python3 -c 'import sys, zipfile
dates = {i.date_time for i in zipfile.ZipFile(sys.argv[1]).infolist()}
sys.exit(dates != {(1980, 1, 1, 0, 0, 0)})' "${sources[2]}/$zip"; then
  echo "undated archive: $zip dated 1980-01-01"
else
  echo "undated archive: $zip is not dated 1980-01-01"
  status=1
fi
exit $status
