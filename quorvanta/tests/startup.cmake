# Start-up, the root gate, the sign-in screens and the text-size preference (label startup),
# against the local service in-process.
if(TARGET quorvanta_service_lib)
  qv_add_test(NAME startup_test LABELS startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/api/api_fixture.cpp
    LIBS quorvanta_test_support quorvanta_service_lib NO_GTEST_MAIN)
endif()
