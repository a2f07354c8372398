# Long lists: the self space, the task list and a team's page for a heavy user.
# Run by hand: <build>/bin/lists_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  add_executable(lists_bench ${CMAKE_CURRENT_LIST_DIR}/lists_bench.cpp)
  qv_warnings(lists_bench)
  target_link_libraries(lists_bench PRIVATE quorvanta_app_library benchmark::benchmark)
endif()
