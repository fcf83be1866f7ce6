#!/bin/sh
# Configures a fresh build tree as the README's set-up for the web page does (no tests: a user's
# build) and checks that it has the target that builds the page, and that the configuration did not
# leave the page out.
# Usage: setup-recipe.sh SOURCE_DIR WORK_DIR
set -eu
source=$1 work=$2

fail() {
    echo "setup-recipe: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
cmake -S "$source" -B "$work/build" -DGUIDOCONV_WEB=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/configure.txt" 2>&1 || fail "the configuration failed: $(tail -20 "$work/configure.txt")"
grep -q '^GUIDOCONV_BUILD_TESTS:BOOL=OFF$' "$work/build/CMakeCache.txt" || fail "the set-up builds the tests"
if grep 'The web page is not built' "$work/configure.txt" >&2; then
    fail "the README's set-up does not build the web page"
fi
cmake --build "$work/build" --target help >"$work/targets.txt" 2>&1 || fail "cmake --build --target help failed"
grep -q '^\.\.\. web$' "$work/targets.txt" || fail "the build tree has no target web"
echo "setup-recipe: the README's set-up has the target web"
