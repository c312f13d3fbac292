#!/usr/bin/env bash
# What scripts/wine-run promises for a Windows test that hangs or crashes, checked on a program that
# does so on purpose (tests/windows/probe): `WineWatchdogTest.sh CASE PROBE_EXE`.
#   hang        the watchdog prints the stacks of both hung threads, by name, kills the program
#               and fails the run
#   child       the same for a program and the child it started: both are dumped and killed
#   crash       the crashed thread's backtrace is printed and the program ends at once, no
#               dialog waiting for a click
#   exit        a program that ends in time keeps its own exit status and output, and the watchdog
#               says nothing
# Runs inside `wine-run --serve`, as the Windows tests do; the probe's checks do not run in parallel
# with each other (CTest's resource lock), since a leftover is found by the probe's name.
set -uo pipefail
case_name="${1:?usage: WineWatchdogTest.sh CASE PROBE_EXE}"
probe="${2:?usage: WineWatchdogTest.sh CASE PROBE_EXE}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
wine_run="$here/scripts/wine-run"
unset THUDLANTERN_WINE_WATCHDOG

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
expect_in_output() {
  grep -q -- "$1" <<<"$output" || fail "the output has no \"$1\""
}
# Through wine-run, so that it asks the tests' own prefix even when CTest runs without wine-run.
probes_left() {
  "$wine_run" winedbg --command "info process" 2>/dev/null </dev/null | grep -c "'$(basename "$probe")'" || true
}

started=$(date +%s)
case "$case_name" in
  hang | child)
    mode=hang
    [ "$case_name" = child ] && mode=hang-with-child
    output="$("$wine_run" --watchdog 3 -- "$probe" "$mode" 2>&1)"
    status=$?
    [ "$status" -eq 124 ] || fail "exit status $status, not the watchdog's 124"
    expect_in_output "still runs after"
    expect_in_output "probeWaitsForTheMainThread"
    expect_in_output "probeJoinsForever"
    expect_in_output "end of the stacks"
    dumped=$(grep -o -- '^--- process [0-9a-f]*' <<<"$output" | sort -u | wc -l)
    wanted=1
    [ "$case_name" = child ] && wanted=2
    [ "$dumped" -eq "$wanted" ] || fail "stacks of $dumped processes, not $wanted"
    ;;
  crash)
    output="$("$wine_run" --watchdog 60 -- "$probe" crash 2>&1)"
    status=$?
    [ "$status" -ne 0 ] || fail "a crash ended with status 0"
    [ "$status" -ne 124 ] || fail "the crash waited for the watchdog"
    expect_in_output "Backtrace:"
    expect_in_output "probeCrashes"
    ;;
  exit)
    output="$("$wine_run" --watchdog 60 -- "$probe" exit 7 2>&1)"
    status=$?
    [ "$status" -eq 7 ] || fail "exit status $status, not the program's 7"
    grep -q "wine-watchdog" <<<"$output" && fail "the watchdog spoke up for a program that ended in time"
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
elapsed=$(($(date +%s) - started))
[ "$elapsed" -lt 50 ] || fail "took $elapsed s"
left=$(probes_left)
[ "$left" -eq 0 ] || fail "$left probe processes left behind"

if [ "$failures" -gt 0 ]; then
  echo "--- what the run printed:"
  printf '%s\n' "$output"
  exit 1
fi
echo "$case_name: as promised, in $elapsed s"
