#!/usr/bin/env bash
# Builds everything twice and runs every test in both builds: once as shipped (optimised, with
# debug info) and once with AddressSanitizer and UndefinedBehaviorSanitizer. The optimised build
# compiles the files of a target in batches (unity build), which halves its time; the sanitizer build
# compiles every file on its own, so each still has to include what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
for variant in release sanitize; do
    case $variant in
        release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON) ;;
        sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DGUIDOCONV_SANITIZE=ON) ;;
    esac
    echo "== $variant build"
    cmake -S . -B "build/$variant" -DGUIDOCONV_DEVELOPER=ON "${flags[@]}" >/dev/null
    cmake --build "build/$variant" -j "$jobs"
    echo "== $variant tests"
    ctest --test-dir "build/$variant" --output-on-failure -j "$jobs"
done
