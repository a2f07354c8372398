# Benchmark of the catalogue lookup: systemL10n() and one text with parameters.
if(TARGET quorvanta_l10n AND TARGET benchmark::benchmark_main)
  qv_benchmark_short_args(short ".")
  qv_add_benchmark(NAME catalogue_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp
    LIBS quorvanta_l10n benchmark::benchmark_main SHORT_ARGS ${short})
endif()
