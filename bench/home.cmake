# The home list: building its rows for 1,000 meetings and the list's first layout and frame.
# Run by hand: <build>/bin/home_list_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  add_executable(home_list_bench ${CMAKE_CURRENT_LIST_DIR}/home_list_bench.cpp)
  qv_warnings(home_list_bench)
  target_link_libraries(home_list_bench PRIVATE quorvanta_app_library benchmark::benchmark)
endif()
