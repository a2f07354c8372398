# The self space (label tasks: it shares the task list's pickers and orders).
qv_add_test(NAME self_model_test LABELS tasks
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/self/self_model_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/self/related_ideas_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)

if(QV_SERVICE_LIB)
  qv_add_test(NAME self_screen_test LABELS tasks SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/self/self_screen_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
endif()
