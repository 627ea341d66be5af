#!/bin/sh
# tools/checkdeps --list, from which CI installs: one Debian package name a
# line, none twice, the same on any machine (it looks at nothing installed,
# so it holds even with no command on the PATH), and a wrong option is
# refused with nothing on standard output: sh checkdeps.sh SOURCE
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

status=0
sh "$source/tools/checkdeps" --lsit >"$work/out" 2>"$work/err" </dev/null || status=$?
[ "$status" = 2 ] || fail "a wrong option exits $status, not 2"
[ ! -s "$work/out" ] || fail "a wrong option prints on standard output"
grep -q '^usage: ' "$work/err" || fail "a wrong option gives no usage line"
