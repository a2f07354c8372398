# Shared helpers for every folder of the project.

# QV_SKIP: folders to leave out of a local build (a developer's work in progress elsewhere).
set(QV_SKIP "" CACHE STRING "Top-level folders to leave out of the build")

function(qv_add_subdirectory_if_exists dir)
  if(dir IN_LIST QV_SKIP)
    message(STATUS "Leaving out ${dir}")
    return()
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# QV_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on everything this build compiles
# (the linux-asan preset). Leaks are not checked (the toolkit keeps caches for the whole process);
# any finding stops the program. The vptr check is off: the application library hides its symbols,
# so type information is not shared across libraries and the check would report false findings.
# The function check is off too: clang 14 cannot emit it for the split parts of a coroutine.
option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The sanitizer runtime is the shared one, so that the plugin libraries, which are linked with
# --no-undefined, find its symbols; the programs find it through their run path.
if(QV_SANITIZE)
  set(QV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr,function
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QV_SANITIZE_FLAGS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
    OUTPUT_VARIABLE QV_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(QV_ASAN_RUNTIME_DIR "${QV_ASAN_RUNTIME}" DIRECTORY)
  add_link_options(${QV_SANITIZE_FLAGS} -shared-libsan "LINKER:-rpath,${QV_ASAN_RUNTIME_DIR}")
endif()

# Warnings are errors on our own targets.
function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(QV_WINDOWS)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  endif()
endfunction()

# GoogleTest: the system's libraries natively, built from the Debian sources for Windows.
if(QV_WINDOWS)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  endif()
  set(QV_GTEST_LIBS gtest gtest_main gmock)
else()
  find_package(GTest REQUIRED)
  set(QV_GTEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
endif()

# QV_TEST_TIME_SCALE: the factor by which every deadline of the tests is scaled
# (quorvanta/tests/support/test_time.h). A deadline only bounds a wait that ends by an event, so a
# larger factor costs nothing when the tests pass: it is larger where programs run slower.
if(QV_WINDOWS)
  set(QV_TEST_TIME_SCALE_DEFAULT 6)
elseif(QV_SANITIZE)
  set(QV_TEST_TIME_SCALE_DEFAULT 4)
else()
  set(QV_TEST_TIME_SCALE_DEFAULT 2)
endif()
set(QV_TEST_TIME_SCALE ${QV_TEST_TIME_SCALE_DEFAULT} CACHE STRING "Factor for the tests' deadlines")

# qv_add_test(NAME name LABELS l1 [l2] SOURCES ... [LIBS ...] [ENV k=v ...] [NO_GTEST_MAIN] [SERVICE]
#             [NOT_UNDER_WINE Suite.Case ...])
# One test program, one ctest entry; under the Windows preset it runs through the emulator.
# NOT_UNDER_WINE: cases that need what wine does not give (a sound device, POSIX permissions, the
# C library's time zone and language variables, Linux tools); they run on Linux only.
# SERVICE: the program talks to the local service through quorvanta::service::Service, linked as
# QV_SERVICE_LIB; where that is a client of a separate program (Windows), the test run starts one
# for this test (qv_service_fixture).
function(qv_add_test)
  cmake_parse_arguments(T "NO_GTEST_MAIN;SERVICE" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ENV;NOT_UNDER_WINE" ${ARGN})
  if(T_SERVICE)
    list(APPEND T_LIBS ${QV_SERVICE_LIB})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  qv_warnings(${T_NAME})
  # The tests' deadlines (test_time.h) for every test program.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/quorvanta/tests/support)
  if(QV_WINDOWS)
    # Beside the DLLs, where the Windows loader looks first.
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gtest gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${QV_GTEST_LIBS})
  endif()
  if(QV_WINDOWS)
    target_link_options(${T_NAME} PRIVATE -static)
  endif()
  if(QV_WINDOWS)
    # Under wine through tools/wine_test.py, so that the test ends with its program even where
    # wine's own programs, started with it, keep its output open.
    add_test(NAME ${T_NAME} COMMAND ${QV_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/wine_test.py ${QV_WINE}
                                    $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QV_TEST_TIME_SCALE=${QV_TEST_TIME_SCALE};WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;${T_ENV}")
  if(QV_WINDOWS AND DEFINED QV_WINE_QT_BIN)
    # Under wine: the programs sit beside the deployed program's DLLs and Qt plugins (wine passes
    # no QT_* variable on, so Qt takes its plugins from there); what only tests load (Qt Test) is
    # found on the search path (";" stays escaped inside the list of variables).
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
      "WINEPATH=${QV_WINE_QT_BIN}\\;${QV_WINE_ICU_BIN}")
    # The fonts of the offscreen platform (cmake/WineFonts.cmake), for the test support's main.
    if(DEFINED QV_WINE_FONT_DIR_WINDOWS)
      set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "QV_TEST_FONT_DIR=${QV_WINE_FONT_DIR_WINDOWS}")
    endif()
  endif()
  if(QV_WINDOWS)
    # The exit code the program itself ended with (tools/wine_test.py).
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
      "QV_WINE_EXIT_RELAY=${CMAKE_BINARY_DIR}/bin/wine_exit_relay.exe")
  endif()
  if(QV_WINDOWS AND T_NOT_UNDER_WINE)
    list(JOIN T_NOT_UNDER_WINE ":" skipped)
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${skipped}")
  endif()
  if(T_SERVICE AND COMMAND qv_service_fixture)
    qv_service_fixture(${T_NAME} "${T_LABELS}")
  endif()
endfunction()

# The native plugins in their registration order, as target=registrar name; the capture plugin
# is sixth. The programs of both platforms and their tests take the order from here.
set(QV_PLUGINS
  "deep_links_plugin=DeepLinksPlugin" "core_bridge=CoreBridgePlugin"
  "time_zone_plugin=TimeZonePlugin" "audio_recorder_plugin=AudioRecorderPlugin"
  "share_plugin=SharePlugin" "kestrune_plugin=KestrunePluginCApi"
  "url_launcher_plugin=UrlLauncherPlugin")
set(QV_PLUGIN_TARGETS "")
foreach(pair ${QV_PLUGINS})
  string(REGEX REPLACE "=.*" "" target ${pair})
  list(APPEND QV_PLUGIN_TARGETS ${target})
endforeach()

# qv_built_plugin_registrars(out): the registrar names of the plugins this build has, in order.
function(qv_built_plugin_registrars out)
  set(registrars "")
  foreach(pair ${QV_PLUGINS})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 target)
    list(GET pair 1 registrar)
    if(TARGET ${target})
      list(APPEND registrars ${registrar})
    endif()
  endforeach()
  set(${out} ${registrars} PARENT_SCOPE)
endfunction()

# qv_link_plugins(target [REQUIRED]): links `target` with every plugin library in registration
# order and defines QV_HAS_<PLUGIN> for each one it links. With REQUIRED a plugin whose target
# does not exist fails the configuration: a program that binds its plugins at load time would not
# start without one.
function(qv_link_plugins target)
  cmake_parse_arguments(L "REQUIRED" "" "" ${ARGN})
  set(missing "")
  foreach(plugin ${QV_PLUGIN_TARGETS})
    if(TARGET ${plugin})
      string(TOUPPER ${plugin} define)
      target_compile_definitions(${target} PRIVATE QV_HAS_${define})
      target_link_libraries(${target} PUBLIC ${plugin})
    else()
      list(APPEND missing ${plugin})
    endif()
  endforeach()
  if(L_REQUIRED AND missing)
    message(FATAL_ERROR "${target} binds every plugin library, but these targets do not exist: ${missing}"
      " (a folder left out with QV_SKIP, or a plugin that failed to configure)")
  endif()
endfunction()
