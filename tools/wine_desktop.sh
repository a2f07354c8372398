# Sourced by the test command (scripts/test.sh) and the Windows tests' runner
# (host/windows/tests/run_in_wine.sh): holds up the desktop of the wine prefix $WINEPREFIX (wine's
# explorer.exe) while test programs come and go in it.
#
# Wine starts a prefix's desktop with the first program that needs one, and closes it one second
# after the last program that uses it has gone (the wine server's close timeout for a desktop whose
# only user left is its own explorer). A program that starts the desktop waits for it ten seconds
# only (win32u waits that long for explorer.exe to be idle) and then makes the desktop's window
# itself; on a loaded machine that can happen, and then the program gets no display driver and no
# window for its whole life (wine logs "The explorer process failed to start.", every CreateWindowEx
# answers NULL, and Qt's event dispatcher, which needs a window for its timers, delivers none of
# them), and so does every later program of that desktop. So the run starts the desktop before its
# programs: one program that does nothing (cmd waiting on a pipe that stays silent) starts it and
# uses it for the whole run, and the programs start only once the desktop serves a window to the
# probe ($QV_WINE_DESKTOP_PROBE, host/windows/tests/desktop_probe.cpp). A desktop that did not
# start within wine's ten seconds is broken for good: the prefix is ended and the desktop started
# afresh (its programs and libraries are in the page cache by then), until it serves windows or
# the run's limit has passed. Without a probe, the desktop's process being there is taken for its
# being up.
#
# The pipe's writing end is held by a process of its own, never by the sourcing shell: every test
# inherits that shell's descriptors, and a test that left a process behind would otherwise keep the
# pipe open and the holder waiting after the last test.

wine_desktop_holder=""
wine_desktop_writer=""

# wine_desktop_hold FIFO [LIMIT_S]: starts the desktop with its holder (FIFO is a path for the
# holder's pipe) and waits until it serves windows. Ends whatever ran in the prefix before. 1, with
# a message that names the desktop, the prefix and the display, when the desktop does not serve
# windows within LIMIT_S seconds (default QV_WINE_DESKTOP_LIMIT, else 180).
wine_desktop_hold() {
  local fifo=$1 limit=${2:-${QV_WINE_DESKTOP_LIMIT:-180}}
  local deadline=$((SECONDS + limit)) attempt=0
  while :; do
    attempt=$((attempt + 1))
    wine_desktop_release
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    sleep infinity >"$fifo" &
    wine_desktop_writer=$!
    wine cmd.exe /c pause <"$fifo" >/dev/null 2>&1 &
    wine_desktop_holder=$!
    if wine_desktop_serves; then
      [ $attempt -eq 1 ] || echo "wine's desktop served windows at attempt $attempt" >&2
      return 0
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "wine's desktop (explorer.exe) served no window in the prefix $WINEPREFIX on display" \
        "${DISPLAY:-(none)} within $limit s ($attempt attempts)" >&2
      wine_desktop_release
      return 1
    fi
    echo "wine's desktop did not start within wine's ten seconds (attempt $attempt): starting it afresh" >&2
  done
}

# Whether the desktop serves windows: the probe makes its windows (without a display, a
# message-only one: no top-level window can be made there). Without a probe, whether the prefix's
# explorer comes up within a minute.
wine_desktop_serves() {
  if [ -n "${QV_WINE_DESKTOP_PROBE:-}" ]; then
    if [ -n "${DISPLAY:-}" ]; then
      wine "$QV_WINE_DESKTOP_PROBE" >/dev/null 2>&1
    else
      wine "$QV_WINE_DESKTOP_PROBE" --message-only >/dev/null 2>&1
    fi
    return
  fi
  local waited pid
  for waited in $(seq 120); do
    for pid in $(pgrep -f 'explorer.exe /desktop'); do
      tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    sleep 0.5
  done
  return 1
}

# Ends the holder: it reads the end of its input and ends; one that does not within half a minute
# is ended. Either process may have ended already, which is no failure.
wine_desktop_release() {
  [ -n "$wine_desktop_holder" ] || return 0
  kill "$wine_desktop_writer" 2>/dev/null || true
  wait "$wine_desktop_writer" 2>/dev/null || true
  local waited=0
  while kill -0 "$wine_desktop_holder" 2>/dev/null && [ $waited -lt 60 ]; do
    sleep 0.5
    waited=$((waited + 1))
  done
  kill "$wine_desktop_holder" 2>/dev/null || true
  wait "$wine_desktop_holder" 2>/dev/null || true
  wine_desktop_holder=""
  wine_desktop_writer=""
}
