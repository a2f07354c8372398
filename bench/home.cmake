# The home list: building its rows for 1,000 meetings and the list's first layout and frame.
# Run by hand: <build>/bin/home_list_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  qv_benchmark_short_args(short "BM_BuildRows|BM_FirstLayout/1000$")
  qv_add_benchmark(NAME home_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/home_list_bench.cpp
    LIBS quorvanta_app_library benchmark::benchmark SHORT_ARGS ${short})
endif()
