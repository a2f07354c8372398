# Tests of the Windows program (label host). They run under wine; the window tests and the
# program runs each get a wine prefix of their own and a virtual X display (tests/run_in_wine.sh).

set(QV_HOST_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set(QV_HOST_PREFIXES ${CMAKE_BINARY_DIR}/host-wine)

# The registrar names that quorvanta.exe asks for, in order, for the tests.
qv_built_plugin_registrars(QV_EXPECTED_REGISTRARS)
string(REPLACE ";" "," QV_EXPECTED_REGISTRARS_TEXT "${QV_EXPECTED_REGISTRARS}")

# Whether a wine prefix's desktop serves windows (tools/wine_desktop.sh): the runners of the Windows
# tests start their programs once it does.
add_executable(wine_desktop_probe WIN32 tests/desktop_probe.cpp)
qv_warnings(wine_desktop_probe)
target_link_options(wine_desktop_probe PRIVATE -municode -static)
set_target_properties(wine_desktop_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The runners of the Windows tests start their programs through it, for the exit code the program
# itself ended with (tests/exit_relay.cpp says why).
add_executable(wine_exit_relay tests/exit_relay.cpp)
qv_warnings(wine_exit_relay)
target_link_options(wine_exit_relay PRIVATE -municode -static)
set_target_properties(wine_exit_relay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Conversions of the command line (no window).
qv_add_test(NAME host_args_test LABELS host SOURCES tests/args_test.cpp LIBS quorvanta_win_host)

# The resources of quorvanta.exe, read back through the Windows resource and version APIs.
qv_add_test(NAME host_resources_test LABELS host SOURCES tests/resources_test.cpp LIBS version)
add_dependencies(host_resources_test quorvanta)

# The window tests: in-process, with the stub engine, under a virtual display. The test program
# carries the program's manifest so that it is DPI-aware in the same way. It runs beside the stub's
# engine.dll, with copies of the plugin libraries, which bind the engine there.
add_executable(host_window_test tests/window_test.cpp tests/window_test.rc)
qv_warnings(host_window_test)
set_target_properties(host_window_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_STUB_ENGINE_DIR})
target_include_directories(host_window_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/resources
  ${PROJECT_SOURCE_DIR}/quorvanta/tests/support)
# The stub's import library comes first: it names the same engine.dll and resolves the engine's
# symbols, its test controls among them.
target_link_libraries(host_window_test PRIVATE engine_stub quorvanta_win_host ${QV_GTEST_LIBS})
foreach(plugin ${QV_PLUGIN_TARGETS})
  if(TARGET ${plugin} AND NOT plugin STREQUAL "core_bridge")
    add_custom_command(TARGET host_window_test POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}> ${QV_STUB_ENGINE_DIR}/)
  endif()
endforeach()
target_link_options(host_window_test PRIVATE -static)
target_compile_definitions(host_window_test PRIVATE
  QV_EXPECTED_REGISTRARS="${QV_EXPECTED_REGISTRARS_TEXT}")
set_source_files_properties(tests/window_test.rc PROPERTIES OBJECT_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/quorvanta.exe.manifest)

add_test(NAME host_window_test
  COMMAND bash ${QV_HOST_TEST_DIR}/run_in_wine.sh ${QV_HOST_PREFIXES}/window -
          $<TARGET_FILE:host_window_test> --gtest_filter=-Dpi.*)
set(QV_HOST_WINDOW_TESTS host_window_test)
foreach(dpi 96 120 144)
  add_test(NAME host_window_dpi_${dpi}
    COMMAND bash ${QV_HOST_TEST_DIR}/run_in_wine.sh ${QV_HOST_PREFIXES}/dpi${dpi} ${dpi}
            $<TARGET_FILE:host_window_test> --gtest_filter=Dpi.*)
  set_tests_properties(host_window_dpi_${dpi} PROPERTIES ENVIRONMENT "QV_EXPECT_DPI=${dpi}")
  # A display smaller than the window, with a 40-pixel taskbar along its top: the window opens
  # inside the work area below the taskbar.
  add_test(NAME host_window_small_screen_dpi_${dpi}
    COMMAND bash ${QV_HOST_TEST_DIR}/run_in_wine.sh ${QV_HOST_PREFIXES}/small-dpi${dpi} ${dpi}
            $<TARGET_FILE:host_window_test> --gtest_filter=Dpi.*)
  set_tests_properties(host_window_small_screen_dpi_${dpi} PROPERTIES ENVIRONMENT
    "QV_EXPECT_DPI=${dpi};QV_SMALL_SCREEN=1;QV_WINE_SCREEN=1024x700;QV_WINE_WORK_AREA=0,40,1024,660")
  list(APPEND QV_HOST_WINDOW_TESTS host_window_dpi_${dpi} host_window_small_screen_dpi_${dpi})
endforeach()

# The whole program: exit codes, the failure line, the registrations, the arguments, and a
# missing plugin library.
add_test(NAME host_program_test
  COMMAND bash ${QV_HOST_TEST_DIR}/program_test.sh ${QV_HOST_PREFIXES}/program
          $<TARGET_FILE_DIR:quorvanta> $<TARGET_FILE:engine_stub> "${QV_EXPECTED_REGISTRARS_TEXT}")

# The runners of the Windows tests leave nothing behind: a process a test left is ended and named,
# and that test fails.
add_test(NAME host_test_leftovers
  COMMAND bash ${QV_HOST_TEST_DIR}/leftover_test.sh ${QV_HOST_TEST_DIR} ${PROJECT_SOURCE_DIR}/tools)
set_tests_properties(host_test_leftovers PROPERTIES LABELS host TIMEOUT 120
  ENVIRONMENT "QV_TEST_TIME_SCALE=${QV_TEST_TIME_SCALE}")

# The program's PE image: 64-bit, GUI subsystem, every plugin library imported.
set(QV_IMPORTED_DLLS engine.dll)
foreach(plugin ${QV_PLUGIN_TARGETS})
  if(TARGET ${plugin} AND NOT plugin STREQUAL "core_bridge")
    list(APPEND QV_IMPORTED_DLLS ${plugin}.dll)
  endif()
endforeach()
add_test(NAME host_pe_test
  COMMAND bash ${QV_HOST_TEST_DIR}/pe_check.sh $<TARGET_FILE:quorvanta> ${QV_IMPORTED_DLLS})

set_tests_properties(${QV_HOST_WINDOW_TESTS} host_program_test host_pe_test PROPERTIES LABELS host TIMEOUT 300)
foreach(test ${QV_HOST_WINDOW_TESTS})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_TEST_TIME_SCALE=${QV_TEST_TIME_SCALE}")
endforeach()

# quorvanta.exe with the real engine and a probe application, deployed as it ships, under wine;
# it keeps a picture of the window in test-output/host/.
add_library(host_probe_app SHARED tests/probe_app.cpp)
qv_warnings(host_probe_app)
target_link_libraries(host_probe_app PRIVATE engine Qt6::Widgets Qt6::Gui)
set_target_properties(host_probe_app PROPERTIES PREFIX "" OUTPUT_NAME app
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host-probe/data
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/host-probe)
target_link_options(host_probe_app PRIVATE -static)
add_dependencies(host_probe_app quorvanta quorvanta_runtime)
add_test(NAME host_engine_program_test
  COMMAND bash ${QV_HOST_TEST_DIR}/engine_program_test.sh ${QV_HOST_PREFIXES}/engine-program
          $<TARGET_FILE_DIR:quorvanta> $<TARGET_FILE:host_probe_app> ${CMAKE_BINARY_DIR}/test-output/host 96)
# At 144 DPI the root still fills the client area, in physical pixels.
add_test(NAME host_engine_program_dpi144
  COMMAND bash ${QV_HOST_TEST_DIR}/engine_program_test.sh ${QV_HOST_PREFIXES}/engine-program-144
          $<TARGET_FILE_DIR:quorvanta> $<TARGET_FILE:host_probe_app> ${CMAKE_BINARY_DIR}/test-output/host 144)
# On a display smaller than the window, with a taskbar along its top, at 144 DPI: the root fills the
# client area of the window cut to the work area.
add_test(NAME host_engine_program_small_screen_dpi144
  COMMAND bash ${QV_HOST_TEST_DIR}/engine_program_test.sh ${QV_HOST_PREFIXES}/engine-program-small-144
          $<TARGET_FILE_DIR:quorvanta> $<TARGET_FILE:host_probe_app> ${CMAKE_BINARY_DIR}/test-output/host/small-screen 144)
set_tests_properties(host_engine_program_small_screen_dpi144 PROPERTIES
  ENVIRONMENT "QV_WINE_SCREEN=1024x700;QV_WINE_WORK_AREA=0,40,1024,660")

# The program's folder in the build tree, as deployed: no mingw runtime DLL imported by
# quorvanta.exe, data/app.dll or any DLL beside them.
add_test(NAME host_runtime_imports_test
  COMMAND bash ${QV_HOST_TEST_DIR}/runtime_imports_check.sh $<TARGET_FILE_DIR:quorvanta>)

set_tests_properties(host_engine_program_test host_engine_program_dpi144 host_engine_program_small_screen_dpi144
                     host_runtime_imports_test PROPERTIES LABELS host TIMEOUT 300)

# The runs in prefixes of their own start their program once the prefix's desktop serves windows,
# and read its exit code from the relay.
set_property(TEST ${QV_HOST_WINDOW_TESTS} host_program_test host_engine_program_test host_engine_program_dpi144
             host_engine_program_small_screen_dpi144 APPEND PROPERTY ENVIRONMENT ${QV_WINE_RUN_ENV})
