#!/usr/bin/env bash
# Builds everything twice and runs every test in both builds: once as shipped (optimised, with
# debug info) and once with AddressSanitizer and UndefinedBehaviorSanitizer. The optimised build
# compiles the files of a target in batches (unity build), which halves its time; the sanitizer build
# compiles every file on its own, so each still has to include what it uses. The optimised build also
# builds the Windows binaries (32- and 64-bit, in build/release/windows/) and checks them against it,
# the 64-bit programs under wine, and the converters for WebAssembly with their web page (web/), which
# it checks against itself under node and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=${JOBS:-$(nproc)}   # JOBS=N limits the parallel build and test jobs
for variant in release sanitize; do
    case $variant in
        release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON) ;;
        sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DGUIDOCONV_SANITIZE=ON -DGUIDOCONV_WINDOWS_CHECKS=OFF -DGUIDOCONV_WEB=OFF) ;;
    esac
    echo "== $variant build"
    cmake -S . -B "build/$variant" -DGUIDOCONV_DEVELOPER=ON -DGUIDOCONV_BUILD_TESTS=ON "${flags[@]}" >/dev/null
    cmake --build "build/$variant" -j "$jobs"
    echo "== $variant tests"
    ctest --test-dir "build/$variant" --output-on-failure -j "$jobs"
done
