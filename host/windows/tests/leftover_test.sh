#!/bin/bash
# leftover_test.sh HERE TOOLS
# The runners of the Windows tests (HERE/run_in_wine.sh and TOOLS/wine_test.py) with a stand-in for
# wine whose program leaves a process behind, holding the runner's output open: each runner ends,
# names the process, ends it and fails with exit code 97; a program that leaves nothing keeps its
# own exit code. And run_in_wine.sh with a desktop that serves no window: it says so and never
# starts the program.
set -u
here=$1
tools=$2
work=$(mktemp -d)
trap 'pkill -KILL -f "$work/" 2>/dev/null; rm -rf "$work"' EXIT

# The stand-in: "wine PROGRAM" runs nothing of Windows; with LEAVE=1 it starts a process that
# outlives it and keeps its standard output.
mkdir -p "$work/bin"
cat >"$work/bin/wine" <<STANDIN
#!/bin/bash
[ "\$1" = reg ] && exit 0
# The desktop's holder waits for the end of its input; the desktop serves the probe's windows.
[ "\$1" = cmd.exe ] && { cat >/dev/null; exit 0; }
[ "\$1" = probe.exe ] && exit \${PROBE_CODE:-0}
[ "\${PROBE_CODE:-0}" != 0 ] && : >"$work/program-started"  # anything else is the program
if [ "\${LEAVE:-0}" = 1 ]; then
  cp /bin/sleep "$work/left-behind"
  "$work/left-behind" 600 &
fi
exit \${CODE:-0}
STANDIN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"
export PATH="$work/bin:$PATH" QV_WINE_DESKTOP_PROBE=probe.exe
# The runner makes a prefix only where there is none.
mkdir -p "$work/prefix"
: >"$work/prefix/system.reg"

passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

run() {  # run NAME COMMAND...: output in $work/NAME.out, exit code in $code
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>&1
  code=$?
}

for runner in run_in_wine wine_test; do
  if [ $runner = run_in_wine ]; then
    command=(bash "$here/run_in_wine.sh" "$work/prefix" - "$work/program.exe")
  else
    command=(python3 "$tools/wine_test.py" wine "$work/program.exe")
  fi
  CODE=3 run "$runner-clean" "${command[@]}"
  check "$runner: a program that leaves nothing keeps its exit code (got $code)" '[ "$code" -eq 3 ]'
  LEAVE=1 run "$runner-left" "${command[@]}"
  check "$runner: a process left behind fails the run (exit $code)" '[ "$code" -eq 97 ]'
  check "$runner: the process left behind is named" 'grep -q "left-behind 600" "$work/$runner-left.out"'
  check "$runner: the process left behind is ended" '! pgrep -f "$work/left-behind" >/dev/null'
done

# A desktop that serves no window: the run names the desktop and fails without starting the program.
PROBE_CODE=1 QV_WINE_DESKTOP_LIMIT=1 run no-desktop bash "$here/run_in_wine.sh" "$work/prefix" - "$work/program.exe"
check "run_in_wine: a desktop without windows fails the run (exit $code)" '[ "$code" -eq 1 ]'
check "run_in_wine: the failure names the desktop" 'grep -q "desktop (explorer.exe) served no window" "$work/no-desktop.out"'
check "run_in_wine: the program is not started without a desktop" '[ ! -e "$work/program-started" ]'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
