# Mixed-direction text (label ui): values of either direction in composed lines, painted rows,
# labels and fields, in both window directions.
qv_add_test(NAME text_direction_test LABELS ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/text_direction_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
