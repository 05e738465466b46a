zova_bench(mlanalysis_start_trees SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mlanalysis_start_trees_bench.cpp DEPS zova_mlanalysis)
target_compile_definitions(bench_mlanalysis_start_trees PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
