#!/bin/sh
# Writes the answer-file seeds of corpus/answers from the programs of a build
# tree: sh fuzz/answerseeds.sh build. Each seed is the level's size (columns,
# rows: one byte each) followed by an answer file that the programs wrote:
# every position the solver reached on 01first and on a five-cell corridor,
# the solution path of 05gates played in tessex, the solution of 14sliders,
# and the lone start position of a level with an empty grid.
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out="$here/corpus/answers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../levels/01first.TXT" "$here/../levels/05gates.TXT" "$here/../levels/14sliders.TXT" .
printf '#####\r\n#@ .#\r\n#####\r\n!\r\n' > corridor.TXT
printf '!\r\n' > empty.TXT

"$build/tessolve" --all 01first >/dev/null
"$build/tessolve" --all corridor >/dev/null
{ echo 05gates; "$build/tessolve" --keys 05gates 2>/dev/null; } | "$build/tessex" >/dev/null
"$build/tessolve" 14sliders >/dev/null
printf 'empty\n\033' | "$build/tessex" >/dev/null

seed() {  # name, columns, rows (octal escapes)
    { printf "$2$3"; cat "$1.AWR"; } > "$out/$1"
}
mkdir -p "$out"
seed 01first '\010' '\005'
seed corridor '\005' '\003'
seed 05gates '\013' '\005'
seed 14sliders '\010' '\007'
seed empty '\000' '\000'
