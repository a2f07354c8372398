#!/usr/bin/env bash
# Sets up, builds the presets (linux, linux-asan, windows) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

cmake --preset linux
cmake --build --preset linux -j "$jobs"
ctest --preset linux

# The app, the capture core and the service again, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the test preset runs the labels of that code.
cmake --preset linux-asan
cmake --build --preset linux-asan -j "$jobs"
ctest --preset linux-asan

cmake --preset windows
cmake --build --preset windows -j "$jobs"
# One wine prefix for the Windows test programs, made before they run side by side.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true
ctest --preset windows
