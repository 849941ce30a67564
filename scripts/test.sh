#!/usr/bin/env bash
# Sets up, builds and runs the tests: the sanitizer build (AddressSanitizer, UBSan, LeakSanitizer),
# the fuzz target and the Windows build (under Wine) first, then the suite of the default build,
# whose summary ends the output.
# Usage: scripts/test.sh [--all]
#   (no option)  everything but the tests labelled long, which wait minutes for a dead link
#   --all        everything (what CI runs)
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
timed() { # a step, and its time in seconds after it
  local what=$1 start=$SECONDS
  shift
  "$@"
  local rc=$?
  echo "== $what: $((SECONDS - start)) s"
  return $rc
}
timed "set-up" scripts/setup.sh test || exit 1
jobs=$(nproc)
[ "$jobs" -ge 2 ] || jobs=2
for preset in asan fuzz windows default; do
  timed "build $preset" bash -c "cmake --preset $preset >/dev/null &&
    cmake --build --preset $preset -j$jobs" || exit 1
done
status=0
# The tests that wait minutes run at most once, in the default build. The default suite's own
# time is ctest's last line.
timed "tests asan" ctest --preset asan -LE long -j "$jobs" || status=1
timed "tests fuzz" ctest --preset fuzz || status=1
timed "tests windows" ctest --preset windows || status=1
ctest --preset default "${default_filter[@]}" -j "$jobs" || status=1
exit $status
