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

# The prefix's desktop (wine's explorer.exe) is held up while the test programs come and go.
# Wine starts it with the first program of a prefix and ends it a few seconds after the last one;
# a program that has to start it again on a loaded machine can wait past wine's limit, and then
# gets no windows at all: Qt's event dispatcher logs "CreateWindow() for QEventDispatcherWin32
# internal window failed" and none of that program's timers ever fire. So one program that does
# nothing (cmd waiting on a pipe that stays silent) lives in the prefix until the tests are done.
# The pipe's writing end is held by a process of its own, never by this shell: every test inherits
# this shell's descriptors, and a test that left a process behind would otherwise keep the pipe
# open and the holder waiting after the last test.
wine_holder=""
wine_hold_writer=""
hold_wine_desktop() {
  local fifo="$WINEPREFIX/../wine-desktop-hold"
  rm -f "$fifo"
  mkfifo "$fifo"
  sleep infinity >"$fifo" &
  wine_hold_writer=$!
  wine cmd.exe /c pause <"$fifo" >/dev/null 2>&1 &
  wine_holder=$!
  local waited=0
  until prefix_desktop_up; do
    if [ $waited -ge 120 ] || ! kill -0 "$wine_holder" 2>/dev/null; then
      echo "wine's desktop did not start in the test prefix" >&2
      return 1
    fi
    sleep 0.5
    waited=$((waited + 1))
  done
}
prefix_desktop_up() {
  local pid
  for pid in $(pgrep -f 'explorer.exe /desktop'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
release_wine_desktop() {
  [ -n "$wine_holder" ] || return 0
  # Either may have ended already; a killed process's status is no failure of the run.
  kill "$wine_hold_writer" 2>/dev/null || true
  wait "$wine_hold_writer" 2>/dev/null || true
  # The holder reads the end of its input and ends; one that does not within half a minute is ended.
  local waited=0
  while kill -0 "$wine_holder" 2>/dev/null && [ $waited -lt 60 ]; do
    sleep 0.5
    waited=$((waited + 1))
  done
  kill "$wine_holder" 2>/dev/null || true
  wait "$wine_holder" 2>/dev/null || true
  wine_holder=""
  timeout 60 wineserver -w 2>/dev/null || true
}

run_preset linux
# The app, the capture core and the service again, under AddressSanitizer and
# UndefinedBehaviorSanitizer; the test preset runs the labels of that code.
run_preset linux-asan
run_preset windows
