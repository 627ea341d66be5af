#!/bin/sh
# The search past its memory: tessolve on the 30 x 30 room (bench/levels/room30)
# to a bound on positions, once with --disk DIR under a bound on memory and,
# unless told not to, once in memory; the wall time, the peak resident
# memory and the most the directory held, and whether both runs printed the
# same result.
#
#   bench/disk_bench.sh [POSITIONS [MEMORY [THREADS]]]
#
# POSITIONS defaults to 20000000, MEMORY to 256M, THREADS to every core.
# TESSOLVE names the program (default build/tessolve), DISKDIR the
# directory for the files (default a new one under $TMPDIR or /tmp), and
# INMEMORY=no leaves out the run in memory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
positions=${1:-20000000}
memory=${2:-256M}
threads=${3:-$(nproc)}
tessolve=${TESSOLVE:-$here/../build/tessolve}
work=$(mktemp -d "${TMPDIR:-/tmp}/disk_bench.XXXXXX")
diskdir=${DISKDIR:-$work/disk}
mkdir -p "$diskdir"
sampler=
trap 'if [ -n "$sampler" ]; then kill "$sampler" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
cp "$here/levels/room30.TXT" "$work/"

# Runs tessolve with the arguments, printing its wall time and peak memory;
# its output goes to the file $1.
measure() {
    out=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/time" "$tessolve" --dry-run --threads "$threads" \
        --max-positions "$positions" "$@" "$work/room30" >"$out" || true
    read -r seconds kib <<EOF
$(tail -n 1 "$work/time")
EOF
    echo "  time ${seconds} s, peak resident memory $((kib / 1024)) MiB"
}

echo "room30 to $positions positions, $threads threads"
echo "--disk, --max-memory $memory:"
# The most the directory holds, sampled while the search runs.
(
    most=0
    while [ ! -e "$work/done" ]; do
        now=$(du -sk "$diskdir" 2>/dev/null | cut -f1)
        [ "${now:-0}" -gt "$most" ] && most=$now && echo "$most" >"$work/mostdisk"
        sleep 0.2
    done
) &
sampler=$!
measure "$work/disk.out" --max-memory "$memory" --disk "$diskdir"
touch "$work/done"
wait "$sampler"
echo "  the most on disk about $(( $(cat "$work/mostdisk" 2>/dev/null || echo 0) / 1024 )) MiB," \
    "$(ls "$diskdir" | wc -l) files left"
grep -v '^Time' "$work/disk.out" | sed 's/^/  /'

if [ "${INMEMORY:-yes}" != no ]; then
    echo "in memory:"
    measure "$work/memory.out"
    if [ "$(grep -v '^Time' "$work/disk.out")" = "$(grep -v '^Time' "$work/memory.out")" ]; then
        echo "  the same result"
    else
        echo "  a different result:"
        grep -v '^Time' "$work/memory.out" | sed 's/^/  /'
    fi
fi
