#!/bin/sh
# Whole runs of the built tessolve with --dry-run, as a user starts them:
# 21goo solved, and the 30 x 30 room (bench/levels/room30) to 1,000,000
# positions, each on one thread and on more. The runs on each count of
# threads take turns, three rounds of them, so that a change in what else
# the machine does meets every count alike; each count's best time counts,
# with its speed against one thread's. The load average before and after
# says how busy the machine was.
#
#   bench/wholeruns.sh [-b BUILD] [-r ROUNDS] [THREADS...]
#       THREADS: the counts to run (default: 1, 8 and every core)
#   bench/wholeruns.sh -b BUILD -l
#       the room to 100,000,000 positions on every core, once: its time,
#       its peak memory and the final bytes per seen position
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
rounds=3
large=no
while getopts b:r:l option; do
    case $option in
    b) build=$OPTARG ;;
    r) rounds=$OPTARG ;;
    l) large=yes ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
tessolve=$(cd "$build" && pwd)/tessolve
[ -x "$tessolve" ] || { echo "no $tessolve: build it first (make build)" >&2; exit 2; }
cores=$(nproc)
counts=${*:-"1 8 $cores"}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$here/../levels/21goo.TXT" "$here/levels/room30.TXT" "$work/"
cd "$work"

load() { cut -d' ' -f1-3 /proc/loadavg; }

now() { date +%s%N; }

if [ $large = yes ]; then
    # The progress line shows the bytes per seen position; it is written
    # only to a terminal, so the run gets one of its own, wide enough for
    # every figure, and the last line it drew is kept.
    echo "load before: $(load)"
    began=$(now)
    script -qfec "stty cols 200; $tessolve --dry-run --max-positions 100000000 room30 >result" progress \
        >/dev/null 2>&1 || true
    ended=$(now)
    echo "load after: $(load)"
    cat result | grep -v '^Time'
    echo "time: $(((ended - began) / 1000000)) ms"
    tr '\r' '\n' <progress | grep 'bytes/position' | tail -n 1 | sed 's/\x1b\[K//g; s/^/last progress: /'
    exit 0
fi

# best.LEVEL.THREADS holds the best time in milliseconds so far.
run() {  # level, threads, extra arguments
    level=$1
    threads=$2
    shift 2
    began=$(now)
    "$tessolve" --dry-run --threads "$threads" "$@" "$level" >/dev/null 2>&1 || true
    ms=$((($(now) - began) / 1000000))
    best=$(cat "best.$level.$threads" 2>/dev/null || echo "$ms")
    [ "$ms" -lt "$best" ] && best=$ms
    echo "$best" >"best.$level.$threads"
}

echo "load before: $(load)"
round=1
while [ $round -le "$rounds" ]; do
    for threads in $counts; do
        run 21goo "$threads"
        run room30 "$threads" --max-positions 1000000
    done
    round=$((round + 1))
done
echo "load after: $(load)"

for level in 21goo room30; do
    one=$(cat "best.$level.1" 2>/dev/null || echo 0)
    for threads in $counts; do
        ms=$(cat "best.$level.$threads")
        if [ "$one" -gt 0 ] && [ "$ms" -gt 0 ]; then
            ratio=$(awk "BEGIN { printf \"%.1f\", $one / $ms }")
            echo "$level  $threads threads  $ms ms  ${ratio}x"
        else
            echo "$level  $threads threads  $ms ms"
        fi
    done
done
