# The Windows build's dependencies: Qt base and ICU cross-built by scripts/setup_windows_deps.sh,
# the header-only parts of QCoro, and the build tools that run on the build machine.
# Included from the root CMakeLists.txt under QV_WINDOWS, before any package is looked up.

set(QV_WINDOWS_DEPS_DIR "/opt/quorvanta-win-deps/6.4.2-2" CACHE PATH
  "Folder of the cross-built Windows dependencies (qt/ and icu/, made by scripts/setup_windows_deps.sh)")
foreach(dep qt icu)
  if(NOT EXISTS "${QV_WINDOWS_DEPS_DIR}/${dep}/.complete")
    message(FATAL_ERROR "The Windows build needs ${QV_WINDOWS_DEPS_DIR}/${dep}: run scripts/setup_windows_deps.sh "
      "(or point QV_WINDOWS_DEPS_DIR at the folder it built)")
  endif()
endforeach()
set(QV_WINDOWS_QT_DIR "${QV_WINDOWS_DEPS_DIR}/qt")
set(QV_WINDOWS_ICU_DIR "${QV_WINDOWS_DEPS_DIR}/icu")

# Libraries and headers are looked up only inside the target's roots (the toolchain's mingw-w64
# root and these two). Qt's package is named by its folder, so the build machine's Qt in /usr is
# never taken for the target's; its tools (moc, rcc, uic) are the build machine's of the same
# version.
list(APPEND CMAKE_FIND_ROOT_PATH "${QV_WINDOWS_QT_DIR}" "${QV_WINDOWS_ICU_DIR}")
list(APPEND CMAKE_PREFIX_PATH "${QV_WINDOWS_QT_DIR}" "${QV_WINDOWS_ICU_DIR}")
set(Qt6_DIR "${QV_WINDOWS_QT_DIR}/lib/cmake/Qt6" CACHE PATH "" FORCE)
set(QT_HOST_PATH "/usr" CACHE PATH "The build machine's Qt, whose tools generate code")
set(Qt6HostInfo_DIR "/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo" CACHE PATH "")
set(ICU_ROOT "${QV_WINDOWS_ICU_DIR}")

# QCoro: only its header-only parts (tasks, awaiting signals and futures) exist for Windows; the
# folder is given alone, never /usr/include, so no header of the build machine reaches the target.
if(NOT TARGET QCoro6::Coro)
  add_library(qv_qcoro_headers INTERFACE)
  target_include_directories(qv_qcoro_headers SYSTEM INTERFACE
    /usr/include/qcoro6 /usr/include/qcoro6/qcoro /usr/include/qcoro6/QCoro)
  add_library(QCoro6::Coro ALIAS qv_qcoro_headers)
endif()

# Build tools and the local service run on the build machine. They come from the linux preset's build tree, which the
# test command builds first: the tools are built and tested there already, so this build needs no
# second native configuration. Each build of this tree first brings the tool up to date there.
set(QV_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/linux" CACHE PATH
  "Native build tree (the linux preset) whose tools this cross build runs")
if(NOT EXISTS "${QV_HOST_BUILD_DIR}/CMakeCache.txt")
  message(FATAL_ERROR "The Windows build runs the native gen_l10n of ${QV_HOST_BUILD_DIR}: "
    "configure the linux preset first (cmake --preset linux), or set QV_HOST_BUILD_DIR")
endif()
set(QV_GEN_L10N "${QV_HOST_BUILD_DIR}/tools/gen_l10n/gen_l10n")
set(QV_SERVICE_PROGRAM "${QV_HOST_BUILD_DIR}/bin/quorvanta-service")
add_custom_target(qv_host_tools
  COMMAND ${CMAKE_COMMAND} --build "${QV_HOST_BUILD_DIR}" --target gen_l10n quorvanta-service
  BYPRODUCTS "${QV_GEN_L10N}" "${QV_SERVICE_PROGRAM}"
  COMMENT "Bringing the native build tools of ${QV_HOST_BUILD_DIR} up to date"
  USES_TERMINAL
  VERBATIM)

# What the test programs need under wine (see qv_add_test): the folders of Qt's and ICU's DLLs on
# the search path, as the Windows paths wine maps them to.
function(qv_windows_path out unix_path)
  string(REPLACE "/" "\\" win "${unix_path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()
qv_windows_path(QV_WINE_QT_BIN "${QV_WINDOWS_QT_DIR}/bin")
qv_windows_path(QV_WINE_ICU_BIN "${QV_WINDOWS_ICU_DIR}/bin")

# The local service for the test programs that script it (qv_add_test SERVICE): each such test
# gets a quorvanta-service of its own, started natively before it and stopped after it (ctest
# fixtures), so programs running side by side never share scripts or request logs. The program
# reaches it over 127.0.0.1 through quorvanta_service_remote (quorvanta/CMakeLists.txt), which
# reads the port and the admin secret from the file QV_SERVICE_ENDPOINT names.
find_program(QV_PYTHON3 NAMES python3 REQUIRED)
function(qv_service_fixture test labels)
  set(state "${CMAKE_BINARY_DIR}/test-services/${test}")
  add_test(NAME ${test}.service_start
    COMMAND ${QV_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/service_fixture.py start "${QV_SERVICE_PROGRAM}" "${state}")
  add_test(NAME ${test}.service_stop
    COMMAND ${QV_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/service_fixture.py stop "${state}")
  set_tests_properties(${test}.service_start PROPERTIES FIXTURES_SETUP ${test}.service LABELS "${labels}" TIMEOUT 60)
  set_tests_properties(${test}.service_stop PROPERTIES FIXTURES_CLEANUP ${test}.service LABELS "${labels}" TIMEOUT 60)
  qv_windows_path(endpoint "${state}/endpoint")
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${test}.service)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_SERVICE_ENDPOINT=${endpoint}")
endfunction()

# The font folder of the test programs on the offscreen platform.
include(${CMAKE_CURRENT_LIST_DIR}/WineFonts.cmake)

# The Windows tests that run in a wine prefix of their own (host/windows/tests/run_in_wine.sh): their
# program starts once the prefix's desktop serves this probe's windows (tools/wine_desktop.sh), and
# its exit code comes through the relay (host/windows/tests/exit_relay.cpp).
set(QV_WINE_RUN_ENV "QV_WINE_DESKTOP_PROBE=${CMAKE_BINARY_DIR}/bin/wine_desktop_probe.exe"
  "QV_WINE_EXIT_RELAY=${CMAKE_BINARY_DIR}/bin/wine_exit_relay.exe")
