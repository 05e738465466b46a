zova_bench(likelihood_clock SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/likelihood_clock_bench.cpp DEPS zova_likelihood)
target_include_directories(bench_likelihood_clock PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_likelihood_clock PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
