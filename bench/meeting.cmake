# Benchmark of the meeting screen's matching: action items against a long transcript, and
# related ideas.
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark_main)
  qv_benchmark_short_args(short ".")
  qv_add_benchmark(NAME meeting_matching_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting_matching_bench.cpp
    LIBS quorvanta_app_library benchmark::benchmark_main SHORT_ARGS ${short})
endif()

# The meeting screen with a two-hour meeting: first frame and transcript scrolling.
# Run by hand: <build>/bin/meeting_detail_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  qv_benchmark_short_args(short "/2000|BM_ResidentMemory")
  qv_add_benchmark(NAME meeting_detail_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting_detail_bench.cpp
    LIBS quorvanta_app_library benchmark::benchmark SHORT_ARGS ${short})
endif()
