#!/usr/bin/env bash
# Sets up, builds and starts the app against the local service (stopped again when the app ends).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux
cmake --build --preset linux -j "$(nproc)" --target quorvanta app

bin=build/linux/bin
service_pid=""
cleanup() { [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true; }
trap cleanup EXIT

if cmake --build --preset linux --target quorvanta-service >/dev/null 2>&1 && [ -x "$bin/quorvanta-service" ]; then
  mkdir -p "$HOME/.local/share/quorvanta-service"
  "$bin/quorvanta-service" --data "$HOME/.local/share/quorvanta-service" --port 8787 &
  service_pid=$!
fi

run_app() {
  # The credential store needs a Secret Service; start a session keyring when the desktop has none.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    dbus-run-session -- bash -c 'echo -n "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$0"' "$bin/quorvanta"
  else
    "$bin/quorvanta"
  fi
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export -f run_app; export bin
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c run_app
else
  run_app
fi
