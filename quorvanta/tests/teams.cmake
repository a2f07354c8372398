# Teams: the list, a team's page and the view of a shared meeting (label teams).
qv_add_test(NAME teams_model_test LABELS teams
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/teams/teams_model_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)

if(QV_SERVICE_LIB)
  qv_add_test(NAME teams_screen_test LABELS teams SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/teams/teams_screen_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
endif()
