# Start-up, the root gate, the sign-in screens and the text-size preference (label startup),
# against the local service in-process.
if(QV_SERVICE_LIB)
  qv_add_test(NAME startup_test LABELS startup SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN)
endif()
