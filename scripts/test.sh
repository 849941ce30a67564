#!/usr/bin/env bash
# Sets up, builds and runs the tests: the sanitizer build (AddressSanitizer, UBSan, LeakSanitizer),
# the fuzz target and the Windows build (under Wine) first, then the suite of the default build,
# whose summary ends the output.
# Usage: scripts/test.sh [--all]
#   (no option)  everything but the 10 MB flood, which alone takes some 17 minutes
#   --all        everything, the flood included (what CI runs)
set -uo pipefail
cd "$(dirname "$0")/.."
default_filter=(-LE long)
case "${1:-}" in
"") ;;
--all) default_filter=() ;;
*)
  echo "usage: scripts/test.sh [--all]" >&2
  exit 2
  ;;
esac
scripts/setup.sh test || exit 1
jobs=$(nproc)
[ "$jobs" -ge 2 ] || jobs=2
for preset in asan fuzz windows default; do
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j"$jobs" || exit 1
done
status=0
# The flood runs at most once, in the default build.
ctest --preset asan -LE long -j "$jobs" || status=1
ctest --preset fuzz || status=1
ctest --preset windows || status=1
ctest --preset default "${default_filter[@]}" -j "$jobs" || status=1
exit $status
