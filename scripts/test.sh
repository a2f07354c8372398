#!/usr/bin/env bash
# Sets up, builds both presets and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

cmake --preset linux
cmake --build --preset linux -j "$jobs"
ctest --preset linux

cmake --preset windows
cmake --build --preset windows -j "$jobs"
# One wine prefix for the Windows test programs, made before they run side by side.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
ctest --preset windows
