#!/usr/bin/env bash
# Builds the Windows dependencies of the application from Debian's sources with the mingw-w64
# cross compiler: Qt base (Core, Gui, Widgets, Network with Schannel, Test, the windows platform
# plugin) and ICU. Each goes into a versioned folder outside the checkout and is built only when
# that folder lacks it, so later runs and CI reuse it:
#   ${QV_WIN_DEPS:-/opt/quorvanta-win-deps}/<set version>/{qt,icu}
# Runs as root (or through sudo for the source list); needs the packages of setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_version=6.4.2+dfsg-10
icu_version=72.1-3+deb12u1
# Raise when a switch below changes: a new folder is built beside the old one.
set_version=6.4.2-1
root="${QV_WIN_DEPS:-/opt/quorvanta-win-deps}"
prefix="$root/$set_version"
jobs="${QV_WIN_DEPS_JOBS:-$(nproc)}"
toolchain="$PWD/cmake/mingw-w64-x86_64-deps.cmake"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ -f "$prefix/qt/.complete" ] && [ -f "$prefix/icu/.complete" ]; then
  echo "setup: Windows dependencies present in $prefix"
  exit 0
fi

# The sources come through apt-get source, which needs a deb-src entry.
fetch_sources() {
  if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: ${qt_version}$"; then
    $SUDO tee /etc/apt/sources.list.d/quorvanta-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $SUDO apt-get update -qq
  fi
  mkdir -p "$root/src"
  (cd "$root/src" && apt-get source -qq --download-only "qt6-base=$qt_version" "icu=$icu_version")
}

build_qt() {
  local src="$root/src/qtbase" build="$root/build/qtbase"
  [ -d "$src" ] || dpkg-source -x -q "$root/src/qt6-base_${qt_version}.dsc" "$src" >/dev/null
  cmake -G Ninja -S "$src" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    -DQT_HOST_PATH=/usr -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_directwrite3=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_icu=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    ${CCACHE:+-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache}
  cmake --build "$build" -j "$jobs"
  cmake --install "$build" >/dev/null
  touch "$prefix/qt/.complete"
  # The build tree is several gigabytes; only the installed folder is used from here on.
  rm -rf "$build"
}

# ICU cross-builds against a native build of the same source, whose tools build the data.
build_icu() {
  local src="$root/src/icu" native="$root/build/icu-native"
  local cross="$root/build/icu-mingw"
  [ -d "$src" ] || dpkg-source -x -q "$root/src/icu_${icu_version}.dsc" "$src" >/dev/null
  local options=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)
  mkdir -p "$native" "$cross"
  if [ ! -f "$native/.complete" ]; then
    (cd "$native" && CC=gcc CXX=g++ "$src/source/configure" "${options[@]}" >/dev/null &&
      make -j "$jobs" >/dev/null)
    touch "$native/.complete"
  fi
  (cd "$cross" &&
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
      LDFLAGS="-static-libgcc -static-libstdc++ -Wl,-Bstatic,-lwinpthread,-Bdynamic" \
      "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$native" \
      --prefix="$prefix/icu" --enable-shared --disable-static "${options[@]}" >/dev/null &&
    make -j "$jobs" >/dev/null && make install >/dev/null)
  touch "$prefix/icu/.complete"
  rm -rf "$native" "$cross"
}

start=$SECONDS
fetch_sources
[ -f "$prefix/qt/.complete" ] || build_qt
[ -f "$prefix/icu/.complete" ] || build_icu
echo "setup: Windows dependencies built into $prefix in $((SECONDS - start)) s"
