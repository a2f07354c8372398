# Benchmark of the catalogue lookup: systemL10n() and one text with parameters.
if(TARGET quorvanta_l10n AND TARGET benchmark::benchmark_main)
  add_executable(catalogue_bench ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp)
  qv_warnings(catalogue_bench)
  target_link_libraries(catalogue_bench PRIVATE quorvanta_l10n benchmark::benchmark_main)
endif()
