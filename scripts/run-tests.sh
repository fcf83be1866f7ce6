#!/usr/bin/env bash
# Builds everything twice and runs every test in both builds: once as shipped (optimised, with
# debug info) and once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
for variant in release sanitize; do
    case $variant in
        release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
        sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DGUIDOCONV_SANITIZE=ON) ;;
    esac
    echo "== $variant build"
    cmake -S . -B "build/$variant" "${flags[@]}" >/dev/null
    cmake --build "build/$variant" -j "$jobs"
    echo "== $variant tests"
    ctest --test-dir "build/$variant" --output-on-failure -j "$jobs"
done
