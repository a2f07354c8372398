# The list of running programs (label processes). It has no Qt, so the Windows build of the native
# side builds it too and runs it under wine against wine's own task list program.
qv_add_test(NAME process_list_test LABELS processes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/processes/process_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../platform/process_list.cpp)
target_include_directories(process_list_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
