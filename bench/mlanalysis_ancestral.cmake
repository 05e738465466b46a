zova_bench(mlanalysis_ancestral SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mlanalysis_ancestral_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_mlanalysis_ancestral PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_mlanalysis_ancestral PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
