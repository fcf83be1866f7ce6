#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, only what is missing:
# Debian packages with apt-get, the GUIDO engine (npm @grame/guidolib, pinned in package-lock.json)
# with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev
          python3 python3-mido clang-format git chromium libpugixml-dev libzip-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from another source than Debian (whose nodejs and npm are separate packages).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "setup: installing the GUIDO engine with npm ci"
    npm ci --no-audit --no-fund --loglevel=error
fi
