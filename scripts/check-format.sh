#!/usr/bin/env bash
# Fails when a C or C++ source of the project is not formatted as .clang-format says.
set -euo pipefail
clang_format=${1:-clang-format}
cd "$(dirname "$0")/.."
git ls-files -- '*.cpp' '*.h' '*.c' | xargs -r "$clang_format" --dry-run --Werror
