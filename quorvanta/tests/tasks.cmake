# The task list: its model, its actions and the shared pickers (label tasks). Texts from the
# system's catalogue, so the program runs with English as the system's language.
qv_add_test(NAME tasks_model_test LABELS tasks
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tasks/tasks_model_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TZ=Europe/Berlin)

if(QV_SERVICE_LIB)
  qv_add_test(NAME tasks_screen_test LABELS tasks SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tasks/tasks_screen_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
endif()
