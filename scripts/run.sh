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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/launch_app.sh "$bin/quorvanta" "$@"
else
  bash scripts/launch_app.sh "$bin/quorvanta" "$@"
fi
