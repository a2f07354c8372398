#!/bin/bash
# run_in_wine.sh PREFIX DPI PROGRAM [ARGS...]
# Runs a Windows program under wine in the wine prefix PREFIX (created on first use) on a virtual X
# display of its own. DPI sets the prefix's LogPixels first ("-" leaves it alone). The exit code
# is the program's. QV_WINE_SCREEN sets the display's size (default 2560x1600, large enough for any
# window the programs open); QV_WINE_WORK_AREA ("x,y,width,height") announces a work area smaller
# than the screen, as a desktop with a panel does (_NET_WORKAREA, which wine takes as the monitor's).
set -u
prefix=$1
dpi=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# The prefix's wine server keeps the desktop of the display it started on: begin afresh.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
screen=${QV_WINE_SCREEN:-2560x1600}
area=${QV_WINE_WORK_AREA:-}
server="-screen 0 ${screen}x24"
# The root window's properties last only while a client is connected, unless the server keeps them.
[ -n "$area" ] && server="-noreset $server"
# Tests run side by side: each prefix starts looking for a free display at a number of its own.
display=$((100 + $(printf '%s' "$prefix" | cksum | cut -d' ' -f1) % 800))
exec xvfb-run -a -n "$display" -s "$server" bash -c '
  dpi=$1
  area=$2
  shift 2
  if [ -n "$area" ]; then
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$area" || exit 2
  fi
  if [ "$dpi" != "-" ]; then
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  fi
  wine "$@"
  code=$?
  wineserver -k >/dev/null 2>&1
  exit $code' run_in_wine "$dpi" "$area" "$@"
