#!/usr/bin/env bash
# Builds the Windows dependencies of the application from Debian's sources with the mingw-w64
# cross compiler: Qt base (Core, Gui, Widgets, Network with Schannel, Test, the windows platform
# plugin), Qt Multimedia with the Windows Media Foundation backend (and Qt Shader Tools, which it
# needs to build) and ICU. Each goes into a versioned folder outside the checkout and is built only
# when that folder lacks it (a marker file per module), so later runs and CI reuse it:
#   ${QV_WIN_DEPS:-/opt/quorvanta-win-deps}/<set version>/{qt,icu}
# QV_WIN_MULTIMEDIA=0 leaves Qt Multimedia out.
# Runs as root (or through sudo for the source list); needs the packages of setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_version=6.4.2+dfsg-10
shadertools_version=6.4.2-1
multimedia_version=6.4.2-5
icu_version=72.1-3+deb12u1
# Raise when a switch below changes: a new folder is built beside the old one.
set_version=6.4.2-2
root="${QV_WIN_DEPS:-/opt/quorvanta-win-deps}"
prefix="$root/$set_version"
jobs="${QV_WIN_DEPS_JOBS:-$(nproc)}"
toolchain="$PWD/cmake/mingw-w64-x86_64-deps.cmake"
with_multimedia="${QV_WIN_MULTIMEDIA:-1}"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# A compiler cache where one is installed: a rebuild of the same sources (a raised set version) is
# then quick. The first build does not need it.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-/var/cache/quorvanta/ccache}" CCACHE_NOHASHDIR=1 CCACHE_BASEDIR="$root"
  mkdir -p "$CCACHE_DIR"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Qt base marks its folder with .complete, every module added to it with .complete-<module>.
missing() {
  [ -f "$prefix/qt/.complete" ] || return 0
  [ -f "$prefix/icu/.complete" ] || return 0
  if [ "$with_multimedia" = 1 ]; then
    [ -f "$prefix/qt/.complete-qtshadertools" ] || return 0
    [ -f "$prefix/qt/.complete-qtmultimedia" ] || return 0
  fi
  return 1
}

if ! missing; then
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
  local packages=("qt6-base=$qt_version" "icu=$icu_version")
  [ "$with_multimedia" = 1 ] &&
    packages+=("qt6-shadertools=$shadertools_version" "qt6-multimedia=$multimedia_version")
  (cd "$root/src" && apt-get source -qq --download-only "${packages[@]}")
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
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
    "${launcher[@]}"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build" >/dev/null
  touch "$prefix/qt/.complete"
  # The build tree is several gigabytes; only the installed folder is used from here on.
  rm -rf "$build"
}

# A Qt module's source, unpacked from Debian's source package into $root/src/<module>.
qt_module_source() {
  local module=$1 dsc=$2
  [ -d "$root/src/$module" ] || dpkg-source -x -q "$root/src/$dsc" "$root/src/$module" >/dev/null
}

# A Qt module built against the Qt base above and installed into its folder. Qt's toolchain file
# in that folder finds Qt there and loads this checkout's cross toolchain; the host tools (moc,
# rcc, qsb) are Debian's.
build_qt_module() {
  local module=$1
  shift
  local src="$root/src/$module" build="$root/build/$module" module_start=$SECONDS
  cmake -G Ninja -S "$src" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    -DQT_HOST_PATH=/usr -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@" "${launcher[@]}"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build" >/dev/null
  touch "$prefix/qt/.complete-$module"
  rm -rf "$build"
  echo "setup: $module built in $((SECONDS - module_start)) s"
}

# Shader Tools only for Qt Multimedia's build: it bakes its video shaders with the host's qsb.
build_qt_shadertools() {
  qt_module_source qtshadertools "qt6-shadertools_${shadertools_version}.dsc"
  build_qt_module qtshadertools
}

# Qt Multimedia plays through Windows Media Foundation and outputs sound through WASAPI. No
# FFmpeg, no GStreamer; without Qt Quick in the folder, no QML parts are built.
# Its Windows code spells some headers and libraries with capitals (<Mferror.h>, "QUrl.h", Mfplat)
# that only a case-insensitive file system finds: mingw-w64's and Qt's names are lower case. The
# libraries are named here; for the headers, a folder of links under the spelled names is searched
# last.
build_qt_multimedia() {
  local src="$root/src/qtmultimedia" build="$root/build/qtmultimedia"
  local spelled="$build/spelled-headers"
  qt_module_source qtmultimedia "qt6-multimedia_${multimedia_version}.dsc"
  mkdir -p "$spelled"
  local header dir
  grep -rhoE '#\s*include\s*[<"][A-Za-z0-9_]+\.h[>"]' "$src/src" | sed -E 's/.*[<"](.*)[>"]/\1/' |
    sort -u | while read -r header; do
      [ "$header" != "${header,,}" ] || continue
      [ -z "$(find "$src" -name "$header" -print -quit)" ] || continue
      for dir in /usr/x86_64-w64-mingw32/include "$prefix"/qt/include/Qt*; do
        [ ! -e "$dir/$header" ] || continue 2
        if [ -e "$dir/${header,,}" ]; then
          ln -sfn "$dir/${header,,}" "$spelled/$header"
          continue 2
        fi
      done
    done
  local wmf=() lib
  for lib in mf mfuuid mfplat mfcore propsys; do
    wmf+=("-DWMF_${lib^^}_LIBRARY=$lib")
  done
  build_qt_module qtmultimedia \
    -DFEATURE_ffmpeg=OFF -DFEATURE_gstreamer=OFF -DFEATURE_pulseaudio=OFF -DFEATURE_alsa=OFF \
    -DFEATURE_spatialaudio=OFF -DFEATURE_wmf=ON "${wmf[@]}" \
    -DCMAKE_CXX_FLAGS="-idirafter $spelled"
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
  # ICU's makefiles link with libtool-style -lpthread, which would pick winpthread's import
  # library: a folder searched first offers the static library under the import library's names.
  # The runtime's own symbols stay out of the DLLs' export tables, where two of them would clash.
  local static_threads="$root/build/icu-static-threads"
  mkdir -p "$static_threads"
  ln -sfn /usr/x86_64-w64-mingw32/lib/libwinpthread.a "$static_threads/libwinpthread.dll.a"
  ln -sfn /usr/x86_64-w64-mingw32/lib/libwinpthread.a "$static_threads/libpthread.dll.a"
  (cd "$cross" &&
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
      LDFLAGS="-L$static_threads -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL" \
      "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$native" \
      --prefix="$prefix/icu" --enable-shared --disable-static "${options[@]}" >/dev/null &&
    make -j "$jobs" >/dev/null && make install >/dev/null)
  touch "$prefix/icu/.complete"
  rm -rf "$native" "$cross" "$static_threads"
}

start=$SECONDS
fetch_sources
# ICU does not depend on Qt: it builds beside Qt base, whose build leaves cores idle in its
# configure and link steps.
icu_job=""
if [ ! -f "$prefix/icu/.complete" ]; then
  (
    icu_start=$SECONDS
    build_icu
    echo "setup: icu built in $((SECONDS - icu_start)) s"
  ) &
  icu_job=$!
fi
if [ ! -f "$prefix/qt/.complete" ]; then
  qt_start=$SECONDS
  build_qt
  echo "setup: qtbase built in $((SECONDS - qt_start)) s"
fi
[ -z "$icu_job" ] || wait "$icu_job"
if [ "$with_multimedia" = 1 ]; then
  [ -f "$prefix/qt/.complete-qtshadertools" ] || build_qt_shadertools
  [ -f "$prefix/qt/.complete-qtmultimedia" ] || build_qt_multimedia
fi
echo "setup: Windows dependencies built into $prefix in $((SECONDS - start)) s"
