#!/bin/sh
# Makes the Debian package of a build tree with cpack, in a directory of its
# own, and checks it: sh package.sh BUILD VERSION MAINTAINER PROGRAM...
# It holds exactly the files that cmake --install puts under /usr, but for
# the programs, which are in /usr/games; its Depends line comes from the
# programs' libraries, so it names libpng, and SDL2 when tessview was built
# with its window; its description names every program, its maintainer is
# the one configured, and lintian finds no error and no warning in it (the
# same check fails on a copy of it that carries a warning).
set -eu
build=$(cd "$1" && pwd)
version=$2
maintainer=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack -G DEB"
}
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] && [ -f "$deb" ] || fail "cpack made no single .deb: $deb"
[ "$(basename "$deb")" = "tessik_${version}_$(dpkg --print-architecture).deb" ] || fail "package file $(basename "$deb")"

dpkg-deb -f "$deb" Package Version Section >"$work/fields"
printf 'Package: tessik\nVersion: %s\nSection: games\n' "$version" | cmp -s - "$work/fields" || {
    cat "$work/fields"
    fail "package fields"
}
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
dpkg-deb -f "$deb" Description >"$work/description"
for program in "$@"; do
    grep -qw "$program" "$work/description" || fail "the description does not name $program"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q "libpng16-16" || fail "Depends names no libpng"
if objdump -p "$build/tessview" | grep -q "NEEDED.*libSDL2"; then
    echo "$depends" | grep -q "libsdl2-2.0-0" || fail "Depends names no SDL2"
fi

# The package's files against those of an installation under /usr, the
# programs moved from bin to games.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/stage" && find . -type f | sed 's|^\./usr/bin/|./usr/games/|' | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package's files differ from the installed ones"
for program in "$@"; do
    grep -qx "./usr/games/$program" "$work/packaged" || fail "$program is not packaged"
    grep -qx "./usr/share/man/man6/$program.6.gz" "$work/packaged" || fail "$program.6 is not packaged"
done
grep -qx "./usr/share/tessik/levels/01first.TXT" "$work/packaged" || fail "the levels are not packaged"
for doc in copyright changelog.gz README.md.gz docs/HACKING.md.gz docs/options.md docs/web.png; do
    grep -qx "./usr/share/doc/tessik/$doc" "$work/packaged" || fail "no $doc in usr/share/doc/tessik"
done

# Debian's own checks: no error and no warning. What else they say
# (information) is shown.
lintianclean() {  # deb, log
    lintian --fail-on error,warning --tag-display-limit 0 "$1" >"$2" 2>&1
}
lintianclean "$deb" "$work/lintian.log" || {
    cat "$work/lintian.log"
    fail "lintian finds errors or warnings"
}
grep -v 'running with root privileges' "$work/lintian.log" || true
# A warning alone fails the check: the same package with a priority that
# Debian no longer uses.
dpkg-deb -R "$deb" "$work/warned"
sed -i 's/^Priority: .*/Priority: extra/' "$work/warned/DEBIAN/control"
grep -qx 'Priority: extra' "$work/warned/DEBIAN/control" || fail "the package's control has no Priority"
dpkg-deb -b "$work/warned" "$work/warned.deb" >/dev/null
if lintianclean "$work/warned.deb" "$work/warned.log"; then
    cat "$work/warned.log"
    fail "lintian passes a package with a warning"
fi
grep -q '^W: .*priority-extra-is-replaced-by-priority-optional' "$work/warned.log" || {
    cat "$work/warned.log"
    fail "lintian does not name the warning"
}
echo "$(basename "$deb"): $(wc -l <"$work/packaged") files"
