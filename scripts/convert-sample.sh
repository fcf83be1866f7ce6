#!/usr/bin/env bash
# Builds the MuseData converter, converts the sample MuseData file shipped in the repository and
# draws the GUIDO file's pages with gmn2svg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target vostrel-cli

sample=converter/samples/corelli-op1n01-01-p01.msd
out=build/sample
mkdir -p "$out"
status=0
build/release/converter/vostrel --log "$out/sample.log" "o$out/sample.gmn" "$sample" || status=$?
echo "converted $sample (exit status $status)"
echo "  GUIDO file: $out/sample.gmn"
echo "  log:        $out/sample.log"
if [ "$status" -eq 0 ]; then
    rm -f "$out"/sample-*.svg
    if tools/gmn2svg.mjs -o "$out" "$out/sample.gmn" >/dev/null; then
        echo "  picture:    $out/sample-1.svg (open it in a browser; one file per page)"
    else
        status=1
        echo "  picture:    not drawn (see the message of gmn2svg above)"
    fi
fi
echo "--- log"
cat "$out/sample.log"; echo
echo "--- first lines of the GUIDO file"
head -n 12 "$out/sample.gmn"
exit "$status"
