# Tests of the capture plugin (label capture); under the Windows preset they run under wine.

set(KESTRUNE_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)

qv_add_test(NAME kestrune_signal_test LABELS capture
  SOURCES ${KESTRUNE_TEST_DIR}/signal_test.cpp
  LIBS kestrune_capture)

qv_add_test(NAME kestrune_mixdown_test LABELS capture
  SOURCES ${KESTRUNE_TEST_DIR}/mixdown_test.cpp
  LIBS kestrune_capture)

qv_add_test(NAME kestrune_mix_record_test LABELS capture
  SOURCES ${KESTRUNE_TEST_DIR}/mix_record_test.cpp
  LIBS kestrune_capture)

# Its cases run mixdowns in child processes (the program itself) that are killed at set points.
qv_add_test(NAME kestrune_crash_test LABELS capture NO_GTEST_MAIN TIMEOUT 600
  SOURCES ${KESTRUNE_TEST_DIR}/crash_test.cpp
  LIBS kestrune_capture)

qv_add_test(NAME kestrune_session_test LABELS capture
  SOURCES ${KESTRUNE_TEST_DIR}/session_test.cpp
  LIBS kestrune_capture)

qv_add_test(NAME kestrune_channel_test LABELS capture
  SOURCES ${KESTRUNE_TEST_DIR}/channel_test.cpp
  LIBS kestrune_capture kestrune_plugin)

if(QV_WINDOWS)
  # A system without audio devices: wine's sound drivers find no PulseAudio server, no ALSA
  # device (an empty configuration) and no OSS.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/no-devices-alsa.conf "")
  qv_add_test(NAME kestrune_wasapi_test LABELS capture
    SOURCES ${KESTRUNE_TEST_DIR}/wasapi_test.cpp
    LIBS kestrune_backend
    ENV "PULSE_SERVER=unix:/nonexistent/kestrune-no-server"
        "ALSA_CONFIG_PATH=${CMAKE_CURRENT_BINARY_DIR}/no-devices-alsa.conf"
        "WINEDLLOVERRIDES=wineoss.drv,winecoreaudio.drv=d")
  # The same backend against a private sound server that the test fixture starts natively.
  set(KESTRUNE_SOUND_DIR ${CMAKE_CURRENT_BINARY_DIR}/sound-server)
  add_test(NAME kestrune_sound_server_start COMMAND sh ${KESTRUNE_TEST_DIR}/sound_server.sh start ${KESTRUNE_SOUND_DIR})
  add_test(NAME kestrune_sound_server_stop COMMAND sh ${KESTRUNE_TEST_DIR}/sound_server.sh stop ${KESTRUNE_SOUND_DIR})
  set_tests_properties(kestrune_sound_server_start PROPERTIES FIXTURES_SETUP kestrune_sound LABELS capture)
  set_tests_properties(kestrune_sound_server_stop PROPERTIES FIXTURES_CLEANUP kestrune_sound LABELS capture)
  qv_add_test(NAME kestrune_wasapi_sound_test LABELS capture
    SOURCES ${KESTRUNE_TEST_DIR}/wasapi_sound_test.cpp
    LIBS kestrune_backend
    ENV "PULSE_SERVER=unix:${KESTRUNE_SOUND_DIR}/native" "WINEDLLOVERRIDES=winealsa.drv,wineoss.drv,winecoreaudio.drv=d")
  set_tests_properties(kestrune_wasapi_sound_test PROPERTIES FIXTURES_REQUIRED kestrune_sound)
  set(KESTRUNE_EXPORT_TOOL ${CMAKE_OBJDUMP})
else()
  qv_add_test(NAME kestrune_pulse_test LABELS capture TIMEOUT 120
    SOURCES ${KESTRUNE_TEST_DIR}/pulse_test.cpp
    LIBS kestrune_backend)
  find_program(KESTRUNE_NM nm)
  set(KESTRUNE_EXPORT_TOOL ${KESTRUNE_NM})
endif()

# The plugin library exports exactly its registration entry (read with the toolchain's tools,
# natively, not through the emulator).
add_test(NAME kestrune_exports_test
  COMMAND ${CMAKE_COMMAND} -DTOOL=${KESTRUNE_EXPORT_TOOL} -DWINDOWS=${QV_WINDOWS}
          -DLIBRARY=$<TARGET_FILE:kestrune_plugin> -P ${KESTRUNE_TEST_DIR}/check_exports.cmake)
set_tests_properties(kestrune_exports_test PROPERTIES LABELS capture)

if(NOT QV_WINDOWS)
  pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
  target_link_libraries(kestrune_pulse_test PRIVATE PkgConfig::PULSE_SIMPLE)
endif()
