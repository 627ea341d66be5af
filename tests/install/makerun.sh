#!/bin/sh
# make run on a fresh clone builds tessex and the libraries under it, and
# nothing else: sh makerun.sh SOURCE
# The commands make run would give are read with make -n; its configure step
# is then run into a tree of its own, as on a fresh clone, and the build
# that make run asks of that tree is listed (again without running it): it
# compiles no test, benchmark or fuzz target.
set -eu
source=$(cd "$1" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Not the make that runs the tests, if one does.
unset MAKEFLAGS MFLAGS MAKELEVEL || true

make -s -n -C "$source" run >"$work/commands" || fail "make -n run"
builds=$(grep -c '^cmake --build ' "$work/commands" || true)
[ "$builds" -ge 1 ] || fail "make run builds nothing: $(cat "$work/commands")"
if grep '^cmake --build ' "$work/commands" | grep -v -- '--target tessex$' >"$work/wide"; then
    fail "make run builds more than tessex: $(cat "$work/wide")"
fi
grep -q '^cd build/play && \.\./tessex$' "$work/commands" || fail "make run does not start tessex"

configure=$(grep '^cmake -S \. -B build ' "$work/commands") || fail "make run configures no build tree"
tree="$work/tree"
configure=$(printf '%s\n' "$configure" | sed "s| -B build | -B '$tree' |")
(cd "$source" && CMAKE_GENERATOR="Unix Makefiles" eval "$configure") >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    fail "the configure step of make run"
}
# Listed only: the link of a program finds no libraries, which were not
# built, and make goes on (-k) to list the rest.
cmake --build "$tree" --target tessex -- -n -k >"$work/build.log" 2>&1 || true
grep -q -- '-c .*/tessex/main\.cpp' "$work/build.log" || {
    cat "$work/build.log"
    fail "the build step compiles no tessex"
}
if grep -E '(/tests/|/bench/|/fuzz/|gtest|benchmark)' "$work/build.log" >"$work/extra"; then
    head -n 5 "$work/extra"
    fail "make run builds a test, a benchmark or a fuzz target"
fi
echo "make run builds $(grep -c -- ' -c .*\.cpp' "$work/build.log") sources, none of a test"
