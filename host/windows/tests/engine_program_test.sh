#!/bin/bash
# engine_program_test.sh PREFIX BINDIR PROBE_APP OUTDIR [DPI]
# quorvanta.exe with the real engine, deployed into a folder of its own as it ships (the program,
# the engine, the plugins, Qt's and ICU's libraries and Qt's plugins from BINDIR) with the probe
# application PROBE_APP as data/app.dll, run under wine on a virtual display: the application's
# root appears in the program's window, Qt's queue runs under the program's loop, and a picture of
# the window is kept as OUTDIR/host_program_window.png. A second run without data/app.dll fails as
# the engine describes. The deployed folder imports no mingw runtime DLL. DPI: the display's
# (default 96); the picture's name then ends in _<DPI>. The display's size and work area are
# run_in_wine.sh's (QV_WINE_SCREEN, QV_WINE_WORK_AREA).
set -u
prefix=$1
bindir=$2
probe=$3
outdir=$4
dpi=${5:-96}
here=$(cd "$(dirname "$0")" && pwd)
# Both runs are one wine session: the prefix's desktop is started once, held for both and checked to
# serve windows before the first (run_in_wine.sh), and each program's exit code is read through the
# relay (QV_WINE_RUN).
if [ "${QV_PROGRAM_TEST_SESSION:-}" != "$prefix" ]; then
  QV_PROGRAM_TEST_SESSION=$prefix exec bash "$here/run_in_wine.sh" "$prefix" "$dpi" --script "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$outdir"

passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
winpath() { echo "Z:${1//\//\\}"; }

app="$work/app"
mkdir -p "$app/data"
cp "$bindir"/quorvanta.exe "$bindir"/engine.dll "$bindir"/*_plugin.dll "$bindir"/Qt6*.dll "$app"/
cp "$bindir"/icu*.dll "$app"/ 2>/dev/null
for folder in platforms tls styles imageformats; do
  [ -d "$bindir/$folder" ] && cp -r "$bindir/$folder" "$app"/
done
cp "$probe" "$app/data/app.dll"

# 1. The probe in the program's window.
log="$work/probe.log"
shot="$outdir/host_program_window.png"
[ "$dpi" = 96 ] || shot="$outdir/host_program_window_$dpi.png"
rm -f "$shot"
QV_PROBE_LOG=$(winpath "$log") QV_PROBE_SHOT=$(winpath "$shot") \
  timeout 120 bash "$QV_WINE_RUN" "$app/quorvanta.exe" one "two words" \
  >"$work/out1" 2>"$work/err1"
code=$?
echo "--- probe log"; cat "$log" 2>/dev/null; echo "--- standard error"; tr -d '\r' <"$work/err1"; echo "---"
check "the program exits with 0 after the probe closed its window (got $code)" '[ "$code" -eq 0 ]'
check "the entry point gets the arguments" 'grep -qxF "entry: [one] [two words]" "$log"'
check "the window is hidden until the first frame" 'grep -qxF "hidden before the root: yes" "$log"'
for line in posted timer deleted "no handler, answered on the ui thread: yes"; do
  check "under the program's loop: $line" 'grep -qxF "$line" "$log"'
done
shown=$(grep '^shown in ' "$log" 2>/dev/null)
check "the root is shown in the program's window: $shown" \
  '[[ "$shown" =~ ^shown\ in\ HOST_RUNNER_WIN32_WINDOW\ client\ ([0-9]+x[0-9]+)\ content\ ([0-9]+x[0-9]+)\ at\ 0,0\ root\ ([0-9]+x[0-9]+)\ child:\ yes$ ]]'
client=${BASH_REMATCH[1]:-0x0} content=${BASH_REMATCH[2]:-} root=${BASH_REMATCH[3]:-0x0}
# Qt's window has the client area's exact size; the root's logical size, scaled back, covers it
# (at a fractional scale it may reach one physical pixel beyond).
covers() { local w=$((${2%x*} - ${1%x*})) h=$((${2#*x} - ${1#*x})); [ "$w" -ge 0 ] && [ "$w" -le 1 ] && [ "$h" -ge 0 ] && [ "$h" -le 1 ]; }
check "Qt's window fills the client area $client (content $content), the root covers it (root $root)" \
  '[ "$client" != 0x0 ] && [ "$content" = "$client" ] && covers "$client" "$root"'
check "the picture was saved" 'grep -qxF "picture saved: yes" "$log" && [ -s "$shot" ]'
share=$(python3 "$here/png_share.py" "$shot" 1f5fa8 2>/dev/null || echo 0)
check "the root's colour fills most of the window's picture (share $share)" \
  'python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.5 else 1)" "$share"'

# 2. No application library: exit code 1 and the failure line.
rm "$app/data/app.dll"
timeout 120 bash "$QV_WINE_RUN" "$app/quorvanta.exe" >"$work/out2" 2>"$work/err2"
code=$?
check "without data/app.dll the program exits with 1 (got $code)" '[ "$code" -eq 1 ]'
check "failure line on standard error" 'tr -d "\r" <"$work/err2" | grep -qxF "Failed to create view controller."'

# 3. Nothing deployed imports a mingw runtime DLL.
cp "$probe" "$app/data/app.dll"
check "no mingw runtime DLL imported" 'bash "$here/runtime_imports_check.sh" "$app"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
