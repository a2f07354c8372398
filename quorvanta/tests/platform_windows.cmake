# Windows only: Credential Manager as the credential store's back end, under wine (label platform).
if(NOT QV_WINDOWS)
  return()
endif()

qv_add_test(NAME windows_credentials_test LABELS platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform/windows_credentials_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../platform/windows_credentials.cpp)
target_include_directories(windows_credentials_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(windows_credentials_test PRIVATE advapi32)

# The notification area's icon: the program's own, read from the resources of the running program
# (here the program's icon, drawn as for quorvanta.exe).
set(_qv_tray_test_icon ${CMAKE_CURRENT_BINARY_DIR}/tray_test_icon.ico)
add_custom_command(OUTPUT ${_qv_tray_test_icon}
  COMMAND ${QV_PYTHON3} ${PROJECT_SOURCE_DIR}/host/windows/resources/make_icon.py ${_qv_tray_test_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/host/windows/resources/make_icon.py)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tray_test_icon.rc CONTENT "1 ICON \"${_qv_tray_test_icon}\"\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tray_test_icon.rc PROPERTIES OBJECT_DEPENDS ${_qv_tray_test_icon})
qv_add_test(NAME windows_tray_icon_test LABELS platform
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform/windows_tray_icon_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../platform/notifier_area.cpp
          ${CMAKE_CURRENT_BINARY_DIR}/tray_test_icon.rc
  LIBS Qt6::Widgets)
target_include_directories(windows_tray_icon_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
