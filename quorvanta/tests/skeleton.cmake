qv_add_test(NAME app_skeleton_test LABELS app
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/skeleton/navigation_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)
