# Benchmarks of the capture plugin: the capture path of one source and the mixdown.
if(TARGET kestrune_capture AND TARGET benchmark::benchmark_main)
  add_executable(capture_path_bench ${CMAKE_CURRENT_LIST_DIR}/capture_path_bench.cpp)
  qv_warnings(capture_path_bench)
  target_link_libraries(capture_path_bench PRIVATE kestrune_capture benchmark::benchmark_main)

  add_executable(capture_mixdown_bench ${CMAKE_CURRENT_LIST_DIR}/capture_mixdown_bench.cpp)
  qv_warnings(capture_mixdown_bench)
  target_link_libraries(capture_mixdown_bench PRIVATE kestrune_capture benchmark::benchmark_main)
endif()
