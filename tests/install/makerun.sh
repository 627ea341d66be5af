#!/bin/sh
# make run on a fresh clone checks only the packages of make run's set,
# builds tessex and the libraries under it, and nothing else: sh makerun.sh
# SOURCE
# The commands make run would give are read with make -n, in a directory
# with no build tree yet, as a fresh clone is; its configure step is then
# run into a tree of its own, which has no tests, and the build that make
# run asks of that tree is listed (again without running it): it compiles
# no test, benchmark or fuzz target. Where a build tree is there, make run
# keeps its tests.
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

mkdir "$work/clone"
make -s -n -f "$source/Makefile" -C "$work/clone" run >"$work/commands" || fail "make -n run"
grep -qx 'sh tools/checkdeps --run' "$work/commands" || fail "make run does not check make run's packages alone"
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
grep -qx 'BUILD_TESTING:BOOL=OFF' "$tree/CMakeCache.txt" || fail "make run begins a tree with the tests"

mkdir -p "$work/built/build"
: >"$work/built/build/CMakeCache.txt"
make -s -n -f "$source/Makefile" -C "$work/built" run >"$work/again" || fail "make -n run in a built tree"
if grep -E 'BUILD_TESTING|TESS_BENCH' "$work/again"; then
    fail "make run turns the tests of a tree that is there off"
fi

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
