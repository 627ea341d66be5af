#!/bin/sh
# Checks that every C++ source of the tree is as clang-format writes it
# with the tree's .clang-format: names each file that is not, and exits 1.
#   sh tools/checkformat.sh [--fix]    (--fix: rewrites them instead)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.hpp')
else
    files=$(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
    clang-format -i $files
    exit 0
fi
status=0
for f in $files; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "$f: not as clang-format writes it (sh tools/checkformat.sh --fix)"
        status=1
    fi
done
exit $status
