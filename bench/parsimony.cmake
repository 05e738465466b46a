zova_bench(parsimony SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/parsimony_bench.cpp DEPS zova_parsimony)
target_compile_definitions(bench_parsimony PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
