#!/bin/sh
# Makes the Debian package of a build tree with cpack, in a directory of its
# own, and checks it: sh package.sh BUILD VERSION PROGRAM...
# It holds exactly the files that cmake --install puts under /usr; its
# Depends line comes from the programs' libraries, so it names libpng, and
# SDL2 when tessview was built with its window.
set -eu
build=$(cd "$1" && pwd)
version=$2
shift 2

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
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q "libpng16-16" || fail "Depends names no libpng"
if objdump -p "$build/tessview" | grep -q "NEEDED.*libSDL2"; then
    echo "$depends" | grep -q "libsdl2-2.0-0" || fail "Depends names no SDL2"
fi

# The package's files against those of an installation under /usr.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/stage" && find . -type f | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package's files differ from the installed ones"
for program in "$@"; do
    grep -qx "./usr/bin/$program" "$work/packaged" || fail "$program is not packaged"
    grep -qx "./usr/share/man/man6/$program.6.gz" "$work/packaged" || fail "$program.6 is not packaged"
done
grep -qx "./usr/share/tessik/levels/01first.TXT" "$work/packaged" || fail "the levels are not packaged"
echo "$(basename "$deb"): $(wc -l <"$work/packaged") files"
