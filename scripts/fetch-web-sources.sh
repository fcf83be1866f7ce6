#!/usr/bin/env bash
# Fetches the sources of the libraries that the WebAssembly build compiles itself (pugixml, libzip,
# zlib: Debian ships them for the build machine only) as Debian source packages with apt-get, into
# FOLDER/pugixml, FOLDER/libzip and FOLDER/zlib. apt-get reads the machine's own package sources as
# source-package sources, with its lists kept in FOLDER/apt, so the machine's apt state is not changed.
#
#   scripts/fetch-web-sources.sh FOLDER
#
# Does nothing when FOLDER already holds all three. Exit status 0 when they are there, 1 when not.
set -euo pipefail
mkdir -p "$1"
folder=$(cd "$1" && pwd)   # apt-get takes its own paths from /etc/apt unless absolute
libraries=(pugixml libzip zlib)

complete() {
    for library in "${libraries[@]}"; do
        [ -f "$folder/$library/.complete" ] || return 1
    done
}
complete && exit 0

apt_dir="$folder/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache" "$apt_dir/download"
# The machine's sources, as sources of source packages (one-line and deb822 formats).
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb /deb-src /p' "$list" >>"$apt_dir/sources.list.d/machine.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
done
options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list.d/machine.list"
         -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
         -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
         -o "APT::Sandbox::User=root")
touch "$apt_dir/sources.list.d/machine.list"
# A source without source packages only warns; whether the three were found is checked below.
apt-get "${options[@]}" update -qq || true
(cd "$apt_dir/download" && apt-get "${options[@]}" source --download-only -qq "${libraries[@]}")

for library in "${libraries[@]}"; do
    archive=$(ls "$apt_dir/download/${library}_"*.orig.tar.* | head -n 1)
    rm -rf "${folder:?}/$library" "$folder/$library.unpack"
    mkdir -p "$folder/$library.unpack"
    tar -xf "$archive" -C "$folder/$library.unpack"
    # Each archive holds one top folder (pugixml-1.13, libzip-1.7.3, ...).
    mv "$folder/$library.unpack"/* "$folder/$library"
    rmdir "$folder/$library.unpack"
    basename "$archive" >"$folder/$library/.complete"
done
rm -rf "$apt_dir"
complete
