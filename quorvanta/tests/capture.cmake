# The capture channel client and the capture of the recording screen (label capture).
qv_add_test(NAME capture_client_test LABELS capture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture/capture_client_test.cpp
  LIBS quorvanta_test_support kestrune_capture NO_GTEST_MAIN)
