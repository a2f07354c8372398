#!/bin/bash
# wine_run.sh PROGRAM [ARGS...]
# Runs a Windows program under wine and ends with the exit code the program itself ended with (as
# its low byte, as wine's own exit status gives it): through the exit-code relay named by
# QV_WINE_EXIT_RELAY (host/windows/tests/exit_relay.cpp says why wine's own exit status can be 137
# for a program that ended with 0), else as `wine` ends.
set -u
[ -n "${QV_WINE_EXIT_RELAY:-}" ] || exec wine "$@"
codes=$(mktemp)
trap 'rm -f "$codes"' EXIT
program=$(realpath -m "$1")
shift
windows_path() { echo "Z:${1//\//\\}"; }
wine "$QV_WINE_EXIT_RELAY" "$(windows_path "$codes")" "$(windows_path "$program")" "$@"
code=$?
[ -s "$codes" ] && code=$(($(cat "$codes") & 255))
exit $code
