# Windows only: Credential Manager as the credential store's back end, under wine (label platform).
if(NOT QV_WINDOWS)
  return()
endif()

qv_add_test(NAME windows_credentials_test LABELS platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform/windows_credentials_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../platform/windows_credentials.cpp)
target_include_directories(windows_credentials_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(windows_credentials_test PRIVATE advapi32)
