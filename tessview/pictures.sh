#!/bin/sh
# A PNG picture of every level: pictures.sh TESSVIEW LEVELDIR OUTDIR writes
# OUTDIR/NAME.png for each LEVELDIR/NAME.TXT, numbered 1, 2, ... in name
# order and titled by its name. tessview opens a level for reading and
# writing, so each one is drawn from a copy in OUTDIR. A level tessview
# refuses (larger than 22 x 22, a bad slider line) is named with its
# message, the others are still drawn, and the exit status is 1.
set -u
tessview=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
leveldir=$2
outdir=$3
mkdir -p "$outdir" || exit 1
n=0
found=0
failed=0
for level in "$leveldir"/*.TXT; do
    [ -e "$level" ] || continue
    found=1
    n=$((n + 1))
    name=$(basename "$level" .TXT)
    cp "$level" "$outdir/$name.TXT" && chmod u+w "$outdir/$name.TXT" || exit 1
    if message=$(cd "$outdir" && "$tessview" --png "$name.png" -- "$name" "$n" "$name" </dev/null); then
        echo "$outdir/$name.png"
    else
        echo "pictures: $name: $message" >&2
        failed=1
    fi
    rm -f "$outdir/$name.TXT"
done
[ "$found" -eq 1 ] || echo "pictures: no levels in $leveldir"
exit "$failed"
