zova_bench(mlanalysis_exports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mlanalysis_exports_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_mlanalysis_exports PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_mlanalysis_exports PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
