# The recording's stores and helpers (label recording).
qv_add_test(NAME recording_stores_test LABELS recording
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording/stores_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recording/languages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recording/brief_notifier_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

# The screen's end-to-end cases limit the file size with setrlimit and kill the probe program with
# SIGKILL: Linux only.
if(QV_SERVICE_LIB AND NOT QV_WINDOWS)
  qv_add_test(NAME recording_screen_test LABELS recording SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording/recording_screen_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/api/api_fixture.cpp
    LIBS quorvanta_test_support kestrune_capture NO_GTEST_MAIN
    ENV "QV_PROBE_HOST=$<$<TARGET_EXISTS:quorvanta_probe_host>:$<TARGET_FILE:quorvanta_probe_host>>")
  if(TARGET quorvanta_probe_host)
    # A recording killed with SIGKILL is recorded by the program with the capture plugin.
    add_dependencies(recording_screen_test quorvanta_probe_host probe_app)
  endif()
endif()
