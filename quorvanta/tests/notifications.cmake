# Reminders that reach the user: the app's notification service against a small notification
# service of the tests' own on a private session bus (label notifications). Linux only: Windows
# shows them through the tray.
set(QV_NOTIFICATIONS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/notifications)

if(NOT QV_WINDOWS)
  add_library(quorvanta_notification_server STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/notification_server.h ${CMAKE_CURRENT_LIST_DIR}/support/notification_server.cpp)
  qv_warnings(quorvanta_notification_server)
  target_link_libraries(quorvanta_notification_server PUBLIC Qt6::DBus)

  # The same service as a program, for the walk of the real app.
  add_executable(notification_server ${CMAKE_CURRENT_LIST_DIR}/support/notification_server_main.cpp)
  qv_warnings(notification_server)
  target_link_libraries(notification_server PRIVATE quorvanta_notification_server)
  set_target_properties(notification_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

  if(QV_SERVICE_LIB)
    qv_add_test(NAME notifications_test LABELS notifications SERVICE NO_GTEST_MAIN
      SOURCES ${QV_NOTIFICATIONS_TEST_DIR}/notifications_test.cpp
      LIBS quorvanta_api_fixture quorvanta_notification_server)
  endif()
endif()
