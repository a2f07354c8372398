# Settings and the app's notification services (label settings).
set(QV_SETTINGS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/settings)

qv_add_test(NAME settings_services_test LABELS settings NO_GTEST_MAIN
  SOURCES ${QV_SETTINGS_TEST_DIR}/services_test.cpp ${QV_SETTINGS_TEST_DIR}/texts_test.cpp
  LIBS quorvanta_test_support)

if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME settings_screens_test LABELS settings SERVICE NO_GTEST_MAIN
    SOURCES ${QV_SETTINGS_TEST_DIR}/settings_fixture.h ${QV_SETTINGS_TEST_DIR}/settings_screen_test.cpp
            ${QV_SETTINGS_TEST_DIR}/letterhead_account_test.cpp
            ${QV_SETTINGS_TEST_DIR}/reminders_sync_test.cpp ${QV_SETTINGS_TEST_DIR}/screens_png_test.cpp
            ${QV_SETTINGS_TEST_DIR}/settings_access_test.cpp
    LIBS quorvanta_api_fixture)
endif()
