# Benchmarks of the capture plugin: the capture path of one source and the mixdown.
if(TARGET kestrune_capture AND TARGET benchmark::benchmark_main)
  qv_benchmark_short_args(short ".")
  qv_add_benchmark(NAME capture_path_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_path_bench.cpp
    LIBS kestrune_capture benchmark::benchmark_main SHORT_ARGS ${short})
  # Short: the six-minute recording only (the hour-long ones write half a gigabyte).
  qv_benchmark_short_args(short "minutes:6/")
  qv_add_benchmark(NAME capture_mixdown_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_mixdown_bench.cpp
    LIBS kestrune_capture benchmark::benchmark_main SHORT_ARGS ${short})
endif()
