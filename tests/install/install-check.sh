#!/bin/sh
# Installs the build into a fresh prefix and checks what a user gets there: the programs start and
# find their libraries and the plug-in file, and a small C program builds and runs against each
# library, found once with find_package and once with pkg-config.
# Usage: install-check.sh BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER LIBDIR [C_FLAGS]
set -eu
build=$1 source=$2 work=$3 cc=$4 libdir=$5 flags=${6:-}
prefix=$work/prefix
golden=$source/converter/tests/golden

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.txt"

fail() {
    echo "install-check: $*" >&2
    exit 1
}

# Headers, libraries with their version in the name, package files.
for file in include/vostrel/vostrel.h include/plimsor/plimsor.h include/kelvane/FinaleHostApi.h \
    "$libdir/libvostrel.so.1" "$libdir/libplimsor.so.1" "$libdir/kelvane/kelvane.fxt" \
    "$libdir/cmake/Vostrel/VostrelConfigVersion.cmake" "$libdir/cmake/Plimsor/PlimsorConfigVersion.cmake" \
    "$libdir/pkgconfig/vostrel.pc" "$libdir/pkgconfig/plimsor.pc"; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done

# The programs start from the prefix with nothing but their RUNPATH to find the libraries.
unset LD_LIBRARY_PATH
"$prefix/bin/tandrel" >"$work/tandrel.txt" 2>&1 && fail "tandrel without arguments exited with 0"
grep -q '^tandrel (id:[0-9]*)$' "$work/tandrel.txt" || fail "the installed tandrel does not start: $(cat "$work/tandrel.txt")"
"$prefix/bin/vostrel" "o$work/cli.gmn" "$golden/document-example.msd" >"$work/vostrel.txt" 2>&1 ||
    fail "the installed vostrel failed: $(cat "$work/vostrel.txt")"
cmp "$work/cli.gmn" "$golden/document-example.gmn" || fail "the installed vostrel wrote another text"
"$prefix/bin/kelvane-host" "$source/plugin/host/examples/example.json" -o "$work/example.gmn" >"$work/host.txt" 2>&1 ||
    fail "the installed kelvane-host failed: $(cat "$work/host.txt")"
head -c 13 "$work/example.gmn" | grep -q '^(\* Created by' || fail "the installed kelvane-host wrote no GUIDO file"

# A user's C program against each library.
run_users_programs() {
    way=$1 programs=$2
    mkdir -p "$work/$way"
    "$programs/use_vostrel" "$golden/document-example.msd" "$work/$way/document.gmn" "$work/$way/document.log" ||
        fail "use_vostrel ($way) failed"
    cmp "$work/$way/document.gmn" "$golden/document-example.gmn" || fail "use_vostrel ($way) wrote another text"
    "$programs/use_plimsor" "$work/$way" 2>/dev/null || fail "use_plimsor ($way) failed"
    grep -q 'c1/4' "$work/$way/note.gmn" || fail "use_plimsor ($way) wrote no quarter note C: $(cat "$work/$way/note.gmn")"
}

cmake -S "$source/tests/install" -B "$work/find-package-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" >"$work/find-package.txt" ||
    fail "find_package: $(cat "$work/find-package.txt")"
cmake --build "$work/find-package-build" >>"$work/find-package.txt" || fail "find_package build: $(cat "$work/find-package.txt")"
run_users_programs find-package "$work/find-package-build"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
mkdir -p "$work/pkg-config-build"
for library in vostrel plimsor; do
    # shellcheck disable=SC2046,SC2086 # pkg-config's flags are separate words
    "$cc" $flags "$source/tests/install/use_$library.c" -o "$work/pkg-config-build/use_$library" \
        $(pkg-config --cflags --libs "$library") -Wl,-rpath,"$(pkg-config --variable=libdir "$library")" ||
        fail "pkg-config build of use_$library failed"
done
run_users_programs pkg-config "$work/pkg-config-build"
echo "install-check: the installation in $prefix works"
