# The people feature: sorting, the person picker, the participants row, the person
# actions, the people and person screens (label people).
qv_add_test(NAME people_model_test LABELS people
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/people/people_model_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV "TZ=Europe/Berlin" "LANG=en_GB.UTF-8" "LANGUAGE=en_GB" "LC_ALL=en_GB.UTF-8"
  # Sets the time zone through TZ, which wine's programs do not take.
  NOT_UNDER_WINE PersonLines.MetTimeTogetherTasksAndMeetings)

if(QV_SERVICE_LIB)
  qv_add_test(NAME people_screens_test LABELS people SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/people/people_screens_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV "TZ=Europe/Berlin" "LANG=en_GB.UTF-8" "LANGUAGE=en_GB" "LC_ALL=en_GB.UTF-8")
endif()
