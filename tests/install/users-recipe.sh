#!/bin/sh
# Builds and installs the project the way the README's install recipe does, into a fresh prefix:
# no tests, so no GoogleTest (the configuration is told that it cannot have it), the build in
# parallel. Then checks what a user gets there: every program starts, every manual page reads with
# man -l and carries the version the program prints, every bash completion loads, and both name
# every option that the program's --help names.
# Usage: users-recipe.sh SOURCE_DIR WORK_DIR JOBS
set -eu
source=$1 work=$2 jobs=$3
prefix=$work/prefix

fail() {
    echo "users-recipe: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
# The compiler cache where the machine has one, from the environment, as a user may have it set.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/configure.txt" 2>&1 || fail "the configuration failed: $(tail -20 "$work/configure.txt")"
grep -q '^GUIDOCONV_BUILD_TESTS:BOOL=OFF$' "$work/build/CMakeCache.txt" || fail "a user's build builds the tests"
cmake --build "$work/build" -j "$jobs" >"$work/build.txt" 2>&1 || fail "the build failed: $(tail -30 "$work/build.txt")"
[ -z "$(find "$work/build" -type f -name '*-tests' -print -quit)" ] || fail "a test program was built"
cmake --install "$work/build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
    fail "the installation failed: $(tail -20 "$work/install.txt")"

unset LD_LIBRARY_PATH
"$prefix/bin/vostrel" --version | grep -qx 'vostrel [0-9]*\.[0-9]*\.[0-9]*' || fail "vostrel --version"
"$prefix/bin/kelvane-host" --version | grep -qx 'kelvane-host [0-9]*\.[0-9]*\.[0-9]*' || fail "kelvane-host --version"
status=0
"$prefix/bin/tandrel" >"$work/tandrel.txt" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q '^tandrel (id:[0-9]*)$' "$work/tandrel.txt" || fail "tandrel: $(cat "$work/tandrel.txt")"
if command -v node >/dev/null; then
    "$prefix/bin/gmn2svg" --help | grep -q '^usage: gmn2svg' || fail "gmn2svg --help"
fi

for program in vostrel kelvane-host tandrel gmn2svg; do
    page=$prefix/share/man/man1/$program.1
    [ -f "$page" ] || fail "no manual page $page"
    MANWIDTH=80 man -l "$page" >"$work/$program.man.txt" 2>"$work/$program.man-warnings.txt" ||
        fail "man -l $page: $(cat "$work/$program.man-warnings.txt")"
    [ ! -s "$work/$program.man-warnings.txt" ] || fail "man -l $page: $(cat "$work/$program.man-warnings.txt")"
    grep -q "^NAME" "$work/$program.man.txt" && grep -q "$program" "$work/$program.man.txt" ||
        fail "the manual page of $program says nothing of it"
    completion=$prefix/share/bash-completion/completions/$program
    [ -f "$completion" ] || fail "no bash completion $completion"
    bash -c 'shopt -s extglob; . "$1"; complete -p "$2"' completion "$completion" "$program" >/dev/null ||
        fail "the bash completion of $program does not load"
    # tandrel has neither options nor --version; gmn2svg needs node.
    [ "$program" != tandrel ] || continue
    [ "$program" != gmn2svg ] || command -v node >/dev/null || continue
    version=$("$prefix/bin/$program" --version)
    head -1 "$page" | grep -qF "\"$version\"" || fail "the manual page of $program is not of $version: $(head -1 "$page")"
    # The page's text with its escaped dashes and font changes undone, as the options are spelled.
    sed 's/\\-/-/g; s/\\f[BIRP]//g' "$page" >"$work/$program.man-source.txt"
    for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option\\([^a-z-]\\|\$\\)" "$work/$program.man-source.txt" || fail "the manual page of $program lacks $option"
        grep -q -- "$option\\([^a-z-]\\|\$\\)" "$completion" || fail "the bash completion of $program lacks $option"
    done
done
echo "users-recipe: the user's installation in $prefix works"
