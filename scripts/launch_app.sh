#!/usr/bin/env bash
# Starts the program given as $1 (with the remaining arguments). The credential store needs a
# Secret Service: when the session has no bus (a new machine, a terminal without a desktop), the
# app runs in a bus of its own with a keyring daemon that is unlocked without any prompt.
#
# That keyring lives apart from a desktop's login keyring, in ~/.local/share/quorvanta/keyrings,
# and is locked with a random password made on the first run and kept in
# ~/.config/quorvanta/keyring-password (readable by the user only).
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  config="${XDG_CONFIG_HOME:-$HOME/.config}/quorvanta"
  password="$config/keyring-password"
  if [ ! -s "$password" ]; then
    (umask 077 && mkdir -p "$config" && head -c 32 /dev/urandom | base64 >"$password")
  fi
  export QV_KEYRING_PASSWORD_FILE="$password"
  export QV_KEYRING_DATA="${XDG_DATA_HOME:-$HOME/.local/share}/quorvanta"
  exec dbus-run-session -- bash -c '
    # An empty password would make the daemon ask for one; the file gives it without a prompt.
    XDG_DATA_HOME="$QV_KEYRING_DATA" gnome-keyring-daemon --unlock --components=secrets \
      <"$QV_KEYRING_PASSWORD_FILE" >/dev/null 2>&1 || true
    unset QV_KEYRING_PASSWORD_FILE QV_KEYRING_DATA
    # The daemon puts itself in the background before its Secret Service is on the bus: wait
    # for it (a few seconds at most), so that the app does not find the store missing.
    for _ in $(seq 50); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true" && break
      sleep 0.1
    done
    exec "$@"' launch "$@"
fi
exec "$@"
