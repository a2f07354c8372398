# The cross-built Qt of the Windows build (scripts/setup_windows_deps.sh), for the folders that
# look it up: the engine and the program's folder. Its code generators are the build machine's of
# the same version. Where the build already names the folders (QV_WINDOWS_QT_DIR), those are kept.
if(NOT DEFINED QV_WINDOWS_QT_DIR)
  set(QV_WINDOWS_DEPS_DIR "/opt/quorvanta-win-deps/6.4.2-1" CACHE PATH
    "Folder of the cross-built Windows dependencies (qt/ and icu/, made by scripts/setup_windows_deps.sh)")
  set(QV_WINDOWS_QT_DIR "${QV_WINDOWS_DEPS_DIR}/qt")
  set(QV_WINDOWS_ICU_DIR "${QV_WINDOWS_DEPS_DIR}/icu")
endif()
if(NOT "${QV_WINDOWS_QT_DIR}" IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH "${QV_WINDOWS_QT_DIR}")
  list(APPEND CMAKE_PREFIX_PATH "${QV_WINDOWS_QT_DIR}")
endif()
if(NOT Qt6_DIR)
  set(Qt6_DIR "${QV_WINDOWS_QT_DIR}/lib/cmake/Qt6" CACHE PATH "" FORCE)
endif()
set(QT_HOST_PATH "/usr" CACHE PATH "The build machine's Qt, whose tools generate code")
set(Qt6HostInfo_DIR "/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo" CACHE PATH "")
