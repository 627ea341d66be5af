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
#   bench/wholeruns.sh [-b BUILD] [-r ROUNDS] -c [THREADS...]
#       the most the threads could give on this machine: as many one-thread
#       runs at once as each count of threads, against one such run alone
#       just before, the middle of the rounds' slowdowns.
#       Where every run at once takes longer than the one alone, the cores
#       slow each other down (they share the machine's caches, its memory,
#       or on a virtual machine the host's cores), and no search on that
#       many threads can be faster than that many runs at once allow.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
rounds=3
large=no
ceiling=no
while getopts b:r:lc option; do
    case $option in
    b) build=$OPTARG ;;
    r) rounds=$OPTARG ;;
    l) large=yes ;;
    c) ceiling=yes ;;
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

# Runs job(level, threads, extra arguments) on each level and each count
# of threads in turn, for as many rounds as asked.
inrounds() {
    job=$1
    echo "load before: $(load)"
    round=1
    while [ $round -le "$rounds" ]; do
        for threads in $counts; do
            $job 21goo "$threads"
            $job room30 "$threads" --max-positions 1000000
        done
        round=$((round + 1))
    done
    echo "load after: $(load)"
}

if [ $ceiling = yes ]; then
    # Each round times one run alone and then the runs at once, so that
    # the two meet the machine alike; slow.LEVEL.THREADS collects each
    # round's slowdown, the mean time of the runs at once against the time
    # of the run alone, and the middle one counts.
    timed() {  # level, extra arguments: prints the time in milliseconds
        level=$1
        shift
        began=$(now)
        "$tessolve" --dry-run --threads 1 "$@" "$level" >/dev/null 2>&1 || true
        echo $((($(now) - began) / 1000000))
    }
    together() {  # level, runs, extra arguments
        level=$1
        runs=$2
        shift 2
        [ "$runs" -gt 1 ] || return 0
        one=$(timed "$level" "$@")
        rm -f times.*
        k=1
        while [ $k -le "$runs" ]; do
            timed "$level" "$@" >"times.$k" &
            k=$((k + 1))
        done
        wait
        cat times.* | awk -v one="$one" '{ sum += $1 } END { printf "%.3f\n", sum / NR / one }' >>"slow.$level.$runs"
    }
    inrounds together
    for level in 21goo room30; do
        for threads in $counts; do
            [ "$threads" -gt 1 ] || continue
            sort -n "slow.$level.$threads" | awk -v n="$threads" -v l="$level" '{ s[NR] = $1 } END {
                m = s[int((NR + 1) / 2)]
                printf "%s  %d one-thread runs at once: each %.2fx as long as one alone; %d threads give at most %.1fx\n", l, n, m, n, n / m
            }'
        done
    done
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

inrounds run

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
