#!/bin/sh
# Fuzzes every target of a fuzzing build (cmake -DTESS_FUZZ=ON) in turn for
# FUZZ_SECONDS seconds each (default 60): sh fuzz/run.sh build-fuzz.
# Each target grows its own corpus in BUILD/corpus/NAME, seeded from the
# tree, so that repeated runs go on where the last one stopped; what makes a
# target fail lands in BUILD/crashes/NAME. libFuzzer's own log of a target
# is BUILD/fuzz-NAME.log. Ends with one line per target (executions, corpus
# size, crash or not) and a non-zero status when any target failed.
set -u
build=$(cd "$1" && pwd)
seconds=${FUZZ_SECONDS:-60}
list="$build/fuzz/targets"
if [ ! -r "$list" ]; then
    echo "$list is missing: configure $build with -DTESS_FUZZ=ON first" >&2
    exit 2
fi

summary=""
failed=0
while IFS='|' read -r name binary options seeds; do
    corpus="$build/corpus/$name"
    crashes="$build/crashes/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$corpus" "$crashes"
    echo "Fuzzing $name for $seconds s ..."
    old_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086
    set -- $seeds
    IFS=$old_ifs
    # A run that takes longer than 10 s on one input counts as a hang.
    # shellcheck disable=SC2086
    "$binary" $options -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$@" </dev/null >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    size=$(find "$corpus" -type f | wc -l)
    if [ "$status" -eq 0 ]; then
        result="no crash"
    else
        result="FAILED (status $status): see $log and $crashes"
        failed=1
    fi
    summary="$summary$(printf '%-12s %12s executions in %s s, corpus %s inputs, %s' "$name" "${runs:-?}" "$seconds" "$size" "$result")
"
done <"$list"

printf '\n%s' "$summary"
exit $failed
