#!/bin/sh
# A PNG picture of every level: pictures.sh TESSVIEW LEVELDIR OUTDIR writes
# OUTDIR/NAME.png for each LEVELDIR/NAME.TXT, numbered 1, 2, ... in name
# order and titled by its name. tessview opens a level for reading and
# writing, so each one is drawn from a copy in OUTDIR.
set -eu
tessview=$1
leveldir=$2
outdir=$3
mkdir -p "$outdir"
n=0
found=0
for level in "$leveldir"/*.TXT; do
    [ -e "$level" ] || continue
    found=1
    n=$((n + 1))
    name=$(basename "$level" .TXT)
    cp "$level" "$outdir/$name.TXT"
    chmod u+w "$outdir/$name.TXT"
    (cd "$outdir" && "$tessview" --png "$name.png" -- "$name" "$n" "$name" </dev/null) || status=$?
    rm -f "$outdir/$name.TXT"
    if [ "${status:-0}" -ne 0 ]; then
        echo "pictures: $name failed" >&2
        exit 1
    fi
    echo "$outdir/$name.png"
done
[ "$found" -eq 1 ] || echo "pictures: no levels in $leveldir"
