#!/bin/sh
# The level's table against the solver's own search, in whole runs, the
# runs taking turns for a few rounds so that a change in what else the
# machine does meets each alike; each run's best time counts.
#
# - 21goo: tessolve --table (the whole graph, 5,122,372 positions, written
#   to 21goo.TAB) against tessolve --dry-run --all, which stops at the
#   first win (215,041 positions); and, from build/bench/tablebuild, the
#   whole search alone, the table made of it and the file written.
# - The 30 x 30 room (bench/levels/room30) to 1,000,000 positions:
#   build/bench/tablebuild, which makes the table of a search that a bound
#   stopped, against tessolve --dry-run --all of the same search.
# - A hint on 21goo once its table exists: tessolve --hint, best of ten.
#
#   bench/table_bench.sh [-b BUILD] [-r ROUNDS] [THREADS...]
#       THREADS: the counts to run (default: 1 and 8)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
rounds=3
while getopts b:r: option; do
    case $option in
    b) build=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=$(cd "$build" && pwd)
tessolve=$build/tessolve
tablebuild=$build/bench/tablebuild
for program in "$tessolve" "$tablebuild"; do
    [ -x "$program" ] || { echo "no $program: build it first (make build)" >&2; exit 2; }
done
counts=${*:-"1 8"}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$here/../levels/21goo.TXT" "$here/levels/room30.TXT" "$work/"
cd "$work"

load() { cut -d' ' -f1-3 /proc/loadavg; }

now() { date +%s%N; }

# Runs the command, its output kept in last.out, and keeps its time in
# milliseconds in best.NAME where it is the best so far.
timed() {
    name=$1
    shift
    began=$(now)
    "$@" >last.out 2>&1 || true
    ms=$((($(now) - began) / 1000000))
    if [ ! -f "best.$name" ] || [ "$ms" -lt "$(cat "best.$name")" ]; then
        echo "$ms" >"best.$name"
        cp last.out "out.$name"
    fi
}

echo "load before: $(load)"
round=1
while [ $round -le "$rounds" ]; do
    for threads in $counts; do
        timed "all.21goo.$threads" "$tessolve" --dry-run --all --threads "$threads" 21goo
        timed "table.21goo.$threads" "$tessolve" --table --threads "$threads" 21goo
        timed "parts.21goo.$threads" "$tablebuild" 21goo "$threads"
        timed "all.room30.$threads" "$tessolve" --dry-run --all --threads "$threads" --max-positions 1000000 room30
        timed "table.room30.$threads" "$tablebuild" room30 "$threads" 1000000
    done
    round=$((round + 1))
done
echo "load after: $(load)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

for threads in $counts; do
    all=$(cat "best.all.21goo.$threads")
    table=$(cat "best.table.21goo.$threads")
    echo "21goo, $threads threads: tessolve --dry-run --all $all ms, tessolve --table $table ms ($(ratio "$table" "$all"))"
    echo "  tablebuild, best run: $(cat "out.parts.21goo.$threads")"
    all=$(cat "best.all.room30.$threads")
    table=$(cat "best.table.room30.$threads")
    echo "room30 to 1,000,000 positions, $threads threads: tessolve --dry-run --all $all ms, the table $table ms ($(ratio "$table" "$all"))"
    echo "  tablebuild, best run: $(cat "out.table.room30.$threads")"
done

# The table of 21goo is there from the runs above.
rm -f best.hint
k=1
while [ $k -le 10 ]; do
    timed hint "$tessolve" --hint 21goo
    k=$((k + 1))
done
echo "tessolve --hint 21goo, its table there: best of ten $(cat best.hint) ms, whole process"
