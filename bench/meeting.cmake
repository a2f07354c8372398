# Benchmark of the meeting screen's matching: action items against a long transcript, and
# related ideas.
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark_main)
  add_executable(meeting_matching_bench ${CMAKE_CURRENT_LIST_DIR}/meeting_matching_bench.cpp)
  qv_warnings(meeting_matching_bench)
  target_link_libraries(meeting_matching_bench PRIVATE quorvanta_app_library benchmark::benchmark_main)
endif()

# The meeting screen with a two-hour meeting: first frame and transcript scrolling.
# Run by hand: <build>/bin/meeting_detail_bench
if(TARGET quorvanta_app_library AND TARGET benchmark::benchmark)
  add_executable(meeting_detail_bench ${CMAKE_CURRENT_LIST_DIR}/meeting_detail_bench.cpp)
  qv_warnings(meeting_detail_bench)
  target_link_libraries(meeting_detail_bench PRIVATE quorvanta_app_library benchmark::benchmark)
endif()
