#!/usr/bin/env bash
# Starts the program given as $1 (with the remaining arguments). The credential store needs a
# Secret Service: when the session has no bus, run one with an unlocked keyring for the app's run.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- bash -c \
    'printf "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true; exec "$@"' \
    launch "$@"
fi
exec "$@"
