zova_bench(ml_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ml_search_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_ml_search PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_ml_search PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
