# The recording's helpers, its cut lines and the processing options sheet (label recording).
qv_add_test(NAME recording_helpers_test LABELS recording
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording/brief_notifier_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recording/elided_label_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recording/processing_options_sheet_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

# The screen, and its end-to-end cases with the capture plugin on the synthetic device. One limits
# the file size with setrlimit (a full disk), which Windows has no equivalent of: it is skipped
# there. One kills a recording made by a program of its own (see support/capture_recorder.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/support/capture_recorder.cmake)
if(QV_SERVICE_LIB)
  qv_add_test(NAME recording_screen_test LABELS recording SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording/recording_screen_test.cpp
    LIBS quorvanta_api_fixture kestrune_capture NO_GTEST_MAIN)
  qv_recording_program(recording_screen_test)
endif()
