#!/usr/bin/env bash
# Sets up, builds and runs the tests: the sanitizer build (AddressSanitizer, UBSan, LeakSanitizer),
# the fuzz target and the Windows build (under Wine) first, then the suite of the default build,
# whose summary ends the output.
# Usage: scripts/test.sh [--all]
#   (no option)  every test once, but those labelled long, which wait minutes for a dead link
#   --all        everything, the built program under the sanitizers too, and two builds in two
#                folders compared byte for byte (what CI runs)
set -uo pipefail
cd "$(dirname "$0")/.."
# The quick command: the sanitizer build runs the tests of the code below the desktop (unit,
# window), the default build every test but those that wait minutes, and the fuzzer has 15
# seconds. CI runs the built program under the sanitizers too, the long tests, and a
# minute of fuzzing.
default_filter=(-LE long)
windows_filter=(-LE long)
asan_filter=(-LE "long|e2e")
fuzz_seconds=15
reproducible=false
case "${1:-}" in
"") ;;
--all)
  default_filter=()
  windows_filter=()
  asan_filter=(-LE long)
  fuzz_seconds=60
  reproducible=true
  ;;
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
# A player's build leaves a new compiler's or Qt's warnings as warnings; the tests' build stops
# on every one.
for preset in asan fuzz windows default; do
  settings=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  [ "$preset" != fuzz ] || settings+=(-DQUELT_FUZZ_SECONDS="$fuzz_seconds")
  timed "build $preset" bash -c 'cmake --preset "$0" "${@:2}" >/dev/null &&
    cmake --build --preset "$0" -j"$1"' "$preset" "$jobs" "${settings[@]}" || exit 1
done
status=0
if $reproducible; then
  timed "reproducible builds" scripts/reproducible.sh || status=1
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# The fuzzer keeps one core busy, so it runs beside the sanitizer suite, its output after it.
timed "tests fuzz" ctest --preset fuzz >"$logs/fuzz" 2>&1 &
fuzz=$!
timed "tests asan" ctest --preset asan "${asan_filter[@]}" -j "$jobs" || status=1
wait $fuzz || status=1
cat "$logs/fuzz"
# The Windows suite runs one test at a time, most of it waiting on Wine and the desktop, so it
# runs beside the default suite; its output comes first, and the default suite's, whose
# summary (and time) is ctest's last line, after it.
timed "tests windows" ctest --preset windows "${windows_filter[@]}" >"$logs/windows" 2>&1 &
windows=$!
ctest --preset default "${default_filter[@]}" -j "$jobs" >"$logs/default" 2>&1
default_status=$?
wait $windows || status=1
cat "$logs/windows"
cat "$logs/default"
[ $default_status -eq 0 ] || status=1
exit $status
