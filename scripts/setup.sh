#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvanta needs.
# Idempotent; runs as root (or through sudo) on a fresh Debian bookworm machine.
set -euo pipefail

packages=(
  # toolchain
  build-essential clang cmake ninja-build pkg-config git python3 ccache
  # UI toolkit, awaiting, credentials, text, audio player
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-multimedia-dev qcoro-qt6-dev qtkeychain-qt6-dev
  # the host tool (qsb) that the Windows build of Qt Multimedia bakes its shaders with
  qt6-shadertools-dev
  libicu-dev libgl-dev
  # local web service
  libcpp-httplib-dev libsqlite3-dev libssl-dev nlohmann-json3-dev
  # audio capture on Linux
  libpulse-dev pulseaudio pulseaudio-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils unzip
  xvfb xauth x11-utils dbus-x11 dbus-daemon gnome-keyring libsecret-tools
  # the walks of the real program: accessibility, keys and clicks, screenshots
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 xdotool x11-apps iproute2
  # fonts for the scripts the interface is shown in
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
  # Windows cross build and its test runner
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine procps
  # wine's own faces (Tahoma and the faces it stands in for the system's): without them wine gives
  # the system's interface face whatever fontconfig finds nearest, on Debian a mathematics face in
  # which Qt's line edits, spin boxes and date fields draw no text at all
  fonts-wine
)

# What is installed already, in one query: a second run with nothing missing touches no network,
# needs no root and takes a moment.
# dpkg-query fails when any package is unknown to it, which is the usual case on a fresh machine.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '$2 == "install" && $4 == "installed" { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: every package is installed"
else
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows dependencies built from Debian's sources (Qt, ICU) for the Windows preset; each is
# built once into a versioned folder outside the checkout and reused after that. The test command
# runs that step on its own, to time it apart (--packages-only).
[ "${1:-}" = "--packages-only" ] || bash "$(dirname "$0")/setup_windows_deps.sh"
