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

# qv_add_test(NAME name LABELS l1 [l2] SOURCES ... [LIBS ...] [ENV k=v ...] [NO_GTEST_MAIN])
# One test program, one ctest entry; under the Windows preset it runs through the emulator.
function(qv_add_test)
  cmake_parse_arguments(T "NO_GTEST_MAIN" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  qv_warnings(${T_NAME})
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
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;${T_ENV}")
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
