#!/bin/sh
# The picture of an explored graph in docs/tessgraph.md: explored.sh TESSEX
# TESSGRAPH LEVELDIR OUT plays a short exploration of 03makeway in tessex
# (three ways to the goal floor, some dead ends, two positions reached a
# second way), in a fresh directory, and draws the graph it stored into the
# PNG picture OUT.
set -eu
tessex=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tessgraph=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
leveldir=$3
out=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$leveldir/03makeway.TXT" "$work/" && chmod u+w "$work/03makeway.TXT"

# The explorer's keys as a pipe carries them: extended keys as byte 224
# and their code.
up() { printf '\340H'; }
down() { printf '\340P'; }
left() { printf '\340K'; }
right() { printf '\340M'; }
home() { printf '\340G'; }
enter() { printf '\r'; }
back() { printf '\b'; }
repeat() { n=$1; shift; while [ "$n" -gt 0 ]; do "$@"; n=$((n - 1)); done; }

{
    echo 03makeway
    right; down; enter; right; enter                        # #1: the @ one step right
    back; right; enter; left; down; enter                   # #2: A left and down, out of the way
    up; left; enter; repeat 6 right                          # #3: the @ onto the goal floor, won
    home; repeat 4 left; down; down; enter; right; enter     # #4: B one step right
    enter; right; enter                                     # #5: B on to the right
    enter; right; enter                                     # #6: and to the wall
    up; up; repeat 3 left; enter; down; enter                # #7: A down
    up; left; left; enter; repeat 6 right                    # #8: won the long way
    home; repeat 4 left; enter; right; enter                 # #9: A right, a dead end
    back; left; enter; left; enter                          # #10: A left
    enter; down; enter                                      # A down: #2 reached a second way
    home; right; down; enter; right; enter                  # B right: #4 again
    up; up; left; enter; down; enter                        # #11: A down beside B
    up; left; left; enter; repeat 6 right                    # #12: won
    home; repeat 4 left; down; down; enter; right; right; enter  # B two steps in one move: #5 is one move from the start
    enter; left; enter                                      # B back: #5 links to #4
    printf '\033'
} | (cd "$work" && "$tessex" >/dev/null)
(cd "$work" && "$tessgraph" --png "$out" 03makeway)
