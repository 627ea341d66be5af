#!/bin/sh
# Installs a build tree into a fresh prefix and uses it as a user would:
#   sh installed.sh BUILD SOURCE VERSION PROGRAM...
# Every program is in bin and says its version; every program has a page in
# share/man/man6 that man shows; the bundled levels are in
# share/tessik/levels as they are in the tree; tessex plays the solution of
# a copy of an installed level through a pipe and saves its graph; tessolve
# solves a copy of another, and tessgraph, where it is installed, counts
# what that answer file holds; tessview draws a third into a PNG file; and
# the installed levels, read-only, are played as copies in the user's
# levels and drawn as they are; the README and its pages in docs/ are in
# share/doc/tessik, those over 4 KiB compressed, their links whole there too.
set -eu
build=$1
source=$2
version=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for program in "$@"; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not in bin"
    said=$("$prefix/bin/$program" --version) || fail "$program --version ends with status $?"
    [ "$said" = "$program $version" ] || fail "$program --version says '$said'"
    page="$prefix/share/man/man6/$program.6.gz"
    [ -f "$page" ] || fail "no page $page"
    MANWIDTH=80 man -l "$page" >"$work/page.txt" 2>"$work/page.err" || fail "man -l $page"
    [ ! -s "$work/page.err" ] || { cat "$work/page.err"; fail "man -l $page complains"; }
    grep -q "^NAME" "$work/page.txt" || fail "$program.6 has no NAME section"
    grep -q "^ *$program [^ ]* " "$work/page.txt" || fail "$program.6 does not name $program"
    tail -n 1 "$work/page.txt" | grep -q "^tessik $version " || fail "$program.6 does not name tessik $version at its foot"
    # The installed copy names its release in .Os, which mandoc only takes
    # as a matter of style (for a BSD's own pages): every warning still counts.
    mandoc -T lint -W warning "$page" >"$work/lint.txt" 2>&1 || { cat "$work/lint.txt"; fail "mandoc finds faults in $page"; }
    [ ! -s "$work/lint.txt" ] || { cat "$work/lint.txt"; fail "mandoc finds faults in $page"; }
done

# A text over 4 KiB is there compressed, X.md.gz, and unpacks to the
# tree's bytes; the rest, and the pictures, are there as they are. The
# links are checked in an unpacked copy, where X.md.gz is read as X.md.
doc="$prefix/share/doc/tessik"
for page in "$source"/README.md "$source"/docs/*; do
    name=${page#"$source"/}
    if [ "${name%.md}" != "$name" ] && [ "$(wc -c <"$page")" -gt 4096 ]; then
        [ -f "$doc/$name.gz" ] && [ ! -e "$doc/$name" ] || fail "$name is not installed compressed as $name.gz"
        gzip -dc "$doc/$name.gz" | cmp -s "$page" - || fail "$name.gz does not unpack to the tree's $name"
    else
        [ ! -e "$doc/$name.gz" ] || fail "$name, of 4 KiB or less or no text, is installed compressed"
        cmp -s "$page" "$doc/$name" || fail "$name is not installed as it is in the tree"
    fi
done
cp -R "$doc" "$work/unpacked"
find "$work/unpacked" -name '*.md.gz' -exec gzip -d {} +
/usr/bin/python3 "$source/tools/checklinks.py" "$work/unpacked/README.md" "$work/unpacked"/docs/*.md ||
    fail "the installed documentation has broken links"

levels="$prefix/share/tessik/levels"
count=0
for level in "$source"/levels/*.TXT; do
    cmp -s "$level" "$levels/$(basename "$level")" || fail "$(basename "$level") is not installed as it is"
    count=$((count + 1))
done
[ "$(find "$levels" -type f | wc -l)" -eq "$count" ] || fail "share/tessik/levels holds other files"

play="$work/play"
mkdir "$play"
cp "$levels/01first.TXT" "$levels/02doorway.TXT" "$levels/15jam.TXT" "$play/"
chmod u+w "$play"/*.TXT
cd "$play"

"$prefix/bin/tessolve" --keys 01first >keys 2>/dev/null || fail "tessolve --keys 01first"
{ echo 01first; cat keys; } | "$prefix/bin/tessex" >tessex.out || fail "tessex ends with status $?"
grep -q "YOU HAVE WON!" tessex.out || fail "tessex did not reach the won position"
[ -s 01first.AWR ] || fail "tessex saved no answer file"

"$prefix/bin/tessolve" 02doorway >tessolve.out || fail "tessolve ends with status $?"
grep -q "^Solution: 2 moves$" tessolve.out || { cat tessolve.out; fail "tessolve found no 2-move solution"; }
[ -s 02doorway.AWR ] || fail "tessolve saved no answer file"
if [ -x "$prefix/bin/tessgraph" ]; then
    "$prefix/bin/tessgraph" 02doorway >tessgraph.out || fail "tessgraph ends with status $?"
    grep -q "^Won positions: *1$" tessgraph.out || { cat tessgraph.out; fail "tessgraph found no won position"; }
fi

"$prefix/bin/tessview" --png 15jam.png 15jam 15 JAM >/dev/null || fail "tessview --png ends with status $?"
[ "$(head -c 8 15jam.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "tessview wrote no PNG file"
# The installed levels themselves, read-only as a package leaves them, from
# a directory that holds none: tessex plays a copy in the user's levels and
# saves its graph there; tessview draws the installed level as it is.
chmod a-w "$levels"/*.TXT "$levels"
empty="$work/empty"
mkdir "$empty"
cd "$empty"
export XDG_DATA_HOME="$work/data"
# Root, who may write them anyway, plays a copy too.
printf '\033' | "$prefix/bin/tessex" 01first >tessex.out 2>tessex.err || fail "tessex 01first ends with status $?"
[ -s "$XDG_DATA_HOME/tessik/levels/01first.AWR" ] || fail "tessex 01first saved no answer file in the user's levels"
grep -q "^tessex: $levels/01first.TXT: working on its copy $XDG_DATA_HOME/tessik/levels/01first.TXT$" tessex.err ||
    { cat tessex.err; fail "tessex did not say which copy it plays"; }
[ ! -e "$levels/01first.AWR" ] || fail "tessex wrote an answer file among the installed levels"
"$prefix/bin/tessview" --png jam.png 15jam >/dev/null || fail "tessview --png 15jam ends with status $?"
"$prefix/bin/tessex" --levels | grep -q "^15jam  *$levels$" || fail "tessex --levels does not list 15jam"
chmod u+w "$levels"
echo "installed and run from $prefix"
