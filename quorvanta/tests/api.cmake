# Tests of the service client (label api): run in-process against the local service.
set(QV_API_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/api)

# Pure helpers (JSON, preferences, analytics, names): no service needed.
qv_add_test(NAME api_helpers_test LABELS api
  SOURCES ${QV_API_TEST_DIR}/helpers_test.cpp ${QV_API_TEST_DIR}/models_meeting_test.cpp
          ${QV_API_TEST_DIR}/models_people_test.cpp ${QV_API_TEST_DIR}/models_teams_test.cpp
          ${QV_API_TEST_DIR}/models_folders_test.cpp
          ${QV_API_TEST_DIR}/models_tasks_test.cpp
          ${QV_API_TEST_DIR}/models_self_test.cpp ${QV_API_TEST_DIR}/models_insights_test.cpp
          ${QV_API_TEST_DIR}/models_account_test.cpp ${QV_API_TEST_DIR}/models_meeting_answers_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

if(QV_SERVICE_LIB)
  qv_add_test(NAME api_test LABELS api SERVICE
    SOURCES ${QV_API_TEST_DIR}/transport_test.cpp ${QV_API_TEST_DIR}/identity_test.cpp
            ${QV_API_TEST_DIR}/operations_test.cpp ${QV_API_TEST_DIR}/transfer_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    # A body that is not UTF-8 does not survive the JSON scripting route of the separate service.
    NOT_UNDER_WINE ApiFixture.SuccessReturnsTheDecodedValueOfAnyKind)
endif()

if(TARGET quorvanta_service_lib)

  # Run by hand: the peak memory of a 200 MB recording upload, and of a 200 MB export download,
  # against the idle figure.
  add_executable(api_upload_memory ${QV_API_TEST_DIR}/upload_memory.cpp)
  qv_warnings(api_upload_memory)
  target_link_libraries(api_upload_memory PRIVATE quorvanta_app_library quorvanta_service_lib)
  set_target_properties(api_upload_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  add_executable(api_download_memory ${QV_API_TEST_DIR}/download_memory.cpp)
  qv_warnings(api_download_memory)
  target_link_libraries(api_download_memory PRIVATE quorvanta_app_library)
  set_target_properties(api_download_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
