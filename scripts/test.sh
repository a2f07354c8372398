#!/usr/bin/env bash
# Sets up, builds the presets (linux, linux-asan, windows) and runs every test. Ends with the wall
# time of each phase, so that every run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
phases=()
phase_status=0

# phase NAME COMMAND...: runs the command and notes its wall time under NAME.
phase() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  phases+=("$(printf '%-26s %6d s%s' "$name" $((SECONDS - start)) "$([ $rc -eq 0 ] || echo "  (failed: $rc)")")")
  return $rc
}

print_phases() {
  local rc=$?
  set +e
  release_wine_desktop
  echo
  echo "== phase times (${jobs} cores) =="
  local line
  for line in "${phases[@]}"; do echo "$line"; done
  printf '%-26s %6d s\n' "total" "$SECONDS"
  exit $rc
}
trap print_phases EXIT

phase "set-up" bash scripts/setup.sh --packages-only
phase "windows dependencies" bash scripts/setup_windows_deps.sh

run_preset() {
  local preset=$1
  phase "$preset configure" cmake --preset "$preset" >/dev/null
  phase "$preset build" cmake --build --preset "$preset" -j "$jobs"
  [ "$preset" != windows ] || phase "wine prefix" wine_prefix
  local rc=0
  phase "$preset tests" ctest --preset "$preset" -j "$jobs" || rc=$?
  [ "$preset" != windows ] || release_wine_desktop
  return $rc
}

# One wine prefix for the Windows test programs, made before they run side by side (wine makes
# one on first use, but programs that start together would race to make it). It and the prefixes
# of the tests that have one of their own are made from one template (tools/wine_prefix.sh).
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
export QV_WINE_TEMPLATE="$PWD/build/windows/wine-template"
wine_prefix() {
  bash tools/wine_prefix.sh "$WINEPREFIX"
  hold_wine_desktop
}

# The prefix's desktop (wine's explorer.exe) is held up while the test programs come and go, and
# the tests start once it serves windows (tools/wine_desktop.sh says why).
. tools/wine_desktop.sh
hold_wine_desktop() {
  local QV_WINE_DESKTOP_PROBE="$PWD/build/windows/bin/wine_desktop_probe.exe"
  wine_desktop_hold "$WINEPREFIX/../wine-desktop-hold"
}
release_wine_desktop() {
  [ -n "$wine_desktop_holder" ] || return 0
  wine_desktop_release
  timeout 60 wineserver -w 2>/dev/null || true
}

run_preset linux
# The app, the capture core and the service again, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the test preset runs the labels of that code.
run_preset linux-asan
run_preset windows
