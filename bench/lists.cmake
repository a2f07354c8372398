# Long lists: the self space, the task list and a team's page for a heavy user.
# Run by hand: <build>/bin/lists_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  qv_benchmark_short_args(short ".")
  qv_add_benchmark(NAME lists_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lists_bench.cpp
    LIBS quorvanta_app_library benchmark::benchmark SHORT_ARGS ${short})
endif()
