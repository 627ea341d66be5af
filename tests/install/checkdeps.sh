#!/bin/sh
# tools/checkdeps --list, from which CI installs: one Debian package name a
# line, none twice, the same on any machine (it looks at nothing installed,
# so it holds even with no command on the PATH), and a wrong option is
# refused with nothing on standard output. --run --list, make run's set, is
# part of that list, with cmake and the compiler and none of the packages of
# the tests or the web edition: sh checkdeps.sh SOURCE
set -eu
source=$(cd "$1" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

sh "$source/tools/checkdeps" --list >"$work/list" </dev/null || fail "checkdeps --list exits $?"
[ -s "$work/list" ] || fail "checkdeps --list prints nothing"
if grep -vxE '[a-z0-9][a-z0-9+.-]+' "$work/list" >"$work/bad"; then
    fail "not package names: $(tr '\n' ' ' <"$work/bad")"
fi
sort "$work/list" | uniq -d >"$work/twice"
[ ! -s "$work/twice" ] || fail "named twice: $(tr '\n' ' ' <"$work/twice")"

mkdir "$work/empty"
shell=$(command -v sh)
env PATH="$work/empty" "$shell" "$source/tools/checkdeps" --list >"$work/bare" 2>"$work/bare.err" </dev/null ||
    fail "checkdeps --list with an empty PATH exits $?"
cmp -s "$work/list" "$work/bare" || fail "checkdeps --list depends on the commands there are"

sh "$source/tools/checkdeps" --run --list >"$work/run" </dev/null || fail "checkdeps --run --list exits $?"
for package in cmake g++; do
    grep -qxF "$package" "$work/run" || fail "make run's set has no $package"
done
if grep -vxF -f "$work/list" "$work/run" >"$work/extra"; then
    fail "in make run's set only: $(tr '\n' ' ' <"$work/extra")"
fi
if grep -xE 'emscripten|chromium|lintian|libgtest-dev|libbenchmark-dev|xvfb' "$work/run" >"$work/extra"; then
    fail "make run's set holds test or web packages: $(tr '\n' ' ' <"$work/extra")"
fi

status=0
sh "$source/tools/checkdeps" --lsit >"$work/out" 2>"$work/err" </dev/null || status=$?
[ "$status" = 2 ] || fail "a wrong option exits $status, not 2"
[ ! -s "$work/out" ] || fail "a wrong option prints on standard output"
grep -q '^usage: ' "$work/err" || fail "a wrong option gives no usage line"
