#!/bin/bash
# run_in_wine.sh PREFIX DPI PROGRAM [ARGS...]
# run_in_wine.sh PREFIX DPI --script SCRIPT [ARGS...]
# Runs a Windows program (or a bash script that runs several, with `wine`) under wine in the wine prefix PREFIX (made on first use from a template, by
# tools/wine_prefix.sh) on a virtual X display of its own. DPI sets the prefix's LogPixels first
# ("-" leaves it alone). The exit code is the program's. QV_WINE_SCREEN sets the display's size (default 2560x1600, large enough for any
# window the programs open); QV_WINE_WORK_AREA ("x,y,width,height") announces a work area smaller
# than the screen, as a desktop with a panel does (_NET_WORKAREA, which wine takes as the monitor's).
# The program starts once the prefix's desktop serves windows to QV_WINE_DESKTOP_PROBE
# (tools/wine_desktop.sh), and runs through the exit-code relay QV_WINE_EXIT_RELAY
# (tools/wine_run.sh, which a script's programs run through as well: $QV_WINE_RUN).
#
# Nothing outlives the run: the display server ends with this script whatever ends it, the prefix's
# wine server is ended after the program, and any other process started by the run that is still
# there then is ended and named, and the run fails with exit code 97.
set -u
prefix=$1
dpi=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tools="$(cd "$(dirname "$0")/../../../tools" && pwd)"
bash "$tools/wine_prefix.sh" "$prefix" || exit 1
# shellcheck source=../../../tools/wine_desktop.sh
. "$tools/wine_desktop.sh"

# Every process of this run carries the tag in its environment, which is how the ones left behind
# are found at the end.
export QV_RUN_IN_WINE_TAG="run_in_wine-$$-$RANDOM"
work=$(mktemp -d)
xvfb=""
stop_display() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
  fi
}
trap 'wine_desktop_release; stop_display; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP

# The prefix's wine server keeps the desktop of the display it started on: begin afresh.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

screen=${QV_WINE_SCREEN:-2560x1600}
area=${QV_WINE_WORK_AREA:-}
# The display's own cookie; the server picks a free display number itself and writes it to the
# pipe once it accepts connections (several runs start side by side). It is ended with this script
# even when the script itself is killed (parent-death signal).
export XAUTHORITY="$work/Xauthority"
cookie=$(mcookie)
server=(-screen 0 "${screen}x24" -nolisten tcp -auth "$XAUTHORITY")
# The root window's properties last only while a client is connected, unless the server keeps them.
[ -n "$area" ] && server=(-noreset "${server[@]}")
mkfifo "$work/display"
: >"$XAUTHORITY"
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 "${server[@]}" 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
number=""
read -r -t 60 number <"$work/display"
if [ -z "$number" ]; then
  echo "run_in_wine: the virtual display did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
xauth -q add "$DISPLAY" . "$cookie" 2>/dev/null

if [ -n "$area" ]; then
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$area" || exit 2
fi
# The prefix's desktop is up and serves windows before the program starts, and stays up until it
# has ended (tools/wine_desktop.sh), so that no program of the run starts the desktop itself: on a
# loaded machine that can take longer than wine waits, and the program then gets no window at all.
# A desktop that does not come up is this run's failure, named as such.
if ! wine_desktop_hold "$work/desktop-hold"; then
  echo "run_in_wine: $1 was not started: wine's desktop gives no windows" >&2
  code=1
else
  if [ "$dpi" != "-" ]; then
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  fi
  # The program runs through tools/wine_run.sh, and a script runs its programs through it
  # ($QV_WINE_RUN), for the exit code the program itself ended with.
  export QV_WINE_RUN="$tools/wine_run.sh"
  if [ "$1" = "--script" ]; then
    shift
    bash "$@"
  else
    bash "$QV_WINE_RUN" "$@"
  fi
  code=$?
fi
wine_desktop_release
wineserver -k >/dev/null 2>&1
timeout 30 wineserver -w >/dev/null 2>&1
stop_display

# What the run started and is still there (this script and its own subshells aside).
left=()
for environ in $(grep -lzxF "QV_RUN_IN_WINE_TAG=$QV_RUN_IN_WINE_TAG" /proc/[0-9]*/environ 2>/dev/null); do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  [ "$pid" = $$ ] || [ "$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ')" = $$ ] && continue
  left+=("$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)")
done
if [ ${#left[@]} -gt 0 ]; then
  echo "run_in_wine: processes left behind by $1:" >&2
  for entry in "${left[@]}"; do
    echo "  $entry" >&2
    kill -KILL "${entry%% *}" 2>/dev/null
  done
  exit 97
fi
exit $code
