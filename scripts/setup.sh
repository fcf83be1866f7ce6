#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, only what is missing:
# Debian packages with apt-get, the GUIDO engine (npm @grame/guidolib, pinned in package-lock.json)
# with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev
          python3 python3-mido clang-format git chromium libpugixml-dev libzip-dev zlib1g-dev man-db)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from another source than Debian (whose nodejs and npm are separate packages).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
# The Windows builds and their checks (mingw-w64 for 32- and 64-bit Windows, wine to run the 64-bit
# programs): where they cannot be installed, the tests that need them are reported as skipped.
windows_packages=(mingw-w64 wine wine64)
windows_missing=()
for p in "${windows_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || windows_missing+=("$p")
done
# The WebAssembly build of the converters and its page (web/): where emscripten cannot be installed,
# the tests that need it are reported as skipped.
web_packages=(emscripten)
web_missing=()
for p in "${web_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || web_missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ] || [ ${#windows_missing[@]} -gt 0 ] || [ ${#web_missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#windows_missing[@]} -gt 0 ]; then
    echo "setup: installing ${windows_missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${windows_missing[@]}" ||
        echo "setup: warning: ${windows_missing[*]} could not be installed; the Windows checks will be skipped" >&2
fi

if [ ${#web_missing[@]} -gt 0 ]; then
    echo "setup: installing ${web_missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${web_missing[@]}" ||
        echo "setup: warning: ${web_missing[*]} could not be installed; the WebAssembly build will be skipped" >&2
fi
# The libraries the WebAssembly build compiles itself, as Debian source packages.
if command -v emcc >/dev/null; then
    scripts/fetch-web-sources.sh build/web-sources ||
        echo "setup: warning: the sources of pugixml, libzip and zlib could not be fetched; the WebAssembly build will be skipped" >&2
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "setup: installing the GUIDO engine with npm ci"
    npm ci --no-audit --no-fund --loglevel=error
fi
