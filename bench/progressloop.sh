#!/bin/sh
# The test of tessolve's progress line on a pseudo-terminal, run many times
# in a row on a loaded machine, to see that it holds however little of the
# machine it gets: twice as many busy processes as cores (`yes` into
# /dev/null) run beside it, started here and ended by their ids however
# the script ends. Run by hand, not by CI.
#
#   bench/progressloop.sh [-b BUILD] [-n RUNS]
#       BUILD: the build tree (default build; build-asan for the sanitizers)
#       RUNS: how many runs of the test (default 100)
#
# Each failed run is named with the file that keeps its output; then the
# passes and the failures, the time and the load average before and after.
# Exit status 1 where any run failed (a skipped run counts as failed), 2
# where the test cannot be run at all.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
runs=100
while getopts b:n: option; do
    case $option in
    b) build=$OPTARG ;;
    n) runs=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tests=$(cd "$build" && pwd)/tessolve_tests
[ -x "$tests" ] || { echo "no $tests: build it first (make build)" >&2; exit 2; }
filter=TessolveProgress.OnATerminalTheLineFitsItsWidthAndIsClearedAtTheEnd
"$tests" --gtest_list_tests --gtest_filter=$filter | grep -q OnATerminal ||
    { echo "$tests has no $filter" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/progressloop.XXXXXX")
burners=
stopburners() {
    for pid in $burners; do kill "$pid" 2>/dev/null || true; done
    burners=
}
trap 'stopburners; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

load() { cut -d' ' -f1-3 /proc/loadavg; }

now() { date +%s%N; }

cores=$(nproc)
echo "load before: $(load)"
k=0
while [ $k -lt $((2 * cores)) ]; do
    yes >/dev/null &
    burners="$burners $!"
    k=$((k + 1))
done
echo "$((2 * cores)) busy processes on $cores cores"

passes=0
failures=0
began=$(now)
run=1
while [ $run -le "$runs" ]; do
    out="$work/run$run"
    if "$tests" --gtest_filter=$filter >"$out" 2>&1 && grep -q '^\[  PASSED  \] 1 test' "$out" &&
        ! grep -q '^\[  SKIPPED \]' "$out"; then
        passes=$((passes + 1))
        rm -f "$out"
    else
        failures=$((failures + 1))
        kept="${TMPDIR:-/tmp}/progressloop.run$run.$$"
        cp "$out" "$kept"
        echo "run $run failed; its output is in $kept"
    fi
    run=$((run + 1))
done
ended=$(now)
echo "load after: $(load)"
stopburners
echo "passes: $passes, failures: $failures, in $(((ended - began) / 1000000)) ms"
[ $failures -eq 0 ]
