#!/usr/bin/env bash
# Sets up, builds and runs every test: the sanitizer build (AddressSanitizer, UBSan, LeakSanitizer)
# and the fuzz target first, then the whole suite of the default build, whose summary ends the
# output. Usage: scripts/test.sh
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=$(nproc)
[ "$jobs" -ge 2 ] || jobs=2
for preset in asan fuzz default; do
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j"$jobs" || exit 1
done
status=0
# The 17-minute flood runs once, in the default build.
ctest --preset asan -LE long -j "$jobs" || status=1
ctest --preset fuzz || status=1
ctest --preset default -j "$jobs" || status=1
exit $status
