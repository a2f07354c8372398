# Start-up, the root gate, the sign-in screens and the text-size preference (label startup),
# against the local service in-process.
if(QV_SERVICE_LIB)
  qv_add_test(NAME startup_test LABELS startup SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/api/api_fixture.cpp
    LIBS quorvanta_test_support NO_GTEST_MAIN)
endif()
